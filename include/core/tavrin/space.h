// The value model: spaces, elements and reference-counted blocks.
//
// Every value, stack entry, compiled cell and function head is a `space`;
// the data live in counted heap blocks that the spaces point at.
#pragma once

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---------------------------------------------------------------- flag word
enum : uint32_t {
    ISVARIABLE = 0x1,
    ISLOCAL = 0x2,
    ISADDRESS = 0x4,
    ISFUNCTION = 0x8,
    ISOPERATOR = 0x10,
    INOUT = 0x20,
    COMPLEXED = 0x40,
    STRUCTURED = 0x80,
    HASASCII = 0x100,
    HASUNICODE = 0x200,
    HASINTEGER = 0x400,
    HASREAL = 0x800,
    HASCOMPLEX = 0x1000,
    HASQUATERNION = 0x2000,
    HASOCTONION = 0x4000,
    HASFUNCTION = 0x8000,
    ISSCALAR = 0x10000,
    ISONEELEMENT = 0x20000,
    ISVECTOR = 0x40000,
    ISARRAY = 0x80000,
    ISSTRUCTURE = 0x100000,
    ISEMPTY = 0x200000,
    HASFILE = 0x400000,
    ISPROBABLE = 0x800000,
    SAMERANK = 0x1000000,
    LEFTSCALAR = 0x2000000,
    YESANDNO = 0x8000000,  // a conditional cell guarded by IF_YES and IF_NO
    CONDITIONAL = 0x10000000,
    YES = 0x20000000,
    GLOBAL = 0x40000000,
    GLOBALCHANGE = 0x80000000,
};

// Masks used throughout.
constexpr uint32_t KINDBITS = 0x7F00;          // HASASCII .. HASOCTONION
constexpr uint32_t OWNSBLOCKS = STRUCTURED | HASOCTONION;  // elements own blocks
constexpr uint32_t MIXED = COMPLEXED | STRUCTURED;         // per-element loops
constexpr uint32_t SCALARLIKE = ISSCALAR | ISONEELEMENT;
constexpr uint32_t SHAPEBITS = ISSCALAR | ISONEELEMENT | ISVECTOR | ISARRAY | ISEMPTY;

// ------------------------------------------------------------ element kinds
enum : uint32_t {
    NOKIND = 0,
    SUBARRAY = 1,
    ASCII = 2,
    UNICODE = 3,
    INTEGER = 4,
    REAL = 5,
    COMPLEX = 6,
    QUATERNION = 7,
    OCTONION = 8,
    CONTINUATION = 9,
    FILLER = 10,
    FILEKIND = 11,
    LASTKIND = FILEKIND,  // the kinds run from NOKIND to here
};

// The HAS bit of element kind k (2 to 8).
constexpr uint32_t kindbit(uint32_t kind) { return HASASCII << (kind - ASCII); }

// Integers stay integers within this magnitude; a result beyond it is a real.
constexpr int64_t INTEGER_LIMIT = 2147483647;

// Values nest at most MAXDEPTH levels deep (`levels`), as far as every walk
// over nested values goes; what would nest a value deeper is refused with
// TOODEEP where it would be made.
constexpr int16_t MAXDEPTH = 512;
constexpr int TOODEEP = 1103;

// -------------------------------------------------------------------- forms
enum : uint16_t {
    FORM_BOOLEAN = 1,
    FORM_LOGICAL = 2,
    FORM_BINARY = 4,
    FORM_NUMBER = 8,
    FORM_CARTESIAN = 16,
    FORM_POLAR = 64,
    FORM_DATE = 512,
    FORM_FUNCTIONCODE = 4096,  // constants the translator writes for circular and power words
};

// Whether a value of this form shows in polar form: FORM_POLAR, also together
// with FORM_NUMBER (72, what POLAR gives a value of form 8).
constexpr bool is_polar_tag(uint16_t form) { return (form & FORM_POLAR) != 0; }

// --------------------------------------------------------------- attributes
enum : uint16_t {
    DRAWN = 0x1,
    DEGREES = 0x20,
    RMARK = 0x100,
    NAMED = 0x4000,
    SILENT = 0x8000,
};

