// The cell listing: instruction, name, label and local cells, and FUNCTION
// values with their code tables.
//
// In display mode at depth 0 a cell takes its listing form, a labelled line
// for people; in precise mode or inside a body it takes its source form,
// the text that the translator reads back.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tavrin/instructions.h"
#include "tavrin/printer.h"
#include "tavrin/sentences.h"
#include "tavrin/support.h"
#include "tavrin/symtab.h"

static const char* opname(uint32_t code) { return code < OPCODES ? Instructions[code] : "???"; }

// ------------------------------------------------------------- the reader

static textreader reader;

readingby::readingby(const textreader& by) : before(reader) { reader = by; }
readingby::~readingby() { reader = before; }

static bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// What the reader makes of the text written so far, for each definition
// open around the cell being written, innermost last: the locals of its
// "." names, and the global names it sets (an address, then SET or ASSIGN).
// A word of their spelling after them reads as the name; a definition's
// own go when it closes.
struct textlevel {
    std::vector<std::string> locals, set;
};
static std::vector<textlevel> textlevels;

struct definitionlevel {
    definitionlevel() { textlevels.emplace_back(); }
    ~definitionlevel() { textlevels.pop_back(); }
    definitionlevel(const definitionlevel&) = delete;
    definitionlevel& operator=(const definitionlevel&) = delete;
};

static bool intext(const std::vector<std::string> textlevel::*names, const std::string& name) {
    for (const textlevel& level : textlevels)
        if (std::find((level.*names).begin(), (level.*names).end(), name) != (level.*names).end()) return true;
    return false;
}

static bool textlocal(const std::string& name) { return intext(&textlevel::locals, name); }

static std::string nameof(const space& cell) { return std::string(cell.text, stringlength(cell.text)); }

// The word a cell is written with, up to its first blank.
static std::string firstword(const space& cell) {
    std::string word = cell.text ? nameof(cell) : "";
    return word.substr(0, word.find(' '));
}

// A "." name read makes its local; SET or ASSIGN right after an address
// sets a global name.
static void notecell(const space& cell, const space& before) {
    if (textlevels.empty()) return;
    textlevel& level = textlevels.back();
    if ((cell.rank == RANK_VARIABLE || cell.rank == RANK_ADDRESS) && cell.scope_code == SCOPE_SLIL && cell.text)
        level.locals.push_back(nameof(cell));
    std::string word = firstword(cell);
    if (cell.rank == RANK_OPERATOR && (word == "SET" || word == "ASSIGN" || word == "\xC4") &&
        before.rank == RANK_ADDRESS && before.scope_code == SCOPE_SGIG && before.text)
        level.set.push_back(nameof(before));
}

// Whether the reader takes the spelling of a word as a name here, by the
// translator's rule: a local of the text written before it, a global name
// that text sets, or a name of the reader's that holds a value.
static bool readername(const std::string& name) {
    if (name.empty() || !reader.names) return false;
    return textlocal(name) || intext(&textlevel::set, name) || wordtaker(reader.names, name.c_str());
}

// Whether a name of the reader's is spelt as the word, as a part of it
// between blanks, or as its start up to a blank: the translator looks a
// word up by the text it matched, a modifier or a prefix after it joined.
static bool spelledbyname(const char* word, size_t length) {
    if (!reader.names) return false;
    for (size_t start = 0; start < length;) {
        while (start < length && blank(word[start])) start++;
        size_t end = start;
        while (end < length && !blank(word[end])) end++;
        if (readername(std::string(word + start, end - start)) || readername(std::string(word, end)))
            return true;
        start = end;
    }
    return false;
}

void writebuiltin(FILE* f, const char* word, size_t length) {
    if (spelledbyname(word, length)) fputs("::", f);
    fwrite(word, 1, length, f);
}

std::string builtinword(const char* word) {
    size_t length = std::strlen(word);
    return spelledbyname(word, length) ? std::string("::") + word : std::string(word);
}

// ---------------------------------------------------------------- words

// Whether the reader takes the word of the cell to be looked up first as a
// name: not the end of a definition, nor a prefix that guards a function,
// nor the empty second cell of a word of two.
static bool lookedup(const space& cell) {
    if (cell.opcode == FUNCTIONEND || (isprefix(cell.opcode) && cell.second == GUARDSTOP)) return false;
    return !cell.text || (stringlength(cell.text) > 0 && !blank(cell.text[0]));
}

