// File names and the directory constraint, CLOSE and REWIND on file values
// and their copies, and READ at the nesting limit and out of descriptors.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tavrin/constants.h"
#include "tavrin/exception.h"
#include "tavrin/files.h"
#include "tavrin/fill.h"
#include "tavrin/globals.h"
#include "tavrin/handlers.h"
#include "tavrin/instructions.h"
#include "tavrin/machine.h"
#include "tavrin/machinelink.h"
#include "tavrin/printer.h"
#include "tavrin/sentences.h"
#include "tavrin/refderef.h"
#include "tavrin/symtab.h"

namespace {

namespace fs = std::filesystem;

// ------------------------------------------------------------- checkpath
TEST(Checkpath, AcceptsWhatStaysBelowTheStart) {
    struct {
        const char* name;
        int accepted;
    } cases[] = {
        {"data", 1},         {"dir/data", 1},  {"a/..", 1},   {"a//b", 1},
        {"a/", 1},           {".", 1},         {"", 1},       {"./a", 1},
        {"a/b/../../c", 1},  {"/tmp/x", 0},    {"/", 0},      {"../x", 0},
        {"..", 0},           {"a/../../x", 0}, {"./../x", 0}, {"a/../..", 0},
        {"a/b/../../..", 0}, {"...", 1},       {"..a", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(checkpath(c.name), c.accepted) << c.name;
}

// ----------------------------------------------------------------- names
space characters(const std::string& text) { return charactervalue(text); }

TEST(FileNames, OnlySimpleCharacterDataNamesAFile) {
    constexpr filemessages messages{1, 2, 3};
    space name = characters("data");
    space letter = characters("x");
    space none = characters("");
    space number = makeinteger(5);
    space nested = newvector(2);
    nested.data_pointer[0].kind = ASCII;
    nested.data_pointer[1].kind = SUBARRAY;
    nested.data_pointer[1].value.subarray = newholder();
    *nested.data_pointer[1].value.subarray = characters("bc");
    finishvalue(nested);
    space matrix = characters("abcd");
    matrix.rank = 2;
    space cell{};
    cell.rank = RANK_FUNCTION;
    cell.flags = ISFUNCTION | HASASCII;

    EXPECT_EQ(namecheck(name, messages), 0);
    EXPECT_EQ(namecheck(letter, messages), 0);
    EXPECT_EQ(namecheck(none, messages), 0);
    EXPECT_EQ(namecheck(number, messages), 1);
    EXPECT_EQ(namecheck(nested, messages), 1);
    EXPECT_EQ(namecheck(matrix, messages), 2);
    EXPECT_EQ(namecheck(cell, messages), 1);

    EXPECT_EQ(filename(name), "data");
    EXPECT_EQ(filename(letter), "x");
    EXPECT_EQ(filename(none), "");
    name.data_pointer[2].value.ascii = 0;  // a zero byte stays in the name
    EXPECT_EQ(filename(name), std::string("da\0a", 4));

    matrix.rank = 1;
    for (space* s : {&name, &letter, &none, &number, &nested, &matrix}) dereferencepoint(s);
}

TEST(FileNames, CharacterValuesTakeTheirShapeFromTheCount) {
    space empty = characters("");
    space one = characters("a");
    space three = characters("a\nb");
    EXPECT_EQ(empty.flags, ISVECTOR | ISEMPTY | HASASCII);
    EXPECT_EQ(one.rank, 0);
    EXPECT_EQ(one.flags, ISSCALAR | HASASCII);
    EXPECT_EQ(three.rank, 1);
    EXPECT_EQ(three.elements, 3u);
    EXPECT_EQ(three.shape_pointer[0].value.integer, 3);
    EXPECT_EQ(three.data_pointer[1].value.ascii, '\n');
    for (space* s : {&empty, &one, &three}) dereferencepoint(s);
}

// A fresh working directory for the test, left again afterwards.
class InDirectory : public testing::Test {
  protected:
    fs::path before, here;
    void SetUp() override {
        before = fs::current_path();
        char pattern[] = "/tmp/tavrin-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        here = fs::canonical(pattern);
        fs::current_path(here);
        constraindirectories = 1;
    }
    void TearDown() override {
        fs::current_path(before);
        fs::remove_all(here);
        constraindirectories = 1;
    }
    static void make(const char* name, const char* text) { std::ofstream(name) << text; }
};

// What openconstrained does with a name: 'o' opened, 'r' refused, 'f' failed.
char attempt(const char* name, const char* mode) {
    bool refused = false;
    FILE* stream = openconstrained(name, mode, &refused);
    if (stream) std::fclose(stream);
    return stream ? 'o' : refused ? 'r' : 'f';
}

TEST_F(InDirectory, LinksMayNotLeadOutOfTheTree) {
    fs::create_directory("dir");
    make("dir/data", "x");
    fs::create_symlink("dir/data", "inside");
    fs::create_symlink(here / "dir", "absolute");
    fs::create_symlink("..", "up");
    fs::create_symlink(before.root_path() / "etc", "etc");
    fs::create_symlink("fresh", "tofresh");
    fs::create_symlink(here.parent_path() / (here.filename().string() + ".out"), "away");
    fs::create_symlink("away", "chain");
    fs::create_symlink("loop", "loop");
    struct {
        const char* name;
        const char* mode;
        char result;
    } cases[] = {
        {"inside", "r", 'o'},     {"absolute/data", "r", 'o'}, {"dir/../inside", "r", 'o'},
        {"tofresh", "w", 'o'},    {"missing", "r", 'f'},       {"nodir/file", "w", 'f'},
        {"loop", "r", 'f'},       {"dir", "r", 'f'},           {"up/x", "r", 'r'},
        {"etc/passwd", "r", 'r'}, {"away", "w", 'r'},          {"chain", "a", 'r'},
        {"../x", "r", 'r'},
    };
    for (const auto& c : cases) EXPECT_EQ(attempt(c.name, c.mode), c.result) << c.name;
    EXPECT_TRUE(fs::exists("fresh"));
    EXPECT_FALSE(fs::exists(here.parent_path() / (here.filename().string() + ".out")));
}

TEST_F(InDirectory, LiftedConstraintOpensEveryName) {
    make("data", "x");
    constraindirectories = 0;
    std::string outside = "../" + here.filename().string() + "/data";
    EXPECT_EQ(attempt(outside.c_str(), "r"), 'o');
    EXPECT_EQ(attempt((here / "data").c_str(), "r"), 'o');
}

// ------------------------------------------------------ running sentences
// Sentences translated into a fresh global table and run at a chosen level.
class FileSentences : public InDirectory {
  protected:
    space area[AREACELLS] = {};
    symbol* table = nullptr;
    scope* names = nullptr;
    int64_t blocks = 0;
    std::string err;

    void SetUp() override {
        InDirectory::SetUp();
        blocks = liveblocks();
        table = makehashtab();
        names = makemeaning(table);
        themachine = {enterruns, leaveruns, runonce};  // as start-up links them, for EACH and MASK
        sp = stack;
        stacktop = stack + STACKSIZE - 1;
        endprocess = 0;
        A_Problem = 0;
        PrintOut = 0;
    }
    void TearDown() override {
        while (sp > stack) popvalue();
        releasearea(area);
        hashwipe(table);
        drop(names);
        drop(table);
        EXPECT_EQ(liveblocks(), blocks) << "blocks left over";
        InDirectory::TearDown();
    }
    // Runs one sentence on the user's stack; false when an error unwound out
    // of it.
    bool run(const std::string& text, uint32_t level = 1) {
        releasearea(area);
        std::string sentence = text + " .";
        const char* at = sentence.c_str();
        testing::internal::CaptureStderr();
        bool finished = true;
        if (fill(area, names, quads, nullptr, &at, 0) > 0) {
            testing::internal::CaptureStdout();
            try {
                sp = machine(area, names, sp + 1, sp + 1, sp, quads, level, 0, nullptr, true);
            } catch (const unwinding&) {
                finished = false;
            }
            testing::internal::GetCapturedStdout();
        }
        err += testing::internal::GetCapturedStderr();
        return finished;
    }
    long depth() const { return sp - stack; }
};

TEST_F(FileSentences, CopiesOfAFileValueShareItsStream) {
    make("data", "abc");
    make("other", "xyz");
    ASSERT_TRUE(run("'data' 0 OPEN @a SET"));
    ASSERT_TRUE(run("a 'other' 0 OPEN CATENATE"));  // a copy of a, then another file
    ASSERT_EQ(depth(), 1);
    filestream* copy = sp->data_pointer[0].value.file.stream;
    filestream* second = sp->data_pointer[1].value.file.stream;
    ASSERT_NE(copy->handle, nullptr);
    EXPECT_EQ(std::fgetc(copy->handle), 'a');
    closefile(&sp, nullptr);
    EXPECT_EQ(copy->handle, nullptr);
    EXPECT_NE(second->handle, nullptr);  // only the first file reached
    err.clear();
    // the variable's copy is closed too: 727, which unwinds no further
    EXPECT_TRUE(run("a REWIND"));
    EXPECT_NE(err.find("727"), std::string::npos);
    EXPECT_TRUE(run("a CLOSE a CLOSE"));           // nothing left to close
    EXPECT_TRUE(run("a 1 OPEN REWIND a REWIND"));  // opened again for every copy
    EXPECT_NE(copy->handle, nullptr);
}

TEST_F(FileSentences, AReopenThatFailsLeavesNoStream) {
    make("data", "abc");
    ASSERT_TRUE(run("'data' 0 OPEN @a SET"));
    fs::remove("data");
    err.clear();
    EXPECT_TRUE(run("a 1 OPEN"));
    EXPECT_NE(err.find("712"), std::string::npos);
    EXPECT_EQ(depth(), 2);  // the operands stay
    EXPECT_EQ(sp[-1].data_pointer[0].value.file.stream->handle, nullptr);
    err.clear();
    EXPECT_TRUE(run("a REWIND"));
    EXPECT_NE(err.find("727"), std::string::npos);
    EXPECT_TRUE(run("a CLOSE"));
}

TEST_F(FileSentences, ReadAtTheNestingLimitIsRefused) {
    make("data", "1 .");
    err.clear();
    EXPECT_TRUE(run("'data' READ", 1u << 30));
    EXPECT_NE(err.find("994"), std::string::npos);
    EXPECT_EQ(depth(), 1);  // the name stays
}

// A file that reads itself ends when no descriptor is left, with one
// report, and every level lets its file and its cells go.
TEST_F(FileSentences, AFileThatReadsItselfStops) {
    make("self", "'self' READ .");
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    rlimit few = saved;
    few.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
    err.clear();
    bool finished = run("'self' READ");
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_TRUE(finished);
    EXPECT_NE(err.find("710"), std::string::npos);
    EXPECT_EQ(err.find("710"), err.rfind("710"));
    EXPECT_EQ(depth(), 1);  // the name the deepest level could not open
}

}  // namespace

// ------------------------------------------------ what program text counts
// The lists of the round trips of what a user keeps (the transcript
// files/kept_values): the kinds and their containers, the named constants
// and theirs, what lives only on the stack, and the structural words over
// values that hold files.
struct keptlists {
    std::vector<std::string> kinds, containers, constants, constantcontainers, stackonly, moved;
    std::string vector, matrix;  // what {v} and {m} stand for in the moved values
};

keptlists keptkinds() {
    fs::path list = fs::path(__FILE__).parent_path() / "../transcripts/files/kept_values.kinds";
    std::ifstream in(list);
    keptlists lists;
    const std::pair<const char*, std::vector<std::string>*> prefixes[] = {
        {"container: ", &lists.containers},
        {"constant container: ", &lists.constantcontainers},
        {"constant: ", &lists.constants},
        {"stack: ", &lists.stackonly},
        {"moved: ", &lists.moved},
    };
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (line.starts_with("files {v}: ")) {
            lists.vector = line.substr(11);
            continue;
        }
        if (line.starts_with("files {m}: ")) {
            lists.matrix = line.substr(11);
            continue;
        }
        std::vector<std::string>* into = &lists.kinds;
        for (const auto& [prefix, to] : prefixes)
            if (line.starts_with(prefix)) {
                line = line.substr(strlen(prefix));
                into = to;
                break;
            }
        into->push_back(line);
    }
    return lists;
}

std::string replaced(std::string text, const std::string& what, const std::string& by) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
        text.replace(at, what.size(), by);
    return text;
}

