// Ownership counting: copies take one reference per direct block, the last
// release of a block lets go of what it owns, and a refused walk changes no
// count.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "tavrin/exception.h"
#include "tavrin/instructions.h"
#include "tavrin/refderef.h"
#include "tavrin/support.h"
#include "tavrin/symtab.h"
#include "test_values.h"

namespace {

space* holding(space value) {
    space* holder = newholder();
    *holder = value;
    return holder;
}

// A vector of subarrays; the items' references move into their holders.
space nested(std::vector<space> items) {
    std::vector<element> subarrays;
    for (const space& item : items) subarrays.push_back(sub(item));
    return vec(subarrays);
}

space enclosed(space inner) {
    space s{};
    s.elements = 1;
    s.data_pointer = newelements(1);
    s.data_pointer[0].kind = SUBARRAY;
    s.data_pointer[0].value.subarray = holding(inner);
    s.flags = ISSCALAR | STRUCTURED;
    return s;
}

space octonions() {
    space v = newvector(2);
    for (int i = 0; i < 2; i++) {
        v.data_pointer[i].kind = OCTONION;
        v.data_pointer[i].value.octonion = newoctonion();
        v.data_pointer[i].value.octonion[0] = i + 1;
    }
    v.data_pointer[0].name = stringdup("o");
    finishvalue(v);
    return v;
}

space namedscalar() {
    space s = makeinteger(1);
    s.data_pointer[0].attributes = NAMED;
    s.data_pointer[0].name = stringdup("#IO");
    return s;
}

element fileelement(FILE* handle) {
    element e{};
    e.kind = FILEKIND;
    e.form = FORM_BINARY;
    e.attributes = NAMED;
    e.name = stringdup("data.txt");
    e.value.file.stream = static_cast<filestream*>(newblock(sizeof(filestream)));
    e.value.file.stream->handle = handle;
    e.value.file.saved = holding(ints({7}));
    return e;
}

space filevalue(FILE* handle, bool scalar) {
    space v = scalar ? space{} : newvector(1);
    if (scalar) {
        v.elements = 1;
        v.data_pointer = newelements(1);
    }
    v.data_pointer[0] = fileelement(handle);
    finishvalue(v);
    return v;
}

// A VARIABLE cell bound to a holder and resolved in a scope record; it
// takes its own references, as the translator's cells do.
space variablecell(space* holder, scope* record) {
    space cell{};
    cell.rank = RANK_VARIABLE;
    cell.flags = ISVARIABLE;
    cell.text = stringdup("x");
    cell.depth = 1;
    cell.elements = 1;
    take(holder);
    cell.bound = holder;
    take(record);
    cell.link = record;
    return cell;
}

// A FUNCTION value: header copy, body, FUNCTIONEND (with the local record,
// when given, and the local table, when given), terminator. The body cells'
// references move into the table.
space function(std::vector<space> body, scope* local = nullptr, symbol* table = nullptr) {
    size_t cells = body.size() + 3;
    space f{};
    f.rank = RANK_FUNCTION;
    f.flags = ISFUNCTION;
    f.text = stringdup("MONADIC");
    f.arguments = 1;
    f.elements = static_cast<uint32_t>(body.size() + 2);
    f.code = newcode(cells);
    f.code[0] = f;
    f.code[0].text = nullptr;
    f.code[0].link = newblock(sizeof(space));  // a generator continuation
    for (size_t i = 0; i < body.size(); i++) f.code[1 + i] = body[i];
    space end = operatorcell(FUNCTIONEND);
    if (local) {
        take(local);
        end.link = local;
    }
    if (table) {
        take(table);
        end.data_pointer = reinterpret_cast<element*>(table);
    }
    f.code[body.size() + 1] = end;
    f.code[body.size() + 2].shape_pointer = static_cast<element*>(newblock(24));  // cached key
    return f;
}

char* counted(const char* text) { return stringdup(text); }

struct builder {
    const char* name;
    std::function<space()> make;
};

TEST(Walks, CopyAndReleaseOfEveryKindReturnsTheLiveBlocks) {
    symbol* global = makehashtab();
    scope* base = makemeaning(global);
    const std::vector<builder> builders = {
        {"simple vector", [] { return ints({1, 2, 3}); }},
        {"nested vector", [] { return nested({ints({1}), nested({ints({2, 3})})}); }},
        {"octonions", [] { return octonions(); }},
        {"named scalar", [] { return namedscalar(); }},
        {"enclosed scalar", [] { return enclosed(nested({ints({4})})); }},
        {"file vector", [] { return filevalue(nullptr, false); }},
        {"file scalar", [] { return filevalue(nullptr, true); }},
        {"function",
         [&] {
             space* holder = holding(ints({9}));
             space f = function({ints({1, 2}), variablecell(holder, base), operatorcell(ADD)}, base);
             drop(holder);  // the cell keeps it
             return f;
         }},
    };
    for (const builder& b : builders) {
        SCOPED_TRACE(b.name);
        int64_t start = liveblocks();
        space value = b.make();
        void* direct = value.data_pointer;
        space copy = value;
        referencepoint(&copy);
        EXPECT_EQ(blockcount(direct), 2);
        int64_t shared = liveblocks();
        dereferencepoint(&copy);
        EXPECT_EQ(liveblocks(), shared) << "releasing one of two copies frees nothing";
        EXPECT_EQ(blockcount(direct), 1) << "a shared block's count is back after one release";
        dereferencepoint(&value);
        EXPECT_EQ(liveblocks(), start);
    }
    releasescope(base);
    drop(global);
}

TEST(Walks, CopyTakesOnlyTheBlocksItPointsAt) {
    space inner = ints({1, 2});
    space value = nested({inner});
    space* holder = value.data_pointer[0].value.subarray;
    space copy = value;
    referencepoint(&copy);
    EXPECT_EQ(blockcount(value.data_pointer), 2);
    EXPECT_EQ(blockcount(value.shape_pointer), 2);
    EXPECT_EQ(blockcount(holder), 1);
    EXPECT_EQ(blockcount(holder->data_pointer), 1);

    space scalar = enclosed(ints({5}));
    space scalarcopy = scalar;
    referencepoint(&scalarcopy);
    EXPECT_EQ(blockcount(scalar.data_pointer), 2);
    EXPECT_EQ(blockcount(scalar.data_pointer[0].value.subarray), 1);

    space named = namedscalar();
    space namedcopy = named;
    referencepoint(&namedcopy);
    EXPECT_EQ(blockcount(named.data_pointer[0].name), 1) << "the data block owns the name";

    for (space* s : {&copy, &value, &scalarcopy, &scalar, &namedcopy, &named}) dereferencepoint(s);
}

TEST(Walks, ElementCopyTakesWhatTheElementsOwn) {
    int64_t start = liveblocks();
    space source = nested({ints({1}), ints({2})});
    space target = newvector(2);
    std::memcpy(static_cast<void*>(target.data_pointer), source.data_pointer, 2 * sizeof(element));
    referencedataelems(target.data_pointer, 2);
    finishvalue(target);
    EXPECT_EQ(blockcount(source.data_pointer[0].value.subarray), 2);
    dereferencepoint(&source);
    EXPECT_EQ(target.data_pointer[1].value.subarray->data_pointer[0].value.integer, 2);
    dereferencepoint(&target);
    EXPECT_EQ(liveblocks(), start);
}

TEST(Walks, FileStreamClosesWithItsLastHolder) {
    for (bool scalar : {false, true}) {
        SCOPED_TRACE(scalar ? "scalar" : "vector");
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        FILE* handle = fdopen(ends[1], "w");
        space value = filevalue(handle, scalar);
        space copy = value;
        referencepoint(&copy);
        dereferencepoint(&copy);
        EXPECT_NE(fcntl(ends[1], F_GETFD), -1) << "one copy still holds the stream";
        dereferencepoint(&value);
        EXPECT_EQ(fcntl(ends[1], F_GETFD), -1) << "the last holder closed the stream";
        close(ends[0]);
    }
}

TEST(Walks, ClosedStreamIsNotClosedAgain) {
    int64_t start = liveblocks();
    space value = filevalue(nullptr, true);  // CLOSE has cleared the handle
    dereferencepoint(&value);
    EXPECT_EQ(liveblocks(), start);
}

// A kind the walks do not know, where the value says its elements own
// blocks: the walk refuses before it changes any count.
TEST(Walks, UnknownKindIsRefusedWithoutChangingCounts) {
    struct refusal {
        const char* name;
        uint32_t kind;
        bool deep;  // inside a holder that the release would let go
    };
    const refusal cases[] = {
        {"kind 0", NOKIND, false},
        {"kind 9", CONTINUATION, false},
        {"operator cell as element", static_cast<uint32_t>(RANK_OPERATOR), false},
        {"kind 0 one level down", NOKIND, true},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.name);
        space value = nested({ints({1}), ints({2})});
        element* bad = &value.data_pointer[1];
        if (c.deep) {
            space* holder = value.data_pointer[1].value.subarray;
            dereferencepoint(holder);
            *holder = nested({ints({3}), ints({4})});
            bad = &holder->data_pointer[1];
        }
        element saved = *bad;
        bad->kind = c.kind;
        space* first = value.data_pointer[0].value.subarray;
        int64_t live = liveblocks();

        testing::internal::CaptureStderr();
        EXPECT_THROW(dereferencepoint(&value), unwinding);
        EXPECT_THROW(referencedataelems(bad, 1), unwinding);
        std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find("991 - an impossible case occured"), std::string::npos);

