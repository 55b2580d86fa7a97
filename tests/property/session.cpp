#include "session.h"

#include <signal.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "tavrin/exception.h"

namespace prop {

namespace {

// Each program is followed by sentences that print a mark, dump the stack,
// empty the workspace and print a second mark; then a sentence that names
// nothing ends its messages on standard error. Built-in words are written
// with `::`, which no name of a program can take.
std::string opening(size_t i) { return "<<<" + std::to_string(i) + ">>>\n"; }
std::string closing(size_t i) { return "<<</" + std::to_string(i) + ">>>\n"; }
std::string endname(size_t i) { return "qqend" + std::to_string(i); }
// What the session starts with, as a program's trailer ends.
const std::string BEGIN = "<<<begin>>>", BEGINNAME = "qqbegin";
// What the report of a name without a value says before the name.
const std::string NAMED = "VARIABLE:\t";

// A blank line first, for a word that reads a line of the input (INPUT,
// QUOTEDIN, WAIT) to take; then the end of any tracing that the program
// turned on for every function, which would trace the programs after it,
// and the system variables back at their first values, which no WIPE
// forgets.
std::string trailer(size_t i) {
    return "\n\n::RUNALL '" + opening(i).substr(0, opening(i).size() - 1) + "' ::PRINT .\n'' ::DUMPSTACK .\n" +
           "::CLEAR ::WIPE 1 @#IO ::SET 1E-15 @#CT ::SET '" + closing(i).substr(0, closing(i).size() - 1) + "' ::PRINT .\n" +
           endname(i) + " .\n";
}

// The texts that report a signal, the interpreter's own and the
// sanitizers'.
const std::vector<std::string>& signaltexts() {
    static const std::vector<std::string> texts = [] {
        std::set<std::string> seen;
        for (int n = 1; n < NSIG; n++) {
            std::string text = signaltext(n);
            while (!text.empty() && text.front() == '\n') text.erase(0, 1);
            while (!text.empty() && text.back() == '\n') text.pop_back();
            seen.insert(text);
        }
        std::vector<std::string> all(seen.begin(), seen.end());
        all.push_back("ERROR: AddressSanitizer");
        all.push_back("ERROR: LeakSanitizer");
        all.push_back("WARNING: ThreadSanitizer");
        all.push_back("runtime error:");
        return all;
    }();
    return texts;
}

// The part of text from `from` up to the mark, and the place after it;
// npos when the mark is not there.
// Where a mark is found from `from`: the end name of program i is no
// prefix of a later one's.
size_t findmark(const std::string& text, const std::string& mark, size_t from) {
    size_t at = text.find(mark, from);
    while (at != std::string::npos && at + mark.size() < text.size() &&
           std::isdigit(static_cast<unsigned char>(text[at + mark.size()])))
        at = text.find(mark, at + 1);
    return at;
}

void fill(heard& h, const std::string& printed, const std::string& errors) {
    h.printed = printed;
    h.errors = errors;
    h.codes = messagecodes(errors);
    h.abandoned = printed.find("Exception processing") != std::string::npos;
    h.signalled = signalreport(errors) || signalreport(printed);
}

// Reads the outcomes of the session's programs: a program whose closing
// mark was printed and whose end name was reported is complete. Its
// messages are the lines since the report of the end name before, up to
// the message line of its own; what it printed is what came before its
// opening mark, and the stack what came between the marks. A program that
// took a line of the trailer as its input loses its opening mark, or its
// end, and the session goes on: its outcome is as far as it was seen.
// Gives the count of programs up to the last complete one; what came after
// it is the next one's.
size_t readsession(const ran& r, std::vector<heard>& heards) {
    size_t out = r.out.find(BEGIN + "\n"), err = r.err.find(NAMED + BEGINNAME + "\n"), done = 0;
    out = out == std::string::npos ? 0 : out + BEGIN.size() + 1;
    err = err == std::string::npos ? 0 : err + NAMED.size() + BEGINNAME.size();
    std::vector<size_t> outs(heards.size()), errs(heards.size());
    for (size_t i = 0; i < heards.size(); i++) {
        heard& h = heards[i];
        outs[i] = out;
        errs[i] = err;
        size_t close = r.out.find(closing(i), out);
        size_t ended = findmark(r.err, NAMED + endname(i), err);
        if (close == std::string::npos || ended == std::string::npos) continue;
        if (r.out.compare(out, 3, "\n-\n") == 0) out += 3;  // the empty stack after the one before
        std::string seen = r.out.substr(out, close - out);
        size_t open = seen.find(opening(i));
        std::string errors = r.err.substr(err, ended - err);
        size_t report = errors.rfind("\n23 - ");  // its line, a blank line, "Instruction:" and " . GLOBAL "
        fill(h, open == std::string::npos ? seen : seen.substr(0, open),
             report == std::string::npos ? errors : errors.substr(0, report + 1));
        h.dump = open == std::string::npos ? "" : seen.substr(open + opening(i).size());
        h.complete = open != std::string::npos;
        h.stopped = !h.complete;
        out = close + closing(i).size();
        err = ended + (NAMED + endname(i)).size();
        done = i + 1;
    }
    for (size_t i = 0; i < done; i++)
        if (!heards[i].complete) heards[i].stopped = true;
    if (done < heards.size()) fill(heards[done], r.out.substr(out), r.err.substr(err));
    return done;
}

std::string sessiontext(const std::vector<std::string>& programs, size_t from, size_t to, bool split) {
    // every program comes after what the trailer of one before it gives
    std::string text = split ? "2 SERIAL .\n" : "";
    text += "'" + BEGIN + "' ::PRINT .\n" + BEGINNAME + " .\n";
    for (size_t i = from; i < to; i++) text += programs[i] + trailer(i - from);
    return text;
}

}  // namespace

std::vector<std::string> arguments(bool split) {
    if (split) return {"-q", "-c4"};
    return {"-q"};
}

std::vector<int> messagecodes(const std::string& errors) {
    std::vector<int> codes;
    size_t at = 0;
    while (at < errors.size()) {
        size_t end = errors.find('\n', at);
        if (end == std::string::npos) end = errors.size();
        size_t digits = at;
        while (digits < end && std::isdigit(static_cast<unsigned char>(errors[digits]))) digits++;
        if (digits > at && errors.compare(digits, 3, " - ") == 0)
            codes.push_back(std::stoi(errors.substr(at, digits - at)));
        at = end + 1;
    }
    return codes;
}

bool signalreport(const std::string& errors) {
    for (const std::string& text : signaltexts())
        if (errors.find(text) != std::string::npos) return true;
    return false;
}

std::string quoted(const std::string& text) {
    std::string q = "'";
    // a backtick would open a character's code: it is written as its own
    for (char c : text) q += c == '\'' ? std::string("''") : c == '`' ? std::string("`0#1100000`") : std::string(1, c);
    return q + "'";
}

heard runprogram(const interpreter& tavrin, const std::string& program, bool split) {
    return runprograms(tavrin, {program}, split, 1)[0];
}

namespace {

struct sessions {
    const interpreter& tavrin;
    const std::vector<std::string>& programs;
    bool split;
    const std::string& shared;
    scratch own;
    std::vector<heard> heards;
    double patience = 1;  // times the bound: more for a program run again

