// The hand-off between the interpreter thread and the worker slots: every
// post reaches each slot it is for exactly once, and its join returns only
// after each of them carried it out; a slot that a post leaves out sleeps
// through it. Workers spin or sleep as the machine lets them: the cases
// cover both, by posts that follow at once and posts after a pause longer
// than any spin.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "coprocessor/coprocessor_slots.h"

namespace {

constexpr uint32_t SLOTS = 5;

// Workers that count the posts they carried out and remember the last.
struct counting {
    std::vector<std::thread> threads;
    std::atomic<uint64_t> carried[SLOTS]{};
    post last[SLOTS]{};
    bool repeated[SLOTS]{};
    std::atomic<bool> ending{false};

    counting() {
        makehandoff(SLOTS);
        resethandoff(SLOTS);
        for (uint32_t k = 1; k < SLOTS; k++)
            threads.emplace_back([this, k] {
                for (post seen = 0;;) {
                    seen = awaitpost(k, seen);
                    if (seen == last[k]) repeated[k] = true;
                    last[k] = seen;
                    carried[k].fetch_add(1, std::memory_order_relaxed);
                    bool end = ending.load(std::memory_order_relaxed);
                    answer(k, seen);
                    if (end) return;
                }
            });
    }
    ~counting() {
        ending.store(true, std::memory_order_relaxed);
        postslots(SLOTS);
        for (std::thread& thread : threads) thread.join();
        releasehandoff(SLOTS);
    }
};

struct handoffcase {
    const char* name;
    std::chrono::microseconds pause;  // between a join and the next post
    int posts;
};

}  // namespace

class Handoff : public ::testing::TestWithParam<handoffcase> {};

TEST_P(Handoff, EachPostOnceToTheSlotsItIsFor) {
    const handoffcase& c = GetParam();
    uint64_t expected[SLOTS]{};
    {
        counting workers;
        for (int i = 0; i < c.posts; i++) {
            uint32_t slots = 2 + static_cast<uint32_t>(i % 3 == 0 ? SLOTS - 2 : i % 3);  // 3, 4 or 5
            postslots(slots);
            awaitanswers(slots);
            for (uint32_t k = 1; k < slots; k++) {
                expected[k]++;
                // the join saw the slot's work
                ASSERT_EQ(workers.carried[k].load(std::memory_order_relaxed), expected[k]) << k;
            }
            if (c.pause.count()) std::this_thread::sleep_for(c.pause);
        }
        for (uint32_t k = 1; k < SLOTS; k++) EXPECT_FALSE(workers.repeated[k]) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Pace, Handoff,
                         ::testing::Values(handoffcase{"atonce", std::chrono::microseconds(0), 20000},
                                           handoffcase{"sleeping", std::chrono::microseconds(300), 300}),
                         [](const auto& info) { return std::string(info.param.name); });
