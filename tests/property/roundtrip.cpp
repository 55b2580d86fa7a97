// P1, the round trip. What a writer of program text writes, a reader runs
// again in a fresh process: every value comes back EXACT MATCH, with the
// same DEPTH and SHAPE, in its place on the stack or under its name, and
// writing what came back gives the same text. The README names the values
// that read back as a neighbour of themselves (numbers that lose a kind or
// a tag, never their value): one of them comes back MATCH with the same
// DEPTH, SHAPE and text. The stacks hold what lives only on the stack
// (marks typed both ways, addresses of every kind of name, hidden
// constants), every named constant alone and inside a vector, and
// generated values of every kind, beside others.
//
// Two functions or two addresses are EXACT MATCH when what the writers
// write for them is the same text; a structural word moves a file value as
// it moves any other element.
#include <algorithm>

#include "lists.h"
#include "property.h"
#include "values.h"
#include "tavrin/instructions.h"

namespace prop {

namespace {

const std::string OPENTEXT = "~{{~", CLOSETEXT = "~}}~";
// of a writing or a reading
constexpr size_t MOSTMESSAGES = 100;

// A writer and what runs its text again: a reader of the list, or, for a
// writer that writes to standard output for an empty name, the text typed.
struct route {
    programfile writer;
    const programfile* reader;  // none: typed

    std::string name() const {
        std::string w = prop::name(writer.opcode);
        if (!reader) return "'' " + w + ", typed";
        return w + "/" + prop::name(reader->opcode);
    }
    // Each value into a file of its own, rather than the stack or the names.
    bool pervalue() const { return writer.parts & THEVALUE; }
    bool stackback() const { return writer.parts & (THEVALUE | THESTACK); }
    bool namesback() const { return writer.parts & THENAMES; }
};

std::vector<route> routes() {
    std::vector<route> all;
    for (const programfile& w : writers()) {
        if (w.screen) all.push_back({w, nullptr});
        for (const programfile& r : Programfiles)
            if (r.reads) all.push_back({w, &r});
    }
    return all;
}

std::string ordinal(size_t i) { return std::to_string(i + 1); }

struct trip {
    std::vector<made> entries;
    route way;
    bool split;
    std::string stem;  // of its files and names

    // A reader that empties the stack before it runs a file keeps only what
    // the last file of a value gives.
    std::vector<made> back() const {
        if (way.reader && (way.reader->parts & THESTACK) && way.pervalue()) return {entries.back()};
        return entries;
    }
    // The values made one sentence each, so that none reads otherwise for
    // what stands before it as typed, and the sentence that sets them into
    // names, when prefix is given.
    std::string stack(const std::string& prefix = "") const {
        std::string p;
        for (const made& m : back()) p += m.program + " .\n";
        return prefix.empty() ? p : p + setnames(prefix) + " .\n";
    }
    std::string file(const std::string& which, size_t i) const {
        return "'" + stem + which + (way.pervalue() ? "_" + ordinal(i) : "") + ".tav'";
    }
    std::string w() const { return "::" + prop::name(way.writer.opcode); }
    // The names qqn..., set to the values, the lowest first.
    std::string setnames(const std::string& prefix) const {
        std::string p;
        for (size_t i = back().size(); i-- > 0;) p += " @" + stem + prefix + ordinal(i) + " ::SET";
        return p;
    }
    // Writes the value on top into the file, which a writer that adds at
    // the end finds there.
    std::string writevalue(const std::string& which, size_t i) const {
        return "'' " + file(which, i) + " ::TEXTWRITE ::DISCARD " + file(which, i) + " " + w();
    }

