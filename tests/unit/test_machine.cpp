// The interpreter activation on hand-built cell lists: the per-cell loop,
// the pre-dispatch by instruction type, the error exit and the counters.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "tavrin/instructions.h"
#include "tavrin/machine.h"
#include "test_cases.h"
#include "test_fixtures.h"

namespace {

// A cell list under construction; it owns its cells and releases them.
struct program {
    // The list has no separate length: it ends at a blank cell with zero flags, which run or the
    // destructor appends.
    std::vector<space> cells;

    program& value(int64_t v) {
        cells.push_back(makeinteger(v));
        return *this;
    }
    program& real(double v) {
        cells.push_back(makereal(v));
        return *this;
    }
    program& empty() {
        cells.push_back(emptyvector());
        return *this;
    }
    program& op(uint16_t opcode, uint16_t second = 0) {
        cells.push_back(operatorcell(opcode, second));
        return *this;
    }
    // Marks the cell appended last, so the list must not be empty. CONDITIONAL alone is the IF_NO
    // form; YES added to it makes IF_YES.
    program& conditional(bool yes) {
        uint32_t mark = CONDITIONAL;
        if (yes) mark |= YES;
        cells.back().flags |= mark;
        return *this;
    }
    // Runs the list with no scope and with both frame pointers at stack + 1, so the activation has
    // no local slots. Level 0 is the top level, which shows its result; a higher one is nested.
    space* run(uint32_t level = 0) {
        // The blank end cell goes in before cells.data() is taken, since a push can move the
        // vector's storage.
        cells.push_back(space{});
        return machine(cells.data(), nullptr, stack + 1, stack + 1, sp, quads, level, 0);
    }
    ~program() {
        // releasearea is given a pointer and no count, so a list that was never run needs its
        // blank end cell here. A list that was run already has one.
        if (cells.empty() || cells.back().flags != 0) cells.push_back(space{});
        releasearea(cells.data());
    }
};

// The stack is empty when sp equals stack, so the first value pushed lands on stack + 1. Tests
// call finish before they read out or err.
class Machine : public Balanced {
  protected:
    void SetUp() override {
        Balanced::SetUp();
        capture();
    }
    void TearDown() override {
        // A repeat call for a test that reached its own finish; it matters when a failed ASSERT
        // returned early.
        finish();
        while (sp > stack) popvalue();
        // A top-level ENDPROCESS leaves this at 1, which would otherwise carry over into the next
        // test.
        endprocess = 0;
    }
    long depth() const { return sp - stack; }
    // Counts down from the top, 0 being the top itself. The element's kind is not checked, so use
    // it only on cells known to hold an integer.
    int64_t integer(int from_top) const { return sp[-from_top].data_pointer[0].value.integer; }
};

TEST_F(Machine, ValuesStayOnTheStackAndTheTopIsShown) {
    {
        // The inner scope releases the program's cells before the stack is examined, so the values
        // left there must outlive the list they came from.
        program p;
        EXPECT_EQ(p.value(1).value(2).run(), stack + 2);
    }
    finish();
    EXPECT_EQ(depth(), 2);
    EXPECT_EQ(integer(0), 2);
    EXPECT_EQ(integer(1), 1);
    EXPECT_EQ(out, "\n\n 2");
    // Value cells count too: two of them and no instruction give 2.
    EXPECT_EQ(operators, 2u);
}

TEST_F(Machine, AnEmptySentenceOnAnEmptyStackShowsTheDash) {
    {
        program p;
        p.run();
    }
    finish();
    EXPECT_EQ(out, "\n-\n");
    EXPECT_EQ(depth(), 0);
}

TEST_F(Machine, ANestedActivationPrintsNothing) {
    {
        program p;
        // At level 0 the same list would end by showing the 7.
        p.value(7).run(1);
    }
    finish();
    EXPECT_EQ(out, "");
    EXPECT_EQ(depth(), 1);
}

TEST_F(Machine, OutputKeepsPrintPopsAndTheSecondCodeEndsTheLine) {
    {
        program p;
        // OUTPUT with PRINT writes " 5" and a line end and keeps the 5, OUTPUT with 247 writes "
        // 5" alone, and PRINT writes the third 5, ends the line and pops it: " 5\n 5 5\n".
        p.value(5).op(OUTPUT, PRINT).op(OUTPUT, 247).op(PRINT, PRINT).empty().op(PRINT, PRINT);
        p.empty().op(OUTPUT, 247).run();
    }
    finish();
    EXPECT_EQ(out, " 5\n 5 5\n\n.\n\n\n.\n");
    // PRINT took the 5 and the first empty vector; the second, only shown by OUTPUT, remains.
    EXPECT_EQ(depth(), 1);
    EXPECT_TRUE(sp->flags & ISEMPTY);
}

// A refusal ends the activation: the cells after it do not run.
struct refusal {
    const char* what;
    std::vector<int64_t> values;  // pushed before the instruction
    uint16_t opcode;
    // Looked up as a part of err, so the report may hold more text around it.
    const char* message;
};

// Test names show the case, not its bytes.
void PrintTo(const refusal& c, std::ostream* out) { *out << c.what; }

// The 800 rows have one value too few: SIN and PRINT want one, ADD and TAKE two, MASK three. SIN
// gives 800 on an empty stack but 993 on the value 4, so the number of arguments is judged before
// the circular word.
const refusal REFUSALS[] = {
    {"no code", {}, NIHIL, "993 - instruction ignored"},
    {"modifier as opcode", {}, WRAP, "993 - instruction ignored"},
    {"scope code as opcode", {}, SGIG, "993 - instruction ignored"},
    {"empty entry", {}, NAMELESS, "993 - instruction ignored"},
    {"refused circular word", {4}, SIN, "993 - instruction ignored"},
    {"one argument missing", {}, PRINT, "800 - not enough arguments"},
    {"scalar function without operand", {}, SIN, "800 - not enough arguments"},
    {"dyadic with one value", {1}, ADD, "800 - not enough arguments"},
    {"data two with one value", {1}, TAKE, "800 - not enough arguments"},
    {"control three with two values", {1, 2}, MASK, "800 - not enough arguments"},
    {"data three with three values", {1, 2, 3}, INTRODUCE, "993 - instruction ignored"},
};

class Refusal : public Machine, public testing::WithParamInterface<refusal> {};

TEST_P(Refusal, ReportsAndEndsTheActivation) {
    const refusal& r = GetParam();
    {
        program p;
        for (int64_t v : r.values) p.value(v);
        // The 99 is a probe: if the activation went on after the refusal, the depth would be one
        // more than the row's values, 3 instead of 2 for MASK.
        p.op(r.opcode).value(99).run();
    }
    finish();
    EXPECT_NE(err.find(r.message), std::string::npos) << err;
    EXPECT_NE(err.find("Instruction:\n"), std::string::npos) << err;
    EXPECT_EQ(depth(), static_cast<long>(r.values.size())) << "99 must not be pushed";
    EXPECT_EQ(out, "") << "an error exit prints no result";
}

INSTANTIATE_TEST_SUITE_P(Cases, Refusal, testing::ValuesIn(REFUSALS), casename{});

// An instruction cell as an operand of a scalar function: 200, whichever
// operand it is.
TEST_F(Machine, AnOperatorCellOperandOfAScalarFunctionIsRefused) {
    struct { const char* stack; uint16_t opcode; } cases[] = {
        {"m", NEGATIVE}, {"vm", ADD}, {"mv", ADD}};  // bottom to top: m a MARK cell, v a value
    // Never run, only a store to copy from: cells[0] is the value 3 and cells[1] the MARK cell, so
    // the comparison with 'm' below gives the index.
    program items;
    items.value(3).op(MARK);
    for (const auto& c : cases) {
        for (const char* k = c.stack; *k; k++) {
            *++sp = items.cells[*k == 'm'];
            // The plain copy shares its data with the cell in items, so the stack's hold on it is
            // recorded here; popvalue and the destructor of items later each let go of one.
            referencepoint(sp);
        }
        program p;
        p.op(c.opcode).run();
        // The refusal leaves the operands in place: "vm" still has a depth of 2.
        EXPECT_EQ(depth(), static_cast<long>(strlen(c.stack)));
        while (sp > stack) popvalue();
    }
    finish();
    size_t reports = 0;
    // Stepping one character past each hit keeps find from returning the same report forever.
    for (size_t at = 0; (at = err.find("200 - Scalar operations", at)) != std::string::npos; at++)
        reports++;
    EXPECT_EQ(reports, 3u) << err;
}

// The dyadic scalar functions skip an empty operand without being called.
TEST_F(Machine, EmptyOperandShortcuts) {
    {
        program p;
        p.value(4).empty().op(ADD).run();  // right empty: the left stays
    }
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(integer(0), 4);
    {
        program p;
        p.empty().value(6).op(SUBTRACT).run();  // left empty: the right takes its place
    }
    // The stack carries over from one program to the next: the 4 of the first still lies below the
    // 6.
    EXPECT_EQ(depth(), 2);
    EXPECT_EQ(integer(0), 6);
    {
        program p;
        p.empty().empty().op(MULTIPLY).run();  // both: the right one goes
    }
    finish();
    // From the bottom: 4, 6 and the one empty vector that MULTIPLY left.
    EXPECT_EQ(depth(), 3);
    EXPECT_TRUE(sp->flags & ISEMPTY);
    EXPECT_EQ(integer(1), 6);
    EXPECT_EQ(err, "");
}

TEST_F(Machine, SilentInstructionsLeaveTheStackAndAreTimed) {
    opstime = 1;
    // The timing records are shared by the whole run, so the test compares with the earlier count
    // instead of expecting 1.
    double before = InstructionTiming[TAKE].count;
    {
        program p;
        // TAKE needs both values on the stack, or it would end the activation with 800 and the
        // other three would not run.
        p.value(1).value(2).op(TAKE).op(OPTIMISED).op(RAVELAXIS).op(DISPERSE).run();
    }
    finish();
    EXPECT_EQ(depth(), 2);
    EXPECT_EQ(err, "");
    EXPECT_EQ(InstructionTiming[TAKE].count, before + 1.0);
    // Two values and four instructions.
    EXPECT_EQ(operators, 6u);
}

// A scalar function's flops go to its own record, never to the next
// instruction's, which counts none of its own.
TEST_F(Machine, FlopsAreTimedWithTheInstructionThatDidThem) {
    opstime = 1;
    double added = InstructionTiming[ADD].fpops, duplicated = InstructionTiming[DUPLICATE].fpops;
    {
        program p;
        // ADD leaves one sum and DUPLICATE makes it two, hence the depth of 2.
        p.real(2.5).real(1.5).op(ADD).op(DUPLICATE).run();
    }
    finish();
    EXPECT_EQ(depth(), 2);
    EXPECT_EQ(InstructionTiming[ADD].fpops, added + 2.0);  // the call's one and the sum's
    EXPECT_EQ(InstructionTiming[DUPLICATE].fpops, duplicated);
}

TEST_F(Machine, AShownCommentGivesItsCountBackAndIsNotTimed) {
    opstime = 1;
    double comment = InstructionTiming[NOOP].count;
    {
        program p;
        p.op(NOOP, 216).run();
    }
    // The count goes back to 0 here, while the same NOOP without a second code, run below, stays
    // counted. That is why the totals after both runs are 1 and not 2.
    EXPECT_EQ(operators, 0u);
    EXPECT_EQ(operations, 0);
    EXPECT_EQ(InstructionTiming[NOOP].count, comment);
    {
        program p;
        p.op(NOOP).run();
    }
    finish();
    EXPECT_EQ(operators, 1u);
    EXPECT_EQ(operations, 1);
    EXPECT_EQ(InstructionTiming[NOOP].count, comment + 1.0);
}

TEST_F(Machine, ConditionalCellsBeforeAnyCheckAreRefused) {
    for (bool yes : {true, false}) {
        // A fresh program for each pass, because the first refusal ends its activation and the
        // other message needs a run of its own.
        program p;
        p.value(1).conditional(yes).run();
    }
    finish();
    EXPECT_NE(err.find("147 - no CHECK before IF_YES"), std::string::npos) << err;
    EXPECT_NE(err.find("148 - no CHECK before IF_NO"), std::string::npos) << err;
    // The flag is judged before the push, so the value 1 reaches the stack in neither pass.
    EXPECT_EQ(depth(), 0);
}

TEST_F(Machine, AFullStackRefusesThePushAndKeepsItsValues) {
    // The limit is compared with sp before the push: at sp == stack the 1 goes in, at stack + 1
    // the 2 is refused.
    stacktop = stack;  // one value fits
    {
        program p;
        p.value(1).value(2).run();
    }
    finish();
    EXPECT_NE(err.find("806 - stack full."), std::string::npos) << err;
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(integer(0), 1);
}

TEST_F(Machine, EndprocessEndsOnlyANestedActivation) {
    {
        program p;
        p.value(1).op(ENDPROCESS).value(2).run(1);
    }
    // The nested run stops before the 2 and leaves endprocess at 0; the top-level run below leaves
    // it at 1.
    EXPECT_EQ(endprocess, 0);
    EXPECT_EQ(depth(), 1);
    {
        program p;
        p.value(3).op(ENDPROCESS).value(4).run();
    }
    finish();
    EXPECT_EQ(endprocess, 1);
    // The 1 of the nested run and the 3; the 4 after ENDPROCESS is not pushed.
    EXPECT_EQ(depth(), 2) << "the top level keeps its values";
    EXPECT_EQ(out, "") << "no result and no exception line at the end";
}

TEST_F(Machine, AnInterruptedTopIsDiscardedAtTheTopLevel) {
    A_Problem = 1;  // as an interrupt or an out-of-storage report leaves it
    {
        program p;
        // NIHIL is refused, which takes the activation through its error exit with the 8 on top.
        p.value(8).op(NIHIL).run();
    }
    finish();
    EXPECT_EQ(out, "\n-- - Discarding the bad TOS value...\n");
    EXPECT_EQ(A_Problem, 0);
    // The bad top is replaced by an empty vector, not just dropped, so the depth is still 1 and
    // the top cell can be read below.
    ASSERT_EQ(depth(), 1);
    EXPECT_EQ(sp->flags, ISVECTOR | ISEMPTY);
    EXPECT_EQ(sp->depth, 1);
}

TEST_F(Machine, ANestedErrorExitDiscardsNothing) {
    A_Problem = 1;
    {
        program p;
        p.value(8).op(NIHIL).run(1);
    }
    finish();
    // Put back by hand, so that a flag still set does not reach the tests that follow.
    A_Problem = 0;
    EXPECT_EQ(out, "");
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(integer(0), 8);
}

// A nested activation with two local slots, the first still a placeholder
// and the second holding 7, reads its slots by number.
TEST_F(Machine, LocalCellsReadOnlyTheActivationsOwnFilledSlots) {
    // Slots count from 0: slot 0 is the placeholder at stack + 1, slot 1 the 7 at stack + 2, and 2
    // is one past the end. Reading the placeholder is refused, but taking its address is not.
    struct { int32_t rank; int64_t slot; bool withlocals; const char* message; } cases[] = {
        {RANK_LOCALVARIABLE, 1, true, nullptr},
        {RANK_LOCALVARIABLE, 0, true, "23 - this name has no meaning yet."},
        {RANK_LOCALVARIABLE, 2, true, "152 - local variable number greater"},
        {RANK_LOCALADDRESS, 2, true, "152 - local variable number greater"},
        {RANK_LOCALVARIABLE, 0, false, "151 - local variables can only be used"},
        {RANK_LOCALADDRESS, 0, true, nullptr},
    };
    for (const auto& c : cases) {
        space placeholder{};
        placeholder.rank = RANK_VARIABLE;
        *++sp = placeholder;
        *++sp = makeinteger(7);
        // The slots run from locals up to the next argument, stack + 3: two of them from stack +
        // 1, none when both pointers are equal.
        space* locals = c.withlocals ? stack + 1 : stack + 3;
        program p;
        space local{};
        local.rank = c.rank;
        local.flags = ISLOCAL | (c.rank == RANK_LOCALVARIABLE ? ISVARIABLE : ISADDRESS);
        local.data_pointer = newelements(1);
        local.data_pointer[0].kind = INTEGER;
        // The slot number travels in the cell's single integer element.
        local.data_pointer[0].value.integer = c.slot;
        p.cells.push_back(local);
        // machine is called directly here, without run, so the end cell is added by hand; the
        // destructor then finds it and adds no other.
        p.cells.push_back(space{});
        machine(p.cells.data(), nullptr, locals, stack + 3, sp, quads, 1, 0);
        if (!c.message) {
            // The placeholder, the 7 and the cell just pushed. A refused case stays at 2.
            ASSERT_EQ(depth(), 3);
            if (c.rank == RANK_LOCALVARIABLE) {
                EXPECT_EQ(integer(0), 7);
            } else {
                // An address cell points at the slot itself: slot 0 gives stack + 1.
                EXPECT_EQ(sp->bound, stack + 1 + c.slot);
            }
        } else {
            EXPECT_EQ(depth(), 2) << c.message;
        }
        while (sp > stack + 1) popvalue();
        sp--;  // the placeholder owns nothing
    }
    finish();
    // The messages can be checked only now, as finish is called once, after all the activations.
    for (const auto& c : cases) {
        if (c.message) {
            EXPECT_NE(err.find(c.message), std::string::npos) << c.message;
        }
    }
}

// Name cells resolved at run time, in a context of their own: a "_" name
// found in the global table, and "$" and "_" addresses that make their
// symbols where they belong. Every reference a binding takes is let go.
TEST_F(Machine, NameCellsBindAndMakeTheirSymbols) {
    symbol* global = makehashtab();
    scope* base = makemeaning(global);
    symbol* local = makesmallhashtab();
    scope* names = pushtable(base, local);
    drop(local);  // the pushed record holds the table
    char* x = stringdup("x");
    *hashtab(global, x)->value = makeinteger(42);
    auto namecell = [](int32_t rank, uint16_t code, const char* name) {
        space cell{};
        cell.rank = rank;
        cell.flags = rank == RANK_VARIABLE ? ISVARIABLE : ISADDRESS;
        // Each cell gets its own copy of the name, because the program releases what its cells
        // hold.
        cell.text = stringdup(name);
        cell.scope_code = code;
        return cell;
    };
    {
        program p;
        p.cells = {namecell(RANK_VARIABLE, SCOPE_SAIG, "x"), namecell(RANK_ADDRESS, SCOPE_SAIL, "y"),
                   namecell(RANK_ADDRESS, SCOPE_SAIG, "z"), space{}};
        for (int pass = 0; pass < 2; pass++)  // the second pass runs on the cached bindings
            machine(p.cells.data(), names, stack + 1, stack + 1, sp, quads, 1, 0);
        // The binding points at the value inside the symbol, not at a copy of it.
        EXPECT_EQ(p.cells[0].bound, checkhash(global, "x")->value);
        EXPECT_EQ(p.cells[0].link, names);
        ASSERT_NE(checksmallhash(local, "y"), nullptr);
        // SCOPE_SAIL puts y in the local table alone, while SCOPE_SAIG puts z in the global one.
        EXPECT_EQ(checkhash(global, "y"), nullptr);
        ASSERT_NE(checkhash(global, "z"), nullptr);
        EXPECT_EQ(p.cells[2].bound, checkhash(global, "z")->value);
        EXPECT_TRUE(p.cells[0].flags & GLOBALCHANGE) << "an address made a global name";
        ASSERT_EQ(depth(), 6);
        // Each pass pushes x, y and z, so from the top the six cells are z, y, x, z, y, x, and x
        // sits at 2 and 5.
        EXPECT_EQ(integer(2), 42);
        EXPECT_EQ(integer(5), 42);
        while (sp > stack) popvalue();
    }
    finish();
    EXPECT_EQ(err, "");
    drop(x);
    scope* outer = popsymtabs(names);
    while (outer != base) outer = popsymtabs(outer);
    // The symbols are wiped while the table is still held; after the drops below it may be gone.
    hashwipe(global);
    drop(base);
    drop(global);
    expectnoblocksleft();
}

TEST_F(Machine, EveryBlockIsReleasedOnceAfterTheStackIsCleared) {
    {
        program p;
        // Blocks change hands in several ways here: ADD drops an empty operand, PRINT pops the 2,
        // and the error exit leaves 1, an empty vector and 3 for the loop below to pop.
        p.value(1).empty().op(ADD).value(2).op(PRINT, PRINT).empty().value(3).op(NIHIL).run();
    }
    while (sp > stack) popvalue();
    finish();
    // Both holders must be done first, the program at the end of its scope and the stack in the
    // loop, or their blocks would still be counted.
    expectnoblocksleft();
}

}  // namespace
