/*
 * Holds the shared machinery of the property tests: it derives a repeatable seed for a case,
 * gathers failures by kind, shortens a failing program and tells how two runs of a program differ.
 * Shortening cuts the text into pieces, with a definition as one piece, leaves some out, and keeps
 * the rest when the caller's predicate says that it still fails. findings::add applies the reducer
 * it is given to the first failure of a kind, and print shows the outcome. Two runs are compared
 * by status, then messages, stack and printed form, and steadychanges discards a difference that a
 * further run does not bear out.
 */
#include "property.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "lists.h"

namespace prop {

namespace {

// The mixing step of SplitMix64. The addition, the shifts folded in by exclusive or and the
// multiplications by odd numbers can all be undone, so different inputs never give the same
// output; caseseed relies on that.
uint64_t mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Seconds on the steady clock, which a change of the system's time does not move, so only
// differences between two calls mean anything.
double now() {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

// A run of more than a few of one word, as the word and its count: the
// literals of the depth property are hundreds of levels deep.
std::string compacted(const std::string& text) {
    std::string out, last;
    size_t run = 0;
    size_t blanks = 0;  // more than one between words: kept, but within a run of one word
    // Writes the run held back so far: nine of "(" become "( (9 times) ", eight are written out in
    // full. With a run of zero it writes nothing, so calling it twice does no harm.
    auto flush = [&] {
        if (run > 8) out += last + " (" + std::to_string(run) + " times) ";
        else
            for (size_t i = 0; i < run; i++) out += last + " ";
        run = 0;
    };
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '\n') {
            flush();
            blanks = 0;
            // flush leaves a blank after each word; the one before a line end is taken off again.
            if (!out.empty() && out.back() == ' ') out.pop_back();
            out += '\n';
            at++;
            continue;
        }
        size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '\n') end++;
        std::string w = text.substr(at, end - at);
        // Steps over a single blank, so in "a  b" the second blank yields an empty word, which is
        // counted and put back before the b.
        at = end < text.size() && text[end] == ' ' ? end + 1 : end;
        if (w.empty()) {
            blanks++;
            continue;
        }
        // The run is also zero just after a line end. Testing for that lets a line that begins
        // with the last word of the line before keep its indentation.
        if (w != last || run == 0) {
            flush();
            out += std::string(blanks, ' ');
            last = w;
        }
        blanks = 0;
        run++;
    }
    flush();
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Indented, with the control characters but line ends shown as ^X.
std::string indented(const std::string& raw, const std::string& by) {
    std::string text = compacted(raw);
    std::string out = by;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 && c != '\n' && c != '\t') {
            out += '^';
            // Byte 1 becomes ^A, since 1 + 64 is the code of A.
            out += static_cast<char>(u + 64);
            continue;
        }
        out += c;
        if (c == '\n') out += by;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '\n')) out.pop_back();
    return out;
}

// The first words of the translator's function headers, and the words that
// end a header that begins with a count (ARGS, VARS).
bool headerstart(const std::string& w) {
    for (const std::string& h : functionheaders())
        if (h.substr(0, h.find(' ')) == w) return true;
    return false;
}
bool headerend(const std::string& w) {
    for (const std::string& h : functionheaders())
        if (h.find(' ') == std::string::npos && h == w) return true;
    return false;
}

// Gives back `at` itself when a blank stands there. The loops that walk a text therefore call
// skipblanks first, or they would get an empty word and never advance.
size_t wordend(const std::string& p, size_t at) {
    while (at < p.size() && !std::isspace(static_cast<unsigned char>(p[at]))) at++;
    return at;
}

