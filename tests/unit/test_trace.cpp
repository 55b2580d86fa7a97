// TRACE, STEP and RUN in their local and global forms, and the trace line
// that the hooks print before a cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_fixtures.h"

namespace {

// Calls the TRACE, STEP and RUN handlers and the hook that prints before a cell directly, on an
// activation and cells built by hand. Three sets of flags decide what happens: the activation's
// own trace and step, the global Trace and Step, and stepping, without which the hook prints
// nothing. The flags and the value stack are shared, so a case sets what it varies before the
// call, and TearDown resets them before the block count is checked.
class Tracing : public Balanced {
  protected:
    activation act{};

    void SetUp() override {
        Balanced::SetUp();
        // The stack is empty when sp equals stack, so the first pushed value lies one above it,
        // where the activation's region begins.
        act.base = stack + 1;
        Trace = Step = 0;
    }
    void TearDown() override {
        while (sp > stack) popvalue();
        freshinterpreter();
        Trace = Step = 0;
        expectnoblocksleft();
    }
    void values(int n) {
        for (int i = 0; i < n; i++) push(makeinteger(i));
    }
};

// The switches, each from a state where every flag is the opposite.
struct switching {
    uint16_t opcode, second;
    bool trace, step;          // the activation's own flags after it
    unsigned char Trace, Step;  // the global forms' flags after it
    unsigned char stepping;
};

TEST_F(Tracing, SwitchesSetTheLocalAndTheGlobalFlags) {
    // A second of 0 acts on the activation alone and 94 on the global flags too. STEP also turns
    // tracing on. The local RUN leaves Trace and Step at 1 but still clears stepping.
    std::vector<switching> cases = {
        {TRACE, 0, true, false, 0, 0, 1},
        {TRACE, 94, true, false, 1, 0, 1},
        {STEP, 0, true, true, 0, 0, 1},
        {STEP, 94, true, true, 1, 1, 1},
        {RUN, 0, false, false, 1, 1, 0},
        {RUN, 94, false, false, 0, 0, 0},
    };
    for (const switching& c : cases) {
        bool on = c.opcode == RUN;
        act.trace = act.step = on;
        Trace = Step = on ? 1 : 0;
        stepping = on ? 1 : 0;
        space cell = operatorcell(c.opcode, c.second);
        flow f = c.opcode == TRACE ? trace_instruction(act, &cell)
                 : c.opcode == STEP ? step_instruction(act, &cell)
                                    : run_instruction(act, &cell);
        dereferencepoint(&cell);
        EXPECT_EQ(f, NEXT);
        EXPECT_EQ(act.trace, c.trace) << Instructions[c.opcode] << " " << c.second;
        EXPECT_EQ(act.step, c.step) << Instructions[c.opcode] << " " << c.second;
        EXPECT_EQ(Trace, c.Trace) << Instructions[c.opcode] << " " << c.second;
        EXPECT_EQ(Step, c.Step) << Instructions[c.opcode] << " " << c.second;
        EXPECT_EQ(stepping, c.stepping) << Instructions[c.opcode] << " " << c.second;
    }
}

struct tracing {
    const char* what;
    bool local;
    unsigned char global;
    unsigned char stepping;
    uint32_t level;
    size_t position;
    int present;
    // A function and not a ready value, so the cell's blocks are made only when its case runs and
    // are released in the same round.
    space (*cell)();
    const char* line;
};

TEST_F(Tracing, TraceLineShowsLevelPositionRegionAndCell) {
    // Level and count are padded to two places and the position to three; the "wide" case fills
    // them. An input operator adds a new line with an arrow after the cell. In "switched off"
    // stepping is on, but neither trace flag is.
    std::vector<tracing> cases = {
        {"local", true, 0, 1, 0, 4, 2, [] { return operatorcell(ADD); },
         "\nTrace ( 0:  4) [ 2]:\t . OPERATOR:\t\tADD"},
        {"global", false, 1, 1, 0, 4, 2, [] { return operatorcell(ADD); },
         "\nTrace ( 0:  4) [ 2]:\t . OPERATOR:\t\tADD"},
        {"wide", true, 0, 1, 12, 123, 10, [] { return operatorcell(ADD); },
         "\nTrace (12:123) [10]:\t . OPERATOR:\t\tADD"},
        {"scalar", true, 0, 1, 1, 2, 0, [] { return makeinteger(7); },
         "\nTrace ( 1:  2) [ 0]:\t . SCALAR:\t\t 7"},
        {"input", true, 0, 1, 0, 1, 0, [] { return operatorcell(QUOTEDIN); },
         "\nTrace ( 0:  1) [ 0]:\t . OPERATOR:\t\tQUOTEDIN\n-> "},
        {"not stepping", true, 1, 0, 0, 1, 0, [] { return operatorcell(ADD); }, ""},
        {"switched off", false, 0, 1, 0, 1, 0, [] { return operatorcell(ADD); }, ""},
    };
    for (const tracing& c : cases) {
        act.trace = c.local;
        // Step stays off here because it would remove the count from the line and bring up the
        // prompt.
        act.step = false;
        Trace = c.global;
        stepping = c.stepping;
        act.level = c.level;
        act.pc = c.position;
        values(c.present);
        space cell = c.cell();
        testing::internal::CaptureStdout();
        tracehooks(act, &cell);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << c.what;
        dereferencepoint(&cell);
        while (sp > stack) popvalue();
    }
}

// Under single step the prompt shows the count, so the trace line leaves it
// out. A pending end lets the cell run without a prompt, and is cleared.
TEST_F(Tracing, StepFlagDropsTheCountAndAPendingEndSkipsThePrompt) {
    act.trace = act.step = true;
    stepping = 1;
    endprocess = 1;
    act.pc = 3;
    // With two values in the region a count of 2 would be printed, so its absence below is due to
    // the step flag and not to an empty region.
    values(2);
    space cell = operatorcell(ADD);
    testing::internal::CaptureStdout();
    tracehooks(act, &cell);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nTrace ( 0:  3):\t . OPERATOR:\t\tADD");
    EXPECT_EQ(endprocess, 0);
    dereferencepoint(&cell);
}

}  // namespace