    std::string writing() const {
        std::string p;
        const std::vector<made> values = back();
        if (way.pervalue()) {
            for (size_t i = 0; i < values.size(); i++) {
                if (way.reader)
                    p += values[i].program + " " + writevalue("a", i) + " ::DISCARD .\n";
                else
                    p += "'" + OPENTEXT + "' ::TELL " + values[i].program + " '' " + w() + " '" + CLOSETEXT +
                         "' ::TELL ::CLEAR .\n";
            }
            return p;
        }
        std::string made = way.stackback() ? stack() : "";
        if (way.namesback()) made += stack("n");
        if (way.reader) return made + file("a", 0) + " " + w() + " .\n";
        return made + "'" + OPENTEXT + "' ::TELL '' " + w() + " '" + CLOSETEXT + "' ::TELL ::CLEAR .\n";
    }

    // Reads the text back and writes at once what came back; `typed` holds
    // the texts written to standard output.
    std::string reading(const std::vector<std::string>& typed) const {
        std::string p;
        std::string r = way.reader ? "::" + prop::name(way.reader->opcode) : "";
        size_t files = way.pervalue() ? back().size() : 1;
        for (size_t i = 0; i < files; i++) {
            if (way.reader) {
                p += file("a", i) + " " + r + " ";
                p += way.pervalue() ? writevalue("b", i) : file("b", 0) + " " + w();
                p += " .\n";
            } else {
                p += (i < typed.size() ? typed[i] : "") + "\n.\n";
                p += "'" + OPENTEXT + "' ::TELL '' " + w() + " '" + CLOSETEXT + "' ::TELL .\n";
            }
        }
        return p;
    }

    // The name whose want of a value ends the messages of the reading.
    std::string readend() const { return stem + "read"; }

