// Function definitions: the headers open a code table that receives the
// body; ";", FUNCTIONEND or the end of the sentence closes it and the
// enclosing area receives the FUNCTION cell.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tavrin/exception.h"
#include "tavrin/instructions.h"
#include "tavrin/refderef.h"
#include "tavrin/support.h"
#include "tavrin/symtab.h"
#include "translator.h"

// An open table has room for the header copy, 1023 body cells (the
// FUNCTIONEND cell the last of them) and the terminator.
static constexpr int TABLECELLS = 1025;
static constexpr int BODYLIMIT = TABLECELLS - 2;  // cells before FUNCTIONEND

static constexpr int NEADIC = -1;

// The header's text, every high minus turned into "-".
static std::string headertext(const char* text) {
    std::string t(text);
    for (char& c : t)
        if (static_cast<unsigned char>(c) == 0xAF) c = '-';
    return t;
}

// The number written after the keyword, blanks skipped, with its sign.
static long long headernumber(const std::string& text, const char* keyword) {
    size_t at = text.find(keyword);
    return std::strtoll(text.c_str() + at + std::strlen(keyword), nullptr, 10);
}

// The numbers written in a header must fit their fields as they are: none
// is cut to 16 bits, and ARGS -1 is no way to write NEADIC.
static bool countsfit(long long arguments, long long locals) {
    if (arguments >= 0 && arguments <= 32767 && locals >= 0 && locals <= 65535) return true;
    exception(994, nullptr, nullptr);
    return false;
}

static void opendefinition(const std::string& text, int arguments, long long locals,
                           bool refused = false) {
    if (pcsp >= RETURNFRAMES) {
        exception(807, nullptr, nullptr);
        return;
    }
    space* table = newcode(TABLECELLS);
    space& head = table[0];
    head.rank = RANK_FUNCTION;
    head.flags = ISFUNCTION;
    head.text = stringdup(text.c_str());
    head.arguments = static_cast<int16_t>(arguments);
    head.locals = static_cast<uint16_t>(locals);
    returnstack[pcsp] = return_frame{cursor, pctop, funcvars, namescope, table + 1, refused};
    pcsp++;
    funcvars = locals;
    cursor = table + 1;
    pctop = table + BODYLIMIT;
}

void header(const char* text, int arguments) { opendefinition(text, arguments, 0); }

// A refused header still opens its definition, so that its body and its
// close are read as the definition's, its locals as far as they fit; the
// close then drops it whole.
static void refusedefinition(const std::string& text, long long locals) {
    opendefinition(text, 0, std::clamp(locals, 0LL, 65535LL), true);
}

void argsheader(const char* text) {
    std::string t = headertext(text);
    long long arguments = headernumber(t, "ARGS");
    if (countsfit(arguments, 0))
        opendefinition(t, static_cast<int>(arguments), 0);
    else
        refusedefinition(t, 0);
}

void varsheader(const char* text, int arguments) {
    std::string t = headertext(text);
    long long locals = headernumber(t, "VARS");
    if (!countsfit(0, locals)) {
        refusedefinition(t, locals);
        return;
    }
    if (arguments == NEADIC) {
        std::fputs("Warning, a NEADIC can not have local VARS!", stderr);
        locals = 0;
    }
    opendefinition(t, arguments, locals);
}

void argsvarsheader(const char* text) {
    std::string t = headertext(text);
    long long arguments = headernumber(t, "ARGS");
    long long locals = headernumber(t, "VARS");
    if (countsfit(arguments, locals))
        opendefinition(t, static_cast<int>(arguments), locals);
    else
        refusedefinition(t, locals);
}

static space functionend(const char* text) {
    space cell{};
    cell.rank = RANK_OPERATOR;
    cell.flags = ISOPERATOR;
    cell.text = stringdup(text);
    cell.opcode = FUNCTIONEND;
    cell.link = linkscope(namescope);
    return cell;
}

// The innermost open table goes with what it holds; the cursor returns to
// the enclosing area.
static void dropdefinition() {
    return_frame& frame = returnstack[pcsp - 1];
    space* table = frame.start - 1;
    *cursor = space{};
    releasearea(frame.start);
    drop(table[0].text);
    drop(table);
    pcsp--;
    leavearea();
    cursor = frame.pc;
    pctop = frame.pctop;
    funcvars = frame.funcvars;
}

void closedefinition(const char* text) {
    if (!indefinition()) {
        std::fputs("[Pelgo] error: No FUNCTION pending!\n", stderr);
        return;
    }
    return_frame& frame = returnstack[pcsp - 1];
    if (frame.refused) {
        leavescopes(frame.scope);
        dropdefinition();
        return;
    }
    space* table = frame.start - 1;
    auto body = static_cast<uint32_t>(cursor - frame.start) + 1;  // FUNCTIONEND included
    *cursor = functionend(text);
    leavescopes(frame.scope);
    cursor[1] = space{};
    table = static_cast<space*>(Reallocate(table, (body + 2) * sizeof(space)));
    table[0].elements = body;
    table[0].code = table;
    space function = table[0];
    function.elements = body + 1;
    pcsp--;
    leavearea();
    cursor = frame.pc;
    pctop = frame.pctop;
    funcvars = frame.funcvars;
    emit(function);
}

void closeopendefinitions(const char* text) {
    while (indefinition()) {
        std::fputs("\nFUNCTION definition pending, the FUNCTION is forcibly finished.\n", stderr);
        std::fflush(stderr);
        closedefinition(text);
    }
}

// Releases the open tables with what they hold; the cursor returns to the
// program area.
void abandondefinitions() {
    while (indefinition()) dropdefinition();
}
