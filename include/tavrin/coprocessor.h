// The vector coprocessors: the job record, the worker records, slicing and
// the deferred join.
#pragma once

#include <atomic>
#include <cstdint>

#include "tavrin/space.h"

struct coprocessor_record {
    space* instruction = nullptr;  // job: the instruction; none = nothing to do
    space* operand = nullptr;
    int64_t copy = 0;
    uint64_t scalar_side = 0;
    uint64_t combined = 0;
    uint64_t kinds = 0;
    uint16_t form = 0;
    uint64_t count = 0;
    void* parameters = nullptr;  // counted parameter block (INTERVAL), dropped by the join
    element* scalar_data = nullptr;
    element* source_data = nullptr;
    element* result_data = nullptr;
    space parked{};  // worker record 0: the operand parked by the last dyadic hand-off
    space* quads = nullptr;
    std::atomic<double> current_flops{0.0};
    double total_flops = 0.0;
    unsigned char request = 0;
    unsigned char done = 1;
    std::atomic<unsigned char> busy{0};
};

extern coprocessor_record to_coprocessors;
extern coprocessor_record* from_coprocessor;  // one per slot, slot 0 the interpreter thread

// Adds floating-point operations to slot 0's running count, from any thread.
inline void addflops0(double weight) {
    from_coprocessor[0].current_flops.fetch_add(weight, std::memory_order_relaxed);
}

// Slices: slot i works on LOWER(n, p, i) .. UPPER(n, p, i); slot 0 from 0.
uint32_t UPPER(uint32_t n, uint32_t p, uint32_t i);
uint32_t LOWER(uint32_t n, uint32_t p, uint32_t i);

// Joins the pending job, if any.
void wait_for_coprocessors();

// Start-up and exit (called by main): the per-slot arrays (worker records,
// semaphores, permanent scratch blocks), the threads of slots 1 .. slots-1,
// and at exit the end and join of every thread that was started.
void makeslots(uint32_t slots);
uint32_t startcoprocessors();  // returns the slots running, slot 0 included
void endcoprocessors();
