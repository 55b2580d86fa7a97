// Blocks and the small builders of values.
#include "tavrin/space.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

#include "tavrin/exception.h"

const char* const Ranks[12] = {"END",      "LOCAL VARIABLE", "LOCAL ADDRESS", "ADDRESS",
                               "OPERATOR", "FUNCTION",       "VARIABLE",      "LABEL",
                               "UNUSED",   "INVALID",        "SCALAR",        "ARRAY"};

static std::atomic<int64_t> live_blocks{0};

int64_t liveblocks() { return live_blocks.load(std::memory_order_relaxed); }

// ------------------------------------------------------------ spare blocks
// Blocks of one element (or one space) come and go with nearly every
// instruction: a thread keeps a few that it freed for its next ones, and
// gives them back when it ends (none are kept after that).
constexpr size_t SPAREBYTES = sizeof(block_header) + sizeof(element);
constexpr int SPARES = 32;

struct spareblocks {
    void* blocks[SPARES];
    int count;  // -1 once the thread's spares are given back for good
    void giveback() {
        for (; count > 0; count--) {
            ASAN_UNPOISON_MEMORY_REGION(blocks[count - 1], SPAREBYTES);
            std::free(blocks[count - 1]);
        }
    }
    ~spareblocks() {
        giveback();
        count = -1;
    }
};
constinit thread_local spareblocks spares{};

static void* sparetaken(bool zeroed) {
    void* raw = spares.blocks[--spares.count];
    ASAN_UNPOISON_MEMORY_REGION(raw, SPAREBYTES);
    if (zeroed) std::memset(raw, 0, SPAREBYTES);
    return raw;
}

static bool sparekept(block_header* header) {
    int count = spares.count;
    if (header->length != sizeof(element) || count < 0 || count == SPARES) return false;
    ASAN_POISON_MEMORY_REGION(header, SPAREBYTES);
    spares.blocks[count] = header;
    spares.count = count + 1;
    return true;
}

// ------------------------------------------------------------ large blocks
// A block of LARGEBLOCK bytes or more (header included) is a mapping of its
// own, sized by class. A freed one waits in a bounded cache for the next
// request of its class: faulting hundreds of megabytes in afresh, and having
// the kernel zero them, costs more than the work done on them.

constexpr size_t PAGE = 4096;
constexpr size_t HUGEPAGE = size_t{2} << 20;
constexpr int CACHESLOTS = 16;

// Eight classes per doubling: a mapping is at most an eighth larger than
// asked for. From LARGEBLOCK up every class is a whole number of pages.
static size_t classbytes(size_t total) {
    size_t step = std::bit_floor(total) / 8;
    return (total + step - 1) / step * step;
}

static bool islarge(size_t payload) { return sizeof(block_header) + payload >= LARGEBLOCK; }

struct cachedblock {
    void* mapping;
    size_t bytes;
};

static std::mutex cachelock;
static cachedblock cache[CACHESLOTS];  // the oldest first
static int cached = 0;
static size_t cachedbytes = 0;

// The bound on the cached bytes: an eighth of the memory, 256 MiB at least.
static size_t& cachelimit() {
    static size_t limit = [] {
        long pages = sysconf(_SC_PHYS_PAGES);
        size_t memory = pages > 0 ? static_cast<size_t>(pages) * PAGE : size_t{2} << 30;
        return std::max(memory / 8, size_t{256} << 20);
    }();
    return limit;
}

static void unmap(const cachedblock* blocks, int count) {
    for (int i = 0; i < count; i++) {
        ASAN_UNPOISON_MEMORY_REGION(blocks[i].mapping, blocks[i].bytes);
        munmap(blocks[i].mapping, blocks[i].bytes);
    }
}

// Whole pages of a block of many megabytes ask for transparent huge pages:
// their first touches then fault in 2 MiB at a time instead of 4 KiB.
static void* mapblock(size_t bytes) {
    if (bytes < 2 * HUGEPAGE) {
        void* raw = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return raw == MAP_FAILED ? nullptr : raw;
    }
    size_t room = bytes + HUGEPAGE - PAGE;
    void* raw = mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    char* start = static_cast<char*>(raw);
    char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + HUGEPAGE - 1) &
                                            ~(HUGEPAGE - 1));
    if (aligned > start) munmap(start, aligned - start);
    if (start + room > aligned + bytes) munmap(aligned + bytes, start + room - (aligned + bytes));
    madvise(aligned, bytes, MADV_HUGEPAGE);
    return aligned;
}

