// SEED and RANDOMISE on the interpreter thread and on the workers, TIME,
// SLEEP and the three endings of ENDPROCESS.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "tavrin/coprocessor.h"
#include "tavrin/exception.h"
#include "tavrin/globals.h"
#include "tavrin/handlers.h"
#include "tavrin/instructions.h"
#include "tavrin/math.h"
#include "tavrin/refderef.h"
#include "test_fixtures.h"

namespace {

// Calls the handlers directly with a hand-made activation and a single instruction cell, so no
// program text is translated. The tests build on one another's helpers: seed and sleep push an
// operand and go through run, which gathers in err what the handler reported.
class Settings : public Balanced {
  protected:
    activation act{};
    space cell{};
    std::string err;

    void SetUp() override {
        Balanced::SetUp();
        // sp equal to stack means an empty stack, so the first value lands at stack + 1, and that
        // is where the activation's base is put.
        act.base = stack + 1;
        act.level = 0;
        cell.rank = RANK_OPERATOR;
        cell.flags = ISOPERATOR;
        inspecting = 0;
    }
    // The order matters: values still on the stack hold blocks, so they go before the block count
    // is checked, and the slots are released before the interpreter's state is renewed. inspecting
    // is cleared again because one ENDPROCESS test sets it.
    void TearDown() override {
        while (sp > stack) popvalue();
        releaseslots();
        freshinterpreter();
        inspecting = 0;
        expectnoblocksleft();
    }
    // The count includes the interpreter thread's own slot: startslots(5) gives workers 1 to 4.
    void startslots(uint32_t slots) {
        makeslots(slots);
        ASSERT_EQ(startcoprocessors(), slots);
    }
    // The capture is ended on both ways out, since gtest refuses to start a second one while the
    // first is open. An unwinding is thrown on for EXPECT_THROW to see. err is appended to, so a
    // test that checks several cases clears it in between.
    flow run(uint16_t opcode, flow (*handler)(activation&, space*)) {
        cell.opcode = opcode;
        testing::internal::CaptureStderr();
        try {
            flow f = handler(act, &cell);
            err += testing::internal::GetCapturedStderr();
            return f;
        } catch (const unwinding&) {
            err += testing::internal::GetCapturedStderr();
            throw;
        }
    }
    flow seed(const space& value) {
        push(value);
        return run(SEED, seed_instruction);
    }
    flow sleep(const space& value) {
        push(value);
        return run(SLEEP, sleep_instruction);
    }
};

// ------------------------------------------------------------------ SEED
struct seeding {
    // A maker rather than a value: the space and its blocks come into being just before the push,
    // and a case that is not reached leaves no blocks behind.
    space (*value)();
    int64_t state;  // of the interpreter thread's generator
};

// An integer counts by its low 32 bits, a real by its whole millionths: 1.0000004 gives 1000000,
// and -1.5e-6 is cut to -1. As 32 bits, -1 is 4294967295, which leaves 1 when divided by
// 2147483647, the state expected. 1e300 has no low bits left, so it ends at the same fixed seed as
// 0.
TEST_F(Settings, SeedTakesTheLowBitsOfIntegersAndMicroUnitsOfReals) {
    std::vector<seeding> cases = {
        {[] { return makeinteger(5); }, 5},
        {[] { return makeinteger(0); }, 123456789},          // the fixed seed
        {[] { return makeinteger(-1); }, 1},                 // 4294967295, not the clock
        {[] { return makeinteger(2147483646); }, 2147483646},
        {[] { return makereal(1.5); }, 1500000},
        {[] { return makereal(1.0000004); }, 1000000},       // truncated
        {[] { return makereal(-1.5e-6); }, 1},               // -1 as 4294967295
        {[] { return makereal(1e300); }, 123456789},         // far beyond 64 bits: low bits 0
    };
    for (const seeding& c : cases) {
        // No case expects 42, so a SEED that changed nothing would fail.
        prngs_seed = 42;
        ASSERT_EQ(seed(c.value()), NEXT);
        EXPECT_EQ(sp, stack);
        EXPECT_EQ(prngs_seed, c.state) << c.state;
    }
    EXPECT_EQ(err, "");
}

TEST_F(Settings, SeedRefusesAnythingButOneIntegerOrFiniteReal) {
    std::vector<space (*)()> refused = {
        [] { return scalar(character('a')); },
        [] { return ints({0, 0}); },
        [] { return makereal(NaN()); },
        [] { return makereal(INFINITY); },
        [] { return makereal(-INFINITY); },
    };
    for (auto make : refused) {
        prngs_seed = 42;
        err.clear();
        ASSERT_EQ(seed(make()), ERROREXIT);
        // Position 0 asks that the message open the report, not merely occur in it.
        EXPECT_EQ(err.find("\n850 - The random number generator can be SEEDed only"), 0u) << err;
        EXPECT_EQ(sp, stack + 1) << "the operand stays";
        EXPECT_EQ(prngs_seed, 42);
        popvalue();
    }
}

// Every started worker is reseeded, also those that a lower PARALLEL left
// idle, and the job is joined before SEED returns.
TEST_F(Settings, SeedReachesEveryStartedWorker) {
    startslots(5);
    // Fewer processors than started slots: workers 2 to 4 are idle now, yet the loop below expects
    // new states in them too.
    processors = 2;
    ASSERT_EQ(seed(makeinteger(5)), NEXT);
    EXPECT_FALSE(coprocessors_pending());
    EXPECT_EQ(prngs_seed, 5);
    // Each worker's state is the seed moved on by 22925 for its slot, so the streams start apart:
    // worker 1 at 22930, worker 4 at 91705.
    for (uint32_t k = 1; k < 5; k++) EXPECT_EQ(from_coprocessor[k].prng, 5 + 22925 * k) << k;
    // the same seed gives the same streams again
    int64_t first = PRNGS(&from_coprocessor[3].prng);
    ASSERT_EQ(seed(makereal(0.000005)), NEXT);
    EXPECT_EQ(PRNGS(&from_coprocessor[3].prng), first);
}

TEST_F(Settings, RandomiseSeedsEveryGeneratorFromTheClock) {
    startslots(4);
    ASSERT_EQ(seed(makeinteger(5)), NEXT);  // away from the start-up's clock seeds
        int64_t second = static_cast<int64_t>(time(nullptr));
    ASSERT_EQ(run(RANDOMISE, randomise_instruction), NEXT);
    int64_t later = static_cast<int64_t>(time(nullptr));
    EXPECT_FALSE(coprocessors_pending());
    // The clock may tick between the two readings, so a state is accepted if it fits one of the
    // seconds from the first reading to the last.
    auto fromclock = [&](int64_t state) {
        for (int64_t t = second; t <= later; t++)
            if (state == clockseed(t)) return true;
        return false;
    };
    EXPECT_TRUE(fromclock(prngs_seed)) << prngs_seed;
    // Taking off the slot's offset leaves the clock's part, which is then tested as the main
    // generator's state is.
    for (uint32_t k = 1; k < 4; k++) EXPECT_TRUE(fromclock(from_coprocessor[k].prng - 22925 * k)) << k;
}

// ------------------------------------------------------------------ TIME
TEST_F(Settings, TimePushesTheJulianDate) {
    // 2440587.5 is the Julian date of the Unix epoch and 86400 the seconds of a day. The date
    // pushed must lie between two readings of the same clock, with 1e-9 of a day (about 86
    // microseconds) allowed for rounding.
    double before = walltime() / 86400 + 2440587.5;
    ASSERT_EQ(run(TIME, time_instruction), NEXT);
    double after = walltime() / 86400 + 2440587.5;
    ASSERT_EQ(sp, stack + 1);
    EXPECT_EQ(sp->rank, 0);
    EXPECT_EQ(sp->flags, ISSCALAR | HASREAL);
    const element& date = sp->data_pointer[0];
    EXPECT_EQ(date.kind, REAL);
    EXPECT_EQ(date.form, FORM_DATE);
    EXPECT_EQ(date.attributes, 0);
    EXPECT_GE(date.value.real, before - 1e-9);
    EXPECT_LE(date.value.real, after + 1e-9);
    // on a full stack
    stacktop = sp - 1;
    // With stacktop below sp there is no room for another value: the push is refused and the first
    // date stays where it was.
    EXPECT_EQ(run(TIME, time_instruction), ERROREXIT);
    EXPECT_EQ(sp, stack + 1);
    EXPECT_NE(err.find("806 - stack full."), std::string::npos);
}

// ----------------------------------------------------------------- SLEEP
struct sleeping {
    space (*value)();
    flow result;
    // Whether the operand is gone afterwards; it stays both when refused and when silently passed
    // over.
    bool popped;
    bool refused;  // 949
};

// Three outcomes are told apart: a time is slept and popped, an operand that is no single number
// stays without a word, and an impossible time stays with message 949. 4294967296.0 is 2^32, the
// first whole number that 32 bits cannot hold.
TEST_F(Settings, SleepTakesSecondsAndRefusesTimesThatCannotBe) {
    std::vector<sleeping> cases = {
        {[] { return makeinteger(0); }, NEXT, true, false},
        {[] { return makereal(0.0); }, NEXT, true, false},
        {[] { return makereal(0.001); }, NEXT, true, false},
        {[] { return scalar(character('a')); }, NEXT, false, false},  // silently left
        {[] { return ints({0, 0}); }, NEXT, false, false},
        {[] { return makeinteger(-1); }, ERROREXIT, false, true},
        {[] { return makereal(-0.25); }, ERROREXIT, false, true},
        {[] { return makereal(NaN()); }, ERROREXIT, false, true},
        {[] { return makereal(4294967296.0); }, ERROREXIT, false, true},  // beyond 32 bits
        {[] { return makereal(INFINITY); }, ERROREXIT, false, true},
    };
    for (size_t i = 0; i < cases.size(); i++) {
        const sleeping& c = cases[i];
        err.clear();
        EXPECT_EQ(sleep(c.value()), c.result) << i;
        EXPECT_EQ(sp, c.popped ? stack : stack + 1) << i;
        // The message must open the report in a refused case and be absent in the others.
        EXPECT_EQ(err.find("\n949 - Presently time can not be reversed."),
                  c.refused ? 0u : std::string::npos)
            << i << err;
        while (sp > stack) popvalue();
    }
}

TEST_F(Settings, SleepWaitsTheFractionToo) {
    double start = walltime();
    ASSERT_EQ(sleep(makereal(0.05)), NEXT);
    // Only the lower bound is checked, since a busy machine may wake the thread late. Were the
    // fraction dropped, the wait would be 0 seconds.
    EXPECT_GE(walltime() - start, 0.05);
}

// ------------------------------------------------------------ ENDPROCESS
TEST_F(Settings, EndprocessInANestedActivationEndsOnlyIt) {
    startslots(3);
    // A level above 0 is what makes the activation nested: the handler returns LEAVE instead of
    // throwing, and endprocess stays 0.
    act.level = 1;
    EXPECT_EQ(run(ENDPROCESS, endprocess_instruction), LEAVE);
    EXPECT_EQ(endprocess, 0);
    EXPECT_EQ(runningslots(), 3u);
}

TEST_F(Settings, EndprocessAtTheInspectPromptLeavesTheWorkersRunning) {
    startslots(3);
    // The level is still 0 here, so inspecting alone makes the difference from the top-level
    // ending: the throw and endprocess are the same, but the workers stay.
    inspecting = 1;
    EXPECT_THROW(run(ENDPROCESS, endprocess_instruction), unwinding);
    EXPECT_EQ(endprocess, 1);
    EXPECT_EQ(runningslots(), 3u);
}

TEST_F(Settings, EndprocessAtTheTopLevelEndsEveryStartedWorker) {
    startslots(4);
    processors = 2;  // the idle workers end too
    EXPECT_THROW(run(ENDPROCESS, endprocess_instruction), unwinding);
    EXPECT_EQ(endprocess, 1);
    // The slot that remains is the interpreter thread's own.
    EXPECT_EQ(runningslots(), 1u);
}

}  // namespace
