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
