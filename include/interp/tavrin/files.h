// File names taken from character values, the directory constraint, and
// what the file instructions share.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "tavrin/handlers.h"
#include "tavrin/instructions.h"
#include "tavrin/printer.h"
#include "tavrin/space.h"

// The message numbers one instruction reports for its file name.
struct filemessages {
    int notcharacter;  // the name is not simple character data
    int rank;          // the name has a rank above 1
    int openfails;
};

// The messages of APPEND, TEXTWRITE, TEXTAPPEND and OPEN.
constexpr filemessages OPENFILE_MESSAGES{706, 707, 712};

// Refused names under the directory constraint.
constexpr int REFUSED = 720;

// What program text in a file holds of the workspace.
enum programparts : uint8_t {
    THEVALUE = 1,  // the value below the file name
    THESTACK = 2,  // every value on the stack, the lowest first
    THENAMES = 4,  // every name of the current table with its value
};

// The instructions that write program text into a file, and the two that
// run such a file again: what a writer writes, what a reader empties before
// it runs the file, whether an empty name writes to standard output, and
// the messages for the name.
struct programfile {
    uint16_t opcode;
    bool reads;
    uint8_t parts;
    bool screen;
    filemessages messages;
};
inline constexpr programfile Programfiles[] = {
    {WRITE, false, THEVALUE, true, {703, 704, 711}},
    {APPEND, false, THEVALUE, false, OPENFILE_MESSAGES},
    {SAVE, false, THENAMES | THESTACK, false, {708, 709, 713}},
    {DUMPSTACK, false, THESTACK, true, {721, 722, 723}},
    {REMEMBER, false, THENAMES, false, {724, 725, 726}},
    {READ, true, 0, false, {701, 702, 710}},
    {LOAD, true, THESTACK | THENAMES, false, {715, 716, 710}},
};
// The line of an instruction of the list.
constexpr const programfile& programfileof(uint16_t opcode) {
    for (const programfile& line : Programfiles)
        if (line.opcode == opcode) return line;
    return Programfiles[0];
}
// Whether the instruction writes program text into a file.
constexpr bool writesprogram(uint16_t opcode) {
    for (const programfile& line : Programfiles)
        if (line.opcode == opcode) return !line.reads;
    return false;
}

// 0 when the value can name a file: a scalar or vector of characters
// without subarrays or files; else the instruction's message for it.
int namecheck(const space& value, const filemessages& messages);
// The name: one byte per element, zero bytes included; an empty value
// gives the empty name. The value has passed namecheck.
std::string filename(const space& value);

// 1 when the name stays inside the working directory by its components
// (no leading '/', ".." never below the start), 0 when it is refused.
int checkpath(const char* name);
// Opens the named file with the mode; with the constraint on, a name that
// checkpath refuses or that leads out of the working directory tree
// through a symbolic link is not opened and sets *refused. A directory is
// never opened.
FILE* openconstrained(const char* name, const char* mode, bool* refused);
// The checks of a file instruction in their order and the open: returns
// the stream, or none with *code set to the message to report. A name
// holding a zero byte does not open. With name given, it receives the file
// name.
FILE* opennamed(const space& value, const char* mode, const filemessages& messages, int* code,
                std::string* name = nullptr);

// The file that a writer of program text writes into, opened "w": the
// named one, or standard output for an empty name where its line says so;
// none with *code set to the message to report.
FILE* openwriter(const programfile& line, const space& name, int* code);

// APPEND, TEXTWRITE, TEXTAPPEND and OPEN: opens the file named by the value
// on top, which stays where it is. The reports unwind. With name given, it
// receives the name as a new counted string that the caller owns.
FILE* openfile(space* cell, space** top, const char* mode, char** name);
// OPEN of a file value written as text: the name checks of openfile, then
// the file opened "r+b" unless closed is set. A file that cannot be opened
// is reported (712, 720) without an unwind and gives no stream, as does
// closed: the value is made closed. The name as for openfile.
FILE* openwritten(space* cell, space** top, bool closed, char** name);
// CLOSE and REWIND on the first file reached in the file value (or
// structure of file values) on top; 727 and the unwind otherwise.
void closefile(space** top, space* cell);
void rewindfile(space** top, space* cell);

// A stream that is closed when it goes out of scope (standard output is
// only flushed).
struct streamcloser {
    void operator()(FILE* stream) const {
        if (stream == stdout)
            std::fflush(stream);
        else
            std::fclose(stream);
    }
};
using openstream = std::unique_ptr<FILE, streamcloser>;

// What reads back the program text written for the activation: the
// translator, among the activation's names.
textreader readerof(const activation& act);
// Flushes a stream that was written: false when not all of it got there.
bool flushed(FILE* stream);

// A character value of the bytes: empty vector, scalar for one byte,
// vector otherwise.
space charactervalue(const std::string& bytes);
// Every byte of the stream from where it stands to its end.
std::string readall(FILE* stream);

// Runs the stream's sentences one by one in nested activations on the
// activation's region until the end of the stream or OFF; an error ends
// only its sentence. Returns false when a sentence did not translate.
bool runfile(activation& act, FILE* stream);
