// P2, the failure rule. Every instruction of the list, refused at the top
// level, reports once, leaves the stack as it was, and abandons the
// sentence only where the rule says. Refused inside a function, run by any
// runner, one to three levels deep, serially or split, it ends only that
// function: the function hands on what it had less the instruction's
// operands, so that the run goes on as if the function had ended there,
// and the refusal is reported once for each run of the body. Only a
// refusal that the rule says abandons the sentence abandons it, from any
// depth, and the stack is then as it was before the top-level word that
// started the runs.
#include <algorithm>
#include <set>

#include "lists.h"
#include "property.h"
#include "runners.h"
#include "values.h"
#include "tavrin/instructions.h"

namespace prop {

namespace {

// A mark, which the interpreter itself refuses where a value belongs.
const std::string AMARK = "MARK";

// Values that words refuse: characters, a function (one that cannot fail
// when run, whose failure would be its own), a negative and a fractional
// number, empties, a mark, an address, files missing and names of files
// that may not be written, and a value as deep as values nest.
const std::vector<std::string> WRONG = {
    "'////'", "MONADIC ;", "-1", "2.5", "( )", "5 REST", AMARK, "'nosuchfile'", "'/nope/x'",
    "'nodir/missing.tav'", "(1 2) 511 NEADIC ::ENCLOSE ; REPEAT", "(1 2 3)", "'x'", "#NIL", "@x"};

const std::string SENTINELS = "41 42 43";
// The mark a body prints as it runs, joined as it runs so that a function
// shown as a value never holds it.
const std::string RAN = "~ran~";
const std::string RANMARK = "'~r' 'an~' ::CATENATE ::TELL";
const std::string AFTER = "'~after~' ::TELL";

std::string withoutmarks(std::string text) {
    for (size_t at; (at = text.find(RAN)) != std::string::npos;) text.erase(at, RAN.size());
    return text;
}

std::string codes(const std::vector<int>& c) {
    std::string s;
    for (int code : c) s += (s.empty() ? "" : " ") + std::to_string(code);
    return s.empty() ? "no message" : s;
}

struct refusal {
    word w;
    std::vector<std::string> operands;
    std::vector<int> codes;

    // A word given no operands finds too few values, and one whose
    // operands are a span of the region takes the region: either is refused
    // as it was at the top level only where its function has a region of
    // its own.
    bool needsownregion() const { return w.spans || operands.empty(); }
    // The rule: the errors of the instructions that abandon, but for those
    // the interpreter finds itself before the instruction runs: too few
    // values, or a mark among a scalar function's operands. INTERVAL and a
    // reduction refuse a mark themselves.
    bool abandoning() const {
        bool markedscalar = scalar(w.opcode) && std::find(operands.begin(), operands.end(), AMARK) != operands.end();
        return abandons(w.opcode) && !operands.empty() && !markedscalar;
    }
    std::string given() const { return joined(operands) + (operands.empty() ? "" : " ") + w.text; }
    // With operands, the sentinels stand below them and must be handed on;
    // without, the region is empty.
    std::string below() const { return operands.empty() ? "" : SENTINELS + " "; }
    std::string program() const { return below() + given(); }
};

struct depthcase {
    refusal r;
    std::vector<runner> levels;  // the innermost first
    bool split;