    // Runs programs [from, to) in one interpreter. The programs whose end
    // was seen before it stopped are done, and the first one after them is
    // the one that ended it, well or not; the rest run in another session.
    // When all of them ended but the interpreter did not end well, the
    // halves run apart until the programs that fail it run alone.
    // A loaded machine slows every program: one that ran out of time runs
    // again alone, with longer to end, before its outcome counts.
    void rerun(size_t program) {
        patience = SLOWER;
        run(program, program + 1);
        patience = 1;
    }
    static constexpr double SLOWER = 5;

    void run(size_t from, size_t to) {
        while (from < to) {
            if (shared.empty()) own.clear();
            bounds limits = tavrin.limits;
            limits.seconds *= patience;
            limits.progress = "<<</";
            ran r = runchild(tavrin.binary, arguments(split), sessiontext(programs, from, to, split),
                             shared.empty() ? own.path : shared, limits);
            std::vector<heard> part(to - from);
            size_t done = readsession(r, part);
            bool well = r.ended() && r.status == 0;
            for (size_t i = 0; i < done; i++) heards[from + i] = part[i];
            if (done == part.size()) {
                if (well) return;
                if (to - from == 1) {
                    heards[from].process = r;
                    heards[from].complete = false;
                    if (r.timedout && patience == 1) rerun(from);
                    return;
                }
                size_t middle = from + (to - from) / 2;
                run(from, middle);
                run(middle, to);
                return;
            }
            heard& last = heards[from + done];
            last = part[done];
            last.process = r;
            last.stopped = well;
            if (r.timedout && patience == 1) rerun(from + done);
            from += done + 1;
        }
    }
};

}  // namespace

std::vector<heard> runprograms(const interpreter& tavrin, const std::vector<std::string>& programs,
                               bool split, size_t batch, const std::string& directory) {
    sessions all{tavrin, programs, split, directory, {}, std::vector<heard>(programs.size())};
    for (size_t from = 0; from < programs.size(); from += batch)
        all.run(from, std::min(programs.size(), from + batch));
    return std::move(all.heards);
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) n++;
    return n;
}

}  // namespace prop