// A moved value's program, with the vector and the matrix of files.
std::string movedprogram(const keptlists& lists, const std::string& moved) {
    return replaced(replaced(moved, "{v}", lists.vector), "{m}", lists.matrix);
}

// The values of the round trips, as the transcript makes them: each kind in
// every container, each constant in its containers, each moved value alone.
std::vector<std::string> keptvalues() {
    keptlists lists = keptkinds();
    std::vector<std::string> values;
    for (const std::string& kind : lists.kinds)
        for (const std::string& container : lists.containers) values.push_back(replaced(container, "X", kind));
    for (const std::string& constant : lists.constants)
        for (const std::string& container : lists.constantcontainers)
            values.push_back(replaced(container, "X", constant));
    for (const std::string& moved : lists.moved) values.push_back(movedprogram(lists, moved));
    return values;
}

// What a value holds, its own kind or rank among them, at every depth.
void heldkinds(const space& v, std::set<int64_t>& kinds) {
    if (v.rank < 0) {
        kinds.insert(-1000 + v.rank);  // cells apart from the element kinds
        return;
    }
    uint32_t n = v.data_pointer ? (v.rank == 0 ? 1 : v.elements) : 0;
    for (uint32_t i = 0; i < n; i++) {
        const element& e = v.data_pointer[i];
        kinds.insert(e.kind);
        if (e.kind == SUBARRAY) heldkinds(*e.value.subarray, kinds);
        if (e.kind == FILEKIND) heldkinds(*e.value.file.saved, kinds);
    }
}

