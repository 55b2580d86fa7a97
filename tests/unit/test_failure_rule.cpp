// The failure rule, for every instruction of the instruction list that
// takes operands. Refused at the top level, an instruction reports once and
// leaves the stack as it was. Refused inside a function, at any depth and
// whatever runs the function, it ends that function only: the runner goes
// on with the function's region less the instruction's operands, and
// reports once for each run; a refusal that abandons the sentence abandons
// it from any depth, and the stack is as it was before the top-level
// instruction that started the runs. The instructions come from the list,
// their words from the translator, the operand sets from a few kinds of
// wrong value; a set is refused when its top-level run stops at the
// instruction. Whole sessions run in a child process, serially and split
// over worker slots.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tavrin/globals.h"
#include "tavrin/instructions.h"
#include "tavrin/symtab.h"
#include "test_fill.h"

int tavrin_main(int argc, char** argv);

namespace {

namespace fs = std::filesystem;

// ------------------------------------------------------------ the words
// An instruction as a word writes it, and how many operands the user gives
// it: a circular or power word writes its function code, an operand of the
// instruction, itself.
struct word {
    std::string text;
    int operands;
    bool spans;   // its operands are a span of the region: one value is given
    bool tested;  // its type asks for operands before it runs
};

// SLEEP waits for as many seconds as its operand says; PARALLEL and SERIAL
// change the slots and the threshold that every later run of the session is
// split by.
const std::set<uint16_t> UNTESTED = {SLEEP, PARALLEL, SERIAL};

// The digits at the head of text, or an empty string.
std::string leadingdigits(const std::string& text, size_t from = 0) {
    size_t end = from;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) end++;
    return text.substr(from, end - from);
}

