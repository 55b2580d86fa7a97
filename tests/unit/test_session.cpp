// Whole sessions of the interpreter, from start-up to the exit: every block
// that a session made is given back by the time it ends. Each session runs
// in a child process of its own, on program text fed to standard input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tavrin/globals.h"
#include "tavrin/space.h"
#include "tavrin/symtab.h"

int tavrin_main(int argc, char** argv);

namespace {

// Runs one quiet session on the text, in the working directory, its output
// and errors going to the files named.
void runsession(const std::string& text, const char* output, const char* errors) {
    FILE* input = std::fopen("input", "w");
    if (!input) std::_Exit(2);
    std::fputs(text.c_str(), input);
    std::fclose(input);
    if (!std::freopen("input", "r", stdin) || !std::freopen(output, "w", stdout) ||
        !std::freopen(errors, "w", stderr))
        std::_Exit(2);
    char program[] = "tavrin", quiet[] = "-q";
    char* arguments[] = {program, quiet, nullptr};
    tavrin_main(2, arguments);
    std::fflush(stdout);
}

// Runs one quiet session on the text in the working directory given and
// ends the process with 0 when the block count is back where it started.
[[noreturn]] void session(const std::string& directory, const std::string& text) {
    if (chdir(directory.c_str()) != 0) std::_Exit(2);
    // The process is a copy of the test runner: what earlier tests left in
    // the interpreter's globals is not the session's.
    for (symbol& entry : fixedsyms) entry = symbol{const_cast<char*>(emptyname), nullptr, nullptr, 0};
    for (space& q : quads) q = space{};
    int64_t before = liveblocks();
    runsession(text, "/dev/null", "/dev/null");
    std::_Exit(liveblocks() == before ? 0 : 1);
}

const char* const SESSIONS[] = {
    "1 2 + .\n",
    "#IO #CT .\n",
    "0 @#IO SET 0.5 @#CT ASSIGN #IO #CT .\n",
    "1 2 3 COLLECT @v SET v v CATENATE .\n",
    "MONADIC 1 + ; @f SET 5 f 6 f .\n",
};

class Session : public testing::TestWithParam<const char*> {};

TEST_P(Session, GivesBackEveryBlockItMade) {
    char directory[] = "/tmp/tavrin-sessionXXXXXX";
    ASSERT_TRUE(mkdtemp(directory));
    EXPECT_EXIT(session(directory, GetParam()), testing::ExitedWithCode(0), "") << GetParam();
    std::filesystem::remove_all(directory);
}

INSTANTIATE_TEST_SUITE_P(Texts, Session, testing::ValuesIn(SESSIONS));

// A session run after another in the same process (as the fuzzing harness
// runs them) prints what it prints in a process of its own.
struct SessionPair {
    const char* earlier;
    const char* later;
};

void PrintTo(const SessionPair& pair, std::ostream* out) { *out << pair.earlier << "then " << pair.later; }

const SessionPair PAIRS[] = {
    {"TRACEALL 1 .\n", "1 2 + PRINT .\n"},        // the global trace
    {"undefined .\n", "TRACE 1 RUN 2 .\n"},      // an error's mark on stepping
    {"1 STEPALL 2 .\n\n", "3 4 + PRINT .\n"},    // the global step
};

// The texts of the sessions run one after another in a child process; the
// last one's output and errors go to NAME.out and NAME.err.
[[noreturn]] void sessions(const std::string& directory, std::vector<std::string> texts,
                           const std::string& name) {
    if (chdir(directory.c_str()) != 0) std::_Exit(2);
    for (size_t k = 0; k + 1 < texts.size(); ++k) runsession(texts[k], "/dev/null", "/dev/null");
    runsession(texts.back(), (name + ".out").c_str(), (name + ".err").c_str());
    std::_Exit(0);
}

// A file's text without the "--- Spent" line, whose time differs.
std::string untimed(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::ostringstream kept;
    for (std::string line; std::getline(file, line);)
        if (line.rfind("--- Spent:", 0) != 0) kept << line << '\n';
    return kept.str();
}

class SessionAfterSession : public testing::TestWithParam<SessionPair> {};

TEST_P(SessionAfterSession, StartsAsInAProcessOfItsOwn) {
    const SessionPair& pair = GetParam();
    char directory[] = "/tmp/tavrin-sessionXXXXXX";
    ASSERT_TRUE(mkdtemp(directory));
    EXPECT_EXIT(sessions(directory, {pair.earlier, pair.later}, "after"),
                testing::ExitedWithCode(0), "");
    EXPECT_EXIT(sessions(directory, {pair.later}, "alone"), testing::ExitedWithCode(0), "");
    std::filesystem::path d(directory);
    for (const char* stream : {".out", ".err"})
        EXPECT_EQ(untimed(d / (std::string("after") + stream)),
                  untimed(d / (std::string("alone") + stream)));
    std::filesystem::remove_all(directory);
}

INSTANTIATE_TEST_SUITE_P(Texts, SessionAfterSession, testing::ValuesIn(PAIRS));

}  // namespace
