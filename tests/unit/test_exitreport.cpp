// The exit timing report and the Spent line, with fixed figures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrin/globals.h"
#include "tavrin/main.h"
#include "test_values.h"

namespace {

// A report over a private set of timing records and the report settings.
class Report : public ::testing::Test {
protected:
    // One record for each opcode, all zero until a test fills it. The fields are, in order, the
    // seconds spent, the sum of the squared times, the number of runs and the floating point
    // operations.
    std::vector<timing_record> records = std::vector<timing_record>(OPCODES);
    std::vector<double> slotflops = std::vector<double>(4);
    reportfigures figures{};

    // The options are globals that the tests change, so they are reset both before and after each
    // test.
    void SetUp() override {
        defaultoptions();
        figures.timing = records.data();
        figures.slotflops = slotflops.data();
        figures.slots = 1;
        figures.active = 1;
        figures.verbs = 10;
        figures.utime = 0.25;
        figures.stime = 0.25;
    }
    void TearDown() override { defaultoptions(); }

    std::string report() {
        return printed([&](FILE* out) { timingreport(out, figures); });
    }
    static bool has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
};

TEST_F(Report, NothingWhenNoInstructionWasTimed) {
    records[NIHIL] = {1.0, 1.0, 5.0, 0.0};  // opcode 0 is not reported
    EXPECT_EQ(report(), "");
}

// 1000 runs in 0.5 s give 2.000 Kop/S and 500 uS on average. The deviation is the root of
// 0.25/1000 - 0.0005 squared, about 15.803 mS.
TEST_F(Report, WholeReportOfOneInstruction) {
    records[ADD] = {0.5, 0.25, 1000.0, 0.0};
    EXPECT_EQ(report(),
              "\n\nExecution timing per operation:\n\n"
              "ADD:\t\t  2.000   Kop/S\t\t\t 500.000 mS,\t 100.000 %t\n"
              "\t 500.000  uS  avg,  15.803 mS   sdev,  1.000   Kops\n"
              "--------------------------------------------------------------------------------\n"
              "Summary:\t500.000  uS  avg,  15.803 mS   sdev, n=1000\n"
              "\t\t  2.000   Kop/S,     0.000    flop/S,   0.000    fpops\n"
              "\nRaw timing:\t\n"
              "\t\t  2.000   Kop/S,     0.000    flop/S\t(proc time)\n"
              "\tproc:\t  0.500 S (utime:   0.250 S, stime:   0.250 S)\n"
              "\treal:\t  0.500 S\n\n"
              "\n\tTavrin verbs per second:    20.000    v/S,      10    verbs\n");
}

// "RETURN:" ends one column short of the tab stop at 8 and needs a second tab to reach column 16;
// "DISCARD:" fills the eight columns, so one is enough.
TEST_F(Report, NamesShorterThanSevenGetASecondTab) {
    records[RETURN] = {0.001, 1e-6, 1.0, 0.0};
    records[DISCARD] = {0.001, 1e-6, 1.0, 0.0};
    std::string text = report();
    EXPECT_TRUE(has(text, "\nRETURN:\t\t")) << text;
    EXPECT_TRUE(has(text, "\nDISCARD:\t  1.000   Kop/S")) << text;
}

TEST_F(Report, LongTimesInMinutes) {
    records[ADD] = {75.0, 75.0 * 75.0, 1.0, 0.0};
    EXPECT_TRUE(has(report(), "\t       1:15.000 m:S,\t"));
}

// MULTIPLY does 1 flop in 5000 runs, shown as 0.200 m.fp/op. DIVIDE does 6e6 in 2 runs: the rate
// and the total are scaled to M, but the 3000000 per run is printed unscaled.
TEST_F(Report, FlopLinesByTheirLadders) {
    flops = 1;
    records[MULTIPLY] = {0.5, 0.25, 5000.0, 1.0};  // 2e-4 flops per op
    records[DIVIDE] = {1.0, 1.0, 2.0, 6e6};
    std::string text = report();
    EXPECT_TRUE(has(text, "MULTIPLY:\t 10.000   Kop/S\t  2.000  flop/S\t")) << text;
    EXPECT_TRUE(has(text, "\n\t  0.200   m.fp/op\t\t        1.000    fpops\n")) << text;
    EXPECT_TRUE(has(text, "DIVIDE:\t\t  2.000    op/S\t  6.000 Mflop/S\t")) << text;
    EXPECT_TRUE(has(text, "\n\t 3000000.000  fp/op\t\t        6.000  Mfpops \n")) << text;
}

// The flops per run, 2000/1000, move to the end of the line, and an instruction without flops
// leaves that column out.
TEST_F(Report, TerseLinesKeepToOneLine) {
    flops = terse_ops = 1;
    records[ADD] = {0.5, 0.25, 1000.0, 2000.0};
    records[SUBTRACT] = {0.5, 0.25, 1000.0, 0.0};
    std::string text = report();
    EXPECT_TRUE(has(text, "ADD:\t\t  2.000   Kop/S\t\t  4.000   Kflop/S\t 500.000 mS,\t  50.000 %t"
                          "\t   2.000  fp/op\n"))
        << text;
    EXPECT_TRUE(has(text, "SUBTRACT:\t  2.000   Kop/S\t\t\t 500.000 mS,\t  50.000 %t\n")) << text;
    EXPECT_FALSE(has(text, "\n\t 500.000  uS  avg,")) << text;
}

TEST_F(Report, ClockCyclesWithProcessorSpeed) {
    processor_performance = 1;
    MHz = 1000;
    records[ADD] = {0.5, 0.25, 1000.0, 0.0};  // 5e-4 s per op: 500000 cycles
    std::string text = report();
    EXPECT_TRUE(has(text, "\n\t500.00   Kcy/op   500.000  uS  avg,")) << text;
    EXPECT_TRUE(has(text, "Summary:\t500.00   Kcy/op\t500.000  uS  avg,")) << text;
    EXPECT_TRUE(has(text, "\nRaw timing:\t500.00   Kcy/op\t\n")) << text;
}

TEST_F(Report, JustTheSummary) {
    just_summary = 1;
    figures.active = 4;
    records[ADD] = {0.5, 0.25, 1000.0, 0.0};
    std::string text = report();
    // A search backwards from position 0 can match only at the start, so this checks what the
    // report begins with.
    EXPECT_EQ(text.rfind("\n\nExecution timing:\n-------------------------------\nSummary:\t", 0),
              0u)
        << text;
    EXPECT_TRUE(has(text, "\nRaw timing:\t")) << text;
    EXPECT_TRUE(has(text, "Tavrin verbs per second:")) << text;
    EXPECT_FALSE(has(text, "ADD:")) << text;
    EXPECT_FALSE(has(text, "Per processor")) << text;
    // This run of dashes is longer than the rule under the heading, so only the wide rule of the
    // full report would match.
    EXPECT_FALSE(has(text, "-------------------------------------------------")) << text;
}

// Slot 0 has 4000 flops over 1000 runs, 4 fp/op. Slot 2 has 0.5, less than one per run, so the
// ratio is turned over: 1000/0.5 is 2000 op/fp. Slot 1 did none and gets no line.
TEST_F(Report, PerProcessorFlopsWithMoreThanOneSlot) {
    flops = 1;
    figures.slots = 3;
    figures.active = 3;
    slotflops = {4000.0, 0.0, 0.5, 0.0};
    // Assigning to a vector may move its storage, so the pointer is taken again.
    figures.slotflops = slotflops.data();
    records[ADD] = {1.0, 1.0, 1000.0, 4000.5};
    std::string text = report();
    EXPECT_TRUE(has(text, "--------\nPer processor (thread) floating point perfomance:\n"
                          "Processor 0:\t\t  4.000   Kflop/S\t   4.000  fp/op\n"
                          "Processor 2:\t\t  0.500    flop/S\t 2000.000  op/fp\n"
                          "--------"))
        << text;
}

TEST_F(Report, VerbLadders) {
    records[ADD] = {2.0, 4.0, 1.0, 0.0};
    figures.verbs = 1;
    EXPECT_TRUE(has(report(), "verbs per second:     2.000    S/v,       1    verbs\n"));
    records[ADD] = {0.001, 1e-6, 1.0, 0.0};
    figures.verbs = 2500;
    EXPECT_TRUE(has(report(), "verbs per second:     2.500  Mv/S,   2.500   Kverbs\n"));
}

TEST(SpentLine, HoursMinutesSecondsMicroseconds) {
    // 3725.5 s is 1 hour, 2 minutes and 5.5 seconds; the fraction is printed to six places.
    struct { double seconds; const char* line; } cases[] = {
        {0.0, "--- Spent: 00:00:00.000000 ---\n\n"},
        {3725.5, "--- Spent: 01:02:05.500000 ---\n\n"},
        {59.25, "--- Spent: 00:00:59.250000 ---\n\n"},
        {36000.0, "--- Spent: 10:00:00.000000 ---\n\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printed([&](FILE* out) { spentline(out, c.seconds); }), c.line) << c.seconds;
}

}  // namespace
