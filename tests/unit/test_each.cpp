// EACH and MASK give results with the structure of what their runs made:
// field by field and at every level the value that the function applied
// directly gives, or that the result's precise form reads back as.
// ISSTRUCTURE is not compared: no instruction reads it, and the frames
// keep an operand's where EACH sets it with STRUCTURED.
#include <string>

#include "test_stackops.h"

namespace {

class Runs : public Sentences {
  protected:
    // Runs both sentences one after the other; their values are compared
    // and go.
    void expectsame(const std::string& made, const std::string& expected) {
        run((made + " " + expected + " .").c_str());
        ASSERT_EQ(depth(), 2);
        EXPECT_EQ(difference(sp[-1], sp[0], "value", ISSTRUCTURE), "");
        EXPECT_EQ(err, "");
        popvalue();
        popvalue();
    }
};

// A nested, an enclosed, an empty and an atom-made element each, beside
// plain ones.
const char* const VALUES[] = {
    "5",
    "(1 2.5 1i1)",
    "((1 2) (3 4))",
    "(1 () 3)",
    "(1 (2 ()) 3)",
    "(`(1 2) 3)",
    "`(1 2)",
    "5 ATOM",
    "(1 2) ATOM",
    "((1 2) 3) FIRST",
    "(1 2) ATOM 5 ATOM CATENATE",
    "((1 2) 3 4 5)[2 2]",
    "(())",
};
// Monadic and dyadic scalar functions, and none: EACH then keeps the value.
const char* const FUNCTIONS[] = {"NEGATIVE", "1 +", "2 *", "0 MAXIMUM", "MAGNITUDE", ""};

TEST_F(Runs, EachOfAScalarFunctionIsTheFunctionAppliedDirectly) {
    for (const char* value : VALUES)
        for (const char* function : FUNCTIONS) {
            std::string each = std::string(value) + " MONADIC " + function + " ; EACH";
            SCOPED_TRACE(each);
            expectsame(each, std::string(value) + " " + function);
        }
}

// Runs that change the structure. (A run that leaves nothing gives an
// empty vector with no kind, where the literal () reads as integers.)
TEST_F(Runs, AResultIsTheValueItsPreciseFormReadsBackAs) {
    const char* const made[] = {
        "((1 2) (3 4)) MONADIC SUM ; EACH",
        "((1 2) (3 4 5)) MONADIC DISCARD 0 ; EACH",
        "(1 2) MONADIC DUP COLLECT ; EACH",
        "(1 (2 3)) MONADIC ENCLOSE ; EACH",
        "(1 2) ATOM MONADIC SUM ; EACH",
        "5 ATOM MONADIC DUP COLLECT ; EACH",
        "5 ATOM MONADIC ; EACH",
        "(1 2 3) (1 1 1) MONADIC SUM ; MASK",
        "((1 2) 3 4) (1 1 1) MONADIC SUM ; MASK",
        "(1 2 3) (1 1 1) MONADIC ; MASK",
    };
    for (const char* sentence : made) {
        SCOPED_TRACE(sentence);
        out.clear();
        run((std::string(sentence) + " '' WRITE .").c_str());
        std::string text = out;
        popvalue();
        expectsame(sentence, text);
    }
}

}  // namespace
