// LESS, NOTGREATER, NOTLESS and GREATER driven directly on the value stack:
// the relations at the edges of the tolerance with every kind of #CT, the
// identities that tie the four together, the flop weights by kind pair and
// by which side is the scalar, and the refusals that no literal reaches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tavrin/globals.h"
#include "tavrin/scalar.h"
#include "scalar/ordering.h"
#include "test_fixtures.h"

namespace {

constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

constexpr uint16_t ORDER[] = {LESS, NOTGREATER, NOTLESS, GREATER};

// A copy of an element with an octonion payload of its own, so that one
// element of a table can take part in many calls.
element fresh(const element& e) {
    if (e.kind != OCTONION) return e;
    element copy = e;
    copy.value.octonion = newoctonion();
    std::memcpy(copy.value.octonion, e.value.octonion, 8 * sizeof(double));
    return copy;
}

void release(element e) {
    if (e.kind == OCTONION) dereferencedataelems(&e, 1);
}

class Comparison : public Instruction {
  protected:
    space savedct{};

    void SetUp() override {
        Instruction::SetUp();
        savedct = quads[QUAD_CT];
        quads[QUAD_CT] = makereal(1e-15);
        use(LESS, "<");
    }
    void TearDown() override {
        dereferencepoint(&quads[QUAD_CT]);
        quads[QUAD_CT] = savedct;
        Instruction::TearDown();
    }
    void tolerance(space ct) {
        dereferencepoint(&quads[QUAD_CT]);
        quads[QUAD_CT] = ct;
    }
    void run(int copy = 0) {
        from_coprocessor[0].current_flops = 0.0;  // as the interpreter does per instruction
        switch (cell.opcode) {
        case LESS: less(&sp, &cell, quads, copy); return;
        case NOTGREATER: notgreater(&sp, &cell, quads, copy); return;
        case NOTLESS: notless(&sp, &cell, quads, copy); return;
        default: greater(&sp, &cell, quads, copy); return;
        }
    }
    void use(uint16_t opcode) { Instruction::use(opcode, Instructions[opcode]); }
    using Instruction::use;
    // The one result of two scalars, which must be a boolean.
    int64_t compare(uint16_t opcode, element l, element r) {
        use(opcode);
        push(scalar(fresh(l)));
        push(scalar(fresh(r)));
        run();
        EXPECT_EQ(at(0).kind, INTEGER);
        EXPECT_EQ(at(0).form, FORM_BOOLEAN);
        EXPECT_EQ(sp->flags & (KINDBITS | COMPLEXED), HASINTEGER);
        int64_t result = at(0).value.integer;
        clear();
        return result;
    }
    std::string results(element l, element r) {
        std::string s;
        for (uint16_t opcode : ORDER) s += compare(opcode, l, r) ? '1' : '0';
        return s;
    }
};

// ------------------------------------------------------------ relations
struct relation_case {
    const char* name;
    element left, right;
    double ct;
    const char* expected;  // LESS, NOTGREATER, NOTLESS, GREATER
};

// At d = -CT, 0, +CT and past them, with NaN, infinities and every
// tolerance that bends the tests.
TEST_F(Comparison, RelationsAtTheEdgesOfTheTolerance) {
    const relation_case cases[] = {
        {"integers ignore the tolerance", integer(2), integer(3), 10, "1100"},
        {"equal integers", integer(3), integer(3), 0, "0110"},
        {"int64 beyond a double's parts", integer(9007199254740993), integer(9007199254740992), 1e-15, "0011"},
        {"bytes unsigned", character(233), character(65), 1, "0011"},
        {"d = -CT", real(0), real(1e-15), 1e-15, "0110"},
        {"d below -CT", real(0), real(2e-15), 1e-15, "1100"},
        {"d = +CT", real(2.5), integer(2), 0.5, "0110"},
        {"d above CT", real(2.6), integer(2), 0.5, "0011"},
        {"d = 0 under CT 0", real(2), integer(2), 0, "0110"},
        {"-0.0 against 0.0", real(-0.0), real(0.0), 0, "0110"},
        {"negative CT is exact", real(1), real(1.0000000000000002), -1, "1100"},
        {"NaN CT is exact", real(1.0000000000000002), real(1), NAN_, "0011"},
        {"infinite CT", real(-1e300), real(1e300), INF, "0110"},
        {"infinite CT, infinite d", real(-1), real(INF), INF, "0110"},
        {"NaN left", real(NAN_), integer(1), 1e-15, "1001"},
        {"NaN right", integer(1), real(NAN_), 1e-15, "1001"},
        {"NaN under infinite CT", real(NAN_), real(NAN_), INF, "1001"},
        {"equal infinities", real(INF), real(INF), 1e-15, "0110"},
        {"equal negative infinities", real(-INF), real(-INF), 1e-15, "0110"},
        {"opposite infinities", real(-INF), real(INF), 1e-15, "1100"},
        {"complex ties a real", complexof(-3, 4), real(-5), 1e-15, "0110"},
        {"complex just above", complexof(-3, 4), real(-4.9), 1e-15, "1100"},
        {"imaginary sign", complexof(0, -2), integer(0), 1e-15, "1100"},
        {"complex zero", complexof(-0.0, 0), integer(0), 1e-15, "0110"},
        {"complex NaN part", complexof(NAN_, 1), integer(0), 1e-15, "1001"},
        {"polar parts as stored", complexof(3, 4, FORM_POLAR), integer(5), 1e-15, "0110"},
        {"complex magnitudes tie", complexof(4, 3), complexof(3, 4), 1e-15, "0110"},
        {"infinite magnitudes tie", complexof(INF, 0), complexof(0, INF), 1e-15, "0110"},
        {"quaternion sign by its second part", quaternion(0, -1, 5, 5), integer(-8), 1e-15, "0011"},
        {"quaternion against a complex", quaternion(0, 0, -1, 0), complexof(-1, 0), 1e-15, "0110"},
        {"octonion norm", octonion(0), real(std::sqrt(140.0)), 1e-15, "0110"},
        {"octonion against a quaternion", octonion(-7), quaternion(1, 0, 0, 0), 1e-15, "1100"},
    };
    for (const relation_case& c : cases) {
        SCOPED_TRACE(c.name);
        tolerance(makereal(c.ct));
        EXPECT_EQ(results(c.left, c.right), c.expected);
        release(c.left);
        release(c.right);
    }
}

// #CT of another kind: an integer is its value, a complex its real part.
TEST_F(Comparison, ToleranceOfOtherKinds) {
    tolerance(makeinteger(1));
    EXPECT_EQ(results(real(2), integer(3)), "0110");
    EXPECT_EQ(results(real(1.5), integer(3)), "1100");
    tolerance(scalar(complexof(0.5, 7)));
    EXPECT_EQ(results(real(2.5), integer(3)), "0110");
    EXPECT_EQ(results(real(2.4), integer(3)), "1100");
}

// GREATER is the negation of NOTGREATER and LESS of NOTLESS; swapping the
// operands turns NOTLESS into NOTGREATER and GREATER into LESS; NaN, signed
// zeros and infinities included.
TEST_F(Comparison, TheFourAgreeWithEachOther) {
    const std::vector<element> values = {
        integer(-2), integer(0), integer(5), real(-0.0), real(1e-15), real(5.0000000000000001), real(NAN_),
        real(INF), real(-INF), complexof(3, 4), complexof(0, -5), complexof(NAN_, 0), quaternion(0, 0, 0, 5),
        quaternion(-1, 2, 2, 4), octonion(-3)};
    for (double ct : {1e-15, 0.0, 1.0, NAN_}) {
        tolerance(makereal(ct));
        for (const element& a : values)
            for (const element& b : values) {
                std::string ab = results(a, b), ba = results(b, a);
                SCOPED_TRACE(std::to_string(a.kind) + " " + std::to_string(b.kind) + " " + ab + " " + ba);
                EXPECT_NE(ab[3], ab[1]);
                EXPECT_NE(ab[0], ab[2]);
                EXPECT_EQ(ab[2], ba[1]);
                EXPECT_EQ(ab[3], ba[0]);
            }
    }
    for (const element& e : values) release(e);
}

// ---------------------------------------------------------------- flops
struct flop_case {
    const char* name;
    element left, right;
    double less[3];  // right scalar, left scalar, same rank
    double others;   // NOTGREATER, NOTLESS and GREATER, on every side
};

// Weights per pair, besides the 1 of the call: LESS's by its table, the
// other three's by each operand's signed magnitude, sign routines on top.
TEST_F(Comparison, FlopWeightsByPairAndSide) {
    const flop_case cases[] = {
        {"integers", integer(1), integer(2), {0, 0, 0}, 0},
        {"integer and real", integer(1), real(2), {3, 3, 3}, 0},
        {"complex and integer", complexof(3, 4), integer(2), {11, 14, 14}, 7},
        {"integer and complex", integer(2), complexof(3, 4), {11, 11, 11}, 7},
        {"complex and real", complexof(3, 4), real(2), {11, 11, 11}, 7},
        {"polar complex and real", complexof(3, 4, FORM_POLAR), real(2), {10, 10, 10}, 7},
        {"zero complex and real", complexof(0, 0), real(2), {10, 10, 10}, 6},
        {"two complex numbers", complexof(3, 4), complexof(0, 0), {17, 18, 18}, 13},
        {"two polar complex numbers", complexof(3, 4, FORM_POLAR), complexof(1, 0, FORM_POLAR), {16, 17, 17}, 14},
        {"real and quaternion", real(2), quaternion(0, -1, 5, 5), {15, 15, 15}, 11},
        {"quaternion and integer", quaternion(0, 0, 0, 0), integer(2), {20, 20, 20}, 16},
        {"integer and octonion", integer(2), octonion(1), {22, 22, 22}, 18},
        {"complex and quaternion", complexof(0, 1), quaternion(1, 0, 0, 0), {22, 22, 22}, 17},
        {"octonion and zero complex", octonion(-1), complexof(0, 0), {28, 28, 28}, 23},
        {"two quaternions", quaternion(1, 0, 0, 0), quaternion(0, 0, 0, -1), {30, 30, 30}, 25},
        {"quaternion and octonion", quaternion(-1, 0, 0, 0), octonion(0), {34, 34, 34}, 29},
        {"two octonions", octonion(1), octonion(-1), {40, 40, 40}, 35},
    };
    for (const flop_case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint16_t opcode : ORDER) {
            use(opcode);
            // two scalars make a right scalar; a one-element left operand
            // beside a two-element array a left scalar; two vectors same rank
            element l = c.left, r = c.right;
            space shapes[3][2] = {{scalar(fresh(l)), scalar(fresh(r))},
                                  {vec({fresh(l)}), vec({fresh(r), fresh(r)})},
                                  {vec({fresh(l), fresh(l)}), vec({fresh(r), fresh(r)})}};
            for (int side = 0; side < 3; side++) {
                push(shapes[side][0]);
                push(shapes[side][1]);
                run();
                double pairs = side == 0 ? 1 : 2;
                double weight = opcode == LESS ? c.less[side] : c.others;
                EXPECT_EQ(flopos, 1 + pairs * weight) << Instructions[opcode] << " side " << side;
                clear();
            }
        }
        release(c.left);
        release(c.right);
    }
}

