// The time per element of the frames' homogeneous loops on one slot: ADD,
// MULTIPLY and LESS on the dyadic frame, NEGATIVE on the monadic one, in
// place and into a new block. 4096 elements stay in the caches, so their
// time is the loop's own; at 10^6 elements the loop waits on memory, and
// the bytes each element moves tell the bandwidth that it reaches. Last,
// the time of letting a vector go, which looks at every element.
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

using dyadic = void (*)(space**, space*, space*, int);

struct row {
    const char* name;
    uint16_t opcode;
    dyadic function;   // none for NEGATIVE
    bool reals;
    bool inplace;      // over a vector and a scalar that leaves it as it was
    int bytes;         // memory traffic per element: the reads and the write
};

// One call: a new block from two vectors that stay held, or the vector's
// own block with a scalar (NEGATIVE twice keeps the values as they were).
static void once(const row& r, space& x, space& y) {
    space cell = operator_cell(r.opcode);
    sp = stack;
    *++sp = x;
    if (!r.inplace) referencepoint(sp);
    if (!r.function) {
        negative(sp, &cell, quads, 0);
    } else {
        if (r.inplace)
            *++sp = r.reals ? makereal(1.0) : makeinteger(0);
        else {
            *++sp = y;
            referencepoint(sp);
        }
        r.function(&sp, &cell, quads, 0);
    }
    if (r.inplace)
        x = *sp;
    else
        dereferencepoint(sp);
    sp = stack;
}

// The best time per element over enough calls for a tenth of a second.
static double nsperelement(const row& r, uint32_t n) {
    space x = filled(n, r.reals), y = filled(n, r.reals);
    int calls = std::max(3, static_cast<int>(1e8 / (n * 20.0)));
    double best = 1e30;
    once(r, x, y);  // warms the caches and the block cache
    for (int c = 0; c < calls; c++) {
        auto start = std::chrono::steady_clock::now();
        once(r, x, y);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    dereferencepoint(&x);
    dereferencepoint(&y);
    return best / n * 1e9;
}

// The best time per element of letting a vector go: its elements are
// looked at for names and blocks of their own.
static double releasenanoseconds(uint32_t n) {
    double best = 1e30;
    for (int c = 0; c < 10; c++) {
        space x = filled(n, true);
        auto start = std::chrono::steady_clock::now();
        dereferencepoint(&x);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best / n * 1e9;
}

int main() {
    const row rows[] = {
        {"integer + integer, new block", ADD, add, false, false, 120},
        {"integer + 0, in place", ADD, add, false, true, 80},
        {"real x real, new block", MULTIPLY, multiply, true, false, 120},
        {"real x 1.0, in place", MULTIPLY, multiply, true, true, 80},
        {"real < real, new block", LESS, less, true, false, 120},
        {"-real, new block", NEGATIVE, nullptr, true, false, 80},
        {"-real, in place", NEGATIVE, nullptr, true, true, 80},
    };
    makeslots(1);
    startcoprocessors();
    std::printf("The homogeneous loops on one slot (ns per element; 40-byte elements)\n\n");
    std::printf("%-30s %9s %9s %7s %8s\n", "loop", "4096", "10^6", "bytes", "GB/s");
    for (const row& r : rows) {
        double cached = nsperelement(r, 4096), large = nsperelement(r, 1000000);
        std::printf("%-30s %9.2f %9.2f %7d %8.1f\n", r.name, cached, large, r.bytes, r.bytes / large);
    }
    double cached = releasenanoseconds(4096), large = releasenanoseconds(1000000);
    std::printf("%-30s %9.2f %9.2f %7d %8.1f\n", "letting a real vector go", cached, large, 40, 40 / large);
    releaseslots();
    return 0;
}
