// P3, serial equals split: every generated program of steady words gives
// the same output, messages and stack serially and at -c4 after
// `2 SERIAL`, which hands every element-wise job of more than two
// elements to the coprocessors. A program that does not give the same
// results in two serial runs is no case.
#include "property.h"

namespace prop {

int splitrun(const context& c) {
    findings found(c);
    std::vector<std::string> programs = generatedprograms(c, "P3", c.cases(600), true);
    interpreter tavrin = c.generatedrun();
    std::vector<heard> serial = runprograms(tavrin, programs, false);
    std::vector<heard> split = runprograms(tavrin, programs, true);
    std::vector<std::optional<change>> changes = steadychanges(tavrin, programs, serial, split, 1);
    size_t cases = 0;
    for (size_t i = 0; i < programs.size(); i++) {
        if (!changes[i]) continue;
        cases++;
        const change& d = *changes[i];
        if (!d.any()) continue;
        failure f{"the " + d.kind + " differs split", programs[i], "serially: " + d.was, "split: " + d.now};
        found.add(f, [&](const failure& first) {
            std::string kind = d.kind;
            auto fails = [&](const std::string& p) {
                heard s = runprogram(tavrin, p, false), t = runprogram(tavrin, p, true);
                return compared(s, t).kind == kind && !compared(s, runprogram(tavrin, p, false)).any();
            };
            failure shorter = first;
            shorter.program = reducedprogram(first.program, fails, c.reduceseconds / 2);
            heard s = runprogram(tavrin, shorter.program, false), t = runprogram(tavrin, shorter.program, true);
            change e = compared(s, t);
            if (e.kind == kind) {
                shorter.expected = "serially: " + e.was;
                shorter.got = "split: " + e.now;
            }
            return shorter;
        });
    }
    found.print("P3 serial equals split", cases, " (of " + std::to_string(programs.size()) + " programs)");
    return found.count() > 0;
}

}  // namespace prop
