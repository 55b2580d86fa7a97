// Counted strings, the elapsed-time line and the instruction-name lengths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tavrin/globals.h"
#include "tavrin/instructions.h"
#include "tavrin/space.h"
#include "tavrin/support.h"

namespace {

// Checks counted strings, the elapsed-time line written to standard output and the table of
// instruction-name lengths. The string tests own the blocks they create and release them with
// dropblock. The timing tests drive writetime through the globals prevtime, tval and performance
// and put back only performance, so each sets both times itself before the call. The last test
// copies the length table, lets initinstrlens refill it in place and compares the two.
TEST(CountedStrings, CopiesAreNewBlocksOfTheirOwn) {
    char* empty = stringdup("");
    EXPECT_STREQ(empty, "");
    EXPECT_EQ(blockcount(empty), 1);
    EXPECT_EQ(stringlength(empty), 0u);

    char* first = stringdup("AB");
    char* joined = stringcat(first, "C");
    EXPECT_STREQ(joined, "ABC");
    EXPECT_EQ(stringlength(joined), 3u);
    EXPECT_EQ(blockcount(joined), 1);
    EXPECT_EQ(blockcount(first), 1);  // the inputs are neither taken nor released
    EXPECT_STREQ(first, "AB");

    char* plain = stringcat("x", "");
    EXPECT_STREQ(plain, "x");

    for (char* s : {empty, first, joined, plain}) EXPECT_TRUE(dropblock(s));
}

TEST(CountedStrings, EmbeddedNulIsKept) {
    const char name[] = {'a', '\0', 'b'};
    char* copy = stringdup(name, sizeof name);
    ASSERT_EQ(stringlength(copy), 3u);
    EXPECT_EQ(std::string(copy, stringlength(copy)), std::string(name, sizeof name));
    // The source array has no terminator, so the NUL behind the three counted bytes must come from
    // stringdup.
    EXPECT_EQ(copy[3], '\0');
    dropblock(copy);
}

struct elapsed_case {
    double seconds;
    const char* line;
};

TEST(WriteTime, ElapsedTimeLine) {
    // Minutes run past 59 without becoming hours: 6000.25 seconds print as 100.00 250mS.
    const elapsed_case cases[] = {
        {61.5, "\n--> \t\xE4t = 01.01 500mS 000uS\n"},
        {0.0000004, "\n--> \t\xE4t = 00.00 000mS 000uS\n"},
        {0.0009765625, "\n--> \t\xE4t = 00.00 000mS 976uS\n"},  // truncated, not rounded
        {3599.75, "\n--> \t\xE4t = 59.59 750mS 000uS\n"},
        {6000.25, "\n--> \t\xE4t = 100.00 250mS 000uS\n"},
        {-2.0, "\n--> \t\xE4t = 00.00 000mS 000uS\n"},  // the clock stepped back
    };
    unsigned char performancebefore = performance;
    performance = 1;  // keeps tval as set here
    for (const elapsed_case& c : cases) {
        // Added to 1000.0, a fraction such as 0.0009765625 (1/1024) stays exact, so 976uS shows
        // truncation and not a lost bit.
        prevtime = 1000.0;
        tval = 1000.0 + c.seconds;
        testing::internal::CaptureStdout();
        writetime();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << c.seconds;
        EXPECT_EQ(tval, prevtime);  // the next sentence starts now
        EXPECT_NE(tval, 1000.0 + c.seconds);
    }
    performance = performancebefore;
}

TEST(WriteTime, TakesTheClockWithoutPerformanceLines) {
    unsigned char performancebefore = performance;
    performance = 0;
    prevtime = walltime();
    tval = 0;  // stale: must be taken again
    testing::internal::CaptureStdout();
    writetime();
    std::string line = testing::internal::GetCapturedStdout();
    EXPECT_EQ(line.rfind("\n--> \t\xE4t = 00.00 ", 0), 0u) << line;
    performance = performancebefore;
}

// The table that start-up fills by itself must agree with the measured one.
TEST(InstructionLengths, AgreeWithTheStartupTable) {
    unsigned char startup[OPCODES];
    std::memcpy(startup, Instructionlengths, OPCODES);
    // The last entry is not cleared and keeps its old value unless initinstrlens writes it.
    std::memset(Instructionlengths, 0, OPCODES - 1);
    initinstrlens();
    // Three letters give 4 and eight give 9: a length is one more than the name's letters.
    EXPECT_EQ(Instructionlengths[ADD], 4);
    EXPECT_EQ(Instructionlengths[INTERVAL], 9);
    for (int opcode = 0; opcode < OPCODES; opcode++)
        EXPECT_EQ(Instructionlengths[opcode], startup[opcode]) << opcode;
}

}  // namespace