    // What came back against the values made again: the count, then for
    // each value EXACT MATCH, whether its elements are equal, DEPTH and
    // SHAPE, then the texts.
    std::string checking() const {
        const std::vector<made> values = back();
        std::string p = readend() + " .\n'~count~' ::TELL ::COUNTSTACK ::TELL ' ~' ::TELL .\n";
        if (way.stackback()) p += setnames("r") + " .\n";
        p += stack("o");
        for (const char* which : {"r", "n"}) {
            if ((which[0] == 'r' && !way.stackback()) || (which[0] == 'n' && !way.namesback())) continue;
            for (size_t i = 0; i < values.size(); i++) {
                std::string enclose = values[i].cell ? " ::ENCLOSE" : "";
                std::string a = "@" + stem + "o" + ordinal(i) + " ::GET" + enclose;
                std::string b = "@" + stem + which + ordinal(i) + " ::GET" + enclose;
                // each its own sentence, which one abandoned leaves to the others; a
                // cell compares only as a whole
                std::string mark = "'~" + std::string(which) + ordinal(i);
                std::string equal = values[i].cell ? " ::EXACT MATCH" : " ::= ::ENLIST ::AND //";
                p += mark + "e~' ::TELL " + a + " " + b + " ::EXACT MATCH ::TELL ' ~' ::TELL ::CLEAR .\n";
                p += mark + "q~' ::TELL " + a + " " + b + equal + " ::TELL ' ~' ::TELL ::CLEAR .\n";
                p += mark + "d~' ::TELL " + a + " ::DEPTH " + b + " ::DEPTH ::EXACT MATCH ::TELL ' ~' ::TELL ::CLEAR .\n";
                p += mark + "s~' ::TELL " + a + " ::SHAPE " + b + " ::SHAPE ::EXACT MATCH ::TELL ' ~' ::TELL ::CLEAR .\n";
            }
        }
        if (way.reader) {
            size_t files = way.pervalue() ? values.size() : 1;
            for (size_t i = 0; i < files; i++)
                p += "'~t" + ordinal(i) + "~' ::TELL " + file("a", i) + " ::TEXTREAD " + file("b", i) +
                     " ::TEXTREAD ::EXACT MATCH ::TELL ' ~' ::TELL ::CLEAR .\n";
        }
        return p;
    }
};

// The words the interpreter told after a marker, up to " ~".
std::vector<std::string> told(const std::string& printed, const std::string& marker) {
    std::vector<std::string> words;
    size_t at = printed.find(marker);
    if (at == std::string::npos) return words;
    size_t end = printed.find(" ~", at + marker.size());
    if (end == std::string::npos) return words;
    std::string between = printed.substr(at + marker.size(), end - at - marker.size());
    for (size_t i = 0; i < between.size();) {
        while (i < between.size() && std::isspace(static_cast<unsigned char>(between[i]))) i++;
        size_t j = i;
        while (j < between.size() && !std::isspace(static_cast<unsigned char>(between[j]))) j++;
        if (j > i) words.push_back(between.substr(i, j - i));
        i = j;
    }
    return words;
}

// The texts written to standard output between the marks.
std::vector<std::string> written(const std::string& printed) {
    std::vector<std::string> texts;
    for (size_t at = printed.find(OPENTEXT); at != std::string::npos; at = printed.find(OPENTEXT, at + 1)) {
        size_t end = printed.find(CLOSETEXT, at);
        if (end == std::string::npos) break;
        texts.push_back(printed.substr(at + OPENTEXT.size(), end - at - OPENTEXT.size()));
    }
    return texts;
}

std::string codetext(const std::vector<int>& codes) {
    std::string s;
    for (int c : codes) s += (s.empty() ? "" : " ") + std::to_string(c);
    return s;
}

// The case as a user would try it: the writing program, and what a fresh
// process reads.
std::string shown(const trip& t, const std::vector<std::string>& typed) {
    return t.writing() + "-- then in a fresh process, in the same directory:\n" + t.reading(typed);
}

// The first rule the trip breaks, or none.
failure judge(const trip& t, const heard& wrote, const heard& read, const std::vector<std::string>& typed) {
    failure f;
    f.program = shown(t, typed);
    if (!endedwell(wrote, f, f.program, MOSTMESSAGES)) {
        f.kind = "writing " + f.kind;
        return f;
    }
    if (!wrote.codes.empty()) {
        f.kind = "the writer refuses " + t.back().back().what;
        f.got = codetext(wrote.codes);
        return f;
    }
    if (!endedwell(read, f, f.program, MOSTMESSAGES)) {
        f.kind = "reading " + f.kind;
        return f;
    }
    // the messages of the reading, up to the report of its end name
    size_t end = read.errors.find("VARIABLE:\t" + t.readend());
    std::string errors = read.errors.substr(0, end == std::string::npos ? read.errors.size() : end);
    std::vector<int> codes = messagecodes(errors);
    if (end != std::string::npos && !codes.empty()) codes.pop_back();
    if (!codes.empty()) {
        f.kind = "reading reports a message";
        f.expected = "no message";
        f.got = codetext(codes) + "\n" + errors.substr(0, 400);
        return f;
    }
    std::vector<made> values = t.back();
    std::vector<std::string> count = told(read.printed, "~count~");
    std::string wanted = std::to_string(t.way.stackback() ? values.size() : 0);
    if (count.size() != 1 || count[0] != wanted) {
        std::string what;
        for (const made& m : values) what += (what.empty() ? "" : ", ") + m.what;
        f.kind = "another count of values comes back";
        f.expected = wanted + " values: " + what;
        f.got = count.empty() ? "no count" : count[0];
        return f;
    }
    // whether writing what came back gave the same text, file by file
    size_t files = t.way.pervalue() ? values.size() : 1;
    std::vector<std::string> again = written(read.printed);
    std::vector<bool> same(files);
    for (size_t i = 0; i < files; i++) {
        if (t.way.reader) {
            std::vector<std::string> got = told(read.printed, "~t" + ordinal(i) + "~");
            same[i] = got.size() == 1 && got[0] == "T";
        } else {
            same[i] = i < again.size() && i < typed.size() && again[i] == typed[i];
        }
    }
    for (const char* which : {"r", "n"})
        for (size_t i = 0; i < values.size(); i++) {
            std::string mark = "~" + std::string(which) + ordinal(i);
            if (read.printed.find(mark + "e~") == std::string::npos) continue;  // not one that comes back so
            std::string place = which[0] == 'r' ? "on the stack" : "under its name";
            std::vector<std::string> got;
            for (const char* check : {"e~", "q~", "d~", "s~"}) {
                std::vector<std::string> w = told(read.printed, mark + check);
                got.push_back(w.size() == 1 ? w[0] : "?");
            }
            // an empty of booleans: all of nothing is equal
            bool exact = got[0] == "T", match = got[1] == "T" || got[1] == "1" || got[1] == ".";
            bool depth = got[2] == "T", shape = got[3] == "T";
            bool neighbour = !exact && match && depth && shape && same[t.way.pervalue() ? i : 0];
            // a value that is no EXACT MATCH of its own copy is judged by the rest
            if (!values[i].matchesitself) exact = depth && shape && same[t.way.pervalue() ? i : 0];
            if (exact || neighbour) continue;
            f.kind = values[i].what + " is not EXACT MATCH";
            if (!depth) f.kind = values[i].what + " comes back at another DEPTH";
            else if (!shape) f.kind = values[i].what + " comes back in another SHAPE";
            f.where = t.way.name() + " " + place;
            f.expected = "EXACT MATCH; equal; DEPTH and SHAPE the same: T T T T, of " + values[i].program;
            f.got = joined(got);
            return f;
        }
    for (size_t i = 0; i < files; i++) {
        if (same[i]) continue;
        f.kind = "a second write gives another text";
        f.expected = t.way.reader ? "the texts of the two files MATCH" : (i < typed.size() ? typed[i] : "");
        f.got = t.way.reader ? "they differ" : (i < again.size() ? again[i] : "nothing");
        return f;
    }
    return {};
}

struct traveller {
    const context& ctx;
    scratch directory;

