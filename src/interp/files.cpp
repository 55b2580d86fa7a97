// File names from character values, the directory constraint, the shared
// opening of files, and CLOSE and REWIND on file values.
#include "tavrin/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tavrin/exception.h"
#include "tavrin/fill.h"
#include "tavrin/globals.h"
#include "tavrin/printer.h"
#include "tavrin/support.h"

// ------------------------------------------------------------------ names
int namecheck(const space& value, const filemessages& messages) {
    bool characters = value.rank >= 0 && (value.flags & HASASCII) &&
                      !(value.flags & (COMPLEXED | STRUCTURED | HASFILE));
    if (!characters) return messages.notcharacter;
    if (value.rank > 1) return messages.rank;
    return 0;
}

std::string filename(const space& value) {
    std::string name;
    if ((value.flags & ISEMPTY) || !value.data_pointer) return name;
    uint32_t count = elementcount(value);
    for (uint32_t i = 0; i < count; i++) name += static_cast<char>(value.data_pointer[i].value.ascii);
    return name;
}

// ------------------------------------------------------ the constraint
int checkpath(const char* name) {
    if (name[0] == '/') return 0;
    long depth = 0;
    const char* component = name;
    while (true) {
        const char* end = std::strchr(component, '/');
        size_t length = end ? static_cast<size_t>(end - component) : std::strlen(component);
        if (length == 2 && component[0] == '.' && component[1] == '.') {
            if (--depth < 0) return 0;
        } else if (length > 0 && !(length == 1 && component[0] == '.')) {
            depth++;
        }
        if (!end) return 1;
        component = end + 1;
    }
}

// The real path, or empty with errno telling why there is none.
static std::string realpathof(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return "";
    std::string real = resolved;
    std::free(resolved);
    return real;
}

// The directory part of a path, and its last component.
static std::string directoryof(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string(".");
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

static std::string lastcomponent(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where opening the path would lead, links followed: its real path; for a
// last component that does not exist yet (a file to be created, perhaps
// through a link that names a missing file), the real path of the
// directory it would be made in. Empty when that cannot be told.
static std::string destination(std::string path) {
    for (int links = 0; links < 40; links++) {
        std::string real = realpathof(path);
        if (!real.empty()) return real;
        if (errno != ENOENT) return "";
        std::string directory = directoryof(path);
        struct stat status {};
        if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
            char target[PATH_MAX];
            ssize_t length = readlink(path.c_str(), target, sizeof target);
            if (length < 0 || static_cast<size_t>(length) == sizeof target) return "";
            std::string link(target, static_cast<size_t>(length));
            path = link[0] == '/' ? link : directory + "/" + link;
            continue;
        }
        std::string parent = realpathof(directory);
        if (parent.empty()) return "";
        return parent + "/" + lastcomponent(path);
    }
    return "";
}

static bool insidetree(const std::string& real) {
    std::string tree = realpathof(".");
    if (tree.empty()) return false;
    if (tree == "/") return true;
    return real == tree || real.compare(0, tree.size() + 1, tree + "/") == 0;
}

FILE* openconstrained(const char* name, const char* mode, bool* refused) {
    *refused = false;
    if (constraindirectories) {
        if (!checkpath(name)) {
            *refused = true;
            return nullptr;
        }
        std::string real = destination(name);
        if (real.empty()) return nullptr;  // the open could not succeed either
        if (!insidetree(real)) {
            *refused = true;
            return nullptr;
        }
    }
    FILE* stream = std::fopen(name, mode);
    struct stat status {};
    if (stream && fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(stream);  // a directory reads as an empty file
        return nullptr;
    }
    return stream;
}

FILE* opennamed(const space& value, const char* mode, const filemessages& messages, int* code,
                std::string* name) {
    *code = namecheck(value, messages);
    if (*code) return nullptr;
    std::string text = filename(value);
    if (text.find('\0') != std::string::npos) {  // the system would open a shorter name
        *code = messages.openfails;
        return nullptr;
    }
    bool refused = false;
    FILE* stream = openconstrained(text.c_str(), mode, &refused);
    if (!stream) *code = refused ? REFUSED : messages.openfails;
    if (name) *name = text;
    return stream;
}

FILE* openwriter(const programfile& line, const space& name, int* code) {
    if (line.screen) {
        *code = namecheck(name, line.messages);
        if (*code) return nullptr;
        if (name.flags & ISEMPTY) return stdout;
    }
    return opennamed(name, "w", line.messages, code);
}

// ------------------------------------------------------ shared opening
// The name for the caller, who then owns it; the stream is closed when
// there is no storage for it.
static void handname(FILE* stream, const std::string& text, char** name) {
    if (!name) return;
    try {
        *name = stringdup(text.c_str(), text.size());
    } catch (const unwinding&) {
        if (stream) std::fclose(stream);
        throw;
    }
}

FILE* openfile(space* cell, space** top, const char* mode, char** name) {
    int code = 0;
    std::string text;
    FILE* stream = opennamed(**top, mode, OPENFILE_MESSAGES, &code, &text);
    if (!stream) refuse(code, top, cell);
    handname(stream, text, name);
    return stream;
}

FILE* openwritten(space* cell, space** top, bool closed, char** name) {
    if (int code = namecheck(**top, OPENFILE_MESSAGES)) refuse(code, top, cell);
    FILE* stream = nullptr;
    if (!closed) {
        int code = 0;
        stream = opennamed(**top, "r+b", OPENFILE_MESSAGES, &code);
        if (!stream) exception(code, top, cell);
    }
    handname(stream, filename(**top), name);
    return stream;
}

// The file element of a file value, or the first one reached through the
// first elements of a structure of file values.
static element* firstfile(const space& value) {
    const space* v = &value;
    while (v->rank >= 0 && (v->flags & HASFILE) && v->data_pointer) {
        element& first = v->data_pointer[0];
        if (first.kind == FILEKIND) return first.value.file.stream ? &first : nullptr;
        if (first.kind != SUBARRAY) return nullptr;
        v = first.value.subarray;
    }
    return nullptr;
}

void closefile(space** top, space* cell) {
    element* file = firstfile(**top);
    if (!file) refuse(727, top, cell);
    filestream* stream = file->value.file.stream;
    if (stream->handle) std::fclose(stream->handle);  // every copy sees it closed
    stream->handle = nullptr;
}

void rewindfile(space** top, space* cell) {
    element* file = firstfile(**top);
    if (!file || !file->value.file.stream->handle) refuse(727, top, cell);
    std::rewind(file->value.file.stream->handle);
}

textreader readerof(const activation& act) { return {act.names, readsasname}; }

bool flushed(FILE* stream) { return std::fflush(stream) == 0 && !std::ferror(stream); }

// ------------------------------------------------------ character values
space charactervalue(const std::string& bytes) {
    if (bytes.size() > UINT32_MAX) refuse(994, nullptr, nullptr);
    auto count = static_cast<uint32_t>(bytes.size());
    space text{};
    if (count == 0) {
        text = emptyvector();
    } else if (count == 1) {
        text.flags = ISSCALAR;
        text.elements = 1;
        text.data_pointer = newelements(1);
    } else {
        text = newvector(count);
    }
    for (uint32_t i = 0; i < count; i++) {
        element& e = text.data_pointer[i];
        e.kind = ASCII;
        e.value.ascii = static_cast<unsigned char>(bytes[i]);
    }
    text.flags |= HASASCII;
    return text;
}

std::string readall(FILE* stream) {
    std::string bytes;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, stream)) > 0) bytes.append(chunk, n);
    return bytes;
}