// The values of the round trips hold every element kind of the value model
// but those that nothing makes, and every cell that a value holds.
TEST_F(FileSentences, TheKeptValuesHoldEveryKind) {
    make("data", "hello\n");
    std::set<int64_t> kinds;
    for (const std::string& value : keptvalues()) {
        ASSERT_TRUE(run(value)) << value;
        ASSERT_EQ(depth(), 1) << value;
        heldkinds(*sp, kinds);
        popvalue();
    }
    const std::set<uint32_t> never = {NOKIND, UNICODE, CONTINUATION, FILLER};
    for (uint32_t kind = NOKIND; kind <= LASTKIND; kind++)
        EXPECT_EQ(kinds.count(kind), never.count(kind) ? 0u : 1u) << "element kind " << kind;
    for (int32_t rank : {RANK_ADDRESS, RANK_OPERATOR, RANK_FUNCTION})
        EXPECT_EQ(kinds.count(-1000 + rank), 1u) << "cell rank " << rank;
}

// Every named constant of the reader's list is kept, and negated where "-"
// before it negates it.
TEST(KeptValues, HoldEveryNamedConstant) {
    std::vector<std::string> listed;
    for (const namedconstant* c = constantsbegin(); c != constantsend(); c++) {
        listed.push_back(c->word);
        if (c->negatable) listed.push_back(std::string("-") + c->word);
    }
    std::vector<std::string> kept = keptkinds().constants;
    std::sort(listed.begin(), listed.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, listed);
}

