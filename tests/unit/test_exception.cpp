// The reporter: layouts and streams, the marks it sets, the unwinds, and
// the signal machinery (noted interrupts, caught faults, worker threads).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "tavrin/exception.h"
#include "tavrin/instructions.h"
#include "tavrin/space.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

constexpr int NOUNWIND = 1;  // no status is positive

struct outcome {
    std::string out, err;
    int status = NOUNWIND;
};

// Runs the call with both streams captured and turns an unwind into a status, so a test can
// compare what was printed as well as how the call ended. A normal return leaves status at
// NOUNWIND. Only unwinding is caught: another exception would pass through with the capture still
// on.
template <class F> outcome captured(F call) {
    outcome o;
    CaptureStdout();
    CaptureStderr();
    try {
        call();
    } catch (const unwinding& u) {
        o.status = u.status;
    }
    o.err = GetCapturedStderr();
    o.out = GetCapturedStdout();
    return o;
}

class Reporter : public testing::Test {
protected:
    // The marks are globals that outlast a test, so each test starts by clearing them. The cell
    // and the value are what the layouts print: add gives the "ADD" of the instruction text, and
    // value the " 5" under "Top of stack:".
    void SetUp() override {
        clearmarks();
        add.rank = RANK_OPERATOR;
        add.flags = ISOPERATOR;
        add.opcode = ADD;
        value = makeinteger(5);
        top = &value;
    }
    void TearDown() override { drop(value.data_pointer); }
    static void clearmarks() {
        A_Problem = 0;
        stepping = 0;
        endprocess = 0;
        PrintOut = 0;
        violations = 0;
    }

    space add{};
    space value{};
    space* top = nullptr;
};

const std::string message17 = "\n17 - dyadic function arguments are not conformable.\n\n";
const std::string instruction = "Instruction:\n . OPERATOR:\t\tADD";

// One report and the marks it must leave. The rows differ in one input at a time: the top of the
// stack is shown only when A_Problem was already 1 and a top is given, the instruction only when a
// cell is given. Code 27 shows neither, though it gets both, and sets A_Problem itself. The codes
// 0 and -204 leave stepping at 0, where the errors set it to 1.
struct layout_case {
    const char* what;
    int code;
    bool withcell, withtop;
    int problem;  // A_Problem before the report
    std::string err;
    int problemafter;
    unsigned char steps;
};

TEST_F(Reporter, ErrorAndWarningLayouts) {
    const layout_case cases[] = {
        {"greeting warning", 0, true, true, 0, "\n--- Hello. (0) ---", 0, 0},
        {"warning", -204, true, true, 1,
         "\n PARALLEL will cap the number of processors/threads to this amount", 1, 0},
        {"error with cell", 17, true, true, 0, message17 + instruction, 0, 1},
        {"error without cell", 17, false, true, 0, message17, 0, 1},
        {"bad top shown", 17, true, true, 1, message17 + instruction + "Top of stack:\n 5", 1, 1},
        {"bad top, no top given", 17, true, false, 1, message17 + instruction, 1, 1},
        {"out of storage", 27, true, true, 0, "\n27 - out of main storage.\n", 1, 1},
        {"two-line text", 700, false, false, 0,
         "\n700 - Warning: INPUT returned more than 1 result on stack.\n      Discarding all but "
         "the last (topmost) element.\n\n",
         0, 1},
    };
    for (const layout_case& c : cases) {
        // A mark left by one row would change the layout of the next, so they are cleared for each
        // row and not only in SetUp.
        clearmarks();
        A_Problem = c.problem;
        outcome o = captured([&] { exception(c.code, c.withtop ? &top : nullptr, c.withcell ? &add : nullptr); });
        EXPECT_EQ(o.err, c.err) << c.what;
        EXPECT_EQ(o.out, "") << c.what;
        EXPECT_EQ(o.status, NOUNWIND) << c.what;
        EXPECT_EQ(A_Problem, c.problemafter) << c.what;
        EXPECT_EQ(stepping.load(), c.steps) << c.what;
        EXPECT_EQ(PrintOut, 0) << c.what;
        // The reporter gets the address of top and could move it; the operands must still be there
        // after a report.
        EXPECT_EQ(top, &value) << c.what;
    }
}