// The largest cached mapping of `least` to `most` bytes, the newest of
// equals, taken out of the cache, or nullptr; its size goes to `found`
// where one is given.
static void* reuse(size_t least, size_t most, size_t* found = nullptr) {
    std::lock_guard<std::mutex> hold(cachelock);
    int taken = -1;
    for (int i = cached - 1; i >= 0; i--)
        if (cache[i].bytes >= least && cache[i].bytes <= most && (taken < 0 || cache[i].bytes > cache[taken].bytes))
            taken = i;
    if (taken < 0) return nullptr;
    cachedblock block = cache[taken];
    if (found) *found = block.bytes;
    std::copy(cache + taken + 1, cache + cached, cache + taken);
    cached--;
    cachedbytes -= block.bytes;
    return block.mapping;
}

// Keeps a freed mapping for reuse, letting the oldest go to make room;
// one larger than the whole bound goes back at once.
static void keep(void* mapping, size_t bytes) {
    std::unique_lock<std::mutex> hold(cachelock);
    if (bytes > cachelimit()) {
        hold.unlock();
        cachedblock alone{mapping, bytes};
        unmap(&alone, 1);
        return;
    }
    cachedblock leaving[CACHESLOTS];
    int left = 0;
    while (cached == CACHESLOTS || cachedbytes + bytes > cachelimit()) {
        leaving[left++] = cache[0];
        cachedbytes -= cache[0].bytes;
        std::copy(cache + 1, cache + cached, cache);
        cached--;
    }
    ASAN_POISON_MEMORY_REGION(mapping, bytes);
    cache[cached++] = {mapping, bytes};
    cachedbytes += bytes;
    hold.unlock();
    unmap(leaving, left);
}

void releaseblockcache() {
    spares.giveback();
    std::unique_lock<std::mutex> hold(cachelock);
    cachedblock leaving[CACHESLOTS];
    int left = cached;
    std::copy(cache, cache + cached, leaving);
    cached = 0;
    cachedbytes = 0;
    hold.unlock();
    unmap(leaving, left);
}

void setblockcachelimit(size_t bytes) {
    {
        std::lock_guard<std::mutex> hold(cachelock);
        cachelimit() = bytes;
    }
    releaseblockcache();
}

blockcachefigures blockcache() {
    std::lock_guard<std::mutex> hold(cachelock);
    return {cached, cachedbytes, cachelimit()};
}

// The header and payload of a large block: a cached mapping of its class
// (zeroed here when asked) or a fresh one, which the kernel has zeroed.
// Out of line, so that the small blocks' road keeps its few registers.
[[gnu::noinline]] static void* largeblock(size_t total, bool zeroed) {
    size_t bytes = classbytes(total);
    void* raw = reuse(bytes, bytes);
    if (raw) {
        ASAN_UNPOISON_MEMORY_REGION(raw, total);
        if (zeroed) std::memset(raw, 0, total);
    } else {
        raw = mapblock(bytes);
        if (!raw) {
            releaseblockcache();
            raw = mapblock(bytes);
            if (!raw) return nullptr;
        }
        ASAN_POISON_MEMORY_REGION(static_cast<char*>(raw) + total, bytes - total);
    }
    return raw;
}

// ------------------------------------------------------------ small blocks
// A few elements come from the allocator's per-thread cache and are cleared
// here: calloc passes that cache by.
constexpr size_t CLEAREDHERE = 256;

static void* smallblock(size_t total, bool zeroed) {
    if (total == SPAREBYTES && spares.count > 0) return sparetaken(zeroed);
    bool clear = zeroed && total <= CLEAREDHERE;
    auto get = [&] { return zeroed && !clear ? std::calloc(1, total) : std::malloc(total); };
    void* raw = get();
    if (!raw) {
        releaseblockcache();
        raw = get();
    }
    if (raw && clear) std::memset(raw, 0, total);
    return raw;
}

static std::atomic<size_t> blocklimit{SIZE_MAX};

void setblocklimit(size_t bytes) { blocklimit.store(bytes, std::memory_order_relaxed); }

static void* counted(void* raw, size_t bytes) {
    auto* header = static_cast<block_header*>(raw);
    new (&header->count) std::atomic<int64_t>(1);
    header->length = bytes;
    live_blocks.fetch_add(1, std::memory_order_relaxed);
    return header + 1;
}

[[gnu::noinline]] static void* allocateany(size_t bytes, bool zeroed) {
    if (bytes > blocklimit.load(std::memory_order_relaxed)) return nullptr;
    size_t total = sizeof(block_header) + bytes;
    void* raw = islarge(bytes) ? largeblock(total, zeroed) : smallblock(total, zeroed);
    return raw ? counted(raw, bytes) : nullptr;
}

