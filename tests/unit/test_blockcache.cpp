// The cache of freed large blocks: a freed block serves the next request of
// its size class, the cache keeps within its bound, and it is given back when
// asked or when an allocation fails.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

#include "tavrin/space.h"
#include "test_limits.h"

namespace {

constexpr size_t MiB = size_t{1} << 20;
// A payload whose block, header included, is exactly a class of 3 MiB.
constexpr size_t THREE = 3 * MiB - sizeof(block_header);

class BlockCache : public testing::Test {
protected:
    void SetUp() override {
        limit = blockcache().limit;
        setblockcachelimit(64 * MiB);
        blocks = liveblocks();
    }
    void TearDown() override {
        EXPECT_EQ(liveblocks(), blocks) << "blocks left over";
        setblockcachelimit(limit);
    }
    size_t limit = 0;
    int64_t blocks = 0;
};

void fill(void* payload, size_t bytes, unsigned char byte) { std::memset(payload, byte, bytes); }

TEST_F(BlockCache, FreedBlockServesTheNextRequestOfItsClassZeroed) {
    void* first = newblock(THREE);
    fill(first, THREE, 0xAB);
    void* field = first;
    drop(field);
    EXPECT_EQ(blockcache().blocks, 1);
    EXPECT_EQ(blockcache().bytes, 3 * MiB);

    void* other = newblock(4 * MiB);  // another class leaves it cached
    EXPECT_NE(other, first);
    EXPECT_EQ(blockcache().blocks, 1);

    void* again = newblock(THREE - 100000);  // a smaller request of the same class
    EXPECT_EQ(again, first);
    EXPECT_EQ(blockcache().blocks, 0);
    auto* bytes = static_cast<unsigned char*>(again);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[THREE - 100001], 0) << "a reused block is cleared like a fresh one";
    EXPECT_EQ(header_of(again)->length, THREE - 100000);
    EXPECT_EQ(blockcount(again), 1);
    drop(again);
    drop(other);
}

TEST_F(BlockCache, UnzeroedRequestReusesToo) {
    element* data = newelementsraw(THREE / sizeof(element));
    void* field = data;
    drop(field);
    element* again = newelementsraw(THREE / sizeof(element));
    EXPECT_EQ(again, data);
    field = again;
    drop(field);
}

TEST_F(BlockCache, SmallBlocksAreNotCached) {
    void* small = newblock(LARGEBLOCK - sizeof(block_header) - 1);
    drop(small);
    EXPECT_EQ(blockcache().blocks, 0);
}

TEST_F(BlockCache, BoundLetsTheOldestGo) {
    setblockcachelimit(7 * MiB);  // room for two blocks of 3 MiB
    void* made[3];
    for (void*& block : made) block = newblock(THREE);
    for (void* block : made) drop(block);
    EXPECT_EQ(blockcache().blocks, 2);
    EXPECT_EQ(blockcache().bytes, 6 * MiB);
    EXPECT_EQ(blockcache().limit, 7 * MiB);

    void* a = newblock(THREE);
    void* b = newblock(THREE);
    EXPECT_EQ(blockcache().blocks, 0);
    EXPECT_TRUE((a == made[1] && b == made[2]) || (a == made[2] && b == made[1]))
        << "the first one freed went back to the system";
    drop(a);
    drop(b);

    void* huge = newblock(8 * MiB);  // beyond the whole bound
    drop(huge);
    EXPECT_EQ(blockcache().blocks, 2);
    EXPECT_EQ(blockcache().bytes, 6 * MiB);
}

TEST_F(BlockCache, ReleaseEmptiesIt) {
    void* block = newblock(THREE);
    drop(block);
    ASSERT_EQ(blockcache().blocks, 1);
    releaseblockcache();
    EXPECT_EQ(blockcache().blocks, 0);
    EXPECT_EQ(blockcache().bytes, 0u);
}

// The bound on one block, small or large, refuses only what exceeds it.
TEST_F(BlockCache, BoundOnOneBlockRefusesLargerOnes) {
    for (size_t bound : {size_t{100}, 4 * MiB}) {
        setblocklimit(bound);
        void* within = trynewblock(bound);
        void* beyond = trynewblock(bound + 1);
        setblocklimit(SIZE_MAX);
        EXPECT_NE(within, nullptr) << bound;
        EXPECT_EQ(beyond, nullptr) << bound;
        drop(within);
    }
}

// Under a limit on the address space that the cached blocks fill, a new
// request of another class succeeds once the cache is given back.
void requestunderlimit() {
    setblockcachelimit(256 * MiB);
    size_t base = addressspace();
    void* a = newblock(12 * MiB);
    void* b = newblock(12 * MiB);
    drop(a);
    drop(b);
    if (blockcache().blocks != 2) std::exit(2);
    rlimit limit{};
    // 26 MiB are cached; the new block needs 24 MiB of address space
    limit.rlim_cur = limit.rlim_max = base + 40 * MiB;
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::exit(3);
    void* c = trynewblock(20 * MiB);
    if (!c) std::exit(4);
    std::exit(blockcache().blocks == 0 ? 0 : 5);
}

TEST_F(BlockCache, FailedAllocationEmptiesItAndTriesAgain) {
    EXPECT_EXIT(requestunderlimit(), testing::ExitedWithCode(0), "");
}

