// The stack instructions on translated sentences, run as nested
// activations: the region they work on, the stack limit, the vectors that
// COLLECT builds, and the block count after CLEAR.
#include "test_stackops.h"

namespace {

using StackOps = Sentences;

// Whatever a sentence builds, moves or drops on the stack, CLEAR after it
// lets every block go that the sentence made.
TEST_F(StackOps, ASentenceFollowedByClearLeavesTheBlockCountAsItFoundIt) {
    const char* sentences[] = {
        "1 2 3 COLLECT CLEAR .",
        "(1 2) 'abc' 4.5 1i2 COLLECT DUP COLLECT CLEAR .",
        "[. 1 [. (2 3) 4 ..] 5 .] DUP :] CLEAR .",
        "1i2j3k4l5 2 COLLECT CLEAR .",
        "5 DUP DUP COLLECT DUP CLEAR .",
        "[. ..] [. 7 ..] 1 2 SWAP RIGHT DISCARD CLEAR .",
        "1 2 3 [. 4 5 CLEARTOMARK COUNTTOMARK COUNTSTACK CLEAR .",
        "1 MONADIC 1 + ; @x COLLECT CLEAR .",
        "1 2 10 DYADIC + ; DIP CLEAR .",
        "4 5 6 MONADIC 2 COLLECT ; DEEP CLEAR .",
        "MARK MARK COLLECT CLEAR .",
    };
    for (const char* s : sentences) {
        translate(s);
        int64_t before = liveblocks();
        execute();
        EXPECT_EQ(depth(), 0) << s;
        EXPECT_EQ(liveblocks(), before) << s;
    }
}

// A value below the base belongs to the caller: it is never counted,
// searched, moved or released.
TEST_F(StackOps, InstructionsWorkOnlyOnTheActivationsRegion) {
    run("[. 5 .");
    space* base = sp + 1;
    run("COUNTSTACK COUNTTOMARK .", base);
    ASSERT_EQ(sp - base, 1);
    EXPECT_EQ(integer(sp - 1), 0);
    EXPECT_EQ(integer(sp), 1) << "the caller's mark is not seen";
    run("COLLECT .", base);
    EXPECT_EQ(sp, base);
    EXPECT_EQ(sp->elements, 2u);
    run("CLEARTOMARK 1 2 3 CLEAR DISCARD RIGHT SWAP .", base);
    EXPECT_EQ(sp, base - 1);
    EXPECT_EQ(integer(sp), 5);
    EXPECT_EQ(sp[-1].opcode, MARK);
    EXPECT_EQ(err, "");
}

// The run hands its caller the region without the refused instruction's
// operands that it made: the value it was given stays, DUP's operand too.
TEST_F(StackOps, PushesOnAFullStackAreRefused) {
    const char* sentences[] = {"MARK .", "DUP .", "COUNTSTACK .", "COUNTTOMARK .",
                               "VARIABLES .", "FUNCTIONS .", "COLLECT ."};
    for (const char* s : sentences) {
        *++sp = makeinteger(1);
        translate(s);
        stacktop = sp - 1;
        bool empty = std::string(s) == "COLLECT .";  // only an empty region pushes
        err.clear();
        execute(empty ? sp + 1 : stack + 1);
        stacktop = stack + STACKSIZE - 1;
        EXPECT_NE(err.find("806 - stack full."), std::string::npos) << s;
        ASSERT_EQ(depth(), 1) << s;
        EXPECT_EQ(integer(sp), 1) << s;
        while (sp > stack) popvalue();
    }
}

// DIP puts the value it set aside back on top after the call; results that
// fill the stack up leave no room for it, and the stack is given back as it
// was before DIP, blocks and all. On the user's stack it stays so; the run
// of a text hands its caller the stack without DIP's operands.
TEST_F(StackOps, DipGivesTheStackBackWhenTheCallFilledIt) {
    for (bool userstack : {true, false}) {
        translate("1 NILADIC 7 8 ; DIP .");
        int64_t before = liveblocks();
        stacktop = stack + 1;
        err.clear();
        execute(nullptr, nullptr, userstack);
        stacktop = stack + STACKSIZE - 1;
        EXPECT_NE(err.find("806 - stack full."), std::string::npos);
        ASSERT_EQ(depth(), userstack ? 2 : 0) << userstack;
        if (userstack) {
            EXPECT_EQ(integer(stack + 1), 1);
            EXPECT_EQ(sp->rank, RANK_FUNCTION);
        }
        while (sp > stack) popvalue();
        EXPECT_EQ(liveblocks(), before) << userstack;
    }
}

struct collected {
    const char* sentence;
    uint32_t flags;
    int16_t depth;
    uint32_t elements;
};

const collected COLLECTED[] = {
    {"1 2 3 COLLECT .", ISVECTOR | HASINTEGER, 1, 3},
    {"1 2.5 COLLECT .", ISVECTOR | HASINTEGER | HASREAL | COMPLEXED, 1, 2},
    {"1 (2 3) COLLECT .", ISVECTOR | HASINTEGER | STRUCTURED | COMPLEXED, 2, 2},
    {"(1 2) (3 (4 5)) COLLECT .", ISVECTOR | STRUCTURED, 3, 2},
    {"'ab' 'c' COLLECT .", ISVECTOR | HASASCII | STRUCTURED | COMPLEXED, 2, 2},
    {"[. ..] .", ISVECTOR | ISEMPTY, 1, 0},
    {"[. (1 2) ..] .", ISVECTOR | HASINTEGER, 1, 2},
    {"COLLECT .", ISVECTOR | ISEMPTY, 1, 0},
    {"1 MONADIC ; COLLECT .", ISVECTOR | HASINTEGER | STRUCTURED | COMPLEXED, 1, 2},
};

class Collect : public StackOps, public testing::WithParamInterface<collected> {};

TEST_P(Collect, BuildsTheVectorFromTheValuesAboveTheMark) {
    const collected& c = GetParam();
    run(c.sentence);
    ASSERT_EQ(depth(), 1) << err;
    EXPECT_EQ(sp->rank, 1);
    EXPECT_EQ(sp->flags, c.flags);
    EXPECT_EQ(sp->depth, c.depth);
    EXPECT_EQ(sp->elements, c.elements);
}

INSTANTIATE_TEST_SUITE_P(Cases, Collect, testing::ValuesIn(COLLECTED));

}  // namespace
