// The reporter of errors, warnings and signals, and the unwind to the
// recovery point.
//
// Signals. Interrupt and quit are asynchronous: their handler only notes the
// signal, and `pollsignals`, called by the interpreter between cells and in
// long loops, reports it and unwinds on the interpreter thread, where no
// lock or allocator can be held half-way. Bus errors, segmentation faults
// and floating-point exceptions are synchronous: the code is compiled with
// -fnon-call-exceptions, so their handler (on an alternate signal stack, so
// that even a stack overflow is reported) reports with write(2) and throws the
// `unwinding` from the faulting instruction; destructors and lock guards run
// on the way, as for any error. Where that throw cannot travel (a fault on a
// worker thread, which has no recovery point, or where no exception may
// pass, as in a destructor) the fault is reported and processing stops, as
// after the third fault on the interpreter thread.
#pragma once

#include <atomic>
#include <cstdint>

struct space;

// An unwind is a C++ exception of this type; what it passes releases what
// it owns on the way. A refusal's unwind ends what its instruction's error
// ends: the machine catches it at the instruction, and ends there only the
// activation it runs in, unless the instruction list says that the
// instruction's errors abandon the sentence (`abandons`, instructions.h).
// Out of storage, a signal, the end of processing and a failed split job
// abandon the sentence wherever they strike. What abandons the sentence
// unwinds to the recovery point, the innermost handler armed by a
// top-level activation or by a translation.
struct unwinding {
    int status;     // -1 for errors and the end of processing, -1000 - n for signal n
    bool sentence;  // it abandons the sentence
};
// A refusal's unwind (status -1) or a signal's, which abandons the sentence.
[[noreturn]] void unwind(int status);
// The unwind that abandons the sentence, whatever instruction it leaves.
[[noreturn]] void abandonsentence();

// Reports a message, a warning (code 0 down to -999) or a signal status
// (-1000 - n). Returns for errors and warnings; unwinds for signal statuses
// and for 999. `top` is the address of the caller's stack-top variable.
// On a worker thread an error is not printed: the thread keeps the first
// one for the join to report once for the whole job; warnings are printed.
// There it always returns.
void exception(int code, space** top, const space* cell);
// Reports `code` as exception does, then unwinds as a refusal (status -1):
// the one way to report an error and leave.
[[noreturn]] void refuse(int code, space** top, const space* cell);
// The first error the calling worker thread met since the last call, or 0.
int workererror();
// Reports the signal status -1000 - n and unwinds.
void signalexception(int n);
// What the report of a fault by signal n says (on standard error).
const char* signaltext(int n);
// Out of storage: reports 27 without top or cell and unwinds.
[[noreturn]] void exceptionjump();

// Signal sets, installed by the interpreter thread: while a sentence is
// translated, and while it runs.
void translationsignals();
void executionsignals();
// The interrupt or quit that its handler noted, 0 when none is pending.
extern std::atomic<int> notedsignal;
// Whether an interrupt or quit is noted and not yet acted on, on any thread:
// long loops stop on it, and the interpreter acts on it once the workers of
// the job have stopped too.
inline bool signalnoted() { return notedsignal.load(std::memory_order_relaxed) != 0; }
// Acts on the interrupt or quit noted (interpreter thread only; elsewhere it
// does nothing).
void actonsignal();
// Acts on an interrupt or quit noted since the last call, as actonsignal.
inline void pollsignals() {
    if (signalnoted()) actonsignal();
}
// Long element loops run in chunks of SLICECHUNK elements and look for an
// interrupt between two, on every thread, so that it takes effect within a
// chunk's time.
constexpr uint32_t SLICECHUNK = 1u << 14;
inline uint32_t chunkend(uint32_t i, uint32_t end) {
    return end - i > SLICECHUNK ? i + SLICECHUNK : end;
}

// Marks consulted after a report.
extern int32_t A_Problem;                 // the top value may be bad
extern std::atomic<unsigned char> stepping;  // set by every error report
extern std::atomic<uint64_t> errorreports;    // error reports made so far
extern std::atomic<int> lastreported;         // the code of the last of them
extern unsigned char endprocess;          // processing is to end
extern unsigned char PrintOut;            // a value is being printed for display
extern int16_t violations;                // bus errors and segmentation faults so far
