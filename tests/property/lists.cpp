/*
 * Works out which words, function headers, prefixes and constants the language has, from the text
 * of the scanner's rules and the instruction tables. Rules are cut down to their patterns and the
 * patterns to the texts they spell; for words, each text is then put through the real translator,
 * which decides whether it counts. These lists are built at the first call and kept, so the
 * interpreter must be set up before then. Translating redirects the whole process's standard
 * output and error for a moment, so nothing else should print meanwhile.
 */
#include "lists.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include "tavrin/exception.h"
#include "tavrin/fill.h"
#include "tavrin/globals.h"
#include "tavrin/instructions.h"
#include "tavrin/refderef.h"
#include "tavrin/symtab.h"

namespace prop {

namespace {

// ------------------------------------------------- the list's lines
const char* const Handlernames[] = {
#define INSTRUCTION(name, type, operands, code, handler, function) #handler,
#include "tavrin/instructions.def"
#undef INSTRUCTION
};
// The table is indexed by opcode, so its length has to match the range of named instructions.
static_assert(std::size(Handlernames) == NAMELESS, "a line for every instruction of the list");

// An opcode past the named ones has no line and gets an empty text, which makes refused answer
// false for it.
const char* handlerof(uint16_t opcode) { return opcode < std::size(Handlernames) ? Handlernames[opcode] : ""; }

bool drawingform(functionform form) { return form == DRAWINGFORM || form == TIEBREAKINGFORM; }

bool refused(uint16_t opcode) { return std::string(handlerof(opcode)) == "refused_instruction"; }

// ------------------------------------------------------- the scanner
std::vector<std::string> scannerlines() {
    // A file that does not open gives no lines, and the lists drawn from the rules alone are then
    // empty.
    std::ifstream in(sourcepath("src/translate/scanner.l"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// A quoted piece of a rule's pattern at `at`, unescaped; `at` moves past it.
std::string quotedpiece(const std::string& pattern, size_t& at) {
    std::string text;
    // On entry `at` stands on the opening quote, which the first step skips; the step after the
    // loop passes the closing one.
    for (at++; at < pattern.size() && pattern[at] != '"'; at++) {
        if (pattern[at] != '\\' || at + 1 == pattern.size()) {
            text += pattern[at];
            continue;
        }
        char next = pattern[++at];
        // A hexadecimal escape takes exactly two digits: for \x41 the character is A, and `at` is
        // left on the 1 for the loop to step past.
        if (next == 'x' && at + 2 < pattern.size()) {
            text += static_cast<char>(std::stoi(pattern.substr(at + 1, 2), nullptr, 16));
            at += 2;
        } else {
            text += next;
        }
    }
    at++;
    return text;
}

// The pattern of a rule: up to the first blank outside quotes and brackets.
std::string patternof(const std::string& rule) {
    bool quote = false;
    int bracket = 0;
    for (size_t i = 0; i < rule.size(); i++) {
        char c = rule[i];
        if (c == '\\') {
            // The escaped character is skipped, so an escaped quote or bracket neither opens nor
            // closes anything.
            i++;
        } else if (c == '"' && !bracket) {
            quote = !quote;
        } else if (!quote && c == '[') {
            bracket++;
        } else if (!quote && c == ']' && bracket) {
            bracket--;
        } else if (!quote && !bracket && (c == ' ' || c == '\t')) {
            return rule.substr(0, i);
        }
    }
    return rule;
}

// The texts a pattern's alternatives spell, where they are words: quoted
// pieces, joined by one blank where the pattern takes blanks between them,
// and a number's place where it takes one. An alternative with any other
// part spells none.
std::vector<std::string> spelled(const std::string& pattern) {
    std::vector<std::string> texts;
    std::string text;
    bool plain = true;
    size_t at = 0;
    auto finish = [&] {
        if (plain && !text.empty()) texts.push_back(text);
        text.clear();
        plain = true;
    };
    // A repeat mark is dropped and the piece before it stands once, even where the rule makes it
    // optional.
    auto repeat = [&] {
        if (at < pattern.size() && (pattern[at] == '*' || pattern[at] == '+' || pattern[at] == '?')) at++;
    };
    while (at < pattern.size()) {
        char c = pattern[at];
        if (c == '"') {
            std::string piece = quotedpiece(pattern, at);
            // A quoted blank is a separator, not text: it adds one blank at most, and none at the
            // start of a word.
            text += piece == " " ? std::string() : piece;
            if (piece == " " && !text.empty() && text.back() != ' ') text += ' ';
            repeat();
        } else if (pattern.compare(at, 4, "{B}*") == 0 || pattern.compare(at, 4, "{S}*") == 0) {
            if (!text.empty() && text.back() != ' ') text += ' ';
            at += 4;
        } else if (pattern.compare(at, 3, "{N}") == 0) {
            text += NUMBERPLACE;
            at += 3;
        } else if (c == '[') {
            size_t end = pattern.find(']', at + 1);
            if (end == std::string::npos) break;
            // A class that holds a blank is taken as the gap between two words, so "END"[ \t]+"IF"
            // spells END IF. Any other class stands for varying characters and rules the
            // alternative out.
            if (pattern.substr(at, end - at).find(' ') == std::string::npos) plain = false;
            if (!text.empty() && text.back() != ' ') text += ' ';
            at = end + 1;
            repeat();
        } else if (pattern.compare(at, 4, "/{T}") == 0) {
            // What follows is only trailing context, which the scanner looks at but does not take
            // into the word.
            break;
        } else if (c == '|') {
            finish();
            at++;
        } else if (c == '(' || c == ')') {
            at++;
        } else {
            // The rest of the alternative is still read, but finish throws its text away and
            // starts the next one plain again.
            plain = false;
            at++;
        }
    }
    finish();
    return texts;
}

// ----------------------------------------------------- the translator
// The cells of a text translated as one sentence into a global table of
// its own, with the standard streams held aside: whether it wrote anything
// there tells a word that it does not take.
class translation {
  public:
    // The members are initialised in the order of their declaration, and names needs the table
    // made before it.
    translation() : table(makehashtab()), names(makemeaning(table)), aside(std::tmpfile()) {}
    ~translation() {
        // The cells are released while the table and the scope still stand, and the table is wiped
        // before its reference is dropped.
        release();
        hashwipe(table);
        drop(names);
        drop(table);
        std::fclose(aside);
    }
    translation(const translation&) = delete;
    translation& operator=(const translation&) = delete;

    // The word that the text writes, when it writes the one instruction of
    // a word that takes operands, with nothing but hidden constants before
    // it, and reports nothing.
    bool wordof(const std::string& text, word& w, int& cells) {
        cells = translate(text + " .");
        // The count includes END, so below 2 there is either no instruction or something was
        // reported.
        if (cells < 2) return false;
        int written = cells - 1;
        int hidden = 0;
        while (hidden < written && area[hidden].rank == 0) hidden++;
        if (hidden == written) return false;
        // Cells after the first operator are allowed only as operators without a text of their
        // own; a second one with a text means that more than one word was written.
        for (int i = hidden; i < written; i++)
            if (area[i].rank != RANK_OPERATOR || (i > hidden && area[i].text && *area[i].text))
                return false;
        const space& cell = area[hidden];
        // The bound is tested first, because the opcode indexes Operands just below.
        if (cell.opcode >= OPCODES || isprefix(cell.opcode)) return false;
        // Hidden constants fill operand places: an instruction of 2 operands with 1 hidden leaves
        // the word 1, and the count never falls below 0. A negative entry marks a span, which is
        // given as one operand.
        int operands = Operands[cell.opcode];
        w = {text, cell.opcode, cell.second, hidden, operands < 0 ? 1 : std::max(0, operands - hidden),
             operands < 0, ""};
        return true;
    }

    // The arguments a function of the header takes, -1 for the caller's
    // whole region; none when the header makes no function.
    bool argumentsof(const std::string& header, int& arguments) {
        // The function is closed at once with an empty body, since only its header matters. On
        // failure the caller's `arguments` is left as it was.
        if (translate(header + " ; .") < 2 || area[0].rank != RANK_FUNCTION) return false;
        arguments = area[0].arguments;
        return true;
    }

  private:
    // Starts zeroed, so that the first release finds no flags and stops at once.
    space area[AREACELLS] = {};
    symbol* table;
    scope* names;
    FILE* aside;

    void release() {
        // Walks up to the first cell without flags and blanks each one on the way, so no cell is
        // released twice and the next translation starts on a cleared area.
        for (space* cell = area; cell->flags; cell++) {
            dereferencepoint(cell);
            *cell = space{};
        }
    }
    // The cells, END included, or 0 when anything was reported or echoed.
    int translate(const std::string& sentence) {
        release();
        // Text still buffered from before must reach the real streams; flushed later, it would
        // land in the file aside and make a good word look refused.
        std::fflush(stdout);
        std::fflush(stderr);
        if (ftruncate(fileno(aside), 0) != 0) return 0;
        // Both streams are duplicates of this one descriptor and share its offset, so after the
        // rewind their output follows on without overwriting.
        lseek(fileno(aside), 0, SEEK_SET);
        int out = dup(STDOUT_FILENO), err = dup(STDERR_FILENO);
        dup2(fileno(aside), STDOUT_FILENO);
        dup2(fileno(aside), STDERR_FILENO);
        const char* at = sentence.c_str();
        stepping = 0;
        int cells = fill(area, names, quads, nullptr, &at, 0);
        // Flushed before the streams are put back, or a buffered message would escape to the real
        // output and go uncounted.
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        close(out);
        close(err);
        // The end offset is the number of bytes written: 0 means silence, and a single byte is
        // enough to refuse the text.
        return lseek(fileno(aside), 0, SEEK_END) == 0 ? cells : 0;
    }
};

// Every text that may be a word: the instructions' names and what the
// scanner's rules spell.
std::vector<std::string> candidates() {
    // The set only drops duplicates; the vector keeps the order in which texts are first met,
    // instruction names before scanner spellings.
    std::set<std::string> seen;
    std::vector<std::string> texts;
    auto add = [&](const std::string& t) {
        if (!t.empty() && seen.insert(t).second) texts.push_back(t);
    };
    for (int op = 0; op < NAMELESS; op++) add(Instructions[op]);
    for (const std::string& rule : scannerlines())
        if (!rule.empty() && (rule[0] == '"' || rule[0] == '('))
            for (const std::string& t : spelled(patternof(rule))) add(t);
    return texts;
}

}  // namespace

std::string sourcepath(const std::string& relative) { return std::string(PROPERTY_SOURCES) + "/" + relative; }

std::string name(uint16_t opcode) { return opcode < OPCODES ? Instructions[opcode] : ""; }

const std::vector<word>& words() {
    static const std::vector<word> all = [] {
        translation t;
        std::vector<std::string> texts = candidates();
        std::vector<std::string> lonely;
        std::vector<word> found;
        // Two texts that agree in opcode, second, hidden constants and cell count are the same
        // word spelled twice, and the first found is kept. Take still answers true for the later
        // one, so that it does not count as lonely.
        std::set<std::tuple<uint16_t, uint16_t, int, int>> written;
        auto take = [&](const std::string& text, const std::string& modifier) {
            word w;
            int cells = 0;
            if (!t.wordof(text, w, cells)) return false;
            w.modifier = modifier;
            if (written.insert({w.opcode, w.second, w.hidden, cells}).second) found.push_back(w);
            return true;
        };
        for (const std::string& text : texts)
            if (!take(text, "")) lonely.push_back(text);
        // a word that is none alone may modify the word before or after it
        for (const std::string& modifier : lonely)
            for (const std::string& text : texts) {
                // Each lonely text is tried on both sides of every candidate: 10 lonely texts
                // among 200 make 4000 translations, which is why the list is built only once.
                take(text + " " + modifier, modifier);
                take(modifier + " " + text, modifier);
            }
        return found;
    }();
    return all;
}

const std::vector<std::vector<word>>& wordsbyinstruction() {
    static const std::vector<std::vector<word>> grouped = [] {
        // The map puts the groups in order of opcode, and no group is empty. The failure rule
        // seeds its generator by a group's index, so another order would give other cases for the
        // same seed.
        std::map<uint16_t, std::vector<word>> by;
        for (const word& w : words()) by[w.opcode].push_back(w);
        std::vector<std::vector<word>> all;
        for (auto& [opcode, ws] : by) all.push_back(ws);
        return all;
    }();
    return grouped;
}

// The leading :: reaches the interpreter's own function; without it this one would call itself.
bool abandons(uint16_t opcode) { return ::abandons(opcode) && !refused(opcode); }

bool scalar(uint16_t opcode) {
    functionform form = factsof(opcode).form;
    return form == MONADICFORM || form == DYADICFORM || form == BASEDFORM || drawingform(form);
}

// The failure rule passes these over when it picks words to refuse.
bool sessionwide(uint16_t opcode) { return opcode == SLEEP || opcode == PARALLEL || opcode == SERIAL; }

bool jumps(uint16_t opcode) { return opcode == JUMP || opcode == GOTO; }

bool draws(uint16_t opcode) { return drawingform(factsof(opcode).form); }

bool structural(uint16_t opcode) {
    uint16_t type = Types[opcode];
    // The test holds for remainders 4 and 5 by 8: type 13 gives 5, then 2, while 14 gives 6, then
    // 3. The opcode indexes Types unchecked, so it must lie within that table.
    bool data = type < OPTIMISEDTYPE && (type % 8) / 2 == 2;
    return data && factsof(opcode).form == ANSWEREDFORM && !refused(opcode);
}

const std::vector<std::string>& functionheaders() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> headers;
        for (const std::string& rule : scannerlines())
            if (rule.find("header(yytext") != std::string::npos && (rule[0] == '"' || rule[0] == '('))
                for (const std::string& h : spelled(patternof(rule))) headers.push_back(h);
        return headers;
    }();
    return all;
}

int headerarguments(const std::string& header) {
    static translation* t = new translation;  // reachable until the end
    int arguments = 0;
    // No function is -2, because -1 already means the caller's whole region.
    return t->argumentsof(header, arguments) ? arguments : -2;
}

const std::vector<std::string>& prefixwords() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> prefixes;
        for (const std::string& rule : scannerlines())
            if (rule.find("prefixword(yytext") != std::string::npos)
                for (const std::string& p : spelled(patternof(rule))) prefixes.push_back(p);
        return prefixes;
    }();
    return all;
}