// The source word of an OPERATOR cell, or its instruction name without
// one; in the source form a word that a name of the reader's could take is
// the built-in one, and so is a word that begins with "[" ("[.", "[]"),
// which a literal or a string before it would read as its index list.
static void writeword(FILE* f, bool listing, const space& cell) {
    const char* word = cell.text ? cell.text : opname(cell.opcode);
    size_t length = cell.text ? stringlength(cell.text) : std::strlen(word);
    if (listing || !lookedup(cell)) {
        fwrite(word, 1, length, f);
    } else if (word[0] == '[') {
        fputs("::", f);
        fwrite(word, 1, length, f);
    } else {
        writebuiltin(f, word, length);
    }
}

// The general rule of an OPERATOR cell: its word, labelled in the listing.
static void listword(FILE* f, bool listing, const space& cell) {
    fputs(listing ? " . OPERATOR:\t\t" : " ", f);
    writeword(f, listing, cell);
}

// ---------------------------------------------------------------- scopes

static void globallabel(FILE* f, uint32_t flags) { fputs(flags & ISOPERATOR ? " . GLOBAL" : " .", f); }

static void scopelabel(FILE* f, const space& cell) {
    switch (cell.scope_code) {
    case SCOPE_SGIG:
        globallabel(f, cell.flags);
        break;
    case SCOPE_SAIG:
        fputs(" . SAIG", f);
        globallabel(f, cell.flags);
        break;
    case SCOPE_SAIL:
        fputs(" . SAIL", f);
        break;
    case SCOPE_SLIL:
        fputs(" . LOCAL", f);
        break;
    }
}

static const char* scopeprefix(uint16_t code) {
    switch (code) {
    case SCOPE_SAIG: return " _";
    case SCOPE_SAIL: return " $";
    case SCOPE_SLIL: return " .";
    default: return "";
    }
}

static const char* scopemark(uint16_t code) {
    switch (code) {
    case SCOPE_SAIG: return "_";
    case SCOPE_SAIL: return "$";
    case SCOPE_SLIL: return ".";
    default: return "";
    }
}

// ------------------------------------------------------------ name cells

static bool among(const char* set, char c) { return c != 0 && std::strchr(set, c) != nullptr; }

static bool isidentifier(const char* name, size_t length) {
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!letter(name[0])) return false;
    for (size_t i = 1; i < length; i++)
        if (!letter(name[i]) && !(name[i] >= '0' && name[i] <= '9')) return false;
    return true;
}

// Whether a reference that a word wrote is one to a local of the text
// written before it, which the word finds again when it is read: it is
// bound, and not to the global symbol of its name.
static bool localreference(const space& cell) {
    if (!cell.bound || detached(cell.bound) || !reader.names) return false;
    if (!textlocal(nameof(cell))) return false;
    symbol* global = checkhash(*reader.names->boundary, cell.text);
    return !global || global->value != cell.bound;
}

// Whether the name reads back whole in the source form: a prefixed name is
// an identifier after its prefix; a plain one starts and goes on with the
// characters that the name rules take (after "@" almost any may start it),
// and a reference must not begin as a word, a number or a named constant
// would, which the reader's scanner tells, unless the word finds the local
// it refers to (the forms for people have no reader and show the name).
static bool readswhole(const space& cell, bool address) {
    const char* name = cell.text;
    size_t length = name ? stringlength(name) : 0;
    if (length == 0) return true;  // no name: nothing that quotes would keep
    if (cell.scope_code == SCOPE_SAIG || cell.scope_code == SCOPE_SAIL ||
        cell.scope_code == SCOPE_SLIL)
        return isidentifier(name, length);
    if (!address && localreference(cell)) return true;
    const char* first = address ? "\n_$.%&\x02" : " \t\n\r\"'(*+./0123456789:;@^v|\xBC-\x02";
    const char* rest = address ? " \t\n\r\"().;|" : " \t\n\r!\"().;|";
    if (among(first, name[0])) return false;
    for (size_t i = 1; i < length; i++)
        if (name[i] == 0 || among(rest, name[i])) return false;
    return address || !reader.readsasname || reader.readsasname(name, length);
}