// The words of a value's operands that the instruction list names, with the
// handler that runs each.
struct listedword {
    const char* name;
    uint16_t type;
    const char* handler;
};
constexpr listedword listedwords[] = {
#define INSTRUCTION(name, type, operands, code, handler, function) {#name, type, #handler},
#include "tavrin/instructions.def"
#undef INSTRUCTION
};

// Every word of the instruction list that takes values and moves their
// elements into its result is kept over values that hold files: the data
// words with operands, EACH, MASK and COLLECT, but those that the system
// refuses or that do nothing (README, what the system does not do) and
// those that make new elements or write them elsewhere.
TEST(KeptValues, HoldEveryWordThatMovesElements) {
    const std::map<std::string, const char*> makesnew = {
        {"SEED", "sets the generator"},       {"OUTPUT", "prints"},
        {"PRINT", "prints"},                  {"READ", "reads a file"},
        {"TEXTREAD", "reads a file"},         {"SAVE", "writes a file"},
        {"LOAD", "reads a file"},             {"DUMPSTACK", "writes a file"},
        {"REMEMBER", "writes a file"},        {"WRITE", "writes a file"},
        {"APPEND", "writes a file"},          {"TEXTWRITE", "writes a file"},
        {"TEXTAPPEND", "writes a file"},      {"OPEN", "makes a file value"},
        {"CLOSE", "closes a file"},           {"REWIND", "rewinds a file"},
        {"STREAMEDIT", "checks a text"},      {"ENASCII", "makes characters"},
        {"DEASCII", "makes codes"},           {"ENCAPSULATE", "makes a number"},
        {"DECAPSULATE", "makes numbers"},     {"INTERVAL", "makes numbers"},
        {"DEAL", "makes numbers"},            {"GROUP", "refused (994)"},
        {"ASSEMBLE", "runs a text"},          {"DISASSEMBLE", "makes a text"},
        {"SHAPE", "measures"},                {"RANK", "measures"},
        {"DEPTH", "measures"},                {"MATCH", "compares"},
        {"REDUCE", "folds by a function"},    {"REDUCELASTAXIS", "folds by a function"},
    };
    keptlists lists = keptkinds();
    std::set<std::string> keptwords;
    for (const std::string& moved : lists.moved) {
        std::istringstream words(moved);
        for (std::string word; words >> word;) keptwords.insert(word);
    }
    for (const listedword& w : listedwords) {
        uint16_t type = w.type & ~1u;
        bool takesvalues = type == DATA1 || type == DATA2 || type == DATA3;
        std::string name = w.name;
        if (!takesvalues && name != "EACH" && name != "MASK" && name != "COLLECT") continue;
        if (!strcmp(w.handler, "refused_instruction") || !strcmp(w.handler, "silent_instruction")) continue;
        if (makesnew.count(name)) continue;
        EXPECT_EQ(keptwords.count(name), 1u) << name << " moves elements and is not kept over files";
    }
    for (const auto& [name, why] : makesnew) {
        bool listed = false;
        for (const listedword& w : listedwords) listed |= name == w.name;
        EXPECT_TRUE(listed) << name << " (" << why << ") is no word of the instruction list";
    }
}

