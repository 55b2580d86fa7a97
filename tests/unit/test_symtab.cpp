// Symbol tables (hash placement, chains, find-or-insert, wipe and forget,
// the fixed #IO and #CT entries) and scope chains (push, pop, boundary).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrin/globals.h"
#include "tavrin/refderef.h"
#include "tavrin/support.h"
#include "tavrin/symtab.h"
#include "test_fixtures.h"

namespace {

// Names the tests hand in; each keeps the reference the test made.
struct names {
    std::vector<char*> made;
    char* operator()(const char* text) {
        made.push_back(stringdup(text));
        return made.back();
    }
    char* operator()(const char* text, size_t length) {
        made.push_back(stringdup(text, length));
        return made.back();
    }
    void release() {
        for (char* name : made) drop(name);
        // Emptying the list lets release run again without effect, as it does when the destructor
        // follows an explicit call.
        made.clear();
    }
    ~names() { release(); }
};

// Every bound name of one chain, in chain order.
std::vector<std::string> chain(symbol* home) {
    std::vector<std::string> bound;
    // The walk ends at the first unnamed entry, which closes a chain, or at a null link. Names are
    // copied as plain text, so one with an inner NUL would appear cut short.
    for (symbol* e = home; e && !unnamed(e); e = e->next) bound.emplace_back(e->name);
    return bound;
}

// A small and a large table of their own and the names handed in, all of
// it released at the end.
class SymbolTable : public Balanced {
  protected:
    symbol* small = nullptr;
    symbol* large = nullptr;
    names name;

