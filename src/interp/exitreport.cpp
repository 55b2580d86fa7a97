// The execution timing report printed at exit, and the Spent line.
#include <cmath>
#include <cstring>

#include "tavrin/globals.h"
#include "tavrin/main.h"

namespace {

using formats = const char* const[4];

// Rates and counts: G, M, K, plain.
void bycount(FILE* out, formats f, double x) {
    // The formats run from the largest unit down, the reverse of byseconds and bycycles. 2500000
    // takes f[1] and prints 2.500; zero takes the plain f[3].
    if (x >= 1e9)
        fprintf(out, f[0], x * 1e-9);
    else if (x >= 1e6)
        fprintf(out, f[1], x * 1e-6);
    else if (x >= 1e3)
        fprintf(out, f[2], x * 1e-3);
    else
        fprintf(out, f[3], x);
}

// Seconds: n, u, m, S.
void byseconds(FILE* out, formats f, double t) {
    // Here the smallest unit comes first: 0.0025 takes f[2] and prints 2.500, and zero prints as
    // nanoseconds.
    if (t < 1e-6)
        fprintf(out, f[0], t * 1e9);
    else if (t < 1e-3)
        fprintf(out, f[1], t * 1e6);
    else if (t < 1)
        fprintf(out, f[2], t * 1e3);
    else
        fprintf(out, f[3], t);
}

// Cycles of a time at the -pp clock, counted in megacycles: cy, Kcy, Mcy, Gcy.
void bycycles(FILE* out, formats f, double t) {
    // The cast drops any fraction of the clock. Seconds times MHz gives megacycles: 2 nS at 3000
    // MHz is y = 0.000006, which prints as 6.00 cy.
    double y = t * static_cast<double>(static_cast<uint64_t>(MHz));
    if (y < 0.001)
        fprintf(out, f[0], y * 1e6);
    else if (y < 1)
        fprintf(out, f[1], y * 1e3);
    else if (y < 1000)
        fprintf(out, f[2], y);
    else
        fprintf(out, f[3], y * 1e-3);
}

// Each string in these tables must take exactly one double, and its place must match the branch
// order of the function it is passed to: bycount wants large units first, byseconds and bycycles
// small ones first. The uneven spaces set each unit in its own column.
formats OPS_PER_SECOND = {"%7.3lf Gop/S", "%7.3lf  Mop/S", "%7.3lf   Kop/S", "%7.3lf    op/S"};
formats FLOPS_LINE = {"%7.3lf Gflop/S", "%7.3lf Mflop/S", "%7.3lf Kflop/S", "%7.3lf  flop/S"};
formats FLOPS_TERSE = {"\t%7.3lf Gflop/S  ", "\t%7.3lf  Mflop/S ", "\t%7.3lf   Kflop/S",
                       "\t%7.3lf    flop/S"};
formats FLOPS_SUMMARY = {"%7.3lf Gflop/S", "%7.3lf  Mflop/S", "%7.3lf   Kflop/S",
                         "%7.3lf    flop/S"};
formats TIME_TOTAL = {" %7.3lf   nS,", " %7.3lf  uS,", " %7.3lf mS,", " %7.3lf S,"};
formats AVERAGE_LINE = {" %7.3lf   nS avg,", " %7.3lf  uS  avg,", " %7.3lf mS   avg,",
                        " %7.3lf S    avg,"};
formats AVERAGE_SUMMARY = {"%7.3lf   nS avg,", "%7.3lf  uS  avg,", "%7.3lf mS   avg,",
                           "%7.3lf S    avg,"};
formats DEVIATION = {" %7.3lf   nS sdev,", " %7.3lf  uS  sdev,", " %7.3lf mS   sdev,",
                     " %7.3lf S    sdev,"};
formats CYCLES_PER_OP_LINE = {"%6.2lf     cy/op ", "%6.2lf   Kcy/op  ", "%6.2lf  Mcy/op   ",
                              "%6.2lf Gcy/op    "};
formats CYCLES_PER_OP_SUMMARY = {"%6.2lf     cy/op\t", "%6.2lf   Kcy/op\t", "%6.2lf  Mcy/op\t",
                                 "%6.2lf Gcy/op\t"};
formats CYCLES_PER_FLOP = {"%6.2lf     cy/fp ", "%6.2lf   Kcy/fp  ", "%6.2lf  Mcy/fp   ",
                           "%6.2lf Gcy/fp    "};
formats OP_COUNT = {"%7.3lf Gops", "%7.3lf  Mops", "%7.3lf   Kops", "%7.3lf    ops"};
formats FLOP_COUNT_LINE = {"      %7.3lf Gfpops  ", "      %7.3lf  Mfpops ",
                           "      %7.3lf   Kfpops", "      %7.3lf    fpops"};
formats FLOP_COUNT_SUMMARY = {"%7.3lf Gfpops", "%7.3lf  Mfpops", "%7.3lf   Kfpops",
                              "%7.3lf    fpops"};
formats FLOPS_PER_OP = {"%7.3lf Gfp/op", "%7.3lf  Mfp/op", "%7.3lf   Kfp/op", " %7.3lf  fp/op"};
formats VERBS_PER_SECOND = {"%7.3lf Gv/S", "%7.3lf  Mv/S", "%7.3lf   Kv/S", "%7.3lf    v/S"};

const char DASHES[] =
    "--------------------------------------------------------------------------------\n";

// Rounding can leave the mean square a hair below the squared mean.
double deviation(double square, double n, double mean) {
    // The square argument is a sum of squares, not a mean. Times of 1 and 3 give square 10, n 2
    // and mean 2, so the variance is 10 / 2 - 4 = 1.
    double variance = square / n - mean * mean;
    return variance > 0 ? std::sqrt(variance) : 0.0;
}

void totaltime(FILE* out, double t) {
    // From a minute up the time is split: 125.5 becomes 2 minutes and 5.500 seconds. Shorter times
    // get a scaled unit instead.
    if (t >= 60) {
        int minutes = static_cast<int>(t / 60);
        fprintf(out, " %7d:%.3lf m:S,", minutes, t - 60.0 * minutes);
    } else {
        byseconds(out, TIME_TOTAL, t);
    }
}

// Flops per op r = f / n: small ratios are shown by the ops per flop.
void flopsperop(FILE* out, double f, double n) {
    // Both f and n must be above zero, since each is a divisor; the caller checks f, and
    // timingreport passes on only instructions with a count.
    double r = f / n;
    double opsperflop = n / f;
    if (r >= 1)
        fprintf(out, " %7.3lf  fp/op", r);
    else if (opsperflop >= 1e9)
        fprintf(out, "%7.3lf n.fp/op", r * 1e9);
    else if (opsperflop >= 1e6)
        fprintf(out, "%7.3lf  u.fp/op", r * 1e6);
    else if (opsperflop >= 1e3)
        fprintf(out, "%7.3lf   m.fp/op", r * 1e3);
    else
        fprintf(out, " %7.3lf  fp/op", r);
}

// Writes one line for an instruction in terse mode, otherwise two, or three when it has flops to
// show. T is the time of all instructions together and serves only for the percentage.
void instructionlines(FILE* out, int opcode, const timing_record& r, double T) {
    double t = r.time, n = r.count, f = r.fpops;
    fprintf(out, "%s:\t", Instructions[opcode]);
    // A name under 7 characters ends with its colon before column 8, so it needs a second tab to
    // reach the column where longer names put their figures.
    if (strlen(Instructions[opcode]) < 7) fputs("\t", out);
    bycount(out, OPS_PER_SECOND, n / t);
    fputs("\t", out);
    bool flopspart = flops && f > 0;
    if (flopspart)
        bycount(out, terse_ops ? FLOPS_TERSE : FLOPS_LINE, f / t);
    else
        fputs("\t", out);
    // With no flops to show, the tab written just before stands in for that column, so the time
    // keeps its place.
    fputs("\t", out);
    totaltime(out, t);
    fputs("\t", out);
    fprintf(out, " %7.3lf %%t", 100 * t / T);
    if (!terse_ops) {
        double a = t / n;
        fputs("\n\t", out);
        if (processor_performance) bycycles(out, CYCLES_PER_OP_LINE, a);
        byseconds(out, AVERAGE_LINE, a);
        byseconds(out, DEVIATION, deviation(r.square, n, a));
        bycount(out, OP_COUNT, n);
        fputs("\n", out);
    }
    // The detail lines have already ended with a newline, but a terse line is still open. The flop
    // part either continues that line or starts a third one, and closes it; without flops, only
    // the terse line still needs its newline.
    if (flopspart) {
        fputs("\t", out);
        if (!terse_ops && processor_performance) bycycles(out, CYCLES_PER_FLOP, t / f);
        flopsperop(out, f, n);
        if (!terse_ops) {
            fputs("\t\t", out);
            bycount(out, FLOP_COUNT_LINE, f);
        }
        fputs("\n", out);
    } else if (terse_ops) {
        fputs("\n", out);
    }
}

void processorlines(FILE* out, const reportfigures& figures, double T, double N) {
    fputs(DASHES, out);
    fputs("Per processor (thread) floating point perfomance:\n", out);
    if (!flops) return;
    for (uint32_t s = 0; s < figures.slots; ++s) {
        double g = figures.slotflops[s];
        // Skipping idle slots also keeps g from being a zero divisor below.
        if (g <= 0) continue;
        fprintf(out, "Processor %d:\t", static_cast<int>(s));
        fputs("\t", out);
        bycount(out, FLOPS_SUMMARY, g / T);
        fputs("\t", out);
        // The larger count is divided by the smaller, so the ratio is not below 1: 8000 operations
        // and 2000 flops print 4.000 op/fp.
        if (N / g >= 1)
            fprintf(out, " %7.3lf  op/fp", N / g);
        else
            bycount(out, FLOPS_PER_OP, g / N);
        fputs("\n", out);
    }
}

void verbsline(FILE* out, double verbcount, double T) {
    fputs("\n\tTavrin verbs per second:   ", out);
    double rate = verbcount / T;
    // Below one verb a second the inverse reads better: 5 verbs in 20 S print 4.000 S/v.
    if (rate < 1)
        fprintf(out, "%7.3lf    S/v", T / verbcount);
    else
        bycount(out, VERBS_PER_SECOND, rate);
    fputs(", ", out);
    // This repeats the steps of bycount because the plain case prints an integer; being under
    // 1000, the count fits an int.
    if (verbcount >= 1e9)
        fprintf(out, "%7.3lf Gverbs", verbcount * 1e-9);
    else if (verbcount >= 1e6)
        fprintf(out, "%7.3lf  Mverbs", verbcount * 1e-6);
    else if (verbcount >= 1e3)
        fprintf(out, "%7.3lf   Kverbs", verbcount * 1e-3);
    else
        fprintf(out, "%7d    verbs", static_cast<int>(verbcount));
    fputs("\n", out);
}

}  // namespace

