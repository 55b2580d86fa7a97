// What the job side (coprocessor) and the worker side (vector_coprocessor)
// of the coprocessors share: the two semaphores of each worker slot.
#pragma once

#include <semaphore.h>

#include <cstdint>

#include "tavrin/space.h"

extern sem_t* coprocess;    // start, one per slot (slot 0 unused)
extern sem_t* mainprocess;  // finish

// Waits on a semaphore, through interruptions.
void semwait(sem_t* semaphore);

// The worker loop of one slot; returns after ENDPROCESS.
void vector_coprocessor(uint32_t slot);
