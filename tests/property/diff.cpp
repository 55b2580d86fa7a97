/*
 * Runs one set of generated programs on the binary under test and on a second one, then counts how
 * their results differ. What steadychanges hands back sorts each program: no value leaves it out,
 * no change counts it only as steady, and a change puts it in a bucket. The result is 0 however
 * many differ.
 */
#include "diff.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

namespace prop {

namespace {

struct bucket {
    size_t count = 0;
    std::string shortest;  // program
};

}  // namespace

int differences(const context& c, const std::string& base, size_t count) {
    std::vector<std::string> programs = generatedprograms(c, "diff", count, true);
    interpreter here = c.generatedrun();
    interpreter there = here;
    // Only the binary changes in the copy, so both runs share every other setting.
    there.binary = std::filesystem::absolute(base);
    std::vector<heard> first = runprograms(here, programs, false);
    std::vector<heard> before = runprograms(there, programs, false);
    std::vector<std::optional<change>> changes = steadychanges(here, programs, before, first, 2);
    std::map<std::string, bucket> buckets;
    size_t steady = 0, differing = 0;
    for (size_t i = 0; i < programs.size(); i++) {
        if (!changes[i]) continue;  // not the same twice here
        steady++;
        const change& d = *changes[i];
        if (!d.any()) continue;
        differing++;
        bucket& b = buckets[d.bucket()];
        // The first program is taken whatever its size, because no size is below that of the empty
        // start; later ones must be strictly shorter.
        if (b.count++ == 0 || programs[i].size() < b.shortest.size()) b.shortest = programs[i];
    }
    std::vector<std::pair<std::string, bucket>> sorted(buckets.begin(), buckets.end());
    // Stable, so buckets of equal count stay in the map's order by name.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second.count > b.second.count; });
    if (!sorted.empty())
        std::printf("each: the kind of change, the first word that differs (%s -> the work tree)\n", base.c_str());
    for (const auto& [name, b] : sorted) {
        std::printf("%s (%zu program%s)\n", name.c_str(), b.count, b.count == 1 ? "" : "s");
        std::string shown = b.shortest;
        while (!shown.empty() && shown.back() == '\n') shown.pop_back();
        // A newline at 3 becomes the characters 3 to 7, so the search goes on from 8.
        for (size_t at = shown.find('\n'); at != std::string::npos; at = shown.find('\n', at + 5))
            shown.replace(at, 1, "\n    ");
        std::printf("    %s\n", shown.c_str());
    }
    std::printf("diff against %s: %zu programs, %zu the same at every run here, %zu of them differ, in %zu buckets\n",
                base.c_str(), programs.size(), steady, differing, buckets.size());
    return 0;
}

}  // namespace prop
