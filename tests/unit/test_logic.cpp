// The functions of truth values and the type tests driven directly on the
// value stack: the rows of their rules that no literal reaches, the draws of
// BOOLEAN and PROBABLY with the marks they leave, the refusals, the payloads
// of octonions overwritten in place, and the same results split over several
// slots.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tavrin/globals.h"
#include "tavrin/scalar.h"
#include "test_cells.h"
#include "test_fixtures.h"

namespace {

// Drives the truth-value instructions straight on the value stack. A test selects an instruction
// with use(), apply() pushes the operand and lets run() call the function for the opcode in cell,
// and the result is then read from the top of the stack until clear() empties it. The two drawing
// functions advance state, so within a test the expected draws depend on the order of the calls.
// The split tests run the same functions over several slots and compare the outcome with serial
// runs.
constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();

// GoogleTest constructs a new fixture for each test, so state starts from the same number every
// time and the draws can be written down as constants.
class Logic : public Instruction {
  protected:
    int64_t state = 123456789;  // the generator of the drawing functions

    void SetUp() override {
        // The base has to prepare the stack and the cell before an instruction is selected. NOT
        // merely gives the cell a valid opcode until the test picks its own.
        Instruction::SetUp();
        use(NOT, "NOT");
    }
    void run(int copy = 0) {
        from_coprocessor[0].current_flops = 0.0;  // as the interpreter does per instruction
        // The default branch stands for ISNUMBER, so an opcode added to the tests without a case
        // of its own would silently run isnumber. A nonzero copy asks for the result in a new
        // block; 0 lets it overwrite the operand's.
        switch (cell.opcode) {
        case BOOLEAN: boolean(sp, &cell, quads, copy, &state); return;
        case PROBABLY: probably(sp, &cell, quads, copy, &state); return;
        case NOT: not_(sp, &cell, quads, copy); return;
        case LOGICAL: logical(sp, &cell, quads, copy); return;
        case CONTRADICTION: contradiction(sp, &cell, quads, copy); return;
        case ISBOOLEAN: isboolean(sp, &cell, quads, copy); return;
        case ISLOGICAL: islogical(sp, &cell, quads, copy); return;
        case ISPOLAR: ispolar(sp, &cell, quads, copy); return;
        case ISCARTESIAN: iscartesian(sp, &cell, quads, copy); return;
        case ISBINARY: isbinary(sp, &cell, quads, copy); return;
        default: isnumber(sp, &cell, quads, copy); return;
        }
    }
    // Looks up the word by opcode. Declaring this overload hides the base's use(), which is why
    // the using declaration follows.
    void use(uint16_t opcode) { Instruction::use(opcode, Instructions[opcode]); }
    using Instruction::use;
    // Returns a reference to the top stack slot, not a copy. After clear() the next push may fill
    // the same slot, so flags have to be checked before that.
    space& apply(space operand, int copy = 0) {
        push(operand);
        run(copy);
        return *sp;
    }
};

// ------------------------------------------------------------ rule rows
struct row {
    const char* name;
    uint16_t opcode;
    element source;
    uint32_t kind;  // of the result
    // One number per component, whatever the kind. A single NaN is treated apart in the loop
    // below.
    std::vector<double> parts;
    // Attributes are compared as a whole, so a mark the instruction should take away is tested by
    // leaving it out here.
    uint16_t form, attributes;
};

// NOT of a binary real complements all 64 bits. 1.0 is 0x3FF0000000000000 and becomes
// 0xC00FFFFFFFFFFFFF, a little above -4.
double bitsflipped(double x) { return std::bit_cast<double>(~std::bit_cast<uint64_t>(x)); }

// Numbers without a truth form are limited to 0 to 1 before use, and a NaN counts as 0: NOT of
// 1.5, 0, NaN, -1 is 0, 1, 1, 1. Values already in a truth form are taken as they are, so NOT of
// 1.5 gives -0.5. NOT of the binary integer -1 flips the low 32 bits alone and leaves
// 0xFFFFFFFF00000000, which is -4294967296.
TEST_F(Logic, RowsByKindAndForm) {
    const double inf = INFINITY;
    // The finite CONTRADICTION results of complex numbers and quaternions match the distance of
    // the component sum from half the number of components, divided by that half: 3, 0 gives |3 -
    // 1| / 1 = 2, and 3, 0, 0, 0 gives |3 - 2| / 2 = 0.5. Rows whose operand already has the
    // wanted form show which marks survive when the number itself stays unchanged.
    std::vector<row> rows = {
        {"NOT of NUL", NOT, character(0), INTEGER, {1}, FORM_BOOLEAN, 0},
        {"NOT of a tab", NOT, formed(character(9), FORM_NUMBER, RMARK), INTEGER, {1}, FORM_BOOLEAN, 0},
        {"NOT of a byte above 0x7F", NOT, character(0x80), INTEGER, {0}, FORM_BOOLEAN, 0},
        {"NOT of a binary -1", NOT, integer(-1, FORM_BINARY), INTEGER, {-4294967296.0}, FORM_BINARY, 0},
        {"NOT of a binary real", NOT, number(REAL, {1.0}, FORM_BINARY, RMARK | DRAWN | DEGREES | SILENT), REAL,
         {bitsflipped(1.0)}, FORM_BINARY, DRAWN | DEGREES},
        {"NOT of an integer with marks", NOT, number(INTEGER, {3}, FORM_NUMBER, DEGREES), INTEGER, {0}, FORM_BOOLEAN, 0},
        {"NOT of a polar complex", NOT, number(COMPLEX, {0.25, 2}, FORM_POLAR, RMARK | SILENT), COMPLEX, {0.75, 0},
         FORM_LOGICAL, RMARK},
        {"NOT of a truth-degree quaternion", NOT, number(QUATERNION, {1.5, 0, 0, 0}, FORM_LOGICAL), QUATERNION,
         {-0.5, 1, 1, 1}, FORM_LOGICAL, 0},
        {"NOT of a quaternion", NOT, number(QUATERNION, {1.5, 0, NAN_, -1}), QUATERNION, {0, 1, 1, 1}, FORM_LOGICAL, 0},
        {"NOT of a boolean octonion", NOT, number(OCTONION, {2, 0, 0, 0, 0, 0, 0, -1}, FORM_BOOLEAN, DEGREES),
         OCTONION, {-1, 1, 1, 1, 1, 1, 1, 2}, FORM_BOOLEAN, DEGREES},
        {"LOGICAL of a boolean integer", LOGICAL, number(INTEGER, {7}, FORM_BOOLEAN, RMARK), INTEGER, {7},
         FORM_BOOLEAN, RMARK},
        {"LOGICAL of an integer with marks", LOGICAL, number(INTEGER, {5}, FORM_NUMBER, RMARK | DEGREES), INTEGER,
         {1}, FORM_BOOLEAN, DEGREES},
        {"LOGICAL of a truth degree", LOGICAL, number(REAL, {1.7}, FORM_LOGICAL, RMARK), REAL, {1.7}, FORM_LOGICAL,
         RMARK},
        {"LOGICAL of a real", LOGICAL, number(REAL, {inf}, FORM_NUMBER, RMARK), REAL, {1}, FORM_LOGICAL, 0},
        {"LOGICAL of a boolean complex", LOGICAL, number(COMPLEX, {3, -1}, FORM_BOOLEAN), COMPLEX, {3, -1},
         FORM_BOOLEAN, 0},
        {"LOGICAL of a polar complex", LOGICAL, number(COMPLEX, {1.5, -2}, FORM_POLAR), COMPLEX, {1, 0},
         FORM_LOGICAL, 0},
        {"LOGICAL of a quaternion's NaN", LOGICAL, number(QUATERNION, {NAN_, 0.5, 2, NAN_}), QUATERNION,
         {0, 0.5, 1, 0}, FORM_LOGICAL, 0},
        {"LOGICAL of a boolean octonion", LOGICAL, number(OCTONION, {2, 0, 0, 0, 0, 0, 0, -1}, FORM_BOOLEAN, RMARK),
         OCTONION, {2, 0, 0, 0, 0, 0, 0, -1}, FORM_LOGICAL, 0},
        {"BOOLEAN of a boolean real", BOOLEAN, number(REAL, {0.7}, FORM_BOOLEAN, RMARK), REAL, {0.7}, FORM_BOOLEAN,
         RMARK},
        {"BOOLEAN of a real with marks", BOOLEAN, number(REAL, {0.7}, FORM_NUMBER, RMARK | DEGREES), INTEGER, {1},
         FORM_BOOLEAN, DEGREES},
        {"BOOLEAN of a boolean quaternion", BOOLEAN, number(QUATERNION, {0.3, 2, 0, 0}, FORM_BOOLEAN), QUATERNION,
         {0.3, 2, 0, 0}, FORM_BOOLEAN, 0},
        {"BOOLEAN of a boolean octonion", BOOLEAN, number(OCTONION, {0.3, 0, 0, 0, 0, 0, 0, 2}, FORM_BOOLEAN, RMARK),
         OCTONION, {0.3, 0, 0, 0, 0, 0, 0, 2}, FORM_BOOLEAN, 0},
        {"BOOLEAN of a polar complex", BOOLEAN, number(COMPLEX, {0.2, 0.9}, FORM_POLAR, RMARK | SILENT), COMPLEX,
         {0, 1}, FORM_BOOLEAN, 0},
        {"PROBABLY of a named real", PROBABLY, named(number(REAL, {2.5}, FORM_NUMBER, DEGREES), "p"), INTEGER, {1},
         FORM_BOOLEAN, DRAWN},
        {"PROBABLY of a boolean integer", PROBABLY, number(INTEGER, {7}, FORM_BOOLEAN, RMARK), INTEGER, {1},
         FORM_BOOLEAN, 0},
        {"CONTRADICTION of a character", CONTRADICTION, formed(character('a'), 0, RMARK | DEGREES), INTEGER, {0},
         FORM_BOOLEAN, DEGREES},
        {"CONTRADICTION of a truth-degree complex", CONTRADICTION, number(COMPLEX, {3, 0}, FORM_LOGICAL), REAL, {2},
         FORM_LOGICAL, 0},
        {"CONTRADICTION of a boolean complex", CONTRADICTION, number(COMPLEX, {1, 1}, FORM_BOOLEAN, SILENT), REAL,
         {1}, FORM_BOOLEAN, 0},
        {"CONTRADICTION of a truth-degree quaternion", CONTRADICTION, number(QUATERNION, {3, 0, 0, 0}, FORM_LOGICAL),
         REAL, {0.5}, FORM_LOGICAL, 0},
        {"CONTRADICTION of a quaternion with an infinity", CONTRADICTION, number(QUATERNION, {0, 0, 0, inf}), REAL,
         {0.5}, FORM_LOGICAL, 0},
        {"CONTRADICTION of a summed NaN, unclamped", CONTRADICTION,
         number(OCTONION, {1, NAN_, 0, 0, 0, 0, 0, 0}, FORM_LOGICAL), REAL, {NAN_}, FORM_LOGICAL, 0},
        {"ISBOOLEAN of a boolean NaN", ISBOOLEAN, number(REAL, {NAN_}, FORM_BOOLEAN, DRAWN), INTEGER, {1},
         FORM_BOOLEAN, 0},
        {"ISBOOLEAN of a named integer", ISBOOLEAN, named(integer(1), "one"), INTEGER, {1}, FORM_BOOLEAN, 0},
        {"ISLOGICAL of a truth degree beyond 1", ISLOGICAL, number(REAL, {5}, FORM_LOGICAL), INTEGER, {1},
         FORM_BOOLEAN, 0},
        {"ISLOGICAL of a logical integer", ISLOGICAL, number(INTEGER, {5}, FORM_LOGICAL), INTEGER, {0},
         FORM_BOOLEAN, 0},
        {"ISLOGICAL of a boolean octonion", ISLOGICAL, number(OCTONION, {9, 0, 0, 0, 0, 0, 0, 0}, 3), INTEGER, {1},
         FORM_BOOLEAN, 0},
        {"ISPOLAR of an integer of that form", ISPOLAR, integer(1, FORM_POLAR), INTEGER, {0}, FORM_BOOLEAN, 0},
        {"ISPOLAR of a converted complex", ISPOLAR, number(COMPLEX, {1, 1}, 72), INTEGER, {0}, FORM_BOOLEAN, 0},
        {"ISPOLAR of a polar octonion", ISPOLAR, number(OCTONION, {1, 0, 0, 0, 0, 0, 0, 0}, FORM_POLAR), INTEGER,
         {1}, FORM_NUMBER, 0},
        {"ISCARTESIAN of a converted quaternion", ISCARTESIAN, number(QUATERNION, {1, 0, 0, 0}, 24), INTEGER, {0},
         FORM_BOOLEAN, 0},
        {"ISBINARY of a binary real", ISBINARY, number(REAL, {1}, FORM_BINARY, DEGREES), INTEGER, {1}, FORM_BOOLEAN,
         0},
        {"ISBINARY of a binary complex", ISBINARY, number(COMPLEX, {1, 0}, FORM_BINARY), INTEGER, {0}, FORM_BOOLEAN,
         0},
        {"ISNUMBER of a number octonion", ISNUMBER, octonion(1), INTEGER, {1}, FORM_NUMBER, 0},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        use(c.opcode);
        // The BOOLEAN rows contain no component of exactly 0.5 to round, and the PROBABLY rows
        // have a degree above 1 or an integer, so the generator must stand still.
        int64_t before = state;
        space& result = apply(scalar(c.source));
        EXPECT_EQ(at(0).kind, c.kind);
        std::vector<double> parts = partsof(at(0));
        // NaN is unequal to itself, so a lone expected NaN needs isnan.
        if (c.parts.size() == 1 && std::isnan(c.parts[0]))
            EXPECT_TRUE(std::isnan(parts[0]));
        else
            EXPECT_TRUE(sameparts(parts, c.parts));
        EXPECT_EQ(at(0).form, c.form);
        EXPECT_EQ(at(0).attributes, c.attributes);
        // The kind bits of the value have to follow the new element kind, for example from complex
        // to real after CONTRADICTION.
        EXPECT_EQ(result.flags & KINDBITS, kindbit(c.kind));
        EXPECT_EQ(state, before) << "no draw";
        clear();
    }
}

// Every member refuses unicode in both loops, the form tests characters
// too, and a subarray that heads a homogeneous loop is impossible.
TEST_F(Logic, Refusals) {
    for (uint16_t op : {NOT, LOGICAL, BOOLEAN, PROBABLY, CONTRADICTION, ISBOOLEAN, ISLOGICAL, ISPOLAR, ISCARTESIAN,
                        ISBINARY, ISNUMBER}) {
        SCOPED_TRACE(Instructions[op]);
        use(op);
        // A real before the unicode element makes the operand mixed, while the scalar below holds
        // one kind. That is how the two loops are reached. The report must also name the
        // instruction that refused.
        std::string report = refusal(994, [&] { apply(vec({real(0.5), number(UNICODE, {66})})); });
        EXPECT_EQ(report, std::string("\n994 - implementation restriction.\n\nInstruction:\n . OPERATOR:\t\t") +
                              Instructions[op]);
        clear();
        refusal(994, [&] { apply(scalar(number(UNICODE, {66}))); });
        clear();
        space odd = vec({integer(1)});
        odd.data_pointer[0] = sub(vec({integer(2)}));
        // The value is built as an integer vector first and gets its subarray afterwards, so the
        // flags can go on claiming integers. That contradiction leads into the homogeneous loop
        // with an element it cannot handle, and the number is 991 instead of 994.
        odd.flags = ISVECTOR | ISONEELEMENT | HASINTEGER;
        refusal(991, [&] { apply(odd); });
        clear();
    }
    for (uint16_t op : {ISPOLAR, ISCARTESIAN, ISBINARY, ISNUMBER}) {
        use(op);
        refusal(994, [&] { apply(scalar(number(ASCII, {1}, FORM_BINARY))); });
        clear();
    }
}

// ------------------------------------------------------------- draws
// From 123456789 the generator draws 115541394, 283598515 and 1523151587
// (0.0538, 0.1321, 0.7093 as reals).
TEST_F(Logic, BooleanMarksWhatItDrewFor) {
    use(BOOLEAN);
    // The ties at positions 1 and 4 each take a draw, 0.0538 and 0.1321. Both lie below 0.5, so
    // both become 1, and the state ends at the second number of the sequence. 0.2 comes before the
    // first draw and stays unmarked.
    space& result = apply(vec({real(0.2), real(0.5), real(0.9), number(INTEGER, {3}, FORM_NUMBER), real(0.5)}));
    EXPECT_EQ(state, 283598515);
    EXPECT_EQ(at(1).value.integer, 1);
    EXPECT_EQ(at(4).value.integer, 1);
    // rounded elements from the first draw on are drawn ones; integers never
    std::vector<uint16_t> attributes = {0, DRAWN, DRAWN, 0, DRAWN};
    for (uint32_t i = 0; i < 5; i++) EXPECT_EQ(at(i).attributes, attributes[i]) << i;
    EXPECT_TRUE(result.flags & ISPROBABLE);
    clear();

    // no tie: nothing drawn, nothing marked; a NaN is no tie
    space& plain = apply(vec({real(0.2), real(NAN_), number(COMPLEX, {0.7, -1})}));
    EXPECT_EQ(state, 283598515);
    EXPECT_EQ(at(1).value.integer, 0);
    EXPECT_FALSE(plain.flags & ISPROBABLE);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(at(i).attributes, 0) << i;
    clear();

    // an operand that is probable already: every rounded element is drawn
    space probable = vec({real(0.2), number(COMPLEX, {0.7, -1})});
    probable.flags |= ISPROBABLE;
    apply(probable);
    EXPECT_EQ(at(0).attributes, DRAWN);
    EXPECT_EQ(at(1).attributes, DRAWN);
    clear();

    // the draw of a nested value marks the nested value alone
    space& outer = apply(vec({sub(vec({real(0.5)})), real(0.9)}));
    EXPECT_EQ(state, 1523151587);
    const space& inner = *at(0).value.subarray;
    EXPECT_TRUE(inner.flags & ISPROBABLE);
    EXPECT_EQ(inner.data_pointer[0].attributes, DRAWN);
    EXPECT_EQ(inner.data_pointer[0].value.integer, 0);
    EXPECT_FALSE(outer.flags & ISPROBABLE);
    EXPECT_EQ(at(1).attributes, 0);
}

TEST_F(Logic, ProbablyDrawsEveryDegreeInOrder) {
    use(PROBABLY);
    // 0.3 > 0.0538; 0.05 < 0.1321; 0 and 2 draw nothing; NaN draws and is 0
    space& result = apply(vec({real(0.3), real(0.05), real(0), real(2), real(NAN_), number(INTEGER, {4}, FORM_NUMBER)}));
    EXPECT_EQ(state, 1523151587);
    // Three draws happen: for 0.3, for 0.05 and for the NaN, which takes the third one and still
    // gives 0. Reals are marked DRAWN even when their degree of 0 or 2 needed no draw, but the
    // integer is not.
    std::vector<int64_t> values = {1, 0, 0, 1, 0, 1};
    for (uint32_t i = 0; i < 6; i++) {
        EXPECT_EQ(at(i).value.integer, values[i]) << i;
        EXPECT_EQ(at(i).attributes, i < 5 ? DRAWN : 0) << i;
    }
    // A degree that draws counts two operations and one that does not counts one. The integer adds
    // nothing.
    EXPECT_EQ(flopos, 2 + 2 + 1 + 1 + 2);
    EXPECT_EQ(result.flags & (ISPROBABLE | KINDBITS), ISPROBABLE | HASINTEGER);
    clear();

    // the components in storage order: 1 draws nothing, 0.5 > 0.3039
    space& complex = apply(scalar(number(COMPLEX, {1, 0.5}, FORM_POLAR, NAMED)));
    EXPECT_EQ(state, 652633738);
    EXPECT_TRUE(sameparts(partsof(at(0)), {1, 1}));
    EXPECT_EQ(at(0).form, FORM_BOOLEAN);
    EXPECT_EQ(complex.flags & (ISPROBABLE | KINDBITS), ISPROBABLE | HASCOMPLEX);
    clear();

    // without a probability the result is probable only through the caller
    space& integers = apply(vec({integer(7), number(ASCII, {'A'}, 0)}));
    EXPECT_FALSE(integers.flags & ISPROBABLE);
    EXPECT_EQ(flopos, 0);
}

// ----------------------------------------------------------- payloads
// Results that hold no octonion give up the payloads of the operand's own
// block; a payload another value shares stays valid for it.
TEST_F(Logic, OctonionsOverwrittenInPlaceLetGoOfTheirPayloads) {
    for (uint16_t op : {CONTRADICTION, ISBOOLEAN, ISLOGICAL, ISPOLAR, ISCARTESIAN, ISBINARY, ISNUMBER}) {
        SCOPED_TRACE(Instructions[op]);
        use(op);
        element o = octonion(1);
        take(o.value.octonion);  // a value reshaped from it holds it too
        // Copying an element copies just the payload pointer, so the reference for twin is the one
        // taken on the line above.
        element twin = o;
        // The operand holds a shared octonion, an unshared one and an integer, so letting go of a
        // payload is exercised both with and without another owner.
        apply(vec({o, octonion(0), integer(2)}));
        EXPECT_EQ(at(0).kind, op == CONTRADICTION ? REAL : INTEGER);
        // The count was 2, one for the operand and one for twin. Overwriting the operand's element
        // gives up one, and the eighth component read below shows that the numbers were not
        // touched.
        EXPECT_EQ(blockcount(twin.value.octonion), 1);
        EXPECT_EQ(twin.value.octonion[7], 8);
        EXPECT_EQ(unwholecell(sp->data_pointer, 3), "");
        clear();
        dereferencedataelems(&twin, 1);
    }
}

// ------------------------------------------------------- several slots
class SplitLogic : public Split<Logic> {};

// Elements are made from their index and built afresh on each call, so the runs that are compared
// do not share payloads. The last field tells whether the result goes to a new block.
std::vector<monadicsplit> splitcases() {
    auto mixed = [](uint32_t i) {
        // Neighbouring elements differ in kind, so a slice may begin with any of them. In the
        // default branch indexes such as 5 and 35 give nested values and the others reals.
        switch (i % 6) {
        case 0: return named(number(INTEGER, {i % 3 - 1.0}, FORM_BINARY), "n");
        case 1: return number(COMPLEX, {i / 40.0, 1.5}, FORM_POLAR);
        case 2: return number(OCTONION, {i / 60.0, 1, 0, -1, 0.5, 2, 0, 1}, i % 4 ? FORM_NUMBER : FORM_LOGICAL);
        case 3: return number(ASCII, {1.0 * i}, i % 2 ? FORM_BINARY : 0);
        case 4: return number(QUATERNION, {1, i / 50.0, 0, NAN_}, FORM_BOOLEAN);
        default: return i % 5 ? real(i / 61.0) : sub(vec({integer(i), sub(vec({real(0.5)}))}));
        }
    };
    // ISPOLAR and ISNUMBER refuse characters with 994, so the character positions hold a NaN for
    // them.
    auto numeric = [mixed](uint32_t i) { return i % 6 == 3 ? real(NAN_) : mixed(i); };
    return {
        {"NOT in place", NOT, mixed, false},
        {"LOGICAL in a new block", LOGICAL, mixed, true},
        {"CONTRADICTION in place", CONTRADICTION, mixed, false},
        {"ISBOOLEAN in a new block", ISBOOLEAN, mixed, true},
        {"ISLOGICAL in place", ISLOGICAL, mixed, false},
        {"ISPOLAR in place", ISPOLAR, numeric, false},
        {"ISNUMBER in a new block", ISNUMBER, numeric, true},
    };
}

// BOOLEAN and PROBABLY are absent from these cases: their results depend on which slot draws, so a
// plain serial run is no measure for them. The next test covers both.
TEST_P(SplitLogic, SplitResultsEqualSerialResults) {
    for (const monadicsplit& c : splitcases()) {
        SCOPED_TRACE(c.name);
        use(c.opcode);
        expectsplitasserial(c, [&](int copy) { run(copy); });
    }
}

// Each slot draws for its own slice, in data order, from its own state:
// the split result is each slice drawn serially from that slot's state.
TEST_P(SplitLogic, EverySlotDrawsFromItsOwnState) {
    uint32_t slots = processors;
    // a first job: every worker has seeded its state from the clock
    use(NOT);
    // Without this job the first split run would come after the states are set below, and the
    // seeding of the workers would replace them.
    apply(vec(std::vector<element>(64, real(0.5))));
    wait_for_coprocessors();
    clear();
    for (uint16_t op : {PROBABLY, BOOLEAN}) {
        SCOPED_TRACE(Instructions[op]);
        use(op);
        // 0.5 draws under both instructions and 0.3 under PROBABLY alone, so the slots use up
        // different amounts of their sequences. Every seventh element is nested and draws from the
        // same state as its slice.
        auto item = [](uint32_t i) {
            return i % 7 == 3 ? sub(vec({real(0.5), number(COMPLEX, {0.5, 0.25})})) : real(i % 3 ? 0.5 : 0.3);
        };
        std::vector<int64_t> states(slots);
        // Distinct starting points, for example 16838 for slot 2, make a draw from the wrong slot
        // visible. states keeps a second copy, which the serial runs below advance.
        for (uint32_t k = 0; k < slots; k++) states[k] = from_coprocessor[k].prng = 1000 + 7919 * k;
        state = states[0];

        std::vector<space> expected;
        // One processor forces the reference runs to be serial. slicestart is given slots
        // explicitly, so the slice bounds are still those of the split run.
        processors = 1;
        for (uint32_t k = 0; k < slots; k++) {
            uint32_t lo = slicestart(64, slots, k, MIN_PARALLEL), hi = slicestart(64, slots, k + 1, MIN_PARALLEL);
            // An empty slice draws nothing, so the state expected of that slot remains its
            // starting number.
            if (lo == hi) continue;
            std::vector<element> slice;
            for (uint32_t i = lo; i < hi; i++) slice.push_back(item(i));
            space part = vec(slice);
            int64_t own = states[k];
            // The extra reference keeps part alive through the call, and copy 1 asks for a result
            // in a block of its own.
            push(share(part));
            op == PROBABLY ? probably(sp, &cell, quads, 1, &own) : boolean(sp, &cell, quads, 1, &own);
            expected.push_back(*sp);
            // Moves the stack pointer without releasing the value: expected owns the result now
            // and gives it up after the comparison.
            sp--;
            dereferencepoint(&part);
            states[k] = own;
        }
        processors = slots;

        std::vector<element> items;
        for (uint32_t i = 0; i < 64; i++) items.push_back(item(i));
        space& result = apply(vec(items));
        // The workers may still be writing their slices when apply() returns, so the elements and
        // their states must not be read earlier.
        wait_for_coprocessors();
        EXPECT_TRUE(result.flags & ISPROBABLE);
        // Runs on across the parts, since the slices follow one another in data order.
        uint32_t i = 0;
        for (space& part : expected) {
            for (uint32_t j = 0; j < part.elements; j++, i++) {
                const element& e = at(i);
                const element& x = part.data_pointer[j];
                if (e.kind == SUBARRAY)
                    EXPECT_EQ(difference(*e.value.subarray, *x.value.subarray), "") << i;
                else
                    EXPECT_TRUE(e.value.integer == x.value.integer && e.attributes == x.attributes) << i;
            }
            dereferencepoint(&part);
        }
        // Slot 0 is the calling thread and draws from the state passed in, so its number is found
        // here and the loop over prng starts at 1.
        EXPECT_EQ(state, states[0]);
        for (uint32_t k = 1; k < slots; k++) EXPECT_EQ(from_coprocessor[k].prng, states[k]) << k;
        clear();
    }
}

// A tie only in the last worker's slice: its draw makes the result
// probable through the join.
TEST_P(SplitLogic, ADrawOnAWorkerReachesTheFlags) {
    use(BOOLEAN);
    std::vector<element> items(64, real(0.2));
    // With at least two slots the last element lies outside the caller's slice. Element 62 is
    // rounded before the draw and therefore has no mark.
    items[63] = real(0.5);
    space& result = apply(vec(items));
    wait_for_coprocessors();
    EXPECT_TRUE(result.flags & ISPROBABLE);
    EXPECT_EQ(at(63).attributes, DRAWN);
    EXPECT_EQ(at(62).attributes, 0);
}

// 64 elements divide evenly between two slots but not among five or nine, so slices of unequal
// length are covered too.
INSTANTIATE_TEST_SUITE_P(Slots, SplitLogic, testing::Values(2u, 5u, 9u));

}  // namespace
