// Generated values: a program that pushes one entry of the stack, made
// from the value model's own lists. Every kind of element, and every kind
// of cell that can stand on the stack, has a maker (or a reason why no
// program makes one); containers hold generated values, by the reader's
// literal forms and by the structural words of the instruction list.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace prop {

struct made {
    std::string program;  // pushes the entry, and nothing else
    bool literal;         // it is a literal that may stand inside a vector literal
    std::string what;     // the kind or cell it was made for
    bool cell = false;    // it is no value: a mark, an address or a function
    bool matchesitself = true;  // it is EXACT MATCH of its own copy
};

// A maker for each element kind and each cell kind (the ranks of
// space.h), or the reason why no program makes one.
struct maker {
    const char* what;
    const char* why;  // nothing makes one: no maker
    made (*make)(class generator&, int depth);
};
const std::vector<maker>& kindmakers();
const std::vector<maker>& cellmakers();

// Every form of what lives only on the stack, each once: an address of
// every kind of name, a mark typed either way, a hidden constant of every
// word that writes one.
std::vector<made> cellforms();

class generator {
  public:
    explicit generator(uint64_t seed) : rng(seed) {}
    std::mt19937_64 rng;

    // Any entry: a value of any kind, nested up to depth, or a cell.
    made entry(int depth = 2);
    // A value (no cell), nested up to depth.
    made value(int depth = 2);
    // A small whole number, mostly from the edges.
    std::string smallinteger();
    // A random entry of the list.
    template <class T> const T& pick(const std::vector<T>& list) {
        return list[std::uniform_int_distribution<size_t>(0, list.size() - 1)(rng)];
    }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }
};

// A function written as a user would: a header of the translator's rules
// and a short body of generated words and values.
made function(generator& g, int depth);

}  // namespace prop
