// WRITE, APPEND, TEXTWRITE and TEXTAPPEND print a value into a file; OPEN,
// CLOSE and REWIND handle file values; STREAMEDIT checks its expression.
#include <cstdio>
#include <string>

#include "tavrin/exception.h"
#include "tavrin/files.h"
#include "tavrin/fill.h"
#include "tavrin/globals.h"
#include "tavrin/handlers.h"
#include "tavrin/instructions.h"
#include "tavrin/printer.h"
#include "tavrin/refderef.h"
#include "tavrin/sentences.h"
#include "tavrin/support.h"

// Prints the top without a line end, as the instruction writes it: WRITE
// and APPEND program text in sentences that the reader takes, APPEND's
// going on from what the file holds; TEXTWRITE and TEXTAPPEND the display
// form.
static void printtop(FILE* stream, uint16_t opcode) {
    bool precise = writesprogram(opcode);
    sentencewriter text{stream, PROGRAMCELLS};
    writingto into(precise ? &text : nullptr);
    if (opcode == APPEND)
        printappended(stream, *sp);
    else
        printinto(stream, precise ? PRECISE : DISPLAY, *sp);
    operations += sp->elements;
}

// ----------------------------------------------------------------- WRITE
flow write_instruction(activation& act, space* cell) {
    const programfile& line = programfileof(WRITE);
    readingby reading(readerof(act));
    int code = 0;
    openstream file(openwriter(line, *sp, &code));
    if (!file) return errorexit(code, cell);
    popvalue();
    printtop(file.get(), WRITE);
    std::fputc('\n', file.get());
    bool ok = flushed(file.get()) || file.get() == stdout;
    return ok ? NEXT : errorexit(line.messages.openfails, cell);
}

// APPEND writes program text, TEXTWRITE and TEXTAPPEND the display form.
flow append_instruction(activation& act, space* cell) {
    const char* mode = cell->opcode == TEXTWRITE ? "w" : "a";
    readingby reading(readerof(act));
    openstream file(openfile(cell, &sp, mode, nullptr));
    popvalue();
    printtop(file.get(), cell->opcode);
    return flushed(file.get()) ? NEXT : errorexit(OPENFILE_MESSAGES.openfails, cell);
}

// ------------------------------------------------------------------ OPEN
// The element of a file value made by OPEN, or none.
static element* fileof(const space& value) {
    if (value.rank != 0 || !(value.flags & HASFILE) || !value.data_pointer) return nullptr;
    element& e = value.data_pointer[0];
    return e.kind == FILEKIND && e.value.file.stream ? &e : nullptr;
}

// A file value already on the stack is opened again by its name; the new
// stream replaces the old one for every copy of the element.
static flow reopen(element& file, space* cell) {
    filestream* stream = file.value.file.stream;
    if (stream->handle) std::fclose(stream->handle);
    stream->handle = nullptr;
    std::string name(file.name, stringlength(file.name));
    bool refused = false;
    FILE* handle = openconstrained(name.c_str(), "r+b", &refused);
    if (!handle) return errorexit(refused ? REFUSED : OPENFILE_MESSAGES.openfails, cell);
    stream->handle = handle;
    popvalue();
    return NEXT;
}

// The scalar file value: the stream, the name, and a holder that takes the
// operand saved with it over.
static space filevalue(FILE* handle, char* name, const space& saved, bool rmark) {
    space file{};
    file.flags = ISSCALAR | HASFILE;
    file.elements = 1;
    file.data_pointer = newelements(1);
    element& e = file.data_pointer[0];
    e.kind = FILEKIND;
    e.form = FORM_BINARY;
    e.attributes = rmark ? NAMED | RMARK : NAMED;
    e.name = name;
    auto* stream = static_cast<filestream*>(newblock(sizeof(filestream)));
    stream->handle = handle;
    e.value.file.stream = stream;
    e.value.file.saved = newholder();
    *e.value.file.saved = saved;
    return file;
}

flow open_instruction(activation&, space* cell) {
    space* name = sp - 1;
    if (element* file = fileof(*name)) return reopen(*file, cell);
    uint16_t written = cell->second & (SAVEDOPEN | CLOSEDOPEN);
    char* text = nullptr;
    FILE* handle = written ? openwritten(cell, &name, written & CLOSEDOPEN, &text)
                           : openfile(cell, &name, "r+b", &text);
    space file;
    try {
        file = filevalue(handle, text, *sp, (cell->second & ~written) == LSBOPEN);
    } catch (const unwinding&) {
        if (handle) std::fclose(handle);
        drop(text);
        throw;
    }
    *sp = space{};  // moved into the holder
    sp--;
    dereferencepoint(sp);
    *sp = file;
    return NEXT;
}

// ---------------------------------------------------------- CLOSE, REWIND
flow close_instruction(activation&, space* cell) {
    closefile(&sp, cell);
    popvalue();
    return NEXT;
}

flow rewind_instruction(activation&, space* cell) {
    rewindfile(&sp, cell);
    popvalue();
    return NEXT;
}

// ------------------------------------------------------------ STREAMEDIT
flow streamedit_instruction(activation&, space* cell) {
    if ((sp->flags & COMPLEXED) || !(sp->flags & HASASCII)) return errorexit(205, cell);
    if (sp->rank > 1) return errorexit(206, cell);
    return NEXT;
}
