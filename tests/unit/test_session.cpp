// Whole sessions of the interpreter, from start-up to the exit: every block
// that a session made is given back by the time it ends. Each session runs
// in a child process of its own, on program text fed to standard input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tavrin/globals.h"
#include "tavrin/space.h"
#include "tavrin/symtab.h"

int tavrin_main(int argc, char** argv);

namespace {

// Runs one quiet session on the text in the working directory given and
// ends the process with 0 when the block count is back where it started.
[[noreturn]] void session(const std::string& directory, const std::string& text) {
    if (chdir(directory.c_str()) != 0) std::_Exit(2);
    FILE* input = std::fopen("input", "w");
    if (!input) std::_Exit(2);
    std::fputs(text.c_str(), input);
    std::fclose(input);
    if (!std::freopen("input", "r", stdin) || !std::freopen("/dev/null", "w", stdout) ||
        !std::freopen("/dev/null", "w", stderr))
        std::_Exit(2);
    // The process is a copy of the test runner: what earlier tests left in
    // the interpreter's globals is not the session's.
    for (symbol& entry : fixedsyms) entry = symbol{const_cast<char*>(emptyname), nullptr, nullptr, 0};
    for (space& q : quads) q = space{};
    sp = stack;
    int64_t before = liveblocks();
    char program[] = "tavrin", quiet[] = "-q";
    char* arguments[] = {program, quiet, nullptr};
    tavrin_main(2, arguments);
    std::fflush(stdout);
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

}  // namespace