// Sums all records before printing, because every instruction line needs the full T for its
// percentage.
void timingreport(FILE* out, const reportfigures& figures) {
    double T = 0, Q = 0, N = 0, F = 0;
    for (int op = 1; op < OPCODES; ++op) {
        const timing_record& r = figures.timing[op];
        if (r.count <= 0) continue;
        T += r.time;
        Q += r.square;
        N += r.count;
        F += r.fpops;
    }
    // When nothing was counted the report is left out entirely, which also keeps N from dividing
    // by zero below.
    if (N <= 0) return;

    fputs("\n\nExecution timing", out);
    fputs(just_summary ? ":\n-------------------------------\n" : " per operation:\n\n", out);
    if (!just_summary) {
        for (int op = 1; op < OPCODES; ++op)
            if (figures.timing[op].count > 0) instructionlines(out, op, figures.timing[op], T);
        if (figures.active > 1) processorlines(out, figures, T, N);
        fputs(DASHES, out);
    }

    // The mean is weighted by count: 2 runs taking 4 S and 8 runs taking 1 S give 5 / 10 = 0.5 S.
    double A = T / N;
    fputs("Summary:\t", out);
    if (processor_performance) bycycles(out, CYCLES_PER_OP_SUMMARY, A);
    byseconds(out, AVERAGE_SUMMARY, A);
    // Q pools the squares of all instructions, so this spread includes the differences between
    // fast and slow instructions.
    byseconds(out, DEVIATION, deviation(Q, N, A));
    fprintf(out, " n=%.0lf\n", N);
    fputs("\t\t", out);
    bycount(out, OPS_PER_SECOND, 1 / A);
    fputs(",   ", out);
    bycount(out, FLOPS_SUMMARY, F / T);
    fputs(", ", out);
    bycount(out, FLOP_COUNT_SUMMARY, F);
    fputs("\n", out);

    // The raw figures set the same N and F against processor time, user plus system, instead of
    // the summed instruction times in T.
    double P = figures.utime + figures.stime;
    double B = P / N;
    fputs("\nRaw timing:\t", out);
    if (processor_performance) bycycles(out, CYCLES_PER_OP_SUMMARY, B);
    fputs("\n\t\t", out);
    bycount(out, OPS_PER_SECOND, 1 / B);
    fputs(",   ", out);
    bycount(out, FLOPS_SUMMARY, F / P);
    fputs("\t(proc time)\n\t", out);
    fprintf(out, "proc:\t%7.3lf S", P);
    fprintf(out, " (utime: %7.3lf S, stime: %7.3lf S)", figures.utime, figures.stime);
    fprintf(out, "\n\treal:\t%7.3lf S", T);
    fputs("\n\n", out);

    verbsline(out, figures.verbs, T);
}

void spentline(FILE* out, double d) {
    // 3725.5 gives 1 hour, 2 minutes and 5.5 seconds, printed as 01:02:05.500000. Hours are not
    // carried into days.
    double hours = std::trunc(d / 3600);
    double minutes = std::trunc(std::trunc(d - 3600 * hours) / 60);
    double secondsfull = d - 60 * std::trunc(d / 60);
    double seconds = std::trunc(secondsfull);
    // Truncating rather than rounding keeps the fraction within six digits, so it never has to
    // carry into the seconds.
    double micro = std::trunc((secondsfull - seconds) * 1e6);
    fprintf(out, "--- Spent: %.2d:%.2d:%.2d.%.06d ---\n\n", static_cast<int>(hours),
            static_cast<int>(minutes), static_cast<int>(seconds), static_cast<int>(micro));
}
