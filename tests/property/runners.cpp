#include "runners.h"

#include <algorithm>
#include <map>
#include <set>

#include "lists.h"

namespace prop {

namespace {

const std::string RAN = "~ran~";

// One header for each count of arguments that the translator's plain
// headers give (no locals: LOOP and REPEAT refuse them).
const std::vector<std::string>& plainheaders() {
    static const std::vector<std::string> all = [] {
        std::set<int> seen;
        std::vector<std::string> kept;
        for (const std::string& h : functionheaders())
            if (h.find(NUMBERPLACE) == std::string::npos && headerarguments(h) >= -1 &&
                seen.insert(headerarguments(h)).second)
                kept.push_back(h);
        return kept;
    }();
    return all;
}

// The words that drop a function's arguments, so that its body starts on
// an empty region of its own.
std::string discards(const std::string& header) {
    std::string words;
    for (int i = 0; i < headerarguments(header); i++) words += "::DISCARD ";
    return words;
}

std::string levelname(const char* stem, int level) { return stem + std::to_string(level); }

// Every word tried: one for each instruction and second code of the list,
// the words that a modifier makes once for each modifier, and the prefixes.
std::vector<std::string> triedwords() {
    std::vector<std::string> texts;
    std::set<std::pair<uint16_t, std::string>> modified;
    for (const word& w : words())
        if (w.modifier.empty() || modified.insert({w.opcode, w.modifier}).second) texts.push_back(w.text);
    for (const std::string& p : prefixwords()) texts.push_back(p);
    return texts;
}

// What a body stands on in a probe: a condition, for the prefixes, a
// vector, and a count or a mask above it. A word is tried on the next one
// while it has run no body.
const std::vector<std::string> BELOW = {"1 ::CHECK (1 2) 2", "1 ::CHECK (1 2) (0 1 0)", "0 ::CHECK (1 2) 2",
                                        "0 ::CHECK (1 2) (0 1 0)"};

}  // namespace

const std::vector<std::string>& continuing(const interpreter& tavrin) {
    static const std::vector<std::string> kept = [&] {
        std::vector<std::string> texts = triedwords();
        std::vector<std::string> programs;
        for (const std::string& w : texts) programs.push_back("(1 2) 2 NILADIC ; " + w + " .");
        std::vector<heard> heards = runprograms(tavrin, programs, false, 400);
        std::vector<std::string> left;
        for (size_t i = 0; i < texts.size(); i++)
            if (!heards[i].stopped) left.push_back(texts[i]);
        return left;
    }();
    return kept;
}

std::string runner::name() const {
    static const char* forms[] = {"function", "text", "name", "file", "named"};
    std::string n = word + " of a " + forms[form];
    if (form == FUNCTIONBODY || form == NAMEDBODY) n += " (" + header + ")";
    return n;
}

bool runner::sentences() const {
    if (form != FILEBODY) return false;
    for (const programfile& reader : readers())
        if (word == prop::name(reader.opcode)) return true;
    return false;
}

bool runner::forgetsnames() const {
    if (form != FILEBODY) return false;
    for (const programfile& reader : readers())
        if (word == prop::name(reader.opcode)) return reader.parts & THENAMES;
    return false;
}

std::string runner::setup(const std::string& body, int level) const {
    switch (form) {
    case NAMEBODY:
        return "NILADIC " + body + " ; @" + levelname("qqf", level) + " ::SET . ";
    case FILEBODY:
        return quoted(body) + " '" + levelname("qqb", level) + ".tav' ::TEXTWRITE ::DISCARD . ";
    case NAMEDBODY:
        return header + " " + discards(header) + body + " ; " + word + " @" + levelname("qqo", level) +
               " ::SET . ";
    default:
        return "";
    }
}

std::string runner::upto(const std::string& body, int level) const {
    switch (form) {
    case FUNCTIONBODY:
        return before + " " + header + " " + discards(header) + body + " ;";
    case TEXTBODY:
        return before + " " + quoted(body);
    case NAMEBODY:
        return before + " '" + levelname("qqf", level) + "'";
    case FILEBODY:
        return before + " '" + levelname("qqb", level) + ".tav'";
    default:
        return before;
    }
}

std::string runner::program(const std::string& body, int level) const {
    return upto(body, level) + " " + (form == NAMEDBODY ? levelname("qqo", level) : word);
}

const std::vector<runner>& findrunners(const interpreter& tavrin) {
    static const std::vector<runner> found = [&] {
        // the mark is joined as it runs: a function shown as the top holds only its pieces
        std::string marker = "'" + RAN.substr(0, 2) + "' '" + RAN.substr(2) + "' ::CATENATE ::TELL";
        std::vector<std::string> left = continuing(tavrin);
        std::set<std::string> seen;
        std::vector<runner> runners;
        for (const std::string& before : BELOW) {
            std::vector<runner> tried;
            for (const std::string& w : left) {
                for (const std::string& h : plainheaders()) {
                    tried.push_back({w, before, FUNCTIONBODY, h, false});
                    tried.push_back({w, before, NAMEDBODY, h, false});
                }
                for (bodyform f : {TEXTBODY, NAMEBODY, FILEBODY}) tried.push_back({w, before, f, "", false});
            }
            std::vector<std::string> programs;
            for (const runner& r : tried)
                programs.push_back(r.setup(marker, 0) + "'|' ::TELL " + r.program(marker, 0) + " .");
            std::vector<heard> heards = runprograms(tavrin, programs, false, 400);
            std::set<std::string> running;
            for (size_t i = 0; i < tried.size(); i++) {
                const heard& h = heards[i];
                size_t bar = h.printed.find('|');
                if (!h.sound() || !h.codes.empty() || h.abandoned || bar == std::string::npos) continue;
                if (count(h.printed.substr(0, bar), RAN) > 0) continue;  // ran before its word did
                runner r = tried[i];
                if (count(h.printed.substr(bar), RAN) == 0) continue;
                running.insert(r.word);
                // each form and header once, on the first data it runs on
                if (seen.insert(r.name()).second) runners.push_back(r);
            }
            std::erase_if(left, [&](const std::string& w) { return running.count(w) > 0; });
        }
        // whether the body finds nothing but what it was given, once the
        // arguments of its header are dropped, at every run: a runner that
        // runs it on its caller's stack finds the value below, and one that
        // hands one run's values to the next finds those
        const std::string counted = "'<' ::TELL ::COUNTSTACK ::TELL '>' ::TELL";
        std::vector<std::string> programs;
        for (const runner& r : runners) programs.push_back(r.setup(counted, 0) + "7 " + r.program(counted, 0) + " .");
        std::vector<heard> heards = runprograms(tavrin, programs, false, 400);
        for (size_t i = 0; i < runners.size(); i++) {
            size_t empty = count(heards[i].printed, "< 0>");
            runners[i].own = empty > 0 && empty == count(heards[i].printed, "<");
        }
        return runners;
    }();
    return found;
}

const std::vector<levelmaker>& findlevelmakers(const interpreter& tavrin) {
    static const std::vector<levelmaker> found = [&] {
        // a value two levels deep, above a sentinel, and what may stand
        // after it (a mark put below it among them), in a function that
        // runs on the whole region, as a level is made again and again
        const std::string value = "41 (1 2) ::ENCLOSE";
        // (SWAP takes the value and puts the mark in its place)
        const std::vector<std::pair<std::string, bool>> operands = {
            {"", false},          {"2", false},         {"(1 2)", false},
            {"(2 1)", false},     {"MONADIC ;", false}, {"(1) MONADIC ;", false},
            {"MONADIC ::ENCLOSE ;", false},             {"::MARK ::SWAP (1 2)", true}};
        std::vector<levelmaker> tried;
        for (const std::string& w : continuing(tavrin))
            for (const auto& [o, takes] : operands) tried.push_back({o, w, takes});
        std::vector<std::string> programs;
        for (const levelmaker& m : tried)
            programs.push_back("1 ::SEED " + value + " NEADIC " + m.name() +
                               " ; ::EXECUTE ::COUNTSTACK ::TELL '|' ::TELL ::DEPTH ::TELL '|' ::TELL ::TELL .");
        std::vector<heard> heards = runprograms(tavrin, programs, false, 400);
        std::vector<levelmaker> makers;
        std::set<std::string> seen;
        for (size_t i = 0; i < tried.size(); i++) {
            const heard& h = heards[i];
            if (!h.sound() || !h.codes.empty() || h.abandoned) continue;
            // two values left, the top three levels deep, the sentinel below
            if (h.printed.find(" 2| 3| 41\n") == std::string::npos) continue;
            if (seen.insert(tried[i].name()).second) makers.push_back(tried[i]);
        }
        return makers;
    }();
    return found;
}

}  // namespace prop
