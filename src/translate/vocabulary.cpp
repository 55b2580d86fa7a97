// The operator vocabulary: `oper`, the words with second codes and marks,
// the words that write more than one cell, the modifiers that rewrite the
// cell before them, WRAP and REFLECT, the IF prefixes, RUN and BREAK.
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "tavrin/exception.h"
#include "tavrin/instructions.h"
#include "tavrin/refderef.h"
#include "tavrin/support.h"
#include "tavrin/symtab.h"
#include "literals.h"
#include "translator.h"

static_assert(offsetof(scope, table) == 0, "a boundary designates its record");

symbol* visiblesymbol(const char* text) {
    symbol* table = nullptr;
    return getsymandtab(namescope, text, &table, *namescope->boundary);
}

symbol* wordsymbol(const char* text) {
    scope* outer = returnstack[0].scope;
    for (scope* record = namescope; record && record != outer; record = record->outer)
        if (symbol* local = record->table ? checkhash(record->table, text) : nullptr) return local;
    if (setbytext(text))
        if (symbol* global = checkhash(*outer->boundary, text)) return global;
    return wordtaker(outer, text);
}

scope* linkscope(scope* record) {
    if (!record->table) record->table = *record->boundary;
    take(record);
    return record;
}

// A reference to the symbol, bound at translation time.
static space reference(symbol* sym) {
    space cell{};
    cell.rank = RANK_VARIABLE;
    cell.flags = ISVARIABLE | ISOPERATOR;
    take(sym->name);
    cell.text = sym->name;
    cell.depth = 1;
    cell.scope_code = SCOPE_SGIG;
    cell.elements = static_cast<uint32_t>(stringlength(sym->name));
    cell.link = linkscope(namescope);
    take(sym->value);
    cell.bound = sym->value;
    return cell;
}

space operatorcell(const char* word, uint16_t opcode, uint16_t second) {
    space cell{};
    cell.rank = RANK_OPERATOR;
    cell.flags = ISOPERATOR;
    cell.text = stringdup(word);
    cell.opcode = opcode;
    cell.second = second;
    return cell;
}

int oper(const char* text, uint16_t opcode, uint16_t second, const char* word) {
    if (!tavrin_op)
        if (symbol* sym = wordsymbol(text)) {
            emit(reference(sym));
            return 0;
        }
    tavrin_op = 0;
    emit(operatorcell(word ? word : text, opcode, second));
    return 1;
}

void builtinmark() { tavrin_op = 1; }

void word(const char* text, uint16_t opcode, uint16_t second, uint32_t mark) {
    if (oper(text, opcode, second) && mark) markdefinition(mark);
}

uint16_t openform(const char* text) {
    uint16_t second = text[0] == 'L' ? LSBOPEN : 0;
    if (std::strstr(text, "SAVED")) second |= SAVEDOPEN;
    if (std::strstr(text, "CLOSED")) second |= CLOSEDOPEN;
    return second;
}

// The instruction names by a hash of their text, for the words that stand
// for the instruction of their own name: one comparison finds a word.
struct namedinstruction {
    std::string_view name;
    uint16_t opcode;
};

constexpr uint32_t NAMEDSLOTS = 1024;  // a power of two, well above the count of names
static_assert(NAMEDSLOTS > 2 * NAMELESS);

constexpr uint32_t namehash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

static constexpr auto Namedinstructions = [] {
    constexpr namedinstruction names[] = {
#define INSTRUCTION(name, type, operands, code, handler, function) {#name, name},
#include "tavrin/instructions.def"
#undef INSTRUCTION
    };
    std::array<namedinstruction, NAMEDSLOTS> slots{};
    for (const namedinstruction& n : names) {
        uint32_t at = namehash(n.name) & (NAMEDSLOTS - 1);
        while (!slots[at].name.empty()) at = (at + 1) & (NAMEDSLOTS - 1);
        slots[at] = n;
    }
    return slots;
}();

void namedword(const char* text, uint32_t mark) {
    std::string_view wanted = text;
    for (uint32_t at = namehash(wanted) & (NAMEDSLOTS - 1); !Namedinstructions[at].name.empty();
         at = (at + 1) & (NAMEDSLOTS - 1))
        if (Namedinstructions[at].name == wanted) {
            word(text, Namedinstructions[at].opcode, 0, mark);
            return;
        }
}

void assignword(const char* text, uint16_t opcode) {
    space* before = lastcell();
    if (!oper(text, opcode)) return;
    popmarker();
    if (before) notesetname(*before);
}

// ---------------------------------------------------- words of two cells

// The constant that a circular or power word writes before its instruction.
static space functioncode(element e) {
    e.form = FORM_FUNCTIONCODE;
    e.attributes = SILENT;
    return scalarcell(e);
}

void circularword(const char* text, int64_t code) {
    element e{};
    e.kind = INTEGER;
    e.value.integer = code;
    emit(functioncode(e));
    oper(text, CIRCULAR);
}

void powerword(const char* text, double exponent) {
    element e{};
    e.kind = REAL;
    e.value.real = exponent;
    emit(functioncode(e));
    oper(text, POWER);
}

void rootword(const char* text) {
    if (oper(text, RECIPROCAL)) emit(operatorcell("", POWER));
}

void yieldtoword(const char* text) {
    if (oper(text, YIELDTO)) emit(operatorcell("", RETURN));
}

