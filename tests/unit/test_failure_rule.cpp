// The failure rule, for every instruction of the instruction list that
// takes operands. Refused at the top level, an instruction reports once and
// leaves the stack as it was. Refused inside a function, at any depth and
// whatever runs the function, it ends that function only: the runner goes
// on with the function's region less the operands of the instruction that
// the function made, never what it was given, and reports once for each
// run. Only an instruction that the list says abandons the sentence (a
// scalar function, one that takes one as its operand, INTERVAL, each with a
// handler of its own) abandons it, from any depth, when it refuses what the
// instruction type's checks let through: the stack is then as it was before
// the top-level instruction that started the runs, and "Exception
// processing" is printed at the top level too. The expectation comes from
// the list and that rule alone. The instructions come from the list, their
// words from the translator, the operand sets from a few kinds of wrong
// value, a function that recurses through EACH or MASK to the nesting limit
// among them; a set is refused when its top-level run stops at the
// instruction. Whole sessions run in a child process, serially and split
// over worker slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/instructions.h"
#include "test_fill.h"
#include "test_sessions.h"

namespace {

namespace fs = std::filesystem;
using sessions::outcome;
using sessions::probe;
using sessions::runsession;

// ------------------------------------------------------------ the words
// An instruction as a word writes it, and how many operands the user gives
// it: a circular or power word writes its function code, an operand of the
// instruction, itself.
struct word {
    std::string text;
    int operands;
    bool spans;   // its operands are a span of the region: one value is given
    bool tested;  // its type asks for operands before it runs
    bool scalar;  // its type is a scalar function's, which refuses a mark before it runs
    bool abandons;  // the list says that its errors abandon the sentence
    bool endsatlimit;  // a run of its function refused at the nesting limit ends it too
};

// Whether the list gives the instruction a handler of its own: one that has
// none reports that it is not implemented and runs nothing.
const bool Implemented[] = {
#define INSTRUCTION(name, type, operands, code, handler, function) \
    std::string_view(#handler) != "refused_instruction",
#include "tavrin/instructions.def"
#undef INSTRUCTION
};

// SLEEP waits for as many seconds as its operand says; PARALLEL and SERIAL
// change the slots and the threshold that every later run of the session is
// split by.
const std::set<uint16_t> UNTESTED = {SLEEP, PARALLEL, SERIAL};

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
        bool scalar = tested && type % 8 / 2 == 1;
        w = {text,
             operands < 0 ? 1 : operands - hidden,
             operands < 0,
             tested,
             scalar,
             abandons(cell.opcode) && Implemented[cell.opcode],
             cell.opcode == EACH || cell.opcode == MASK};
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
    for (int op = 0; op < NAMELESS; op++) candidates.push_back(Instructions[op]);
    for (const std::string& v : variantwords()) candidates.push_back(v);
    for (int op = 0; op < NAMELESS; op++)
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
// name of a directory no file can be written to), a function that leaves
// its argument and one that encloses it, a negative and a fractional
// number, an empty and the rank-0 empty, the name of a file that is not
// there and of one outside the directories allowed, a mark, and a value
// nested as deep as values may. Neither function abandons a sentence, and
// only the enclosing one refuses anything (a value nested as deep as values
// may), which a run of it may report before the instruction does.
const std::string FUNCTION = "MONADIC ; ";
const std::string ENCLOSING = "MONADIC ENCLOSE ; ";
const std::string FUNCTIONS[] = {FUNCTION, ENCLOSING};
const std::string DEEP = "deep ";
const std::string KINDS[] = {"'////' ", FUNCTIONS[0], FUNCTIONS[1], "-1 ", "2.5 ", "( ) ", "5 REST ",
                             "'nodir/missing.tav' ", "'/nope/x' ", "MARK ", DEEP};
// What a set with the deep value needs first.
const std::string DEEPSETUP = "(1 2) 511 NEADIC ENCLOSE ; REPEAT @deep SET";

bool isfunction(const std::string& kind) {
    return std::find(std::begin(FUNCTIONS), std::end(FUNCTIONS), kind) != std::end(FUNCTIONS);
}

std::string repeated(const std::string& kind, int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += kind;
    return s;
}

// The operands given, and the sentence that prepares the names they use.
struct operandset {
    std::string operands, setup;
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

operandset makeset(const std::string& below, const std::string& top) {
    std::string operands = below + top;
    return {operands, has(operands, DEEP) ? DEEPSETUP : ""};
}

// None at all, each kind in every place, and each kind below each function.
// With `recursions`, for a word that ends as a run of its function is
// refused at the nesting limit, also a function that recurses through the
// word itself until the limit refuses it, with values that let every run go
// on below it. (A recursion through any other word unwinds as a chain of
// calls does, keeping the results of the runs below the limit.)
std::vector<operandset> operandsets(const word& w, bool recursions) {
    int operands = w.operands;
    std::vector<operandset> sets{{}};
    for (const std::string& kind : KINDS) sets.push_back(makeset(repeated(kind, operands - 1), kind));
    if (operands >= 2)
        for (const std::string& kind : KINDS)
            for (const std::string& function : FUNCTIONS)
                if (!isfunction(kind)) sets.push_back(makeset(repeated(kind, operands - 1), function));
    if (recursions && w.endsatlimit) {
        std::string below = repeated("(1 1 1) ", operands - 1);
        operandset nest = makeset(below, "nest ");
        nest.setup = "MONADIC " + below + "nest " + w.text + " ; @nest SET";
        sets.push_back(nest);
    }
    return sets;
}

// ------------------------------------------------------- the top level
const std::string SENTINELS = "41 42 43 ";

// A word and an operand set it refuses. With every operand given the
// sentinels stand below them, and a run must hand them on; with none the
// region is empty.
struct refusal {
    word w;
    std::string operands;
    std::string setup;  // what the operands need first
    bool full;
    std::vector<int> codes;
    bool abandons;
    bool atlimit;  // the nesting limit refused a run below the word
};

std::string below(bool full) { return full ? SENTINELS : ""; }

// The README's rule: an error of an instruction that the list says abandons
// the sentence does, unless the instruction type's own checks refused the
// operands before it ran (too few values, a mark for a scalar function).
bool abandoning(const word& w, const operandset& set) {
    if (!w.abandons) return false;
    if (w.tested && set.operands.empty()) return false;
    return !(w.scalar && has(set.operands, "MARK"));
}

// Every word with every operand set at the top level, beside the stack it
// must leave; the refused sets, checked: one report, the stack as it was,
// and the sentence abandoned as the rule says.
std::vector<refusal> toplevel(const std::vector<word>& words, bool split, bool recursions) {
    std::vector<refusal> tried;
    std::vector<probe> probes;
    for (const word& w : words)
        for (const operandset& set : operandsets(w, recursions)) {
            bool full = !set.operands.empty();
            bool atlimit = has(set.operands, "nest ");
            tried.push_back({w, set.operands, set.setup, full, {}, abandoning(w, set), atlimit});
            probes.push_back({set.setup, below(full) + set.operands + w.text + " 99"});
            probes.push_back({set.setup, below(full) + set.operands});
        }
    std::vector<outcome> outcomes = runsession(probes, split);
    std::vector<refusal> refused;
    for (size_t i = 0; i < tried.size(); i++) {
        const outcome& run = outcomes[2 * i];
        const outcome& stack = outcomes[2 * i + 1];
        if (run.codes.empty() || run.dump.ends_with(" 99\n.\n")) continue;  // it ran
        refusal r = tried[i];
        std::string where = below(r.full) + r.operands + r.w.text;
        if (!has(r.operands, ENCLOSING)) {
            EXPECT_EQ(run.codes.size(), 1u) << where;
        }
        EXPECT_EQ(run.dump, stack.dump) << where;
        EXPECT_EQ(run.abandoned, r.abandons) << where;
        r.codes = run.codes;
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
// sentinels, and only a pass given all the operands leaves it. A runner
// that gives the body the operands ({O}: the sentinels and the operands)
// runs the word alone, and the body may never lose what it was given.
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
    bool gives = false;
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
    {"NEADIC", "", "7 {O} {B}", "EXECUTE", 1, "NEADIC", "", "", false, true},
    {"NEADIC REPEAT", "", "7 {O} 2 {B}", "REPEAT", 2, "NEADIC", "", "", false, true},
    {"given text", "", "7 {O} {T}", "EXECUTE", 1, "", "", "", false, true},
};

// The runners whose runs end as the run of their function ends at the
// nesting limit: those that run it again and again.
bool runnerendsatlimit(const char* name) {
    static const std::set<std::string> again = {"EACH", "MASK", "LOOP", "REPEAT", "NEADIC REPEAT"};
    return again.count(name) > 0;
}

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
// word's operands span the region, and nothing of what it was given goes.
std::string bodytext(const refusal& r, const runner& k, bool failing) {
    std::string sentinels = k.accumulates || k.gives ? "" : below(r.full);
    std::string operands = k.gives ? "" : r.operands;
    if (!failing) return r.w.spans ? "" : sentinels;
    return sentinels + operands + r.w.text + " " + k.guard + " " + k.tail;
}

std::string filled(const char* pattern, const refusal& r, const runner& k, bool failing) {
    std::string text = bodytext(r, k, failing);
    std::string function = std::string(k.header) + " " + text + " ;";
    std::string filled = replaced(replaced(pattern, "{B}", function), "{T}", astext(text));
    filled = replaced(filled, "{O}", below(r.full) + r.operands);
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

    std::string setup(bool failing) const { return r->setup + " " + filled(k->setup, *r, *k, failing); }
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

// The way an instruction refuses: its word, its report, and whether it
// abandons the sentence.
std::string wayof(const refusal& r) {
    return r.w.text + " " + std::to_string(r.codes[0]) + " " + std::to_string(r.abandons);
}

// Every refusal under every runner at depth 1; the first of each way an
// instruction refuses, and every fourth one, also one and two levels
// deeper, the wrappers taken in turn. A runner that gives the body all its
// operands needs them all. A refusal at the nesting limit also ends the
// EACH or MASK that runs its function, and is left to the tests of that.
std::vector<runcase> cases(const std::vector<refusal>& refused) {
    std::vector<runcase> all;
    std::set<std::string> ways;
    constexpr size_t W = std::size(WRAPPERS);
    for (size_t i = 0; i < refused.size(); i++) {
        const refusal& r = refused[i];
        bool deeper = ways.insert(wayof(r)).second || i % 4 == 0;
        for (size_t j = 0; j < std::size(RUNNERS); j++) {
            const runner& k = RUNNERS[j];
            if (k.accumulates && (!r.full || r.w.spans)) continue;
            if (k.gives && !r.full) continue;
            if (r.atlimit && runnerendsatlimit(k.name)) continue;
            all.push_back({&r, &k, {}});
            if (!deeper) continue;
            size_t turn = i / 4 + j;
            std::vector<const wrapper*> one{&WRAPPERS[turn % W]};
            std::vector<const wrapper*> two{&WRAPPERS[(turn + 1) % W], &WRAPPERS[(turn + 2) % W]};
            for (const auto& around : {one, two}) {
                bool ends = std::any_of(around.begin(), around.end(),
                                        [](const wrapper* w) { return runnerendsatlimit(w->name); });
                if (!(r.atlimit && ends)) all.push_back({&r, &k, around});
            }
        }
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
    for (const refusal& r : refused)
        if (ways.insert(wayof(r)).second) kept.push_back(r);
    return kept;
}

class FailureRule : public testing::TestWithParam<bool> {};

// ThreadSanitizer cannot follow runs that nest 10,000 calls deep.
#if defined(__SANITIZE_THREAD__)
constexpr bool RECURSIONS = false;
#else
constexpr bool RECURSIONS = true;
#endif

TEST_P(FailureRule, EndsTheRunOnlyAndHandsOnTheRegionLessTheOperands) {
    bool split = GetParam();
    std::vector<word> words = allwords();
    std::vector<refusal> refused = toplevel(words, split, RECURSIONS);
    // an instruction whose type asks for operands refuses to run without
    std::set<std::string> refusing;
    for (const refusal& r : refused)
        if (r.operands.empty()) refusing.insert(r.w.text);
    for (const word& w : words)
        if (w.tested) {
            EXPECT_TRUE(refusing.count(w.text)) << w.text << " runs without operands";
        }
    std::vector<refusal> run = split ? oneofeach(refused) : refused;
    std::vector<runcase> all = cases(run);
    RecordProperty("refusals", static_cast<int>(refused.size()));
    for (size_t depth = 1; depth <= 3; depth++)
        RecordProperty("cases at depth " + std::to_string(depth),
                       static_cast<int>(std::count_if(all.begin(), all.end(), [depth](const runcase& c) {
                           return c.around.size() + 1 == depth;
                       })));
    checkcases(all, split);
}

INSTANTIATE_TEST_SUITE_P(Runs, FailureRule, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "split" : "serial";
                         });

}  // namespace