    // Runs the trips, each writing in one process and reading in another.
    std::vector<failure> run(const std::vector<trip>& trips) {
        std::vector<failure> out(trips.size());
        for (bool split : {false, true}) {
            std::vector<size_t> these;
            std::vector<std::string> writing, reading;
            for (size_t i = 0; i < trips.size(); i++)
                if (trips[i].split == split) {
                    these.push_back(i);
                    writing.push_back(trips[i].writing());
                }
            if (these.empty()) continue;
            std::vector<heard> wrote = runprograms(ctx.tavrin, writing, split, 200, directory.path);
            std::vector<std::vector<std::string>> typed(these.size());
            for (size_t k = 0; k < these.size(); k++) {
                typed[k] = written(wrote[k].printed);
                const trip& t = trips[these[k]];
                reading.push_back(t.reading(typed[k]) + t.checking());
            }
            std::vector<heard> read = runprograms(ctx.tavrin, reading, split, 200, directory.path);
            for (size_t k = 0; k < these.size(); k++) {
                failure& f = out[these[k]];
                f = judge(trips[these[k]], wrote[k], read[k], typed[k]);
                if (!f.kind.empty() && f.where.empty()) f.where = trips[these[k]].way.name();
            }
        }
        return out;
    }
};

// Keeps the stacks that can be made, as programs that report nothing and
// end; marks each value that is no EXACT MATCH of its own copy, which is a
// failure of its own unless it holds a file.
std::vector<std::vector<made>> makeable(const context& c, std::vector<std::vector<made>> stacks,
                                        findings& found) {
    std::vector<std::string> programs;
    for (const auto& s : stacks) {
        std::string p;
        for (const made& m : s) p += m.program + " .\n";
        p += "::COUNTSTACK ::TELL ' ~' ::TELL ::CLEAR .\n";
        for (size_t i = 0; i < s.size(); i++)
            p += "'~s" + ordinal(i) + "~' ::TELL " + s[i].program + (s[i].cell ? " ::ENCLOSE" : "") +
                 " ::DUP ::DUP ::EXACT MATCH ::TELL ' ~' ::TELL '" + OPENTEXT + "' ::TELL '' ::WRITE '" + CLOSETEXT +
                 "' ::TELL ::CLEAR .\n";
        programs.push_back(p);
    }
    std::vector<heard> h = runprograms(c.tavrin, programs, false, 400);
    std::vector<std::vector<made>> kept;
    for (size_t i = 0; i < stacks.size(); i++) {
        if (!h[i].sound() || !h[i].codes.empty() || h[i].abandoned ||
            h[i].printed.find(" " + std::to_string(stacks[i].size()) + " ~") == std::string::npos)
            continue;
        std::vector<std::string> texts = written(h[i].printed);
        if (texts.size() != stacks[i].size()) continue;
        for (size_t k = 0; k < stacks[i].size(); k++) {
            made& m = stacks[i][k];
            std::vector<std::string> w = told(h[i].printed, "~s" + ordinal(k) + "~");
            // a value holding a file, written as the OPEN that makes it
            // again, never matches: no two files compare equal (a
            // function's OPEN is a word of its body)
            bool file = !m.cell && texts[k].find("OPEN") != std::string::npos;
            std::string want = file ? "F" : "T";
            m.matchesitself = w.size() == 1 && w[0] == "T";
            if (w.size() != 1 || w[0] != want)
                found.add({"EXACT MATCH of " + m.what + " and its copy gives " + (w.empty() ? "nothing" : w[0]),
                           m.program + (m.cell ? " ::ENCLOSE" : "") + " ::DUP ::EXACT MATCH ::PRINT .", want,
                           w.empty() ? "nothing" : w[0]});
        }
        kept.push_back(stacks[i]);
    }
    return kept;
}

// The stacks: each form of what lives only on the stack alone, after a
// value or before one (a mark alone, and after and before a value of every
// kind), and inside a vector; each named constant
// alone or inside a vector; values of each kind beside others. Then
// random mixes, which go through a few of the ways each.
struct stacks {
    std::vector<std::vector<made>> every, mixes;
};

stacks generate(const context& c) {
    stacks all;
    generator g(c.caseseed("P1 stacks", 0));
    std::vector<made> forms = cellforms();
    for (size_t i = 0; i < forms.size(); i++) {
        const made& m = forms[i];
        if (m.what == "mark") {  // beside a value of every kind
            all.every.push_back({m});
            for (const maker& k : kindmakers())
                if (k.make) {
                    all.every.push_back({k.make(g, 1), m});
                    all.every.push_back({m, k.make(g, 1)});
                }
            continue;
        }
        if (i % 3 == 0) all.every.push_back({m});
        if (i % 3 == 1) all.every.push_back({g.value(1), m});
        if (i % 3 == 2) all.every.push_back({m, g.value(1)});
        // and inside a vector, every other one
        if (i % 2 == 0)
            all.every.push_back({{"::MARK " + m.program + " " + g.smallinteger() + " ::COLLECT", false,
                                  m.what + " inside a vector"}});
    }
    const std::vector<std::string>& constants = namedconstants();
    for (size_t i = 0; i < constants.size(); i++) {
        const std::string& n = constants[i];
        all.every.push_back({{n, true, "named constant " + n}});
        std::string vector = i % 2 ? "1.5 " + n + " ::CATENATE" : n + " 5 ::CATENATE";
        all.every.push_back({{vector, false, "named constant " + n + " inside a vector"}});
    }
    for (const maker& k : kindmakers())
        if (k.make)
            for (int i = 0; i < 4; i++) {
                made m = k.make(g, 2);
                if (i % 2) all.every.push_back({m});
                else all.every.push_back({g.entry(1), m, g.entry(1)});
            }
    size_t mixes = c.cases(150);
    for (size_t i = 0; i < mixes; i++) {
        std::vector<made> s;
        int n = 1 + g.below(4);
        for (int k = 0; k < n; k++) s.push_back(g.entry(2));
        all.mixes.push_back(s);
    }
    return all;
}

// Pairs of functions and of addresses, bare, enclosed and inside vectors:
// EXACT MATCH is T when, and only when, their written texts are the same.
struct pair {
    std::string a, b;
};

std::vector<pair> pairs(const context& c) {
    generator g(c.caseseed("P1 pairs", 0));
    std::vector<pair> all;
    size_t n = c.cases(60);
    for (size_t i = 0; i < n; i++) {
        bool functions = g.chance(0.5);
        std::string a = functions ? function(g, 1).program : g.pick(cellforms()).program;
        std::string b = g.chance(0.2) ? a : functions ? function(g, 1).program : g.pick(cellforms()).program;
        if (!functions && (a == "MARK" || a == "[." || b == "MARK" || b == "[.")) continue;
        if (!functions && (a.find("FORGET") != std::string::npos || b.find("FORGET") != std::string::npos)) continue;
        switch (g.below(3)) {
        case 0:
            all.push_back({a, b});
            break;
        case 1:
            all.push_back({a + " ::ENCLOSE", b + " ::ENCLOSE"});
            break;
        default:
            all.push_back({"::MARK " + a + " 5 ::COLLECT", "::MARK " + b + " 5 ::COLLECT"});
        }
    }
    return all;
}

std::string pairprogram(const pair& p) {
    auto write = [](const std::string& v) {
        return "'" + OPENTEXT + "' ::TELL " + v + " '' ::WRITE '" + CLOSETEXT + "' ::TELL ::CLEAR .\n";
    };
    return write(p.a) + write(p.b) + "'~x~' ::TELL " + p.a + " " + p.b + " ::EXACT MATCH ::TELL ' ~' ::TELL .";
}

void checkpairs(const context& c, findings& found, size_t& cases) {
    std::vector<pair> all = pairs(c);
    std::vector<std::string> programs;
    for (const pair& p : all) programs.push_back(pairprogram(p));
    std::vector<heard> h = runprograms(c.tavrin, programs, false);
    for (size_t i = 0; i < all.size(); i++) {
        failure f;
        if (!endedwell(h[i], f, programs[i], 20)) {
            found.add(f);
            continue;
        }
        std::vector<std::string> texts = written(h[i].printed);
        if (texts.size() != 2) continue;  // not written: not made
        cases++;
        bool same = texts[0] == texts[1];
        std::vector<std::string> got = told(h[i].printed, "~x~");
        std::string want = same ? "T" : "F";
        // a message of making a value (a local that a function written
        // inside another may not name) is not one of EXACT MATCH
        if (got.size() == 1 && got[0] == want) continue;
        std::string what = all[i].a.find(';') != std::string::npos ? "functions" : "addresses";
        if (all[i].a.starts_with("::MARK")) what = "vectors holding " + what;
        else if (all[i].a.ends_with("::ENCLOSE")) what = "enclosed " + what;
        f = {"EXACT MATCH of two " + what + (same ? " of one text" : " of different texts") +
                 (got.empty() ? std::string(" is refused") : " gives " + got[0]),
             programs[i], want + " (the texts: " + texts[0] + " / " + texts[1] + ")",
             (got.empty() ? "" : got[0]) + " " + codetext(h[i].codes)};
        found.add(f);
    }
}

// Every structural word of the list moves a file value as it moves any
// other element: on a vector holding one, it refuses only what it refuses
// with a number in the file's place.
void checkfiles(const context& c, findings& found, size_t& cases) {
    static const std::vector<std::string> operands = {"1", "2", "(1 0 1)"};
    const std::string file = "'qqfile.dat' 5 ::OPEN";
    std::vector<std::string> programs, names;
    for (const word& w : words()) {
        if (!structural(w.opcode) || w.operands < 1 || w.operands > 2 || !w.modifier.empty()) continue;
        for (const std::string& o : operands) {
            std::string operand = w.operands == 2 ? " " + o : "";
            for (const std::string& element : {file, std::string("7")})
                programs.push_back("'' 'qqfile.dat' ::TEXTWRITE ::DISCARD . ::MARK 5 " + element + " 6 ::COLLECT" +
                                   operand + " " + w.text + " .");
            names.push_back(w.text);
            if (w.operands == 1) break;
        }
    }
    std::vector<heard> h = runprograms(c.tavrin, programs, false);
    for (size_t i = 0; i < names.size(); i++) {
        const heard& withfile = h[2 * i];
        const heard& withnumber = h[2 * i + 1];
        failure f;
        if (!endedwell(withfile, f, programs[2 * i], 20)) {
            found.add(f);
            continue;
        }
        if (!withnumber.sound() || !withnumber.codes.empty()) continue;
        cases++;
        if (withfile.codes.empty()) continue;
        found.add({names[i] + " refuses a vector holding a file", programs[2 * i],
                   "what it does with " + programs[2 * i + 1], codetext(withfile.codes)});
    }
}

}  // namespace

size_t roundtrips(const context& c, const std::vector<std::vector<made>>& stacks, const std::vector<size_t>& part,
                  size_t parts, findings& found) {
    std::vector<trip> trips;
    std::vector<route> ways = routes();
    for (size_t s = 0; s < stacks.size(); s++)
        for (size_t r = 0; r < ways.size(); r++)
            if (r % parts == part[s] % parts)
                trips.push_back({stacks[s], ways[r], false, "qq" + std::to_string(trips.size()) + "x"});
    traveller run{c, {}};
    std::vector<failure> failures = run.run(trips);
    for (const failure& f : failures)
        if (!f.kind.empty()) found.add(f);
    return trips.size();
}

int roundtrip(const context& c) {
    findings found(c);
    stacks generated = generate(c);
    std::vector<std::vector<made>> every = makeable(c, generated.every, found);
    std::vector<std::vector<made>> mixes = makeable(c, generated.mixes, found);
    std::vector<route> ways = routes();
    std::vector<trip> trips;
    generator g(c.caseseed("P1 ways", 0));
    // every way for each stack of the forms, unless the run is scaled down
    size_t each = std::min(ways.size(), c.cases(ways.size()));
    auto through = [&](const std::vector<made>& stack, size_t count) {
        bool split = g.chance(0.25);
        std::vector<route> chosen = ways;
        std::shuffle(chosen.begin(), chosen.end(), g.rng);
        for (size_t k = 0; k < count; k++)
            trips.push_back({stack, chosen[k], split, "qq" + std::to_string(trips.size()) + "x"});
    };
    for (const auto& s : every) through(s, each);
    for (const auto& s : mixes) through(s, std::min<size_t>(3, ways.size()));
    traveller run{c, {}};
    std::vector<failure> failures = run.run(trips);
    for (size_t i = 0; i < trips.size(); i++) {
        if (failures[i].kind.empty()) continue;
        const trip t = trips[i];
        found.add(failures[i], [&, t](const failure& first) {
            // fewer values, the same kind of failure
            std::vector<size_t> kept(t.entries.size());
            for (size_t k = 0; k < kept.size(); k++) kept[k] = k;
            failure best = first;
            bool shorter = true;
            while (shorter && kept.size() > 1) {
                shorter = false;
                for (size_t drop = 0; drop < kept.size(); drop++) {
                    trip fewer = t;
                    fewer.entries.clear();
                    for (size_t k = 0; k < kept.size(); k++)
                        if (k != drop) fewer.entries.push_back(t.entries[kept[k]]);
                    failure again = run.run({fewer})[0];
                    if (again.kind != first.kind) continue;
                    best = again;
                    kept.erase(kept.begin() + static_cast<long>(drop));
                    shorter = true;
                    break;
                }
            }
            return best;
        });
    }
    size_t paircases = 0, filecases = 0;
    checkpairs(c, found, paircases);
    checkfiles(c, found, filecases);
    found.print("P1 round trip", trips.size() + paircases + filecases,
                " (" + std::to_string(every.size()) + " stacks of each form through " + std::to_string(each) +
                    " of the " + std::to_string(ways.size()) + " ways to write and read, " +
                    std::to_string(mixes.size()) + " mixes through 3, " + std::to_string(paircases) +
                    " pairs of functions and addresses, " + std::to_string(filecases) +
                    " structural words on a file element)");
    return found.count() > 0;
}

}  // namespace prop
