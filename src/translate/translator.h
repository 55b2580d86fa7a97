// The translator's shared state and the actions that its scanner rules call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tavrin/space.h"

struct scope;
struct symbol;

// One open area: frame 0 is the program area given to `fill`, every further
// frame the body of an open definition. No member has an initialiser of its
// own, so that the stack of frames stays in zeroed storage: a table of
// frames with one is written at start-up, page by page.
struct return_frame {
    space* pc;            // the enclosing cursor: where the definition's FUNCTION cell goes
    space* pctop;         // the enclosing limit
    int64_t funcvars;     // the enclosing definition's local variables
    struct scope* scope;  // the scope in effect when the header was read
    space* start;         // the first cell of this frame's area
    bool refused;         // a definition whose header was refused: read, then dropped
};

constexpr int RETURNFRAMES = 16584;  // frame 0 and at most 16,583 open definitions
constexpr int VARSTACKSIZE = 512;

extern space* cursor;
extern space* pctop;
extern return_frame returnstack[RETURNFRAMES];
extern uint16_t pcsp;
extern int64_t funcvars;
extern unsigned char varstack[VARSTACKSIZE];
extern uint16_t varsp;
extern int flag;
extern unsigned char tavrin_op;
extern scope* namescope;  // the scope that names are resolved in now
extern bool translating;  // a translation is in progress: its scanner is busy

// The start conditions of the scanner, in its order.
enum startcondition {
    IN_INITIAL,
    IN_ADDRESS,
    IN_VECTOR,
    IN_INDEX,
    IN_INNERINDEX,
    IN_STRING,
    IN_COMMENT,
    IN_MODIFIER,
    IN_NAME,
    IN_ADDRESSNAME,
};
void enter(startcondition condition);
// Copies text to the scanner's echo stream, where its default rule copies
// what starts nothing.
void echo(const char* text, size_t length);
// Whether a blank would end what the scanner is reading now: not inside a
// string, a comment, an inner index list, after the at sign or while a
// quoted name is read byte by byte.
bool blankendstoken();

// ----------------------------------------------------------------- driver
// Fills the scanner's buffer with at most size bytes of the text or stream
// being translated; 0 at its end. inliteral: the scanner reads a vector
// literal.
int sourcebytes(FILE* stream, char* buffer, int size, bool inliteral);
// The bytes that the text or the regular file being translated has not
// given the scanner yet; 0 when the stream's size is not known.
size_t sourcebytesleft();
// Writes the cell at the cursor and moves on; when the area is full it
// reports 807, releases the cell and returns false.
bool emit(space cell);
// The cell written last in the area being written (inside a definition the
// header copy before its first body cell), or none.
space* lastcell();
bool indefinition();
// ORs a mark into the innermost open definition.
void markdefinition(uint32_t mark);
// Pushes a local table for names that need one, unless this area has one.
void needlocaltable();
// Leaves every scope pushed since target was the scope of names.
void leavescopes(scope* target);
// The record as a cell's link, with the reference the cell holds; a record
// without a table takes the table at its boundary.
scope* linkscope(scope* record);
// The literal being read is refused with that message (0: reported already,
// as storage that ran out is). Its sentence is refused, but a file's
// sentence that holds nothing but values and the names they are set to
// (what SAVE, DUMPSTACK and REMEMBER write) loses that value alone, with the
// name it is set to, and the message names the name (fill).
void refuseliteral(int code);
// Writes a refused literal, read to its end, as emit does.
bool emitrefused(space literal);
// The bytes that the scanner read beyond a sentence's end mark: they are
// left for the next translation of the same text or stream.
void leaveunread(const char* bytes, size_t count);
// The sentence ends: open definitions are finished by force, then END.
space* endsentence(const char* text);
space* endofinput();
// A newline in the initial condition: a sentence end in mode 1, and in mode
// 2 while stepping; otherwise nothing (null).
space* newline();
// Whether the translation reads one line at the Inspect prompt.
bool readingline();