// A spare block of one element comes first, without the others' prologue.
static inline void* allocate(size_t bytes, bool zeroed) {
    if (bytes == sizeof(element) && spares.count > 0 && bytes <= blocklimit.load(std::memory_order_relaxed))
        return counted(sparetaken(zeroed), bytes);
    return allocateany(bytes, zeroed);
}

void* trynewblock(size_t bytes) { return allocate(bytes, true); }

void* newblock(size_t bytes) {
    void* payload = trynewblock(bytes);
    if (!payload) exceptionjump();
    return payload;
}

element* newelements(size_t count) {
    return static_cast<element*>(newblock(count * sizeof(element)));
}

element* newelementsraw(size_t count) {
    void* payload = allocate(count * sizeof(element), false);
    if (!payload) exceptionjump();
    return static_cast<element*>(payload);
}
space* newholder() { return static_cast<space*>(newblock(sizeof(space))); }
double* newoctonion() { return static_cast<double*>(newblock(8 * sizeof(double))); }
space* newcode(size_t cells) { return static_cast<space*>(newblock(cells * sizeof(space))); }

void makepermanent(void* payload) { setcount(payload, -1); }

void setcount(void* payload, int64_t count) {
    header_of(payload)->count.store(count, std::memory_order_release);
}

static void release(block_header* header) {
    if (islarge(header->length))
        keep(header, classbytes(sizeof(block_header) + header->length));
    else if (!sparekept(header))
        std::free(header);
}

void freeblock(void* payload) {
    live_blocks.fetch_sub(1, std::memory_order_relaxed);
    release(header_of(payload));
}

// A large mapping remapped to another class: its pages move rather than
// being copied, and only the pages it grows by are new. nullptr when the
// system refuses.
static block_header* remapped(block_header* header, size_t from, size_t to, size_t total) {
    ASAN_UNPOISON_MEMORY_REGION(header, from);
    void* moved = mremap(header, from, to, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) {
        ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(header) + sizeof(block_header) + header->length,
                                  from - sizeof(block_header) - header->length);
        return nullptr;
    }
    if (to > from && to >= 2 * HUGEPAGE) madvise(moved, to, MADV_HUGEPAGE);
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(moved) + total, to - total);
    return static_cast<block_header*>(moved);
}

// A block owned alone stays where it is while its class holds the new size;
// small blocks grow and shrink by realloc, large ones by remapping, and
// anything else moves. A block that becomes or grows large may take a
// cached mapping of a larger class, of up to `most` bytes: its payload is
// then the whole mapping. What it grows by reads zero when asked: the
// pages that a remapping adds are the kernel's, zero already.
static block_header* resize(block_header* header, size_t bytes, bool zeroed, size_t most) {
    size_t old = header->length;
    char* grown = nullptr;  // the bytes to zero from old up to here
    bool large = islarge(old);
    size_t total = sizeof(block_header) + bytes;
    size_t from = classbytes(sizeof(block_header) + old);
    size_t to = classbytes(total);
    if (!large && !islarge(bytes)) {
        void* raw = std::realloc(header, total);
        if (!raw) exceptionjump();
        header = static_cast<block_header*>(raw);
        grown = reinterpret_cast<char*>(header) + total;
    } else if (large && islarge(bytes) && to == from) {
        ASAN_UNPOISON_MEMORY_REGION(header, to);
        ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(header) + total, to - total);
        grown = reinterpret_cast<char*>(header) + total;
    } else if (size_t found = 0;
               void* reused = islarge(bytes) ? reuse(to, std::max(to, sizeof(block_header) + most), &found) : nullptr) {
        // a cached mapping: copying the bytes costs less than faulting in
        // the fresh pages that a remapping would add; a larger one than the
        // class is the block's whole payload
        if (found > to) bytes = found - sizeof(block_header);
        total = sizeof(block_header) + bytes;
        ASAN_UNPOISON_MEMORY_REGION(reused, total);
        std::memcpy(reused, header, sizeof(block_header) + std::min(old, bytes));
        if (large) {
            ASAN_UNPOISON_MEMORY_REGION(header, from);
            munmap(header, from);
        } else {
            std::free(header);
        }
        header = static_cast<block_header*>(reused);
        grown = reinterpret_cast<char*>(header) + total;
    } else if (block_header* moved = large && islarge(bytes) ? remapped(header, from, to, total) : nullptr) {
        header = moved;
        grown = reinterpret_cast<char*>(header) + std::min(total, from);
    } else {
        void* raw = allocate(bytes, false);
        if (!raw) exceptionjump();
        std::memcpy(raw, header + 1, std::min(old, bytes));
        freeblock(header + 1);
        header = header_of(raw);
        grown = reinterpret_cast<char*>(header) + total;
    }
    char* end = reinterpret_cast<char*>(header + 1) + old;
    if (zeroed && grown > end) std::memset(end, 0, static_cast<size_t>(grown - end));
    header->length = bytes;
    return header;
}

