// VARIABLES and FUNCTIONS listings, and the text that SAVE and REMEMBER
// write for the symbols of a scope.
#include "tavrin/symlist.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "tavrin/exception.h"
#include "tavrin/printer.h"
#include "tavrin/sentences.h"
#include "tavrin/support.h"
#include "tavrin/symtab.h"

namespace {

// A new character vector holding a name.
space namevector(const char* name) {
    size_t length = stringlength(name);
    space word = newvector(static_cast<uint32_t>(length));
    for (size_t i = 0; i < length; i++) {
        word.data_pointer[i].kind = ASCII;
        word.data_pointer[i].value.ascii = static_cast<unsigned char>(name[i]);
    }
    finishvalue(word);
    return word;
}

void appendname(space& list, const char* name) {
    size_t needed = (list.elements + 1) * sizeof(element);
    if (!list.data_pointer || header_of(list.data_pointer)->length < needed) {
        size_t room = list.data_pointer ? header_of(list.data_pointer)->length : 0;
        list.data_pointer = static_cast<element*>(Reallocate(list.data_pointer, std::max(needed, 2 * room)));
    }
    space* holder = newholder();
    *holder = namevector(name);
    element& e = list.data_pointer[list.elements];
    e = element{};
    e.kind = SUBARRAY;
    e.value.subarray = holder;
    list.elements++;
    list.shape_pointer[0].value.integer = list.elements;
}

// A name that a reader takes back byte for byte: the quoted form cannot
// hold its own delimiters, and the text form cannot hold a NUL.
bool readable(const char* name) {
    size_t length = stringlength(name);
    for (size_t i = 0; i < length; i++)
        if (name[i] == '\0' || name[i] == '\x02' || name[i] == '\x03') return false;
    return true;
}

// A prefixed name goes out bare only when the reader takes it back as one
// name: a blank or a sentence mark in it would let the rest run as program
// text. Any other name goes out quoted.
bool barename(const char* name) {
    if (name[0] == '\0' || !std::strchr("_.$%", name[0])) return false;
    for (const char* c = name + 1; *c; c++)
        if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_') return false;
    return true;
}

// The address of the name and SET, a cell each.
void writeset(FILE* stream, const char* name) {
    textcell();
    if (barename(name))
        std::fprintf(stream, " @%s", name);
    else
        std::fprintf(stream, " @\x02%s\x03", name);
    textcell();
    std::fprintf(stream, " %s\n", builtinword("SET").c_str());
}

}  // namespace

void list_symbols(space** top, scope* current, char c) {
    symbol* table = current->table;
    if (!table) return;
    space& list = **top;
    eachhome(table, [&](symbol* home) {
        for (symbol* e = home; e && !unnamed(e); e = e->next)
            if (e->name[0] == c) appendname(list, e->name);
    });
    if (list.elements) finishvalue(list);
}

void remember(FILE* stream, scope* current, int room) {
    long skipped = 0;
    sentencewriter text{stream, room};
    writingto into(&text);
    for (scope* record = current; record; record = record->outer) {
        symbol* table = record->table;
        if (!table) continue;
        int counter = 0;
        eachhome(table, [&](symbol* home) {
            for (symbol* e = home; e && !unnamed(e); e = e->next) {
                if (!e->value || e->value->flags == 0) continue;  // no value yet
                if (!readable(e->name)) {
                    skipped++;
                    continue;
                }
                long ends = text.ends;
                text.piece(programcells(*e->value) + 2);
                printinto(stream, PRECISE, *e->value);
                writeset(stream, e->name);
                if (text.ends != ends) counter = 0;
                if (counter == 256) {
                    text.end();
                    counter = 0;
                } else {
                    counter++;
                }
            }
        });
    }
    text.end();
    if (skipped)
        std::fprintf(stderr, "Warning, %ld symbols were not saved: their names cannot be read back!\n",
                     skipped);
}
