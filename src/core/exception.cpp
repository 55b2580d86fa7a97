// The reporter of errors, warnings and signals.
#include "tavrin/exception.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>

#include "tavrin/messages.h"
#include "tavrin/printer.h"
#include "tavrin/space.h"

int32_t A_Problem = 0;
std::atomic<int> notedsignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may store it");
std::atomic<unsigned char> stepping{0};
std::atomic<uint64_t> errorreports{0};
std::atomic<int> lastreported{0};
unsigned char endprocess = 0;
unsigned char PrintOut = 0;
int16_t violations = 0;

const char* signaltext(int n) {
    switch (n) {
    case SIGFPE:
        return "\nFloating point exception.\n";
    case SIGBUS:
    case SIGSEGV:
        return "\nSEGMENTATION VIOLATION\n";
    default:
        return "\nUNKNOWN SIGNAL CAUGHT\n";
    }
}

namespace {

// Static initialisation runs on the main thread, which is the interpreter's.
const pthread_t interpreter = pthread_self();

bool oninterpreter() { return pthread_equal(pthread_self(), interpreter); }


// Keeps the lines of one report together when workers report too. The
// printer may itself report (out of storage) while the lock is held.
std::recursive_mutex reportlock;

// Signal reports go straight to the descriptor: a fault may strike inside
// stdio. Standard error is unbuffered, so the order of lines is kept.
void say(const char* text) {
    ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
    (void)written;
}

[[noreturn]] void stopprocessing(int status) {
    static volatile sig_atomic_t stopping = 0;
    if (!stopping) {  // a fault while flushing must not loop back here
        stopping = 1;
        say("\n--- SERIOUS INTERNAL ERROR ---\n--- PROCESSING STOPPED --- \n");
        std::fflush(stdout);
    }
    _exit(status);
}

void signalreport(int n) {
    if (n == SIGINT || n == SIGQUIT) {
        if (PrintOut) std::fputc('\n', stdout);
        std::fputs("\n** User interrupt. **\n", stdout);
        A_Problem = 1;
        return;
    }
    say(signaltext(n));
    if ((n == SIGBUS || n == SIGSEGV) && ++violations > 2) stopprocessing(-1000 - n);
}

// Errors are reported on the interpreter thread only (a worker's at the join).
void errorreport(int code, space** top, const space* cell) {
    std::lock_guard<std::recursive_mutex> hold(reportlock);
    stepping.store(1, std::memory_order_relaxed);
    errorreports.fetch_add(1, std::memory_order_relaxed);
    lastreported.store(code, std::memory_order_relaxed);
    std::fprintf(stderr, "\n%s\n", errors(code));
    if (code == 27) {  // printing the cell could need the storage that ran out
        A_Problem = 1;
        return;
    }
    std::fputc('\n', stderr);
    if (cell) {
        std::fputs("Instruction:\n", stderr);
        dump(stderr, "", *cell);
    }
    if (top && *top && A_Problem) {
        std::fputs("Top of stack:\n", stderr);
        dump(stderr, "", **top);
    }
}

void warning(int code) {
    std::lock_guard<std::recursive_mutex> hold(reportlock);
    std::fprintf(stderr, "\n%s", errors(-code));
}

void notesignal(int n) { notedsignal.store(n, std::memory_order_relaxed); }

void faulthandler(int n) {
    if (!oninterpreter()) {  // no recovery point on this thread
        say(signaltext(n));
        stopprocessing(-1000 - n);
    }
    signalexception(n);
}

std::terminate_handler previousterminate = nullptr;

// A fault where no exception may pass (a destructor, a routine declared not
// to throw) cannot be carried to the recovery point: processing stops.
[[noreturn]] void faultterminate() {
    try {
        if (std::exception_ptr inflight = std::current_exception()) std::rethrow_exception(inflight);
    } catch (const unwinding& u) {
        if (u.status <= -1000) stopprocessing(u.status);
    } catch (...) {
    }
    if (previousterminate) previousterminate();
    std::abort();
}

// Big enough for the unwinder and the report, even after a stack overflow.
constexpr size_t FAULTSTACK = 256 * 1024;

void armfaults() {
    static bool armed = false;
    alignas(16) static char area[FAULTSTACK];
    if (armed) return;
    armed = true;
    stack_t alternate{};
    alternate.ss_sp = area;
    alternate.ss_size = sizeof area;
    sigaltstack(&alternate, nullptr);  // without it, only an overflow goes unreported
    previousterminate = std::set_terminate(faultterminate);
}

void install(int n, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(n, &action, nullptr);
}

// A fault handler is left by a throw, not by a return: it must not stay
// blocked, or the next fault would kill the process.
constexpr int FAULTFLAGS = SA_ONSTACK | SA_NODEFER;

}  // namespace

void unwind(int status) { throw unwinding{status, status != -1}; }

void abandonsentence() { throw unwinding{-1, true}; }

// The first error of the job a worker thread is running.
constinit thread_local int firsterror = 0;

int workererror() {
    int code = firsterror;
    firsterror = 0;
    return code;
}

void exception(int code, space** top, const space* cell) {
    bool interpreterthread = oninterpreter();
    if (code <= -1000 || code == 999) {
        if (!interpreterthread) return;  // only the interpreter ends a sentence
        if (code == 999) {
            endprocess = 1;
            abandonsentence();
        }
        signalreport(-1000 - code);
        unwind(code);
    }
    if (code <= 0)
        warning(code);
    else if (!interpreterthread)
        firsterror = firsterror ? firsterror : code;
    else
        errorreport(code, top, cell);
}

void refuse(int code, space** top, const space* cell) {
    exception(code, top, cell);
    unwind(-1);
}

void signalexception(int n) { exception(-1000 - n, nullptr, nullptr); }

void exceptionjump() {
    exception(27, nullptr, nullptr);
    abandonsentence();
}

void translationsignals() {
    armfaults();
    install(SIGINT, SIG_IGN, 0);
    install(SIGQUIT, SIG_IGN, 0);
    notedsignal.store(0, std::memory_order_relaxed);  // ignored while translating
    install(SIGSEGV, faulthandler, FAULTFLAGS);
    install(SIGBUS, SIG_DFL, 0);
}

void executionsignals() {
    armfaults();
    // SA_RESTART: a read from the terminal (INPUT) goes on, and the
    // interrupt is acted on at the next cell.
    install(SIGINT, notesignal, SA_RESTART);
    install(SIGQUIT, notesignal, SA_RESTART);
    install(SIGBUS, faulthandler, FAULTFLAGS);
    install(SIGSEGV, faulthandler, FAULTFLAGS);
    install(SIGFPE, faulthandler, FAULTFLAGS);
}

void actonsignal() {
    if (notedsignal.load(std::memory_order_relaxed) == 0 || !oninterpreter()) return;
    signalexception(notedsignal.exchange(0, std::memory_order_relaxed));
}