// Code 999 is positive like the errors, but it prints nothing, leaves stepping at 0 and unwinds
// with -1. The endprocess mark tells this end from the out of storage jump, which unwinds with the
// same status.
TEST_F(Reporter, EndOfProcessingUnwindsSilently) {
    outcome o = captured([&] { exception(999, &top, &add); });
    EXPECT_EQ(o.status, -1);
    EXPECT_EQ(endprocess, 1);
    EXPECT_EQ(o.out + o.err, "");
    EXPECT_EQ(stepping.load(), 0);
}

// The text is that of code 27 in the layouts, but there exception() returns to its caller, while
// this entry unwinds.
TEST_F(Reporter, OutOfStorageJump) {
    outcome o = captured([] { exceptionjump(); });
    EXPECT_EQ(o.status, -1);
    EXPECT_EQ(o.err, "\n27 - out of main storage.\n");
    EXPECT_EQ(A_Problem, 1);
}

// A signal n travels as the status -1000 - n. Interrupts are written to stdout and set A_Problem;
// faults are written to stderr and leave it alone. Only SIGSEGV and SIGBUS add to violations.
struct signal_case {
    int n;
    bool printing;
    std::string out, err;
    int problem;
    int16_t violationsafter;
};

TEST_F(Reporter, SignalStatusesReportAndUnwind) {
    const signal_case cases[] = {
        {SIGINT, false, "\n** User interrupt. **\n", "", 1, 0},
        {SIGQUIT, false, "\n** User interrupt. **\n", "", 1, 0},
        {SIGINT, true, "\n\n** User interrupt. **\n", "", 1, 0},  // a fresh line mid-print
        {SIGFPE, false, "", "\nFloating point exception.\n", 0, 0},
        {SIGSEGV, false, "", "\nSEGMENTATION VIOLATION\n", 0, 1},
        {SIGBUS, false, "", "\nSEGMENTATION VIOLATION\n", 0, 1},
        {SIGHUP, false, "", "\nUNKNOWN SIGNAL CAUGHT\n", 0, 0},
    };
    for (const signal_case& c : cases) {
        clearmarks();
        PrintOut = c.printing;
        outcome o = captured([&] { exception(-1000 - c.n, &top, &add); });
        EXPECT_EQ(o.status, -1000 - c.n) << c.n;
        EXPECT_EQ(o.out, c.out) << c.n;
        EXPECT_EQ(o.err, c.err) << c.n;
        EXPECT_EQ(A_Problem, c.problem) << c.n;
        EXPECT_EQ(violations, c.violationsafter) << c.n;
    }
}

// With violations at 2 the next fault is the third, which exits instead of unwinding. An exit code
// keeps only the low eight bits of the status: where SIGSEGV is 11, -1011 & 0xff gives 13.
TEST_F(Reporter, ThirdSegmentationFaultEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            violations = 2;
            exception(-1000 - SIGSEGV, nullptr, nullptr);
        },
        testing::ExitedWithCode((-1000 - SIGSEGV) & 0xff),
        "SEGMENTATION VIOLATION\n\n--- SERIOUS INTERNAL ERROR ---\n--- PROCESSING STOPPED --- \n");
    EXPECT_EXIT(
        {
            violations = 2;
            exception(-1000 - SIGBUS, nullptr, nullptr);
        },
        testing::ExitedWithCode((-1000 - SIGBUS) & 0xff), "PROCESSING STOPPED");
}

TEST_F(Reporter, InterruptIsNotedThenPolled) {
    executionsignals();
    // The poll before the raise shows that no earlier interrupt is pending. raise() returns after
    // the handler has run, so the interrupt is noted by the time the capture ends.
    outcome quiet = captured([] {
        pollsignals();
        raise(SIGINT);
    });
    EXPECT_EQ(quiet.status, NOUNWIND);  // the handler itself neither reports nor unwinds
    EXPECT_EQ(quiet.out + quiet.err, "");
    outcome o = captured([] { pollsignals(); });
    EXPECT_EQ(o.status, -1000 - SIGINT);
    EXPECT_EQ(o.out, "\n** User interrupt. **\n");
    EXPECT_EQ(A_Problem, 1);
    outcome again = captured([] { pollsignals(); });
    EXPECT_EQ(again.status, NOUNWIND);  // reported once
}