static void* reallocate(void* payload, size_t bytes, bool zeroed, size_t most) {
    block_header* header = payload ? header_of(payload) : nullptr;
    if (header && header->count.load(std::memory_order_acquire) == 1) return resize(header, bytes, zeroed, most) + 1;
    void* fresh = allocate(bytes, zeroed);
    if (!fresh) exceptionjump();
    if (header) std::memcpy(fresh, payload, header->length < bytes ? header->length : bytes);
    return fresh;
}

void* Reallocate(void* payload, size_t bytes) { return reallocate(payload, bytes, true, 0); }

void* Reallocateraw(void* payload, size_t bytes) { return reallocate(payload, bytes, false, 0); }

void* Reallocaterawupto(void* payload, size_t bytes, size_t most) { return reallocate(payload, bytes, false, most); }

uint32_t shapeflags(int32_t rank, uint32_t elements) {
    uint32_t flags = rank == 0 ? ISSCALAR : rank == 1 ? ISVECTOR : ISARRAY;
    if (rank > 0 && elements == 1) flags |= ISONEELEMENT;
    if (elements == 0) flags |= ISEMPTY;
    return flags;
}

uint32_t contentflags(const element* data, uint32_t count) {
    uint32_t flags = 0;
    for (uint32_t i = 0; i < count; i++) flags |= elementflag(data[i].kind);
    return complexedrule(flags, count);
}

// The element is cleared and written in its block: one built aside and
// copied in stalls on the copy.
static space scalar_of(uint32_t kind, uint16_t form, element*& e) {
    space s{};
    s.rank = 0;
    s.elements = 1;
    s.data_pointer = e = newelementsraw(1);
    *e = element{};
    e->kind = kind;
    e->form = form;
    s.flags = ISSCALAR | kindbit(kind);
    return s;
}

space makeinteger(int64_t value, uint16_t form) {
    element* e;
    space s = scalar_of(INTEGER, form, e);
    e->value.integer = value;
    return s;
}

space makereal(double value, uint16_t form) {
    element* e;
    space s = scalar_of(REAL, form, e);
    e->value.real = value;
    return s;
}

static element* shapeblock1(uint32_t length) {
    element* shape = newelements(1);
    shape[0].kind = INTEGER;
    shape[0].form = FORM_NUMBER;
    shape[0].value.integer = length;
    return shape;
}

space emptyvector() {
    space s{};
    s.rank = 1;
    s.flags = ISVECTOR | ISEMPTY;
    s.shape_pointer = shapeblock1(0);
    s.depth = 1;
    return s;
}

space newvector(uint32_t n) {
    if (n == 0) return emptyvector();
    space s{};
    s.rank = 1;
    s.shape_pointer = shapeblock1(n);
    s.elements = n;
    s.depth = 1;
    try {
        s.data_pointer = newelements(n);
    } catch (...) {
        drop(s.shape_pointer);
        throw;
    }
    s.bounds.high = static_cast<int32_t>(n - 1);
    s.flags = shapeflags(1, n);
    return s;
}

int16_t arraydepth(const element* data, uint32_t count) {
    int deepest = 0;
    for (uint32_t i = 0; i < count; i++)
        // a cell's depth field holds no depth
        if (data[i].kind == SUBARRAY && data[i].value.subarray->rank >= 0)
            deepest = std::max(deepest, levels(*data[i].value.subarray));
    return static_cast<int16_t>(deepest + 1);
}

int16_t heldepth(int32_t rank, const element* data, uint32_t count) {
    if (!data || count == 0) return rank == 0 ? 0 : 1;
    if (rank == 0 && data[0].kind != SUBARRAY) return 0;
    return arraydepth(data, count);
}

void finishvalue(space& s) {
    uint32_t keep = s.flags & ~(SHAPEBITS | KINDBITS | COMPLEXED | STRUCTURED | HASFILE);
    uint32_t count = elementcount(s);
    s.flags = keep | shapeflags(s.rank, count) |
              (s.data_pointer ? contentflags(s.data_pointer, count) : 0);
    s.depth = heldepth(s.rank, s.data_pointer, count);
}