// The end of the piece that starts at `at`: a quoted text, a comment, a
// group or an enclosure, or a word.
size_t pieceend(const std::string& p, size_t at) {
    char c = p[at];
    if (c == '\'') {
        for (size_t i = at + 1; i < p.size(); i++)
            if (p[i] == '\'') {
                // A doubled quote stays inside the text, so 'it''s' is one piece.
                if (i + 1 < p.size() && p[i + 1] == '\'') {
                    i++;
                    continue;
                }
                return i + 1;
            }
        return p.size();
    }
    if (c == '"') {
        size_t end = p.find('"', at + 1);
        return end == std::string::npos ? p.size() : end + 1;
    }
    bool enclosure = c == '`' && at + 1 < p.size() && std::strchr("({<", p[at + 1]);
    if (c == '(' || enclosure) {
        int depth = 0;
        for (size_t i = at; i < p.size(); i++) {
            if (p[i] == '\'') {
                // Lands on the closing quote, because the loop's own step follows. Brackets inside
                // a quoted text thus leave the depth alone.
                i = pieceend(p, i) - 1;
                continue;
            }
            if (std::strchr("({<", p[i]) && (p[i] == '(' || (i > 0 && p[i - 1] == '`'))) depth++;
            if (std::strchr(")}>", p[i]) && (p[i] == ')' || (i + 1 < p.size() && p[i + 1] == '`'))) depth--;
            if (depth == 0) {
                size_t end = i + 1;
                if (end < p.size() && p[end] == '`') end++;
                if (end < p.size() && p[end] == '[') end = std::min(p.size(), p.find(']', end) + 1);
                return end;
            }
        }
        return p.size();
    }
    return wordend(p, at);
}

size_t skipblanks(const std::string& p, size_t at) {
    while (at < p.size() && std::isspace(static_cast<unsigned char>(p[at]))) at++;
    return at;
}

// The end of the definition whose header starts at `at`.
size_t definitionend(const std::string& p, size_t at) {
    std::string first = p.substr(at, wordend(p, at) - at);
    size_t i = wordend(p, at);
    if (!headerend(first))  // ARGS n FUNCTION, VARS m MONADIC, ...
        while ((i = skipblanks(p, i)) < p.size()) {
            std::string w = p.substr(i, wordend(p, i) - i);
            i = wordend(p, i);
            if (headerend(w)) break;
        }
    // Walks the body piece by piece, so a ";" in a quoted text or a comment does not end it. A
    // header met on the way starts an inner definition, which is skipped whole; otherwise its ";"
    // would close the outer one. Without a closing ";" the definition runs to the end of the text.
    while ((i = skipblanks(p, i)) < p.size()) {
        size_t end = pieceend(p, i);
        std::string w = p.substr(i, end - i);
        if (w == ";") return end;
        i = headerstart(w) ? definitionend(p, i) : end;
    }
    return p.size();
}

bool isdefinition(const std::string& piece) {
    std::string first = piece.substr(0, wordend(piece, 0));
    // splitdefinition cuts off the last character as the closing ";", so a piece must pass this
    // test before it goes there.
    return headerstart(first) && piece.size() > first.size() && piece.ends_with(";");
}

// A definition's header and its body.
void splitdefinition(const std::string& d, std::string& header, std::string& body) {
    size_t i = wordend(d, 0);
    if (!headerend(d.substr(0, i)))
        while ((i = skipblanks(d, i)) < d.size()) {
            std::string w = d.substr(i, wordend(d, i) - i);
            i = wordend(d, i);
            if (headerend(w)) break;
        }
    header = d.substr(0, i);
    // For "MONADIC x y ;" the header is "MONADIC" and the body " x y ", without the ";".
    body = d.substr(i, d.size() - 1 - i);
}

// Delta debugging: leaves out one chunk at a time and keeps any remainder that still fails. The
// pieces must fail on entry, and then they still do on return. When no chunk can go, the chunks
// are made smaller: eight pieces are tried in halves, then quarters, then singly. `tries` is
// shared with the caller and counts down at each test.
void ddmin(std::vector<std::string>& pieces, const std::function<bool(const std::vector<std::string>&)>& fails,
           int& tries) {
    size_t n = 2;
    while (pieces.size() >= 2 && tries > 0) {
        // Rounded up, so it is never zero. As n and the number of pieces are at least 2, it is
        // also less than that number, and the remainder is never empty: five pieces in two chunks
        // leave two or three.
        size_t chunk = (pieces.size() + n - 1) / n;
        bool removed = false;
        for (size_t start = 0; start < pieces.size() && tries > 0; start += chunk) {
            std::vector<std::string> rest(pieces.begin(), pieces.begin() + static_cast<long>(start));
            rest.insert(rest.end(), pieces.begin() + static_cast<long>(std::min(pieces.size(), start + chunk)),
                        pieces.end());
            tries--;
            if (fails(rest)) {
                pieces = rest;
                // One chunk fewer keeps the chunk size about the same: eight pieces in four chunks
                // become six in three, still two to a chunk.
                n = std::max<size_t>(n - 1, 2);
                removed = true;
                break;
            }
        }
        if (removed) continue;
        // The chunks were single pieces already, so there is nothing finer to try.
        if (n >= pieces.size()) break;
        n = std::min(pieces.size(), n * 2);
    }
}

