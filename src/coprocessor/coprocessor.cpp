// The job record, the worker records, slicing and the deferred join.
#include "tavrin/coprocessor.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "coprocessor_slots.h"
#include "tavrin/exception.h"
#include "tavrin/instructions.h"
#include "tavrin/refderef.h"

coprocessor_record to_coprocessors;

// Before the slots are made there is one: the interpreter thread, with a
// scratch block that needs no allocation.
struct permanent_cell {
    block_header header;
    element cell;
};
static permanent_cell first_scratch{{-1, sizeof(element)}, {}};
static element* single_scratch[1] = {&first_scratch.cell};
static coprocessor_record single_slot[1];

coprocessor_record* from_coprocessor = single_slot;
element** scalaricus = single_scratch;
constinit thread_local uint32_t thisslot = 0;

// The core counts in the slot records and splits its owner scans here, from
// before main on: whatever counts, the slots made or not, finds the records.
static std::atomic<double>& threadflops() { return from_coprocessor[thisslot].current_flops; }
static void installhook() {
    coprocessing = {&from_coprocessor[0].current_flops, threadflops, splitownerscan};
}
[[maybe_unused]] static const bool installed = (installhook(), true);

// A worker's nested pairs take two spaces per level of nesting, above the
// place its slice starts from.
static constexpr uint32_t WORKERSTACK = 2 * MAXNESTING + 1;
static space** privatestacks = nullptr;

static uint32_t slotcount = 1;  // slots made
static uint32_t running = 1;    // slots with a running thread, slot 0 included
static std::vector<std::thread> threads;
bool jobposted = false;

space* nestinglimit() {
    if (thisslot == 0) return &stack[STACKSIZE + STACKHEADROOM];
    return privatestacks[thisslot] + WORKERSTACK - 1;
}

space* nestingbase() { return privatestacks[thisslot]; }

// ------------------------------------------------------------------ slicing
uint32_t slicestart(uint32_t n, uint32_t p, uint32_t i, int64_t threshold) {
    if (i == 0) return 0;
    if (i >= p) return n;
    double q = static_cast<double>(n) / p;
    double start;
    if (p > 2 && q > static_cast<double>(threshold)) {
        // Slot 0 keeps a small fixed share so that it returns early.
        double s = std::trunc((static_cast<double>(n) - threshold) / (p - 1) + 0.25);
        start = static_cast<double>(threshold) - 1 + (i - 1) * s;
    } else {
        start = i * std::trunc(q + 0.25);
    }
    if (start <= 0) return 0;
    if (start >= n) return n;
    return static_cast<uint32_t>(start);
}

uint32_t LOWER(uint32_t n, uint32_t p, uint32_t i) { return slicestart(n, p, i, MIN_PARALLEL); }

uint32_t UPPER(uint32_t n, uint32_t p, uint32_t i) {
    return slicestart(n, p, i + 1, MIN_PARALLEL) - 1;
}

// --------------------------------------------------------------- the job
static void clearjob() {
    space* keep = to_coprocessors.quads;
    to_coprocessors.~coprocessor_record();
    new (&to_coprocessors) coprocessor_record();
    to_coprocessors.quads = keep;
}

coprocessor_record& newjob() {
    wait_for_coprocessors();
    clearjob();
    to_coprocessors.slots = std::min(processors, running);  // only threads that run are posted
    to_coprocessors.threshold = MIN_PARALLEL;
    return to_coprocessors;
}

void postjob() {
    postslots(to_coprocessors.slots);
    jobposted = true;
}

// The workers' kinds, and the depth their subarrays give a dyadic result:
// the main slice left the depth of its own, a simple value's when it wrote
// none.
static void mergekinds(const coprocessor_record& job, uint64_t merged, uint32_t deepest) {
    uint16_t type = Types[job.function];
    if (!job.operand || (type != SCALAR1 && type != SCALAR2)) return;
    space* result = job.operand;
    // a result moved before the join must not pass its kinds to whatever
    // took its slot
    if (job.result_data && result->data_pointer != job.result_data) return;
    result->flags = complexedrule(result->flags | static_cast<uint32_t>(merged), result->elements);
    if (job.dyadic && (merged & STRUCTURED))
        result->depth = static_cast<int16_t>(std::max<int64_t>(result->depth, int64_t{deepest} + 1));
}

