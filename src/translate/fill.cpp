// The translation driver: `fill`, the input routine, the state all rules
// share, emitting cells and the ends of a sentence.
#include "tavrin/fill.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>
#include <vector>

#include "tavrin/exception.h"
#include "tavrin/input.h"
#include "tavrin/instructions.h"
#include "tavrin/refderef.h"
#include "tavrin/symtab.h"
#include "literals.h"
#include "translator.h"

space* cursor;
space* pctop;
constinit return_frame returnstack[RETURNFRAMES]{};
uint16_t pcsp;
int64_t funcvars;
unsigned char varstack[VARSTACKSIZE];
uint16_t varsp;
int flag;
unsigned char tavrin_op;
scope* namescope;
bool translating;

// The text read instead of a stream, or the stream, and whether its end
// was delivered: the scanner asks again after the end, and must not read
// past the text.
static const unsigned char* string;
static FILE* source;
static bool ended;
// Whether a blank was delivered for the end of the input.
static bool endblank;
// The last two bytes delivered, for the runs of digits.
static int lastbyte, beforelast;
// A line typed at the Inspect prompt while stepping: it ends at its
// newline even after RUN switched stepping off.
static bool inspectline;

space* yylex(space* area, space* cur, scope* names);
void restartscanner(FILE* stream);

// The next byte of the text or stream, EOF at its end. A text ends at its
// NUL; in a stream a NUL stands apart as a blank does, so that the lines
// after it are still read.
static inline int nextsourcebyte(FILE* stream) {
    if (ended) return EOF;
    int c = string ? *string++ : inputbyte(stream);
    if (c == 0) c = string ? EOF : ' ';
    if (c == EOF) {
        ended = true;
        return EOF;
    }
    return c;
}

// The characters of numbers, the "|" of bit literals among them.
static bool isdigitbyte(int c) { return (c >= '0' && c <= '9') || c == '|'; }

