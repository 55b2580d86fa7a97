// What the job side (coprocessor) and the worker side (vector_coprocessor)
// of the coprocessors share: the hand-off between them and the owner scan.
#pragma once

#include <atomic>
#include <cstdint>

#include "tavrin/space.h"

// The hand-off (handoff.cpp). The interpreter thread posts the job record
// (or the owner scan) by one store of a post, which holds a sequence number
// and the slots it is for; it wakes by its semaphore only a worker that went
// to sleep. A worker answers a post by storing its sequence number. Both
// sides wait a short while by spinning on the other's store before they
// sleep on a semaphore, so that work that follows work is handed over in
// microseconds, and an idle interpreter uses no processor.
using post = uint64_t;

// The per-slot semaphores and signals, made with the slots and freed with
// them; resethandoff starts them afresh before any worker thread runs.
void makehandoff(uint32_t slots);
void releasehandoff(uint32_t slots);
void resethandoff(uint32_t slots);

// Interpreter thread: posts the record to slots 1 .. slots-1, and waits
// until every one of them answered the last post.
void postslots(uint32_t slots);
void awaitanswers(uint32_t slots);

// Whether workers spin for posts, so that a hand-off costs microseconds
// rather than the wakes of sleepers.
bool handoffcheap();

// Worker: waits for the first post after `seen` that is for its slot (seen
// is 0 before the first), and answers the post it carried out.
post awaitpost(uint32_t slot, post seen);
void answer(uint32_t slot, post done);

// The owner scan the workers take part in; none while `data` is null.
struct ownerscan {
    const element* data = nullptr;
    uint32_t count = 0;
    uint32_t slots = 0;
    int64_t threshold = 0;  // the MIN_PARALLEL it is cut with
    std::atomic<bool> owners{false};
};
extern ownerscan scanning;
// Looks at the slot's share of the scanned block.
void scanslice(uint32_t slot);

// The worker loop of one slot; returns after ENDPROCESS.
void vector_coprocessor(uint32_t slot);
