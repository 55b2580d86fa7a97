// The vector coprocessors: the job record, the worker records, slicing and
// the deferred join.
//
// A poster (a main-side scalar function, INTERVAL, SEED, RANDOMISE) calls
// newjob(), fills the fields its workers read, and calls postjob(). The job
// record is a snapshot: the interpreter thread writes it only between a join
// and the posts, workers read nothing of the stack, and the record stays as
// posted until the next join.
#pragma once

#include <atomic>
#include <cstdint>

#include "tavrin/coprocessorhook.h"
#include "tavrin/globals.h"
#include "tavrin/space.h"

// The calling forms of the worker halves (the main side's name with vec_).
using dyadic_worker_half = void (*)(space** operand, space* instruction, space* quads,
                                    unsigned slot);
using monadic_worker_half = void (*)(space* operand, space* instruction, space* quads,
                                     unsigned slot);
using random_worker_half = void (*)(space* operand, space* instruction, space* quads,
                                    unsigned slot, int64_t* state);

struct coprocessor_record {
    // ---- the job (to_coprocessors), written by the interpreter thread only
    space* instruction = nullptr;  // none = nothing to do; a worker keeps a copy
    uint16_t opcode = 0;           // the cell's opcode (timing record of the workers' flops)
    uint16_t function = 0;         // whose worker half runs: POWER for POW2, the second code
                                   // for the reduction family; the join classifies by it
    dyadic_worker_half dyadic = nullptr;  // the worker half to run, at most one set;
    monadic_worker_half monadic = nullptr;  // none: the dispatch goes by the opcode
    random_worker_half random = nullptr;
    space* operand = nullptr;  // the slot whose flags the join completes; SEED: the seed
    int64_t copy = 0;          // copy flag after the storage choice
    uint64_t scalar_side = 0;  // dyadic: 1 when R is the scalar side / the result is in R's block
    uint64_t combined = 0;     // dyadic: both operands' flags (and SAMERANK)
    uint32_t left_flags = 0;   // dyadic: the operands' flag words as posted
    uint32_t right_flags = 0;
    uint32_t loop = 0;          // dyadic: the element loop (dyadic frame)
    uint32_t scalar_kind = 0;   // dyadic homogeneous loops: the kinds read once
    uint32_t source_kind = 0;
    uint32_t scratch_flags = 0;  // flag word of the scratch scalars of nested pairs
    unsigned char inplace = 0;   // the result block is an operand's block
    uint64_t kinds = 0;  // job: INTERVAL's element kind; worker: the kind bits it produced
    uint16_t form = 0;   // INTERVAL: the form of the elements
    uint64_t count = 0;  // n
    uint32_t slots = 0;        // the active slots the job is cut for
    int64_t threshold = 0;     // the MIN_PARALLEL it is cut with
    void* parameters = nullptr;  // counted parameter block, dropped by the join
    element* scalar_data = nullptr;
    element* source_data = nullptr;
    element* result_data = nullptr;
    space parked[2]{};  // values the call gave up, released by the join (flags 0: none)
    space entry[2]{};   // a scalar function writing a new block: its operands as they were
                        // (the monadic one in entry[0]); a failed slice gives them back
    space given{};  // ROOT: its right operand as given, before the reciprocal took its slot;
                    // a failed slice puts it back, the join lets it go
    unsigned char hidden = 0;  // 1 or 2: entry[hidden - 1] is a constant that the instruction
                               // itself put beside its operand; a failed slice drops it
    space* quads = nullptr;
    double tolerance = 0.0;  // #CT as the poster read it, for every slot
    // ---- a worker record (from_coprocessor[slot])
    std::atomic<double> current_flops{0.0};  // slot 0: of the current instruction
    double total_flops = 0.0;
    double operations = 0.0;  // scalar operations of nested calls made on the worker
    int64_t prng = 0;         // the worker's own generator state
    uint32_t deepest = 0;      // dyadic: the depth of the deepest subarray its slice wrote
    unsigned char failed = 0;  // its slice stopped on an error
    int error = 0;             // the first error its slice met, for the join to report
};

extern coprocessor_record to_coprocessors;
extern coprocessor_record* from_coprocessor;  // one per slot, slot 0 the interpreter thread