const std::vector<std::string>& namedconstants() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> names;
        for (const std::string& rule : scannerlines()) {
            if (rule.find("constant(") == std::string::npos) continue;
            size_t start = rule.find('>');
            // Only rules under a start condition count, and the pattern begins after its closing
            // angle bracket.
            if (rule[0] != '<' || start == std::string::npos) continue;
            std::string pattern = patternof(rule.substr(start + 1));
            // The optional sign is four characters of pattern and is cut off before spelling; left
            // in, it would be joined to the name and only the negative form would come out. Both
            // forms are listed instead.
            bool signed_ = pattern.starts_with("\"-\"?");
            for (const std::string& n : spelled(signed_ ? pattern.substr(4) : pattern)) {
                names.push_back(n);
                if (signed_) names.push_back("-" + n);
            }
        }
        return names;
    }();
    return all;
}

std::vector<programfile> writers() {
    std::vector<programfile> all;
    for (const programfile& f : Programfiles)
        if (!f.reads) all.push_back(f);
    return all;
}

// Built anew at each call, in the table's order; each entry is either a reader or a writer.
std::vector<programfile> readers() {
    std::vector<programfile> all;
    for (const programfile& f : Programfiles)
        if (f.reads) all.push_back(f);
    return all;
}

}  // namespace prop