std::vector<std::string> reducedwithin(std::vector<std::string> pieces,
                                       const std::function<bool(const std::vector<std::string>&)>& fails,
                                       int& tries) {
    ddmin(pieces, fails, tries);
    for (size_t i = 0; i < pieces.size() && tries > 0; i++) {
        if (!isdefinition(pieces[i])) continue;
        std::string header, body;
        splitdefinition(pieces[i], header, body);
        // Tests a shorter body in its place among the other pieces, since the failure may depend
        // on them. Definitions reduced earlier in the loop are already in `pieces` in their short
        // form.
        auto inside = [&](const std::vector<std::string>& b) {
            std::vector<std::string> whole = pieces;
            whole[i] = header + " " + joined(b) + (b.empty() ? "" : " ") + ";";
            return fails(whole);
        };
        // Definitions within the body are reduced by the same call, on the same budget of tries.
        // The parameter hides the function pieces, hence the qualified name.
        std::vector<std::string> kept = reducedwithin(prop::pieces(body), inside, tries);
        pieces[i] = header + " " + joined(kept) + (kept.empty() ? "" : " ") + ";";
    }
    return pieces;
}

}  // namespace

// Depends on nothing but the seed, the property's name and n, so a case can be generated again
// without those before it. For one seed and property, different n give different seeds, because
// mix never maps two inputs to one.
uint64_t context::caseseed(const std::string& property, uint64_t n) const {
    uint64_t h = seed;
    for (char c : property) h = mix(h ^ static_cast<unsigned char>(c));
    return mix(h ^ mix(n));
}

interpreter context::generatedrun() const {
    // A copy, so the tighter limits do not reach other users of the context's interpreter.
    interpreter limited = tavrin;
    limited.limits.seconds = bound;
    limited.limits.bytes = bytes;
    return limited;
}

size_t context::cases(size_t count) const {
    // At least one case runs however small the scale: 200 cases at 0.001 round to 0 and become 1.
    return std::max<size_t>(1, static_cast<size_t>(std::llround(static_cast<double>(count) * scale)));
}

void findings::add(const failure& f, const std::function<failure(const failure&)>& reduce) {
    bucket& b = kinds[f.kind];
    if (!f.where.empty()) b.wheres.insert(f.where);
    // Later failures of a kind add only to its count and its places; the program shown stays that
    // of the first.
    if (b.count++ > 0) return;
    b.first = f;
    // The budget is for all kinds together and is checked only before a reduction starts, so the
    // last one may overrun it.
    if (!reduce || reducing >= ctx.reduceseconds) return;
    double start = now();
    failure shorter = reduce(f);
    reducing += now() - start;
    // The reducer's answer is taken only if its program is no longer than the one it was given.
    if (shorter.program.size() <= f.program.size()) b.first = shorter;
}

size_t findings::count() const {
    size_t n = 0;
    for (const auto& [kind, b] : kinds) n += b.count;
    return n;
}

void findings::print(const std::string& name, size_t cases, const std::string& more) const {
    for (const auto& [kind, b] : kinds) {
        std::printf("%s FAILED: %s (%zu case%s)\n", name.c_str(), kind.c_str(), b.count, b.count == 1 ? "" : "s");
        if (!b.wheres.empty()) {
            std::string all;
            for (const std::string& w : b.wheres) all += (all.empty() ? "" : ", ") + w;
            std::printf("  through: %s\n", all.c_str());
        }
        std::printf("  program:\n%s\n", indented(b.first.program, "    ").c_str());
        if (!b.first.expected.empty()) std::printf("  expected:\n%s\n", indented(b.first.expected, "    ").c_str());
        if (!b.first.got.empty()) std::printf("  got:\n%s\n", indented(b.first.got, "    ").c_str());
    }
    std::printf("%s: %zu cases%s, %zu failures in %zu kinds\n", name.c_str(), cases, more.c_str(), count(),
                kinds.size());
    std::fflush(stdout);
}

