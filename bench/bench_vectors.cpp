// INTERVAL, ADD and NEGATIVE over 10^5, 10^6 and 10^7 integers, and LESS of
// as many reals against a real: serially and split over 2, 4 and 8 slots
// with the threshold that start-up gives them.
// Prints one line per measurement, "operation elements slots seconds" (the
// best of a few runs, the join included), for bench/compare_numpy.py.
#include <chrono>
#include <cstdio>
#include <functional>

#include "tavrin/coprocessor.h"
#include "tavrin/globals.h"
#include "tavrin/instructions.h"
#include "tavrin/refderef.h"
#include "tavrin/scalar.h"
#include "tavrin/structural.h"
#include "bench_cells.h"

// The best of a few runs of step, which leaves its result on top of the
// stack; prepare sets the stack up beforehand, untimed.
static double best(uint32_t n, const std::function<void()>& prepare, const std::function<void()>& step) {
    int runs = n >= 10000000 ? 3 : n >= 1000000 ? 10 : 50;
    double fastest = 1e300;
    for (int run = 0; run <= runs; run++) {
        prepare();
        auto start = std::chrono::steady_clock::now();
        step();
        wait_for_coprocessors();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (run > 0 && seconds < fastest) fastest = seconds;  // the first run warms up
    }
    return fastest;
}

static void measure(uint32_t n, uint32_t slots) {
    space interval_cell = operator_cell(INTERVAL);
    space add_cell = operator_cell(ADD);
    space negative_cell = operator_cell(NEGATIVE);
    space less_cell = operator_cell(LESS);
    auto clearstack = [] {
        for (; sp > stack; sp--) dereferencepoint(sp);
    };

    double t = best(
        n, [&] { clearstack(), *++sp = makeinteger(n); },
        [&] { interval(&sp, &interval_cell, quads); });
    std::printf("INTERVAL %u %u %.6e\n", n, slots, t);

    // the range stays on the stack; ADD and NEGATIVE work on it in place
    t = best(
        n, [&] { *++sp = makeinteger(1); }, [&] { add(&sp, &add_cell, quads, 0); });
    std::printf("ADD %u %u %.6e\n", n, slots, t);

    t = best(n, [] {}, [&] { negative(sp, &negative_cell, quads, 0); });
    std::printf("NEGATIVE %u %u %.6e\n", n, slots, t);

    // the reals 0.5 .. n - 0.5 against n / 2, in place
    t = best(
        n,
        [&] {
            clearstack(), *++sp = makeinteger(n);
            interval(&sp, &interval_cell, quads);
            *++sp = makereal(-0.5);
            add(&sp, &add_cell, quads, 0);
            *++sp = makereal(n / 2.0);
            wait_for_coprocessors();
        },
        [&] { less(&sp, &less_cell, quads, 0); });
    std::printf("LESS %u %u %.6e\n", n, slots, t);
    std::fflush(stdout);
    clearstack();
}

int main() {
    sp = stack;
    for (uint32_t n : {100000u, 1000000u, 10000000u})
        for (uint32_t slots : {1u, 2u, 4u, 8u}) {
            makeslots(slots);
            startcoprocessors();
            MIN_PARALLEL = 1001 * static_cast<int64_t>(processors);
            measure(n, processors);
            releaseslots();
        }
    return 0;
}
