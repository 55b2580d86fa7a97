// Cutting a job into slices, the hand-off test, the join without work, the
// life of the slots and the settings PARALLEL and SERIAL.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "coprocessor/coprocessor_slots.h"
#include "tavrin/coprocessor.h"
#include "tavrin/globals.h"
#include "tavrin/handlers.h"
#include "tavrin/instructions.h"
#include "tavrin/refderef.h"
#include "test_values.h"

namespace {

// Every index from 0 to n-1 in exactly one slice, for every n, p and
// threshold of the grid, both regimes and the rounding edges included.
TEST(Slicing, PartitionsExactlyOverAGrid) {
    std::vector<uint32_t> counts;
    for (uint32_t n = 0; n <= 260; n++) counts.push_back(n);
    for (uint32_t n : {1000u, 1001u, 4004u, 4005u, 9999u, 10000u, 100000u, 123457u, 4294967295u})
        counts.push_back(n);
    std::vector<int64_t> thresholds;
    for (int64_t t = -3; t <= 40; t++) thresholds.push_back(t);
    for (int64_t t : {1001LL, 2002LL, 5005LL, 9009LL, 4294967295LL}) thresholds.push_back(t);
    for (uint32_t n : counts)
        for (uint32_t p = 1; p <= 20; p++)
            for (int64_t t : thresholds) {
                ASSERT_EQ(slicestart(n, p, 0, t), 0u);
                ASSERT_EQ(slicestart(n, p, p, t), n) << n << " " << p << " " << t;
                for (uint32_t i = 1; i <= p; i++) {
                    uint32_t before = slicestart(n, p, i - 1, t), start = slicestart(n, p, i, t);
                    ASSERT_LE(before, start) << "overlap at n=" << n << " p=" << p << " t=" << t
                                             << " slot " << i;
                    ASSERT_LE(start, n);
                }
            }
}

struct worked_example {
    uint32_t n, p;
    int64_t threshold;
    std::vector<std::pair<int64_t, int64_t>> slices;  // LOWER, UPPER per slot
};

TEST(Slicing, WorkedExamples) {
    std::vector<worked_example> examples = {
        // first regime
        {10000, 5, 5005, {{0, 1999}, {2000, 3999}, {4000, 5999}, {6000, 7999}, {8000, 9999}}},
        // second regime: slot 0 keeps MIN_PARALLEL - 1 elements
        {100000, 5, 5005, {{0, 5003}, {5004, 28752}, {28753, 52501}, {52502, 76250}, {76251, 99999}}},
        // two slots: slot 0 takes trunc(n / 2 + 0.25)
        {9, 2, 2, {{0, 3}, {4, 8}}},
        {2003, 2, 2002, {{0, 1000}, {1001, 2002}}},
        // rounding up leaves the last slots empty: [n, n-1]
        {14, 8, 8, {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 11}, {12, 13}, {14, 13}}},
        {16, 9, 9, {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 11}, {12, 13}, {14, 15}, {16, 15}}},
        // rounding down gives the last slot what remains
        {10, 9, 9, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 9}}},
    };
    int64_t saved = MIN_PARALLEL;
    for (const worked_example& e : examples) {
        MIN_PARALLEL = e.threshold;
        for (uint32_t i = 0; i < e.p; i++) {
            EXPECT_EQ(LOWER(e.n, e.p, i), e.slices[i].first) << e.n << "/" << e.p << " slot " << i;
            EXPECT_EQ(UPPER(e.n, e.p, i), e.slices[i].second) << e.n << "/" << e.p << " slot " << i;
        }
    }
    // 28 elements over 16 slots: slot 13 ends at 27, 14 and 15 are empty
    MIN_PARALLEL = 16;
    EXPECT_EQ(UPPER(28, 16, 13), 27u);
    for (uint32_t i : {14u, 15u}) {
        EXPECT_EQ(LOWER(28, 16, i), 28u);
        EXPECT_EQ(UPPER(28, 16, i), 27u);
    }
    MIN_PARALLEL = saved;
}

TEST(Slicing, HandsOffAboveTheThresholdOnly) {
    uint32_t saved = processors;
    int64_t threshold = MIN_PARALLEL;
    processors = 4;
    MIN_PARALLEL = 4004;
    EXPECT_FALSE(handsoff(4004));
    EXPECT_TRUE(handsoff(4005));
    EXPECT_FALSE(handsoff(3000000000u));  // read as a signed 32-bit count
    MIN_PARALLEL = 2;
    EXPECT_FALSE(handsoff(3));  // fewer elements than slots
    EXPECT_TRUE(handsoff(4));
    processors = 1;
    EXPECT_FALSE(handsoff(100000));
    processors = saved;
    MIN_PARALLEL = threshold;
}

TEST(Slicing, JoinWithoutAJobChangesNothing) {
    EXPECT_FALSE(coprocessors_pending());
    EXPECT_FALSE(join_coprocessors());
    wait_for_coprocessors();
    wait_for_coprocessors();
    EXPECT_FALSE(coprocessors_pending());
}

