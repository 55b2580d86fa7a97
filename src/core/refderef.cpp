// Ownership counting over spaces, code tables and elements.
//
// A release runs twice over the blocks it would let go: a check pass that
// changes nothing and refuses a kind the walks do not know (991), then the
// release pass, which never fails. So a refused release leaves every count
// as it was.
#include "tavrin/refderef.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tavrin/coprocessorhook.h"
#include "tavrin/exception.h"
#include "tavrin/instructions.h"
#include "tavrin/symtab.h"

namespace {

[[noreturn]] void impossible() { refuse(991, nullptr, nullptr); }

// Values, and the ranks -2 and -1 that no cell carries, own shape and data.
bool valuerank(int32_t rank) { return rank >= RANK_UNUSED; }
bool knownrank(int32_t rank) { return rank >= RANK_LOCALVARIABLE; }
bool localaddress(const space& s) { return s.rank == RANK_ADDRESS && (s.flags & ISLOCAL); }
bool functionend(const space& s) { return s.rank == RANK_OPERATOR && s.opcode == FUNCTIONEND; }

// A cell standing in an element position reads its rank as the kind.
bool cellkind(uint32_t kind) {
    auto rank = static_cast<int32_t>(kind);
    return rank >= RANK_LOCALVARIABLE && rank <= RANK_LABEL && rank != RANK_OPERATOR;
}

bool knownkind(uint32_t kind) {
    return (kind >= SUBARRAY && kind <= OCTONION) || kind == FILLER || kind == FILEKIND ||
           cellkind(kind);
}

// ------------------------------------------------------------------ take

void takespace(space& s) {
    if (valuerank(s.rank)) {
        if (s.shape_pointer) take(s.shape_pointer);  // a scalar has none
        take(s.data_pointer);
        return;
    }
    take(s.text);
    take(s.link);
    if (!localaddress(s)) take(s.data_pointer);
}

void takeelement(element& e) {
    if (cellkind(e.kind)) {
        takespace(*as_space(&e));
        return;
    }
    if (ownsname(e)) take(e.name);
    switch (e.kind) {
    case SUBARRAY: take(e.value.subarray); break;
    case OCTONION: take(e.value.octonion); break;
    case FILEKIND:
        take(e.value.file.stream);
        take(e.value.file.reserved);
        take(e.value.file.saved);
        break;
    default: break;
    }
}

void takecells(space* code) {
    take(code[0].link);
    space* cell = code + 1;
    for (; cell->flags; cell++) takespace(*cell);
    take(cell->shape_pointer);
}

// --------------------------------------------------------------- release
//
// Check selects the pass. In the check pass a block goes when its count is
// 1; in the release pass the drop decides, and a block that goes releases
// its contents and is freed. Only the check pass's results are read.

// Letting go of a value recurses as deep as the value nests: its counts are
// let go through calls, which keep each level's frames small.
[[gnu::noinline]] bool lastholder(void* block) { return lastreference(block); }
[[gnu::noinline]] bool dropheld(void* block) { return dropblock(block); }

template <bool Check> bool goes(void* block) {
    if (!block) return false;
    if constexpr (Check) return blockcount(block) == 1;
    else return lastholder(block);
}

// Tables, scope records and code tables can reach themselves again through
// a table entry (a function stored among its own locals). A block of these
// kinds whose count is 0 is being released further up: it is left alone.
template <bool Check> bool goesonce(void* block) {
    if (!Check && block && blockcount(block) == 0) return false;
    return goes<Check>(block);
}

// A block that goes is freed, and its field cleared, in the release pass.
template <bool Check, class T> void freefield(T*& field) {
    if constexpr (!Check) {
        freeblock(field);
        field = nullptr;
    }
}

template <bool Check, class T> void dropplain(T*& field) {
    if constexpr (!Check)
        if (field && dropheld(field)) field = nullptr;
}

template <bool Check> bool releasespace(space& s);

// Tables whose entries the check pass is looking at, so that a table that
// reaches itself is looked at once.
thread_local std::vector<const symbol*> checking;

bool checkentries(symbol* table) {
    if (std::find(checking.begin(), checking.end(), table) != checking.end()) return true;
    checking.push_back(table);
    bool ok = true;
    eachhome(table, [&](symbol* home) {
        for (symbol* e = home; ok && e && !unnamed(e); e = e->next)
            if (e->value) ok = releasespace<true>(*e->value);
    });
    checking.pop_back();
    return ok;
}

template <bool Check> bool wipe(symbol* table) {
    if constexpr (Check) return checkentries(table);
    if (blockcount(table) != 0) hashwipe(table);  // else it is being wiped further up
    return true;
}

template <bool Check> bool releasetable(symbol*& table) {
    if (!goesonce<Check>(table)) return true;
    bool ok = true;
    if constexpr (Check) ok = checkentries(table);
    else eachhome(table, subwipe);
    freefield<Check>(table);
    return ok;
}

template <bool Check> bool releaserecord(void*& link) {
    auto* record = static_cast<scope*>(link);
    if (!goesonce<Check>(record)) return true;
    bool ok = record->count < 0 || releasetable<Check>(record->table);
    freefield<Check>(link);
    return ok;
}

template <bool Check> bool releasecells(space* code) {
    dropplain<Check>(code[0].link);
    bool ok = true;
    space* cell = code + 1;
    for (; cell->flags; cell++) ok = releasespace<Check>(*cell) && ok;
    dropplain<Check>(cell->shape_pointer);
    return ok;
}

template <bool Check> bool releasecode(space*& code) {
    if (!goesonce<Check>(code)) return true;
    bool ok = releasecells<Check>(code);
    freefield<Check>(code);
    return ok;
}

template <bool Check> bool releaseholder(space*& holder) {
    if (!goes<Check>(holder)) return true;
    bool ok = releasespace<Check>(*holder);
    freefield<Check>(holder);
    return ok;
}

template <bool Check> void releasestream(filestream*& stream) {
    if (!goes<Check>(stream)) return;
    if constexpr (!Check)
        if (stream->handle) std::fclose(stream->handle);
    freefield<Check>(stream);
}

// strict: the value's flags say its elements own blocks, so an unknown kind
// is refused; elsewhere it is a plain element (an unfinished block).
template <bool Check> bool releaseelement(element& e, bool strict) {
    if (cellkind(e.kind)) return releasespace<Check>(*as_space(&e));
    if (!knownkind(e.kind)) return !strict;
    if (ownsname(e)) dropplain<Check>(e.name);
    switch (e.kind) {
    case SUBARRAY: return releaseholder<Check>(e.value.subarray);
    case OCTONION: dropplain<Check>(e.value.octonion); break;
    case FILEKIND:
        releasestream<Check>(e.value.file.stream);
        dropplain<Check>(e.value.file.reserved);
        return releaseholder<Check>(e.value.file.saved);
    default: break;
    }
    return true;
}

template <bool Check> bool releaseelements(element* elements, uint32_t count, bool strict) {
    bool ok = true;
    for (uint32_t i = 0; i < count; i++) ok = releaseelement<Check>(elements[i], strict) && ok;
    return ok;
}

// Whether no element of a block owns anything: the idle workers look at a
// long block together, a short one is looked at here.
bool ownsnothing(const element* block, uint32_t count) {
    int split = coprocessing.ownerscan(block, count);
    if (split >= 0) return split == 0;
    for (uint32_t i = 0; i < count; i++)
        if (ownsblocks(block[i])) return false;
    return true;
}

template <bool Check> bool releasedata(element*& block, uint32_t count, bool strict) {
    if (!goes<Check>(block)) return true;
    // The check pass looks only where an element may own blocks; a block
    // whose look finds nothing to let go needs no walk.
    bool ok = (!strict && (Check || ownsnothing(block, count))) || releaseelements<Check>(block, count, strict);
    freefield<Check>(block);
    return ok;
}

template <bool Check> bool releasecelldata(space& s) {
    switch (s.rank) {
    case RANK_FUNCTION: return releasecode<Check>(s.code);
    case RANK_VARIABLE:
    case RANK_LABEL:
    case RANK_ADDRESS: return localaddress(s) || releaseholder<Check>(s.bound);
    case RANK_OPERATOR:
        if (functionend(s)) {
            auto* table = reinterpret_cast<symbol*>(s.data_pointer);
            bool ok = releasetable<Check>(table);
            if (!table) s.data_pointer = nullptr;
            return ok;
        }
        dropplain<Check>(s.data_pointer);
        return true;
    default: dropplain<Check>(s.data_pointer); return true;
    }
}

template <bool Check> bool releasespace(space& s) {
    if (valuerank(s.rank)) {
        dropplain<Check>(s.shape_pointer);
        uint32_t count = elementcount(s);
        return releasedata<Check>(s.data_pointer, count, (s.flags & OWNSBLOCKS) != 0);
    }
    if (!knownrank(s.rank)) return false;
    bool ok = true;
    // A FUNCTIONEND that carries its function's local table empties it
    // whoever else holds the table.
    if (functionend(s) && s.data_pointer)
        ok = wipe<Check>(reinterpret_cast<symbol*>(s.data_pointer));
    if (s.rank == RANK_FUNCTION) dropplain<Check>(s.link);
    else ok = releaserecord<Check>(s.link) && ok;
    dropplain<Check>(s.text);
    return releasecelldata<Check>(s) && ok;
}

}  // namespace

