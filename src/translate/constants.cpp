// Named constants (the words beginning with "#", T and F) and shown
// comments.
#include <string>

#include "tavrin/constants.h"
#include "tavrin/instructions.h"
#include "tavrin/support.h"
#include "literals.h"
#include "translator.h"

// A scalar cell, or the next element of the vector literal being read.
static void place(element e) {
    if (literalopen())
        vectorelement(e);
    else
        emit(scalarcell(e));
}

void nilconstant() {
    space nil = emptyvector();
    nil.depth = 0;
    emit(nil);
}

// The element carries the text as written, sign included, as its name.
bool constantword(const char* text, size_t length) {
    const namedconstant* c = findconstant(text, length);
    if (!c) return false;
    element e = constantelement(*c, text[0] == '-');
    e.name = stringdup(text, length);
    place(e);
    return true;
}

// The text of the comment being read.
static std::string comment;

// A double quote or 0xBC that a user symbol takes is that symbol.
void commentstart(const char* text) {
    if (!tavrin_op && wordsymbol(text)) {
        oper(text, NOOP);
        return;
    }
    tavrin_op = 0;
    comment.clear();
    enter(IN_COMMENT);
}

void commentcharacter(unsigned char c) { comment += static_cast<char>(c); }

void endcomment() {
    space cell{};
    cell.rank = RANK_OPERATOR;
    cell.flags = ISOPERATOR;
    cell.text = stringdup(comment.c_str(), comment.size());
    cell.opcode = NOOP;
    cell.second = SHOWNCOMMENT;
    comment.clear();
    emit(cell);
    enter(IN_INITIAL);
}

void unclosedcomment() {
    if (!comment.empty() && static_cast<unsigned char>(comment.back()) == 0xBC) {
        comment.pop_back();
        endcomment();
    }
    echo(comment.data(), comment.size());
    comment.clear();
}
