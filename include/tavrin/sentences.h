// Program text written in sentences that the translator takes back whole:
// what SAVE, DUMPSTACK and REMEMBER write, piece by piece.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "tavrin/space.h"

// How the reader measures program text: the cells it makes of a piece, and
// the cells one sentence holds.
struct sentencemeasure {
    std::function<int(const std::string&)> cells;
    int room;
};

// Writes pieces of program text into sentences that the reader can take: a
// piece joins the sentence under way while its cells fit there, and
// otherwise begins the next one.
struct sentencewriter {
    FILE* stream;
    const sentencemeasure& measure;
    int used = 0;  // cells of the sentence under way
    // Writes the piece; true when it began a new sentence.
    bool write(const std::string& piece);
    // Ends the sentence under way with ".\n".
    void end();
};

// The value printed in display or precise mode at depth 0, with PrintOut
// set while it prints; false when there is no memory stream to print into.
bool printedtext(int precise, const space& value, std::string* text);
// The precise text of the value; 27 and the unwind without storage for it.
std::string precisetext(const space& value);