// -------------------------------------------------------------- refusals
// Unicode has no literal and a subarray in an unmixed operand needs flags
// that do not tell the truth; the message depends on which kind a loop
// examines first.
TEST_F(Comparison, KindsRefusedByTheLoopThatMeetsThem) {
    element unicode = number(UNICODE, {0x263A});
    auto refused = [&](int code, space l, space r) {
        push(l);
        push(r);
        space* before = sp;
        element* data[2] = {sp[-1].data_pointer, sp->data_pointer};
        refusal(code, [&] { run(); });
        EXPECT_EQ(sp, before);
        EXPECT_EQ(sp[-1].data_pointer, data[0]);
        EXPECT_EQ(sp->data_pointer, data[1]);
        clear();
    };
    for (uint16_t opcode : ORDER) {
        SCOPED_TRACE(Instructions[opcode]);
        use(opcode);
        refused(994, vec({unicode, unicode}), scalar(integer(1)));          // the array first
        refused(162, vec({integer(1), integer(2)}), scalar(unicode));       // the scalar second
        refused(162, vec({character('a')}), scalar(unicode));
        refused(994, vec({integer(1), integer(2)}), vec({unicode, unicode}));  // R first
        refused(994, vec({unicode, unicode}), vec({character('a'), character('b')}));
        refused(162, vec({unicode, unicode}), vec({integer(1), integer(2)}));
        refused(994, vec({unicode, integer(1)}), vec({integer(1), character('a')}));  // L first
        refused(162, vec({integer(1), fileelement()}), scalar(integer(1)));
        refused(162, scalar(fileelement()), vec({integer(1), real(2)}));
        space hidden = vec({sub(vec({integer(1)})), sub(vec({integer(2)}))});
        hidden.flags &= ~STRUCTURED;
        push(hidden);
        push(scalar(integer(1)));
        refusal(991, [&] { run(); });
        sp[-1].flags |= STRUCTURED;
        clear();
    }
}

