// EDIT and TEXTEDIT: the top goes into a temporary file, the user's editor
// runs on it, and the edited file comes back as program text or as a
// character value.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "calls.h"
#include "tavrin/exception.h"
#include "tavrin/files.h"
#include "tavrin/fill.h"
#include "tavrin/globals.h"
#include "tavrin/handlers.h"
#include "tavrin/instructions.h"
#include "tavrin/printer.h"
#include "tavrin/refderef.h"
#include "tavrin/sentences.h"

extern char** environ;

// The file of one EDIT, readable by the user alone, and gone however EDIT
// ends.
struct temporaryfile {
    std::string path;
    FILE* stream = nullptr;
    ~temporaryfile() {
        if (stream) std::fclose(stream);
        if (!path.empty()) unlink(path.c_str());
    }
};

static bool createtemporary(temporaryfile& file) {
    const char* directory = std::getenv("TMPDIR");
    std::string pattern = std::string(directory && *directory ? directory : P_tmpdir);
    pattern += "/tavrinXXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int descriptor = mkstemp(name.data());  // created exclusively, mode 0600
    if (descriptor < 0) return false;
    file.path = name.data();
    file.stream = fdopen(descriptor, "w");
    if (!file.stream) close(descriptor);
    return file.stream != nullptr;
}

// Writes the top as the form asks: display text, or program text that
// reads back; a line end closes it, as WRITE's does, so that a word at its
// end is not taken for a name and the text form gives back all it wrote.
static void writetop(FILE* stream, bool textform) {
    sentencewriter text{stream, PROGRAMCELLS};
    writingto into(textform ? nullptr : &text);
    printinto(stream, textform ? DISPLAY : PRECISE, *sp);
    std::fputc('\n', stream);
    operations += sp->elements;
}

// --------------------------------------------------------------- editor
static std::string ownpath() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<size_t>(length) == sizeof path) return "";
    return std::string(path, static_cast<size_t>(length));
}

// Ours, with SHELL naming this interpreter, so that the editor's shell
// escapes come back to it.
static std::vector<std::string> editorenvironment() {
    std::string self = ownpath();
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; entry++)
        if (self.empty() || std::strncmp(*entry, "SHELL=", 6) != 0) variables.push_back(*entry);
    if (!self.empty()) variables.push_back("SHELL=" + self);
    return variables;
}

// While the editor runs it owns the terminal's interrupt and quit.
struct quietsignals {
    struct sigaction interrupt {};
    struct sigaction quit {};
    quietsignals() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &interrupt);
        sigaction(SIGQUIT, &ignore, &quit);
    }
    ~quietsignals() {
        sigaction(SIGINT, &interrupt, nullptr);
        sigaction(SIGQUIT, &quit, nullptr);
    }
};

// Runs EDITOR (vi when it is unset or empty) on the file through the
// shell, the name passed as an argument and never as command text. True
// when the editor ran and exited with status 0.
static bool runeditor(const std::string& path) {
    std::vector<std::string> variables = editorenvironment();
    std::vector<char*> environment;
    for (std::string& v : variables) environment.push_back(v.data());
    environment.push_back(nullptr);
    char shell[] = "sh", option[] = "-c", command[] = "exec ${EDITOR:-vi} \"$1\"";
    std::string file = path;
    char* arguments[] = {shell, option, command, shell, file.data(), nullptr};

    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return false;
    sigset_t defaults, mask;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    sigemptyset(&mask);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &mask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::fflush(stdout);
    std::fflush(stderr);
    int status = 0;
    bool ran;
    {
        quietsignals quiet;
        pid_t child;
        char** envp = environment.data();
        ran = posix_spawn(&child, "/bin/sh", nullptr, &attributes, arguments, envp) == 0;
        if (ran) {
            pid_t waited;
            while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
            }
            ran = waited == child;
        }
    }
    posix_spawnattr_destroy(&attributes);
    return ran && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ------------------------------------------------------------ read-back
// The text form: the file's bytes, less a final line end, replace the top.
static flow textback(FILE* stream, bool holds, space* cell) {
    if (!holds && stackfull()) return errorexit(806, cell);
    std::string bytes = readall(stream);
    if (!bytes.empty() && bytes.back() == '\n') bytes.pop_back();
    space text = charactervalue(bytes);
    if (holds) popvalue();
    push(text);
    return NEXT;
}

// The plain form runs the file with the top set aside; only when every
// sentence translated and ran without an error is the old top let go,
// otherwise the stack gets it back in place of what the run left.
static flow programback(activation& act, FILE* stream, bool holds) {
    space kept{};
    if (holds) {
        kept = *sp;
        *sp = space{};
        sp--;
    }
    space* below = sp;
    auto restore = [&] {
        while (sp > below) popvalue();
        if (holds) push(kept);
    };
    uint64_t reports = errorreports.load(std::memory_order_relaxed);
    bool translated;
    try {
        translated = runfile(act, stream);
    } catch (const unwinding&) {
        restore();
        throw;
    }
    if (!translated || errorreports.load(std::memory_order_relaxed) != reports) {
        restore();
        return ERROREXIT;  // the errors have been reported
    }
    if (holds) dereferencepoint(&kept);
    return NEXT;
}

flow edit_instruction(activation& act, space* cell) {
    if (!nestingroom(act, cell)) return ERROREXIT;
    bool textform = cell->second == TEXTREAD;
    bool holds = sp >= act.base;
    temporaryfile file;
    if (!createtemporary(file)) return errorexit(711, cell);
    if (holds) {
        readingby reading(readerof(act));
        writetop(file.stream, textform);
    }
    bool ok = flushed(file.stream);
    ok = std::fclose(file.stream) == 0 && ok;
    file.stream = nullptr;
    if (!ok) return errorexit(711, cell);
    if (!runeditor(file.path)) return errorexit(710, cell);
    file.stream = std::fopen(file.path.c_str(), "r");
    if (!file.stream) return errorexit(710, cell);
    return textform ? textback(file.stream, holds, cell) : programback(act, file.stream, holds);
}
