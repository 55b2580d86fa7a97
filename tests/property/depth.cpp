// P5, depth. Values nest at most 512 levels deep (DEPTH is at most 512),
// and a value that can be built can be compared, written and read back;
// one that cannot is refused when it is built (1103), and what was on the
// stack stays as it was. Every way of making a nesting level (the words
// found to nest a value one level deeper, applied again and again; vector
// and enclosed literals typed that deep) at 509 to 513 levels, above a
// sentinel: what is built is walked (DEPTH, EXACT MATCH, MATCH, ENLIST, a
// scalar function) and goes through every writer and reader.
#include <functional>

#include "lists.h"
#include "property.h"
#include "runners.h"

namespace prop {

namespace {

constexpr int MOSTLEVELS = 512;
const int LEVELS[] = {509, 510, 511, 512, 513};
const std::string SENTINEL = "41";

struct way {
    std::string name;
    std::function<std::string(int)> build;  // a value so many levels deep
    bool onelevel;       // each step nests one level deeper
    std::string kept;    // the count of values left when it is refused
    // A refused pass whose operands took the value drops it with the word's
    // other operands, all of the pass's making, and leaves on top the mark
    // they put in its place.
    bool markleft;
};

std::vector<way> ways(const interpreter& tavrin) {
    std::vector<way> all;
    // each pass of the word nests one level deeper the value it was found on
    for (const levelmaker& m : findlevelmakers(tavrin))
        all.push_back({m.name(),
                       [m](int n) {
                           return "(1 2) ::ENCLOSE " + std::to_string(n - 2) + " NEADIC " + m.name() +
                                  " ; ::REPEAT";
                       },
                       true, "2", m.takesvalue});
    auto nested = [](const std::string& open, const std::string& inside, const std::string& close) {
        return [=](int n) {
            std::string text;
            for (int i = 1; i < n; i++) text += open;
            text += inside;
            for (int i = 1; i < n; i++) text += close;
            return text;
        };
    };
    // a literal nested too deep is read to its end and its sentence not
    // run; in a text, that sentence is the text's own, whose run EXECUTE
    // took the text for: the refusal ends the run, not EXECUTE, and the
    // sentinel alone is left
    all.push_back({"a vector literal", nested("( ", "( 1 2 )", " )"), false, "0", false});
    all.push_back({"an enclosed literal", nested("`( ", "( 1 2 )", " )"), false, "0", false});
    all.push_back({"a text run by EXECUTE",
                   [nested](int n) { return quoted(nested("( ", "( 1 2 )", " )")(n)) + " ::EXECUTE"; }, false,
                   "1", false});
    return all;
}

// The checks of what the building left, each a sentence of its own, and
// after each a sentence whose report of its name ends that check's
// messages.
const std::vector<std::pair<std::string, std::string>> CHECKS = {
    {"count", "::COUNTSTACK ::TELL"},
    {"depth", "::DUP ::DEPTH ::TELL"},
    {"exact", "::DUP ::DUP ::EXACT MATCH ::TELL"},
    {"match", "::DUP ::DUP ::MATCH ::TELL"},
    {"enlist", "::DUP ::ENLIST ::DISCARD 'done' ::TELL"},
    {"scalar", "::DUP 1 ::+ ::DISCARD 'done' ::TELL"},
    {"below", "::DISCARD ::TELL"},
};

std::string checkend(size_t k) { return "qqcheck" + std::to_string(k); }

std::string program(const way& w, int n) {
    std::string p = SENTINEL + " " + w.build(n) + " .\n" + checkend(0) + " .\n";
    for (size_t k = 0; k < CHECKS.size(); k++)
        p += "'~" + CHECKS[k].first + "~' ::TELL " + CHECKS[k].second + " ' ~' ::TELL .\n" + checkend(k + 1) +
             " .\n";
    return p;
}

// The messages of the building (0) and of each check.
std::vector<std::vector<int>> messages(const heard& h) {
    std::vector<std::vector<int>> all;
    size_t from = 0;
    for (size_t k = 0; k <= CHECKS.size(); k++) {
        size_t at = h.errors.find("VARIABLE:\t" + checkend(k) + "\n", from);
        std::string part = h.errors.substr(from, at == std::string::npos ? std::string::npos : at - from);
        std::vector<int> codes = messagecodes(part);
        if (at != std::string::npos && !codes.empty()) codes.pop_back();  // the report of the end name
        all.push_back(codes);
        if (at == std::string::npos) break;
        from = at;
    }
    all.resize(CHECKS.size() + 1);
    return all;
}

std::string told(const std::string& printed, const std::string& check) {
    std::string mark = "~" + check + "~";
    size_t at = printed.find(mark);
    if (at == std::string::npos) return "";
    size_t end = printed.find(" ~", at + mark.size());
    std::string t = printed.substr(at + mark.size(), end == std::string::npos ? std::string::npos : end - at - mark.size());
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.erase(0, 1);
    return t;
}

uint16_t markopcode() {
    for (const word& w : words())
        if (w.text == "MARK") return w.opcode;
    return 0;
}

std::string codetext(const std::vector<int>& codes) {
    std::string s;
    for (int c : codes) s += (s.empty() ? "" : " ") + std::to_string(c);
    return s.empty() ? "none" : s;
}

// The rule's outcome for one case, or the first way it is broken.
failure judge(const way& w, int n, const heard& h) {
    failure f;
    std::string p = program(w, n);
    if (!endedwell(h, f, p, 1000)) {
        f.kind = w.name + ": " + f.kind;
        return f;
    }
    std::string built = SENTINEL + " " + w.build(n) + " .";
    std::vector<std::vector<int>> codes = messages(h);
    bool refused = !codes[0].empty();
    bool only1103 = true;
    for (int c : codes[0]) only1103 = only1103 && c == 1103;
    std::string count = told(h.printed, "count");
    auto fail = [&](const std::string& kind, const std::string& program, const std::string& want,
                    const std::string& got) { return failure{w.name + ": " + kind, program, want, got}; };
    // no refusal of these words abandons the sentence
    bool abandoned = h.printed.substr(0, h.printed.find("~count~")).find("Exception processing") != std::string::npos;
    if (abandoned) return fail("abandons the sentence", built, "no abandoning", codetext(codes[0]));
    if (refused && !only1103)
        return fail("refuses with another message", built, "1103", codetext(codes[0]));
    if (w.onelevel && (n <= MOSTLEVELS) == refused)
        return fail(refused ? "refuses a value no deeper than the limit" : "builds a value past the limit",
                    built + " " + checkend(0) + " .\n::DUP ::DEPTH ::PRINT .",
                    n <= MOSTLEVELS ? "built" : "refused with 1103, the value as it was (" +
                                                     std::to_string(MOSTLEVELS) + " deep)",
                    refused ? codetext(codes[0]) : "built, DEPTH " + told(h.printed, "depth"));
    std::string stack = refused ? w.kept : "2";
    if (count != stack)
        return fail(refused ? "leaves another stack when it refuses" : "leaves another stack",
                    built + " ::COUNTSTACK ::PRINT .", stack + " values", count);
    if (refused && !w.onelevel) return {};
    std::string depth = told(h.printed, "depth");
    if (refused && w.markleft) {
        // DEPTH of an instruction cell, a mark among them, is its opcode
        std::string mark = std::to_string(markopcode());
        if (depth == mark) return {};
        return fail("leaves another top when it refuses", built + " ::DEPTH ::PRINT .",
                    "the mark, whose DEPTH is " + mark, depth);
    }
    int want = std::min(n, MOSTLEVELS);
    if (w.onelevel && depth != std::to_string(want))
        return fail("builds another DEPTH", built + " ::DEPTH ::PRINT .", std::to_string(want), depth);
    if (!depth.empty() && std::atoi(depth.c_str()) > MOSTLEVELS)
        return fail("builds a value deeper than the limit", built + " ::DEPTH ::PRINT .",
                    "at most " + std::to_string(MOSTLEVELS), depth);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"depth", ""}, {"exact", "T"}, {"match", "1"}, {"enlist", "done"}, {"scalar", "done"}, {"below", SENTINEL}};
    for (size_t k = 1; k < CHECKS.size(); k++) {
        const std::string& name = CHECKS[k].first;
        std::string got = told(h.printed, name);
        std::string wanted;
        for (const auto& e : expected)
            if (e.first == name) wanted = e.second;
        bool ok = codes[k + 1].empty() && (wanted.empty() || got == wanted);
        if (ok) continue;
        return fail(name + " of what it built " + (codes[k + 1].empty() ? "gives another result" : "is refused"),
                    built + "\n" + CHECKS[k].second + " .", (wanted.empty() ? "a result" : wanted) + ", no message",
                    got + " " + (codes[k + 1].empty() ? "" : codetext(codes[k + 1])));
    }
    return {};
}

}  // namespace