// The slot of the running thread: 0 on the interpreter thread.
extern constinit thread_local uint32_t thisslot;

// Permanent one-element blocks, one per slot: the data block of the scratch
// scalars of nested pairs on that slot.
extern element** scalaricus;

// Nested pairs of the scalar functions go at most this deep on any thread,
// so that the recursion stays well inside a thread's stack: as deep as
// values nest.
constexpr uint32_t MAXNESTING = MAXDEPTH;

// The last place a nested pair may push to on this thread: the end of the
// value stack on the interpreter thread, of the private stack on a worker.
space* nestinglimit();
// A worker's private stack: the place below its first nested push.
space* nestingbase();

// Slicing. slicestart(n, p, i, threshold) is the first index of slot i's
// slice of n elements over p slots; slot i works on [slicestart(i),
// slicestart(i + 1)), slicestart(0) = 0 and slicestart(p) = n, so the slices
// partition 0 .. n-1 for every n, p and threshold. An empty slice at the end
// is [n, n-1] in UPPER/LOWER terms.
uint32_t slicestart(uint32_t n, uint32_t p, uint32_t i, int64_t threshold);
uint32_t UPPER(uint32_t n, uint32_t p, uint32_t i);  // with MIN_PARALLEL
uint32_t LOWER(uint32_t n, uint32_t p, uint32_t i);

// Whether a scalar function of n elements (the larger operand) hands off.
inline bool handsoff(uint32_t n) {
    return processors > 1 && n >= processors && static_cast<int32_t>(n) > MIN_PARALLEL;
}

// Joins the pending job and clears the job record for a new one.
coprocessor_record& newjob();
// Posts the job record to the active workers: one store reaches those that
// wait for it, a semaphore wakes those that sleep; the job is pending until
// the next join.
void postjob();
// A job is posted and not yet joined (interpreter thread only).
extern bool jobposted;
inline bool coprocessors_pending() { return jobposted; }

// The join of wait_for_coprocessors, once a job is posted.
void joinposted();
// Joins the pending job, if any: waits for every posted worker, completes the
// result's flags, releases what the job parked. When a worker's slice failed
// it reports the error of the lowest failing slice, once for the job, and
// then unwinds to the recovery point, unless it is called while an unwind is
// being handled.
inline void wait_for_coprocessors() {
    if (jobposted) joinposted();
}
// The same join for error exits, unwind handlers and the end of processing:
// returns whether a slice failed instead of unwinding.
bool join_coprocessors();
// For a poster whose own slice failed, and has reported its error: waits for
// the workers and settles the job without completing its result, which the
// poster repairs; the workers' errors are not reported again.
void abandonjob();

// Whether letting go of a long block of count elements would release
// anything (a name, a payload, a holder, a stream), looked at by the idle
// workers and the interpreter thread together, each slot the slice that a
// split call of count elements gives it: 1 when some element owns
// something, 0 when none does, -1 when the look is not split (a job is
// pending, there are no workers, a worker asks, a scalar function would not
// split the block, a slot's share is below SCANSLICE elements, or the
// workers sleep rather than spin and the block is below SCANASLEEP).
constexpr uint32_t SCANSLICE = 1024;
constexpr uint32_t SCANASLEEP = 1u << 17;
int splitownerscan(const element* data, uint32_t count);

// The generator seed that SEED takes from its operand: the low 32 bits,
// unsigned, of the integer or of the real times 1e6 truncated.
uint32_t seedof(const space& value);

// Start-up and exit (called by main): the per-slot arrays (worker records,
// semaphores, permanent scratch blocks, private stacks), the threads of
// slots 1 .. slots-1, and at exit the end and join of every thread that was
// started. makeslots sets `cpus` and `processors` to slots; startcoprocessors
// sets both to the slots running, slot 0 included, and returns that number.
// endcoprocessors may be called more than once (ENDPROCESS, then the exit);
// jobs after it are cut for the interpreter thread alone. releaseslots frees
// the per-slot arrays after the exit report and leaves one slot.
void makeslots(uint32_t slots);
uint32_t startcoprocessors();
void endcoprocessors();
void releaseslots();
uint32_t runningslots();  // slots with a running thread, slot 0 included