// A failed job leaves the stack as a failed serial call does: the values
// pushed since go, which a serial run never reaches, so that its result is
// the top that an interrupt discards. One that wrote a new block (every job
// that can fail but for an interrupt) also puts the operands back in their
// slots, and the new block goes.
static bool restoreoperands(coprocessor_record& job) {
    space* slot = job.operand;
    bool dyadic = job.entry[1].flags != 0;
    if (!slot || sp < slot || slot->data_pointer != job.result_data) return false;
    for (; sp > slot; sp--) {
        dereferencepoint(sp);
        *sp = space{};
    }
    if (job.inplace || !job.entry[0].flags) return false;
    space fresh{};
    fresh.rank = 1;
    fresh.flags = OWNSBLOCKS;
    fresh.elements = static_cast<uint32_t>(job.count);
    fresh.data_pointer = job.result_data;
    dereferencepoint(&fresh);
    slot[0] = job.entry[0];
    if (dyadic) {
        slot[1] = job.entry[1];
        sp = slot + 1;
    }
    job.parked[0] = job.parked[1] = space{};  // they are the operands' own again
    if (job.hidden) {
        dereferencepoint(&slot[job.hidden - 1]);
        if (job.hidden == 1) slot[0] = slot[1];
        slot[1] = space{};
        sp = slot;
    }
    if (dyadic && job.given.flags) {
        dereferencepoint(&slot[1]);
        slot[1] = job.given;
        job.given = space{};
    }
    return true;
}

static void releaseparked(coprocessor_record& job) {
    for (space* kept : {&job.parked[0], &job.parked[1], &job.given}) {
        space& value = *kept;
        if (value.flags == 0) continue;
        dereferencepoint(&value);
        value = space{};
    }
    if (job.parameters) drop(job.parameters);
}

// Waits for the posted workers, takes their counts and lets go of what the
// job parked; `complete` also merges their kinds into the result and reports
// the error that a serial run would have met first.
static bool collect(bool complete) {
    if (!jobposted) return false;
    jobposted = false;
    coprocessor_record& job = to_coprocessors;
    uint64_t merged = 0;
    uint32_t deepest = 0;
    bool failed = false;
    int error = 0;
    awaitanswers(job.slots);
    for (uint32_t k = job.slots; k-- > 1;) {
        coprocessor_record& worker = from_coprocessor[k];
        merged |= worker.kinds;
        deepest = std::max(deepest, worker.deepest);
        failed = failed || worker.failed;
        if (worker.error) error = worker.error;
        double flops = worker.current_flops.load(std::memory_order_relaxed);
        worker.total_flops += flops;
        InstructionTiming[job.opcode].fpops += flops;
        operations += worker.operations;
    }
    if (complete && error) exception(error, nullptr, job.instruction);
    if (complete && !(failed && restoreoperands(job))) mergekinds(job, merged, deepest);
    releaseparked(job);
    job.instruction = nullptr;
    return failed;
}

bool join_coprocessors() { return collect(true); }

void abandonjob() { collect(false); }

// A join made while an error is being handled does not unwind again: that
// sentence is being abandoned already. A failed job abandons the sentence:
// the jobs that can fail are the scalar functions' and INTERVAL's, whose
// errors do (SEED's and RANDOMISE's fail only out of storage).
void joinposted() {
    if (!join_coprocessors() || std::current_exception()) return;
    pollsignals();  // the job stopped for an interrupt
    abandonsentence();
}

// ------------------------------------------------------ start-up and exit
void makeslots(uint32_t slots) {
    releaseslots();
    if (slots < 1) slots = 1;
    from_coprocessor = new coprocessor_record[slots];
    scalaricus = new element*[slots];
    privatestacks = new space*[slots]();
    makehandoff(slots);
    for (uint32_t k = 0; k < slots; k++) {
        scalaricus[k] = newelements(1);
        makepermanent(scalaricus[k]);
        if (k > 0) privatestacks[k] = new space[WORKERSTACK];
    }
    slotcount = slots;
    running = 1;
    cpus = processors = slots;
    installhook();
}