// Any other name goes between the bytes 0x02 and 0x03, which take every
// character but the last, after the mark of its scope. A name of no mark
// that begins as a mark (or a second 0x02) would has 0x02 twice.
static void writequotedname(FILE* f, const space& cell, const char* mark) {
    fputc(0x02, f);
    fputs(mark, f);
    if (!*mark && cell.text && among("_$.\x02", cell.text[0])) fputc(0x02, f);
    writecounted(f, cell.text);
    fputc(0x03, f);
}

static long localslot(const space& cell) {
    return static_cast<long>(cell.data_pointer[0].value.integer) + 1;
}

static void listaddress(FILE* f, bool listing, const space& cell) {
    if (listing) {
        scopelabel(f, cell);
        fputs(" ADDRESS:\t", f);
    } else {
        fputs(" @", f);
        if (!readswhole(cell, true)) {
            writequotedname(f, cell, scopemark(cell.scope_code));
            return;
        }
    }
    fputs(scopemark(cell.scope_code), f);
    writecounted(f, cell.text);
}

// A name reference begins a new, indented line of the source form.
static void listvariable(FILE* f, int depth, bool listing, const space& cell) {
    if (listing) {
        scopelabel(f, cell);
        fputs(" VARIABLE:\t", f);
    } else {
        fputc('\n', f);
        indentation(f, depth);
        if (!readswhole(cell, false)) {
            if (cell.scope_code != SCOPE_SGIG) fputc(' ', f);
            writequotedname(f, cell, scopemark(cell.scope_code));
            return;
        }
    }
    fputs(scopeprefix(cell.scope_code), f);
    writecounted(f, cell.text);
}

static void listlabel(FILE* f, int depth, bool listing, const space& cell) {
    if (listing)
        fputs(" . LABEL:\t\t", f);
    else {
        fputc('\n', f);
        indentation(f, depth);
        fputs(" @", f);
    }
    writecounted(f, cell.text);
}

// -------------------------------------------------------------- functions

static void listheader(FILE* f, int depth, const space& cell) {
    if (cell.arguments < 0) {  // NEADIC: the body follows on the same line
        fputc(' ', f);
        if (cell.text)
            writecounted(f, cell.text);
        else
            fputc(':', f);
        return;
    }
    if (cell.locals > 0) fprintf(f, " VARS %d", cell.locals);
    static const char* const arities[] = {" NILADIC", " MONADIC", " DYADIC", " TRIADIC"};
    if (cell.arguments <= 3)
        fputs(arities[cell.arguments], f);
    else
        fprintf(f, " ARGS %d FUNCTION", cell.arguments);
    fputc('\n', f);
    indentation(f, depth + 1);
}

// A circular or power word writes its hidden constant before its own cell,
// the instruction or the reference to the name that took its place: where
// that cell is written as the word, the word gives the constant again.
static bool writtenasword(const space& cell) {
    return cell.rank == RANK_OPERATOR || (cell.rank == RANK_VARIABLE && readswhole(cell, false));
}

// A function that runs where its name is met is the definition and the
// OPERATOR that makes it so, a cell of its own.
static void listfunction(FILE* f, int depth, const space& cell) {
    fputc('\n', f);
    indentation(f, depth);
    {
        insidebody body;
        listheader(f, depth, cell);
        if (cell.code) {
            definitionlevel level;
            for (const space* entry = cell.code + 1; entry->flags != 0; entry++) {
                if (hiddenconstant(*entry) && writtenasword(entry[1])) continue;
                disass(f, "", depth + 1, PRECISE, *entry);
                notecell(*entry, entry[-1]);
            }
        }
    }
    if (cell.flags & ISOPERATOR) {
        textcell();
        fputc(' ', f);
        writebuiltin(f, "OPERATOR", 8);
    }
    fputc('\n', f);
    indentation(f, depth);
}

// -------------------------------------------------------------- operators

// A local label is a NOOP whose word is the label's name, "%" included.
static bool islabel(const space& cell) {
    return cell.opcode == NOOP && cell.second == 0 && cell.text && cell.text[0] == '%';
}

static bool iscomment(const space& cell) { return showncomment(cell.opcode, cell.second, cell.third); }

