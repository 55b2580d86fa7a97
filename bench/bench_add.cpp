// ADD of a vector and a scalar, in place, over 10^5, 10^6 and 10^7 integer
// and real elements: serially and split over 2, 4 and 8 slots with the
// threshold that start-up gives them. Prints elements per second and the
// speed-up over one slot; then the price of a hand-off to one worker, from
// the smallest operand that is handed off up.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "tavrin/coprocessor.h"
#include "tavrin/globals.h"
#include "tavrin/instructions.h"
#include "tavrin/refderef.h"
#include "tavrin/scalar.h"
#include "tavrin/structural.h"
#include "bench_cells.h"

// The seconds of each timed addition of 1 (or of 0.5 to reals) to the
// vector, in place and with the join; the first run only warms up. The sum
// lands in the vector's block.
static std::vector<double> addruns(space& vector, bool reals, int runs) {
    space cell = operator_cell(ADD);
    std::vector<double> times;
    for (int run = 0; run <= runs; run++) {
        sp = stack;
        *++sp = vector;
        *++sp = reals ? makereal(0.5) : makeinteger(1);  // the addition takes it
        auto start = std::chrono::steady_clock::now();
        add(&sp, &cell, quads, 0);
        wait_for_coprocessors();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        vector = *sp;
        if (run > 0) times.push_back(seconds);
    }
    sp = stack;
    std::sort(times.begin(), times.end());
    return times;
}

// The best of a few runs, in seconds.
static double timeadd(space& vector, bool reals, uint32_t n) {
    int runs = n >= 10000000 ? 3 : n >= 1000000 ? 10 : 50;
    return addruns(vector, reals, runs)[0];
}

// The median and the best of many timed additions of 1 to an integer
// vector, in microseconds.
static void addtimes(space& vector, int runs, double& median, double& fastest) {
    std::vector<double> times = addruns(vector, false, runs);
    for (double& t : times) t *= 1e6;
    median = times[times.size() / 2];
    fastest = times[0];
}

// Waking the worker and joining it cost the same for any size; the split
// pays off once the worker's half takes longer than that. The median shows
// how late a worker that sleeps on its semaphore typically starts.
static void handoffcost() {
    std::printf("\nThe price of a hand-off: ADD in place on 1 slot and on 2 (microseconds)\n\n");
    std::printf("%10s  %9s %9s  %9s %9s  %s\n", "elements", "1 median", "best", "2 median", "best",
                "median speed-up");
    for (uint32_t n : {2003u, 5000u, 10000u, 30000u, 100000u}) {
        space vector = filled(n, false);
        double median[2], fastest[2];
        for (uint32_t p : {1u, 2u}) {
            makeslots(p);
            startcoprocessors();
            MIN_PARALLEL = 1001 * static_cast<int64_t>(processors);
            addtimes(vector, n <= 10000 ? 2000 : 500, median[p - 1], fastest[p - 1]);
            releaseslots();
        }
        std::printf("%10u  %9.2f %9.2f  %9.2f %9.2f  %5.2f\n", n, median[0], fastest[0], median[1],
                    fastest[1], median[0] / median[1]);
        dereferencepoint(&vector);
    }
}

int main() {
    const uint32_t sizes[] = {100000, 1000000, 10000000};
    const uint32_t slots[] = {1, 2, 4, 8};
    std::printf("ADD of a vector and a scalar, in place (elements per second)\n\n");
    std::printf("%-9s %10s", "kind", "elements");
    for (uint32_t p : slots) std::printf("  %9u slot%s", p, p == 1 ? " " : "s");
    std::printf("  %s\n", "speed-up at 2, 4, 8");
    for (bool reals : {false, true})
        for (uint32_t n : sizes) {
            space vector = filled(n, reals);
            std::vector<double> rates;
            for (uint32_t p : slots) {
                makeslots(p);
                startcoprocessors();
                MIN_PARALLEL = 1001 * static_cast<int64_t>(processors);
                rates.push_back(n / timeadd(vector, reals, n));
                releaseslots();
            }
            std::printf("%-9s %10u", reals ? "real" : "integer", n);
            for (double rate : rates) std::printf("  %13.4g", rate);
            std::printf("  ");
            for (size_t i = 1; i < rates.size(); i++) std::printf(" %5.2f", rates[i] / rates[0]);
            std::printf("\n");
            dereferencepoint(&vector);
        }
    handoffcost();
    return 0;
}
