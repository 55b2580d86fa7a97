// What every property shares: the interpreter it runs, its seed and size,
// the findings it reports, and the reduction of a failing case.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "session.h"
#include "values.h"

namespace prop {

struct context {
    interpreter tavrin;
    uint64_t seed = 1;
    double scale = 1;          // of each property's count of cases
    double reduceseconds = 20;  // given to the reductions of one property
    double bound = 2;           // seconds that a generated program may run
    size_t bytes = 2u << 20;    // that it may write
    // The interpreter, bound as a generated program is.
    interpreter generatedrun() const;
    // The seed of case `n` of a property: fixed by the run's seed.
    uint64_t caseseed(const std::string& property, uint64_t n) const;
    // A count of cases, scaled; at least one.
    size_t cases(size_t count) const;
};

// A failing case: what rule it broke, the program, and what the rule
// expects beside what the program gave.
struct failure {
    std::string kind;
    std::string program;
    std::string expected, got;
    std::string where = "";  // the way it was met, of several that a kind may be met in
};

// The failures of a property by kind, each kind with its first case,
// reduced to a short program.
class findings {
  public:
    explicit findings(const context& c) : ctx(c) {}
    // A failure of a kind; `reduce`, when given, makes a shorter case of
    // the same kind from it (or gives it back), and runs only for the first
    // case of a kind while the reductions have time left.
    void add(const failure& f, const std::function<failure(const failure&)>& reduce = {});
    size_t count() const;
    // The kinds, their counts, and the program of each; then the line of
    // counts: "<name>: <cases> cases, <failures> failures".
    void print(const std::string& name, size_t cases, const std::string& more = "") const;

  private:
    const context& ctx;
    struct bucket {
        size_t count = 0;
        failure first;
        std::set<std::string> wheres;
    };
    std::map<std::string, bucket> kinds;
    double reducing = 0;  // seconds spent reducing
};

// Whether a run ended within its bounds without a signal: the bound of
// every property, reported as a failure of that kind when it does not hold.
bool endedwell(const heard& h, failure& f, const std::string& program, size_t mostmessages);

// The pieces of a program text, for reduction: a quoted text, a group in
// parentheses or an enclosure and a definition from its header to its end
// are one piece each; other words are pieces of their own.
std::vector<std::string> pieces(const std::string& program);
std::string joined(const std::vector<std::string>& pieces);
// The fewest pieces that still fail, by removing runs of them (delta
// debugging), within `tries` checks; the pieces inside a definition are
// reduced in turn.
std::vector<std::string> reduced(std::vector<std::string> pieces,
                                 const std::function<bool(const std::vector<std::string>&)>& fails,
                                 int tries = 120);

// The properties.
int roundtrip(const context& c);    // P1
int failurerule(const context& c);  // P2
int splitrun(const context& c);     // P3
int bounded(const context& c);      // P4
int depth(const context& c);        // P5

// The round trips of P1 for stacks that another property makes: stack s
// through the ways to write and read whose place in their list is part[s]
// in `parts`; gives the count of trips.
size_t roundtrips(const context& c, const std::vector<std::vector<made>>& stacks, const std::vector<size_t>& part,
                  size_t parts, findings& found);

// The generated programs of P3, P4 and the differential run, seeded by the
// property's name; steady ones give the same results at every run,
// serially and split.
std::vector<std::string> generatedprograms(const context& c, const std::string& property, size_t count,
                                           bool steady);

// How a run differs from another: the kind of change (the status, a
// message, the stack, the printed form) and the first word that differs,
// as the first run has it and as the second.
struct change {
    std::string kind;
    std::string was, now;
    bool any() const { return !kind.empty(); }
    std::string bucket() const { return kind + ": " + was + " -> " + now; }
};
change compared(const heard& first, const heard& second);
// How each program's second run differs from its first. When any differs,
// the programs run again as the run that `rerun` names did (on `tavrin`,
// serially); a program whose run then differs from that one is not steady:
// none.
std::vector<std::optional<change>> steadychanges(const interpreter& tavrin, const std::vector<std::string>& programs,
                                                 const std::vector<heard>& first, const std::vector<heard>& second,
                                                 int rerun);

// A failing program reduced by its pieces while `fails` holds, within the
// seconds given.
std::string reducedprogram(const std::string& program, const std::function<bool(const std::string&)>& fails,
                           double seconds);

}  // namespace prop