static void listcomment(FILE* f, bool listing, const space& cell) {
    fputs(listing ? " . COMMENT:\t\t" : " \"", f);
    writecounted(f, cell.text);
    if (!listing) fputs("\"\n", f);
}

static void listnoop(FILE* f, int depth, bool listing, const space& cell) {
    if (islabel(cell)) {
        if (listing)
            fputs(" . LOCAL LABEL:\t", f);
        else {
            fputs("\n ", f);
            indentation(f, depth - 1);
            fputc(' ', f);
        }
        writecounted(f, cell.text);
    } else {
        listword(f, listing, cell);
        if (!listing) fputc('\n', f);
    }
}

// IF_YES or IF_NO guarding an instruction: the guarded opcode is the second
// code and its own second code the low half of the third.
static void listguard(FILE* f, bool listing, const space& cell) {
    uint16_t own = guardedsecond(cell.third);
    if (listing) {
        if (own != 0)
            fprintf(f, " . OPERATOR:\t\t%s %s", opname(own), opname(cell.second));
        else
            fprintf(f, " . OPERATOR:\t\t%s", opname(cell.second));
        listword(f, listing, cell);
        return;
    }
    if (cell.text) {
        listword(f, listing, cell);
        return;
    }
    if (own != 0) fprintf(f, " %s", opname(own));
    fprintf(f, " %s", opname(cell.second));
}

static void listoperator(FILE* f, int depth, bool listing, const space& cell) {
    uint16_t opcode = cell.opcode;
    if (opcode == PRINT && listing) {
        listword(f, listing, cell);
        fputc('\n', f);
    } else if (takesfunction(opcode) && listing) {
        fprintf(f, " . OPERATOR:\t\t%s", opname(cell.second));
        listword(f, listing, cell);
    } else if (opcode == JUMP || opcode == CHECK) {
        listword(f, listing, cell);
        if (!listing) {
            fputc('\n', f);
            indentation(f, depth);
        }
    } else if (cell.text && iscomment(cell)) {
        listcomment(f, listing, cell);
    } else if (opcode == NOOP && cell.text) {
        listnoop(f, depth, listing, cell);
    } else if (isprefix(opcode) && cell.second != GUARDSTOP) {
        listguard(f, listing, cell);
    } else
        listword(f, listing, cell);
}

// A value or a reference keeps its prefixes in its flags, YES telling the
// last of them and YESANDNO that the chain has the other too. An
// instruction keeps them in its word as they were written, but for a shown
// comment, whose word is its text, and one made without a word; a function
// is guarded by a prefix cell of its own.
void writeguards(FILE* f, const space& cell) {
    if (cell.rank == RANK_OPERATOR) {
        if (!isprefix(cell.opcode) || cell.second == GUARDSTOP || (cell.text && !iscomment(cell))) return;
    } else if (cell.rank == RANK_FUNCTION || !(cell.flags & CONDITIONAL)) {
        return;
    }
    guardchain guards = guardsof(cell);
    if (guards.both) fputs(guards.yes ? " IF_NO" : " IF_YES", f);
    fputs(guards.yes ? " IF_YES" : " IF_NO", f);
}

void listcell(FILE* f, int depth, int precise, const space& cell) {
    bool listing = !precise && depth == 0;
    switch (cell.rank) {
    case RANK_LOCALVARIABLE:
        fprintf(f, listing ? " . STACK VARIABLE:\t&%ld" : " &%ld", localslot(cell));
        break;
    case RANK_LOCALADDRESS:
        fprintf(f, listing ? " . STACK ADDRESS:\t&%ld" : " @&%ld", localslot(cell));
        break;
    case RANK_ADDRESS:
        listaddress(f, listing, cell);
        break;
    case RANK_OPERATOR:
        listoperator(f, depth, listing, cell);
        break;
    case RANK_FUNCTION:
        listfunction(f, depth, cell);
        break;
    case RANK_VARIABLE:
        listvariable(f, depth, listing, cell);
        break;
    case RANK_LABEL:
        listlabel(f, depth, listing, cell);
        break;
    case RANK_UNUSED:
        fputs(" . Unused name!\n", f);
        break;
    default:
        fputs(" . Unused symbol!\n", f);
        break;
    }
    fflush(f);
}