// The first reason that holds names the failure, so a run that both timed out and got a signal is
// reported as not ending. A run that completed or stopped passes whatever its exit status. `f` is
// written only when the answer is false.
bool endedwell(const heard& h, failure& f, const std::string& program, size_t mostmessages) {
    std::string why;
    const ran& r = h.process;
    if (r.timedout)
        why = "does not end within its bound";
    else if (r.flooded)
        why = "floods its output";
    else if (r.signal)
        why = "ends by signal " + std::to_string(r.signal);
    else if (!h.complete && !h.stopped)
        why = "ends with status " + std::to_string(r.status);
    else if (h.signalled)
        why = "reports a signal";
    else if (h.codes.size() > mostmessages)
        why = "floods with messages";
    if (why.empty()) return true;
    f = {why, program, "", ""};
    std::string errors = h.errors.size() > 600 ? h.errors.substr(0, 600) + "..." : h.errors;
    f.got = std::to_string(h.codes.size()) + " messages; standard error begins:\n" + errors;
    return false;
}

std::vector<std::string> pieces(const std::string& program) {
    std::vector<std::string> all;
    for (size_t at = skipblanks(program, 0); at < program.size(); at = skipblanks(program, at)) {
        std::string w = program.substr(at, wordend(program, at) - at);
        // A definition is one piece, so leaving out pieces cannot part a header from its ";".
        size_t end = headerstart(w) ? definitionend(program, at) : pieceend(program, at);
        all.push_back(program.substr(at, end - at));
        at = end;
    }
    return all;
}

std::string joined(const std::vector<std::string>& pieces) {
    std::string text;
    for (const std::string& p : pieces) text += (text.empty() ? "" : " ") + p;
    return text;
}

// `tries` comes by value here, so each call has its own budget, which the reductions inside
// definitions then share.
std::vector<std::string> reduced(std::vector<std::string> pieces,
                                 const std::function<bool(const std::vector<std::string>&)>& fails, int tries) {
    return reducedwithin(std::move(pieces), fails, tries);
}

}  // namespace prop

