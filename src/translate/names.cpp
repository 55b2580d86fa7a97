// Names: plain names, addresses, the scope prefixes "_", "$" and ".",
// labels, local variables and quoted names, with the markers that ASSIGN
// and SET read inside a definition.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tavrin/exception.h"
#include "tavrin/instructions.h"
#include "tavrin/refderef.h"
#include "tavrin/support.h"
#include "tavrin/symtab.h"
#include "translator.h"

// The name being collected, one character at a time; it grows as needed,
// so names have no length limit.
static struct {
    char* text;
    size_t count;
    size_t capacity;
} operat;

enum class collecting { none, plain, address };
static collecting pending = collecting::none;

// The names that the text being translated sets (an address, then SET or
// ASSIGN), with the number of the area they were set in: they take the
// place of a word of their spelling there and in the definitions inside it.
struct textname {
    std::string name;
    uint16_t area;
};
static std::vector<textname> setnames;

static void appendname(const char* text, size_t length) {
    size_t needed = operat.count + length + 1;
    if (!operat.text) {
        operat.capacity = needed > 1024 ? needed : 1024;
        operat.text = static_cast<char*>(newblock(operat.capacity));
    } else if (needed > operat.capacity) {
        size_t grown = 2 * operat.capacity > needed ? 2 * operat.capacity : needed;
        operat.text = static_cast<char*>(Reallocate(operat.text, grown));
        operat.capacity = grown;
    }
    std::memcpy(operat.text + operat.count, text, length);
    operat.count += length;
    operat.text[operat.count] = '\0';
}

static void beginname(unsigned char first) {
    operat.count = 0;
    auto c = static_cast<char>(first);
    appendname(&c, 1);
}

// The rest of a quoted name, up to the byte 0x03 or the end of the input.
static void readquoted() {
    operat.count = 0;
    appendname("", 0);
    for (int c; (c = quotedbyte()) >= 0 && c != 0x03;) {
        auto byte = static_cast<char>(c);
        appendname(&byte, 1);
    }
}

// The buffer and the names set live for one translation.
void resetnames() {
    pending = collecting::none;
    drop(operat.text);
    operat = {};
    setnames.clear();
}

void notesetname(const space& address) {
    if (address.rank != RANK_ADDRESS || address.scope_code != SCOPE_SGIG || !address.text) return;
    setnames.push_back({std::string(address.text, stringlength(address.text)), pcsp});
}

bool setbytext(const char* name) {
    return std::any_of(setnames.begin(), setnames.end(), [name](const textname& t) { return t.name == name; });
}

void leavearea() {
    std::erase_if(setnames, [](const textname& t) { return t.area > pcsp; });
}

// ----------------------------------------------------------------- symbols

static symbol* findorinsert(symbol* table, const char* name) {
    char* counted = stringdup(name);
    symbol* sym = tablesize(table) == SMALLTABLE ? smallhashtab(table, counted)
                                                  : hashtab(table, counted);
    drop(counted);
    return sym;
}

static symbol* innermosttable() {
    if (!namescope->table) namescope->table = *namescope->boundary;
    return namescope->table;
}

static scope* boundaryrecord(scope* record) { return reinterpret_cast<scope*>(record->boundary); }

static void pushmarker(unsigned char marker, const space& cell) {
    if (varsp >= VARSTACKSIZE) {
        exception(808, nullptr, &cell);
        return;
    }
    varstack[varsp++] = marker;
}

void popmarker() {
    if (varsp == 0) return;
    if (varstack[--varsp] == 1) markdefinition(GLOBALCHANGE);
}

// A name cell of the kind, with its own copy of the name.
static space namecell(bool address, uint32_t flags, uint16_t scope_code, const char* name) {
    space cell{};
    cell.rank = address ? RANK_ADDRESS : RANK_VARIABLE;
    cell.flags = (address ? ISADDRESS : ISVARIABLE) | flags;
    cell.text = stringdup(name);
    cell.depth = 1;
    cell.scope_code = scope_code;
    cell.elements = static_cast<uint32_t>(std::strlen(name));
    return cell;
}

static void bind(space& cell, symbol* sym) {
    if (!sym) return;
    take(sym->value);
    cell.bound = sym->value;
}

// --------------------------------------------------------- the name kinds

// A plain name is bound at once to its symbol in the global table.
static void plainname(const char* name, bool address) {
    if (indefinition()) markdefinition(GLOBAL);
    symbol* sym = findorinsert(*namescope->boundary, name);
    space cell = namecell(address, ISOPERATOR, SCOPE_SGIG, name);
    cell.link = linkscope(address ? boundaryrecord(namescope) : namescope);
    bind(cell, sym);
    if (address && indefinition()) pushmarker(1, cell);
    emit(cell);
}

// "_": resolved when it runs; inside a definition it is looked up now only
// to mark what the definition reaches.
static void underscorename(const char* name, bool address) {
    symbol* sym = nullptr;
    if (indefinition()) {
        sym = visiblesymbol(name);
        if (!sym) markdefinition(GLOBAL);
    }
    space cell = namecell(address, 0, SCOPE_SAIG, name);
    cell.link = linkscope(namescope);
    if (address) bind(cell, sym);
    if (indefinition()) pushmarker(address || sym ? 0 : 1, cell);
    emit(cell);
}

