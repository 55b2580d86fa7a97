// One count of nesting, for every word that makes a level and for every
// walk: a value made 509 to 512 levels deep, by any of them, goes through
// EXACT MATCH, MATCH, DEPTH, ENLIST and a scalar function, and comes back
// through every writer and its reader as it was; one level more is refused
// where it would be made, once (1103), with the stack as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_sessions.h"

namespace {

using sessions::outcome;
using sessions::probe;
using sessions::runsession;

std::string repeated(const std::string& text, int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += text;
    return s;
}

// A vector `levels` deep, made by enclosing.
std::string enclosed(int levels) {
    return "(1 2) " + std::to_string(levels - 1) + " NEADIC ENCLOSE ; REPEAT";
}

// A literal `levels` deep.
std::string literal(int levels) { return repeated("(", levels) + "1 2" + repeated(")", levels); }

// An enclosed literal `levels` deep: it encloses a vector that holds a
// literal two levels less deep.
std::string enclosedliteral(int levels) { return "`(" + literal(levels - 2) + ")`"; }

// A word that makes a value `levels` deep: what it needs first, its
// operands and the word itself. RESHAPE and CATENATE make a value as deep
// as the enclosure they are given, which is made first.
struct maker {
    const char* name;
    std::string (*setup)(int levels);
    std::string (*operands)(int levels);
    std::string (*word)(int levels);
};

std::string nothing(int) { return ""; }
std::string b(int) { return "b"; }
std::string enclosedb(int levels) { return enclosed(levels - 1) + " @b SET"; }

const maker MAKERS[] = {
    {"ENCLOSE", enclosedb, b, [](int) -> std::string { return "ENCLOSE"; }},
    {"ATOM", enclosedb, b, [](int) -> std::string { return "ATOM"; }},
    {"COLLECT", enclosedb, [](int) -> std::string { return "MARK b 0"; },
     [](int) -> std::string { return "COLLECT"; }},
    {"EACH", enclosedb, [](int) -> std::string { return "(0) MONADIC DISCARD b ;"; },
     [](int) -> std::string { return "EACH"; }},
    {"MASK", enclosedb, [](int) -> std::string { return "(0) (1) MONADIC DISCARD b ;"; },
     [](int) -> std::string { return "MASK"; }},
    {"DECAPSULATE",
     [](int levels) { return "(1.5 2) " + std::to_string(levels - 2) + " NEADIC ENCLOSE ; REPEAT @b SET"; },
     b,
     [](int) -> std::string { return "DECAPSULATE"; }},
    {"a literal", nothing, nothing, literal},
    {"an enclosed literal", nothing, nothing, enclosedliteral},
    {"a literal holding an enclosed literal", nothing, nothing,
     [](int levels) { return '(' + enclosedliteral(levels - 1) + " 5)"; }},
    {"ATOM of an enclosed literal", [](int levels) { return enclosedliteral(levels - 1) + " @b SET"; }, b,
     [](int) -> std::string { return "ATOM"; }},
    {"EACH of an enclosed literal", [](int levels) { return enclosedliteral(levels - 1) + " @b SET"; },
     [](int) -> std::string { return "(0) MONADIC DISCARD b ;"; }, [](int) -> std::string { return "EACH"; }},
    {"RESHAPE", [](int levels) { return enclosed(levels - 1) + " ENCLOSE @b SET"; }, b,
     [](int) -> std::string { return "(2 2) RESHAPE"; }},
    {"RESHAPE of an enclosed literal", [](int levels) { return enclosedliteral(levels) + " @b SET"; }, b,
     [](int) -> std::string { return "(2) RESHAPE"; }},
    {"CATENATE", [](int levels) { return enclosed(levels - 1) + " ENCLOSE @b SET"; },
     [](int) -> std::string { return "b b"; }, [](int) -> std::string { return "CATENATE"; }},
    {"CATENATE of an enclosed literal", [](int levels) { return enclosedliteral(levels) + " @b SET"; },
     [](int) -> std::string { return "b 5"; }, [](int) -> std::string { return "CATENATE"; }},
    // a text whose sentence is refused leaves nothing of it
    {"EXECUTE of a text", nothing, nothing, [](int levels) { return '\'' + literal(levels) + "' EXECUTE"; }},
};

std::string made(const maker& m, int levels) { return m.operands(levels) + " " + m.word(levels); }

// The walks, then each writer and its reader: the value read back (or
// loaded with the names) matches the value made again.
std::string throughwalksandwriters(const maker& m, int levels) {
    std::string again = m.setup(levels) + " " + made(m, levels);
    return m.setup(levels) + " " + made(m, levels) + " @v SET .\n" +
           "v DEPTH v v EXACT MATCH v v MATCH v ENLIST RANK v 0 + DEPTH" +
           " v 'w.tav' WRITE 'w.tav' READ EXACT MATCH .\n" +
           "'s.tav' SAVE .\n's.tav' LOAD v " + again + " EXACT MATCH .\n" +
           "v 'd.tav' DUMPSTACK CLEAR 'd.tav' READ " + again + " EXACT MATCH .\n" +
           "'r.tav' REMEMBER WIPE 'r.tav' READ v " + again + " EXACT MATCH";
}

std::string through(int levels) {
    std::string n = ' ' + std::to_string(levels) + '\n';
    return n + " T\n 1\n 1\n" + n + " T\n T\n T\n T\n.\n";
}

TEST(Depth, EveryWordThatMakesALevelCountsItAsEveryWalkAndTheReaderDo) {
    std::vector<probe> probes;
    struct expected {
        const maker* m;
        int levels;
    };
    std::vector<expected> cases;
    for (const maker& m : MAKERS)
        for (int levels = 509; levels <= 513; levels++) {
            cases.push_back({&m, levels});
            if (levels <= 512) {
                probes.push_back({"", throughwalksandwriters(m, levels)});
                probes.push_back({"", "CLEAR"});
            } else {
                probes.push_back({"", m.setup(levels) + " " + made(m, levels)});
                probes.push_back({"", m.setup(levels) + " " + m.operands(levels)});
            }
        }
    std::vector<outcome> outcomes = runsession(probes, false);
    for (size_t i = 0; i < cases.size(); i++) {
        const expected& c = cases[i];
        std::string name = std::string(c.m->name) + " at " + std::to_string(c.levels) + " levels";
        const outcome& run = outcomes[2 * i];
        const outcome& before = outcomes[2 * i + 1];
        EXPECT_FALSE(run.abandoned) << name;
        if (c.levels <= 512) {
            EXPECT_TRUE(run.codes.empty()) << name;
            EXPECT_EQ(run.dump, through(c.levels)) << name;
        } else {
            // what the word is given may itself be refused: an enclosed
            // literal as deep, an enclosure that would be as deep
            EXPECT_EQ(run.codes, std::vector<int>{1103}) << name;
            EXPECT_EQ(run.dump, before.dump) << name;
        }
    }
}

}  // namespace