namespace prop {

namespace {

std::vector<std::string> wordsof(const std::string& text) {
    std::vector<std::string> all;
    size_t at = skipblanks(text, 0);
    while (at < text.size()) {
        size_t end = wordend(text, at);
        all.push_back(text.substr(at, end - at));
        at = skipblanks(text, end);
    }
    return all;
}

// The first word in which the texts differ, in each, or "(end)" past the
// last; false when they are the same word for word.
bool firstdifference(const std::string& a, const std::string& b, std::string& was, std::string& now) {
    std::vector<std::string> x = wordsof(a), y = wordsof(b);
    for (size_t i = 0; i < std::max(x.size(), y.size()); i++) {
        // For "1 2 3" against "1 2" the third place gives "3" and "(end)".
        std::string p = i < x.size() ? x[i] : "(end)", q = i < y.size() ? y[i] : "(end)";
        if (p == q) continue;
        was = p;
        now = q;
        return true;
    }
    // The words agree but the texts may still differ in blanks or line ends, and that counts as a
    // difference too.
    if (a == b) return false;
    was = "(blanks)";
    now = "(blanks)";
    return true;
}

std::string status(const heard& h) {
    if (h.complete) return h.abandoned ? "abandoned" : "ended";
    if (h.stopped) return "stopped";
    const ran& r = h.process;
    if (r.timedout) return "timed-out";
    if (r.flooded) return "flooded";
    if (r.signal) return "signal-" + std::to_string(r.signal);
    return "status-" + std::to_string(r.status);
}

}  // namespace

change compared(const heard& first, const heard& second) {
    change c;
    // Only the first difference is reported, with the status ahead of the rest, because a run that
    // ended otherwise is likely to differ in its output as well.
    std::string a = status(first), b = status(second);
    if (first.signalled) a += "+report";
    if (second.signalled) b += "+report";
    if (a != b) return {"status", a, b};
    std::string ca, cb;
    // Written as words, so that codes 3 11 against 3 give "11" and "(end)".
    for (int code : first.codes) ca += std::to_string(code) + " ";
    for (int code : second.codes) cb += std::to_string(code) + " ";
    if (firstdifference(ca, cb, c.was, c.now)) {
        c.kind = "message";
        return c;
    }
    if (firstdifference(first.errors, second.errors, c.was, c.now)) {
        c.kind = "message";
        return c;
    }
    if (firstdifference(first.dump, second.dump, c.was, c.now)) {
        c.kind = "stack";
        return c;
    }
    if (firstdifference(first.printed, second.printed, c.was, c.now)) {
        c.kind = "printed form";
        return c;
    }
    return c;
}

std::vector<std::optional<change>> steadychanges(const interpreter& tavrin, const std::vector<std::string>& programs,
                                                 const std::vector<heard>& first, const std::vector<heard>& second,
                                                 int rerun) {
    // all of them again, in the sessions they ran in, since a program may
    // read what one before it left in their directory
    bool differing = false;
    for (size_t i = 0; i < programs.size(); i++) differing = differing || compared(first[i], second[i]).any();
    std::vector<heard> again = differing ? runprograms(tavrin, programs, false) : std::vector<heard>{};
    std::vector<std::optional<change>> all;
    for (size_t i = 0; i < programs.size(); i++) {
        change d = compared(first[i], second[i]);
        // `rerun` says which of the two earlier runs the new one must match: 1 for the first,
        // otherwise the second. If it does not match, the difference is unsteady and the entry is
        // empty. `again` has no elements when nothing differed, but it is read only after d.any(),
        // which implies that something did.
        if (d.any() && compared(rerun == 1 ? first[i] : second[i], again[i]).any()) all.push_back(std::nullopt);
        else all.push_back(d);
    }
    return all;
}

std::string reducedprogram(const std::string& program, const std::function<bool(const std::string&)>& fails,
                           double seconds) {
    double until = now() + seconds;
    // the sentences, each without its end
    std::vector<std::vector<std::string>> sentences(1);
    for (const std::string& w : pieces(program)) {
        if (w == ".") sentences.emplace_back();
        else sentences.back().push_back(w);
    }
    // A program that ends in "." leaves an empty sentence behind it, which would be written back
    // as a lone ".".
    if (sentences.back().empty()) sentences.pop_back();
    auto text = [](const std::vector<std::vector<std::string>>& all) {
        std::string t;
        for (const auto& s : all) t += joined(s) + " .\n";
        return t;
    };
    // Once the time is up every candidate counts as passing, so nothing more is removed and the
    // last failing form stays. A test already running is not cut short.
    auto check = [&](const std::vector<std::vector<std::string>>& all) { return now() < until && fails(text(all)); };
    // whole sentences first, then the pieces of each
    std::vector<std::string> numbers;
    for (size_t i = 0; i < sentences.size(); i++) numbers.push_back(std::to_string(i));
    // Sentences go in as their indexes, so that this pass drops or keeps them whole and does not
    // reach into their definitions.
    std::vector<std::string> kept = reduced(numbers, [&](const std::vector<std::string>& n) {
        std::vector<std::vector<std::string>> some;
        for (const std::string& k : n) some.push_back(sentences[std::stoul(k)]);
        return check(some);
    });
    std::vector<std::vector<std::string>> left;
    for (const std::string& k : kept) left.push_back(sentences[std::stoul(k)]);
    for (size_t i = 0; i < left.size(); i++)
        left[i] = reduced(left[i], [&](const std::vector<std::string>& p) {
            // `left` keeps its old sentence until reduced returns, so each candidate is tried
            // among the other sentences as they stand, the earlier ones already shortened.
            std::vector<std::vector<std::string>> some = left;
            some[i] = p;
            return check(some);
        });
    return text(left);
}

}  // namespace prop