// ---------------------------------------------------------- owner scans
ownerscan scanning;

void scanslice(uint32_t slot) {
    uint32_t n = scanning.count, p = scanning.slots;
    uint32_t lo = slicestart(n, p, slot, scanning.threshold);
    uint32_t end = slicestart(n, p, slot + 1, scanning.threshold);
    for (uint32_t i = lo; i < end; i++)
        if (ownsblocks(scanning.data[i])) {
            scanning.owners.store(true, std::memory_order_relaxed);
            return;
        }
}

// The workers are idle whenever no job is pending: the join has waited for
// every one, also while it lets go of what the job parked. A block is cut
// as a job of its length is, so that where a split call wrote it each slot
// looks at what it wrote, in its own cache.
int splitownerscan(const element* data, uint32_t count) {
    uint32_t slots = std::min(processors, running);
    if (thisslot != 0 || jobposted || slots < 2) return -1;
    if (!handsoff(count) || count / slots < SCANSLICE) return -1;
    if (!handoffcheap() && count < SCANASLEEP) return -1;
    scanning.data = data;
    scanning.count = count;
    scanning.slots = slots;
    scanning.threshold = MIN_PARALLEL;
    scanning.owners.store(false, std::memory_order_relaxed);
    postslots(slots);
    scanslice(0);
    awaitanswers(slots);
    scanning.data = nullptr;
    return scanning.owners.load(std::memory_order_relaxed) ? 1 : 0;
}

// Worker threads have the asynchronous signals blocked: they inherit the
// mask from the creating thread, so none finds them unblocked.
static void blockasyncsignals(sigset_t* previous) {
    sigset_t asynchronous;
    sigfillset(&asynchronous);
    for (int synchronous : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS})
        sigdelset(&asynchronous, synchronous);
    pthread_sigmask(SIG_BLOCK, &asynchronous, previous);
}

uint32_t startcoprocessors() {
    if (!threads.empty()) return running;
    to_coprocessors.quads = quads;
    to_coprocessors.parameters = nullptr;
    from_coprocessor[0].current_flops = 0.0;
    from_coprocessor[0].total_flops = 0.0;
    running = 1;
    if (slotcount < 2) return running;
    resethandoff(slotcount);
    sigset_t previous;
    blockasyncsignals(&previous);
    threads.reserve(slotcount - 1);
    for (uint32_t k = 1; k < slotcount; k++) {
        try {
            threads.emplace_back(vector_coprocessor, k);
        } catch (const std::system_error&) {
            break;
        }
        running = k + 1;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (running < slotcount) cpus = processors = running;
    return running;
}

uint32_t runningslots() { return running; }

void endcoprocessors() {
    join_coprocessors();
    if (threads.empty()) return;
    static space endcell{};
    endcell.rank = RANK_OPERATOR;
    endcell.flags = ISOPERATOR;
    endcell.opcode = ENDPROCESS;
    clearjob();
    to_coprocessors.instruction = &endcell;
    to_coprocessors.opcode = to_coprocessors.function = ENDPROCESS;
    // Every started thread, also those above the active count.
    postslots(running);
    for (std::thread& thread : threads) thread.join();
    threads.clear();
    running = 1;
    clearjob();
}

void releaseslots() {
    if (from_coprocessor == single_slot) return;
    endcoprocessors();
    for (uint32_t k = 0; k < slotcount; k++) {
        setcount(scalaricus[k], 1);
        dropblock(scalaricus[k]);
        if (k > 0) delete[] privatestacks[k];
    }
    releasehandoff(slotcount);
    delete[] from_coprocessor;
    delete[] scalaricus;
    delete[] privatestacks;
    from_coprocessor = single_slot;
    scalaricus = single_scratch;
    privatestacks = nullptr;
    slotcount = running = 1;
    cpus = processors = 1;
    installhook();
}
