// The cell listing: instruction, name, label and local cells, and FUNCTION
// values with their code tables.
//
// In display mode at depth 0 a cell takes its listing form, a labelled line
// for people; in precise mode or inside a body it takes its source form,
// the text that the translator reads back.
#include <cstdint>
#include <cstring>

#include "tavrin/instructions.h"
#include "tavrin/printer.h"
#include "tavrin/support.h"

static const char* opname(uint32_t code) { return code < OPCODES ? Instructions[code] : "???"; }

// The source word of an OPERATOR cell, or its instruction name without one.
static void writeword(FILE* f, const space& cell) {
    if (cell.text)
        writecounted(f, cell.text);
    else
        fputs(opname(cell.opcode), f);
}

// The general rule of an OPERATOR cell: its word, labelled in the listing.
static void listword(FILE* f, bool listing, const space& cell) {
    fputs(listing ? " . OPERATOR:\t\t" : " ", f);
    writeword(f, cell);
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

// Whether the name reads back whole in the source form: a prefixed name is
// an identifier after its prefix; a plain one starts and goes on with the
// characters that the name rules take (after "@" almost any may start it).
static bool readswhole(const space& cell, bool address) {
    const char* name = cell.text;
    size_t length = name ? stringlength(name) : 0;
    if (length == 0) return true;  // no name: nothing that quotes would keep
    if (cell.scope_code == SCOPE_SAIG || cell.scope_code == SCOPE_SAIL ||
        cell.scope_code == SCOPE_SLIL)
        return isidentifier(name, length);
    const char* first = address ? "\n_$.%&\x02" : " \t\n\r\"'(*+./0123456789:;@^v|\xBC-\x02";
    const char* rest = address ? " \t\n\r\"().;|" : " \t\n\r!\"().;|";
    if (among(first, name[0])) return false;
    for (size_t i = 1; i < length; i++)
        if (name[i] == 0 || among(rest, name[i])) return false;
    return true;
}

// Any other name goes between the bytes 0x02 and 0x03, which take every
// character but the last.
static void writequotedname(FILE* f, const space& cell, const char* mark) {
    fputc(0x02, f);
    fputs(mark, f);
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

static void listfunction(FILE* f, int depth, const space& cell) {
    fputc('\n', f);
    indentation(f, depth);
    listheader(f, depth, cell);
    if (cell.code)
        for (const space* entry = cell.code + 1; entry->flags != 0; entry++)
            disass(f, "", depth + 1, PRECISE, *entry);
    if (cell.flags & ISOPERATOR) fputs(" OPERATOR", f);
    fputc('\n', f);
    indentation(f, depth);
}

// -------------------------------------------------------------- operators

// A local label is a NOOP whose word is the label's name, "%" included.
static bool islabel(const space& cell) {
    return cell.opcode == NOOP && cell.second == 0 && cell.text && cell.text[0] == '%';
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
    } else if (cell.second == SHOWNCOMMENT) {
        fputs(listing ? " . COMMENT:\t\t" : " \"", f);
        writecounted(f, cell.text);
        if (!listing) fputs("\"\n", f);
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

static bool isoperand(uint16_t opcode) {
    return opcode == OUTERPRODUCT || (opcode >= SCAN && opcode <= REDUCENWISELASTAXIS);
}

static void listoperator(FILE* f, int depth, bool listing, const space& cell) {
    uint16_t opcode = cell.opcode;
    if (opcode == PRINT && listing) {
        listword(f, listing, cell);
        fputc('\n', f);
    } else if (isoperand(opcode) && listing) {
        fprintf(f, " . OPERATOR:\t\t%s", opname(cell.second));
        listword(f, listing, cell);
    } else if (opcode == JUMP || opcode == CHECK) {
        listword(f, listing, cell);
        if (!listing) {
            fputc('\n', f);
            indentation(f, depth);
        }
    } else if (opcode == NOOP && cell.text) {
        listnoop(f, depth, listing, cell);
    } else if (isprefix(opcode) && cell.second != GUARDSTOP) {
        listguard(f, listing, cell);
    } else
        listword(f, listing, cell);
}

// YES tells the last prefix; a chain of both has the other before it.
void writeguards(FILE* f, uint32_t flags) {
    if (!(flags & CONDITIONAL)) return;
    const char* last = flags & YES ? " IF_YES" : " IF_NO";
    if (flags & YESANDNO) fputs(flags & YES ? " IF_NO" : " IF_YES", f);
    fputs(last, f);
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
    // a reference under prefixes; an instruction's are in its word
    if (!listing && cell.rank != RANK_OPERATOR && cell.rank != RANK_FUNCTION)
        writeguards(f, cell.flags);
    fflush(f);
}
