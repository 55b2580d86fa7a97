// SEED and RANDOMISE, TIME, SLEEP and WAIT, and ENDPROCESS.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "tavrin/coprocessor.h"
#include "tavrin/exception.h"
#include "tavrin/globals.h"
#include "tavrin/handlers.h"
#include "tavrin/input.h"
#include "tavrin/math.h"

static bool singlenumber(const space& s) {
    return (s.flags & SCALARLIKE) && (s.flags & (HASINTEGER | HASREAL));
}

static bool realnumber(const space& s) { return s.data_pointer[0].kind == REAL; }

// ------------------------------------------------------------ generators
// Every started worker reseeds, the inactive ones too, so that a later
// PARALLEL does not bring back a generator the seed never reached. The
// job is joined at once: the next job starts from seeded generators.
static void reseedworkers(space* cell, space* seed) {
    if (runningslots() < 2) return;
    coprocessor_record& job = newjob();
    job.slots = runningslots();
    job.instruction = cell;
    job.opcode = job.function = cell->opcode;
    job.operand = seed;
    postjob();
}

flow seed_instruction(activation&, space* cell) {
    if (!singlenumber(*sp)) return errorexit(850, cell);
    if (realnumber(*sp) && !std::isfinite(sp->data_pointer[0].value.real))
        return errorexit(850, cell);
    reseedworkers(cell, sp);
    SEED_PRNGS(0, &prngs_seed, seedof(*sp));
    wait_for_coprocessors();
    popvalue();
    return NEXT;
}

flow randomise_instruction(activation&, space* cell) {
    reseedworkers(cell, nullptr);
    SEED_PRNGS(0, &prngs_seed, -1);
    wait_for_coprocessors();
    return NEXT;
}

// ----------------------------------------------------------------- clock
// The Julian date of the wall clock.
flow time_instruction(activation&, space* cell) {
    if (stackfull()) return errorexit(806, cell);
    tval = walltime();
    push(makereal(tval * 1.1574074074074073e-05 + 2440587.5, FORM_DATE));
    return NEXT;
}

// An interrupt cuts the sleep short and is acted on at once.
static void sleepfor(time_t seconds, long microseconds) {
    timespec wanted{seconds, microseconds * 1000};
    timespec left{};
    while (nanosleep(&wanted, &left) != 0 && errno == EINTR) {
        pollsignals();
        wanted = left;
    }
}

// Whole seconds are taken as an unsigned 32-bit count; beyond it, as
// before 0, there is no such time.
static constexpr double LONGESTSLEEP = 4294967296.0;

flow sleep_instruction(activation&, space* cell) {
    if (!singlenumber(*sp)) return NEXT;
    const element& first = sp->data_pointer[0];
    if (realnumber(*sp)) {
        double x = first.value.real;
        if (!(x >= 0 && x < LONGESTSLEEP)) return errorexit(949, cell);
        double whole = std::trunc(x);
        sleepfor(static_cast<time_t>(whole), static_cast<long>((x - whole) * 1e6));
    } else {
        if (first.value.integer < 0) return errorexit(949, cell);
        sleepfor(static_cast<time_t>(first.value.integer), 0);
    }
    popvalue();
    return NEXT;
}

flow wait_instruction(activation&, space*) {
    fputs("\nWaiting... press ENTER to continue: ", stderr);
    consolebyte();
    readon();
    return NEXT;
}

// -------------------------------------------------------------------- end
// A nested activation ends as at its END cell; a line at the Inspect
// prompt ends only the inspection, and the workers go on; a sentence ends
// the workers and the program.
flow endprocess_instruction(activation& act, space* cell) {
    if (act.level > 0) return LEAVE;
    if (!inspecting) endcoprocessors();
    exception(999, &sp, cell);  // sets endprocess and unwinds
    return LEAVE;
}