// A value whose files are what the file values hold: each "'data' n OPEN"
// (closed or not) is the number n.
std::string standins(const std::string& program) {
    std::istringstream words(program);
    std::vector<std::string> kept;
    size_t opened = 0;  // where the number of the last file stands, plus 1
    for (std::string word; words >> word;) {
        size_t n = kept.size();
        if (word == "OPEN" && n >= 2 && kept[n - 2] == "'data'") {
            kept.erase(kept.end() - 2);  // the number it holds stays
            opened = n - 1;
            continue;
        }
        if (word == "CLOSE" && opened == n - 1 && kept.back() == "DUP") {
            kept.pop_back();
            continue;
        }
        kept.push_back(word);
    }
    std::string text;
    for (const std::string& word : kept) text += (text.empty() ? "" : " ") + word;
    return text;
}

// Whether v, where it holds a file, holds the number that the file holds in
// w, and everything else as w does.
bool movedasstandins(const space& v, const space& w, std::string& why) {
    if (v.rank != w.rank || v.elements != w.elements || v.depth != w.depth) {
        why = "the shapes differ";
        return false;
    }
    for (int32_t axis = 0; axis < v.rank; axis++)
        if (v.shape_pointer[axis].value.integer != w.shape_pointer[axis].value.integer) {
            why = "the axes differ";
            return false;
        }
    uint32_t n = v.data_pointer ? (v.rank == 0 ? 1 : v.elements) : 0;
    for (uint32_t i = 0; i < n; i++) {
        const element& e = v.data_pointer[i];
        const element& s = w.data_pointer[i];
        if (e.kind == FILEKIND) {
            const space& held = *e.value.file.saved;
            if (s.kind != INTEGER || held.data_pointer[0].value.integer != s.value.integer) {
                why = "element " + std::to_string(i) + " is a file where its stand-in is not the number it holds";
                return false;
            }
            continue;
        }
        bool same = e.kind == s.kind;
        if (same && e.kind == INTEGER) same = e.value.integer == s.value.integer && s.value.integer < 1000;
        if (same && e.kind == REAL) same = e.value.real == s.value.real;
        if (same && e.kind == ASCII) same = e.value.ascii == s.value.ascii;
        if (same && e.kind == SUBARRAY) same = movedasstandins(*e.value.subarray, *s.value.subarray, why);
        if (!same) {
            if (why.empty()) why = "element " + std::to_string(i) + " differs from its stand-in";
            return false;
        }
    }
    return true;
}