    bool abandoning() const { return r.abandoning(); }
    // The body runs the word, or hands on what the rule says the word's
    // failure hands on: its region before the word less the word's
    // operands, so the sentinels, unless the operands are a span of the
    // region, which goes with them; in files of sentences with no function
    // around them, the operands stay as in a sentence typed. A file decides
    // which, so that both runs have one text and a
    // function that a failed runner gives back shows alike in both, and
    // LOAD, which forgets the names, keeps it.
    std::string body() const {
        std::string keep = "'qqgo.tav' ::READ ::CHECK ::RETURN ?N";
        if (r.needsownregion()) return RANMARK + " " + keep + " " + r.program();
        if (sentences()) return RANMARK + " " + SENTINELS + " " + joined(r.operands) + " " + keep + " " + r.w.text;
        return RANMARK + " " + SENTINELS + " " + keep + " " + r.given();
    }
    // Every level a file of sentences: no function is around the word.
    bool sentences() const {
        for (const runner& k : levels)
            if (!k.sentences()) return false;
        return true;
    }
    // No body inside a reader that forgets the names is found by a name.
    bool consistent() const {
        for (size_t j = 0; j < levels.size(); j++)
            for (size_t i = 0; i < j && levels[j].forgetsnames(); i++)
                if (levels[i].named()) return false;
        return true;
    }
    static std::string go(bool failing) {
        return std::string(failing ? "'1'" : "'0'") + " 'qqgo.tav' ::TEXTWRITE ::DISCARD . ";
    }
    std::string program(bool failing) const {
        std::string setup = go(failing), p = body();
        for (size_t i = 0; i < levels.size(); i++) {
            setup += levels[i].setup(p, static_cast<int>(i));
            p = levels[i].program(p, static_cast<int>(i)) + " 99";
        }
        return setup + "7 " + p + " .";
    }
    // The program up to the word of the outermost runner; a reader from the
    // list of program files runs its file as sentences typed, so that an
    // abandoned one leaves what the reader left before it ran.
    std::string before() const {
        std::string setup = go(true), p = body();
        for (size_t i = 0; i + 1 < levels.size(); i++) {
            setup += levels[i].setup(p, static_cast<int>(i));
            p = levels[i].program(p, static_cast<int>(i)) + " 99";
        }
        const runner& top = levels.back();
        int n = static_cast<int>(levels.size()) - 1;
        setup += top.setup(p, n) + "7 ";
        for (const programfile& reader : readers())
            if (top.form == FILEBODY && top.word == prop::name(reader.opcode))
                return setup + top.before + (reader.parts & THESTACK ? " ::CLEAR ." : " .");
        return setup + top.upto(p, n) + " .";
    }
    std::string expectedprogram() const { return abandoning() ? before() : program(false); }
    std::string name() const {
        std::string n;
        for (const runner& k : levels) n += (n.empty() ? "" : " in ") + k.name();
        return n + (split ? ", split" : "");
    }
};

// ------------------------------------------------------ the top level
struct toplevel {
    std::vector<refusal> refused;
    size_t cases = 0;
};

// The operands of a word: wrong values and generated ones.
std::vector<std::string> operandsof(const word& w, generator& g) {
    std::vector<std::string> ops;
    int n = w.operands;
    if (g.chance(0.1)) return ops;  // none at all
    for (int i = 0; i < n; i++) ops.push_back(g.chance(0.5) ? g.pick(WRONG) : g.value(1).program);
    return ops;
}

// A refused word reports once, leaves its operands where they were, and
// abandons the sentence as the rule says.
void checktop(const refusal& r, const heard& run, const heard& stack, findings& found) {
    std::string name = prop::name(r.w.opcode);
    std::string program = r.program() + " " + AFTER + " .";
    auto again = [&](const failure& f) { return f; };
    if (run.codes.size() != 1)
        found.add({name + " at the top level reports " + std::to_string(run.codes.size()) + " messages",
                   program, "one message", codes(run.codes)},
                  again);
    bool abandoning = r.abandoning();
    if (run.abandoned != abandoning)
        found.add({name + (run.abandoned ? " abandons" : " does not abandon") + " the sentence at the top level",
                   program, abandoning ? "abandoned" : "ended", run.printed},
                  again);
    if (run.dump != stack.dump)
        found.add({name + " at the top level leaves another stack", program, stack.dump, run.dump}, again);
}

toplevel findrefusals(const context& c, findings& found, bool split, uint64_t round) {
    toplevel top;
    std::vector<refusal> tried;
    std::vector<std::string> programs;
    const auto& groups = wordsbyinstruction();
    size_t sets = c.cases(3);
    for (size_t gi = 0; gi < groups.size(); gi++) {
        generator g(c.caseseed("P2 top", round * 100000 + gi));
        for (size_t k = 0; k < sets; k++) {
            const word& w = g.pick(groups[gi]);
            if (sessionwide(w.opcode)) continue;
            refusal r{w, operandsof(w, g), {}};
            tried.push_back(r);
            programs.push_back(r.program() + " " + AFTER + " .");
            programs.push_back(r.below() + joined(r.operands) + " ::COUNTSTACK ::TELL .");
        }
    }
    std::vector<heard> heards = runprograms(c.tavrin, programs, split);
    for (size_t i = 0; i < tried.size(); i++) {
        const heard& run = heards[2 * i];
        const heard& stack = heards[2 * i + 1];
        failure f;
        if (!endedwell(run, f, programs[2 * i], 100)) {
            found.add(f);
            continue;
        }
        top.cases++;
        // refused: a message, and the words after it did not run
        if (run.stopped || run.codes.empty() || run.printed.find("~after~") != std::string::npos) continue;
        // storage running out is the machine's, not a refusal of the word:
        // it abandons wherever it strikes and discards the top
        if (std::find(run.codes.begin(), run.codes.end(), 27) != run.codes.end()) continue;
        // its operands were made, one value each
        size_t values = tried[i].operands.size() + (tried[i].operands.empty() ? 0 : 3);
        std::string counted = " " + std::to_string(values);
        bool made = stack.printed.starts_with(counted) &&
                    (stack.printed.size() == counted.size() || stack.printed[counted.size()] == '\n');
        if (!stack.complete || !stack.codes.empty() || !made) continue;
        refusal r = tried[i];
        r.codes = run.codes;
        checktop(r, run, stack, found);
        top.refused.push_back(r);
    }
    return top;
}

// ------------------------------------------------------------- depth
// The failing run against the run the rule expects of it.
std::string checkdepth(const depthcase& c, const heard& failing, const heard& expected, std::string& want,
                       std::string& got) {
    if (c.abandoning()) {
        if (!failing.abandoned) {
            want = "the sentence abandoned, the stack:\n" + expected.dump;
            got = failing.printed + "\n" + failing.dump;
            return "does not abandon the sentence";
        }
        if (failing.codes != c.r.codes) {
            want = codes(c.r.codes);
            got = codes(failing.codes);
            return "reports otherwise";
        }
        if (failing.dump != expected.dump) {
            want = expected.dump;
            got = failing.dump;
            return "leaves another stack";
        }
        return "";
    }
    if (failing.abandoned && !expected.abandoned) {
        want = "the function ended, its caller going on, the stack:\n" + expected.dump;
        got = failing.printed + "\n" + failing.dump;
        return "abandons the sentence";
    }
    size_t runs = count(expected.printed, RAN);
    if (count(failing.printed, RAN) != runs) {
        want = std::to_string(runs) + " runs of the body";
        got = std::to_string(count(failing.printed, RAN));
        return "runs the body otherwise";
    }
    std::vector<int> wanted = expected.codes;
    for (size_t i = 0; i < runs; i++) wanted.insert(wanted.end(), c.r.codes.begin(), c.r.codes.end());
    std::vector<int> reported = failing.codes;
    std::sort(wanted.begin(), wanted.end());
    std::sort(reported.begin(), reported.end());
    if (reported != wanted) {
        want = codes(wanted);
        got = codes(reported);
        return "reports otherwise";
    }
    if (failing.dump != expected.dump) {
        want = expected.dump;
        got = failing.dump;
        return "leaves another stack";
    }
    if (withoutmarks(failing.printed) != withoutmarks(expected.printed)) {
        want = expected.printed;
        got = failing.printed;
        return "prints otherwise";
    }
    return "";
}

// The kind of failure of a case, or none; fills what the rule expects and
// what the case gave.
std::string judge(const context& ctx, const depthcase& c, failure& f) {
    std::vector<heard> h = runprograms(ctx.tavrin, {c.program(true), c.expectedprogram()}, c.split);
    f.program = c.program(true);
    if (!endedwell(h[0], f, f.program, 1000)) return f.kind;
    if (!h[1].sound()) return "";
    std::string kind = checkdepth(c, h[0], h[1], f.expected, f.got);
    if (kind.empty()) return "";
    f.kind = prop::name(c.r.w.opcode) + " inside a function " + kind;
    f.expected = "as " + c.expectedprogram() + "\n" + f.expected;
    return f.kind;
}

// The top-level run of a refusal's operands and word, for its messages.
bool refusedalone(const context& ctx, refusal& r, bool split) {
    heard h = runprogram(ctx.tavrin, r.program() + " " + AFTER + " .", split);
    if (!h.sound() || h.codes.empty() || h.printed.find("~after~") != std::string::npos) return false;
    r.codes = h.codes;
    return true;
}

// A shorter case of the same kind: fewer levels, then fewer and shorter
// operands.
failure shorten(const context& ctx, depthcase c, const failure& f) {
    failure best = f;
    auto same = [&](const depthcase& d) {
        failure g;
        return judge(ctx, d, g) == f.kind ? (best = g, true) : false;
    };
    for (size_t i = c.levels.size(); i-- > 1;) {
        depthcase d = c;
        d.levels.erase(d.levels.begin() + static_cast<long>(i));
        if (same(d)) c = d;
    }
    for (size_t i = 0; i < c.r.operands.size(); i++)
        for (const std::string& simpler : WRONG) {
            if (simpler.size() >= c.r.operands[i].size()) continue;
            depthcase d = c;
            d.r.operands[i] = simpler;
            if (refusedalone(ctx, d.r, d.split) && same(d)) {
                c = d;
                break;
            }
        }
    best.program = c.program(true);
    return best;
}

}  // namespace

int failurerule(const context& c) {
    findings found(c);
    const std::vector<runner>& runners = findrunners(c.tavrin);
    if (runners.empty()) found.add({"no runner found", "", "the instructions that run a function", ""});
    size_t topcases = 0, depthcases = 0, refusals = 0;
    for (bool split : {false, true}) {
        toplevel top = findrefusals(c, found, split, split ? 1 : 0);
        topcases += top.cases;
        refusals += top.refused.size();
        std::vector<depthcase> cases;
        generator g(c.caseseed("P2 depth", split));
        size_t chains = c.cases(split ? 1 : 2);
        for (const refusal& r : top.refused)
            for (size_t k = 0; k < chains && !runners.empty(); k++) {
                depthcase d{r, {}, split};
                int levels = 1 + g.below(3);
                for (int l = 0; l < levels; l++) {
                    runner k2 = g.pick(runners);
                    if (r.needsownregion() && d.levels.empty() && !k2.own) continue;
                    d.levels.push_back(k2);
                }
                if (!d.levels.empty() && d.consistent()) cases.push_back(d);
            }
        std::vector<std::string> programs;
        for (const depthcase& d : cases) {
            programs.push_back(d.program(true));
            programs.push_back(d.expectedprogram());
        }
        std::vector<heard> heards = runprograms(c.tavrin, programs, split);
        for (size_t i = 0; i < cases.size(); i++) {
            const depthcase& d = cases[i];
            failure f;
            f.program = programs[2 * i];
            if (!endedwell(heards[2 * i], f, f.program, 1000)) {
                found.add(f);
                continue;
            }
            if (!heards[2 * i + 1].sound()) continue;
            depthcases++;
            std::string kind = checkdepth(d, heards[2 * i], heards[2 * i + 1], f.expected, f.got);
            if (kind.empty()) continue;
            f.kind = name(d.r.w.opcode) + " inside a function " + kind;
            f.expected = "as " + d.expectedprogram() + "\n" + f.expected;
            found.add(f, [&](const failure& first) { return shorten(c, d, first); });
        }
    }
    found.print("P2 failure rule", topcases + depthcases,
                " (" + std::to_string(topcases) + " at the top level, " + std::to_string(refusals) +
                    " refusals among them; " + std::to_string(depthcases) + " inside functions under " +
                    std::to_string(runners.size()) + " runners)");
    return found.count() > 0;
}

}  // namespace prop
