// The VARIABLES/FUNCTIONS listing and the text that SAVE writes for a
// scope's symbols.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tavrin/printer.h"
#include "tavrin/refderef.h"
#include "tavrin/support.h"
#include "tavrin/symlist.h"
#include "tavrin/symtab.h"
#include "test_fixtures.h"

namespace {

// A context with a small innermost table over an empty global one.
struct context : globalscope {
    symbol* local = makesmallhashtab();
    // Declared after local because members are initialised in declaration order, and the push
    // needs the finished table.
    scope* inner = pushtable(base, local);
    // The pushed record holds the table, so the constructor gives up its own reference; local
    // stays valid while inner does.
    context() { drop(local); }
    // A fresh record outlives its first pop, so it takes two to return to the base and let the
    // local table go.
    ~context() { popsymtabs(popsymtabs(inner)); }
    // Binds a name in the innermost table to a copy of value with its own
    // references; none leaves the name unbound.
    void bind(const std::string& text, const space* value = nullptr) {
        char* name = stringdup(text.data(), text.size());
        symbol* entry = smallhashtab(local, name);
        // A new name is counted by the table and a found one is left to its caller, so the
        // reference made here ends in both cases.
        drop(name);
        if (!value) return;
        *entry->value = *value;
        referencepoint(entry->value);
    }
};

// The caller's side of VARIABLES and FUNCTIONS.
std::vector<std::string> listing(scope* current, char c, space* result) {
    *result = emptyvector();
    // The caller supplies room for one element, yet six names can come back, so the data pointer
    // is read from result only after the call.
    result->data_pointer = newelements(1);
    space* top = result;
    list_symbols(&top, current, c);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < result->elements; i++) {
        const space& word = *result->data_pointer[i].value.subarray;
        std::string text;
        for (uint32_t k = 0; k < word.elements; k++) text += static_cast<char>(word.data_pointer[k].value.ascii);
        names.push_back(text);
    }
    return names;
}

std::string saved(scope* current) {
    // With 1024 cells of room, the one-element values used here reach the limit of 257 symbols
    // before the room runs out.
    return printed([&](FILE* stream) { remember(stream, current, 1024); });
}

std::string shown(space value) {
    return printed([&](FILE* stream) { disass(stream, "", 0, PRECISE, value); });
}

TEST(Listing, FollowsTheTableNotTheAlphabet) {
    // Taken outside the inner block, so that the context's destructor has run before the counts
    // are compared.
    int64_t start = liveblocks();
    {
        context c;
        space seven = makeinteger(7);
        // Home entries 110, 136, 146, 165; "_aa" and "_te" share entry 186.
        for (const char* name : {"_b", "f", "_a", "_z", "_y", "_te", "_aa"}) c.bind(name, &seven);
        space result;
        // "f" is left out because it does not begin with the requested character. "_te" comes
        // before "_aa" in their shared chain because it was bound first.
        EXPECT_EQ(listing(c.inner, '_', &result),
                  (std::vector<std::string>{"_y", "_z", "_a", "_b", "_te", "_aa"}));
        EXPECT_EQ(result.rank, 1);
        EXPECT_EQ(result.shape_pointer[0].value.integer, 6);
        EXPECT_TRUE(result.flags & STRUCTURED);
        EXPECT_FALSE(result.flags & ISEMPTY);
        // The names are vectors of depth 1, and the vector that holds them adds one level.
        EXPECT_EQ(result.depth, 2);
        dereferencepoint(&result);

        EXPECT_TRUE(listing(c.inner, '.', &result).empty());
        EXPECT_EQ(result.flags, ISVECTOR | ISEMPTY) << "the caller's empty vector stays";
        dereferencepoint(&result);
        dereferencepoint(&seven);
    }
    EXPECT_EQ(liveblocks(), start);
}