TEST_F(BlockCache, ReallocateOfALargeBlock) {
    auto* bytes = static_cast<unsigned char*>(newblock(THREE - MiB / 8));
    fill(bytes, THREE - MiB / 8, 7);
    auto* grown = static_cast<unsigned char*>(Reallocate(bytes, THREE));
    EXPECT_EQ(grown, bytes) << "the class still holds it";
    EXPECT_EQ(grown[THREE - MiB / 8 - 1], 7);
    EXPECT_EQ(grown[THREE - 1], 0) << "the new room is clear";

    auto* moved = static_cast<unsigned char*>(Reallocate(grown, 5 * MiB));
    EXPECT_EQ(moved[THREE - MiB / 8 - 1], 7);
    EXPECT_EQ(moved[THREE - 1], 0) << "the room the old class had stays clear";
    EXPECT_EQ(moved[5 * MiB - 1], 0);
    EXPECT_EQ(blockcache().blocks, 0) << "the pages moved with the mapping";

    auto* small = static_cast<unsigned char*>(Reallocate(moved, 64));
    EXPECT_EQ(small[63], 7);
    EXPECT_EQ(header_of(small)->length, 64u);
    EXPECT_EQ(blockcache().blocks, 1) << "the large block is cached";
    drop(small);
}

// A remapped block that came from the cache unzeroed reads zero past its
// old length, in the room of its old class and in the pages added.
TEST_F(BlockCache, ARemappedBlockGrowsByZeroes) {
    auto* old = static_cast<unsigned char*>(newblock(THREE));
    fill(old, THREE, 7);
    drop(old);
    ASSERT_EQ(blockcache().blocks, 1);
    size_t count = (THREE - MiB / 8) / sizeof(element);
    auto* reused = reinterpret_cast<unsigned char*>(newelementsraw(count));
    ASSERT_EQ(blockcache().blocks, 0) << "the cached mapping is taken again";
    size_t length = count * sizeof(element);
    auto* grown = static_cast<unsigned char*>(Reallocate(reused, 6 * MiB));
    EXPECT_EQ(grown[length - 1], 7) << "the contents stay";
    for (size_t at : {length, THREE - 1, 6 * MiB - 1}) EXPECT_EQ(grown[at], 0) << at;
    drop(grown);
}

// A large block that grows or shrinks into a class the cache holds takes
// that mapping, keeps its contents and gives its own pages back; the room
// it gains reads zero unless the raw form was asked for.
TEST_F(BlockCache, ResizingIntoACachedClassTakesTheCachedMapping) {
    constexpr size_t SIX = 6 * MiB - sizeof(block_header);
    struct resizing {
        size_t from, to;
        bool raw;
    };
    for (resizing r : {resizing{THREE, SIX, false}, resizing{THREE, SIX, true}, resizing{SIX, THREE, false}}) {
        SCOPED_TRACE(std::to_string(r.from) + " to " + std::to_string(r.to) + (r.raw ? " raw" : ""));
        auto* cached = static_cast<unsigned char*>(newblock(r.to));
        fill(cached, r.to, 9);
        void* field = cached;
        drop(field);
        ASSERT_EQ(blockcache().blocks, 1);
        auto* bytes = static_cast<unsigned char*>(newblock(r.from));
        fill(bytes, r.from, 7);
        auto* resized = static_cast<unsigned char*>(r.raw ? Reallocateraw(bytes, r.to) : Reallocate(bytes, r.to));
        EXPECT_EQ(resized, cached);
        EXPECT_EQ(blockcache().blocks, 0) << "the old mapping went back to the system";
        EXPECT_EQ(header_of(resized)->length, r.to);
        size_t kept = std::min(r.from, r.to);
        EXPECT_EQ(resized[0], 7);
        EXPECT_EQ(resized[kept - 1], 7);
        if (r.to > r.from) {
            EXPECT_EQ(resized[r.from], r.raw ? 9 : 0);
            EXPECT_EQ(resized[r.to - 1], r.raw ? 9 : 0);
        }
        drop(resized);
        releaseblockcache();
    }
}

// A block that becomes or grows large for a caller that may fill up to a
// bound takes the largest cached mapping within the bound, whole, and
// keeps its contents; without one within, it gets the size asked for.
TEST_F(BlockCache, GrowingUpToABoundTakesTheLargestCachedMappingWithinIt) {
    constexpr size_t SIX = 6 * MiB - sizeof(block_header);
    constexpr size_t TWELVE = 12 * MiB - sizeof(block_header);
    struct growing {
        size_t from, to, most;
        size_t taken;  // the payload of the cached mapping it takes, 0 for none
    };
    constexpr size_t LARGE = 3 * MiB / 2;  // of a class that is not cached
    for (growing g : {growing{64 << 10, 2 * MiB, 7 * MiB, SIX}, growing{LARGE, 4 * MiB, 100 * MiB, TWELVE},
                      growing{64 << 10, 2 * MiB, 5 * MiB / 2, 0}, growing{LARGE, 4 * MiB, 0, 0},
                      growing{64 << 10, 4 * MiB, SIX, SIX}}) {
        SCOPED_TRACE(std::to_string(g.from) + " to " + std::to_string(g.to) + " within " + std::to_string(g.most));
        for (size_t size : {THREE, SIX, TWELVE}) {
            void* block = newblock(size);
            drop(block);
        }
        ASSERT_EQ(blockcache().blocks, 3);
        auto* bytes = static_cast<unsigned char*>(newblock(g.from));
        fill(bytes, g.from, 7);
        auto* grown = static_cast<unsigned char*>(Reallocaterawupto(bytes, g.to, g.most));
        EXPECT_EQ(header_of(grown)->length, g.taken ? g.taken : g.to);
        EXPECT_EQ(blockcache().blocks, g.taken ? 2 : 3);
        EXPECT_EQ(grown[0], 7);
        EXPECT_EQ(grown[g.from - 1], 7);
        grown[header_of(grown)->length - 1] = 1;  // all of it is the payload
        drop(grown);
        releaseblockcache();
    }
}

}  // namespace