// Bytes that may close a level of a vector literal, and those that may go
// on with the token that such a byte begins.
static bool closesalevel(int c) { return c == ')' || c == '>' || c == '}'; }
static bool goesonclosing(int c) {
    return c == '`' || c == '[' || c == ']' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
// A closing byte was given, and the scanner may not have decided yet what
// it closes.
static bool closing;

static bool isblankbyte(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// What a byte of a vector literal is to literalbytes, by the byte + 1 (EOF
// is -1): the end of the text or stream, a NUL, a blank, a byte that may
// close a level, or any other.
enum : unsigned char { OTHERBYTE, ENDBYTE, NULBYTE, BLANKBYTE, CLOSINGBYTE };
static constexpr auto literalbyte = [] {
    std::array<unsigned char, 257> kinds{};
    kinds[0] = ENDBYTE;
    kinds[1] = NULBYTE;
    for (unsigned char c : {' ', '\t', '\n', '\r'}) kinds[c + 1] = BLANKBYTE;
    for (unsigned char c : {')', '>', '}'}) kinds[c + 1] = CLOSINGBYTE;
    return kinds;
}();

// The bytes that scanelement may look at: each of two parts reads at most
// a sign, 18 digits, a point and the byte that ends it (the "i" after the
// first) or a 19th digit, at which it gives up.
constexpr long SCANNEDBYTES = 2 * (1 + 18 + 1 + 1);

// The digits of a number of simplenumber's forms at p, read in place: where
// the first byte it does not take is, or nullptr when its digits pass what
// simplenumber takes.
static inline const unsigned char* scanpart(const unsigned char* p, simplenumber& number) {
    simplenumber part;  // in registers while it is read
    int at = 0;
    for (; part.takes(at, p[at]); at++)
        if (part.digits > 18) return nullptr;
    number = part;
    return p + at;
}

// A number or a complex number of two parts, of simplenumber's forms and
// ended by a blank, read in place: its element and where the blank is, or
// nullptr for anything else (the byte loop then reads it). Digits that a
// double does not hold exactly take the plain reader's road.
static const unsigned char* scanelement(const unsigned char* start, element* e) {
    simplenumber number, imaginary;
    const unsigned char* p = scanpart(start, number);
    if (!p) return nullptr;
    if (isblankbyte(*p))
        return number.element(e) || (number.covered() && plainelement(reinterpret_cast<const char*>(start),
                                                                       static_cast<size_t>(p - start), e))
                   ? p
                   : nullptr;
    double parts[2];
    if (*p != 'i' || !(p = scanpart(p + 1, imaginary)) || !isblankbyte(*p) || !number.real(&parts[0]) ||
        !imaginary.real(&parts[1]))
        return nullptr;
    *e = element{};
    e->kind = COMPLEX;
    e->form = FORM_CARTESIAN;
    e->value.complex_[0] = parts[0];
    e->value.complex_[1] = parts[1];
    return p;
}

// Where literalbytes takes its bytes: the text, the stream's buffer in
// place, or a stream holding bytes given back (which come first, a byte at a
// time). `next` gives a byte or EOF and `giveback` returns the byte just
// taken; `ahead` shows the bytes to come in place when SCANNEDBYTES of them
// are there, and `skipto` takes them up to a point; `keep` leaves the
// source after the bytes taken: before elements are appended (one that
// fails unwinds from there) and at the end.
struct textsource {
    const unsigned char* at = string;  // kept in a register: the buffer's bytes may alias it
    int next() { return *at++; }
    void giveback(char) { at--; }
    const unsigned char* ahead() const { return at; }  // its NUL ends a number
    void skipto(const unsigned char* p) { at = p; }
    void keep() const { string = at; }
};

struct buffersource {
    FILE* stream;
    readahead window = bufferedbytes(stream);
    int next() { return window.next < window.end ? *window.next++ : refill(); }
    // The buffer is spent: getc fills it again and delivers its first byte,
    // which stays in it for giveback.
    int refill() {
        delivered(stream, window.next);
        int c = getc_unlocked(stream);
        window = bufferedbytes(stream);
        return c;
    }
    void giveback(char) { window.next--; }
    const unsigned char* ahead() const { return window.end - window.next >= SCANNEDBYTES ? window.next : nullptr; }
    void skipto(const unsigned char* p) { window.next = p; }
    void keep() const { delivered(stream, window.next); }
};

struct givensource {
    FILE* stream;
    int next() const { return inputbyte(stream); }
    void giveback(char c) const { unreadbytes(stream, &c, 1); }
    const unsigned char* ahead() const { return nullptr; }
    void skipto(const unsigned char*) const {}
    void keep() const {}
};

// The elements read, appended a batch at a time. The batch is not cleared:
// the scanner asks again after every token the literal's loop gives it. An
// element is read into its slot, which `taken` adds: one built aside and
// copied in stalls on the copy.
template <class Source> struct elementbatch {
    explicit elementbatch(Source& from) : source(from) {}
    Source& source;
    element held[64];
    uint32_t count = 0;
    element* slot() { return &held[count]; }
    void taken() {
        if (++count == std::size(held)) append();
    }
    void append() {
        source.keep();
        if (count == 0) return;
        vectorelements(held, count);
        count = 0;
    }
};

// The bytes of a vector literal from a token's start: each number of the
// plain forms ended by a blank goes into the literal at once, as the
// scanner's rules would put it there, and so do the blanks. The first
// other token comes into the buffer with what ends it, for the scanner;
// none goes past a byte that may close a level. The bytes given.
template <class Source> static int literalbytes(Source source, char* buffer, int size) {
    constexpr bool Text = std::is_same_v<Source, textsource>;
    int n = 0;  // the bytes given: the token under way
    simplenumber number;
    elementbatch<Source> batch(source);
    while (n < size) {
        if (n == 0)
            if (const unsigned char* at = source.ahead()) {
                if (const unsigned char* blank = scanelement(at, batch.slot())) {
                    batch.taken();
                    source.skipto(blank + 1);
                    continue;
                }
            }
        int c = source.next();
        unsigned char kind = literalbyte[c + 1];
        if (kind == OTHERBYTE) {
            number.take(n, static_cast<unsigned char>(c));
            buffer[n++] = static_cast<char>(c);
            continue;
        }
        if (kind == ENDBYTE || (kind == NULBYTE && Text)) {  // as nextsourcebyte ends
            ended = true;
            break;
        }
        if (kind == CLOSINGBYTE) {
            if (n > 0) {
                source.giveback(static_cast<char>(c));
                break;
            }
            buffer[n++] = static_cast<char>(c);
            closing = true;
            break;
        }
        buffer[n++] = kind == NULBYTE ? ' ' : static_cast<char>(c);  // a stream's NUL stands apart as a blank
        auto length = static_cast<size_t>(n - 1);  // the token before the blank
        if (length > 0) {
            if (!number.element(batch.slot()) && !plainelement(buffer, length, batch.slot())) {
                // a quote and the blank after it may begin the character element of the blank
                closing = buffer[length - 1] == '\'';
                break;
            }
            batch.taken();
        }
        n = 0;
        number = simplenumber{};
    }
    batch.append();
    if (n > 0) {
        beforelast = n > 1 ? static_cast<unsigned char>(buffer[n - 2]) : lastbyte;
        lastbyte = static_cast<unsigned char>(buffer[n - 1]);
    }
    return n;
}

// The end of the input ends a word as a blank does: a word's rule looks at
// the character after it, which the end is not. So the end comes as one
// blank first, after a last character that is none, where a blank would
// end what is being read (not inside a string, a comment or a quoted name).
static int endofsource() {
    if (endblank || lastbyte == EOF || isblankbyte(lastbyte) || !blankendstoken()) return EOF;
    endblank = true;
    return ' ';
}

// A byte at a time, so that nothing beyond the deciding character is taken
// from a stream that others read too. Within a run of digits, though, the
// scanner reads on in any case (no sentence ends between two digits or right
// after them), so the rest of the run comes at once: a long number is then
// not scanned again for every digit. Nor does a sentence end inside a
// vector literal before the byte that closes its level: there the bytes of
// a source file or a text come at once (the console's are still its own),
// and its plain numbers are read as they come. The bytes after a closing
// one come one at a time again until one that its token cannot take, since
// the level it closes may be the outermost.
int sourcebytes(FILE* stream, char* buffer, int size, bool inliteral) {
    if (inliteral && !closing && (string || stream != stdin) && isblankbyte(lastbyte))
        return ended     ? 0
               : string  ? literalbytes(textsource{}, buffer, size)
               : holding ? literalbytes(givensource{stream}, buffer, size)
                         : literalbytes(buffersource{stream}, buffer, size);
    int n = 0;
    do {
        int c = nextsourcebyte(stream);
        if (c == EOF) c = endofsource();
        if (c == EOF) break;
        buffer[n++] = static_cast<char>(c);
        beforelast = lastbyte;
        lastbyte = c;
        if (closesalevel(c))
            closing = true;
        else if (!goesonclosing(c))
            closing = false;
    } while (n < size && isdigitbyte(lastbyte) && isdigitbyte(beforelast));
    return n;
}

size_t sourcebytesleft() {
    if (ended) return 0;
    if (string) return std::strlen(reinterpret_cast<const char*>(string));
    struct stat file;
    if (fstat(fileno(source), &file) != 0 || !S_ISREG(file.st_mode)) return 0;
    off_t at = ftello(source);
    return at >= 0 && at < file.st_size ? static_cast<size_t>(file.st_size - at) : 0;
}

bool emit(space cell) {
    if (cursor >= pctop) {
        exception(807, nullptr, &cell);
        dereferencepoint(&cell);
        return false;
    }
    *cursor++ = cell;
    return true;
}

space* lastcell() {
    if (cursor > returnstack[pcsp - 1].start || pcsp > 1) return cursor - 1;
    return nullptr;
}

bool indefinition() { return pcsp > 1; }

void markdefinition(uint32_t mark) {
    if (indefinition()) (returnstack[pcsp - 1].start - 1)->flags |= mark;
}

void needlocaltable() {
    if (namescope != returnstack[pcsp - 1].scope) return;
    symbol* table = makesmallhashtab();
    namescope = pushtable(namescope, table);
    drop(table);  // the record holds its own reference
}

void leavescopes(scope* target) {
    while (namescope != target) {
        scope* outer = popsymtabs(namescope);
        if (outer == namescope && namescope->count < 0) break;
        namescope = outer;
    }
}

static space* endcell() {
    *cursor = space{};
    return cursor;
}

void leaveunread(const char* bytes, size_t count) {
    if (endblank && count > 0) count--;  // the blank that stood for the end
    if (count == 0) return;
    if (string) {
        string = (ended ? string - 1 : string) - count;
        ended = false;
    } else {
        unreadbytes(source, bytes, count);
    }
}

space* endsentence(const char* text) {
    closeopendefinitions(text);
    return endcell();
}

space* endofinput() {
    finishpendingname();
    dropliteral();
    closeopendefinitions("");
    tavrin_op = 1;
    oper("", ENDPROCESS);
    return endcell();
}

space* newline() {
    if (flag == 1) return endsentence("\n");
    if (inspectline) {
        // RUN left nothing of the line to run.
        if (!stepping) return endsentence("\n");
        // The ENDPROCESS ends the inspection, so it belongs to the program
        // area, not to a definition the line left open.
        closeopendefinitions("\n");
        emit(operatorcell("\n", ENDPROCESS));
        return endsentence("\n");
    }
    return nullptr;
}

bool readingline() { return inspectline; }

static bool refused;  // the sentence is read to its end and not run

// ------------------------------------------------------ refused literals
// The refused literals of a file's sentence, each with its cell (the
// outermost definition's, for one inside a definition) and its message;
// and the message of the literal being read, until it is written.
struct lostliteral {
    space* cell;
    int code;
};
static std::vector<lostliteral> lost;
static int lostcode;

static bool readingfile() { return !string && source != stdin; }

void refuseliteral(int code) {
    refused = true;
    if (readingfile())
        lostcode = code;
    else if (code)
        exception(code, nullptr, nullptr);
}

bool emitrefused(space literal) {
    space* at = indefinition() ? returnstack[1].pc : cursor;
    if (!emit(literal)) return false;
    if (readingfile()) lost.push_back({at, lostcode});
    lostcode = 0;
    return true;
}

static bool valuecell(const space& cell) { return cell.rank >= 0 || cell.rank == RANK_FUNCTION; }

static bool operatorcell(const space& cell, uint16_t opcode) {
    return cell.rank == RANK_OPERATOR && cell.opcode == opcode;
}

// How many cells from `cell` make one value as the writers write it: a
// value, an OPERATOR function, or a file value written as its OPEN (the
// name and what was saved, then SAVED OPEN or CLOSED OPEN); 0 for anything
// else.
static long valuecells(const space* cell, const space* end) {
    long left = end - cell;
    if (left < 1 || !valuecell(cell[0])) return 0;
    if (left >= 2 && cell[0].rank == RANK_FUNCTION && operatorcell(cell[1], OPERATOR)) return 2;
    bool open = left >= 3 && valuecell(cell[1]) && operatorcell(cell[2], OPEN) &&
                (cell[2].second & (SAVEDOPEN | CLOSEDOPEN));
    return open ? 3 : 1;
}

// The name a value is set to: `@name SET` after it.
static bool setsname(const space* cell, const space* end) {
    return end - cell >= 2 && cell[0].rank == RANK_ADDRESS && operatorcell(cell[1], SET);
}

// One value of a sentence of values: its cells, and the name that it is set
// to after them, if any.
struct valuegroup {
    space* cell;
    long cells;
    bool named;
};

static bool holds(const valuegroup& g, const space* cell) {
    return cell >= g.cell && cell < g.cell + g.cells;
}

// The values of a sentence that holds values alone, each perhaps set to a
// name; none for any other sentence.
static std::vector<valuegroup> valuesandnames(space* cell, space* end) {
    std::vector<valuegroup> groups;
    while (cell < end) {
        long n = valuecells(cell, end);
        if (n == 0) return {};
        bool named = setsname(cell + n, end);
        groups.push_back({cell, n, named});
        cell += n + (named ? 2 : 0);
    }
    return groups;
}

// Drops the cells from `from` up to `to`, moving the rest down; returns
// the new end cell.
static space* dropcells(space* from, space* to, space* end) {
    for (space* cell = from; cell < to; cell++) dereferencepoint(cell);
    std::memmove(static_cast<void*>(from), to, static_cast<size_t>(end - to + 1) * sizeof(space));
    return end - (to - from);
}

// A file's sentence that its refused literals would refuse: one of values
// and names keeps the rest, each value that holds a refused literal going
// with the name it is set to, once reported, naming the name; any other is
// refused whole, with a report for each literal. Gives the end cell of what
// runs, or none.
static space* keptfromfile(space* area, space* end) {
    if (lostcode) exception(lostcode, nullptr, nullptr);  // a literal left open
    std::vector<valuegroup> groups;
    if (lostcode == 0 && !lost.empty()) groups = valuesandnames(area, end);
    std::vector<valuegroup> gone;  // in the order of the sentence
    for (const lostliteral& l : lost) {
        auto holder =
            std::find_if(groups.begin(), groups.end(), [&](const valuegroup& g) { return holds(g, l.cell); });
        if (holder == groups.end()) {
            gone.clear();
            break;
        }
        if (gone.empty() || gone.back().cell != holder->cell) gone.push_back(*holder);
    }
    if (gone.empty()) {
        for (const lostliteral& l : lost)
            if (l.code) exception(l.code, nullptr, nullptr);
        return nullptr;
    }
    for (const valuegroup& g : gone) {
        int code = 0;
        for (const lostliteral& l : lost)
            if (holds(g, l.cell) && !code) code = l.code;
        if (code) exception(code, nullptr, g.named ? g.cell + g.cells : nullptr);
    }
    for (auto g = gone.rbegin(); g != gone.rend(); ++g)
        end = dropcells(g->cell, g->cell + g->cells + (g->named ? 2 : 0), end);
    return end;
}

// An unwinding abandons the translation: what the translator still holds
// is released, and the cells already in the program area are ended so that
// the caller can release them.
static void abandon() {
    resetnames();
    dropliteral();
    abandondefinitions();
    leavescopes(returnstack[0].scope);
    endcell();
}

int fill(space* area, scope* names, [[maybe_unused]] space* quads, FILE* stream,
         const char** text, int mode) {
    restartscanner(stream);
    string = text ? reinterpret_cast<const unsigned char*>(*text) : nullptr;
    source = stream ? stream : stdin;
    ended = endblank = false;
    lastbyte = beforelast = EOF;
    closing = false;
    refused = false;
    lost.clear();
    lostcode = 0;
    flag = mode;
    inspectline = mode == 2 && stepping;
    funcvars = 0;
    pctop = area + PROGRAMCELLS;
    returnstack[0] = return_frame{area, pctop, 0, names, area, false};
    pcsp = 1;
    varsp = 0;
    varstack[0] = 0;
    namescope = names;
    cursor = area;
    int result = 0;
    translating = true;
    try {
        space* end = yylex(area, area, names);
        resetnames();
        leavescopes(names);
        if (refused) end = readingfile() ? keptfromfile(area, end) : nullptr;
        result = end ? static_cast<int>(end - area) + 1 : 0;
    } catch (const unwinding&) {
        abandon();
    } catch (const std::bad_alloc&) {
        exception(27, nullptr, nullptr);
        abandon();
    }
    translating = false;
    if (text) *text = reinterpret_cast<const char*>(string);
    return result;
}