// A pair of characters with a number, in any loop: 162.
TEST_F(Comparison, CharactersNeverMeetNumbers) {
    for (uint16_t opcode : ORDER) {
        use(opcode);
        for (auto [l, r] : std::vector<std::pair<space, space>>{
                 {vec({character('a'), character('b')}), scalar(integer(1))},
                 {scalar(real(1)), vec({character('a'), character('b')})},
                 {vec({character('a'), integer(1)}), vec({integer(1), integer(1)})},
                 {vec({integer(1), integer(2)}), vec({character('a'), real(1)})}}) {
            push(l);
            push(r);
            refusal(162, [&] { run(); });
            clear();
        }
    }
}

// In place over octonions: each payload the result overwrites is let go
// once, also the right scalar's own; nothing is left over (TearDown).
TEST_F(Comparison, OctonionsOverwrittenInPlace) {
    for (uint16_t opcode : ORDER) {
        use(opcode);
        push(vec({octonion(1), octonion(-1), octonion(0)}));
        push(scalar(real(0.5)));
        run();
        EXPECT_EQ(at(0).kind, INTEGER);
        clear();
        push(scalar(real(0.5)));
        push(scalar(octonion(1)));
        run();
        EXPECT_EQ(at(0).kind, INTEGER);
        clear();
        space shared = vec({octonion(2), octonion(-2)});
        push(shared);
        push(share(shared));
        run();
        EXPECT_EQ(at(0).value.integer, opcode == NOTGREATER || opcode == NOTLESS);
        clear();
    }
}