TEST_F(Reporter, InterruptIsIgnoredWhileTranslating) {
    executionsignals();
    raise(SIGQUIT);  // noted before the translation began: dropped
    translationsignals();
    raise(SIGINT);
    outcome o = captured([] { pollsignals(); });
    EXPECT_EQ(o.status, NOUNWIND);
    EXPECT_EQ(o.out + o.err, "");
    // Signal handling belongs to the process and not to the fixture, so the execution handlers are
    // put back for the tests that follow.
    executionsignals();
}

// A real fault at a trapping instruction unwinds like an error, and the
// handler is ready for the next one.
TEST_F(Reporter, SegmentationFaultUnwinds) {
    executionsignals();
    long page = sysconf(_SC_PAGESIZE);
    void* area = mmap(nullptr, page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    // The page allows no access, so a read of it faults; volatile keeps the compiler from dropping
    // a read whose result is unused.
    volatile int* forbidden = static_cast<volatile int*>(area);
    // The marks are not cleared between rounds, so violations counts 1, then 2. A third round
    // would end the process.
    for (int16_t round = 1; round <= 2; round++) {
        outcome o = captured([&] { (void)*forbidden; });
        EXPECT_EQ(o.status, -1000 - SIGSEGV);
        EXPECT_EQ(o.err, "\nSEGMENTATION VIOLATION\n");
        EXPECT_EQ(violations, round);
    }
    munmap(area, page);
}

#if defined(__x86_64__) || defined(__i386__)
// Both are volatile so that the division is neither worked out at compile time nor dropped as
// unused. The test is kept to x86 because integer division by zero traps there, while some other
// processors just give a result.
volatile int zero = 0;
volatile int sink = 0;

// Integer division by zero traps here; the sanitizer must not catch it first.
__attribute__((noinline, no_sanitize("undefined"))) int quotient(int a, int b) { return a / b; }

TEST_F(Reporter, DivisionTrapUnwinds) {
    executionsignals();
    outcome o = captured([] { sink = quotient(1, zero); });
    EXPECT_EQ(o.status, -1000 - SIGFPE);
    EXPECT_EQ(o.err, "\nFloating point exception.\n");
    EXPECT_EQ(violations, 0);
}
#endif

// A fault where no exception may pass (a destructor, a routine declared not
// to throw) cannot be carried to the recovery point: processing stops.
__attribute__((noinline)) void touch(volatile int* p) noexcept { (void)*p; }

TEST_F(Reporter, FaultInNoexceptCodeEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Here the first fault already ends the process, with no count of violations reached
    // beforehand.
    EXPECT_EXIT(
        {
            executionsignals();
            void* area = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            touch(static_cast<volatile int*>(area));
        },
        testing::ExitedWithCode((-1000 - SIGSEGV) & 0xff),
        "SEGMENTATION VIOLATION\n\n--- SERIOUS INTERNAL ERROR ---");
}

// A worker reports the message and the cell, and leaves the interpreter's
// marks and its stack alone: it never unwinds.
TEST_F(Reporter, WorkerKeepsItsFirstErrorWithoutUnwinding) {
    // On the interpreter's thread this mark would add the top of the stack to the report.
    A_Problem = 1;
    int first = -1, after = -1;
    outcome o = captured([&] {
        // None of these calls may unwind, since an exception that leaves a thread's function
        // terminates the program. The first code, 17, is kept against the later ones, and
        // workererror() clears it as it hands it over, so the second call gives 0.
        std::thread worker([&] {
            exception(17, &top, &add);
            exception(27, &top, &add);
            exception(-1000 - SIGINT, &top, &add);
            exception(999, &top, &add);
            pollsignals();
            first = workererror();
            after = workererror();
        });
        worker.join();
    });
    EXPECT_EQ(o.status, NOUNWIND);
    EXPECT_EQ(o.err, "") << "the join reports it";
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(first, 17);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(endprocess, 0);
    A_Problem = 0;
    // Code 27 sets A_Problem when the interpreter's own thread reports it; from a worker it must
    // stay 0.
    captured([&] { std::thread([&] { exception(27, nullptr, nullptr); }).join(); });
    EXPECT_EQ(A_Problem, 0);
}

TEST_F(Reporter, FaultOnWorkerEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            executionsignals();
            std::thread([] { raise(SIGSEGV); }).join();
        },
        testing::ExitedWithCode((-1000 - SIGSEGV) & 0xff),
        "SEGMENTATION VIOLATION\n\n--- SERIOUS INTERNAL ERROR ---");
}

}  // namespace