bool identifier(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// The quoted word that a scanner rule starts with, when the rule writes
// an instruction with a code of its own: `"WORD"... { word(yytext, A, B); }`.
std::string variantword(const std::string& line) {
    size_t open = line.starts_with("(\"") ? 1 : 0;
    if (line.compare(open, 1, "\"") != 0) return "";
    size_t end = open + 1;
    while (end < line.size() && std::isupper(static_cast<unsigned char>(line[end]))) end++;
    if (end == open + 1 || end == line.size() || line[end] != '"') return "";
    const std::string call = "{ word(yytext, ";
    size_t args = line.find(call, end);
    size_t close = args == std::string::npos ? args : line.find("); }", args);
    if (close == std::string::npos) return "";
    std::string both = line.substr(args + call.size(), close - args - call.size());
    size_t comma = both.find(", ");
    if (comma == std::string::npos || !identifier(both.substr(0, comma)) || !identifier(both.substr(comma + 2)))
        return "";
    return line.substr(open + 1, end - open - 1);
}

// The first quoted word of each scanner rule that writes an instruction
// with a code of its own (REPEAT, COLLECTFROMMARK, SUM, ...).
std::vector<std::string> variantwords() {
    fs::path rules = fs::path(__FILE__).parent_path() / "../../src/translate/scanner.l";
    std::ifstream in(rules);
    std::vector<std::string> words;
    for (std::string line; std::getline(in, line);)
        if (std::string word = variantword(line); !word.empty()) words.push_back(word);
    return words;
}

// The translator as the Fill fixture drives it, outside a test of its own.
class Translation : public Fill {
  public:
    void TestBody() override {}
    void begin() { SetUp(); }
    void end() { TearDown(); }
    // The word, when it writes one instruction that takes operands (with
    // the second cell of a word of two after it), nothing but hidden
    // constants before it, and reports nothing; `writes` names what it
    // writes.
    bool instruction(const std::string& text, word& w, std::string& writes) {
        err.clear();
        std::string sentence = text + " .";
        translate(sentence.c_str());
        if (!err.empty() || cells < 2) return false;
        int hidden = 0;
        while (hidden < written() && area[hidden].rank == 0) hidden++;
        if (hidden == written()) return false;
        for (int i = hidden; i < written(); i++)
            if (area[i].rank != RANK_OPERATOR || (i > hidden && area[i].text && *area[i].text))
                return false;
        const space& cell = area[hidden];
        if (cell.opcode >= OPCODES || isprefix(cell.opcode) || UNTESTED.count(cell.opcode))
            return false;
        int operands = Operands[cell.opcode];
        if (operands == 0) return false;
        uint16_t type = Types[cell.opcode];
        bool tested = type < OPTIMISEDTYPE && type / 8 > 0;
        w = {text, operands < 0 ? 1 : operands - hidden, operands < 0, tested};
        writes = std::to_string(cell.opcode) + " " + std::to_string(cell.second) + " " +
                 std::to_string(hidden) + " " + std::to_string(written());
        return true;
    }
};

// Every instruction of the list by its name, or after the function that a
// reduction or a product modifies, and every variant the scanner writes,
// once for each thing written.
std::vector<word> allwords() {
    std::vector<std::string> candidates;
    for (int op = 0; op < OPCODE_269; op++) candidates.push_back(Instructions[op]);
    for (const std::string& v : variantwords()) candidates.push_back(v);
    for (int op = 0; op < OPCODE_269; op++)
        candidates.push_back(std::string("ADD ") + Instructions[op]);
    Translation translation;
    translation.begin();
    std::set<std::string> seen;
    std::vector<word> words;
    for (const std::string& text : candidates) {
        word w;
        std::string writes;
        if (!text.empty() && translation.instruction(text, w, writes) && seen.insert(writes).second)
            words.push_back(w);
    }
    translation.end();
    return words;
}

// ------------------------------------------------------- operand sets
// A wrong value for a place: characters (long enough to be split, and the
// name of a directory no file can be written to), a function, a negative
// and a fractional number, an empty and the name of a file that is not
// there.
const std::string FUNCTION = "MONADIC 1 + ; ";
const std::string KINDS[] = {"'////' ", FUNCTION, "-1 ", "2.5 ", "( ) ", "'nodir/missing.tav' "};

std::string repeated(const std::string& kind, int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += kind;
    return s;
}

// None at all, each kind in every place, and each kind below a function.
std::vector<std::string> operandsets(int operands) {
    std::vector<std::string> sets{""};
    for (const std::string& kind : KINDS) sets.push_back(repeated(kind, operands));
    if (operands >= 2)
        for (const std::string& kind : KINDS)
            if (kind != FUNCTION) sets.push_back(repeated(kind, operands - 1) + FUNCTION);
    return sets;
}

// ------------------------------------------------------------ sessions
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

// After each run the stack is dumped and the next probe's names and file
// prepared; a sentence that names nothing then marks the end of the
// probe's messages.
std::string sessiontext(const std::vector<probe>& probes, bool split) {
    std::ostringstream text;
    if (split) text << "2 SERIAL .\n";
    if (!probes.empty()) text << "CLEAR " << probes[0].setup << " CLEAR .\n";
    for (size_t i = 0; i < probes.size(); i++) {
        std::string next = i + 1 < probes.size() ? probes[i + 1].setup : "";
        text << probes[i].program << " .\n"
             << "'@" << i << "' PRINT '' DUMPSTACK CLEAR " << next << " CLEAR .\n"
             << "mark" << i << " .\n";
    }
    return text.str();
}

[[noreturn]] void session(const fs::path& directory, bool split) {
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

std::string contents(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each probe ends with a sentence that names nothing: the messages before
// that one's are the probe's.
void readmessages(const std::string& errors, std::vector<outcome>& outcomes) {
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
void readdumps(const std::string& output, std::vector<outcome>& outcomes) {
    size_t at = 0;
    for (size_t i = 0; i < outcomes.size(); i++) {
        std::string marker = '@' + std::to_string(i) + '\n';
        size_t found = output.find(marker, at);
        if (found == std::string::npos) return;
        std::string before = output.substr(at, found - at);
        outcomes[i].abandoned = before.find("Exception processing") != std::string::npos;
        size_t start = found + marker.size();
        size_t end = output.find("\n.\n", start - 1);
        if (end == std::string::npos) return;
        outcomes[i].dump = output.substr(start, end + 3 - start);
        at = end + 3;
    }
}

std::vector<outcome> runsession(const std::vector<probe>& probes, bool split) {
    char directory[] = "/tmp/tavrin-failuresXXXXXX";
    std::vector<outcome> outcomes(probes.size());
    if (!mkdtemp(directory)) {
        ADD_FAILURE() << "no directory for the session";
        return outcomes;
    }
    fs::path d(directory);
    std::ofstream(d / "input") << sessiontext(probes, split);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) session(d, split);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the session did not end";
    readmessages(contents(d / "errors"), outcomes);
    readdumps(contents(d / "output"), outcomes);
    fs::remove_all(d);
    return outcomes;
}

// ------------------------------------------------------- the top level
const std::string SENTINELS = "41 42 43 ";

// A word and an operand set it refuses. With every operand given the
// sentinels stand below them, and a run must hand them on; with none the
// region is empty.
struct refusal {
    word w;
    std::string operands;
    bool full;
    std::vector<int> codes;
    bool abandons;
};

std::string below(bool full) { return full ? SENTINELS : ""; }

// Every word with every operand set at the top level, beside the stack it
// must leave; the refused sets, checked.
std::vector<refusal> toplevel(const std::vector<word>& words, bool split) {
    std::vector<refusal> tried;
    std::vector<probe> probes;
    for (const word& w : words)
        for (const std::string& set : operandsets(w.operands)) {
            bool full = !set.empty();
            tried.push_back({w, set, full, {}, false});
            probes.push_back({"", below(full) + set + w.text + " 99"});
            probes.push_back({"", below(full) + set});
        }
    std::vector<outcome> outcomes = runsession(probes, split);
    std::vector<refusal> refused;
    for (size_t i = 0; i < tried.size(); i++) {
        const outcome& run = outcomes[2 * i];
        const outcome& stack = outcomes[2 * i + 1];
        if (run.codes.empty() || run.dump.ends_with(" 99\n.\n")) continue;  // it ran
        refusal r = tried[i];
        std::string where = below(r.full) + r.operands + r.w.text;
        EXPECT_EQ(run.codes.size(), 1u) << where;
        EXPECT_EQ(run.dump, stack.dump) << where;
        r.codes = run.codes;
        r.abandons = run.abandoned;
        refused.push_back(r);
    }
    return refused;
}

// ------------------------------------------------------------- runners
std::string astext(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("''") : std::string(1, c);
    return q + "'";
}

std::string replaced(std::string text, const std::string& mark, const std::string& by) {
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
        text.replace(at, mark.size(), by);
    return text;
}

// What runs a body: a sentence before (for a name or a file it uses), the
// words before the running word, the running word and how many times the
// body runs. {B} is the body as a function of the runner's header, {T} its
// text, {F} a file of it; a guarded word is guarded, and a generator's tail
// is never reached. LOOP's passes find the value below the count in their
// region, where they leave what takes its place: that value stands for the
// sentinels, and only a pass given all the operands leaves it.
struct runner {
    const char* name;
    const char* setup;
    const char* before;
    const char* runs;
    int times;
    const char* header;
    const char* guard;
    const char* tail;
    bool accumulates = false;
};

const runner RUNNERS[] = {
    {"EXECUTE", "", "7 {B}", "EXECUTE", 1, "NILADIC", "", ""},
    {"text", "", "7 NILADIC {T} EXECUTE ;", "EXECUTE", 1, "", "", ""},
    {"YIELDTO", "", "7 {B}", "YIELDTO", 1, "NILADIC", "", ""},
    {"RESULT", "", "7 {B}", "RESULT", 1, "NILADIC", "", ""},
    {"REEVALUATE", "", "7 {B}", "REEVALUATE", 1, "NILADIC", "", ""},
    {"DO", "{B} @b SET", "7 'b'", "DO", 1, "NILADIC", "", ""},
    {"DIP", "", "6 7 {B}", "DIP", 1, "NILADIC", "", ""},
    {"DEEP", "", "5 6 7 {B}", "DEEP", 1, "NILADIC", "", ""},
    {"LOOP", "", "7 2 {B}", "LOOP", 2, "NILADIC", "", "", true},
    {"REPEAT", "", "7 NILADIC 2 {B} REPEAT ;", "EXECUTE", 2, "NILADIC", "", ""},
    {"EACH", "", "7 (1 2) {B}", "EACH", 2, "MONADIC DISCARD", "", ""},
    {"MASK", "", "7 (1 2) (0 1 0) {B}", "MASK", 2, "MONADIC DISCARD", "", ""},
    {"OPERATOR", "{B} OPERATOR @bop SET", "7", "bop", 1, "NILADIC", "", ""},
    {"guarded literal", "", "7 1 CHECK {B}", "?Y", 1, "NILADIC", "", ""},
    {"generator", "", "7 {B}", "EXECUTE", 1, "NILADIC", "", "MONADIC ; YIELD"},
    {"READ", "{F} 'body.tav' TEXTWRITE", "7 NILADIC 'body.tav' READ ;", "EXECUTE", 1, "", "", ""},
    {"guarded word", "", "7 {B}", "EXECUTE", 1, "NILADIC 1 CHECK", "?Y", ""},
};

// What runs a runner one level deeper: {P} is the inner program, {Q} its
// text.
struct wrapper {
    const char* name;
    const char* before;
    const char* runs;
    int times;
};

const wrapper WRAPPERS[] = {
    {"EXECUTE", "7 NILADIC {P} ;", "EXECUTE", 1},
    {"EACH", "7 (5 6) MONADIC DISCARD {P} ;", "EACH", 2},
    {"text", "7 NILADIC {Q} EXECUTE ;", "EXECUTE", 1},
    {"DIP", "6 7 NILADIC {P} ;", "DIP", 1},
};

// A body's text: the failing one runs the word on its operands; the handed
// one leaves what the failing one must hand on, the sentinels unless the
// word's operands span the region.
std::string bodytext(const refusal& r, const runner& k, bool failing) {
    std::string sentinels = k.accumulates ? "" : below(r.full);
    if (!failing) return r.w.spans ? "" : sentinels;
    return sentinels + r.operands + r.w.text + " " + k.guard + " " + k.tail;
}

std::string filled(const char* pattern, const refusal& r, const runner& k, bool failing) {
    std::string text = bodytext(r, k, failing);
    std::string function = std::string(k.header) + " " + text + " ;";
    std::string filled = replaced(replaced(pattern, "{B}", function), "{T}", astext(text));
    return replaced(filled, "{F}", astext(text + " ."));
}

std::string wrapped(const wrapper& w, const std::string& inner) {
    return replaced(replaced(w.before, "{P}", inner), "{Q}", astext(inner));
}

// A case: a refusal run by a runner, inside the wrappers given (the
// innermost first).
struct runcase {
    const refusal* r;
    const runner* k;
    std::vector<const wrapper*> around;

    std::string setup(bool failing) const { return filled(k->setup, *r, *k, failing); }
    std::string program(bool failing) const { return upto(around.size(), failing); }
    // The failing sentence up to the running word at its top level.
    std::string before() const {
        if (around.empty()) return filled(k->before, *r, *k, true);
        return wrapped(*around.back(), upto(around.size() - 1, true));
    }
    int runs() const {
        int n = k->times;
        for (const wrapper* w : around) n *= w->times;
        return n;
    }
    std::string name() const {
        std::string n = k->name;
        for (const wrapper* w : around) n += std::string(" in ") + w->name;
        return n + ": " + below(r->full) + r->operands + r->w.text;
    }

  private:
    // The program inside the first `levels` wrappers.
    std::string upto(size_t levels, bool failing) const {
        std::string p = filled(k->before, *r, *k, failing) + " " + k->runs + " 99";
        for (size_t i = 0; i < levels; i++)
            p = wrapped(*around[i], p) + " " + around[i]->runs + " 99";
        return p;
    }
};

// Every refusal under every runner at depth 1; every fourth one also one
// and two levels deeper, the wrappers taken in turn.
std::vector<runcase> cases(const std::vector<refusal>& refused) {
    std::vector<runcase> all;
    constexpr size_t W = std::size(WRAPPERS);
    for (size_t i = 0; i < refused.size(); i++)
        for (size_t j = 0; j < std::size(RUNNERS); j++) {
            if (RUNNERS[j].accumulates && (!refused[i].full || refused[i].w.spans)) continue;
            all.push_back({&refused[i], &RUNNERS[j], {}});
            if (i % 4 != 0) continue;
            size_t turn = i / 4 + j;
            all.push_back({&refused[i], &RUNNERS[j], {&WRAPPERS[turn % W]}});
            all.push_back({&refused[i], &RUNNERS[j],
                           {&WRAPPERS[(turn + 1) % W], &WRAPPERS[(turn + 2) % W]}});
        }
    return all;
}

// The failing run against the run that hands on what it must: the same
// stack and one report for each run of the body. A refusal that abandons
// the sentence abandons it from any depth, leaving the stack as it was
// before the top-level running word.
void checkcases(const std::vector<runcase>& all, bool split) {
    std::vector<probe> probes;
    for (const runcase& c : all) {
        probes.push_back({c.setup(true), c.program(true)});
        if (c.r->abandons)
            probes.push_back({c.setup(true), c.before()});
        else
            probes.push_back({c.setup(false), c.program(false)});
    }
    std::vector<outcome> outcomes = runsession(probes, split);
    for (size_t i = 0; i < all.size(); i++) {
        const runcase& c = all[i];
        const outcome& failing = outcomes[2 * i];
        const outcome& expected = outcomes[2 * i + 1];
        EXPECT_TRUE(expected.codes.empty() && !expected.abandoned) << c.name();
        std::vector<int> codes;
        for (int run = 0; run < (c.r->abandons ? 1 : c.runs()); run++)
            codes.insert(codes.end(), c.r->codes.begin(), c.r->codes.end());
        EXPECT_EQ(failing.codes, codes) << c.name();
        EXPECT_EQ(failing.abandoned, c.r->abandons) << c.name();
        EXPECT_EQ(failing.dump, expected.dump) << c.name();
    }
}

// The split runs take one operand set for each way an instruction refuses:
// each report, and whether it abandons the sentence.
std::vector<refusal> oneofeach(const std::vector<refusal>& refused) {
    std::set<std::string> ways;
    std::vector<refusal> kept;
    for (const refusal& r : refused) {
        std::string way = r.w.text + " " + std::to_string(r.codes[0]) + " " + std::to_string(r.abandons);
        if (ways.insert(way).second) kept.push_back(r);
    }
    return kept;
}

class FailureRule : public testing::TestWithParam<bool> {};

TEST_P(FailureRule, EndsTheRunOnlyAndHandsOnTheRegionLessTheOperands) {
    bool split = GetParam();
    std::vector<word> words = allwords();
    std::vector<refusal> refused = toplevel(words, split);
    // an instruction whose type asks for operands refuses to run without
    std::set<std::string> refusing;
    for (const refusal& r : refused)
        if (r.operands.empty()) refusing.insert(r.w.text);
    for (const word& w : words)
        if (w.tested) {
            EXPECT_TRUE(refusing.count(w.text)) << w.text << " runs without operands";
        }
    checkcases(cases(split ? oneofeach(refused) : refused), split);
}

INSTANTIATE_TEST_SUITE_P(Runs, FailureRule, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "split" : "serial";
                         });

}  // namespace
