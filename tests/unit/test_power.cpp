// POWER, LOGARITHM and BINOMIAL driven on the value stack: which result cells
// get the number form and whose attributes, in the same-rank case and beside
// a left or a right scalar, in place and in a new block; what a cell the rule
// leaves unwritten keeps; the flops of POWER's library paths in every variant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrin/scalar.h"
#include "test_fixtures.h"

namespace {

enum variant { SAMERANK, LEFTSCALAR, RIGHTSCALAR };
const char* const VARIANTS[] = {"same rank", "left scalar", "right scalar"};

// The left elements carry DEGREES and RMARK, the right ones RMARK alone: a
// written cell has its source's attributes less RMARK, an unwritten one those
// of the element it was seeded from.
constexpr uint16_t LEFTMARKS = DEGREES | RMARK, RIGHTMARKS = RMARK;

element left(uint32_t kind) {
    if (kind == INTEGER) return number(INTEGER, {1}, FORM_BOOLEAN, LEFTMARKS);
    if (kind == REAL) return number(REAL, {2.5}, FORM_NUMBER, LEFTMARKS);
    return complexof(1, 1, FORM_POLAR, LEFTMARKS);
}

element right(uint32_t kind) {
    if (kind == INTEGER) return number(INTEGER, {2}, FORM_BINARY, RIGHTMARKS);
    if (kind == REAL) return number(REAL, {1.5}, FORM_NUMBER, RIGHTMARKS);
    return complexof(0.5, 1, FORM_CARTESIAN, RIGHTMARKS);
}

struct form_case {
    uint32_t kl, kr;
    bool written[3];  // by variant
};

class PowerFamily : public Instruction {
  protected:
    // Runs one pair in a variant and returns the first result cell.
    element pair(dyadic_function f, uint32_t kl, uint32_t kr, variant v, int copy) {
        element l = left(kl), r = right(kr);
        push(v == LEFTSCALAR ? scalar(l) : vec({l, l}));
        push(v == RIGHTSCALAR ? scalar(r) : vec({r, r}));
        f(&sp, &cell, quads, copy);
        element out = at(0);
        clear();
        return out;
    }

    // Checks the form and attributes of every case in every variant, the
    // result in place and in a new block alike.
    void forms(dyadic_function f, const std::vector<form_case>& cases, bool fromscalar,
               uint16_t writtenattributes(const element& source)) {
        for (const form_case& c : cases)
            for (variant v : {SAMERANK, LEFTSCALAR, RIGHTSCALAR})
                for (int copy : {0, 1}) {
                    SCOPED_TRACE(std::to_string(c.kl) + " with " + std::to_string(c.kr) + ", " +
                                 VARIANTS[v] + (copy ? ", new block" : ", in place"));
                    element l = left(c.kl), r = right(c.kr);
                    element out = pair(f, c.kl, c.kr, v, copy);
                    const element& seed = v == RIGHTSCALAR ? l : r;  // the array side, R in the same rank
                    const element& source = fromscalar && v == RIGHTSCALAR ? r : l;
                    if (c.written[v]) {
                        EXPECT_EQ(out.form, FORM_NUMBER);
                        EXPECT_EQ(out.attributes, writtenattributes(source));
                    } else {
                        EXPECT_EQ(out.form, seed.form);
                        EXPECT_EQ(out.attributes, seed.attributes);
                    }
                }
    }
};

TEST_F(PowerFamily, PowerWritesTheFormByKindsAndVariant) {
    use(POWER, "POWER");
    forms(power,
          {{INTEGER, INTEGER, {true, true, true}},
           {INTEGER, REAL, {true, true, false}},
           {REAL, INTEGER, {true, true, false}},
           {REAL, REAL, {false, false, false}},
           {INTEGER, COMPLEX, {false, false, false}},
           {COMPLEX, REAL, {false, false, false}},
           {COMPLEX, COMPLEX, {false, false, false}}},
          true, [](const element& source) -> uint16_t { return source.attributes & 0x3EFF; });
}

TEST_F(PowerFamily, BinomialWritesTheFormByKindsAndVariant) {
    use(BINOMIAL, "BINOMIAL");
    forms(binomial,
          {{INTEGER, INTEGER, {true, true, true}},
           {REAL, INTEGER, {true, true, true}},
           {COMPLEX, COMPLEX, {true, true, false}},
           {INTEGER, COMPLEX, {false, true, false}},
           {COMPLEX, REAL, {false, true, false}}},
          false, [](const element&) -> uint16_t { return 0; });
}

TEST_F(PowerFamily, LogarithmNeverWritesTheForm) {
    use(LOGARITHM, "LOGARITHM");
    forms(logarithm,
          {{INTEGER, INTEGER, {}}, {REAL, COMPLEX, {}}, {COMPLEX, INTEGER, {}}, {COMPLEX, COMPLEX, {}}},
          false, [](const element&) -> uint16_t { return 0; });
}

// The library power, square root and cube root count one flop per element
// whichever side the scalar is on; the shift of 2 counts none.
TEST_F(PowerFamily, PowerCountsItsLibraryPathsInEveryVariant) {
    use(POWER, "POWER");
    struct row {
        space l, r;
        double flops;
    };
    std::vector<row> rows = {
        {ints({3, 4}), scalar(integer(2)), 2},
        {scalar(integer(3)), ints({2, 3}), 2},
        {ints({3, 4}), ints({2, 3}), 2},
        {vec({real(4), real(9)}), scalar(real(0.5)), 2},
        {vec({real(-8), real(8)}), scalar(real(0.3333333333333333)), 2},
        {scalar(integer(2)), ints({1, 30}), 0},
        {vec({real(-4)}), scalar(real(0.5)), 9},
    };
    for (row& r : rows) {
        push(r.l);
        push(r.r);
        power(&sp, &cell, quads, 0);
        EXPECT_EQ(flopos, 1 + r.flops);
        clear();
    }
}

}  // namespace
