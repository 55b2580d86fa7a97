// Program text written in sentences that the translator takes back whole:
// what SAVE, DUMPSTACK, REMEMBER, WRITE and APPEND write. The printer tells
// the writer in force where each cell of the text begins; the writer ends
// the sentence under way where the next cell would not fit in it, so that
// a value of any number of cells is read back over as many sentences as it
// needs.
#pragma once

#include <cstdio>
#include <string>

#include "tavrin/space.h"

struct sentencewriter {
    FILE* stream;
    int room;      // cells a sentence holds
    int used = 0;  // cells of the sentence under way
    long ends = 0;  // sentences ended so far
    // A piece of that many cells is about to be written: it begins the next
    // sentence when it does not fit in the rest of this one.
    void piece(int cells);
    // A cell begins here; a full sentence ends first.
    void cell();
    // Ends the sentence under way with ".\n".
    void end();
};

// The writer of the program text that is printed while it lives.
struct writingto {
    explicit writingto(sentencewriter* writer);
    ~writingto();
    writingto(const writingto&) = delete;
    writingto& operator=(const writingto&) = delete;
    sentencewriter* before;
};

// Where a cell of the program text being printed begins: the writer in
// force, if any, counts it.
void textcell();

// The cells of a definition's body are the definition's own, not the
// sentence's: none is counted while this lives.
struct insidebody {
    insidebody();
    ~insidebody();
    insidebody(const insidebody&) = delete;
    insidebody& operator=(const insidebody&) = delete;
    sentencewriter* before;
};

// A stream that writes nowhere, for a print that only counts.
FILE* nowhere();

// The value printed in display or precise mode at depth 0, with PrintOut
// set while it prints; false when there is no memory stream to print into.
bool printedtext(int precise, const space& value, std::string* text);