// -------------------------------------------------------------- ties
// Elements of one kind whose parts are equal tie at once: the difference
// is the exact road's, bit for bit, with ties and without, at every kind,
// for signed zeros, subnormal and overflowing parts, infinities and NaN;
// equal magnitudes of other parts keep the exact road.
template <uint32_t K> void tiesasexactly(const std::vector<double>& p, const std::vector<double>& q) {
    element x = number(K, p), y = number(K, q);
    double flops = 0;
    double a = signedmagnitude<K>(x, flops), b = signedmagnitude<K>(y, flops);
    auto bits = [](double d) {
        uint64_t u;
        std::memcpy(&u, &d, sizeof u);
        return u;
    };
    EXPECT_EQ(bits(magnitudedifference<K, K, true>(x, y, a, b)), bits(widedifference<K, K, true>(x, y)))
        << K << " " << p[0] << " " << p[1];
    EXPECT_EQ(bits(magnitudedifference<K, K, false>(x, y, a, b)), bits(widedifference<K, K, false>(x, y)))
        << K << " " << p[0] << " " << p[1];
    release(x);
    release(y);
}

TEST(ComparisonTies, EqualPartsTieAsTheExactSquaresDo) {
    const std::vector<std::vector<double>> parts = {
        {3, 4, 1, 2, 5, 6, 7, 8},  {0, 0, 0, 0, 0, 0, 0, 0},     {-0.0, 0, -0.0, 0, 0, -0.0, 0, 0},
        {-2, 5, 0, -1e-300, 0, 0, 0, 1}, {4.9e-324, 0, 0, 4.9e-324, 0, 0, 0, 0}, {1e308, 1e308, 1e308, 1, 1, 1, 1, 1},
        {INF, 1, 0, 0, 0, 0, 0, 0}, {1, -INF, INF, 0, 0, 0, 0, INF}, {NAN_, 1, 0, 0, 0, 0, 0, 0},
        {1, NAN_, NAN_, 1, 1, 1, 1, NAN_}, {1e-200, -1e200, 3, 4, 5, 6, 7, 1e-310},
    };
    for (const std::vector<double>& p : parts) {
        std::vector<double> signedzeros = p, conjugate = p;
        for (double& v : signedzeros) v = v == 0 ? -v : v;
        for (size_t k = 1; k < conjugate.size(); k++) conjugate[k] = -conjugate[k];
        for (const std::vector<double>& q : {p, signedzeros, conjugate}) {
            tiesasexactly<COMPLEX>(p, q);
            tiesasexactly<QUATERNION>(p, q);
            tiesasexactly<OCTONION>(p, q);
        }
    }
}

}  // namespace
