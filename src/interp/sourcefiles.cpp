// READ, LOAD and TEXTREAD; SAVE, DUMPSTACK and REMEMBER; ASSEMBLE and
// DISASSEMBLE: program text between files, character values and the
// running system.
#include <cstdio>
#include <string>
#include <vector>

#include "calls.h"
#include "tavrin/exception.h"
#include "tavrin/files.h"
#include "tavrin/fill.h"
#include "tavrin/globals.h"
#include "tavrin/handlers.h"
#include "tavrin/input.h"
#include "tavrin/instructions.h"
#include "tavrin/machine.h"
#include "tavrin/printer.h"
#include "tavrin/refderef.h"
#include "tavrin/sentences.h"
#include "tavrin/support.h"
#include "tavrin/symlist.h"
#include "tavrin/symtab.h"

static bool endsprocess(const space& first) {
    return first.rank == RANK_OPERATOR && first.opcode == ENDPROCESS;
}

// ------------------------------------------------------- running a file
// What the translator left unread in the file goes with it, however the
// run ends.
struct unreadkept {
    FILE* stream;
    ~unreadkept() { dropunread(stream); }
};

bool runfile(activation& act, FILE* stream) {
    unreadkept kept{stream};
    std::vector<space> area(AREACELLS);
    bool translated = true;
    while (true) {
        translationsignals();
        int cells = fill(area.data(), act.names, act.quads, stream, nullptr, 0);
        executionsignals();
        if (cells == 0) {  // reported by the translator, or BREAK
            releasearea(area.data());
            translated = false;
            if (std::feof(stream) || std::ferror(stream)) break;
            continue;
        }
        if (endsprocess(area[0])) {
            releasearea(area.data());
            break;
        }
        try {
            sp = machine(area.data(), act.names, act.locals, act.base, sp, act.quads, act.level + 1,
                         act.slot, act.function, act.userstack);
        } catch (const unwinding&) {
            releasearea(area.data());
            throw;
        }
        discountnested(act);
        releasearea(area.data());
    }
    return translated;
}

// The name on top, checked and opened; none when its message has been
// reported.
static FILE* opentop(const char* mode, const filemessages& messages, space* cell) {
    int code = 0;
    FILE* stream = opennamed(*sp, mode, messages, &code);
    if (!stream) errorexit(code, cell);
    return stream;
}

// ---------------------------------------------------------- READ, LOAD
// LOAD empties what its line names before it runs the file.
flow read_instruction(activation& act, space* cell) {
    const programfile& line = programfileof(cell->opcode);
    if (!nestingroom(act, cell)) return ERROREXIT;
    openstream file(opentop("r", line.messages, cell));
    if (!file) return ERROREXIT;
    popvalue();
    if (line.parts & THESTACK)
        while (sp >= act.base) popvalue();
    if ((line.parts & THENAMES) && act.names && act.names->table) hashwipe(act.names->table);
    runfile(act, file.get());
    return NEXT;
}

flow textread_instruction(activation&, space* cell) {
    openstream file(opentop("r", programfileof(READ).messages, cell));
    if (!file) return ERROREXIT;
    space text = charactervalue(readall(file.get()));
    dereferencepoint(sp);
    *sp = text;
    return NEXT;
}

// ------------------------------------------- SAVE, DUMPSTACK, REMEMBER
// Each writes the parts of the workspace that its line names.
flow save_instruction(activation& act, space* cell) {
    const programfile& line = programfileof(cell->opcode);
    readingby reading(readerof(act));
    int code = 0;
    openstream file(openwriter(line, *sp, &code));
    if (!file) return errorexit(code, cell);
    popvalue();
    if (line.parts & THENAMES) remember(file.get(), act.names, PROGRAMCELLS);
    if (line.parts & THESTACK) dumpstack(file.get(), act.locals, sp, PROGRAMCELLS);
    bool ok = flushed(file.get()) || file.get() == stdout;
    return ok ? NEXT : errorexit(line.messages.openfails, cell);
}

// ------------------------------------------------------------ ASSEMBLE
static bool asciivector(const space& s) {
    return s.rank >= 0 && s.rank <= 1 && (s.flags & HASASCII) && !(s.flags & (MIXED | HASFILE));
}

// A sentence that is not a definition becomes the body of a NEADIC ":"
// function: the header copy, the sentence's cells, FUNCTIONEND and the
// terminator, laid out as a translated function's table.
static space wrapsentence(space* block, int cells) {
    int body = cells - 1;  // the sentence's cells, END left out
    for (int i = body; i > 0; i--) block[i] = block[i - 1];
    space& end = block[body + 1];
    end = space{};
    end.rank = RANK_OPERATOR;
    end.flags = ISOPERATOR;
    end.text = stringdup(";");
    end.opcode = FUNCTIONEND;
    block[body + 2] = space{};
    auto w = static_cast<uint32_t>(body + 1);  // FUNCTIONEND included
    space* table = static_cast<space*>(Reallocate(block, (w + 2) * sizeof(space)));
    space& head = table[0];
    head = space{};
    head.rank = RANK_FUNCTION;
    head.flags = ISFUNCTION;
    head.text = stringdup(":");
    head.arguments = -1;
    head.elements = w;
    head.code = table;
    space function = head;
    function.elements = w + 1;
    return function;
}

// The FUNCTION cell that a definition sentence emitted first is taken
// over; the rest of the sentence is let go with its block.
static space takedefinition(space* block) {
    space function = block[0];
    releasearea(block + 1);
    drop(block);
    return function;
}

flow assemble_instruction(activation& act, space* cell) {
    if (!asciivector(*sp)) return errorexit(981, cell);
    uint32_t count = elementcount(*sp);
    std::string text;
    for (uint32_t i = 0; i < count; i++) text += static_cast<char>(sp->data_pointer[i].value.ascii);
    popvalue();
    size_t characters = text.size();
    text += " .";
    const char* start = text.c_str();
    const char* position = start;
    while (position < start + characters) {
        if (stackfull()) return errorexit(806, cell);
        const char* before = position;
        space* block = newcode(AREACELLS);
        translationsignals();
        int cells = fill(block, act.names, act.quads, nullptr, &position, 0);
        executionsignals();
        if (cells == 0) {
            releasearea(block);
            drop(block);
            break;
        }
        push(block[0].rank == RANK_FUNCTION ? takedefinition(block) : wrapsentence(block, cells));
        if (position == before) break;
    }
    return NEXT;
}

// --------------------------------------------------------- DISASSEMBLE
flow disassemble_instruction(activation& act, space* cell) {
    readingby reading(readerof(act));
    std::string text;
    if (!printedtext(cell->second == TEXTWRITE ? DISPLAY : PRECISE, *sp, &text)) return errorexit(711, cell);
    space printed = charactervalue(text);
    dereferencepoint(sp);
    *sp = printed;
    return NEXT;
}