        EXPECT_EQ(liveblocks(), live);
        EXPECT_EQ(blockcount(value.data_pointer), 1);
        EXPECT_EQ(blockcount(first), 1);
        EXPECT_EQ(first->data_pointer[0].value.integer, 1) << "nothing was released";

        *bad = saved;
        dereferencepoint(&value);
    }
}

// An element of every kind, unnamed and NAMED, with every block its kind
// can carry: letting it go releases something exactly when ownsblocks says
// so; a filler and a kind the walks do not know count as owning. A NAMED
// quaternion holds its components where a name would be: it owns nothing,
// and a file owns its blocks, named or not.
element carrying(uint32_t kind, bool named) {
    element e{};
    e.kind = kind;
    e.attributes = named ? NAMED : 0;
    switch (kind) {
    case SUBARRAY: e.value.subarray = holding(ints({1})); break;
    case OCTONION: e.value.octonion = newoctonion(); break;
    case QUATERNION:
        for (int i = 0; i < 4; i++) e.quaternion[i] = 1.5 + i;
        return e;
    case FILEKIND:
        e.value.file.stream = static_cast<filestream*>(newblock(sizeof(filestream)));
        e.value.file.saved = holding(ints({7}));
        break;
    default: break;
    }
    if (named || kind == OCTONION || kind == FILEKIND) e.name = stringdup("n");
    return e;
}

