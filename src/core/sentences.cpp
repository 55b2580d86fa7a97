// Program text in sentences that the translator takes back whole.
#include "tavrin/sentences.h"

#include <cstdlib>
#include <memory>

#include "tavrin/exception.h"
#include "tavrin/printer.h"

bool sentencewriter::write(const std::string& piece) {
    int cells = measure.cells(piece);
    bool begins = used > 0 && used + cells > measure.room;
    if (begins) end();
    std::fwrite(piece.data(), 1, piece.size(), stream);
    used += cells;
    return begins;
}

void sentencewriter::end() {
    std::fputs(".\n", stream);
    used = 0;
}

bool printedtext(int precise, const space& value, std::string* text) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    if (!stream) return false;
    try {
        printinto(stream, precise, value);
    } catch (...) {
        std::fclose(stream);
        std::free(buffer);
        throw;
    }
    std::fclose(stream);
    std::unique_ptr<char, void (*)(void*)> printed(buffer, std::free);
    text->assign(buffer, size);
    return true;
}

std::string precisetext(const space& value) {
    std::string text;
    if (!printedtext(PRECISE, value, &text)) exceptionjump();
    return text;
}
