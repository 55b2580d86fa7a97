// The reporter of errors, warnings and signals, and the unwind to the
// recovery point.
#pragma once

#include <atomic>
#include <cstdint>

struct space;

// The unwind to the recovery point is a C++ exception of this type. The
// recovery point is the innermost handler armed by a top-level activation
// or by a translation; nested activations release what they own on the way.
struct unwinding {
    int status;  // -1 for errors and the end of processing, -1000 - n for signal n
};
[[noreturn]] void unwind(int status);

// Reports a message, a warning (code 0 down to -999) or a signal status
// (-1000 - n). Returns for errors and warnings; unwinds for signal statuses
// and for 999. `top` is the address of the caller's stack-top variable.
void exception(int code, space** top, const space* cell);
// The handler for caught signals: reports -1000 - n and unwinds.
void signalexception(int n);
// Out of storage: reports 27 without top or cell and unwinds.
[[noreturn]] void exceptionjump();
void ignoresignal();

// Signal sets: while a sentence is translated, and while it runs.
void translationsignals();
void executionsignals();
// Interrupt and quit are noted by their handler and acted on by the
// interpreter between cells (see `pollsignals`), never inside a handler.
void pollsignals();

// Marks consulted after a report.
extern int32_t A_Problem;                 // the top value may be bad
extern std::atomic<unsigned char> stepping;  // set by every error report
extern unsigned char endprocess;          // processing is to end
extern unsigned char PrintOut;            // a value is being printed for display
extern int16_t violations;                // bus errors and segmentation faults so far