TEST(Listing, NamesAreCharacterVectors) {
    context c;
    c.bind("_ab");
    space result;
    ASSERT_EQ(listing(c.inner, '_', &result), (std::vector<std::string>{"_ab"}));
    EXPECT_TRUE(result.flags & ISONEELEMENT);
    const element& e = result.data_pointer[0];
    EXPECT_EQ(e.kind, SUBARRAY);
    EXPECT_EQ(e.attributes, 0);
    const space& word = *e.value.subarray;
    EXPECT_EQ(word.rank, 1);
    EXPECT_EQ(word.flags, ISVECTOR | HASASCII);
    EXPECT_EQ(word.shape_pointer[0].value.integer, 3);
    EXPECT_EQ(word.depth, 1);
    EXPECT_EQ(word.data_pointer[2].kind, ASCII);
    dereferencepoint(&result);
}

TEST(Saving, WritesValueAddressAndSet) {
    context c;
    space value = makeinteger(5);
    c.bind("_abc", &value);
    c.bind("abc", &value);
    c.bind("unbound");
    // Lines follow the table, so "abc" at 173 precedes "_abc" at 236 although it was bound later,
    // and "unbound" yields no line. The expected literal is split after \x02 because the letters
    // a, b and c would otherwise be read as more hex digits.
    const std::string text = shown(value);
    // Home entries: "_abc" 236, "abc" 173.
    EXPECT_EQ(saved(c.inner), text + " @\x02" "abc\x03 SET\n" + text + " @_abc SET\n.\n");
    dereferencepoint(&value);
}

TEST(Saving, ChainSuccessorFollowsItsEntry) {
    context c;
    space one = makeinteger(1);
    for (const char* name : {"bb", "aa"}) c.bind(name, &one);  // one home entry, chained so
    std::string out = saved(c.inner);
    EXPECT_LT(out.find("bb\x03"), out.find("aa\x03"));
    dereferencepoint(&one);
}

// A sentence ends after 257 symbols, or sooner where the next symbol's
// cells (three for "1 @name SET") would not fit; the count of 257 starts
// again at every end.
TEST(Saving, EndsASentenceAfter257SymbolsOrWhereTheNextWouldNotFit) {
    context c;
    space one = makeinteger(1);
    for (int i = 0; i < 300; i++) {
        char name[8];
        std::snprintf(name, sizeof name, "s%03d", i);
        c.bind(name, &one);
    }
    // At three cells a symbol, 257 symbols need exactly 771 cells. With 770, only 256 fit (768
    // cells), which leaves 44 for the second sentence; with 300, the room ends a sentence after
    // 100.
    const struct {
        int room;
        std::vector<int> sentences;  // the symbols of each sentence
    } cases[] = {
        {1024, {257, 43}},
        {771, {257, 43}},
        {770, {256, 44}},
        {300, {100, 100, 100}},
    };
    for (const auto& k : cases) {
        std::string out = printed([&](FILE* f) { remember(f, c.inner, k.room); });
        std::vector<int> sentences{0};
        // Steps from line to line and relies on a newline at the very end: find would otherwise
        // give npos, and npos + 1 wraps to 0, the start of the text.
        for (size_t at = 0; at < out.size(); at = out.find('\n', at) + 1) {
            if (out.compare(at, 2, ".\n") == 0)
                sentences.push_back(0);
            else
                sentences.back()++;
        }
        sentences.pop_back();  // after the last end
        EXPECT_EQ(sentences, k.sentences) << k.room;
        EXPECT_EQ(out.substr(out.size() - 6), "SET\n.\n") << "the text ends with a sentence end";
    }
    dereferencepoint(&one);
}

TEST(Saving, EmptyScopeWritesOneSentenceEnd) {
    context c;
    EXPECT_EQ(saved(c.inner), ".\n");
}

TEST(Saving, SkipsNamesThatCannotBeReadBack) {
    context c;
    space one = makeinteger(1);
    // The names hold the closing byte \x03, a NUL and the opening byte \x02, which the saved form
    // puts around a name or cannot carry. The second is built with its length, or it would end at
    // the NUL.
    for (std::string name : {std::string("a\x03 .b"), std::string("a\0b", 3), std::string("\x02x")})
        c.bind(name, &one);
    testing::internal::CaptureStderr();
    EXPECT_EQ(saved(c.inner), ".\n");
    std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find("3 symbols"), std::string::npos) << warning;
    dereferencepoint(&one);
}

}  // namespace
