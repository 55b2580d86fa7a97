// Value keys, byte for byte: numbers in nibble digits, values, cells and
// instruction codes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tavrin/instructions.h"
#include "tavrin/keys.h"
#include "tavrin/refderef.h"
#include "tavrin/support.h"
#include "test_values.h"

namespace {

// Turns values and cells into keys with TOAddr and compares the bytes with literal strings. The
// helpers build a space, record a copy of it in made and return it; TearDown gives up one
// reference for each recorded copy. The copy shares blocks with the returned space but not its
// fields, so code that attaches or moves a block afterwards has to store the cell back through
// made.back(). key() reads a key by its counted length and drops its block.
class Keys : public testing::Test {
protected:
    static void SetUpTestSuite() { prepareaddressnames(); }
    void TearDown() override {
        for (space& s : made) dereferencepoint(&s);
    }
    // Values the test builds are released at its end.
    space keep(space s) {
        made.push_back(s);
        return s;
    }
    // Rank 2 here sets only the field. The caller still has to enlarge the shape block and store
    // the lengths, as OfValues does for its 2 by 3 matrix.
    space vector(const std::vector<element>& items, int32_t rank = 1) {
        space v = newvector(static_cast<uint32_t>(items.size()));
        for (size_t i = 0; i < items.size(); i++) v.data_pointer[i] = items[i];
        v.rank = rank;
        finishvalue(v);
        return keep(v);
    }
    // Reading the text as unsigned char keeps bytes above 0x7F positive, and walking a std::string
    // lets a zero byte through as an element.
    space characters(const std::string& text) {
        std::vector<element> items;
        for (unsigned char c : text) items.push_back(character(c));
        return vector(items);
    }
    space scalar(element e) {
        space s = makeinteger(0);
        s.data_pointer[0] = e;
        // A kind outside ASCII to OCTONION adds no kind bit. Tests that pass an empty element and
        // fill it in later therefore assign the flags themselves.
        s.flags = ISSCALAR | (e.kind >= ASCII && e.kind <= OCTONION ? kindbit(e.kind) : 0);
        return keep(s);
    }
    space cell(int32_t rank, uint32_t flags, const char* name = nullptr) {
        space c{};
        c.rank = rank;
        c.flags = flags;
        // The name is duplicated because the kept cell releases its text at the end of the test,
        // which a literal could not survive.
        if (name) c.text = stringdup(name);
        return keep(c);
    }
    space operatorcell(uint16_t opcode, uint16_t second = 0, uint32_t third = 0) {
        space c = keep(::operatorcell(opcode, second));
        c.third = third;
        made.back() = c;
        return c;
    }
    // The slot counts from 0 and the key from 1: slot 0 gives &A and slot 1 gives @&B. The data
    // block is attached after cell() has recorded its copy, hence the store into made.back().
    space localcell(int32_t rank, int64_t slot) {
        space c = cell(rank, rank == RANK_LOCALADDRESS ? ISADDRESS | ISLOCAL : ISVARIABLE);
        c.data_pointer = newelements(1);
        c.data_pointer[0].kind = INTEGER;
        c.data_pointer[0].value.integer = slot;
        made.back() = c;
        return c;
    }
    // A FUNCTION whose table holds copies of the body cells and its own
    // FUNCTIONEND and terminator.
    space function(int16_t arguments, uint16_t locals, std::vector<space> body, uint32_t flags = 0) {
        space f = cell(RANK_FUNCTION, ISFUNCTION | flags, "FUNCTION");
        f.arguments = arguments;
        f.locals = locals;
        f.elements = static_cast<uint32_t>(body.size() + 2);
        // With a body of two cells the table has five: the header copy at 0, the body at 1 and 2,
        // FUNCTIONEND at 3 and the terminator at 4, which stays as newcode made it. The elements
        // field is then 4.
        f.code = newcode(body.size() + 3);
        f.code[0] = f;
        // The header copy must not hold the name too, since f already owns that one block.
        f.code[0].text = nullptr;
        for (size_t i = 0; i < body.size(); i++) {
            f.code[1 + i] = body[i];
            // Body cells are also recorded in made by the helpers that built them, so the table
            // needs references of its own; otherwise their blocks would be given up twice.
            referencepoint(&f.code[1 + i]);
        }
        space end{};
        end.rank = RANK_OPERATOR;
        end.flags = ISOPERATOR;
        end.opcode = FUNCTIONEND;
        f.code[body.size() + 1] = end;
        made.back() = f;
        return f;
    }
    std::vector<space> made;
};

std::string key(space s) {
    char* k = TOAddr(s);
    std::string text(k, stringlength(k));
    drop(k);
    return text;
}

// A value or a cell and the key it must have.
struct keycase {
    const char* name;
    space value;
    std::string text;
};

template <class F> std::string written(F writer) {
    std::string out;
    size_t count = writer(out);
    // The output starts empty, so the count a writer returns must equal the whole length of the
    // string.
    EXPECT_EQ(count, out.size());
    return out;
}

TEST(Numbers, InNibbleDigits) {
    struct integercase {
        int64_t v;
        const char* text;
    };
    // A digit is '@' plus a nibble, lowest nibble first. 20 is 0x14, so 4 gives D and then 1 gives
    // A. The smallest int64_t has no positive counterpart in its type; its magnitude 2^63 is
    // fifteen zero nibbles and an 8, which is H.
    for (auto [v, text] : {integercase{20, "DA"}, {-20, "-DA"}, {0, "@"}, {255, "OO"},
                           {std::numeric_limits<int64_t>::min(), "-@@@@@@@@@@@@@@@H"}})
        EXPECT_EQ(written([v](std::string& o) { return itox(o, v); }), text) << v;

    struct realcase {
        double x;
        const char* text;
    };
    // A binary exponent stands before the colon and a signed hexadecimal mantissa after it, whole
    // digit first. -2.25 has exponent 0 and mantissa -(2 + 4/16), so -BD. 0.1 is 0.4 times 2^-2:
    // -B, then 0 and the fraction digits 6666666666666 and 8.
    for (auto [x, text] : {realcase{0.5, "@:@H"}, {1.5, "@:AH"}, {-2.25, "@:-BD"}, {0.1, "-B:@FFFFFFFFFFFFFH"}})
        EXPECT_EQ(written([x](std::string& o) { return rtox(o, x); }), text) << x;

    const double inf = std::numeric_limits<double>::infinity();
    // Integral reals take the short integer digits. An infinity yields at most its sign here; the
    // Z seen in the keys of OfValues is added by the caller of realtox.
    for (auto [x, text] : {realcase{NAN, "X"}, {inf, ""}, {-inf, "-"}, {3.0, "C"}, {-1.0, "-A"}, {0.5, "@:@H"}})
        EXPECT_EQ(written([x](std::string& o) { return realtox(o, x); }), text) << x;
    EXPECT_EQ(written([](std::string& o) { return realtox(o, 2147483647.0); }),
              written([](std::string& o) { return rtox(o, 2147483647.0); }))
        << "the integer limit itself takes the mantissa form";
}

TEST_F(Keys, OfValues) {
    const double inf = std::numeric_limits<double>::infinity();
    space abc = characters("abc");
    space matrix = vector({integer(1), integer(2), integer(3), integer(4), integer(5), integer(6)}, 2);
    matrix.shape_pointer = static_cast<element*>(Reallocate(matrix.shape_pointer, 2 * sizeof(element)));
    matrix.shape_pointer[0] = integer(2);
    matrix.shape_pointer[1] = integer(3);
    // Reallocate may have moved the shape block, so the recorded copy has to learn the new pointer
    // before TearDown uses it.
    made.back() = matrix;
    // The holder below becomes a second owner of both blocks, next to the copy in made, so each
    // block needs one more reference.
    take(abc.shape_pointer);
    take(abc.data_pointer);
    space* holder = newholder();
    *holder = abc;
    element sub{};
    sub.kind = SUBARRAY;
    sub.value.subarray = holder;
    space quaternion = scalar(element{});
    quaternion.data_pointer[0].kind = QUATERNION;
    double parts[4] = {1, 0, 2, 0};
    // Parts 1, 0, 2, 0 give A, i@ and jB. The zero inside is written and only the trailing one is
    // dropped.
    std::copy(parts, parts + 4, quaternion.data_pointer[0].quaternion);
    quaternion.flags = ISSCALAR | HASQUATERNION;
    element unicode{};
    unicode.kind = UNICODE;
    unicode.value.unicode = 0x263A;
    space nodata{};
    nodata.flags = ISSCALAR;
    nodata.elements = 1;

    const keycase cases[] = {
        {"integer scalar", keep(makeinteger(20)), R"(`\DA)`)"},
        {"integer vector", vector({integer(1), integer(2), integer(3)}), R"x((\A\B\C))x"},
        {"empty vector", keep(emptyvector()), "."},
        {"string at level 0", abc, "abc"},
        {"string as a subarray", vector({sub}), "(('abc'))"},
        {"matrix", matrix, R"x((\A\B\C\D\E\F)[$B$C])x"},
        {"integral reals", vector({real(2.0), real(0.5)}), R"x((\B\@:@H))x"},
        {"mixed kinds", vector({integer(1), real(2.0)}), R"x((\A\B))x"},
        {"special reals", vector({real(NAN), real(-inf), real(inf)}), R"x((\X\-Z\Z))x"},
        {"complex number", scalar(complexof(1, 2, FORM_NUMBER)), R"(`\#AiB)`)"},
        {"complex, real part only", scalar(complexof(3, 0, 0)), R"(`\C)`)"},
        {"quaternion, trailing zero dropped", quaternion, R"(`\Ai@jB)`)"},
        {"unicode", vector({unicode}), "('263A')"},
        {"no data block", nodata, "$."},
    };
    for (const keycase& c : cases) EXPECT_EQ(key(c.value), c.text) << c.name;

    // Taken by position: a row inserted above these two in the table shifts the indexes 6 and 7.
    // The copies share their data blocks with the rows, so a change made while building the key
    // would show here.
    space reals = cases[6].value;
    space mixed = cases[7].value;
    EXPECT_EQ(reals.data_pointer[0].kind, REAL) << "the key builder writes nothing back";
    EXPECT_EQ(mixed.data_pointer[1].kind, REAL);
}

TEST_F(Keys, OfPolarAndOctonionNumbers) {
    space polar = scalar(complexof(0, 1, FORM_POLAR));  // stored cartesian: i
    std::string angle;
    // The angle of i is pi/2, which has no short digits, so realtox supplies the expected text.
    // The magnitude 1 before the p is A.
    realtox(angle, std::atan2(1.0, 0.0));
    EXPECT_EQ(key(polar), "`\\Ap" + angle + ")`");

    space octonion = scalar(element{});
    octonion.data_pointer[0].kind = OCTONION;
    octonion.data_pointer[0].value.octonion = newoctonion();
    for (int i = 0; i < 8; i++) octonion.data_pointer[0].value.octonion[i] = -0.1;
    octonion.flags = ISSCALAR | HASOCTONION;
    made.back() = octonion;
    const std::string part = "-B:-@FFFFFFFFFFFFFH";
    std::string expected = "`\\" + part;
    // The first component has no letter; the other seven follow i to o.
    for (char letter : std::string("ijklmno")) expected += letter + part;
    EXPECT_EQ(key(octonion), expected + ")`");
}

TEST_F(Keys, AreCountedStrings) {
    space text = characters(std::string("a\0b", 3));
    char* k = TOAddr(text);
    EXPECT_EQ(stringlength(k), 3u);
    EXPECT_EQ(std::string(k, 3), std::string("a\0b", 3));
    // The caller of TOAddr holds the sole reference, so one drop gives the key back.
    EXPECT_EQ(blockcount(k), 1);
    drop(k);
}

TEST_F(Keys, CarryTheConditionalMark) {
    space yes = vector({integer(1), integer(2)});
    // Shares the blocks of yes without being recorded, so they are released once. The marks go
    // into the two local copies alone.
    space no = yes;
    yes.flags |= CONDITIONAL | YES;
    no.flags |= CONDITIONAL;
    EXPECT_EQ(key(yes), R"x((\A\B)?y)x");
    EXPECT_EQ(key(no), R"x((\A\B)?n)x");
}

TEST_F(Keys, OfNameAndLocalCells) {
    space sail = cell(RANK_VARIABLE, ISVARIABLE, "x");
    sail.scope_code = SCOPE_SAIL;
    space saig = cell(RANK_VARIABLE, ISVARIABLE, "x");
    saig.scope_code = SCOPE_SAIG;
    space slil = cell(RANK_VARIABLE, ISVARIABLE, "x");
    slil.scope_code = SCOPE_SLIL;
    const keycase cases[] = {
        {"global variable", cell(RANK_VARIABLE, ISVARIABLE, "x"), "x "},
        {"SAIL variable", sail, "$x "},
        {"SAIG variable", saig, "_x "},
        {"SLIL variable", slil, ".x "},
        {"address", cell(RANK_ADDRESS, ISADDRESS, "x"), "@x "},
        {"label", cell(RANK_LABEL, ISADDRESS, "%l"), "@%l "},
        {"local variable", localcell(RANK_LOCALVARIABLE, 0), "&A"},
        {"local address", localcell(RANK_LOCALADDRESS, 1), "@&B"},
        {"unused", cell(RANK_UNUSED, ISVARIABLE), "X"},
        {"invalid", cell(RANK_INVALID, ISVARIABLE), "Y"},
    };
    for (const keycase& c : cases) EXPECT_EQ(key(c.value), c.text) << c.name;
}

TEST_F(Keys, OfInstructions) {
    space label = operatorcell(NOOP);
    // The label text travels in data_pointer, cast from a string. It is set on the recorded cell
    // so that TearDown finds it, which works only while this cell is the last one made.
    made.back().data_pointer = reinterpret_cast<element*>(stringdup("%l"));
    label = made.back();
    // The guarded instruction comes first and the cell's own guard last, so BOTHGUARDS gives y?n?
    // on IF_NO and n?y? on IF_YES. With 65531 as second, just the guards are written.
    const keycase cases[] = {
        {"plain instruction", operatorcell(ADD), "+ "},
        {"sum", operatorcell(REDUCE, ADD), "sU"},
        {"product", operatorcell(REDUCE, MULTIPLY), "pR"},
        {"all", operatorcell(REDUCE, AND), "aL"},
        {"any", operatorcell(REDUCE, OR), "aN"},
        {"reduce by another function", operatorcell(REDUCE, SUBTRACT), "- //"},
        {"scan", operatorcell(SCAN, ADD), R"(+ \\)"},
        {"reduce along an axis", operatorcell(REDUCEAXIS, ADD), "+ a/"},
        {"jump", operatorcell(JUMP), "pj"},
        {"check", operatorcell(CHECK), "hc"},
        {"mask", operatorcell(MASK), "sm"},
        {"mask with wrap", operatorcell(MASK, WRAP), "oosm"},
        {"guarded instruction", operatorcell(IF_YES, REDUCE, ADD), "+ //y?"},
        {"guard on a function", operatorcell(IF_NO, 65531), "n?"},
        {"guards of both kinds", operatorcell(IF_NO, REDUCE, ADD | BOTHGUARDS), "+ //y?n?"},
        {"both kinds on a function", operatorcell(IF_YES, 65531, BOTHGUARDS), "n?y?"},
        {"local label", label, "%l"},
    };
    for (const keycase& c : cases) EXPECT_EQ(key(c.value), c.text) << c.name;

    std::string odd = "x";
    // The key starts with one byte, so a blank is put in to reach position 2. The result 4 is the
    // total length, not the three bytes added.
    EXPECT_EQ(TOAddr1(0, odd, operatorcell(REDUCE, ADD)), 4u);
    EXPECT_EQ(odd, "x sU") << "an instruction code starts at an even position";
}

TEST_F(Keys, OfFunctions) {
    space one = keep(makeinteger(1));
    space add = operatorcell(ADD);
    // In the first row the header and the constant take ten bytes, so + needs no blank before it.
    // In the last, aR, E for five arguments and fU take five bytes, and one blank more than in the
    // fU row brings the position back to even.
    const keycase cases[] = {
        {"monadic with two locals", function(1, 2, {one, add}), "vABmO`\\A)`+  ;;"},
        {"neadic", function(-1, 0, {}), "fU ;;"},
        {"niladic operator", function(0, 0, {}, ISOPERATOR), "nI ;;oP"},
        {"triadic", function(3, 0, {}), "tR ;;"},
        {"five arguments", function(5, 0, {}), "aREfU  ;;"},
    };
    for (const keycase& c : cases) EXPECT_EQ(key(c.value), c.text) << c.name;
}

}  // namespace
