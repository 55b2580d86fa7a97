// CIRCULAR driven directly on the value stack: the weights of every code
// for each hypercomplex kind, the parts that pass through, ISPROBABLE by
// the shape of the call, and the payload of an octonion result.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tavrin/scalar.h"
#include "test_fixtures.h"

namespace {

class Circular : public Instruction {
  protected:
    void SetUp() override {
        Instruction::SetUp();
        use(CIRCULAR, "CIRCULAR");
    }
    space& apply(space values, space codes, int copy = 0) {
        push(values);
        push(codes);
        circular(&sp, &cell, quads, copy);
        return *sp;
    }
};

// Floating-point operations of codes -7 .. 7 at 0.5 + 0.25i, less the 1 of
// the call: the complex weights, the quaternion ones (acos closes with one
// more), and the octonion ones, which count no closing weight.
TEST_F(Circular, WeightsOfEveryCodeByKind) {
    const double complexweights[15] = {21, 32, 30, 37, 36, 33, 32, 22, 6, 7, 20, 21, 6, 6, 19};
    const double octonionweights[15] = {14, 27, 27, 34, 32, 27, 27, 20, 0, 0, 11, 20, 0, 0, 11};
    for (int code = -7; code <= 7; code++) {
        SCOPED_TRACE("code " + std::to_string(code));
        double quaternionweight = complexweights[code + 7] + (code == -2 ? 1 : 0);
        apply(scalar(complexof(0.5, 0.25)), scalar(integer(code)));
        std::vector<double> first = partsof(at(0));
        EXPECT_EQ(flopos, 1 + complexweights[code + 7]);
        clear();

        apply(scalar(quaternion(0.5, 0.25, 3, 4)), scalar(integer(code)));
        EXPECT_EQ(at(0).kind, QUATERNION);
        EXPECT_TRUE(sameparts(partsof(at(0)), {first[0], first[1], 3, 4}));
        EXPECT_EQ(flopos, 1 + quaternionweight);
        clear();

        element o = number(OCTONION, {0.5, 0.25, 3, 4, 5, 6, 7, 8});
        apply(scalar(o), scalar(integer(code)));
        EXPECT_EQ(at(0).kind, OCTONION);
        EXPECT_TRUE(sameparts(partsof(at(0)), {first[0], first[1], 3, 4, 5, 6, 7, 8}));
        EXPECT_EQ(flopos, 1 + octonionweights[code + 7]);
        clear();
    }
}

// The inverse functions on the axes follow their sign rules, zeros
// included; beside a cut and far out they keep every part to a few ulps.
TEST_F(Circular, InverseFunctionsByTheirSignRules) {
    const double pi = 3.141592653589793, halfpi = pi / 2, inf = HUGE_VAL;
    const double acosh2 = 1.3169578969248168, asinh2 = 1.4436354751788103;
    struct row {
        int code;
        double x, y, re, im;
    };
    const row rows[] = {
        {-7, 1, 0, inf, 0},           {-7, -1, 0, -inf, 0},
        {-7, 2, 0, 0.5493061443340549, -halfpi}, {-7, -2, 0, -0.5493061443340549, halfpi},
        {-1, 2, 0, halfpi, -acosh2},  {-1, -2, 0, -halfpi, acosh2},
        {-2, 2, 0, 0, acosh2},        {-2, -2, 0, pi, acosh2},
        {-2, 1, 0, 0, 0},             {-2, 0, 0, halfpi, -0.0},
        {-6, -2, 0, acosh2, -pi},     {-6, 0, 0, 0, halfpi},
        {-6, -1, 0, 0, pi},           {-6, 0.5, 0, 0, 1.0471975511965979},
        {-3, 0, 1, 0, inf},           {-3, 0, -1, 0, -inf},
        {-3, 0, 2, halfpi, 0.5493061443340549}, {-3, 0, -2, halfpi, -0.5493061443340549},
        {-5, 0, 2, acosh2, halfpi},   {-5, 0, -2, -acosh2, -halfpi},
        {-1, 0, -2, 0, -asinh2},      {-6, 0, -2, asinh2, -halfpi},
        // off the axes, next to a cut the side of the imaginary part
        {-2, -2, 1e-20, pi, -acosh2}, {-6, -2, 1e-20, acosh2, pi},
        {-2, -2, -1e-20, pi, acosh2}, {-1, 2, -1e-20, halfpi, -acosh2},
        {-5, -1e8, 5e7, -19.225399700169415, 0.46364760900080609},
        {-3, 1e-15, 1e-15, 1.0000000000000001e-15, 1.0000000000000001e-15},
        {-3, 3e-16, 0.5, 3.9999999999999999e-16, 0.54930614433405489},
        {-7, 1e-300, 2e-300, 1e-300, 2.0000000000000001e-300},
    };
    for (const row& r : rows) {
        SCOPED_TRACE("code " + std::to_string(r.code) + " of " + std::to_string(r.x) + " " + std::to_string(r.y));
        apply(scalar(complexof(r.x, r.y)), scalar(integer(r.code)));
        std::vector<double> parts = partsof(at(0));
        const double expected[2] = {r.re, r.im};
        for (int k = 0; k < 2; k++) {
            if (std::isinf(expected[k]) || expected[k] == 0) {
                EXPECT_EQ(parts[k], expected[k]) << "part " << k;
            } else {
                EXPECT_NEAR(parts[k], expected[k], 4 * 0x1p-53 * std::fabs(expected[k])) << "part " << k;
            }
            EXPECT_EQ(std::signbit(parts[k]), std::signbit(expected[k])) << "part " << k;
        }
        clear();
    }
}

// A single code passes none of its ISPROBABLE; otherwise either operand's
// survives.
TEST_F(Circular, ProbableByShape) {
    struct row {
        uint32_t valueflag, codeflag;
        bool codesscalar, valuesscalar, expected;
    };
    const row rows[] = {
        {0, ISPROBABLE, true, false, false}, {ISPROBABLE, 0, true, false, true},
        {0, ISPROBABLE, false, true, true},  {0, ISPROBABLE, false, false, true},
        {ISPROBABLE, 0, false, false, true}, {0, 0, false, false, false},
    };
    for (const row& r : rows) {
        space values = r.valuesscalar ? scalar(real(0.5)) : vec({real(0.5), real(0.25)});
        space codes = r.codesscalar ? scalar(integer(1)) : vec({integer(1), integer(2)});
        values.flags |= r.valueflag;
        codes.flags |= r.codeflag;
        space& result = apply(values, codes);
        EXPECT_EQ((result.flags & ISPROBABLE) != 0, r.expected)
            << r.codesscalar << r.valuesscalar << r.valueflag << r.codeflag;
        clear();
    }
}

// Into another block an octonion value keeps its payload and each result
// gets its own; in place a payload nobody else holds takes the result.
TEST_F(Circular, OctonionPayloads) {
    space values = vec({octonion(1), octonion(2)});
    double* payload = values.data_pointer[0].value.octonion;
    push(share(values));
    apply(values, scalar(integer(1)));
    EXPECT_NE(at(0).value.octonion, payload);
    EXPECT_EQ(sp[-1].data_pointer[0].value.octonion[0], 1.0);
    EXPECT_EQ(at(0).value.octonion[2], 3.0);
    clear();

    values = vec({octonion(1), octonion(2)});
    payload = values.data_pointer[0].value.octonion;
    apply(values, scalar(integer(1)));
    EXPECT_EQ(at(0).value.octonion, payload);
    EXPECT_DOUBLE_EQ(at(0).value.octonion[0], std::sin(1.0) * std::cosh(2.0));  // sin(1 + 2i)
}

}  // namespace