// ------------------------------------------------------------- vocabulary
// The user symbol of that name visible from the scope of names, or none.
symbol* visiblesymbol(const char* text);
// The user symbol that takes the place of a word of that spelling: a local
// of the text being translated (the tables pushed since the translation
// began), a global name that the text set before it, or a name that holds a
// value (wordtaker); none otherwise.
symbol* wordsymbol(const char* text);
// Writes an instruction word: a reference to the user symbol that takes its
// place (wordsymbol), or the OPERATOR cell. Returns 1 for an OPERATOR cell.
// The cell's source word is word when given, else the text.
int oper(const char* text, uint16_t opcode, uint16_t second = 0, const char* word = nullptr);
// An OPERATOR cell of the given source word, not looked up.
space operatorcell(const char* word, uint16_t opcode, uint16_t second = 0);
void word(const char* text, uint16_t opcode, uint16_t second = 0, uint32_t mark = 0);
// OPEN's second code for the text of one of its words: "LSB" first, and
// "SAVED" or "CLOSED" before "OPEN".
uint16_t openform(const char* text);
// A word of the vocabulary spelt as its instruction's name.
void namedword(const char* text, uint32_t mark = 0);
void assignword(const char* text, uint16_t opcode);
void circularword(const char* text, int64_t code);
void powerword(const char* text, double exponent);
void rootword(const char* text);
void yieldtoword(const char* text);
void modifierword(const char* text, uint16_t opcode);
void prefixword(const char* text, uint16_t opcode);
void runword(const char* text);
void breakword(const char* text);
// WRAP and REFLECT, then what follows them in the modifier condition.
void maskmodifier(const char* text, uint16_t modifier);
void modifiedmask();
void modifiermismatch();
void builtinmark();

// ------------------------------------------------------------ definitions
void header(const char* text, int arguments);
void argsheader(const char* text);
void varsheader(const char* text, int arguments);
void argsvarsheader(const char* text);
void closedefinition(const char* text);
// Finishes what is left open at the end of a translation.
void closeopendefinitions(const char* text);
void abandondefinitions();

// --------------------------------------------------------------- literals
void integerliteral(const char* text, size_t length);
void realliteral(const char* text, size_t length);
void cartesianliteral(const char* text, uint32_t kind);
void polarliteral(const char* text, uint32_t kind);
void bitliteral(const char* text);
void bitcharacter(const char* text);

// Strings and vector literals (the value under construction).
void startstring();
// A character of a string, or a character element of a vector.
void stringcharacter(unsigned char c);
void stringbitcharacter(const char* text);
void endstring();
// What the brackets of a level make of what is written between them: a
// vector (or a string), the scalar holding the vector ("`("), the scalar
// of the element ("`<" ... ">`") or the atom of its value ("`{" ... "}`").
enum levelkind { VECTORLEVEL, STRINGLEVEL, LITERALSCALAR, SCALAROF, ATOMOF };
void startvector(levelkind kind);
void nestvector(levelkind kind);
// Closes the open level with ")", ">`" or "}`"; text that closes another
// kind of level is echoed and skipped.
void endvector(const char* text);
void emptyindexlist(const char* text);
void stringindexlist();
void vectorindexlist(const char* text);
void indexaxis(const char* text);
void endindexlist();
void vectorelement(element e);
// Appends count elements at once.
void vectorelements(const element* e, uint32_t count);
void vectorinteger(const char* text, size_t length);
void vectorreal(const char* text, size_t length);
void vectorcartesian(const char* text, uint32_t kind);
void vectorpolar(const char* text, uint32_t kind);
void vectorbits(const char* text);
bool literalopen();
void dropliteral();

// Named constants and shown comments.
void nilconstant();
// A word of the list of named constants: its scalar cell, or its element
// inside a vector literal; false for a word that the list does not hold.
bool constantword(const char* text, size_t length);
void commentstart(const char* text);
void commentcharacter(unsigned char c);
// The closing double quote: the NOOP of the text read.
void endcomment();
// The input ended inside a comment: closed when 0xBC was its last
// character, else its text is echoed and dropped.
void unclosedcomment();

// ------------------------------------------------------------------ names
void startname(unsigned char first);
void namecharacters(const char* text);
void endname();
void startaddressname(unsigned char first);
void finishpendingname();
void quotedname(char prefix, bool address);
void prefixedname(const char* text, bool address);
void labelname(const char* text, bool address);
void localvariable(const char* text, bool address);
void popmarker();
// SET or ASSIGN after an address: the text sets that global name, which
// then takes the place of a word of its spelling in the rest of this area
// and in the definitions inside it. leavearea forgets what the area that
// closed set.
void notesetname(const space& address);
bool setbytext(const char* name);
void leavearea();
// The next byte of a quoted name from the scanner's own input, or -1 at its end.
int quotedbyte();
// Drops the rest of the line from the scanner's input, its newline included.
void skipline();
void resetnames();