// --------------------------------------------- modifiers of the cell before

// The header copy of an open definition has no code table to be shown yet.
static const space* reportable(const space* cell) {
    return cell && indefinition() && cell == returnstack[pcsp - 1].start - 1 ? nullptr : cell;
}

static void appendword(space* cell, const char* text) {
    char* spaced = stringcat(cell->text ? cell->text : "", " ");
    char* joined = stringcat(spaced, text);
    drop(spaced);
    drop(cell->text);
    cell->text = joined;
}

// The opcode that a second cell runs: its own, or its prefix's guarded one.
static uint16_t secondhalf(const space& cell) {
    if (cell.rank != RANK_OPERATOR || !cell.text) return 0;
    if (stringlength(cell.text) == 0) return cell.opcode;
    return isprefix(cell.opcode) && cell.text[0] == ' ' ? cell.second : 0;
}

bool wordcells(const space& first, const space& second) {
    if (first.rank != RANK_OPERATOR) return false;
    uint16_t op = secondhalf(second);
    return (first.opcode == RECIPROCAL && op == POWER) || (first.opcode == YIELDTO && op == RETURN);
}

bool rootcells(const space& reciprocal, const space& power) {
    return reciprocal.opcode == RECIPROCAL && wordcells(reciprocal, power);
}

// The power that ROOT writes after its reciprocal, or the prefix that took
// it over.
static bool rootpower(const space* cell) {
    return cell > returnstack[pcsp - 1].start && rootcells(cell[-1], *cell);
}

// A modifier applies to the word before it. ROOT is no instruction but two
// cells: its reciprocal takes the modifier for the word as a whole, which
// no reduction folds, and its power goes, a prefix's word kept in the name.
void modifierword(const char* text, uint16_t opcode) {
    space* last = lastcell();
    if (!last || last->rank != RANK_OPERATOR) {
        exception(opcode == OUTERPRODUCT ? 74 : 79, nullptr, reportable(last));
        return;
    }
    if (rootpower(last)) {
        char* name = stringcat(last[-1].text, last->text);
        dereferencepoint(last);
        *last = space{};
        cursor = last--;
        drop(last->text);
        last->text = name;
    }
    appendword(last, text);
    last->second = last->opcode;
    last->opcode = opcode;
}

// A value or a reference under a chain of prefixes: YES tells the last of
// them, YESANDNO that the chain has both.
static void makeconditional(space& cell, uint16_t opcode) {
    bool yes = opcode == IF_YES;
    if ((cell.flags & CONDITIONAL) && ((cell.flags & YES) != 0) != yes) cell.flags |= YESANDNO;
    cell.flags = (cell.flags & ~YES) | CONDITIONAL | (yes ? uint32_t{YES} : 0);
}

// IF_YES and IF_NO: after a function, a prefix cell that runs or drops it;
// an instruction becomes the guarded instruction of the prefix; a value or
// a reference becomes conditional. At the start of the program area there
// is nothing to guard. A prefix after a prefix joins it (instructions.h).
void prefixword(const char* text, uint16_t opcode) {
    uint32_t conditional = opcode == IF_YES ? CONDITIONAL | YES : uint32_t{CONDITIONAL};
    space* last = lastcell();
    if (!last) return;
    if (last->rank == RANK_FUNCTION) {
        space cell = operatorcell(text, opcode, GUARDSTOP);
        cell.flags = ISFUNCTION;
        emit(cell);
    } else if (last->rank == RANK_OPERATOR) {
        if (!showncomment(last->opcode, last->second, last->third)) appendword(last, text);
        if (!isprefix(last->opcode)) {
            last->third = last->second;
            last->second = last->opcode;
        } else if (last->opcode != opcode) {
            last->third |= BOTHGUARDS;
        }
        last->opcode = opcode;
        last->flags |= conditional;
    } else {
        makeconditional(*last, opcode);
    }
}

// ------------------------------------------------------------ RUN, BREAK

// Both end single-stepping at the Inspect prompt unless a user symbol takes
// their name. Elsewhere RUN is the instruction: every error report sets
// stepping, and a sentence must not mean another thing after one.
void runword(const char* text) {
    if ((tavrin_op || !wordsymbol(text)) && stepping && readingline()) {
        stepping = 0;
        return;
    }
    oper(text, RUN);
}

void breakword(const char* text) {
    symbol* sym = tavrin_op ? nullptr : wordsymbol(text);
    if (sym) {
        emit(reference(sym));
        return;
    }
    tavrin_op = 0;
    stepping = 0;
    // Nothing of the line at the Inspect prompt runs, nor is read later.
    if (readingline()) skipline();
    unwind(-1);
}

// ------------------------------------------------------- WRAP and REFLECT

static std::string modifiertext;
static uint16_t modifiercode;

void maskmodifier(const char* text, uint16_t modifier) {
    modifiertext = text;
    modifiercode = modifier;
    enter(IN_MODIFIER);
}

void modifiedmask() {
    std::string source = modifiertext + " MASK";
    oper("MASK", MASK, modifiercode, source.c_str());
    enter(IN_INITIAL);
}

void modifiermismatch() {
    space cell = operatorcell(modifiertext.c_str(), modifiercode);
    exception(982, nullptr, &cell);
    drop(cell.text);
    enter(IN_INITIAL);
}