TEST(Walks, OwnershipRuleAgreesWithTheRelease) {
    const std::vector<uint32_t> unknown = {NOKIND, CONTINUATION};
    for (uint32_t kind = NOKIND; kind <= LASTKIND; kind++)
        for (bool named : {false, true}) {
            SCOPED_TRACE(std::to_string(kind) + (named ? " named" : ""));
            if (std::find(unknown.begin(), unknown.end(), kind) != unknown.end()) {
                element e{};
                e.kind = kind;
                e.attributes = named ? NAMED : 0;
                EXPECT_EQ(ownsblocks(e), ownsblocks(kind, e));
                EXPECT_TRUE(ownsblocks(e)) << "a walk refuses what it does not know";
                continue;
            }
            element e = carrying(kind, named);
            EXPECT_EQ(ownsblocks(e), ownsblocks(kind, e));
            int64_t held = liveblocks();
            element* block = newelements(1);
            block[0] = e;
            dereferencedataelems(block, 1);
            freeblock(block);
            bool released = liveblocks() < held;
            EXPECT_EQ(ownsblocks(e), released || kind == FILLER) << "released: " << released;
        }
}

// A scalar gives up its element: a block it alone held goes (or becomes the
// spare asked for), a shared one stays with its other holder, and the
// element carries what it owns either way.
TEST(Walks, ScalarGivesUpItsElement) {
    struct given {
        const char* name;
        std::function<element()> make;
    };
    const given elements[] = {
        {"integer", [] { return integer(3); }},
        {"named integer", [] { return named(integer(3), "three"); }},
        {"subarray", [] { return sub(ints({1, 2})); }},
        {"octonion", [] { return octonion(1); }},
    };
    enum { NOSPARE, EMPTYSPARE, FULLSPARE };
    for (const given& g : elements)
        for (bool shared : {false, true})
            for (int spared : {NOSPARE, EMPTYSPARE, FULLSPARE}) {
                SCOPED_TRACE(std::string(g.name) + (shared ? ", shared" : "") + ", spare " +
                             std::to_string(spared));
                int64_t start = liveblocks();
                space value = scalar(g.make());
                element* data = value.data_pointer;
                const element before = data[0];
                space other = shared ? share(value) : space{};
                element* full = spared == FULLSPARE ? newelements(1) : nullptr;
                element* spare = full;
                element out{};
                giveupelement(value, out, spared == NOSPARE ? nullptr : &spare);
                EXPECT_EQ(value.data_pointer, nullptr);
                EXPECT_EQ(value.flags, 0u);
                EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0) << "the element comes whole";
                if (shared && out.kind == SUBARRAY) {
                    EXPECT_EQ(blockcount(out.value.subarray), 2) << "the element took its own reference";
                }
                EXPECT_EQ(spare, !shared && spared == EMPTYSPARE ? data : full);
                if (shared) {
                    EXPECT_EQ(blockcount(data), 1) << "the other holder keeps the block";
                }
                element* kept = newelements(1);
                kept[0] = out;  // the element's references go with a block of its own
                dereferencedataelems(kept, 1);
                freeblock(kept);
                if (shared) dereferencepoint(&other);
                if (spare && spare != full) freeblock(spare);
                if (full) freeblock(full);
                EXPECT_EQ(liveblocks(), start) << "every block is let go once";
            }
}

