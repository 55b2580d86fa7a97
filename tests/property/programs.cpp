// The generated programs of P3, P4 and the differential run: sentences of
// the words of the list, generated values and functions, names set and
// used, bodies run by the runners, and recursions through them.
#include <chrono>
#include <set>
#include <thread>

#include "lists.h"
#include "property.h"
#include "runners.h"
#include "values.h"
#include "tavrin/instructions.h"

namespace prop {

namespace {

// What each word does with a few operands, in two sessions a second apart:
// the words that do not do the same both times (a clock, a pointer) are
// unsteady.
const std::set<std::string>& unsteady(const interpreter& tavrin) {
    static const std::set<std::string> found = [&] {
        const std::vector<std::string>& texts = continuing(tavrin);
        std::vector<std::string> programs;
        for (const std::string& w : texts)
            for (const char* before : {"", "5 ", "(1 2) 'ab' "}) programs.push_back(before + w + " .");
        std::vector<heard> first = runprograms(tavrin, programs, false, 400);
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        std::vector<heard> second = runprograms(tavrin, programs, false, 400);
        std::set<std::string> words;
        for (size_t i = 0; i < programs.size(); i++)
            if (first[i].printed != second[i].printed || first[i].errors != second[i].errors ||
                first[i].dump != second[i].dump)
                words.insert(texts[i / 3]);
        return words;
    }();
    return found;
}

// The words a program may hold: those that leave the interpreter running
// and leave later programs as they were; steady ones give the same
// results at every run, serially and split, where the README says so
// (random numbers are drawn by each coprocessor, the elements of an
// INTERVAL of reals may differ in their last digits).
std::vector<word> programwords(const interpreter& tavrin, bool steady) {
    std::set<std::string> kept(continuing(tavrin).begin(), continuing(tavrin).end());
    std::vector<word> all;
    for (const word& w : words()) {
        if (!kept.count(w.text) || sessionwide(w.opcode) || jumps(w.opcode)) continue;
        if (steady && (draws(w.opcode) || w.opcode == INTERVAL || unsteady(tavrin).count(w.text))) continue;
        all.push_back(w);
    }
    return all;
}

struct writer {
    generator g;
    const std::vector<word>& words;
    const std::vector<runner>& runners;
    std::string before;  // the sentences that prepare the bodies of this sentence
    int level = 0;       // of the bodies prepared in this program

    std::string item(int depth) {
        int roll = g.below(100);
        if (roll < 28) return g.entry(1).program;
        if (roll < 60) return g.pick(words).text;
        if (roll < 66) return g.smallinteger();
        if (roll < 71) return "@qqv" + std::to_string(g.below(3)) + " ::SET";
        if (roll < 76) return "qqv" + std::to_string(g.below(3));
        if (roll < 83) return function(g, 1).program;
        if (depth <= 0 || runners.empty()) return g.pick(words).text;
        const runner& r = g.pick(runners);
        std::string body = items(depth - 1, 1 + g.below(4));
        before += r.setup(body, level);
        return r.program(body, level++);
    }
    std::string items(int depth, int n) {
        std::string text;
        for (int i = 0; i < n; i++) text += (text.empty() ? "" : " ") + item(depth);
        return text;
    }
    // A function that runs itself through a runner, from a name.
    std::string recursion() {
        std::vector<const runner*> functional;
        for (const runner& r : runners)
            if (r.form == FUNCTIONBODY) functional.push_back(&r);
        if (functional.empty()) return "";
        const runner& r = *functional[static_cast<size_t>(g.below(static_cast<int>(functional.size())))];
        std::string name = "qqrec" + std::to_string(level++);
        // on the data the runner was found on, or on its argument and a
        // count or mask, which may run it more than once a level
        static const std::vector<std::string> data = {"(1 1 1)", "(1 2)", "2", "1"};
        std::string before = g.chance(0.5) ? r.before : g.pick(data);
        std::string argument = g.chance(0.5) ? "(1 2 3)" : g.value(1).program;
        return "MONADIC " + before + " " + name + " " + r.word + " ; @" + name + " ::SET .\n" + argument + " " +
               name + " ::EXECUTE .\n";
    }
    std::string program() {
        std::string text;
        int sentences = 1 + g.below(3);
        for (int s = 0; s < sentences; s++) {
            if (s == 0 && g.chance(0.06)) {
                text += recursion();
                continue;
            }
            before.clear();
            std::string sentence = items(2, 1 + g.below(6));
            text += before + sentence + " .\n";
        }
        return text;
    }
};

}  // namespace

std::vector<std::string> generatedprograms(const context& c, const std::string& property, size_t count,
                                           bool steady) {
    std::vector<word> usable = programwords(c.tavrin, steady);
    const std::vector<runner>& runners = findrunners(c.tavrin);
    std::vector<std::string> all;
    for (size_t i = 0; i < count; i++) {
        writer w{generator(c.caseseed(property, i)), usable, runners, "", 0};
        all.push_back(w.program());
    }
    return all;
}

}  // namespace prop
