// Program text in sentences that the translator takes back whole.
#include "tavrin/sentences.h"

#include <cstdlib>
#include <memory>

#include "tavrin/exception.h"
#include "tavrin/printer.h"

static sentencewriter* writing = nullptr;

void sentencewriter::piece(int cells) {
    if (used > 0 && used + cells > room) end();
}

// A piece begins at the start of a line and ends with a line end; one
// that does not fit in a sentence ends it on a line of its own.
void sentencewriter::cell() {
    if (used >= room) {
        std::fputc('\n', stream);
        end();
    }
    used++;
}

void sentencewriter::end() {
    std::fputs(".\n", stream);
    used = 0;
    ends++;
}

writingto::writingto(sentencewriter* writer) : before(writing) { writing = writer; }
writingto::~writingto() { writing = before; }

void textcell() {
    if (writing) writing->cell();
}

insidebody::insidebody() : before(writing) { writing = nullptr; }
insidebody::~insidebody() { writing = before; }

static ssize_t discard(void*, const char*, size_t size) { return static_cast<ssize_t>(size); }

FILE* nowhere() {
    static FILE* stream = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, discard, nullptr, nullptr});
    if (!stream) exceptionjump();
    return stream;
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
