// The driver of the property suite: runs the properties named on its
// command line with the seed given, prints what each found and its count
// of cases, and fails when any property failed. With --seconds it runs
// rounds of fresh seeds for that long (make soak); with --base it runs the
// generated programs on a second build and reports how they differ
// (make diff).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "diff.h"
#include "property.h"
#include "tavrin/instructions.h"
#include "tavrin/main.h"

namespace {

struct named {
    const char* name;
    int (*run)(const prop::context&);
};

const named PROPERTIES[] = {
    {"P1", prop::roundtrip}, {"P2", prop::failurerule}, {"P3", prop::splitrun},
    {"P4", prop::bounded},   {"P5", prop::depth},
};

int usage(const char* self) {
    std::fprintf(stderr,
                 "usage: %s --tavrin BINARY [--property P1..P5|all] [--seed N] [--scale X]\n"
                 "          [--seconds S] [--bound SECONDS] [--base BINARY --programs N]\n",
                 self);
    return 2;
}

double now() {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

}  // namespace

int main(int argc, char** argv) {
    // the translator, for the lists, as the interpreter starts it
    resetinterpreter();
    prepareaddressnames();
    prop::context c;
    std::string property = "all", base;
    double seconds = 0;
    size_t programs = 2000;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (i + 1 >= argc) return usage(argv[0]);
        std::string v = argv[++i];
        if (a == "--tavrin") c.tavrin.binary = std::filesystem::absolute(v);
        else if (a == "--property") property = v;
        else if (a == "--seed") c.seed = std::strtoull(v.c_str(), nullptr, 10);
        else if (a == "--scale") c.scale = std::atof(v.c_str());
        else if (a == "--seconds") seconds = std::atof(v.c_str());
        else if (a == "--bound") c.bound = std::atof(v.c_str());
        else if (a == "--base") base = v;
        else if (a == "--programs") programs = std::strtoull(v.c_str(), nullptr, 10);
        else return usage(argv[0]);
    }
    if (c.tavrin.binary.empty()) return usage(argv[0]);
    if (!base.empty()) return prop::differences(c, base, programs);

    int failed = 0;
    double start = now();
    for (uint64_t round = 0;; round++) {
        if (seconds > 0) std::printf("-- seed %llu\n", static_cast<unsigned long long>(c.seed));
        for (const named& p : PROPERTIES)
            if (property == "all" || property == p.name) failed |= p.run(c);
        if (seconds <= 0 || now() - start >= seconds) break;
        c.seed = std::mt19937_64(c.seed + round)();
    }
    return failed;
}
