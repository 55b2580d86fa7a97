// The strong connectives driven directly on the value stack: every pair of
// kinds in both orders, the bits of NaN and zero results, octonion results
// in an operand's own block, and the refusals that no literal reaches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tavrin/scalar.h"
#include "test_fixtures.h"

namespace {

struct connective {
    const char* name;
    uint16_t opcode;
    dyadic_function f;
    double (*degrees)(double, double);  // on two truth degrees without NaN
    bool (*integers)(bool, bool);       // on the truth of two integers
};

const std::vector<connective> connectives = {
    {"STRONGAND", STRONGAND, strongand, [](double a, double b) { return std::max(0.0, a + b - 1); },
     [](bool a, bool b) { return a && b; }},
    {"STRONGOR", STRONGOR, strongor, [](double a, double b) { return std::min(1.0, a + b); },
     [](bool a, bool b) { return a || b; }},
    {"STRONGNAND", STRONGNAND, strongnand, [](double a, double b) { return 1 - std::max(0.0, a + b - 1); },
     [](bool a, bool b) { return !(a && b); }},
    {"STRONGNOR", STRONGNOR, strongnor, [](double a, double b) { return 1 - std::min(1.0, a + b); },
     [](bool a, bool b) { return !(a || b); }},
};

class Strong : public Instruction {
  protected:
    space& apply(const connective& c, space left, space right, int copy = 0) {
        use(c.opcode, c.name);
        push(left);
        push(right);
        space* before = sp;
        c.f(&sp, &cell, quads, copy);
        EXPECT_EQ(sp, before - 1);
        return *sp;
    }
    void refused(const connective& c, int code, space left, space right) {
        use(c.opcode, c.name);
        push(left);
        push(right);
        space* before = sp;
        refusal(code, [&] { c.f(&sp, &cell, quads, 0); });
        EXPECT_EQ(sp, before);
        clear();
    }
};

double degree(double x) { return std::clamp(x, 0.0, 1.0); }

// Of two elements the first parts that both have are combined, the wider
// one's other parts are 0; one flop per part combined, none for integers.
TEST_F(Strong, EveryPairOfKindsInBothOrders) {
    std::vector<std::function<element()>> makers = {
        [] { return integer(3); }, [] { return real(0.75); }, [] { return complexof(0.5, 1.5); },
        [] { return quaternion(0.5, -1, 0.25, 0.875); }, [] { return octonion(-3.5); }};
    for (const connective& c : connectives)
        for (size_t a = 0; a < makers.size(); a++)
            for (size_t b = 0; b < makers.size(); b++) {
                element l = makers[a](), r = makers[b]();
                std::vector<double> x = partsof(l), y = partsof(r);
                size_t narrow = std::min(x.size(), y.size());
                uint32_t kind = std::max(l.kind, r.kind);
                SCOPED_TRACE(std::string(c.name) + " " + std::to_string(l.kind) + " " + std::to_string(r.kind));
                apply(c, scalar(l), scalar(r));
                const element& out = at(0);
                EXPECT_EQ(out.kind, kind);
                EXPECT_EQ(out.attributes, 0);
                if (kind == INTEGER) {
                    EXPECT_EQ(out.form, FORM_BOOLEAN);
                    EXPECT_EQ(out.value.integer, c.integers(true, true));
                    EXPECT_EQ(flopos, 1);
                } else {
                    std::vector<double> expected(std::max(x.size(), y.size()), 0.0);
                    for (size_t i = 0; i < narrow; i++) expected[i] = c.degrees(degree(x[i]), degree(y[i]));
                    EXPECT_TRUE(sameparts(partsof(out), expected));
                    // two quaternions keep the number form in the complements' loops
                    // that know both kinds once, as this one does
                    bool complement = c.opcode == STRONGNAND || c.opcode == STRONGNOR;
                    bool number = complement && l.kind == QUATERNION && r.kind == QUATERNION;
                    EXPECT_EQ(out.form, number ? FORM_NUMBER : FORM_LOGICAL);
                    EXPECT_EQ(flopos, 1 + static_cast<double>(narrow));
                }
                clear();
            }
}

TEST_F(Strong, IntegersCountAsTrueAboveZero) {
    for (const connective& c : connectives)
        for (int64_t l : {-2, 0, 1, 5})
            for (int64_t r : {-1, 0, 3}) {
                apply(c, scalar(integer(l)), scalar(integer(r)));
                EXPECT_EQ(at(0).value.integer, c.integers(l > 0, r > 0)) << c.name << " " << l << " " << r;
                clear();
            }
}

// NaN and the zeros come out as the formulas give them, zeros with their
// sign.
TEST_F(Strong, NaNAndSignedZeros) {
    struct row {
        size_t function;
        double l, r, result;
    };
    const double nan = std::nan("");
    for (const row& c : std::vector<row>{{0, nan, 0.5, nan},
                                         {1, nan, 0.5, 1.0},
                                         {2, 0.5, nan, nan},
                                         {3, 0.5, nan, 0.0},
                                         {0, -0.0, -0.0, 0.0},
                                         {1, -0.0, -0.0, -0.0},
                                         {1, -0.0, 0.0, 0.0},
                                         {2, 0.5, 0.5, 1.0},
                                         {3, 0.5, 0.5, 0.0},
                                         {3, -0.0, -0.0, 1.0}}) {
        const connective& f = connectives[c.function];
        apply(f, scalar(real(c.l)), scalar(real(c.r)));
        double got = at(0).value.real;
        if (std::isnan(c.result))
            EXPECT_TRUE(std::isnan(got)) << f.name << " " << c.l << " " << c.r;
        else
            EXPECT_TRUE(sameparts({got}, {c.result})) << f.name << " " << c.l << " " << c.r;
        clear();
    }
}

// In an operand's own block the octonion result takes the operand's
// payload when nothing else holds it, and a new one otherwise; a complex
// element overwritten by an octonion result is read first.
TEST_F(Strong, OctonionResultsInAnOperandsBlock) {
    const connective& f = connectives[0];
    space fresh = vec({octonion(0.5), octonion(0.25)});
    double* payload = fresh.data_pointer[0].value.octonion;
    apply(f, fresh, scalar(real(0.75)));
    EXPECT_EQ(at(0).value.octonion, payload);
    EXPECT_TRUE(sameparts(partsof(at(0)), {0.25, 0, 0, 0, 0, 0, 0, 0}));
    clear();

    // two elements of one payload, as a reshape makes them
    space shared = vec({octonion(0.5), integer(0)});
    shared.data_pointer[1] = shared.data_pointer[0];
    referencedataelems(&shared.data_pointer[1], 1);
    shared.flags = (shared.flags & ~(HASINTEGER | COMPLEXED)) | HASOCTONION;
    apply(f, shared, scalar(real(0.75)));
    EXPECT_NE(at(0).value.octonion, at(1).value.octonion);
    EXPECT_TRUE(sameparts(partsof(at(0)), partsof(at(1))));
    EXPECT_TRUE(sameparts(partsof(at(1)), {0.25, 0, 0, 0, 0, 0, 0, 0}));
    clear();

    apply(connectives[1], vec({complexof(0.25, 0.5), real(0)}), scalar(octonion(0.25)));
    EXPECT_TRUE(sameparts(partsof(at(0)), {0.5, 1, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Strong, RefusalsNoLiteralReaches) {
    element u{};
    u.kind = UNICODE;
    for (const connective& c : connectives) {
        SCOPED_TRACE(c.name);
        // a unicode scalar of the general loop: 994 before any element
        space wide = scalar(u);
        wide.flags = ISSCALAR | HASINTEGER;
        refused(c, 994, vec({integer(1), real(0.5)}), wide);
        // a unicode element: 162 where the loop meets it
        space mixedwide = vec({real(0.5), integer(1)});
        mixedwide.data_pointer[1] = u;
        refused(c, 162, mixedwide, scalar(real(0.5)));
        // a subarray where the flags promise one kind: 991 in scalar
        // extension, 162 in the same-rank loop
        space hidden = vec({sub(ints({1})), integer(2)});
        hidden.flags &= ~(STRUCTURED | COMPLEXED);
        refused(c, 991, share(hidden), scalar(integer(1)));
        refused(c, 162, hidden, ints({1, 2}));
    }
}

}  // namespace