TEST(Walks, UnfinishedPlainBlockIsReleasedQuietly) {
    int64_t start = liveblocks();
    space value = newvector(3);  // never filled: kind 0, flags of no kind
    testing::internal::CaptureStderr();
    dereferencepoint(&value);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(liveblocks(), start);
}

TEST(Walks, LocalAddressLeavesItsSlotAlone) {
    space slot = ints({1});
    space address{};
    address.rank = RANK_ADDRESS;
    address.flags = ISADDRESS | ISLOCAL;
    address.bound = &slot;  // a stack slot, not a block
    space copy = address;
    referencepoint(&copy);
    dereferencepoint(&copy);
    dereferencepoint(&address);
    EXPECT_EQ(slot.data_pointer[0].value.integer, 1);
    dereferencepoint(&slot);
}

TEST(Walks, FunctionEndWipesItsLocalTable) {
    int64_t start = liveblocks();
    symbol* local = makesmallhashtab();
    char* name = counted("v");
    symbol* entry = smallhashtab(local, name);
    *entry->value = nested({ints({1, 2})});
    space* holder = entry->value;
    take(holder);  // a cell elsewhere still bound to the symbol
    take(local);   // and another holder of the table

    space f = function({operatorcell(ADD)}, nullptr, local);
    drop(local);  // the FUNCTIONEND holds it now, with the test's extra one
    dereferencepoint(&f);

    EXPECT_EQ(checksmallhash(local, name), nullptr);
    EXPECT_EQ(holder->rank, RANK_ADDRESS);
    EXPECT_EQ(holder->flags, 0u) << "cells bound to the symbol read no value";
    EXPECT_EQ(holder->data_pointer, nullptr);
    drop(holder);
    drop(local);
    drop(name);
    EXPECT_EQ(liveblocks(), start);
}

TEST(Walks, CopyfunMakesAPrivateTable) {
    int64_t start = liveblocks();
    space f = function({ints({1, 2}), operatorcell(MULTIPLY)});
    space* copy = copyfun(&f);
    EXPECT_NE(copy, f.code);
    EXPECT_EQ(blockcount(copy), 1);
    for (uint32_t i = 0; i <= f.elements; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(copy[i].rank, f.code[i].rank);
        EXPECT_EQ(copy[i].flags, f.code[i].flags);
    }
    EXPECT_EQ(copy[f.elements].flags, 0u) << "ends with the terminator";
    EXPECT_EQ(copy[0].code, copy);
    EXPECT_EQ(blockcount(f.code[1].data_pointer), 2);
    EXPECT_EQ(blockcount(f.code[0].link), 2);
    EXPECT_EQ(blockcount(f.code[f.elements].shape_pointer), 2);

    space twin = f;  // a second FUNCTION value that owns the copy
    take(twin.text);
    twin.code = copy;
    dereferencepoint(&twin);
    EXPECT_EQ(blockcount(f.code[1].data_pointer), 1);
    EXPECT_EQ(blockcount(f.code[0].link), 1);
    dereferencepoint(&f);
    EXPECT_EQ(liveblocks(), start);
}

