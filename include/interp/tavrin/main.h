// Start-up and exit: the option scanner and the exit report, apart from
// `tavrin_main` so that tests can drive them with chosen figures.
#pragma once

#include <cstdint>
#include <cstdio>

#include "tavrin/instructions.h"

// What the options ask start-up to do.
enum optionoutcome {
    OPTIONS_RUN,
    OPTIONS_USAGE,         // -h
    OPTIONS_UNRECOGNISED,  // a letter that means nothing where it stands, or no option at all
    OPTIONS_VERSION,       // -v
    OPTIONS_VERSIONS,      // -vv
    // Refusals, exit status 1 (OPTIONS_UNRECOGNISED too).
    OPTIONS_NOTHREADS,      // -th without a number or with 0
    OPTIONS_NOSPEED,        // -pp without a number or with 0
    OPTIONS_BADPROCESSORS,  // -c with a negative number
    OPTIONS_BADTHREADS,     // -th with a negative number
    OPTIONS_BADSPEED,       // -pp with a negative number
    OPTIONS_TOOMANYSLOTS,   // more than MAXSLOTS slots
};

struct optionscan {
    optionoutcome outcome;
    char letter;                       // the unrecognised letter
    const char* argument = nullptr;    // or the argument refused whole
};

// The slot arrays hold at most this many slots, slot 0 included.
constexpr uint32_t MAXSLOTS = 1024;

// Puts every setting of the command line back to its default.
void defaultoptions();
// Scans the arguments into the settings (globals.h). Without -c the
// processor count stays 0.
optionscan scanoptions(int argc, char* const* argv);
// The text of a refusal (an outcome from OPTIONS_NOTHREADS on).
const char* optionrefusal(optionoutcome outcome);
void usage(FILE* out, const char* program);
// The slots the settings ask for: 1 without -c, else processors x threads + 1.
uint32_t slotcount();

// The figures the exit report is made of.
struct reportfigures {
    const timing_record* timing;  // OPCODES records
    const double* slotflops;      // total_flops of each slot
    uint32_t slots;               // entries of slotflops
    uint32_t active;              // active slots
    double verbs;
    double utime;  // process times, seconds
    double stime;
};

// The execution timing report of -i, -if, -it and -is; nothing when no
// instruction was timed. The settings flops, terse_ops, just_summary,
// processor_performance and MHz shape it.
void timingreport(FILE* out, const reportfigures& figures);
// "--- Spent: ..." for the seconds since start-up.
void spentline(FILE* out, double seconds);

// Puts the process-wide state back to what a new process starts with: the
// settings, the marks of errors, interrupts, tracing and stepping, the
// counters and the stack; and gives EACH, MASK and the reductions their
// link to the machine. Every start-up begins with it, so a session run
// after another in the same process starts as the first did.
void resetinterpreter();

int tavrin_main(int argc, char** argv);
