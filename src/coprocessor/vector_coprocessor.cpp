// The worker side of the coprocessors: the loop of each worker slot and the
// dispatch of a posted job to its worker half.
#include <cmath>

#include "coprocessor_slots.h"
#include "tavrin/coprocessor.h"
#include "tavrin/exception.h"
#include "tavrin/instructions.h"
#include "tavrin/math.h"

uint32_t seedof(const space& value) {
    const element& first = value.data_pointer[0];
    if (!(value.flags & HASREAL)) return static_cast<uint32_t>(first.value.integer);
    // The low 32 bits of the truncated product, also beyond the 64-bit range.
    double whole = std::trunc(first.value.real * 1e6);
    if (!std::isfinite(whole)) return 0;
    double low = std::fmod(whole, 4294967296.0);
    if (low < 0) low += 4294967296.0;
    return static_cast<uint32_t>(low);
}

// Runs the job's worker half on slot k, or what its opcode asks; true when
// the thread is to end.
static bool dispatch(const coprocessor_record& job, coprocessor_record& self, uint32_t k) {
    space* cell = job.instruction;
    if (job.dyadic) {
        space* operand = job.operand;
        job.dyadic(&operand, cell, job.quads, k);
        return false;
    }
    if (job.random) {
        job.random(job.operand, cell, job.quads, k, &self.prng);
        return false;
    }
    if (job.monadic) {
        job.monadic(job.operand, cell, job.quads, k);
        return false;
    }
    if (cell->rank != RANK_OPERATOR) return false;
    switch (cell->opcode) {
    case SEED:
        SEED_PRNGS(k, &self.prng, seedof(*job.operand));
        return false;
    case RANDOMISE:
        SEED_PRNGS(k, &self.prng, -1);
        return false;
    case ENDPROCESS:
        return true;
    default:
        // a job of an ANSWERED opcode asks nothing of a worker but the answer
        if (factsof(cell->opcode).form != ANSWEREDFORM) exception(993, nullptr, cell);
        return false;
    }
}

// Carries out the posted job on slot k; true when the thread is to end.
static bool runjob(coprocessor_record& self, uint32_t k) {
    const coprocessor_record& job = to_coprocessors;
    self.instruction = job.instruction;
    if (!self.instruction) return false;  // nothing to do
    self.operand = job.operand;
    self.current_flops.store(0.0, std::memory_order_relaxed);
    self.operations = 0;
    self.kinds = 0;
    self.deepest = 0;
    self.failed = 0;
    bool end = false;
    try {
        end = dispatch(job, self, k);
    } catch (const unwinding&) {  // kept where it arose; the join reports it and unwinds
        self.failed = 1;
    } catch (...) {
        exception(27, nullptr, nullptr);
        self.failed = 1;
    }
    self.error = workererror();
    return end;
}

void vector_coprocessor(uint32_t slot) {
    thisslot = slot;
    coprocessor_record& self = from_coprocessor[slot];
    SEED_PRNGS(slot, &self.prng, -1);
    for (post seen = 0;;) {
        seen = awaitpost(slot, seen);
        bool end = false;
        if (scanning.data)
            scanslice(slot);
        else
            end = runjob(self, slot);
        answer(slot, seen);
        if (end) return;
    }
}
