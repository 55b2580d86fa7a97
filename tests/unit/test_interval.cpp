// INTERVAL driven directly on the value stack: the ranges of each argument
// form, the result's descriptor, the refusals, and long ranges split over
// several slots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tavrin/structural.h"
#include "test_fixtures.h"

namespace {

// A number as the translator writes it: an integer when it is whole and
// within range, otherwise a real.
element item(double v) {
    // NaN is not equal to its own trunc and infinity fails the range check, so both become reals,
    // as does 3e9, which is whole but too large. The bound is the same on both sides, so
    // -2147483648 is a real too.
    if (v == std::trunc(v) && std::fabs(v) <= 2147483647.0) return integer(static_cast<int64_t>(v));
    return real(v);
}

// The argument as a sentence makes it: one element is a scalar.
space operand(std::vector<element> items) { return items.size() == 1 ? scalar(items[0]) : vec(items); }

// Each value gets its kind on its own, so {1, 5.5} is an integer followed by a real. One value
// makes a scalar, none an empty vector.
space numbers(std::vector<double> values) {
    std::vector<element> items;
    for (double v : values) items.push_back(item(v));
    return operand(items);
}

// One INTERVAL cell serves a whole test. A result is either popped by the test or left on the
// stack for the clear in TearDown, which runs before the blocks are counted.
class Interval : public Instruction {
  protected:
    void SetUp() override {
        Instruction::SetUp();
        use(INTERVAL, "INTERVAL");
    }
    // Returns the stack's top cell itself, not a copy, so the reference is good only until pop or
    // the next push. After a split call the elements may be read only once wait_for_coprocessors
    // has returned.
    space& range(space argument) {
        push(argument);
        operations = 0;
        interval(&sp, &cell, quads);
        return *sp;
    }
    // sp is already lowered when dereferencepoint gets the address of the old top.
    void pop() { dereferencepoint(sp--); }
    // The values of the result, as doubles.
    std::vector<double> values() const {
        std::vector<double> v;
        for (uint32_t i = 0; i < sp->elements; i++) v.push_back(partsof(sp->data_pointer[i])[0]);
        return v;
    }
};

// The argument is a function, so an operand's blocks are made only when its case runs and go
// straight onto the stack.
struct range_case {
    const char* name;
    space (*argument)();
    uint32_t kind;
    std::vector<double> values;
};

// One number counts from the index origin, two run from the first to the second by ones, and a
// third is the step. The end belongs to the range only if a step lands on it: 1, 10, 4 gives 1, 5,
// 9, since 13 would pass 10. One character runs from the blank up or down to it, so '$' (36) gives
// the five codes 32 to 36.
TEST_F(Interval, RangesOfEachForm) {
    std::vector<range_case> cases = {
        {"count", [] { return numbers({5}); }, INTEGER, {1, 2, 3, 4, 5}},
        {"negative count", [] { return numbers({-3}); }, INTEGER, {-1, -2, -3}},
        {"count within #CT", [] { return operand({real(5.000000000000001)}); }, INTEGER, {1, 2, 3, 4, 5}},
        {"count within #CT below", [] { return operand({real(2.9999999999999996)}); }, INTEGER, {1, 2, 3}},
        {"up", [] { return numbers({3, 7}); }, INTEGER, {3, 4, 5, 6, 7}},
        {"down", [] { return numbers({7, 3}); }, INTEGER, {7, 6, 5, 4, 3}},
        {"from equals to", [] { return numbers({5, 5}); }, INTEGER, {5}},
        {"step", [] { return numbers({1, 10, 3}); }, INTEGER, {1, 4, 7, 10}},
        {"step short of to", [] { return numbers({1, 10, 4}); }, INTEGER, {1, 5, 9}},
        {"step down", [] { return numbers({10, 1, -3}); }, INTEGER, {10, 7, 4, 1}},
        {"whole reals", [] { return operand({real(2.0), real(4.0)}); }, INTEGER, {2, 3, 4}},
        {"real to", [] { return numbers({1, 5.5}); }, REAL, {1, 2, 3, 4, 5}},
        {"real from", [] { return numbers({1.5, 5}); }, REAL, {1.5, 2.5, 3.5, 4.5}},
        {"real down", [] { return numbers({2.5, 0}); }, REAL, {2.5, 1.5, 0.5}},
        {"real step", [] { return numbers({1, 2, 0.5}); }, REAL, {1, 1.5, 2}},
        {"real step short of to", [] { return numbers({1, 4, 1.5}); }, REAL, {1, 2.5, 4}},
        {"snapped from in a real range", [] { return operand({real(1.0000000000000002), item(2), item(0.5)}); },
         REAL, {1, 1.5, 2}},
        {"characters to", [] { return operand({character('$')}); }, ASCII, {' ', '!', '"', '#', '$'}},
        {"the blank alone", [] { return operand({character(' ')}); }, ASCII, {' '}},
        {"characters down", [] { return operand({character('e'), character('a')}); }, ASCII,
         {'e', 'd', 'c', 'b', 'a'}},
        {"characters up", [] { return operand({character('x'), character('z')}); }, ASCII, {'x', 'y', 'z'}},
    };
    for (const range_case& c : cases) {
        SCOPED_TRACE(c.name);
        space& r = range(c.argument());
        uint32_t n = static_cast<uint32_t>(c.values.size());
        EXPECT_EQ(values(), c.values);
        EXPECT_EQ(r.rank, 1);
        EXPECT_EQ(r.depth, 1);
        EXPECT_EQ(r.elements, n);
        EXPECT_EQ(r.shape_pointer[0].value.integer, n);
        // The flags are compared whole, so a stray one fails. A range of one element, such as 5 to
        // 5, stays a vector of rank 1 and has ISONEELEMENT besides.
        EXPECT_EQ(r.flags, ISVECTOR | kindbit(c.kind) | (n == 1 ? ISONEELEMENT : 0u));
        for (uint32_t i = 0; i < n; i++) {
            EXPECT_EQ(r.data_pointer[i].kind, c.kind);
            EXPECT_EQ(r.data_pointer[i].form, c.kind == ASCII ? 0 : n == 1 ? FORM_NUMBER : FORM_CARTESIAN);
        }
        EXPECT_EQ(operations, n);
        // range zeroes operations but not flopos, so a count carried over would show here: the 5
        // of "real to" must become 4 for "real from".
        EXPECT_EQ(flopos, c.kind == REAL ? n : 0);
        pop();
    }
}

// The two cases are easily confused: an empty argument gives the integer scalar 0, counted as one
// operation, while a count of 0 gives an empty vector with a shape but no data block, and no
// operations.
TEST_F(Interval, EmptyArgumentsAndZeroCount) {
    space empty = operand({});
    empty.flags |= ISEMPTY;
    space& zero = range(empty);
    EXPECT_EQ(zero.rank, 0);
    EXPECT_EQ(zero.flags, ISSCALAR | HASINTEGER);
    EXPECT_EQ(zero.shape_pointer, nullptr);
    EXPECT_EQ(zero.data_pointer[0].value.integer, 0);
    EXPECT_EQ(zero.data_pointer[0].form, FORM_NUMBER);
    EXPECT_EQ(operations, 1);
    pop();

    // The empty vector is left on the stack; TearDown gives its shape block back.
    space& none = range(numbers({0}));
    EXPECT_EQ(none.flags, ISVECTOR | ISEMPTY);
    EXPECT_EQ(none.rank, 1);
    EXPECT_EQ(none.depth, 0);
    EXPECT_EQ(none.data_pointer, nullptr);
    EXPECT_EQ(none.shape_pointer[0].value.integer, 0);
    EXPECT_EQ(operations, 0);
}

// A negative count starts from the origin with its sign turned: -3 starts at -1 under origin 1,
// while -2 under origin 0 gives 0, -1.
TEST_F(Interval, IndexOriginStartsACount) {
    space saved = quads[QUAD_IO];
    quads[QUAD_IO] = numbers({0});
    range(numbers({4}));
    EXPECT_EQ(values(), (std::vector<double>{0, 1, 2, 3}));
    pop();
    range(numbers({-2}));
    EXPECT_EQ(values(), (std::vector<double>{0, -1}));
    pop();
    range(numbers({2, 4}));  // a pair does not read it
    EXPECT_EQ(values(), (std::vector<double>{2, 3, 4}));
    pop();
    // The test's own origin must be released before the saved cell overwrites it, or its block
    // would be left over. The checks above are EXPECTs, so these two lines run even after a
    // mismatch.
    dereferencepoint(&quads[QUAD_IO]);
    quads[QUAD_IO] = saved;
}

TEST_F(Interval, RefusalsLeaveTheArgument) {
    element unicode{};
    unicode.kind = UNICODE;
    element complex{};
    complex.kind = COMPLEX;
    element nested = sub(numbers({1}));
    element halves = complex;
    halves.value.complex_[0] = 2.5;
    halves.value.complex_[1] = 1;
    struct refused {
        int code;
        space argument;
    };
    // Some cases turn on size: -2147483647 to 2147483647 would be 4294967295 elements, and 0 to 1
    // by 1e-10 about ten thousand million, both refused with 146. The last case has complex ends,
    // which give 157 in a pair, but also a zero step, and 158 is expected.
    std::vector<refused> cases = {
        {154, numbers({1, 2, 3, 4})},
        {154, operand({item(1), nested})},
        {142, operand({unicode})},
        {142, operand({item(1), character('a')})},
        {153, numbers({2.5})},
        {153, numbers({3e9})},
        {153, numbers({NAN})},
        {157, operand({item(1), complex})},
        {158, numbers({1, 10, -1})},
        {158, numbers({10, 1, 1})},
        {158, numbers({5, 5, -1})},
        {158, numbers({1, 10, 0})},
        {158, numbers({1, NAN})},
        {158, operand({character(31)})},
        {156, operand({character('a'), item(1)})},
        {155, operand({character('a'), character('e'), character('x')})},
        {146, numbers({-2147483647, 2147483647})},
        {146, numbers({1, INFINITY})},
        {146, numbers({0, 1, 1e-10})},
        {158, numbers({0, 1, 1e-300})},  // a step within #CT of 0 is 0
        {153, operand({halves})},
        {157, operand({halves, item(1)})},
        {158, operand({complex, halves, complex})},
    };
    for (refused& c : cases) {
        SCOPED_TRACE(c.code);
        push(c.argument);
        space before = *sp;
        refusal(c.code, [&] { interval(&sp, &cell, quads); });
        // Only the cell is compared, so its pointers, counts and flags must stand; the elements
        // behind them are not looked at. The pop then releases the argument, which a refusal must
        // not have done already.
        EXPECT_EQ(std::memcmp(&before, sp, sizeof(space)), 0);
        pop();
    }
}

// ------------------------------------------------------ several slots
class SplitInterval : public Split<Interval, 1001> {};

// The threshold is 1001 elements a slot, 5005 for five. The arguments make 10002, 20000 and 18001
// elements, so each is split whenever there is more than one slot.
TEST_P(SplitInterval, IntegerRangesEqualTheSerialOnes) {
    for (std::vector<double> argument : {std::vector<double>{-3, 30000, 3}, {20000}, {9000, -9000}}) {
        uint32_t slots = processors;
        processors = 1;
        range(numbers(argument));
        std::vector<double> serial = values();
        pop();
        processors = slots;
        space& r = range(numbers(argument));
        // Must be asked before the join, after which nothing is pending.
        EXPECT_EQ(coprocessors_pending(), slots > 1);
        wait_for_coprocessors();
        EXPECT_EQ(values(), serial);
        EXPECT_EQ(r.flags, ISVECTOR | HASINTEGER);
        for (uint32_t i = 0; i < r.elements; i++) ASSERT_EQ(r.data_pointer[i].form, FORM_CARTESIAN);
        EXPECT_EQ(operations, serial.size());
        pop();
    }
}

// A character range shared out keeps its kind and form in every slice.
TEST_P(SplitInterval, CharacterRangesEqualTheSerialOnes) {
    // The 95 characters are far below the fixture's threshold, 2002 for two slots, so it is
    // lowered to one element a slot. TearDown puts back the value saved before the fixture changed
    // it.
    MIN_PARALLEL = processors;
    space& r = range(operand({character('~'), character(' ')}));
    wait_for_coprocessors();
    ASSERT_EQ(r.elements, 95u);
    for (uint32_t i = 0; i < r.elements; i++) {
        ASSERT_EQ(r.data_pointer[i].kind, ASCII);
        ASSERT_EQ(r.data_pointer[i].form, 0);
        // The codes fall from 126 to 126 - 94 = 32, the blank, across the slice borders.
        ASSERT_EQ(r.data_pointer[i].value.ascii, '~' - i);
    }
    EXPECT_EQ(r.flags, ISVECTOR | HASASCII);
}

// Each slice of a real range runs from its own start, so the values agree
// with the serial ones to rounding, and every slice starts exactly.
TEST_P(SplitInterval, RealRangesStartEachSliceAfresh) {
    space& r = range(numbers({0.5, 20000.5, 0.1}));
    uint32_t n = r.elements;
    // Read before the join, so that it holds the interpreter thread's share alone: the elements
    // before the start of slot 1's slice, or all n on one slot.
    double mainflops = flopos;
    wait_for_coprocessors();
    for (uint32_t i = 0; i < n; i++) {
        ASSERT_EQ(r.data_pointer[i].kind, REAL);
        ASSERT_NEAR(r.data_pointer[i].value.real, i * 0.1 + 0.5, 1e-6);
    }
    for (uint32_t slot = 1; slot < processors; slot++) {
        // slicestart needs the same count, slots and threshold as the call had, or lo would fall
        // inside a slice, where only the looser comparison above holds.
        uint32_t lo = slicestart(n, processors, slot, MIN_PARALLEL);
        EXPECT_EQ(r.data_pointer[lo].value.real, static_cast<double>(lo) * 0.1 + 0.5);
    }
    EXPECT_EQ(mainflops, processors > 1 ? slicestart(n, processors, 1, MIN_PARALLEL) : n);
}

// The result block is not zeroed: every slice writes its elements whole,
// over storage that held something else.
TEST_P(SplitInterval, RangesAreMadeOfWholeElements) {
    // Lowered so that even the range of 7 elements reaches the threshold on five slots.
    MIN_PARALLEL = processors;
    struct {
        space (*argument)();
        uint32_t n;
    } cases[] = {
        {[] { return numbers({-5, 3000}); }, 3006},
        {[] { return numbers({0.25, 3000.25}); }, 3001},
        {[] { return operand({character('~'), character(' ')}); }, 95},
        {[] { return numbers({7}); }, 7},
    };
    for (auto c : cases) {
        // Soiling comes before the call that makes the result block, so a part of an element that
        // a slice left unwritten would show old contents.
        soilstorage(c.n);
        space& r = range(c.argument());
        wait_for_coprocessors();
        ASSERT_EQ(r.elements, c.n);
        EXPECT_EQ(unwholecell(r.data_pointer, c.n), "");
        pop();
    }
}

// With one slot the same checks run on the serial path: nothing is pending and the loop over slice
// starts is empty.
INSTANTIATE_TEST_SUITE_P(Slots, SplitInterval, testing::Values(1u, 2u, 5u));

}  // namespace
