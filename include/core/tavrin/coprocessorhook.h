// What the runtime core asks of the coprocessors, which lie above it: where
// floating-point operations are counted, and the owner scan that the idle
// workers share. The coprocessors install it before main; a program without
// them counts in one record and splits no scan.
#pragma once

#include <atomic>
#include <cstdint>

#include "tavrin/space.h"

struct coprocessorhook {
    std::atomic<double>* slotzeroflops;      // slot 0's running count
    std::atomic<double>& (*threadflops)();  // the running thread's
    int (*ownerscan)(const element* data, uint32_t count);  // as splitownerscan
};
extern coprocessorhook coprocessing;

// Slot 0's running flop count. The polar and cartesian kernels add to it from
// any thread.
inline void addflops0(double weight) {
    coprocessing.slotzeroflops->fetch_add(weight, std::memory_order_relaxed);
}