// --------------------------------------------------------------- cell kinds
// A negative rank marks a compiled cell.
enum : int32_t {
    RANK_END = -10,
    RANK_LOCALVARIABLE = -9,
    RANK_LOCALADDRESS = -8,
    RANK_ADDRESS = -7,
    RANK_OPERATOR = -6,
    RANK_FUNCTION = -5,
    RANK_VARIABLE = -4,
    RANK_LABEL = -3,
    RANK_UNUSED = -2,
    RANK_INVALID = -1,
    RANK_SCALAR = 0,
    RANK_ARRAY = 1,
};

// Names of the ranks -10 to 1, indexed by rank + 10.
extern const char* const Ranks[12];

// Scope codes of name cells.
enum : uint16_t { SCOPE_SGIG = 265, SCOPE_SAIG = 266, SCOPE_SAIL = 267, SCOPE_SLIL = 268 };

struct space;
struct element;

// The stream of a file element: a counted block shared by the copies of the
// element. CLOSE closes it and clears the handle; otherwise the last holder
// to let it go closes it.
struct filestream {
    FILE* handle;
};

// ------------------------------------------------------------------ element
// One data element; the same size as a space. A quaternion's four
// components begin in the name's place, so a quaternion carries no name.
struct element {
    uint32_t kind;
    uint16_t form;
    uint16_t attributes;
    union {
        struct {
            char* name;  // counted string, shown instead of the value when NAMED
            union {
                unsigned char ascii;
                uint16_t unicode;
                int64_t integer;
                double real;
                double complex_[2];   // real, imaginary
                double* octonion;     // payload block of eight doubles
                space* subarray;      // holder block: one space
                struct {
                    filestream* stream;  // counted stream object
                    char* reserved;      // counted pointer that no builder sets
                    space* saved;        // holder with the operand saved by OPEN
                } file;
            } value;
        };
        double quaternion[4];
    };
};

// -------------------------------------------------------------------- space
struct space {
    int32_t rank;    // axes of a value; the cell kind when negative
    uint32_t flags;  // the flag word; 0 ends a cell list
    union {
        element* shape_pointer;  // values: the shape block
        char* text;              // cells: name, source word or keyword (counted string)
    };
    union {
        int16_t depth;      // values: nesting depth
        int16_t arguments;  // FUNCTION cells
        uint16_t opcode;    // OPERATOR cells
    };
    union {
        uint16_t locals;      // FUNCTION cells: number of local variables
        uint16_t second;      // OPERATOR cells: second code
        uint16_t scope_code;  // VARIABLE and ADDRESS cells
    };
    union {
        uint32_t elements;  // values: element count
        uint32_t third;     // OPERATOR cells: third code
    };
    union {
        void* link;                         // cells: counted block the cell owns
        struct { int32_t low, high; } bounds;  // values: nothing reads them
    };
    union {
        element* data_pointer;  // values: the data block
        space* code;            // FUNCTION cells: the code table
        space* bound;           // VARIABLE, ADDRESS, LABEL: the bound value space
    };
};

static_assert(sizeof(element) == 40, "an element is 40 bytes");
static_assert(sizeof(space) == sizeof(element), "a space and an element have one size");
static_assert(offsetof(space, shape_pointer) == offsetof(element, name),
              "a space in an element position shows its text as the name");

// Read a space that stands in an element position, and back.
inline space* as_space(element* e) { return reinterpret_cast<space*>(e); }
inline element* as_element(space* s) { return reinterpret_cast<element*>(s); }

// The constant that a word written with one operand puts beside it (the
// function code of SIN, the exponent of SQRT, the base of POW2): its
// element is silent, which no value the user can see is.
inline bool hiddenconstant(const element& e) { return e.attributes & SILENT; }
// A scalar that is such a constant, as the translator writes it as a cell of
// its own before its word's instruction.
inline bool hiddenconstant(const space& s) {
    return s.rank == 0 && s.data_pointer && hiddenconstant(s.data_pointer[0]);
}

// The elements a value holds: a scalar one, a value without a data block
// (an empty, the empty of a scalar) none, and a cell none.
inline uint32_t elementcount(const space& s) {
    if (s.rank < 0 || !s.data_pointer) return 0;
    return s.rank == 0 ? 1 : s.elements;
}

// ------------------------------------------------------------------- blocks
// Every shared heap object is a block: a signed 64-bit count ahead of its
// payload. New blocks start at 1; a negative count is permanent.
struct block_header {
    std::atomic<int64_t> count;
    uint64_t length;  // payload bytes, for Reallocate of a shared block
};
static_assert(sizeof(block_header) == 16, "payloads stay 16-byte aligned");