    void SetUp() override {
        Balanced::SetUp();
        small = makesmallhashtab();
        large = makehashtab();
    }
    void TearDown() override {
        // The tables are wiped while they still exist, so that the names and values they hold are
        // let go before the tables themselves.
        hashwipe(small);
        hashwipe(large);
        drop(small);
        drop(large);
        // The fixture's members are destroyed only after TearDown, so without this call the names
        // would still count as live blocks in the check below.
        name.release();
        expectnoblocksleft();
    }
};

TEST_F(SymbolTable, NamesGoToTheirHomeEntries) {
    // The large index holds the small one in its upper byte: "ab" is 143 * 256 + 238 = 36846, and
    // 36846 / 256 gives 143 again. The name starting with \xe4 covers bytes above 127, which have
    // to index the permutation as unsigned values.
    struct placement {
        const char* name;
        size_t small, large;
    };
    // The home entries follow from the permutation by hand: "x" is
    // rand8['x'] = 105, and 105 * 256 + rand8['x' + 1] = 26905.
    const placement cases[] = {
        {"x", 105, 26905}, {"ab", 143, 36846}, {"\xe4x", 250, 64236}, {"_a", 146, 37499}};
    for (const placement& c : cases) {
        SCOPED_TRACE(c.name);
        // The four names have different homes in fresh tables, so an insertion lands in the home
        // entry itself and not further down a chain.
        EXPECT_EQ(smallhashtab(small, name(c.name)), &small[c.small]);
        EXPECT_EQ(hashtab(large, name(c.name)), &large[c.large]);
    }
}

TEST_F(SymbolTable, FindOrInsertKeepsTheCallersReference) {
    char* x = name("x");
    symbol* entry = smallhashtab(small, x);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(blockcount(x), 2) << "the table took its own reference";
    // An address rank together with zero flags is the unbound state; forgetting a symbol brings
    // its value back to the same state.
    EXPECT_EQ(entry->value->rank, RANK_ADDRESS);
    EXPECT_EQ(entry->value->flags, 0u) << "a new symbol has no value";
    EXPECT_TRUE(unnamed(entry->next)) << "the chain ends with an empty entry";

    char* again = name("x");
    EXPECT_EQ(smallhashtab(small, again), entry);
    EXPECT_EQ(blockcount(again), 1) << "a found name is left to its caller";
    EXPECT_EQ(entry->name, x);
    EXPECT_EQ(checksmallhash(small, again), entry);
    // The check functions only look up: a missing name gives null and no entry is made for it.
    EXPECT_EQ(checksmallhash(small, name("y")), nullptr);

    EXPECT_EQ(smallhashtab(small, name("")), nullptr);
    // The emptyname marker stands for an entry without a name, so it must not be stored as a name
    // of its own.
    EXPECT_EQ(smallhashtab(small, const_cast<char*>(emptyname)), nullptr);
}

TEST_F(SymbolTable, NamesCompareByTheirCountedBytes) {
    // Both names start with "a", and a comparison that stopped at the NUL would treat them as one
    // symbol.
    symbol* withnul = smallhashtab(small, name("a\0b", 3));
    symbol* plain = smallhashtab(small, name("a"));
    ASSERT_NE(withnul, nullptr);
    EXPECT_NE(withnul, plain);
    EXPECT_EQ(smallhashtab(small, name("a\0b", 3)), withnul);
    EXPECT_EQ(checksmallhash(small, "a"), plain) << "lookups take plain text";
    EXPECT_NE(smallhashtab(small, name("\0", 1)), nullptr) << "a NUL alone is a name, not the empty one";
}

// "aa", "bb" and "cc" share home entry 238 of a small table.
TEST_F(SymbolTable, ChainOrderAfterInsertForgetAndReinsert) {
    symbol* home = &small[238];
    for (const char* n : {"aa", "bb", "cc"}) smallhashtab(small, name(n));
    EXPECT_EQ(chain(home), (std::vector<std::string>{"aa", "bb", "cc"}));

    // "aa" sits in the home entry, which is part of the table's own array and cannot be unlinked.
    // The rest of the chain must stay reachable from that same address, so "bb" is now read there.
    forgethash(checksmallhash(small, name("aa")));
    EXPECT_EQ(chain(home), (std::vector<std::string>{"bb", "cc"}));
    EXPECT_NE(checksmallhash(small, name("cc")), nullptr);

    // A name that was forgotten gets no claim to its old place; it joins the end of the chain like
    // a new one.
    smallhashtab(small, name("aa"));
    EXPECT_EQ(chain(home), (std::vector<std::string>{"bb", "cc", "aa"}));

    // Removes from the tail inwards, so that "bb" is the only name left and the home entry is
    // forgotten with nothing to follow it.
    forgethash(checksmallhash(small, name("aa")));
    forgethash(checksmallhash(small, name("cc")));
    forgethash(home);
    EXPECT_TRUE(unnamed(home)) << "the last forget leaves an empty entry";
    // An empty entry has no value at all, unlike a new symbol, whose value exists but is unbound.
    EXPECT_EQ(home->value, nullptr);
    forgethash(home);  // nothing happens to an empty entry
}

TEST_F(SymbolTable, WipeAndForgetLeaveHoldersUnbound) {
    std::vector<space*> held;
    for (const char* n : {"x", "aa", "bb"}) {
        symbol* entry = hashtab(large, name(n));
        *entry->value = makeinteger(7);
        take(entry->value);  // as a compiled cell bound to the symbol does
        held.push_back(entry->value);
    }
    // "x" goes through forgethash and the other two through hashwipe, so both ways of unbinding
    // must leave the holder in the same state.
    forgethash(checkhash(large, name("x")));
    hashwipe(large);
    for (space* holder : held) {
        EXPECT_EQ(holder->rank, RANK_ADDRESS);
        EXPECT_EQ(holder->flags, 0u);
        EXPECT_EQ(holder->data_pointer, nullptr);
        // The data was released when the symbol was unbound, so the holder's reference is the last
        // thing left to give back.
        drop(holder);
    }
    for (size_t i = 0; i < LARGETABLE; i++) ASSERT_TRUE(unnamed(&large[i]));
    EXPECT_NE(hashtab(large, name("aa")), nullptr) << "a wiped table takes new names";
}

// The system values in quads and their entries in fixedsyms are globals that outlive a test. The
// fixture sets the originals aside by plain copy, without counting, and puts the same structures
// back, so their reference counts come out unchanged.
class FixedEntries : public testing::Test {
protected:
    void SetUp() override {
        saved[0] = quads[QUAD_IO];
        saved[1] = quads[QUAD_CT];
        savedsyms[0] = fixedsyms[QUAD_IO];
        savedsyms[1] = fixedsyms[QUAD_CT];
        quads[QUAD_IO] = makeinteger(1);
        quads[QUAD_CT] = makereal(1e-15, FORM_LOGICAL);
        // The entries start without a name, so a test sees the first binding and not one left by
        // earlier code.
        fixedsyms[QUAD_IO] = symbol{const_cast<char*>(emptyname), nullptr, nullptr, 0};
        fixedsyms[QUAD_CT] = symbol{const_cast<char*>(emptyname), nullptr, nullptr, 0};
    }
    void TearDown() override {
        for (int slot : {QUAD_IO, QUAD_CT}) {
            dereferencepoint(&quads[slot]);
            // A bound entry holds a reference to its name that has to be returned. An entry still
            // unnamed carries only the marker, for which no reference was taken.
            if (!unnamed(&fixedsyms[slot])) drop(fixedsyms[slot].name);
        }
        quads[QUAD_IO] = saved[0];
        quads[QUAD_CT] = saved[1];
        fixedsyms[QUAD_IO] = savedsyms[0];
        fixedsyms[QUAD_CT] = savedsyms[1];
    }
    space saved[2];
    symbol savedsyms[2];
};

TEST_F(FixedEntries, BindTheSystemVariablesInAnyTable) {
    symbol* table = makesmallhashtab();
    names name;
    char* io = name("#IO");
    symbol* entry = smallhashtab(table, io);
    EXPECT_EQ(entry, &fixedsyms[QUAD_IO]);
    // The entry points at the system variable itself, not at a copy, so a value stored through the
    // symbol is the one the interpreter's readers see in quads.
    EXPECT_EQ(entry->value, &quads[QUAD_IO]);
    EXPECT_EQ(smallhashtab(table, name("#CT")), &fixedsyms[QUAD_CT]);
    // The counts are taken after the first binding, because that one may add references; the three
    // lookups that follow must add none.
    int64_t namecount = blockcount(io), datacount = blockcount(quads[QUAD_IO].data_pointer);
    for (int i = 0; i < 3; i++) smallhashtab(table, name("#IO"));
    EXPECT_EQ(blockcount(io), namecount);
    EXPECT_EQ(blockcount(quads[QUAD_IO].data_pointer), datacount);
    for (size_t i = 0; i < SMALLTABLE; i++) ASSERT_TRUE(unnamed(&table[i])) << "no table is touched";
    // checksmallhash searches the given table alone, so it does not find a system name even while
    // that name is bound.
    EXPECT_EQ(checksmallhash(table, io), nullptr);
    drop(table);
}

TEST_F(FixedEntries, ToleranceWithoutANumberIsWarnedAbout) {
    symbol* table = makesmallhashtab();
    names name;
    dereferencepoint(&quads[QUAD_CT]);
    quads[QUAD_CT] = makereal(0);
    // Turns the real scalar into an octonion one by hand. Kind, pointer and flags have to change
    // together, since the value is later read and released according to them.
    quads[QUAD_CT].data_pointer[0].kind = OCTONION;
    quads[QUAD_CT].data_pointer[0].value.octonion = newoctonion();
    quads[QUAD_CT].flags = ISSCALAR | HASOCTONION;
    testing::internal::CaptureStderr();
    // The unsuitable tolerance causes a warning only; the binding itself still succeeds.
    EXPECT_EQ(smallhashtab(table, name("#CT")), &fixedsyms[QUAD_CT]);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING/ERROR: The #CT value is not numerically specified, unspecified results can be "
              "expected from verbs depending on the Comparison Tolerance");
    // Binding #IO stays silent although #CT still holds the octonion, so the warning belongs to
    // the #CT lookup alone.
    testing::internal::CaptureStderr();
    smallhashtab(table, name("#IO"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    drop(table);
}

TEST_F(FixedEntries, ForgettingTheOriginLeavesItUnbound) {
    symbol* table = makesmallhashtab();
    names name;
    forgethash(smallhashtab(table, name("#IO")));
    // The value is reset in place inside quads, which is why the name can bind to the same entry
    // again below.
    EXPECT_EQ(quads[QUAD_IO].rank, RANK_ADDRESS);
    EXPECT_EQ(quads[QUAD_IO].flags, 0u);
    EXPECT_EQ(indexorigin(quads), 1) << "the default stands in";
    EXPECT_EQ(smallhashtab(table, name("#IO")), &fixedsyms[QUAD_IO]) << "it binds again";
    drop(table);
}

TEST(SystemVariables, AreReadByKind) {
    struct reading {
        const char* name;
        space io, ct;
        int64_t origin;
        double tolerance;
    };
    space unbound{};
    // Builds the unbound state directly: an address rank with the flags left at zero.
    unbound.rank = RANK_ADDRESS;
    // Integers and reals are accepted for either variable and converted, so a real 1.0 gives
    // origin 1. An unbound value falls back to origin 1 or tolerance 1e-15, and a character vector
    // as tolerance gives 1e-15 as well.
    const reading cases[] = {
        {"integer and real", makeinteger(0), makereal(0.5), 0, 0.5},
        {"real origin, integer tolerance", makereal(1.0), makeinteger(1), 1, 1.0},
        {"no values", unbound, unbound, 1, 1e-15},
        {"characters", makeinteger(0), emptyvector(), 0, 1e-15},
    };
    for (reading c : cases) {
        SCOPED_TRACE(c.name);
        // Both readers take the area as an argument, so a local one serves and the global quads
        // stay untouched. It takes over the references of the case and releases them at the end of
        // the round.
        space area[8]{};
        area[QUAD_IO] = c.io;
        area[QUAD_CT] = c.ct;
        EXPECT_EQ(indexorigin(area), c.origin);
        EXPECT_EQ(comparisontolerance(area), c.tolerance);
        dereferencepoint(&area[QUAD_IO]);
        dereferencepoint(&area[QUAD_CT]);
    }
}

// ------------------------------------------------------------------ scopes

using context = globalscope;

// A record of a new small table pushed over the scope; the record holds the
// table, which the test reads through local.
scope* pushlocal(scope* under, symbol*& local) {
    local = makesmallhashtab();
    scope* record = pushtable(under, local);
    // The record has its own reference by now. The caller's pointer is only borrowed and lasts as
    // long as something holds the record.
    drop(local);
    return record;
}

TEST(Scopes, PushAndPopCountLevels) {
    int64_t start = liveblocks();
    {
        context c;
        symbol* local = nullptr;
        scope* record = pushlocal(c.base, local);
        ASSERT_NE(record, c.base);
        EXPECT_EQ(record->outer, c.base);
        EXPECT_EQ(c.base->inner, record);
        // The boundary is the address of the table field in the base record, not the table that
        // the field points to.
        EXPECT_EQ(record->boundary, &c.base->table);

        // Pushing the table that is already innermost makes no new record but counts a level. Two
        // such pushes and the two pops a fresh record needs make four pops before the base
        // returns.
        EXPECT_EQ(pushtable(record, local), record);
        EXPECT_EQ(pushtable(record, local), record);
        EXPECT_EQ(popsymtabs(record), record);
        EXPECT_EQ(popsymtabs(record), record);
        EXPECT_EQ(popsymtabs(record), record) << "a fresh record outlives its first pop";
        EXPECT_EQ(popsymtabs(record), c.base);

        EXPECT_EQ(pushtable(c.base, c.global), c.base);
        EXPECT_EQ(popsymtabs(c.base), c.base) << "the base is never left";
        EXPECT_EQ(c.base->count, -1);
    }
    EXPECT_EQ(liveblocks(), start) << "a popped record lets its table go";
}

TEST(Scopes, PoppingAGlobalRecordKeepsTheGlobals) {
    context c;
    names name;
    *hashtab(c.global, name("g"))->value = makeinteger(1);
    symbol* local = nullptr;
    scope* inner = pushlocal(c.base, local);
    scope* again = pushtable(inner, c.global);  // back to the global table, as CONTEXT BASIC does
    ASSERT_NE(again, inner);
    // A different table made a new record here, so two pops are needed to get from it back to
    // inner.
    EXPECT_EQ(popsymtabs(popsymtabs(again)), inner);
    symbol* g = checkhash(c.global, name("g"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->value->data_pointer[0].value.integer, 1);
    // A count of 1 shows that the popped record left no reference to the global table behind.
    EXPECT_EQ(blockcount(c.global), 1);
    popsymtabs(popsymtabs(inner));
}

TEST(Scopes, HeldRecordKeepsItsEntries) {
    context c;
    names name;
    symbol* local = nullptr;
    scope* record = pushlocal(c.base, local);
    *smallhashtab(local, name("v"))->value = makeinteger(3);
    take(record);  // a compiled function's FUNCTIONEND keeps it
    popsymtabs(popsymtabs(record));
    EXPECT_NE(checksmallhash(local, name("v")), nullptr);
    // Gives back the reference taken above; local must not be used after this, because the record
    // was what kept the table.
    releasescope(record);
}

TEST(Scopes, ResolutionSearchesOutwardToTheBoundary) {
    context outer;  // a context whose base the inner one's chain reaches past
    context c;
    names name;
    hashtab(c.global, name("g"));
    hashtab(outer.global, name("far"));
    // Links the two contexts so that "far" could be reached by following outer alone; only the
    // boundary can stop the search before it.
    c.base->outer = outer.base;  // the boundary still stops at c's base table

    symbol* local = nullptr;
    scope* record = pushlocal(c.base, local);
    symbol* found = nullptr;
    EXPECT_EQ(meaning(record, name("g"), &found), checkhash(c.global, name("g")));
    EXPECT_EQ(found, c.global);

    symbol* made = meaning(record, name("far"), &found);
    EXPECT_EQ(found, local) << "a name bound past the boundary is made in the innermost table";
    EXPECT_EQ(made, checksmallhash(local, name("far")));
    // checkmeaning searches without inserting, whereas meaning makes a missing name in the
    // innermost table.
    EXPECT_EQ(checkmeaning(record, name("nowhere")), nullptr);
    EXPECT_EQ(meaning(record, name(""), &found), nullptr);

    // The last argument names the table where the search stops. With local it ends before the
    // global table, so "g" is missed; with the global table as the stop it is found.
    EXPECT_EQ(getsymandtab(record, name("g"), &found, local), nullptr);
    EXPECT_EQ(found, local) << "the stop table alone was searched";
    EXPECT_NE(getsymandtab(record, name("g"), &found, c.global), nullptr);
    EXPECT_EQ(found, c.global);

    // The borrowed link is cut before the teardown, so that neither context is reached through the
    // other while they are destroyed.
    c.base->outer = nullptr;
    popsymtabs(popsymtabs(record));
}

}  // namespace