void referencecell(space* s) {
    if (!s) return;
    if (!knownrank(s->rank)) impossible();
    takespace(*s);
}

void dereferencepoint(space* s) {
    if (!s) return;
    // a value whose flags say its elements own no blocks passes the check
    if (valuerank(s->rank) && !(s->flags & OWNSBLOCKS)) {
        // most often a scalar whose one element owns nothing
        if (s->rank == 0 && !s->shape_pointer && s->data_pointer && !ownsblocks(s->data_pointer[0])) {
            if (lastreference(s->data_pointer)) {
                freeblock(s->data_pointer);
                s->data_pointer = nullptr;
            }
            return;
        }
        releasespace<false>(*s);
        return;
    }
    if (!releasespace<true>(*s)) impossible();
    releasespace<false>(*s);
}

space* holderfor(space& value) {
    space* holder;
    try {
        holder = newholder();
    } catch (...) {
        dereferencepoint(&value);
        value = space{};
        throw;
    }
    *holder = value;
    return holder;
}

void referencefun(space* code) {
    for (space* cell = code + 1; cell->flags; cell++)
        if (!knownrank(cell->rank)) impossible();
    takecells(code);
}

void dereferencefun(space* code) {
    if (!releasecells<true>(code)) impossible();
    releasecells<false>(code);
}

void referencedataelems(element* elements, uint32_t count) {
    for (uint32_t i = 0; i < count; i++)
        if (!knownkind(elements[i].kind)) impossible();
    for (uint32_t i = 0; i < count; i++) takeelement(elements[i]);
}

void dereferencedataelems(element* elements, uint32_t count) {
    if (!releaseelements<true>(elements, count, true)) impossible();
    releaseelements<false>(elements, count, true);
}

void releasescope(scope* record) {
    void* link = record;
    if (!releaserecord<true>(link)) impossible();
    releaserecord<false>(link);
}

space* copyfun(space* function) {
    space* old = function->code;
    size_t cells = 1;
    for (space* cell = old + 1; cell->flags; cell++, cells++)
        if (!knownrank(cell->rank)) impossible();
    cells++;  // the terminator
    space* copy = newcode(cells);
    std::memcpy(static_cast<void*>(copy), old, cells * sizeof(space));
    copy[0].code = copy;
    takecells(copy);
    return copy;
}
