// What the job side (coprocessor) and the worker side (vector_coprocessor)
// of the coprocessors share: the two semaphores of each worker slot.
#pragma once

#include <semaphore.h>

#include <atomic>
#include <cstdint>

#include "tavrin/space.h"

extern sem_t* coprocess;    // start, one per slot (slot 0 unused)
extern sem_t* mainprocess;  // finish

// The owner scan the workers take part in; none while `data` is null.
struct ownerscan {
    const element* data = nullptr;
    uint32_t count = 0;
    uint32_t slots = 0;
    std::atomic<bool> owners{false};
};
extern ownerscan scanning;
// Looks at the slot's share of the scanned block.
void scanslice(uint32_t slot);

// Waits on a semaphore, through interruptions.
void semwait(sem_t* semaphore);

// The worker loop of one slot; returns after ENDPROCESS.
void vector_coprocessor(uint32_t slot);
