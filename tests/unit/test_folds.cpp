// REDUCE and REDUCELASTAXIS by every dyadic function that folds, driven
// directly on the value stack: each group is what the calls of the function
// on two scalars make of it, folded from the right (from the left for ADD,
// AND, OR, GREATER and the strong connectives), bit for bit with its flops,
// over vectors of every kind with zeros, infinities, NaNs and ties, and long
// enough to be folded in several chunks; serially and split.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tavrin/globals.h"
#include "tavrin/reduction.h"
#include "tavrin/scalar.h"
#include "scalar/frame_common.h"
#include "test_fixtures.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();

bool fromleft(uint16_t f) {
    return f == ADD || f == AND || f == OR || f == GREATER || (f >= STRONGAND && f <= STRONGNOR);
}

// Over one kind and over integers with reals, ADD, SUBTRACT, MULTIPLY and
// DIVIDE fold in line, not by calls, and their results differ from the
// calls' by design; beside other kinds the last three are folded by calls.
bool bycalls(uint16_t f, const std::vector<element>& v) {
    if (f == ADD) return false;
    if (f != SUBTRACT && f != MULTIPLY && f != DIVIDE) return true;
    for (const element& e : v)
        if (e.kind != v[0].kind && e.kind > REAL) return true;
    return false;
}

std::vector<element> reals(std::vector<double> values) {
    std::vector<element> v;
    for (double x : values) v.push_back(real(x));
    return v;
}

// A long vector whose values repeat, so that ties and new extremes come
// all along it.
std::vector<element> longvector(bool complex) {
    std::vector<element> v;
    for (uint32_t i = 0; i < 20000; i++) {
        double x = static_cast<double>((i * 7919u) % 1013u) - 500.25;
        v.push_back(complex ? complexof(x, static_cast<double>(i % 7)) : real(x));
    }
    return v;
}

std::vector<std::vector<element>> vectors() {
    return {
        reals({1.5, -0.0, 0, 2.5, 1e308, -1e308, 0.1, 0.1, 3}),
        reals({NAN_, 1, -INF, 2, NAN_, INF, -0.0, 0}),
        reals({0.25, 0.5, 1, 0, 0.75, 0.5}),
        {integer(3), integer(-7), integer(0), integer(12), integer(12), integer(2147483647), integer(-2147483647)},
        {integer(1, FORM_BOOLEAN), integer(0, FORM_BOOLEAN), integer(1, FORM_BOOLEAN), integer(1, FORM_BOOLEAN)},
        {integer(3), real(-7.5), integer(0), real(12), integer(12), real(5.25), integer(1), real(1)},
        {complexof(3, 4), complexof(4, 3), real(-5), complexof(5, 0), complexof(0, 5), complexof(1, 1),
         complexof(-1, -1), complexof(NAN_, 1), complexof(INF, 0), integer(0)},
        {quaternion(1, 2, 3, 4), complexof(4, 3), quaternion(-1, 2, -3, 4), real(5), quaternion(0, 0, 0, 1)},
        {character('h'), character('e'), character('l'), character('l'), character('o'), character(',')},
        longvector(false),
        longvector(true),
    };
}

// The groups' results and the flops, or the report.
struct folded {
    std::string report;
    std::vector<std::string> groups;
    double flops = 0;
};

class Folds : public Split<Instruction> {
  protected:
    // The first call of a function that reads #CT repairs it for good.
    void SetUp() override {
        Split::SetUp();
        repairedtolerance(quads);
        blocks = liveblocks();
    }

    template <class Call> folded attempt(Call call) {
        folded result;
        from_coprocessor[0].current_flops = 0.0;
        testing::internal::CaptureStderr();
        try {
            call(result);
        } catch (const unwinding&) {
            result.report = "refused";
        }
        result.report += testing::internal::GetCapturedStderr();
        result.flops = from_coprocessor[0].current_flops;
        return result;
    }

    // The reduction of the vector and its reverse laid along the folded
    // axis, the first (whose elements lie next to each other) or the last.
    folded reduction(uint16_t f, const std::vector<element>& v, bool last) {
        uint32_t n = static_cast<uint32_t>(v.size());
        std::vector<element> items;
        for (uint32_t i = 0; i < 2 * n; i++) {
            uint32_t row = last ? i % 2 : i / n, k = last ? i / 2 : i % n;
            items.push_back(v[row == 0 ? k : n - 1 - k]);
        }
        return attempt([&](folded& result) {
            push(last ? array({2, n}, items) : array({n, 2}, items));
            space reducecell = operatorcell(last ? REDUCELASTAXIS : REDUCE, f);
            try {
                if (last)
                    reducelastaxis(&sp, &reducecell, quads);
                else
                    reduce(&sp, &reducecell, quads);
            } catch (...) {
                drop(reducecell.text);
                clear();
                throw;
            }
            drop(reducecell.text);
            for (uint32_t g = 0; g < 2; g++) result.groups.push_back(bits(at(g)));
            clear();
        });
    }

    // The same groups folded by calls of the function on two scalars, as
    // nested calls of the reduction.
    folded pairwise(uint16_t f, const std::vector<element>& v, bool last) {
        dyadic_function function = Scalarfunctions[f].dyadic;
        space reducecell = operatorcell(last ? REDUCELASTAXIS : REDUCE, f);
        folded result = attempt([&](folded& result) {
            uint32_t n = static_cast<uint32_t>(v.size());
            for (uint32_t row = 0; row < 2; row++) {
                auto x = [&](uint32_t k) { return v[row == 0 ? k : n - 1 - k]; };
                if (fromleft(f)) {
                    push(scalar(x(0)));
                    for (uint32_t k = 1; k < n; k++) {
                        push(scalar(x(k)));
                        function(&sp, &reducecell, quads, -2);
                    }
                } else {
                    push(scalar(x(n - 1)));
                    for (uint32_t k = n - 1; k-- > 0;) {
                        space running = *sp;
                        *sp = scalar(x(k));
                        push(running);
                        function(&sp, &reducecell, quads, -2);
                    }
                }
                result.groups.push_back(bits(at(0)));
                clear();
            }
        });
        clear();
        drop(reducecell.text);
        return result;
    }
};

TEST_P(Folds, EveryFoldIsThePairwiseFoldOfTheFunction) {
    for (const std::vector<element>& v : vectors())
        for (uint16_t f = 0; f < OPCODES; f++) {
            if (!Scalarfunctions[f].dyadic || !bycalls(f, v)) continue;
            for (bool last : {false, true}) {
                SCOPED_TRACE(std::string(Instructions[f]) + (last ? " along the last axis" : " along the first") +
                             " over " + std::to_string(v.size()) + " from " + bits(v[0]));
                folded reduced = reduction(f, v, last);
                if (reduced.report.find("\n79 - ") != std::string::npos) break;  // no fold
                folded calls = pairwise(f, v, last);
                EXPECT_EQ(reduced.report.empty(), calls.report.empty()) << reduced.report << calls.report;
                if (!reduced.report.empty()) continue;
                EXPECT_EQ(reduced.groups, calls.groups);
                EXPECT_EQ(reduced.flops, calls.flops);
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Slots, Folds, testing::Values(1u, 3u));

}  // namespace
