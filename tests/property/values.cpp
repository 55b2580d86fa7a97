/*
 * Builds random program text that leaves one value of a chosen element kind, or one cell such as
 * an address, a mark or a function, on the stack. Two tables, one indexed by element kind and one
 * by rank, give either a maker or the reason there is none, and the generator draws from them
 * until it meets a maker. Containers, files and functions ask for their parts with a smaller
 * depth, which is what ends the recursion. Each result says whether its text is a literal, since
 * only literals may be written inside literal brackets. The tables and the lists of forms are
 * built at first use and then shared.
 */
#include "values.h"

#include <algorithm>
#include <cctype>

#include "lists.h"
#include "tavrin/space.h"

namespace prop {

namespace {

using list = std::vector<std::string>;

made literal(const std::string& text, const char* what) { return {text, true, what}; }
made computed(const std::string& text, const char* what) { return {text, false, what}; }
// The argument is a copy, so the flag can be put on a literal or a computed text without touching
// its source.
made cell(made m) {
    m.cell = true;
    return m;
}

// ------------------------------------------------------ element kinds
made empties(generator& g, int) {
    // The depth goes unnamed in the makers of plain kinds: they hold no generated parts, but share
    // the signature that the tables need.
    static const list texts = {"( )", "''", "#NIL"};
    static const list programs = {"5 REST", "(1 2) (0 3) RESHAPE", "'' RAVEL", "( ) ENCLOSE"};
    if (g.chance(0.5)) return literal(g.pick(texts), "empty");
    return computed(g.pick(programs), "empty");
}

made characters(generator& g, int) {
    // A doubled quote stands for one inside a text, so `''''` is a single quote. The point, the
    // semicolon and the `@` would end a sentence, end a function or start an address outside a
    // text.
    static const list texts = {"'a'", "'text'", "'it''s'", "0#101", "`0#1`", "( 'a' )", "' '", "'.'",
                               "';'", "'@x'", "''''"};
    static const list programs = {"(0 10 255) ENASCII", "7 ENASCII", "'ab' 'c' CATENATE", "2 ENASCII",
                                  "3 ENASCII RAVEL"};
    if (g.chance(0.7)) return literal(g.pick(texts), "characters");
    return computed(g.pick(programs), "characters");
}

made integers(generator& g, int) {
    static const list texts = {"2147483647", "-2147483647", "0#0000000101", "T", "F", "( 1 2 3 )"};
    static const list programs = {"5 BINARY", "-7 BINARY", "(1 2) 0 *", "6 3 /", "0 NEGATIVE"};
    // Ways 2 and 3 both fall through to a small integer, so extremes and computed integers take
    // one draw in four each.
    int way = g.below(4);
    if (way == 0) return literal(g.pick(texts), "integers");
    if (way == 1) return computed(g.pick(programs), "integers");
    return literal(g.smallinteger(), "integers");
}

made reals(generator& g, int) {
    // The two longest exponents are the ends of the double range, the largest finite value and the
    // smallest above zero; `1E308 10 *` below goes past the upper end.
    static const list texts = {"2.5", "-0.0", "1E-3", "inf", "-inf", "nan", "1.7976931348623157E308",
                               "5E-324", "2.0", "0.1", "( 1.5 2.0 )", "( 0.0 -0.0 )"};
    static const list programs = {"1 3 /", "(1.5 2.5) 0.5 +", "(6 3) / //", "(0.0 1.5) NEGATIVE",
                                  "1E308 10 *", "-1 LN"};
    int way = g.below(3);
    if (way == 0) return literal(g.pick(texts), "reals");
    if (way == 1) return computed(g.pick(programs), "reals");
    return literal(g.pick(namedconstants()), "named constant");
}

made complexes(generator& g, int) {
    static const list texts = {"1i2", "#1i2", "#2", "2p1.5", "d2p90", "0i0", "1i-0", "infi1",
                               "#r2.5", "( 1i2 3 )"};
    static const list programs = {"1i1 1i-1 +", "-1 SQRT", "1i2 POLAR", "d2p90 CARTESIAN", "3i4 DIRECTION"};
    if (g.chance(0.6)) return literal(g.pick(texts), "complex");
    return computed(g.pick(programs), "complex");
}

made quaternions(generator& g, int) {
    static const list texts = {"1i2j3k4", "1j3", "2p1q1", "d1p0q90", "#1i2j3k4", "0i0j0k1"};
    static const list programs = {"1i1j1k1 SIN", "1i2j3k4 POLAR", "2p1q1 ACOSH", "1j1 1k1 *"};
    if (g.chance(0.6)) return literal(g.pick(texts), "quaternion");
    return computed(g.pick(programs), "quaternion");
}

made octonions(generator& g, int) {
    static const list texts = {"1i2j3k4l5m6n7o8", "1l2", "2p1q1r1s1", "#1o1", "0i0j0k0l0m0n0o1"};
    static const list programs = {"1i2j3k4l5m6n7o8 COS", "1l1 POLAR", "1l1 1o1 *"};
    if (g.chance(0.6)) return literal(g.pick(texts), "octonion");
    return computed(g.pick(programs), "octonion");
}

// A file that exists, holding a generated value; open, closed, or written
// as its text form is.
made files(generator& g, int depth) {
    // With three names only, files made in one program often share a name, and a file nested in
    // another can be the same one.
    std::string file = "'f" + std::to_string(g.below(3)) + ".dat'";
    std::string held = g.value(depth - 1).program;
    // The empty text is written first so that the file exists before any of the opening forms
    // names it. With file 1 and a held 5 the text becomes `'' 'f1.dat' TEXTWRITE DISCARD 'f1.dat'
    // 5 OPEN`.
    std::string made = "'' " + file + " TEXTWRITE DISCARD " + file + " " + held;
    static const list opens = {" OPEN", " OPEN DUP CLOSE", " SAVED OPEN", " CLOSED OPEN", " LSB OPEN"};
    return computed(made + g.pick(opens), "file");
}

// The containers of generated values: the reader's literal forms, COLLECT,
// and the structural words of the list.
made containers(generator& g, int depth) {
    // The generator does not pick containers at this depth; the guard keeps a direct call from
    // recursing without end.
    if (depth <= 0) return integers(g, 0);
    int n = 1 + g.below(3);
    std::vector<made> inner;
    bool literals = true;
    for (int i = 0; i < n; i++) {
        inner.push_back(g.value(depth - 1));
        // One computed part is enough to clear this for good. Cases 0 to 3 below give literals
        // themselves, so literal nesting can go several levels deep.
        literals = literals && inner.back().literal;
    }
    std::string all;
    for (const made& m : inner) all += m.program + " ";
    // Cases 0 to 3 write the parts between literal brackets, so they are drawn only when every
    // part is a literal. A part such as `5 REST` limits the draw to 4 to 7, where the parts run as
    // program text; 7 is the default.
    switch (literals ? g.below(8) : 4 + g.below(4)) {
    case 0:
        return literal("( " + all + ")", "vector");
    case 1:
        return literal("`( " + inner[0].program + " )", "enclosed literal");
    case 2:
        return literal(g.chance(0.5) ? "`{ " + inner[0].program + " }`" : "`< " + inner[0].program + " >`",
                       "enclosure");
    case 3:
        // The parts are written twice to match the shape: three parts give six items for `[3 2]`,
        // and one part gives two for `[1 2]`.
        return literal("( " + all + all + ")[" + std::to_string(n) + " 2]", "matrix");
    case 4:
        return computed("MARK " + all + "COLLECT", "collected");
    case 5: {
        static const std::vector<word> words = [] {
            std::vector<word> kept;
            for (const word& w : prop::words())
                if (structural(w.opcode) && w.operands >= 1 && w.operands <= 2) kept.push_back(w);
            return kept;
        }();
        const word& w = g.pick(words);
        // The value is already the first operand, so only a word of two operands gets another,
        // placed after it.
        std::string operand = w.operands == 2 ? (g.chance(0.5) ? g.smallinteger() : "(2 3)") + " " : "";
        return computed(inner[0].program + " " + operand + w.text, "structural");
    }
    case 6:
        return computed(inner[0].program + (g.chance(0.5) ? " MONADIC ENCLOSE ; EACH" : " MONADIC ; EACH"),
                        "each");
    default:
        // A single part leaves no `inner[1]` to read, so `(1 2)` takes its place.
        return computed(inner[0].program + " " + (n > 1 ? inner[1].program : "(1 2)") + " CATENATE",
                        "catenated");
    }
}

// ------------------------------------------------------------- cells
// An address of every kind of name: plain, local, dynamic and enclosing,
// a system variable, names that read back only between the bytes that
// bracket a name, and names made from a text, the empty one among them.
const std::vector<made>& addressforms() {
    static const std::vector<made> all = [] {
        static const list prefixes = {"", "$", "_", "#"};
        static const list names = {"x", "data", "val", "T", "DUP#", "PRINT", "IO", "a1"};
        static const list texts = {"''", "'x'", "'a b'", "'val'", "'.x'", "'1'"};
        std::vector<made> forms;
        // after "_" or "$" only an identifier reads as the name; the others
        // are made from their text
        auto identifier = [](const std::string& n) {
            // The cast matters: `isalnum` is undefined for a negative `char`.
            return std::all_of(n.begin(), n.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
        };
        // The 32 pairs of prefix and name and the 6 texts make 38 forms. `_` with `x` gives `@_x`,
        // but `_` with `DUP#` gives `'_DUP#' AT`, because `#` is no identifier character; the
        // prefix `#` itself is always written with `@`.
        for (const std::string& p : prefixes)
            for (const std::string& n : names)
                forms.push_back((p == "_" || p == "$") && !identifier(n)
                                    ? cell(computed("'" + p + n + "' AT", "address"))
                                    : cell(literal("@" + p + n, "address")));
        for (const std::string& t : texts) forms.push_back(cell(computed(t + " AT", "address")));
        return forms;
    }();
    return all;
}

made addresses(generator& g, int) { return g.pick(addressforms()); }

// A mark, typed both ways.
const std::vector<made>& markforms() {
    static const std::vector<made> all = {cell(computed("MARK", "mark")), cell(computed("[.", "mark"))};
    return all;
}

made marks(generator& g, int) { return g.pick(markforms()); }

// The function's text comes without the cell flag, which is added here.
made functions(generator& g, int depth) { return cell(function(g, depth)); }

made values(generator& g, int depth) { return g.value(depth); }

// A constant that a word writes before its instruction, left alone on the
// stack: the word's name holds a value while it runs, so its instruction
// pushes that value instead, and the name is forgotten again. One for each
// word that writes one.
const std::vector<made>& hiddenforms() {
    static const std::vector<made> all = [] {
        std::vector<made> forms;
        // A text with a space is more than one word, so `@` in front of it would not name the
        // whole. The final `FORGET` matters to what follows: without it the word would go on
        // giving 7 in the rest of the program.
        for (const word& w : prop::words())
            if (w.hidden > 0 && w.text.find(' ') == std::string::npos)
                forms.push_back(computed("7 @" + w.text + " SET 1 " + w.text + " DISCARD RIGHT @" + w.text +
                                             " FORGET",
                                         "hidden constant"));
        return forms;
    }();
    return all;
}

made hiddenconstant(generator& g, int) { return g.pick(hiddenforms()); }

}  // namespace

// Indexed by element kind. An entry holds a name, then either why nothing makes the kind or the
// function that does; a kind not set here keeps three nulls, and the generator passes over it.
const std::vector<maker>& kindmakers() {
    static const std::vector<maker> all = [] {
        std::vector<maker> m(LASTKIND + 1, maker{nullptr, nullptr, nullptr});
        m[NOKIND] = {"empty", nullptr, empties};
        m[SUBARRAY] = {"nested", nullptr, containers};
        m[ASCII] = {"characters", nullptr, characters};
        m[UNICODE] = {"unicode", "no literal or word makes one", nullptr};
        m[INTEGER] = {"integers", nullptr, integers};
        m[REAL] = {"reals", nullptr, reals};
        m[COMPLEX] = {"complex", nullptr, complexes};
        m[QUATERNION] = {"quaternion", nullptr, quaternions};
        m[OCTONION] = {"octonion", nullptr, octonions};
        m[CONTINUATION] = {"continuation", "the rest of an element that takes two", nullptr};
        m[FILLER] = {"filler", "what a worker leaves in a slot it has not written", nullptr};
        m[FILEKIND] = {"file", nullptr, files};
        return m;
    }();
    return all;
}

const std::vector<maker>& cellmakers() {
    static const std::vector<maker> all = [] {
        std::vector<maker> m(RANK_ARRAY - RANK_END + 1, maker{nullptr, nullptr, nullptr});
        // Ranks are shifted by `RANK_END` so that the lowest falls on index 0. The `maker&` return
        // type is needed: without it the lambda would give a copy, and the assignments below would
        // compile but be lost.
        auto at = [&](int32_t rank) -> maker& { return m[static_cast<size_t>(rank - RANK_END)]; };
        at(RANK_END) = {"end", "ends a list of cells", nullptr};
        at(RANK_LOCALVARIABLE) = {"local variable", "pushes the value of its slot", nullptr};
        at(RANK_LOCALADDRESS) = {"local address", "its function's slot goes with the function", nullptr};
        at(RANK_ADDRESS) = {"address", nullptr, addresses};
        at(RANK_OPERATOR) = {"mark", nullptr, marks};
        at(RANK_FUNCTION) = {"function", nullptr, functions};
        at(RANK_VARIABLE) = {"variable", "pushes the value of its name", nullptr};
        at(RANK_LABEL) = {"label", "a place in a function, which JUMP takes", nullptr};
        at(RANK_UNUSED) = {"unused", "no cell of a translation", nullptr};
        at(RANK_INVALID) = {"invalid", "no cell of a translation", nullptr};
        // Scalar and array share a maker that does not control the rank, so a draw of either may
        // leave the other: integers include both `0` and `( 1 2 3 )`.
        at(RANK_SCALAR) = {"scalar", nullptr, values};
        at(RANK_ARRAY) = {"array", nullptr, values};
        return m;
    }();
    return all;
}

std::vector<made> cellforms() {
    // A copy, so that the marks and hidden constants are not appended to the shared list of
    // addresses.
    std::vector<made> all = addressforms();
    all.insert(all.end(), markforms().begin(), markforms().end());
    all.insert(all.end(), hiddenforms().begin(), hiddenforms().end());
    return all;
}

std::string generator::smallinteger() {
    // These serve both as values and as second operands of structural words, hence zero,
    // negatives, and 255 and 256 on either side of the byte limit.
    static const list edges = {"0", "1", "-1", "2", "3", "7", "-3", "10", "255", "256"};
    return pick(edges);
}

made generator::value(int depth) {
    const std::vector<maker>& kinds = kindmakers();
    for (;;) {
        const maker& m = kinds[below(static_cast<int>(kinds.size()))];
        if (!m.make) continue;
        // Containers and files ask for a value one level down, so they are drawn again once the
        // depth is used up. The plain kinds remain, so the loop can end.
        if (depth <= 0 && (m.make == containers || m.make == files)) continue;
        return m.make(*this, depth);
    }
}

made generator::entry(int depth) {
    if (chance(0.6)) return value(depth);
    // This is 0.15 of the 0.4 left by the line above, so 6 entries in 100 are hidden constants and
    // 34 come from the table, where scalar and array lead back to ordinary values.
    if (chance(0.15)) return hiddenconstant(*this, depth);
    const std::vector<maker>& cells = cellmakers();
    for (;;) {
        const maker& m = cells[below(static_cast<int>(cells.size()))];
        if (m.make) return m.make(*this, depth);
    }
}

made function(generator& g, int depth) {
    std::string header = g.pick(functionheaders());
    bool locals = header.find("VARS") != std::string::npos;
    // Each place gets its own number from 0 to 2. One character is replaced at a time, so
    // `NUMBERPLACE` has to be a single character, and no digit for the loop to end.
    for (size_t at; (at = header.find(NUMBERPLACE)) != std::string::npos;)
        header.replace(at, 1, std::to_string(g.below(3)));
    std::string body;
    // The count hides the list of words of the same name, which is why the list is reached as
    // `prop::words()` below. Zero gives an empty body.
    int words = g.below(5);
    for (int i = 0; i < words; i++) {
        // Case 6 uses a local, so it is in range only when the header declares some. Draws 4 and 5
        // have no case and take a word of the list. The words are not matched to their operands,
        // so a body may well fail when run.
        switch (g.below(locals ? 7 : 6)) {
        case 0:
            body += g.value(0).program;
            break;
        case 1:
            body += "\"a remark\"";
            break;
        case 2:
            body += "%here";
            break;
        case 3:
            // Only this case nests, one level less each time; at depth 0 a plain word stands in,
            // so the recursion ends.
            body += depth > 0 ? function(g, depth - 1).program : "DUP";
            break;
        case 6:
            body += g.chance(0.5) ? "&1" : "@&1 SET";
            break;
        default:
            body += g.pick(prop::words()).text;
        }
        // One to three spaces keep neighbours from running together into one word.
        body += std::string(g.below(3) + 1, ' ');
    }
    return {header + " " + body + ";", false, "function"};
}

}  // namespace prop
