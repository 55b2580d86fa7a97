// P4, nothing crashes, hangs or floods: every generated program ends within
// the time bound, with status 0 (or the interpreter ends well during it),
// no report of a signal or of a sanitizer, and a bounded count of
// messages.
#include <algorithm>

#include "property.h"

namespace prop {

namespace {

// A program of at most a few dozen words, whose bodies run at most a few
// hundred times each, reports no more.
constexpr size_t MOSTMESSAGES = 1000;

// The bound of a run while a failure is reduced: a program that still
// hangs costs no more than this.
constexpr double REDUCINGSECONDS = 3;

}  // namespace

int bounded(const context& c) {
    findings found(c);
    std::vector<std::string> programs = generatedprograms(c, "P4", c.cases(1000), false);
    interpreter tavrin = c.generatedrun();
    std::vector<heard> heards = runprograms(tavrin, programs, false);
    for (size_t i = 0; i < programs.size(); i++) {
        failure f;
        if (endedwell(heards[i], f, programs[i], MOSTMESSAGES)) continue;
        found.add(f, [&](const failure& first) {
            interpreter quick = tavrin;
            quick.limits.seconds = std::min(tavrin.limits.seconds, REDUCINGSECONDS);
            auto fails = [&](const std::string& p) {
                failure again;
                return !endedwell(runprogram(quick, p, false), again, p, MOSTMESSAGES) && again.kind == first.kind;
            };
            failure shorter = first;
            shorter.program = reducedprogram(first.program, fails, c.reduceseconds / 2);
            return shorter;
        });
    }
    found.print("P4 bounded", programs.size());
    return found.count() > 0;
}

}  // namespace prop
