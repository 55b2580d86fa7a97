// The option scanner: reading order, the armed bit and the refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tavrin/globals.h"
#include "tavrin/main.h"

namespace {

// Runs the option scanner over a table of command lines and compares what it reports, and the
// option globals it sets, with the expectations in each row. Every row starts from the default
// options, since the scanner leaves its results in globals that all rows share. Outcome, refused
// letter and refused argument are compared for each row; the globals only where the program would
// go on to run. Expectations that depend on the machine are marked in the table and worked out
// while the test runs.
constexpr int64_t AUTO = -1;  // the configured processor count of the machine

// A row names only what differs from a plain run: the initialisers here are the values expected
// with no arguments at all, which the empty first row checks.
struct optioncase {
    std::vector<const char*> args;
    optionoutcome outcome = OPTIONS_RUN;
    // Set when one letter is refused, as the second q of "-qq"; stays 0 when an argument is
    // refused whole.
    char letter = 0;
    const char* argument = nullptr;  // an argument refused whole
    // 0 means that no -c was given; a bare -c and -c0 both expect AUTO.
    int64_t processors = 0;
    uint32_t thrds = 1;
    // Processors times threads plus one: "-c4" with "-th2" gives 4 * 2 + 1 = 9. Without -c it
    // stays 1, whatever the thread count.
    uint32_t slots = 1;
    int quiet = 0;
    int constraindirectories = 1;
    int timing = 0;
    int performance = 0;
    int processor_performance = 0;
    // "-pp800" sets this to 800 and processor_performance to 1, while performance, which belongs
    // to "-p", stays 0.
    int64_t MHz = 0;
    int opstime = 0;
    int flops = 0;
    // "-it" turns on flops as well, whereas "-is" sets just_summary and leaves flops at 0.
    int terse_ops = 0;
    int just_summary = 0;
};

// The quotes keep argument borders visible: the single argument "-c 3" shows as '-c 3', two
// arguments as '-c' '4'.
std::string show(const std::vector<const char*>& args) {
    std::string s = "tavrin";
    for (const char* a : args) s += std::string(" '") + a + "'";
    return s;
}

// sysconf returns -1 on failure, which the lower bound turns into 1.
int64_t configured() { return std::max(1L, sysconf(_SC_NPROCESSORS_CONF)); }

// Designated initialisers must follow the field order of the struct. The limit is 1024 slots:
// -c1023 needs exactly 1024 and runs, -c512 with -th2 needs 1025 and is refused. 65536 * 65536
// would wrap to 0 in 32 bits, so that row demands a refusal despite the overflow.
const optioncase cases[] = {
    {.args = {}},
    {.args = {"-q"}, .quiet = 1},
    {.args = {"-c4", "-th2"}, .processors = 4, .thrds = 2, .slots = 9},
    {.args = {"-th2"}, .thrds = 2, .slots = 1},  // threads count only with -c
    {.args = {"-c"}, .processors = AUTO},
    {.args = {"-c0"}, .processors = AUTO},
    // Last argument first.
    {.args = {"-v", "-h"}, .outcome = OPTIONS_USAGE},
    {.args = {"-h", "-v"}, .outcome = OPTIONS_VERSION},
    {.args = {"-vv"}, .outcome = OPTIONS_VERSIONS},
    {.args = {"-q", "-c4"}, .processors = 4, .slots = 5, .quiet = 1},
    // What is no option is refused: an argument without "-", a "-" that
    // ends its argument, a letter that means nothing where it stands.
    {.args = {"prog.tav"}, .outcome = OPTIONS_UNRECOGNISED, .argument = "prog.tav"},
    {.args = {"-q", "prog.tav"}, .outcome = OPTIONS_UNRECOGNISED, .argument = "prog.tav"},
    {.args = {"prog.tav", "-q"}, .outcome = OPTIONS_UNRECOGNISED, .argument = "prog.tav"},
    {.args = {"-x"}, .outcome = OPTIONS_UNRECOGNISED, .letter = 'x'},
    {.args = {"q", "-x"}, .outcome = OPTIONS_UNRECOGNISED, .letter = 'x'},
    {.args = {"h", "-"}, .outcome = OPTIONS_UNRECOGNISED, .argument = "-"},
    {.args = {"-q-"}, .outcome = OPTIONS_UNRECOGNISED, .argument = "-q-"},
    {.args = {"-c", "4"}, .outcome = OPTIONS_UNRECOGNISED, .argument = "4"},
    {.args = {"-4"}, .outcome = OPTIONS_UNRECOGNISED, .letter = '4'},
    {.args = {"-qv"}, .outcome = OPTIONS_UNRECOGNISED, .letter = 'v'},
    {.args = {"-qq"}, .outcome = OPTIONS_UNRECOGNISED, .letter = 'q'},
    // A bare -c stays armed; after a number it does not.
    {.args = {"-cq"}, .processors = AUTO, .quiet = 1},
    {.args = {"-c0q"}, .processors = AUTO, .quiet = 1},
    {.args = {"-c4q"}, .outcome = OPTIONS_UNRECOGNISED, .letter = 'q'},
    {.args = {"-c 3"}, .processors = 3, .slots = 4},
    {.args = {"-q-c2"}, .processors = 2, .slots = 3, .quiet = 1},
    {.args = {"-th2q", "-c2"}, .outcome = OPTIONS_UNRECOGNISED, .letter = 'q'},
    // i takes the next letter as part of it; unarmed it still times.
    {.args = {"-i"}, .opstime = 1},
    {.args = {"-if"}, .opstime = 1, .flops = 1},
    {.args = {"-it"}, .opstime = 1, .flops = 1, .terse_ops = 1},
    {.args = {"-is"}, .opstime = 1, .just_summary = 1},
    {.args = {"-ifq"}, .outcome = OPTIONS_UNRECOGNISED, .letter = 'q'},
    {.args = {"-ix"}, .outcome = OPTIONS_UNRECOGNISED, .letter = 'x'},
    {.args = {"-qi"}, .quiet = 1, .opstime = 1},
    {.args = {"-iq"}, .outcome = OPTIONS_UNRECOGNISED, .letter = 'q'},
    {.args = {"xi"}, .outcome = OPTIONS_UNRECOGNISED, .argument = "xi"},
    // u armed or not.
    {.args = {"-u"}, .constraindirectories = 0},
    {.args = {"-qu"}, .quiet = 1, .constraindirectories = 0},
    {.args = {"xuy"}, .outcome = OPTIONS_UNRECOGNISED, .argument = "xuy"},
    {.args = {"-isu"}, .constraindirectories = 0, .opstime = 1, .just_summary = 1},
    // t and p.
    {.args = {"-t"}, .timing = 1},
    {.args = {"-p"}, .performance = 1},
    {.args = {"-tx"}, .outcome = OPTIONS_UNRECOGNISED, .letter = 'x'},
    {.args = {"-px"}, .outcome = OPTIONS_UNRECOGNISED, .letter = 'x'},
    {.args = {"-pp800"}, .processor_performance = 1, .MHz = 800},
    {.args = {"-pp800q"}, .outcome = OPTIONS_UNRECOGNISED, .letter = 'q'},
    {.args = {"-th"}, .outcome = OPTIONS_NOTHREADS},
    {.args = {"-th0"}, .outcome = OPTIONS_NOTHREADS},
    {.args = {"-thx"}, .outcome = OPTIONS_NOTHREADS},
    {.args = {"-pp"}, .outcome = OPTIONS_NOSPEED},
    {.args = {"-pp0"}, .outcome = OPTIONS_NOSPEED},
    // Slot counts that the slot arrays cannot hold.
    {.args = {"-c-1"}, .outcome = OPTIONS_BADPROCESSORS},
    {.args = {"-c2", "-th-3"}, .outcome = OPTIONS_BADTHREADS},
    {.args = {"-pp-5"}, .outcome = OPTIONS_BADSPEED},
    {.args = {"-c1023"}, .processors = 1023, .slots = 1024},
    {.args = {"-c1024"}, .outcome = OPTIONS_TOOMANYSLOTS},
    {.args = {"-c512", "-th2"}, .outcome = OPTIONS_TOOMANYSLOTS},
    {.args = {"-c65536", "-th65536"}, .outcome = OPTIONS_TOOMANYSLOTS},
    {.args = {"-c99999999999999999999"}, .outcome = OPTIONS_TOOMANYSLOTS},
    {.args = {"-th99999"}, .thrds = 1024, .slots = 1},
};

TEST(OptionScanner, TableOfCases) {
    for (const optioncase& c : cases) {
        SCOPED_TRACE(show(c.args));
        // Without this a -q in one row would still be set in the next.
        defaultoptions();
        // The scanner must not write to the argument text, as these are string literals. No null
        // pointer ends the list, so the count alone bounds it.
        std::vector<char*> argv{const_cast<char*>("tavrin")};
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        optionscan scan = scanoptions(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(scan.outcome, c.outcome);
        EXPECT_EQ(scan.letter, c.letter);
        if (c.argument)
            EXPECT_STREQ(scan.argument, c.argument);
        else
            EXPECT_EQ(scan.argument, nullptr);
        if (c.outcome != OPTIONS_RUN) continue;
        int64_t n = c.processors == AUTO ? configured() : c.processors;
        EXPECT_EQ(processors, n);
        EXPECT_EQ(thrds, c.thrds);
        // An AUTO row ignores its slots field and assumes one thread per processor; adding -th to
        // such a row needs this formula changed.
        uint32_t slots = c.processors == AUTO ? static_cast<uint32_t>(n) + 1 : c.slots;
        EXPECT_EQ(slotcount(), slots);
        EXPECT_EQ(quiet, c.quiet);
        EXPECT_EQ(constraindirectories, c.constraindirectories);
        EXPECT_EQ(timing, c.timing);
        EXPECT_EQ(performance, c.performance);
        EXPECT_EQ(processor_performance, c.processor_performance);
        EXPECT_EQ(MHz, c.MHz);
        EXPECT_EQ(opstime, c.opstime);
        EXPECT_EQ(flops, c.flops);
        EXPECT_EQ(terse_ops, c.terse_ops);
        EXPECT_EQ(just_summary, c.just_summary);
    }
    // Leaves the defaults behind for other tests in the same process.
    defaultoptions();
}

}  // namespace