int depth(const context& c) {
    findings found(c);
    std::vector<way> all = ways(c.tavrin);
    std::vector<std::string> programs;
    std::vector<std::pair<size_t, int>> cases;
    for (size_t i = 0; i < all.size(); i++)
        for (int n : LEVELS) {
            cases.push_back({i, n});
            programs.push_back(program(all[i], n));
        }
    std::vector<heard> heards = runprograms(c.tavrin, programs, false, 50);
    // each way through every writer and reader, some of them at each depth
    std::vector<std::vector<made>> stacks;
    std::vector<size_t> part;
    for (size_t k = 0; k < cases.size(); k++) {
        const way& w = all[cases[k].first];
        int n = cases[k].second;
        failure f = judge(w, n, heards[k]);
        if (!f.kind.empty()) found.add(f);
        // what was built, beside the sentinel, through every writer and reader
        std::vector<std::vector<int>> codes = messages(heards[k]);
        if (!heards[k].sound() || !codes[0].empty() || told(heards[k].printed, "count") != "2") continue;
        stacks.push_back({{SENTINEL, true, "the sentinel below"}, {w.build(n), false, "a value built by " + w.name}});
        part.push_back(k % std::size(LEVELS));
    }
    size_t trips = roundtrips(c, stacks, part, std::size(LEVELS), found);
    found.print("P5 depth", cases.size() + trips,
                " (" + std::to_string(all.size()) + " ways of making a level at " +
                    std::to_string(std::size(LEVELS)) + " depths, " + std::to_string(trips) +
                    " round trips of what they built)");
    return found.count() > 0;
}

}  // namespace prop
