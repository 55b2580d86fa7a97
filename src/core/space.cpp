// Blocks and the small builders of values.
#include "tavrin/space.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tavrin/exception.h"

const char* const Ranks[12] = {"END",      "LOCAL VARIABLE", "LOCAL ADDRESS", "ADDRESS",
                               "OPERATOR", "FUNCTION",       "VARIABLE",      "LABEL",
                               "UNUSED",   "INVALID",        "SCALAR",        "ARRAY"};

static std::atomic<int64_t> live_blocks{0};

int64_t liveblocks() { return live_blocks.load(std::memory_order_relaxed); }

// A block of many megabytes asks for transparent huge pages: the first
// touches of its fresh pages, which dominate the cost of filling it, then
// fault in 2 MiB at a time instead of 4 KiB.
static void askhugepages(void* raw, size_t bytes) {
    if (bytes < (size_t{4} << 20)) return;
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    uintptr_t from = (reinterpret_cast<uintptr_t>(raw) + page - 1) & ~(page - 1);
    uintptr_t to = (reinterpret_cast<uintptr_t>(raw) + bytes) & ~(page - 1);
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

static void* allocate(size_t bytes, bool zeroed) {
    size_t total = sizeof(block_header) + bytes;
    void* raw = zeroed ? std::calloc(1, total) : std::malloc(total);
    if (!raw) return nullptr;
    askhugepages(raw, total);
    auto* header = static_cast<block_header*>(raw);
    new (&header->count) std::atomic<int64_t>(1);
    header->length = bytes;
    live_blocks.fetch_add(1, std::memory_order_relaxed);
    return header + 1;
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

int64_t blockcount(const void* payload) {
    return payload ? header_of(payload)->count.load(std::memory_order_acquire) : 0;
}

void makepermanent(void* payload) { setcount(payload, -1); }

void setcount(void* payload, int64_t count) {
    header_of(payload)->count.store(count, std::memory_order_release);
}

void take(void* payload) {
    if (!payload) return;
    auto& count = header_of(payload)->count;
    int64_t c = count.load(std::memory_order_relaxed);
    while (c >= 0 && !count.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel)) {
    }
}

void freeblock(void* payload) {
    live_blocks.fetch_sub(1, std::memory_order_relaxed);
    std::free(header_of(payload));
}

bool lastreference(void* payload) {
    auto& count = header_of(payload)->count;
    int64_t c = count.load(std::memory_order_acquire);
    for (;;) {
        if (c < 0) return false;
        // A count of 0 means the block is already being freed by its last holder.
        assert(c != 0 && "drop of a block that has no holder left");
        if (c == 0) return false;
        if (count.compare_exchange_weak(c, c - 1, std::memory_order_acq_rel)) return c == 1;
    }
}

bool dropblock(void* payload) {
    if (!lastreference(payload)) return false;
    freeblock(payload);
    return true;
}

void* Reallocate(void* payload, size_t bytes) {
    if (!payload) return newblock(bytes);
    block_header* header = header_of(payload);
    if (header->count.load(std::memory_order_acquire) == 1) {
        size_t old = header->length;
        void* raw = std::realloc(header, sizeof(block_header) + bytes);
        if (!raw) exceptionjump();
        header = static_cast<block_header*>(raw);
        if (bytes > old) std::memset(reinterpret_cast<char*>(header + 1) + old, 0, bytes - old);
        header->length = bytes;
        return header + 1;
    }
    void* fresh = newblock(bytes);
    std::memcpy(fresh, payload, header->length < bytes ? header->length : bytes);
    return fresh;
}

uint32_t shapeflags(int32_t rank, uint32_t elements) {
    uint32_t flags = rank == 0 ? ISSCALAR : rank == 1 ? ISVECTOR : ISARRAY;
    if (rank > 0 && elements == 1) flags |= ISONEELEMENT;
    if (elements == 0) flags |= ISEMPTY;
    return flags;
}

uint32_t complexedrule(uint32_t flags, uint32_t elements) {
    if (elements > 1 && __builtin_popcount(flags & KINDBITS) >= 2) flags |= COMPLEXED;
    return flags;
}

uint32_t contentflags(const element* data, uint32_t count) {
    uint32_t flags = 0;
    for (uint32_t i = 0; i < count; i++) {
        uint32_t kind = data[i].kind;
        if (kind == SUBARRAY)
            flags |= STRUCTURED;
        else if (kind >= ASCII && kind <= OCTONION)
            flags |= kindbit(kind);
        else if (kind == FILEKIND)
            flags |= HASFILE;
    }
    return complexedrule(flags, count);
}

static space scalar_of(element e) {
    space s{};
    s.rank = 0;
    s.elements = 1;
    s.data_pointer = newelements(1);
    s.data_pointer[0] = e;
    s.flags = ISSCALAR | kindbit(e.kind);
    return s;
}

space makeinteger(int64_t value, uint16_t form) {
    element e{};
    e.kind = INTEGER;
    e.form = form;
    e.value.integer = value;
    return scalar_of(e);
}

space makereal(double value, uint16_t form) {
    element e{};
    e.kind = REAL;
    e.form = form;
    e.value.real = value;
    return scalar_of(e);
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
    s.data_pointer = newelements(n);
    s.bounds.high = static_cast<int32_t>(n - 1);
    s.flags = shapeflags(1, n);
    return s;
}

int16_t arraydepth(const element* data, uint32_t count) {
    int16_t deepest = 0;
    for (uint32_t i = 0; i < count; i++)
        // a cell's depth field holds no depth
        if (data[i].kind == SUBARRAY && data[i].value.subarray->rank >= 0 &&
            data[i].value.subarray->depth > deepest)
            deepest = data[i].value.subarray->depth;
    return static_cast<int16_t>(deepest + 1);
}

void finishvalue(space& s) {
    uint32_t keep = s.flags & ~(SHAPEBITS | KINDBITS | COMPLEXED | STRUCTURED | HASFILE);
    s.flags = keep | shapeflags(s.rank, s.elements) |
              (s.data_pointer ? contentflags(s.data_pointer, s.elements) : 0);
    if (s.rank > 0) s.depth = s.data_pointer ? arraydepth(s.data_pointer, s.elements) : 1;
}