// "$": a name of the scope chain; one not found inside a definition will
// be local to it.
static void dollarname(const char* name, bool address) {
    symbol* sym = nullptr;
    if (indefinition()) {
        sym = visiblesymbol(name);
        if (!sym) needlocaltable();
    }
    space cell = namecell(address, 0, SCOPE_SAIL, name);
    cell.link = linkscope(namescope);
    bind(cell, sym);
    if (indefinition()) {
        if (sym) {
            pushmarker(0, cell);
        } else if (!address) {
            pushmarker(1, cell);
            markdefinition(GLOBAL);
        }
    }
    emit(cell);
}

// ".": a name of the innermost (local) table, made there when missing.
static void dotname(const char* name, bool address) {
    needlocaltable();
    symbol* sym = findorinsert(innermosttable(), name);
    space cell = namecell(address, 0, SCOPE_SLIL, name);
    cell.link = linkscope(namescope);
    bind(cell, sym);
    if (address && indefinition()) pushmarker(0, cell);
    emit(cell);
}

static void scopedname(uint16_t scope_code, const char* name, bool address) {
    switch (scope_code) {
    case SCOPE_SAIG: underscorename(name, address); break;
    case SCOPE_SAIL: dollarname(name, address); break;
    case SCOPE_SLIL: dotname(name, address); break;
    default: plainname(name, address); break;
    }
}

static uint16_t prefixcode(char prefix) {
    if (prefix == '_') return SCOPE_SAIG;
    return prefix == '$' ? SCOPE_SAIL : SCOPE_SLIL;
}

void prefixedname(const char* text, bool address) {
    scopedname(prefixcode(text[0]), text + 1, address);
}

// 0x02, then a prefix character or none (0), begins a quoted name; 0x02
// twice, a name of no prefix whose first character is one. A name names
// something: an empty one is refused, and no cell is written for it.
void quotedname(char prefix, bool address) {
    readquoted();
    if (operat.count == 0) {
        exception(58, nullptr, nullptr);
        return;
    }
    scopedname(prefix ? prefixcode(prefix) : uint16_t{SCOPE_SGIG}, operat.text, address);
}

// --------------------------------------------------------- plain and @ names

void startname(unsigned char first) {
    if (first == 0x02) {
        quotedname(0, false);
        return;
    }
    beginname(first);
    pending = collecting::plain;
    enter(IN_NAME);
}

void startaddressname(unsigned char first) {
    if (first == 0x02) {
        quotedname(0, true);
        enter(IN_INITIAL);
        return;
    }
    beginname(first);
    pending = collecting::address;
    enter(IN_ADDRESSNAME);
}

void namecharacters(const char* text) { appendname(text, std::strlen(text)); }

void finishpendingname() {
    if (pending == collecting::none) return;
    bool address = pending == collecting::address;
    pending = collecting::none;
    plainname(operat.text, address);
}

void endname() {
    finishpendingname();
    enter(IN_INITIAL);
}

// ------------------------------------------------------------------ labels

// A label's value is the 1-based position of the cell after its own. Its
// cells hold the local scope, so that the label's table outlives the
// translation as long as they do.
void labelname(const char* text, bool address) {
    needlocaltable();
    symbol* sym = findorinsert(innermosttable(), text);
    if (address) {
        space cell{};
        cell.rank = RANK_LABEL;
        cell.flags = ISADDRESS;
        cell.text = stringdup(text);
        cell.depth = 1;
        cell.elements = static_cast<uint32_t>(std::strlen(text));
        cell.link = linkscope(namescope);
        bind(cell, sym);
        emit(cell);
        return;
    }
    int64_t position = cursor - returnstack[pcsp - 1].start + 2;
    dereferencepoint(sym->value);
    *sym->value = makeinteger(position);
    space cell = operatorcell(text, NOOP);
    cell.third = static_cast<uint32_t>(std::strlen(text));
    cell.link = linkscope(namescope);
    emit(cell);
}

// ------------------------------------------------------- local variables

// "&n": slot n - 1 of the function's local variables.
void localvariable(const char* text, bool address) {
    std::string digits(text + 1);
    for (char& c : digits)
        if (static_cast<unsigned char>(c) == 0xAF) c = '-';
    long long n = std::strtoll(digits.c_str(), nullptr, 10);
    space cell{};
    cell.rank = address ? RANK_LOCALADDRESS : RANK_LOCALVARIABLE;
    cell.flags = (address ? ISADDRESS : ISVARIABLE) | ISLOCAL;
    cell.elements = 1;
    cell.data_pointer = newelements(1);
    cell.data_pointer[0].kind = INTEGER;
    cell.data_pointer[0].form = FORM_NUMBER;
    cell.data_pointer[0].value.integer = static_cast<int64_t>(static_cast<uint64_t>(n) - 1);
    if (address && indefinition()) pushmarker(0, cell);
    int code = funcvars < 1 ? 151 : n < 1 ? 150 : n > funcvars ? 152 : 0;
    if (code) {
        exception(code, nullptr, &cell);
        dereferencepoint(&cell);
        return;
    }
    emit(cell);
}
