// The Gaussian residue driven on the value stack: the signs of zero parts
// and the flop weights, alike where the remainder is formed from exact
// products and where the whole residue is taken in integers.
#include <gtest/gtest.h>

#include <cmath>

#include "tavrin/globals.h"
#include "tavrin/scalar.h"
#include "test_fixtures.h"

namespace {

class Residue : public Instruction {
  protected:
    void SetUp() override {
        Instruction::SetUp();
        use(RESIDUE, "RESIDUE");
    }
    // The result of two scalars, with the flops the call counted.
    element pair(element l, element r, double& flops) {
        push(scalar(l));
        push(scalar(r));
        residue(&sp, &cell, quads, 0);
        flops = flopos;
        element out = at(0);
        clear();
        return out;
    }
};

struct gaussian_case {
    const char* what;
    element l, m;
    double re, im;  // the sign of a zero counts
    double flops;   // besides the 1 of the call
};

TEST_F(Residue, ZeroSignsAndFlopsOnEveryRoad) {
    const gaussian_case cases[] = {
        // the rules' formula gives 5 - (5 + 0i): an imaginary -0
        {"real by complex, exact", integer(5), complexof(2, 1), 0.0, -0.0, 8 + 5 + 6 + 1},
        {"complex by real, exact", complexof(4, 0), integer(2), 0.0, 0.0, 2 + 5 + 4},
        {"complex by complex, raised", complexof(3, 4), complexof(1, 1), -1, 0.0, 11 + 12 + 2 + 2},
        {"complex by complex, certain", complexof(5.5, 3.25), complexof(2.1, 1.1), 1.3, 1.05, 11 + 5 + 2 + 2},
        {"quotient past 2^52", complexof(1e20, 3e19), complexof(3.3, 0.7), -0.54724478175632729, 2.3047539541234991,
         11 + 5 + 6 + 2},
        {"zero modulus", complexof(1, 1), complexof(0, 0), NAN, NAN, 5 + 12 + 2 + 2},
    };
    for (const gaussian_case& c : cases) {
        SCOPED_TRACE(c.what);
        double flops;
        element r = pair(c.l, c.m, flops);
        ASSERT_EQ(r.kind, COMPLEX);
        for (int k = 0; k < 2; k++) {
            double got = r.value.complex_[k], want = k == 0 ? c.re : c.im;
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(got)) << k;
            } else {
                EXPECT_NEAR(got, want, 1e-15 * std::fabs(want)) << k;
                EXPECT_EQ(std::signbit(got), std::signbit(want)) << k;
            }
        }
        EXPECT_EQ(flops, 1 + c.flops);
    }
}

}  // namespace
