// Names spelt as built-in words through the writers of program text and
// back: every word of the scanner as a global name with and without a
// value, as a function's name defined before and after the function that
// uses the word, as a name that the text sets before the word, and as a
// local (".W", "$W", with and without VARS, in a nested definition). A function written by WRITE, DUMPSTACK or SAVE and
// read into an emptied table, the names defined before it or after it, has
// cells of the same kinds (the word, a global or a local reference) and
// writes the same text again.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tavrin/printer.h"
#include "tavrin/sentences.h"
#include "tavrin/symlist.h"
#include "test_cases.h"
#include "test_scanner.h"
#include "test_stackops.h"

namespace {

// The words of the rules whose action looks their text up as a name first:
// each alternative of a pattern made of quoted words alone (the composites
// joined by blanks are left out).
std::vector<std::string> lookedupspellings() {
    const char* const actions[] = {"{ word(",        "{ namedword(",   "{ circularword(",
                                   "{ powerword(",   "{ rootword(",    "{ yieldtoword(",
                                   "{ assignword(",  "{ runword("};
    std::vector<std::string> words;
    std::set<std::string> seen;
    for (const std::string& line : scannerlines()) {
        std::string pattern;
        if (line.starts_with("NAMED ")) {
            pattern = line.substr(line.find('('));
        } else if (line.starts_with("\"") || line.starts_with("(")) {
            bool looksup = false;
            for (const char* action : actions) looksup |= line.find(action) != std::string::npos;
            if (!looksup) continue;
            pattern = line.substr(0, line.find_first_of(" \t"));
            if (pattern.ends_with("/{T}")) pattern.resize(pattern.size() - 4);
        }
        std::string outside;
        for (size_t i = 0; i < pattern.size(); i++) {
            if (pattern[i] != '"') {
                outside += pattern[i];
                continue;
            }
            for (i++; i < pattern.size() && pattern[i] != '"'; i++)
                if (pattern[i] == '\\') i++;
        }
        if (outside.find_first_not_of("()|") != std::string::npos) continue;
        for (const std::string& w : quotedwords(pattern))
            if (seen.insert(unescaped(w)).second) words.push_back(unescaped(w));
    }
    return words;
}

bool identifier(const std::string& w) {
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (w.empty() || !letter(w[0])) return false;
    for (char c : w)
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

// A case: what the session defines before the function f and after it, and
// f itself. W stands for the word, Q for its name quoted.
struct wordcase {
    const char* what;
    const char* before;
    const char* function;
    const char* after;
    bool locals;  // for the words that can be local names
};

const wordcase CASES[] = {
    {"a name only looked up", "@Q ::DISCARD .", "MONADIC W ;", "", false},
    {"a name holding a value", "'g' @Q ::SET .", "MONADIC W ::W ;", "", false},
    {"a function's name, defined first", "MONADIC 'mine' ; @Q ::SET .", "MONADIC W ::W ;", "", false},
    {"a function's name, defined later", "", "MONADIC W ::W ;", "MONADIC 'mine' ; @Q ::SET .", false},
    {"a local", "", "MONADIC W @.W W ::W $W ;", "", true},
    {"a local with VARS", "", "VARS 1 MONADIC W @.W W ::W &1 ;", "", true},
    {"a local beside a global", "'g' @Q ::SET .", "MONADIC W @.W W ::W Q ;", "", true},
    {"an enclosing local", "", "MONADIC @.W MONADIC W ::W ; W ;", "", true},
    {"a dollar name", "", "MONADIC @$W W $W ;", "", true},
    {"a name the function sets", "", "MONADIC W 5 @Q ::SET W ::W ;", "", false},
    {"a name an enclosing function sets", "", "MONADIC 5 @Q ::ASSIGN MONADIC W ::W ; W ;", "", false},
    {"a name the sentence sets", "", "'g' @Q ::SET MONADIC W ::W ;", "'g' @Q ::SET .", false},
};

void PrintTo(const wordcase& c, std::ostream* out) { *out << c.what; }

std::string spelled(std::string text, const std::string& word) {
    std::string quoted = "\x02" + word + "\x03";
    std::string out;
    for (char c : text)
        out += c == 'W' ? word : c == 'Q' ? quoted : std::string(1, c);
    return out;
}

std::string spelled(const char* pattern, const std::string& word) {
    // Only the placeholders are replaced, not the letters of the words
    // around them.
    std::string text, token;
    std::string source(pattern);
    for (size_t i = 0; i <= source.size(); i++) {
        char c = i < source.size() ? source[i] : ' ';
        if (c == ' ') {
            bool placeholder = token.find_first_not_of("@.$:WQ") == std::string::npos &&
                               (token.find('W') != std::string::npos || token.find('Q') != std::string::npos);
            text += placeholder ? spelled(token, word) : token;
            if (i < source.size()) text += ' ';
            token.clear();
        } else {
            token += c;
        }
    }
    return text;
}

enum writer { WRITTEN, DUMPED, SAVED };

class WordNames : public Sentences {
  protected:
    // Runs every sentence of the text as the prompt would; none may fail.
    void program(const std::string& text) {
        const char* at = text.c_str();
        const char* end = at + text.size();
        while (at < end) {
            release();
            testing::internal::CaptureStderr();
            int cells = fill(area, names, quads, nullptr, &at, 0);
            err += testing::internal::GetCapturedStderr();
            ASSERT_GT(cells, 0) << text;
            if (area[0].rank == RANK_OPERATOR && area[0].opcode == ENDPROCESS) break;
            execute(stack + 1);  // on the whole stack, as at the prompt
        }
        release();
        ASSERT_EQ(err, "") << text;
    }

    // The table emptied as LOAD empties it, and the stack too.
    void emptied() {
        while (sp > stack) popvalue();
        hashwipe(table);
    }

    const space& f() {
        symbol* entry = checkhash(table, "f");
        static const space none{};
        return entry ? *entry->value : none;
    }

    std::string cellkind(const space& c) {
        switch (c.rank) {
        case RANK_OPERATOR:
            return "op" + std::to_string(c.opcode) + "/" + std::to_string(c.second) + "/" +
                   std::to_string(c.third);
        case RANK_VARIABLE:
        case RANK_ADDRESS: {
            symbol* global = checkhash(table, c.text);
            const char* binding = !c.bound ? "unbound" : global && global->value == c.bound ? "global" : "local";
            return std::string(c.rank == RANK_VARIABLE ? "ref" : "address") + std::to_string(c.scope_code) +
                   ":" + std::string(c.text, stringlength(c.text)) + ":" + binding;
        }
        case RANK_FUNCTION: return kinds(c);
        default:
            if (c.rank == 0 && c.data_pointer) {
                // by its number: an integral real is written as the integer
                const element& e = c.data_pointer[0];
                double x = e.kind == REAL ? e.value.real : static_cast<double>(e.value.integer);
                return "value:" + std::to_string(x);
            }
            return "rank" + std::to_string(c.rank);
        }
    }
    std::string kinds(const space& function) {
        std::string s = "fn" + std::to_string(function.arguments) + "/" + std::to_string(function.locals) + "{";
        for (const space* c = function.code + 1; c->flags; c++) s += cellkind(*c) + " ";
        return s + "}";
    }

    // The text the writer makes of f (DUMPSTACK of f alone, SAVE of every
    // name), with the names of the table as its reader.
    std::string written(writer by) {
        readingby reading(textreader{names, readsasname});
        if (by == WRITTEN) {
            std::string text;
            printedtext(PRECISE, f(), &text);
            return text + " @f ::SET .\n";
        }
        char* buffer = nullptr;
        size_t size = 0;
        FILE* stream = open_memstream(&buffer, &size);
        if (by == DUMPED) {
            push(f());
            referencepoint(sp);
            dumpstack(stream, sp, sp, PROGRAMCELLS);
            popvalue();
        } else {
            remember(stream, names, PROGRAMCELLS);
        }
        std::fclose(stream);
        std::string text(buffer, size);
        std::free(buffer);
        return by == DUMPED ? text + " @f ::SET .\n" : text;
    }
};

class EveryWord : public WordNames, public testing::WithParamInterface<wordcase> {};

TEST_P(EveryWord, ComesBackThroughEveryWriterInEitherOrder) {
    const wordcase& c = GetParam();
    std::vector<std::string> words = lookedupspellings();
    ASSERT_GT(words.size(), 300u) << "words read from scanner.l";
    for (const std::string& word : words) {
        if (word == "BREAK") continue;  // the word ends the translation wherever it stands
        if (c.locals && !identifier(word)) continue;
        // A name that begins with "_", "$" or "." is written, and read, as a
        // prefixed name of the rest.
        if (!c.locals && (word[0] == '.' || word[0] == '_' || word[0] == '$')) continue;
        SCOPED_TRACE(c.what + std::string(": ") + word);
        std::string before = spelled(c.before, word) + "\n", after = spelled(c.after, word) + "\n";
        std::string function = spelled(c.function, word) + " @f ::SET .\n";
        emptied();
        program(before + function + after);
        if (HasFatalFailure()) return;
        std::string original = kinds(f());
        for (writer by : {WRITTEN, DUMPED, SAVED}) {
            std::string text = written(by);
            // Read with the names defined first, or after it; a saved text
            // defines the names itself, and is read into an emptied table and
            // once more over what it made.
            for (int pass : {0, 1}) {
                SCOPED_TRACE(text + (pass == 0 ? " (first reading)" : " (second reading)"));
                if (by == SAVED) {
                    if (pass == 0) emptied();
                    program(text);
                } else {
                    emptied();
                    program(pass == 0 ? before + after + text : text + before + after);
                }
                if (HasFatalFailure()) return;
                EXPECT_EQ(kinds(f()), original);
                EXPECT_EQ(written(by), text);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EveryWord, testing::ValuesIn(CASES), casename{});

}  // namespace
