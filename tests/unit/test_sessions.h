// Sessions of probes, each run in a child process of the test runner on
// program text fed to standard input, serially or split over worker slots:
// a probe's sentence runs after the one that prepares it; its messages, the
// stack it leaves and whether its sentence was abandoned are read back.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tavrin/globals.h"
#include "tavrin/symtab.h"

int tavrin_main(int argc, char** argv);

namespace sessions {

// The digits at the head of text, or an empty string.
inline std::string leadingdigits(const std::string& text, size_t from = 0) {
    size_t end = from;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) end++;
    return text.substr(from, end - from);
}

// A sentence that prepares the names and the file a run uses, and the
// sentence that runs. After it the stack is dumped.
struct probe {
    std::string setup, program;
};

// The numbered messages of a probe, whether its sentence was abandoned,
// and the dump.
struct outcome {
    std::vector<int> codes;
    bool abandoned = false;
    std::string dump;
};

inline const std::string DUMPEND = "@end";

// After each run the stack is dumped and the end of the dump marked, and
// the next probe's names and file are prepared; a sentence that names
// nothing then marks the end of the probe's messages.
inline std::string sessiontext(const std::vector<probe>& probes, bool split) {
    std::ostringstream text;
    if (split) text << "2 SERIAL .\n";
    if (!probes.empty()) text << "CLEAR " << probes[0].setup << " CLEAR .\n";
    for (size_t i = 0; i < probes.size(); i++) {
        std::string next = i + 1 < probes.size() ? probes[i + 1].setup : "";
        text << probes[i].program << " .\n"
             << "'@" << i << "' PRINT '' DUMPSTACK '" << DUMPEND << "' PRINT CLEAR " << next << " CLEAR .\n"
             << "mark" << i << " .\n";
    }
    return text.str();
}

[[noreturn]] inline void session(const std::filesystem::path& directory, bool split) {
    if (chdir(directory.c_str()) != 0) std::_Exit(2);
    // what earlier tests left in the interpreter's globals is not the session's
    for (symbol& entry : fixedsyms) entry = symbol{const_cast<char*>(emptyname), nullptr, nullptr, 0};
    for (space& q : quads) q = space{};
    setenv("EDITOR", "true", 1);
    if (!std::freopen("input", "r", stdin) || !std::freopen("output", "w", stdout) ||
        !std::freopen("errors", "w", stderr))
        std::_Exit(2);
    char program[] = "tavrin", quiet[] = "-q", slots[] = "-c4";
    char* arguments[] = {program, quiet, slots, nullptr};
    tavrin_main(split ? 3 : 2, arguments);
    std::fflush(nullptr);
    std::_Exit(0);
}

inline std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each probe ends with a sentence that names nothing: the messages before
// that one's are the probe's.
inline void readmessages(const std::string& errors, std::vector<outcome>& outcomes) {
    std::istringstream lines(errors);
    const std::string marker = "GLOBAL VARIABLE:\tmark";
    std::vector<int> codes;
    for (std::string line; std::getline(lines, line);) {
        size_t at = line.rfind(marker);
        std::string mark = at == std::string::npos ? "" : leadingdigits(line, at + marker.size());
        std::string code = leadingdigits(line);
        if (!mark.empty() && at + marker.size() + mark.size() == line.size()) {
            size_t i = std::stoul(mark);
            if (!codes.empty()) codes.pop_back();  // the marker's own
            if (i < outcomes.size()) outcomes[i].codes = codes;
            codes.clear();
        } else if (!code.empty() && line.compare(code.size(), 3, " - ") == 0) {
            codes.push_back(std::stoi(code));
        }
    }
}

// The dump that follows each probe's marker, and whether the run before the
// marker abandoned its sentence.
inline void readdumps(const std::string& output, std::vector<outcome>& outcomes) {
    size_t at = 0;
    for (size_t i = 0; i < outcomes.size(); i++) {
        std::string marker = '@' + std::to_string(i) + '\n';
        size_t found = output.find(marker, at);
        if (found == std::string::npos) return;
        std::string before = output.substr(at, found - at);
        outcomes[i].abandoned = before.find("Exception processing") != std::string::npos;
        size_t start = found + marker.size();
        // a long stack is dumped in several sentences
        size_t end = output.find(DUMPEND + "\n", start);
        if (end == std::string::npos) return;
        outcomes[i].dump = output.substr(start, end - start);
        at = end;
    }
}

inline std::vector<outcome> runsession(const std::vector<probe>& probes, bool split) {
    char directory[] = "/tmp/tavrin-sessionsXXXXXX";
    std::vector<outcome> outcomes(probes.size());
    if (!mkdtemp(directory)) {
        ADD_FAILURE() << "no directory for the session";
        return outcomes;
    }
    std::filesystem::path d(directory);
    std::ofstream(d / "input") << sessiontext(probes, split);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) session(d, split);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the session did not end";
    readmessages(contents(d / "errors"), outcomes);
    readdumps(contents(d / "output"), outcomes);
    std::filesystem::remove_all(d);
    return outcomes;
}

}  // namespace sessions