// Slots are made, started, ended twice and released; a job is never cut for
// more slots than have a running thread.
TEST(Slots, StartEndAndRelease) {
    makeslots(3);
    EXPECT_EQ(cpus, 3u);
    EXPECT_EQ(startcoprocessors(), 3u);
    EXPECT_EQ(startcoprocessors(), 3u);
    EXPECT_EQ(runningslots(), 3u);
    EXPECT_EQ(newjob().slots, 3u);
    endcoprocessors();
    endcoprocessors();
    EXPECT_EQ(runningslots(), 1u);
    EXPECT_EQ(processors, 3u);  // the exit report still shows the slots' lines
    EXPECT_EQ(newjob().slots, 1u);
    releaseslots();
    EXPECT_EQ(processors, 1u);
    EXPECT_EQ(cpus, 1u);
}

// The look for elements that own something, split over idle workers as a
// job of the block's length is: any slot's share may hold the one that
// does, at either end; a quaternion's parts lie where a name would, and are
// no name. A block that a call would not split, or that gives a slot too
// short a share, is looked at by the interpreter thread alone.
TEST(Slots, OwnerScanFindsWhatWouldBeLetGo) {
    makeslots(4);
    ASSERT_EQ(startcoprocessors(), 4u);
    int64_t threshold = MIN_PARALLEL;
    MIN_PARALLEL = 1001 * 4;
    // a block long enough to be split whether the workers spin or sleep;
    // workers that sleep (on a crowded machine) look at long blocks only
    const uint32_t n = SCANASLEEP;
    std::vector<element> block(n);
    for (element& e : block) e.kind = INTEGER;
    EXPECT_EQ(splitownerscan(block.data(), n), 0);
    bool cheap = handoffcheap();
    EXPECT_EQ(splitownerscan(block.data(), 4 * SCANSLICE), cheap ? 0 : -1);
    EXPECT_EQ(splitownerscan(block.data(), 4 * SCANSLICE - 1), -1) << "a share too short";
    MIN_PARALLEL = n;
    EXPECT_EQ(splitownerscan(block.data(), n), -1) << "a call would not split it";
    MIN_PARALLEL = 1001 * 4;
    std::vector<uint32_t> places;
    for (uint32_t slot = 0; slot < 4; slot++) {
        uint32_t lo = slicestart(n, 4, slot, MIN_PARALLEL), end = slicestart(n, 4, slot + 1, MIN_PARALLEL);
        places.insert(places.end(), {lo, (lo + end) / 2, end - 1});
    }
    char name[] = "#PI";
    for (uint32_t at : places) {
        SCOPED_TRACE(at);
        element plain = block[at];
        block[at].attributes = NAMED;
        block[at].name = name;
        EXPECT_EQ(splitownerscan(block.data(), n), 1);
        block[at] = plain;
        block[at].kind = SUBARRAY;
        EXPECT_EQ(splitownerscan(block.data(), n), 1);
        block[at].kind = QUATERNION;
        block[at].attributes = NAMED;
        block[at].quaternion[0] = 1.0;
        EXPECT_EQ(splitownerscan(block.data(), n), 0);
        block[at] = plain;
    }
    endcoprocessors();
    EXPECT_EQ(splitownerscan(block.data(), n), -1) << "no workers";
    releaseslots();
    MIN_PARALLEL = threshold;
}

// The settings read a one-element integer from the top and pop it.
struct setting {
    uint16_t opcode;
    int64_t operand;
    uint32_t processors;
    int64_t threshold;
};

TEST(Slots, ParallelAndSerialSettings) {
    makeslots(5);
    ASSERT_EQ(startcoprocessors(), 5u);
    activation act{};
    act.base = stack + 1;
    space cell{};
    cell.rank = RANK_OPERATOR;
    cell.flags = ISOPERATOR;
    // one setting after the other; PARALLEL leaves the threshold alone
    MIN_PARALLEL = 1001;
    for (const setting& s : std::vector<setting>{{PARALLEL, 4, 4, 1001},
                                                 {SERIAL, 5, 4, 5},
                                                 {SERIAL, 2, 4, 4},
                                                 {SERIAL, -1, 4, 4294967295LL},
                                                 {PARALLEL, 0, 1, 4294967295LL},
                                                 {PARALLEL, -3, 1, 4294967295LL},
                                                 {PARALLEL, 5, 5, 4294967295LL},
                                                 {SERIAL, 1, 5, 5}}) {
        sp = stack;
        *++sp = makeinteger(s.operand);
        cell.opcode = s.opcode;
        flow f = s.opcode == PARALLEL ? parallel_instruction(act, &cell) : serial_instruction(act, &cell);
        EXPECT_EQ(f, NEXT);
        EXPECT_EQ(sp, stack);
        EXPECT_EQ(processors, s.processors) << s.operand;
        EXPECT_EQ(MIN_PARALLEL, s.threshold) << s.operand;
    }
    // more slots than were started: the warning, and the cap
    sp = stack;
    *++sp = makeinteger(9);
    cell.opcode = PARALLEL;
    testing::internal::CaptureStderr();
    parallel_instruction(act, &cell);
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(report.find("WARNING: 204 - requested more than started processors (5):\n"
                          " PARALLEL will cap the number of processors/threads to this amount\n"),
              0u)
        << report;
    EXPECT_EQ(processors, 5u);
    // a value of more than one element is refused and stays
    space two = ints({0, 0});
    sp = stack;
    *++sp = two;
    testing::internal::CaptureStderr();
    EXPECT_EQ(serial_instruction(act, &cell), ERROREXIT);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("\n203 - "), 0u);
    EXPECT_EQ(sp, stack + 1);
    dereferencepoint(sp--);
    releaseslots();
    MIN_PARALLEL = 1001;
}

}  // namespace