inline block_header* header_of(const void* payload) {
    return reinterpret_cast<block_header*>(const_cast<char*>(static_cast<const char*>(payload)) -
                                           sizeof(block_header));
}

// A new block of the given payload size with count 1, zero-filled. Reports 27
// and unwinds when storage runs out.
void* newblock(size_t bytes);
// The same, but returns nullptr instead of unwinding (start-up, worker threads).
void* trynewblock(size_t bytes);

element* newelements(size_t count);  // data or shape block
// A data block that is not zeroed, for a caller that writes every element
// before anything can read or release the block (also when it fails).
element* newelementsraw(size_t count);
space* newholder();                  // one space
double* newoctonion();               // eight doubles
space* newcode(size_t cells);        // code table of cells

// The reference count of a block (referencecount: one that is there); a
// null payload reads 0.
inline int64_t referencecount(const void* payload) {
    return header_of(payload)->count.load(std::memory_order_acquire);
}
inline int64_t blockcount(const void* payload) { return payload ? referencecount(payload) : 0; }
void makepermanent(void* payload);
void setcount(void* payload, int64_t count);

// take: one more reference (negative counts are left alone). Whoever takes
// one holds one already, so the count cannot fall to 0 meanwhile, and a
// permanent block's stays as it is: no exchange is needed.
inline void take(void* payload) {
    if (!payload) return;
    auto& count = header_of(payload)->count;
    if (count.load(std::memory_order_relaxed) >= 0) count.fetch_add(1, std::memory_order_acq_rel);
}
// One reference less, telling whether it was the last: the caller then
// releases what the block owns and frees it with freeblock.
inline bool lastreference(void* payload) {
    auto& count = header_of(payload)->count;
    int64_t c = count.load(std::memory_order_acquire);
    // the only holder: nobody else can take a reference to race with
    if (c == 1) {
        count.store(0, std::memory_order_relaxed);
        return true;
    }
    for (;;) {
        if (c < 0) return false;
        // A count of 0 means the block is already being freed by its last holder.
        assert(c != 0 && "drop of a block that has no holder left");
        if (c == 0) return false;
        if (count.compare_exchange_weak(c, c - 1, std::memory_order_acq_rel)) return c == 1;
    }
}
void freeblock(void* payload);
// drop: one reference less; frees the block and clears the field at 0.
// A drop that does not free leaves the field as it was. A block whose count
// is already 0 is never freed a second time.
inline bool dropblock(void* payload) {  // true when the block was freed
    if (!lastreference(payload)) return false;
    freeblock(payload);
    return true;
}
template <class T> inline void drop(T*& field) {
    if (field && dropblock(field)) field = nullptr;
}

// Resize a payload to at least `bytes`, keeping the contents: in place when
// the block is owned alone, otherwise into a new block (the old one is left).
void* Reallocate(void* payload, size_t bytes);
// The same, leaving what it grows by as it comes, for a caller that writes it.
void* Reallocateraw(void* payload, size_t bytes);
// Reallocateraw for a caller that may go on to fill up to `most` bytes: a
// block owned alone that becomes or grows large may take a cached mapping
// of a larger class, within `most`, whose whole payload is then its length.
void* Reallocaterawupto(void* payload, size_t bytes, size_t most);

// Blocks of LARGEBLOCK bytes or more, header included, are mapped on their
// own; a freed one is cached for the next request of its size class, within
// a bound on the cached bytes (an eighth of the memory by default). A failed
// allocation empties the cache and tries again.
constexpr size_t LARGEBLOCK = size_t{1} << 20;
struct blockcachefigures {
    int blocks;    // freed blocks held for reuse
    size_t bytes;  // their mappings' bytes
    size_t limit;  // the bound on bytes
};
blockcachefigures blockcache();
// A new bound; the cache is emptied.
void setblockcachelimit(size_t bytes);
// Gives every cached block back to the system, and the spare blocks of one
// element that this thread keeps.
void releaseblockcache();
// A block larger than this many bytes is refused as the system refuses one;
// there is no bound unless one is set (the fuzzing harness sets one, so
// that no input may ask for more work than it can do in a moment).
void setblocklimit(size_t bytes);

// Live-block accounting for leak tests.
int64_t liveblocks();