// Each structural word moves a file value as it moves the number that the
// file holds: the value with files and the value with the numbers in their
// places come out with every element in the same place.
TEST_F(FileSentences, FilesMoveAsTheNumbersTheyHold) {
    make("data", "hello\n");
    keptlists lists = keptkinds();
    ASSERT_FALSE(lists.moved.empty());
    for (const std::string& moved : lists.moved) {
        std::string program = movedprogram(lists, moved);
        ASSERT_TRUE(run(program)) << program << "\n" << err;
        ASSERT_TRUE(run(standins(program))) << standins(program) << "\n" << err;
        ASSERT_EQ(depth(), 2) << program;
        std::set<int64_t> kinds;
        heldkinds(sp[-1], kinds);
        EXPECT_EQ(kinds.count(FILEKIND), 1u) << moved << " holds no file";
        std::string why;
        EXPECT_TRUE(movedasstandins(sp[-1], sp[0], why)) << moved << ": " << why;
        popvalue();
        popvalue();
    }
}

// The cells that the printer counts for a value at the top of a sentence
// are the cells that the reader makes of its text.
TEST_F(FileSentences, TheCellsCountedAreTheCellsTheReaderMakes) {
    make("data", "hello\n");
    for (const std::string& value : keptvalues()) {
        ASSERT_TRUE(run(value)) << value;
        std::string text;
        ASSERT_TRUE(printedtext(PRECISE, *sp, &text));
        int counted = programcells(*sp);
        popvalue();
        std::string sentence = text + " .";
        const char* at = sentence.c_str();
        std::vector<space> read(AREACELLS);
        testing::internal::CaptureStderr();
        int cells = fill(read.data(), names, quads, nullptr, &at, 0);
        err += testing::internal::GetCapturedStderr();
        EXPECT_EQ(counted, cells - 1) << value << "\n" << text;
        releasearea(read.data());
    }
}
