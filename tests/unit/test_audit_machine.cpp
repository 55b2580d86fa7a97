// The top-level activation and an interrupt that is still pending when the
// sentence reaches its end.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "tavrin/handlers.h"
#include "tavrin/machine.h"
#include "test_fixtures.h"

namespace {

class PendingInterrupt : public Balanced {
  protected:
    void TearDown() override {
        std::signal(SIGINT, SIG_DFL);
        while (sp > stack) popvalue();
        expectnoblocksleft();
    }
    // Runs the END-only sentence with an interrupt already pending.
    void interruptedsentence(std::string& out, std::string& err) {
        space end{};
        captured(out, err, [&] {
            executionsignals();
            std::raise(SIGINT);
            machine(&end, nullptr, stack + 1, stack + 1, sp, quads, 0, 0);
        });
    }
};

// The interrupt came while the last instruction ran: the sentence is
// abandoned like any interrupted one, and the bad top gives way to an
// empty vector, instead of the result being shown and the interrupt lost.
TEST_F(PendingInterrupt, AtTheEndAbandonsTheSentence) {
    push(scalar(integer(5)));
    std::string out, err;
    interruptedsentence(out, err);
    EXPECT_EQ(out, "\n** User interrupt. **\n\nException processing:...\n-- - Discarding the bad TOS value...\n");
    EXPECT_EQ(err, "");
    ASSERT_EQ(sp, stack + 1);
    EXPECT_TRUE(sp->flags & ISEMPTY);
    EXPECT_EQ(A_Problem, 0);
}

// An interrupt that finds the stack empty leaves nothing marked bad: an
// error in a later sentence does not discard the value that sentence made.
TEST_F(PendingInterrupt, OnAnEmptyStackMarksNothingBad) {
    std::string out, err;
    interruptedsentence(out, err);
    EXPECT_EQ(A_Problem, 0);
    space later[] = {scalar(integer(5)), operatorcell(ADD), space{}};
    out.clear();
    captured(out, err, [&] { machine(later, nullptr, stack + 1, stack + 1, sp, quads, 0, 0); });
    releasearea(later);
    EXPECT_EQ(out.find("Discarding"), std::string::npos) << out;
    ASSERT_EQ(sp, stack + 1);
    EXPECT_EQ(sp->data_pointer[0].value.integer, 5);
}

}  // namespace