TEST(Walks, ReleaseAreaLetsGoOfEveryCellAndClearsIt) {
    int64_t start = liveblocks();
    space cells[4] = {ints({1, 2}), operatorcell(ADD), nested({ints({3})}), space{}};
    releasearea(cells);
    EXPECT_EQ(liveblocks(), start);
    for (const space& cell : cells) {
        EXPECT_EQ(cell.flags, 0u) << "the area reads as empty";
        EXPECT_EQ(cell.data_pointer, nullptr);
        EXPECT_EQ(cell.shape_pointer, nullptr);
    }
}

// A function kept among its own locals: the table, its record and the
// function's code table hold one another, and forgetting the symbol must
// undo the whole ring without touching what it has freed.
TEST(Walks, FunctionKeptAmongItsOwnLocals) {
    int64_t start = liveblocks();
    symbol* global = makehashtab();
    scope* base = makemeaning(global);
    symbol* local = makesmallhashtab();
    scope* record = pushtable(base, local);
    drop(local);  // the record holds the table

    space f = function({operatorcell(ADD)}, record);
    char* name = counted(".self");
    symbol* entry = smallhashtab(local, name);
    *entry->value = f;  // the function's references move into the symbol
    scope* after = popsymtabs(popsymtabs(record));
    EXPECT_EQ(after, base);

    forgethash(entry);
    drop(name);
    releasescope(base);
    drop(global);
    EXPECT_EQ(liveblocks(), start);
}

// Worker threads release their copies of a shared nested value at once:
// exactly one of them lets the inner blocks go.
TEST(Walks, CopiesReleasedOnSeveralThreads) {
    int64_t start = liveblocks();
    for (int round = 0; round < 50; round++) {
        space value = nested({nested({ints({1, 2})}), octonions()});
        std::vector<space> copies(4, value);
        for (space& copy : copies) referencepoint(&copy);
        dereferencepoint(&value);
        std::vector<std::thread> threads;
        for (space& copy : copies) threads.emplace_back([&copy] { dereferencepoint(&copy); });
        for (std::thread& t : threads) t.join();
    }
    EXPECT_EQ(liveblocks(), start);
}

// The cases in which copies of the count once disagreed: a missing block
// holds nothing, whatever the rank and the count field say, and a cell
// holds no elements although its fields are set.
TEST(Values, ElementCountIsWhatTheDataBlockHolds) {
    space emptyscalar{};
    emptyscalar.flags = ISEMPTY | HASASCII;
    struct countcase {
        const char* name;
        space value;
        uint32_t count;
    };
    const std::vector<countcase> cases = {
        {"scalar", scalar(integer(7)), 1},
        {"vector", ints({1, 2, 3}), 3},
        {"matrix", array({2, 2}, {integer(1), integer(2), integer(3), integer(4)}), 4},
        {"empty vector", emptyvector(), 0},
        {"the empty of a scalar", emptyscalar, 0},
    };
    for (countcase c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(elementcount(c.value), c.count);
        dereferencepoint(&c.value);
    }
    element code[2]{};
    space cell{};
    cell.rank = RANK_OPERATOR;
    cell.third = 2;  // the count field of a value
    cell.data_pointer = code;
    EXPECT_EQ(elementcount(cell), 0u);
}

TEST(Blocks, ReallocateKeepsContents) {
    int64_t start = liveblocks();
    auto* own = static_cast<element*>(newblock(2 * sizeof(element)));
    own[1].kind = INTEGER;
    own[1].value.integer = 42;
    own = static_cast<element*>(Reallocate(own, 8 * sizeof(element)));
    EXPECT_EQ(own[1].value.integer, 42);
    EXPECT_EQ(own[7].kind, NOKIND) << "the new room is clear";
    EXPECT_EQ(blockcount(own), 1);

    take(own);  // shared: a new block, the old one untouched
    auto* fresh = static_cast<element*>(Reallocate(own, 16 * sizeof(element)));
    EXPECT_NE(fresh, own);
    EXPECT_EQ(fresh[1].value.integer, 42);
    EXPECT_EQ(blockcount(own), 2);
    EXPECT_EQ(blockcount(fresh), 1);
    drop(fresh);
    drop(own);
    drop(own);
    EXPECT_EQ(liveblocks(), start);
}

TEST(Blocks, PermanentCountIsNeverChanged) {
    void* block = newblock(8);
    makepermanent(block);
    take(block);
    void* field = block;
    drop(field);
    EXPECT_EQ(field, block);
    EXPECT_EQ(blockcount(block), -1);
    setcount(block, 1);
    drop(field);
    EXPECT_EQ(field, nullptr);
}

}  // namespace
