// AND, OR, NAND and NOR driven directly on the value stack: the messages of
// each loop for the kinds no literal makes (unicode, files), the rows of
// OR's rule that need a boolean real, the sign of a zero, and the same
// results split over several slots, forms and flags included.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tavrin/scalar.h"
#include "test_fixtures.h"

namespace {

// NaN compares unequal to itself, so rows that use it are judged through a helper or by a truth
// value and not by a plain ==.
constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();

// Drives one connective at a time through the dispatch table. use() picks the opcode and has to
// come before run(), apply() or refused(); SetUp() picks AND, so a test that never calls use()
// runs AND.
class Connectives : public Instruction {
  protected:
    uint16_t opcode = AND;

    void SetUp() override {
        Instruction::SetUp();
        use(AND);
    }
    // Keeps opcode, which run() looks up, in step with the instruction the base fixture was told
    // of. Assigning opcode alone would run one connective while the base still holds another. This
    // one-argument form also hides the base's two-argument use(), hence the qualified call.
    void use(uint16_t code) {
        opcode = code;
        Instruction::use(code, Instructions[code]);
    }
    // The call goes through the table entry, so a wrong function registered for an opcode fails
    // here too. copy stays 0 except in the split test, which passes its own number on.
    void run(int copy = 0) { Scalarfunctions[opcode].dyadic(&sp, &cell, quads, copy); }
    // The function receives the address of sp and may move it, so the reference to the top of the
    // stack is taken only after run().
    space& apply(space left, space right) {
        push(left);
        push(right);
        run();
        return *sp;
    }
    // Refused: the report, and both operands as they were.
    void refused(int code, space left, space right) {
        refusedpair(code, left, right, [&] { run(); });
        // A refusal leaves both operands on the stack; without this the next case would start on
        // top of them.
        clear();
    }
};

// number() takes its parts as doubles, and a double holds every 16-bit code exactly.
element unicode(uint16_t code) { return number(UNICODE, {static_cast<double>(code)}); }

// ------------------------------------------------------------ refusals
struct refusalcase {
    const char* name;
    space left, right;
    int code;
};

// Each loop examines the kinds in its own order, and the first kind
// refused decides the message.
TEST_F(Connectives, EachLoopRefusesWithItsOwnMessage) {
    element u = unicode(0x41), c = character('a'), i = integer(1), r = real(0.5);
    space hidden = vec({sub(ints({1})), i});
    // With both bits cleared the value claims to be neither nested nor mixed, so a loop meets the
    // subarray only when it examines the element itself, and reports 991.
    hidden.flags &= ~(STRUCTURED | COMPLEXED);
    // Many rows are mirror images, because the side decides the code. Unicode in the left array
    // against an integer scalar gives 994, while integers against a unicode scalar give 162;
    // likewise (u i) with (i r) gives 994 and (i r) with (u i) gives 162.
    std::vector<refusalcase> cases = {
        {"unicode array against a number", vec({u, u}), scalar(i), 994},
        {"characters against a number", vec({c, c}), scalar(i), 162},
        {"numbers against a character", vec({i, i}), scalar(c), 162},
        {"numbers against a unicode scalar", vec({i, i}), scalar(u), 162},
        {"characters against a unicode scalar", scalar(u), vec({c, c}), 162},
        {"a subarray the flags hide", hidden, scalar(i), 991},
        {"unicode scalar against mixed numbers", vec({i, r}), scalar(u), 994},
        {"character scalar meeting unicode", vec({c, u}), scalar(c), 994},
        {"character scalar meeting numbers", vec({i, r}), scalar(c), 162},
        {"same rank, unicode left of characters", vec({u, u}), vec({c, c}), 994},
        {"same rank, unicode right", vec({c, c}), vec({u, u}), 994},
        {"same rank, characters left of numbers", vec({c, c}), vec({i, i}), 162},
        {"both mixed, unicode left", vec({u, i}), vec({i, r}), 994},
        {"both mixed, unicode right", vec({i, r}), vec({u, i}), 162},
        {"left mixed, unicode among the left", vec({i, u}), vec({i, i}), 162},
        {"left mixed, unicode right", vec({i, r}), vec({u, u}), 994},
        {"right mixed, unicode among the right", vec({i, i}), vec({i, u}), 162},
        {"right mixed, unicode left", vec({u, u}), vec({i, r}), 994},
        {"right mixed, characters meeting unicode", vec({c, c}), vec({c, u}), 994},
    };
    for (refusalcase& k : cases) {
        SCOPED_TRACE(k.name);
        refused(k.code, k.left, k.right);
    }
}

// A file scalar is refused before any element, in every loop and by every
// connective.
TEST_F(Connectives, AFileScalarIsRefused) {
    // The file scalar stands once on the left of a mixed array and once on the right of an unmixed
    // one, so the refusal is checked on both sides.
    for (uint16_t code : {AND, OR, NAND, NOR}) {
        use(code);
        SCOPED_TRACE(Instructions[code]);
        refused(162, scalar(fileelement()), vec({integer(1), real(0.5)}));
        refused(162, vec({integer(1), integer(2)}), scalar(fileelement()));
    }
}

// ------------------------------------------------------------ rule rows
struct rulecase {
    const char* name;
    uint16_t opcode;
    element left, right;  // two scalars: the right one leads
    uint32_t kind;
    // Compared through sameparts(), since == would accept 0.0 where the row expects -0.0.
    std::vector<double> parts;
    uint16_t form;
    double flops;
};

TEST_F(Connectives, RowsOfTheRule) {
    // The right operand leads, so swapping matters: boolean real 0.0 OR boolean integer 0 gives a
    // boolean integer, the reverse a logical real 0. Binary form is bitwise for characters, 0x41 |
    // 0x22 = 0x63, but not for integers: 12 AND 3 gives boolean 1, although their bits share
    // nothing. A NaN or -3 in boolean form counts as true.
    std::vector<rulecase> cases = {
        {"OR of boolean zeros", OR, formed(real(0.0), FORM_BOOLEAN), integer(0, FORM_BOOLEAN), INTEGER, {0},
         FORM_BOOLEAN, 1},
        {"OR of a boolean NaN", OR, formed(real(NAN_), FORM_BOOLEAN), integer(0, FORM_BOOLEAN), INTEGER, {1},
         FORM_BOOLEAN, 1},
        {"OR of a boolean negative integer", OR, formed(real(0.0), FORM_BOOLEAN), integer(-3, FORM_BOOLEAN),
         INTEGER, {1}, FORM_BOOLEAN, 1},
        {"OR of a leading boolean real", OR, integer(0, FORM_BOOLEAN), formed(real(0.0), FORM_BOOLEAN), REAL,
         {0}, FORM_LOGICAL, 2},
        {"OR of a leading integer and a truth degree", OR, formed(real(0.25), FORM_LOGICAL), integer(-3),
         REAL, {0.25}, FORM_LOGICAL, 2},
        {"AND keeps a leading negative zero", AND, real(0.0), real(-0.0), REAL, {-0.0}, FORM_LOGICAL, 5},
        {"OR takes the trailing zero", OR, real(0.0), real(-0.0), REAL, {0.0}, FORM_LOGICAL, 2},
        {"NAND of a leading negative zero", NAND, real(0.0), real(-0.0), REAL, {1.0}, FORM_LOGICAL, 2},
        {"NOR of zeros", NOR, real(-0.0), real(0.0), REAL, {1.0}, FORM_LOGICAL, 2},
        {"OR of binary characters", OR, formed(character(0x41), FORM_BINARY),
         formed(character(0x22), FORM_BINARY), ASCII, {0x63}, FORM_BINARY, 1},
        {"AND of binary integers", AND, integer(12, FORM_BINARY), integer(3, FORM_BINARY), INTEGER, {1},
         FORM_BOOLEAN, 1},
        {"NOR of octonions", NOR, octonion(-1), octonion(-0.5), OCTONION, {1, 0.5, 0, 0, 0, 0, 0, 0}, FORM_LOGICAL,
         9},
    };
    for (rulecase& k : cases) {
        SCOPED_TRACE(k.name);
        use(k.opcode);
        apply(scalar(k.left), scalar(k.right));
        EXPECT_EQ(at(0).kind, k.kind);
        EXPECT_TRUE(sameparts(partsof(at(0)), k.parts));
        EXPECT_EQ(at(0).form, k.form);
        EXPECT_EQ(at(0).attributes, 0);
        EXPECT_EQ(flopos, k.flops);
        clear();
    }
}

// A named element written over in place gives its name up.
TEST_F(Connectives, ResultsInPlaceCarryNoName) {
    // AND takes the smaller of each pair: 0.5 with 0.75 stays 0.5, and 3 with 0.75 becomes 0.75.
    // The first element thus keeps its value, and only its attributes show that it was rewritten.
    apply(vec({named(real(0.5), "x"), integer(3)}), scalar(real(0.75)));
    EXPECT_EQ(at(0).attributes, 0);
    EXPECT_EQ(at(0).value.real, 0.5);
    EXPECT_EQ(at(1).value.real, 0.75);
}

// ------------------------------------------------------ several slots
class SplitConnectives : public Split<Connectives> {};

struct splitcase {
    const char* name;
    uint16_t opcode;
    space left, right;
};

// Builds new operands on each call, so no run sees values an earlier one has overwritten. Every
// length leaves a remainder for at least one slot count, such as 36 = 5 * 7 + 1 or 40 = 9 * 4 + 4,
// so equal shares are not always possible. Kinds and forms alternate by index, which exposes a
// slot that takes them from another element or loses its offset.
std::vector<splitcase> splitcases() {
    return {
        {"quaternions against a quaternion", NAND, vecof(41, [](uint32_t i) { return quaternion(i / 40.0, 0.5, 1, 0); }),
         scalar(quaternion(0.5, 0.25, 2, -1))},
        {"mixed kinds and nesting against a real", NOR,
         vecof(47, [](uint32_t i) { return i % 5 == 0 ? sub(vec({real(i / 47.0), integer(i)})) : i % 2 ? real(i / 47.0) : integer(i); }),
         scalar(real(0.5))},
        {"left mixed against quaternions", NAND,
         vecof(38, [](uint32_t i) { return i % 3 ? quaternion(0.5, i / 38.0, 0, 1) : real(NAN_); }),
         vecof(38, [](uint32_t i) { return quaternion(i / 38.0, 0.5, 0.5, 0.5); })},
        {"characters and bit patterns", OR,
         vecof(44, [](uint32_t i) { return i % 2 ? formed(character('a' + i % 20), FORM_BINARY) : character(' ' + i % 3); }),
         scalar(formed(character(0x02), FORM_BINARY))},
        {"integers against truth degrees", OR, vecof(40, [](uint32_t i) { return integer(i % 7 - 3); }),
         vecof(40, [](uint32_t i) { return formed(real(i / 40.0), i % 2 ? FORM_LOGICAL : FORM_NUMBER); })},
        {"octonions in place", AND, vecof(36, [](uint32_t i) { return octonion(i / 36.0); }), scalar(real(0.75))},
    };
}

TEST_P(SplitConnectives, SplitResultsEqualSerialResults) {
    for (splitcase& c : splitcases()) {
        SCOPED_TRACE(c.name);
        use(c.opcode);
        // The lambda hands each copy number to the connective, so that the same call can serve as
        // one slot's share of the work.
        expectsplitasserial({c.left, c.right}, [&](int copy) { run(copy); });
        clear();
    }
}

// An even count, an odd one and one larger than either; all are far below the shortest operand, 36
// elements.
INSTANTIATE_TEST_SUITE_P(Slots, SplitConnectives, testing::Values(2u, 5u, 9u));

}  // namespace
