// PARALLEL and SERIAL: the active slots and the threshold of the hand-off.
#include <algorithm>
#include <cstdio>

#include "tavrin/coprocessor.h"
#include "tavrin/exception.h"
#include "tavrin/globals.h"
#include "tavrin/handlers.h"

static bool singleinteger(const space& s) {
    return (s.flags & SCALARLIKE) && (s.flags & HASINTEGER);
}

// The slot count, capped at the slots whose threads are running.
flow parallel_instruction(activation&, space* cell) {
    if (!singleinteger(*sp)) return errorexit(202, cell);
    int32_t asked = static_cast<int32_t>(sp->data_pointer[0].value.integer);
    uint32_t slots = asked <= 0 ? 1 : static_cast<uint32_t>(asked);
    uint32_t started = runningslots();
    if (slots > started) {
        std::fprintf(stderr, "WARNING: 204 - requested more than started processors (%ld):",
                     static_cast<long>(started));
        exception(204, &sp, cell);
        slots = started;
    }
    processors = slots;
    popvalue();
    return NEXT;
}

// The threshold, never below the active slots. A call that the new
// threshold keeps serial must not read what workers still write.
flow serial_instruction(activation&, space* cell) {
    if (!singleinteger(*sp)) return errorexit(203, cell);
    if (processors > 1) wait_for_coprocessors();
    uint32_t threshold = static_cast<uint32_t>(sp->data_pointer[0].value.integer);
    MIN_PARALLEL = std::max(threshold, processors);
    popvalue();
    return NEXT;
}