// --------------------------------------------------------- value helpers
// Set ISSCALAR/ISVECTOR/ISARRAY/ISONEELEMENT/ISEMPTY from rank and elements.
uint32_t shapeflags(int32_t rank, uint32_t elements);
// What one element of that kind sets among the kind bits, STRUCTURED and
// HASFILE.
inline uint32_t elementflag(uint32_t kind) {
    if (kind == SUBARRAY) return STRUCTURED;
    if (kind >= ASCII && kind <= OCTONION) return kindbit(kind);
    return kind == FILEKIND ? HASFILE : 0u;
}
// The kind bits, STRUCTURED and HASFILE of count elements, and COMPLEXED
// when more than one element holds two or more kinds.
uint32_t contentflags(const element* data, uint32_t count);
// The flags with COMPLEXED when the value has more than one element and two
// or more of the kinds that `kinds` names: by default the seven kind bits,
// with NESTEDKINDS a subarray too, where a value counts wrapped arrays as a
// kind of their own.
constexpr uint32_t NESTEDKINDS = KINDBITS | STRUCTURED;
constexpr uint32_t complexedrule(uint32_t flags, uint32_t elements, uint32_t kinds = KINDBITS) {
    uint32_t held = flags & kinds;
    return elements > 1 && (held & (held - 1)) != 0 ? flags | COMPLEXED : flags;
}

// A new scalar of one element (kind, form set; attributes 0, no name).
space makeinteger(int64_t value, uint16_t form = FORM_NUMBER);
space makereal(double value, uint16_t form = FORM_NUMBER);
// A new empty vector: rank 1, ISVECTOR|ISEMPTY, shape block {0}, no data.
space emptyvector();
// A new vector of n elements with its shape block; the data block is zeroed
// (kind 0) for the caller to fill, then finished with finishvalue.
space newvector(uint32_t n);
// A new shape block of `rank` integer axes, all 0.
inline element* newshape(int32_t rank) {
    element* shape = newelements(static_cast<size_t>(rank));
    for (int32_t k = 0; k < rank; k++) {
        shape[k].kind = INTEGER;
        shape[k].form = FORM_NUMBER;
    }
    return shape;
}

// One more than the levels of the deepest subarray among count elements (1
// for none).
int16_t arraydepth(const element* data, uint32_t count);
// What a value's elements decide of its flags: their kinds, whether two or
// more meet, whether any is a subarray.
constexpr uint32_t PRODUCEDBITS = COMPLEXED | KINDBITS | HASFILE | STRUCTURED;
// The enclosed scalar that a vector literal writes has depth 0 around its
// subarray, while ENCLOSE, ATOM and FIRST count the subarray's depth.
inline bool literalscalar(const space& s) {
    return s.rank == 0 && s.depth == 0 && (s.flags & STRUCTURED);
}
// The levels a value nests: its depth, and for an enclosed literal, whose
// depth is 0, one more than the levels of what it holds. It is the one count
// of nesting: the depth of a value made of others counts their levels, every
// word that makes a level refuses what would pass MAXDEPTH, and so does the
// reader.
inline int levels(const space& s) {
    int held = 0;
    const space* v = &s;
    for (; literalscalar(*v) && v->data_pointer && v->data_pointer[0].kind == SUBARRAY; held++)
        v = v->data_pointer[0].value.subarray;
    return v->depth + held;
}
// The depth of a value of that rank whose elements gave `produced`, the
// deepest of its subarrays `deepest` deep: none leave it simple; the
// enclosed scalar of a vector literal stays at 0.
inline int16_t produceddepth(int32_t rank, bool literal, uint32_t produced, uint32_t deepest) {
    if (!(produced & STRUCTURED)) return rank > 0 ? 1 : 0;
    return literal ? 0 : static_cast<int16_t>(deepest + 1);
}
// The depth a value takes from the elements it holds, whatever depth it had
// before: 0 for a simple scalar, 1 for a simple or empty array, one more
// than the deepest subarray otherwise. Structural results decide their depth
// here, so that an enclosed scalar or an atom copied into an array counts
// what it encloses. Only the first `count` elements are looked at: a value
// whose other elements repeat them needs no more.
int16_t heldepth(int32_t rank, const element* data, uint32_t count);
inline int16_t heldepth(const space& s) {
    return heldepth(s.rank, s.data_pointer, elementcount(s));
}
// Sets the shape and content flags and the depth of a value built element
// by element.
void finishvalue(space& s);
// Whether the value nests as deep as values may, so that no holder may take
// it.
inline bool fullydeep(const space& v) { return v.rank >= 0 && levels(v) >= MAXDEPTH; }
