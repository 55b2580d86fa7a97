// The words of the translator: the operator vocabulary with its second
// codes, marks and multi-cell words, the modifiers, function definitions,
// names with their scope prefixes, labels and local variables.
#include "test_fill.h"

#include <cstring>

#include "tavrin/instructions.h"

namespace {

// ---------------------------------------------------------------- vocabulary

struct wordcase {
    // The source word exactly as it stands in the sentence. The cell must give it back unchanged,
    // so tabs, double blanks and bytes above 0x7F in the table are compared too.
    const char* text;
    uint16_t opcode;
    // The code that tells apart words sharing one opcode: PRINT and TELL are both PRINT, with 75
    // and 247. SAVED and LSB combine by OR, and for SUM it is the opcode the reduction applies,
    // ADD.
    uint16_t second;
};

// Only words that write a single cell fit this table, because each is expected to give two cells,
// the instruction and END. SIN, ROOT and YIELDTO write two cells of their own and are tested
// separately.
TEST_F(Fill, WordsAndSymbolsGiveTheirInstructionAndSecondCode) {
    const wordcase cases[] = {
        {"+", ADD, 0},
        {"ADD", ADD, 0},
        {"PRINT", PRINT, 75},
        {"QUADOUT", PRINT, 75},
        {"\xCCo", PRINT, 75},
        {"TELL", PRINT, 247},
        {"OUTPUT", OUTPUT, 75},
        {"REVEAL", OUTPUT, 247},
        {"\xB0+", CONJUGATE, 0},
        {"\xB0\xEB[]", DISCLOSEAXIS, 0},
        {"\xAB.\xAB", INNERPRODUCT, 0},
        {"LSB OPEN", OPEN, 263},
        {"MSBOPEN", OPEN, 0},
        {"SAVED OPEN", OPEN, SAVEDOPEN},
        {"LSB SAVED\tOPEN", OPEN, LSBOPEN | SAVEDOPEN},
        {"CLOSEDOPEN", OPEN, CLOSEDOPEN},
        {"LSB CLOSED OPEN", OPEN, LSBOPEN | CLOSEDOPEN},
        {"MSB CLOSED OPEN", OPEN, CLOSEDOPEN},
        {"NEW  SMALL\tCONTEXT", CONTEXT, 263},
        {"NEW LARGE DICTIONARY", CONTEXT, 264},
        {"GLOBAL CONTEXT", CONTEXT, 261},
        {"PREVIOUS CONTEXT", CONTEXT, 262},
        {"EXACTMATCH", MATCH, 258},
        {"FIRST\"|ELEMENT", FIRST, 93},
        {"REDUCING REST", REST, 196},
        {"ATOM", ENCLOSE, 14},
        {"REPEAT", LOOP, 222},
        {":]", COLLECT, 222},
        {".][.", DISPERSE, 225},
        {"TRACEALL", TRACE, 94},
        {"TEXTEDIT", EDIT, 77},
        {"FORMTEXT", DISASSEMBLE, 151},
        {"SUM", REDUCE, ADD},
        {"LARGESTROW", REDUCELASTAXIS, MAXIMUM},
        {"RANDOMISE", RANDOMISE, 0},
        {"??", RANDOM, 0},
        {"!??", DEAL, 0},
        {"~==", NOTIDENTICAL, 0},
        {"=<", NOTGREATER, 0},
        {"?\xC5", IF, 0},
        {"\xC5%", JUMP, 0},
        {"/../[]", REPLICATEAXIS, 0},
        {"WAIT", WAIT, 0},
        {"SET", SET, 0},
        {"ASSIGN", ASSIGN, 0},
        {"\xC4", ASSIGN, 0},
        {"VARS", VARIABLES, 0},
        {"FNS", FUNCTIONS, 0},
        {"OFF", ENDPROCESS, 0},
        {"INTEGER", TRUNCATE, 0},
        {"REVERSEFIRSTAXIS", REVERSE, 0},
    };
    for (const auto& c : cases) {
        std::string sentence = std::string(c.text) + " .";
        // A wrong count stops the whole test, since the checks on area[0] would then look at the
        // wrong cell. The checks after it only record a failure and let the remaining words run.
        ASSERT_EQ(translate(sentence.c_str()), 2) << c.text;
        EXPECT_EQ(area[0].rank, RANK_OPERATOR) << c.text;
        // Compared for equality, so a stray mark such as INOUT on PRINT fails here; those marks
        // belong to words inside a definition.
        EXPECT_EQ(area[0].flags, ISOPERATOR) << c.text;
        EXPECT_EQ(area[0].opcode, c.opcode) << c.text;
        EXPECT_EQ(area[0].second, c.second) << c.text;
        EXPECT_EQ(text(area[0]), c.text);
    }
}

TEST_F(Fill, AWordNeedsACharacterAfterItThatIsNoNameCharacter) {
    // The blank after READ completes the instruction. In READER the letters go on, so the longer
    // name wins over the word it begins with. END is the third cell.
    ASSERT_EQ(translate("READ READER ."), 3);
    EXPECT_EQ(area[0].opcode, READ);
    EXPECT_EQ(area[1].rank, RANK_VARIABLE);
    EXPECT_EQ(text(area[1]), "READER");
}

// The end of the input ends the last token as a blank would, but is no
// character of a quoted name or of a comment.
TEST_F(Fill, TheEndOfTheInputEndsAWordAsABlankDoes) {
    // Rank, opcode and word describe the last cell before ENDPROCESS. A null word means that the
    // cell's source text is not compared, as for plain values.
    const struct {
        const char* text;
        int8_t rank;
        uint16_t opcode;
        const char* word;
    } cases[] = {
        {"1 PRINT", RANK_OPERATOR, PRINT, "PRINT"}, {"1 ==", RANK_OPERATOR, IDENTICAL, "=="},
        {"1 SQRT", RANK_OPERATOR, POWER, "SQRT"},    {"1 #PI", 0, 0, nullptr},
        {"1 x", RANK_VARIABLE, 0, "x"},              {"1 @x", RANK_ADDRESS, 0, "x"},
        {"1 42", 0, 0, nullptr},                     {"1 'ab'", 1, 0, nullptr},
        {"1 #2", 0, 0, nullptr},                     {"1 @\x02" "a b", RANK_ADDRESS, 0, "a b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int n = translate(c.text);
        // Four cells are the least possible: the leading 1, the last token, ENDPROCESS and END.
        // SQRT writes a constant as well and gives five, so the cells are addressed from the end:
        // n - 1 is END, n - 2 ENDPROCESS and n - 3 the last token.
        ASSERT_GE(n, 4);
        EXPECT_EQ(area[n - 2].opcode, ENDPROCESS);
        const space& last = area[n - 3];
        EXPECT_EQ(last.rank, c.rank);
        // For the other ranks the opcode column is only a filler 0 and says nothing about the
        // cell.
        if (c.rank == RANK_OPERATOR) {
            EXPECT_EQ(last.opcode, c.opcode);
        }
        if (c.word) {
            EXPECT_EQ(text(last), c.word);
        }
    }
    // translate appends to out, so it must be emptied before an exact comparison.
    out.clear();
    translate("1 \"ab");
    EXPECT_EQ(out, "ab") << "an unclosed comment is echoed as written";
}

TEST_F(Fill, SymbolsWithoutTrailingContextSplitBeforeLetters) {
    // The v of vector is the symbol for OR and is split off, leaving the name ector, and +x splits
    // likewise. With END that makes six cells: OR, ector, ADD, x, =5, END.
    ASSERT_EQ(translate("vector +x =5 ."), 6);
    EXPECT_EQ(area[0].opcode, OR);
    EXPECT_EQ(text(area[1]), "ector");
    EXPECT_EQ(area[2].opcode, ADD);
    EXPECT_EQ(text(area[3]), "x");
    EXPECT_EQ(text(area[4]), "=5") << "a symbol before a name character starts a name";
}

TEST_F(Fill, CircularAndPowerWordsWriteASilentConstantFirst) {
    // Each word gives a pair, constant then instruction, so constants sit at 0, 2 and 4,
    // instructions at 1, 3 and 5, and END at 6. The constant selects the function: 1 for SIN, -6
    // for ARCCOSH, and the exponent 0.5 for SQRT.
    ASSERT_EQ(translate("SIN ARCCOSH SQRT ."), 7);
    EXPECT_EQ(first(area[0]).value.integer, 1);
    EXPECT_EQ(first(area[0]).form, FORM_FUNCTIONCODE);
    // The attribute and the form set this constant apart from a 1 that the text itself contains.
    EXPECT_EQ(first(area[0]).attributes, SILENT);
    EXPECT_EQ(area[0].flags, ISSCALAR | HASINTEGER);
    EXPECT_EQ(area[1].opcode, CIRCULAR);
    EXPECT_EQ(first(area[2]).value.integer, -6);
    EXPECT_EQ(area[4].flags, ISSCALAR | HASREAL);
    EXPECT_EQ(first(area[4]).value.real, 0.5);
    EXPECT_EQ(area[5].opcode, POWER);
}

TEST_F(Fill, RootAndYieldtoAddTheirSecondInstruction) {
    // Two words, four instructions: a square root is written as RECIPROCAL followed by POWER, and
    // YIELDTO as itself followed by RETURN. Code that looks back over cells must therefore not
    // take one word for one cell.
    ASSERT_EQ(translate("ROOT YIELDTO ."), 5);
    EXPECT_EQ(area[0].opcode, RECIPROCAL);
    EXPECT_EQ(area[1].opcode, POWER);
    EXPECT_EQ(text(area[1]), "");
    EXPECT_EQ(area[2].opcode, YIELDTO);
    EXPECT_EQ(area[3].opcode, RETURN);
}

TEST_F(Fill, ModifiersRewriteTheInstructionBeforeThem) {
    // A modifier adds no cell. It moves the opcode before it into second and puts its own in its
    // place, so + // is one REDUCE cell with ADD in second, and its text grows to both words.
    ASSERT_EQ(translate("+ // * \xB0.\xAB ."), 3);
    EXPECT_EQ(area[0].opcode, REDUCE);
    EXPECT_EQ(area[0].second, ADD);
    EXPECT_EQ(text(area[0]), "+ //");
    EXPECT_EQ(area[1].opcode, OUTERPRODUCT);
    EXPECT_EQ(area[1].second, MULTIPLY);
}

// ROOT is two cells: a modifier takes the word as a whole into its first,
// while a POWER written as such keeps its own.
TEST_F(Fill, AModifierAfterRootRewritesItsReciprocal) {
    // The three results before END are REDUCE over RECIPROCAL, a plain RECIPROCAL, and
    // REDUCELASTAXIS over POWER. RECIPROCAL and POWER written separately look much like a ROOT,
    // but must not be merged when a modifier follows.
    ASSERT_EQ(translate("ROOT // RECIPROCAL POWER /-/ ."), 4);
    EXPECT_EQ(area[0].opcode, REDUCE);
    EXPECT_EQ(area[0].second, RECIPROCAL);
    EXPECT_EQ(text(area[0]), "ROOT //");
    EXPECT_EQ(area[1].opcode, RECIPROCAL);
    EXPECT_EQ(area[2].opcode, REDUCELASTAXIS);
    EXPECT_EQ(area[2].second, POWER);
    EXPECT_EQ(area[3].flags, 0u) << "the end cell follows";
    // ?N lands on the POWER cell, the last one ROOT wrote. The modifier still has to find the
    // RECIPROCAL before it and remove the guarded POWER, or a third cell would remain.
    ASSERT_EQ(translate("ROOT ?N // ."), 2) << "a prefix over its power goes with it";
    EXPECT_EQ(area[0].opcode, REDUCE);
    EXPECT_EQ(area[0].second, RECIPROCAL);
    EXPECT_EQ(text(area[0]), "ROOT ?N //");
}

TEST_F(Fill, AModifierWithoutAnInstructionIsReported) {
    // Neither modifier writes a cell or alters the 5, so only the value and END remain. The two
    // modifiers report under different numbers, 79 and 74.
    ASSERT_EQ(translate("5 // OUTERPRODUCT ."), 2);
    EXPECT_EQ(area[0].rank, 0) << "the value stays as it was";
    EXPECT_NE(err.find("79 - missing scalar function/operator to the left of REDUCE/SCAN"),
              std::string::npos);
    EXPECT_NE(err.find("74 - missing scalar function/operator to the left of OUTERPRODUCT"),
              std::string::npos);
    // The modifier looks at the cell before it, and here there is none; only END is written.
    ASSERT_EQ(translate("SCAN ."), 1) << "nothing before it at the start of the area";
}

TEST_F(Fill, WrapAndReflectModifyTheMaskAfterThem) {
    // The modifier is read before its instruction, yet ends up in the second code of the MASK
    // cell, with the blanks between the two words reduced to one in the text.
    ASSERT_EQ(translate("WRAP  MASK REFLECT\nMASK ."), 3);
    EXPECT_EQ(area[0].opcode, MASK);
    EXPECT_EQ(area[0].second, WRAP);
    EXPECT_EQ(text(area[0]), "WRAP MASK");
    EXPECT_EQ(area[1].second, REFLECT);
    EXPECT_EQ(out, "\n") << "a newline in between is echoed and skipped";
    // A tab between the words breaks the pair: WRAP is reported and writes nothing, and MASK
    // stands as a plain instruction with second code 0.
    ASSERT_EQ(translate("WRAP\tMASK ."), 2);
    EXPECT_EQ(area[0].opcode, MASK);
    EXPECT_EQ(area[0].second, 0);
    EXPECT_NE(err.find("982 - WRAP/REFLECT modifier available only for MASK."), std::string::npos);
}

TEST_F(Fill, IfPrefixesGuardTheCellBeforeThem) {
    // Each kind of cell takes its guard differently. An instruction is shifted up one place, so
    // PRINT with 75 becomes IF_YES, PRINT, 75. A value only gains the CONDITIONAL flag. A function
    // is left as it is and followed by a guard cell of its own, which makes five cells with END.
    ASSERT_EQ(translate("PRINT ?Y 5 IF_NO MONADIC ; ?N ."), 5);
    EXPECT_EQ(area[0].opcode, IF_YES);
    EXPECT_EQ(area[0].second, PRINT);
    EXPECT_EQ(area[0].third, 75u);
    EXPECT_EQ(area[0].flags, ISOPERATOR | CONDITIONAL | YES);
    EXPECT_EQ(text(area[0]), "PRINT ?Y");
    // YES is missing because the guard was IF_NO; CONDITIONAL alone stands for the negative case.
    EXPECT_EQ(area[1].flags, ISSCALAR | HASINTEGER | CONDITIONAL);
    EXPECT_EQ(area[2].rank, RANK_FUNCTION);
    EXPECT_EQ(area[3].rank, RANK_OPERATOR);
    EXPECT_EQ(area[3].flags, ISFUNCTION);
    EXPECT_EQ(area[3].opcode, IF_NO);
    EXPECT_EQ(area[3].second, 65531);
    // The prefix is dropped, which leaves the value 1 and END.
    ASSERT_EQ(translate("?Y 1 ."), 2) << "nothing to guard at the start of the area";
}

// A guarded shown comment keeps its text alone; its prefixes are in its codes.
TEST_F(Fill, AGuardedCommentKeepsItsText) {
    // The ?Y inside the quotes is comment text and guards nothing. The two prefixes after it are
    // no longer visible in the text, so BOTHGUARDS in third is what records that both kinds were
    // given.
    ASSERT_EQ(translate("\"a ?Y\" ?Y ?N ."), 2);
    EXPECT_EQ(area[0].opcode, IF_NO);
    EXPECT_EQ(area[0].second, NOOP);
    EXPECT_EQ(area[0].third, SHOWNCOMMENT | BOTHGUARDS);
    EXPECT_EQ(text(area[0]), "a ?Y");
}

// Whether a name written bare reads back as that name, and not as the word,
// number, named constant or end mark that begins there.
TEST_F(Fill, ReadsAsNameAsksTheScanner) {
    // A word spoils a name only if no name character follows, so SINUSES passes while DUP fails.
    // Number starts, symbols and end marks need no such gap: nancy, v1 and ENDING all fail on how
    // they begin.
    const struct {
        const char* name;
        bool plain;
    } cases[] = {
        {"x", true},        {"Total", true},     {"DUPX", true},    {"SINUSES", true},
        {"DUP", false},     {"PRINT", false},    {"SAVEDOPEN", false}, {"T", false},
        {"DUP#", false},    {"nan", false},      {"nancy", false},  {"inform", false},
        {"r1i2", false},    {"END", false},      {"ENDING", false}, {"v1", false},
        {"MONADIC", false}, {"#PI", false},      {"#IO", true},     {"?Y", false},
    };
    for (const auto& c : cases) EXPECT_EQ(readsasname(c.name, std::strlen(c.name)), c.plain) << c.name;
    // The probe uses the scanner too. Four cells, 1, 2, ADD and END, show that it left no start
    // condition or pending input behind.
    ASSERT_EQ(translate("1 2 + ."), 4) << "the translation after a probe starts afresh";
}

// A prefix after a prefix joins it: the guarded instruction keeps its own
// second code under any number of them.
TEST_F(Fill, PrefixesAfterAPrefixJoinIt) {
    // The cells are TELL at 0, the reduction at 1, SIN's constant and CIRCULAR at 2 and 3, the
    // function at 4 and its guard at 5, the value 2 at 6, ROOT at 7 and 8, and END at 9. Any
    // prefix that did not join would shift these indexes.
    ASSERT_EQ(translate("TELL ?Y ?Y - // ?N ?Y ?N SIN ?N ?N ?N MONADIC ; ?Y ?N 2 ROOT ?N ?N ."),
              10);
    struct guardcase {
        int cell;
        uint16_t opcode, second;
        uint32_t third;
        const char* word;
    };
    // Guarding shifts the codes once, however many prefixes follow. For - // the REDUCE moves to
    // second and SUBTRACT to third; a second shift would lose SUBTRACT. BOTHGUARDS is added only
    // where ?Y and ?N both occur, and the opcode here agrees with the last prefix written.
    const guardcase cases[] = {
        {0, IF_YES, PRINT, NOOP, "TELL ?Y ?Y"},
        {1, IF_NO, REDUCE, SUBTRACT | BOTHGUARDS, "- // ?N ?Y ?N"},
        {3, IF_NO, CIRCULAR, 0, "SIN ?N ?N ?N"},
        {5, IF_NO, 65531, BOTHGUARDS, "?Y ?N"},
        {8, IF_NO, POWER, 0, " ?N ?N"},
    };
    for (const guardcase& c : cases) {
        EXPECT_EQ(area[c.cell].opcode, c.opcode) << c.word;
        EXPECT_EQ(area[c.cell].second, c.second) << c.word;
        EXPECT_EQ(area[c.cell].third, c.third) << c.word;
        EXPECT_EQ(text(area[c.cell]), c.word);
    }
    EXPECT_EQ(area[7].opcode, RECIPROCAL) << "ROOT keeps its first cell";
    // The pair must still be recognised as one ROOT after its second cell was rewritten to IF_NO,
    // because a later modifier depends on that.
    EXPECT_TRUE(rootcells(area[7], area[8]));
}

// A user symbol takes a word's place while it holds a value; one that a
// lookup made (here an address) leaves the word as it is.
TEST_F(Fill, AUserSymbolOfAWordsNameIsReferredToUnlessBuiltInIsAsked) {
    // The address makes a symbol named PRINT in the global table but gives it no value, so its
    // mere presence must not hide the instruction.
    ASSERT_EQ(translate("@PRINT PRINT ."), 3);
    EXPECT_EQ(area[1].rank, RANK_OPERATOR) << "PRINT holds no value yet";
    EXPECT_EQ(area[1].opcode, PRINT);
    *global("PRINT")->value = makeinteger(5);
    // The mark :: writes no cell, so the four are the variable, the instruction, the shown comment
    // and END.
    ASSERT_EQ(translate("PRINT :: PRINT \"x\" ."), 4);
    EXPECT_EQ(area[0].rank, RANK_VARIABLE);
    // A name without a scope prefix carries ISOPERATOR beside ISVARIABLE; names written with _, $
    // or a dot have ISVARIABLE alone.
    EXPECT_EQ(area[0].flags, ISVARIABLE | ISOPERATOR);
    EXPECT_EQ(area[0].scope_code, SCOPE_SGIG);
    EXPECT_EQ(area[0].bound, global("PRINT")->value);
    EXPECT_EQ(area[1].opcode, PRINT);
    EXPECT_EQ(area[1].second, 75);
    EXPECT_EQ(area[2].opcode, NOOP);
    EXPECT_EQ(area[2].second, 216);
    ASSERT_EQ(translate(":: 1 PRINT ."), 3) << "the mark waits for the next instruction";
    EXPECT_EQ(area[1].opcode, PRINT);
}

// A global name that the text sets takes a word's place after the SET, in
// its area and the definitions inside it, but not in the area around a
// definition that set it.
TEST_F(Fill, ANameTheTextSetsTakesAWordsPlaceAfterIt) {
    // Translating runs nothing, so DUP still holds no value at the second DUP. What counts is that
    // the text has an address of that name followed by SET. The function at index 5 comes after it
    // and inherits the effect.
    ASSERT_EQ(translate("DUP 5 @DUP SET DUP MONADIC DUP ; ."), 7);
    EXPECT_EQ(area[0].rank, RANK_OPERATOR) << "before the SET";
    EXPECT_EQ(area[4].rank, RANK_VARIABLE);
    EXPECT_EQ(area[4].bound, global("DUP")->value);
    EXPECT_EQ(area[5].code[1].rank, RANK_VARIABLE) << "inside a definition after it";
    // Inside the body the header is at 0, then 5, the address, ASSIGN, and at 4 the name. The
    // PRINT after the close is the instruction again, so the effect must be undone when the
    // definition ends.
    ASSERT_EQ(translate("MONADIC 5 @PRINT ASSIGN PRINT ; PRINT @x DISCARD ."), 5);
    EXPECT_EQ(area[0].code[4].rank, RANK_VARIABLE);
    EXPECT_EQ(area[1].rank, RANK_OPERATOR) << "the definition that set it is closed";
    // The symbol PRINT is still in the table from the sentence before; what the text set lasts
    // only for its own translation.
    ASSERT_EQ(translate("PRINT ."), 2);
    EXPECT_EQ(area[0].rank, RANK_OPERATOR) << "a later sentence: PRINT holds no value";
    ASSERT_EQ(translate("@x DISCARD SUM ."), 4);
    EXPECT_EQ(area[2].rank, RANK_OPERATOR) << "only SET and ASSIGN set a name";
}

// The locals of the text take a word's place before they hold anything.
TEST_F(Fill, ALocalOfTheTextTakesAWordsPlace) {
    ASSERT_EQ(translate("MONADIC DUP @.DUP DUP $DUP ; ."), 2);
    // Skips the header cell, so body[0] is the first cell of the definition's text.
    const space* body = area[0].code + 1;
    EXPECT_EQ(body[0].rank, RANK_OPERATOR) << "before the local";
    EXPECT_EQ(body[2].rank, RANK_VARIABLE);
    EXPECT_EQ(body[2].bound, body[1].bound);
    // The dotted name makes a local symbol only, and looking up $DUP finds that one, so nothing
    // was entered in the global table.
    EXPECT_EQ(global("DUP"), nullptr);
}

TEST_F(Fill, ADoubleQuoteNamingASymbolIsThatSymbol) {
    // The bytes 2 and 3 enclose a quoted name, here a single double quote. While that symbol holds
    // no value, a double quote still opens a comment.
    ASSERT_EQ(translate("@\x02\"\x03 \"y\" ."), 3);
    EXPECT_EQ(area[1].opcode, NOOP) << "the symbol holds no value";
    EXPECT_EQ(text(area[1]), "y");
    *global("\"")->value = makeinteger(5);
    // Once it has a value, a bare double quote reads as the variable, and :: is needed to begin a
    // comment with it.
    ASSERT_EQ(translate("\" :: \"y\" ."), 3);
    EXPECT_EQ(area[0].rank, RANK_VARIABLE);
    EXPECT_EQ(text(area[0]), "\"");
    EXPECT_EQ(area[1].opcode, NOOP);
    EXPECT_EQ(area[1].second, 216);
    EXPECT_EQ(text(area[1]), "y");
}

// Away from the Inspect prompt RUN is the instruction, stepping or not (an
// error report sets it); BREAK abandons the translation and ends stepping.
TEST_F(Fill, BreakAbandonsTheTranslationAndRunIsTheInstruction) {
    stepping = 1;
    // Mode 0 is not the Inspect prompt: RUN takes a cell of its own, giving five with END, and
    // stepping keeps its value.
    EXPECT_EQ(translate("1 2 RUN 3 ."), 5);
    EXPECT_EQ(area[2].opcode, RUN);
    EXPECT_EQ(stepping, 1);
    stepping = 0;
    EXPECT_EQ(translate("RUN ."), 2);
    EXPECT_EQ(area[0].opcode, RUN);
    stepping = 1;
    // The result is 0, not even END being counted, and the open definition gives no message about
    // a forced finish. The blocks of its half-built body must be released as well, or the
    // fixture's count in TearDown fails.
    EXPECT_EQ(translate("1 2 MONADIC 3 BREAK 4 ."), 0);
    EXPECT_EQ(stepping, 0);
    EXPECT_EQ(err, "");
}

// A line at the Inspect prompt ends at its newline after RUN or BREAK too,
// and BREAK drops the rest of it: the next line is left whole.
TEST_F(Fill, RunAndBreakAtTheInspectPromptEndTheirLine) {
    const struct {
        const char* line;
        int cells;
    } cases[] = {{"RUN\n", 1},      {"RUN 1 2\n", 3},     {"1 RUN\n", 2},
                 {"BREAK\n", 0},    {"BREAK 1 2 .\n", 0}, {"1 BREAK '.\n", 0},
                 {"BREAK 12345\n", 0}};
    // RUN itself writes no cell at the prompt: alone it leaves only END, and RUN 1 2 gives the two
    // values and END. After BREAK the rest is dropped unread, so neither an end mark nor an
    // unclosed quote in it may stop the skipping early.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string text = std::string(c.line) + "7 .";
        // Passing the position lets the test see how far the scanner went; it must stand just
        // behind the newline, at the 7.
        const char* at = text.c_str();
        stepping = 1;
        EXPECT_EQ(translate(text.c_str(), 2, &at), c.cells);
        EXPECT_EQ(stepping, 0);
        EXPECT_EQ(at, text.c_str() + std::strlen(c.line)) << "the next line is not read";
    }
    const char* text = "BREAK 1\n7 .";
    const char* at = text;
    EXPECT_EQ(translate(text, 0, &at), 0);
    // Six characters are BREAK and the blank after it, so in mode 0 the 1 and the newline are left
    // for the next call.
    EXPECT_EQ(at, text + 6) << "a sentence is not a line";
}

// --------------------------------------------------------------- definitions

TEST_F(Fill, ADefinitionIsAFunctionCellOwningItsCodeTable) {
    ASSERT_EQ(translate("MONADIC 1 + ; ."), 2);
    const space& f = area[0];
    EXPECT_EQ(f.rank, RANK_FUNCTION);
    EXPECT_EQ(f.flags, ISFUNCTION);
    EXPECT_EQ(text(f), "MONADIC");
    EXPECT_EQ(f.arguments, 1);
    EXPECT_EQ(f.locals, 0);
    // The function cell counts the header, 1, ADD and FUNCTIONEND, which makes 4. The header at
    // code[0] leaves itself out and says 3, and neither counts the end cell, although the block
    // has room for it: 5 cells.
    EXPECT_EQ(f.elements, 4u);
    const space* code = f.code;
    EXPECT_EQ(code[0].rank, RANK_FUNCTION);
    EXPECT_EQ(code[0].elements, 3u);
    // The header points back to the table it stands in, so the table can be reached from its own
    // first cell.
    EXPECT_EQ(code[0].code, code);
    EXPECT_EQ(first(code[1]).value.integer, 1);
    EXPECT_EQ(code[2].opcode, ADD);
    EXPECT_EQ(code[3].opcode, FUNCTIONEND);
    EXPECT_EQ(text(code[3]), ";");
    EXPECT_EQ(code[4].flags, 0u);
    EXPECT_EQ(header_of(code)->length, 5 * sizeof(space)) << "shrunk to the body";
}

struct headercase {
    const char* text;
    // -1 stands for a header that fixes no number of arguments, such as FUNCTION or a colon. It is
    // a result only: writing ARGS -1 is refused.
    int16_t arguments;
    uint16_t locals;
};

TEST_F(Fill, HeadersGiveArgumentsAndLocals) {
    const headercase cases[] = {
        {":", -1, 0},
        {"FUNCTION", -1, 0},
        {"NILADIC", 0, 0},
        {"TRIADIC", 3, 0},
        {"ARGS2FUNCTION", 2, 0},
        {"ARGS \xAF" "0 FUNCTION", 0, 0},
        {"VARS 2 DYADIC", 2, 2},
        {"VARS 2\nTRIADIC", 3, 2},
        {"ARGS 5 VARS 3 FUNCTION", 5, 3},
        {"VARS 3 ARGS 5  FUNCTION", 5, 3},
        {"VARS 65535 MONADIC", 1, 65535},
    };
    for (const auto& c : cases) {
        std::string sentence = std::string(c.text) + " ; .";
        ASSERT_EQ(translate(sentence.c_str()), 2) << c.text;
        EXPECT_EQ(area[0].arguments, c.arguments) << c.text;
        EXPECT_EQ(area[0].locals, c.locals) << c.text;
    }
    // The literal is split after the high minus because a hex escape takes every hex digit that
    // follows and would swallow the 0. A minus before 0 still gives 0 arguments and is accepted.
    ASSERT_EQ(translate("ARGS \xAF" "0 FUNCTION ; ."), 2);
    EXPECT_EQ(text(area[0]), "ARGS -0 FUNCTION") << "the high minus reads as -";
}

TEST_F(Fill, ATabBreaksTheHeadersThatTakeOnlySpaces) {
    // With a tab the long header is not recognised and falls apart: VARIABLES, 2, a TRIADIC
    // without locals, the name ARGS, 1, VARIABLES, 1, a FUNCTION without a fixed count, and END,
    // nine cells in all.
    ASSERT_EQ(translate("VARS 2\tTRIADIC ; ARGS 1 VARS 1\tFUNCTION ; ."), 9);
    EXPECT_EQ(area[0].opcode, VARIABLES);
    EXPECT_EQ(first(area[1]).value.integer, 2);
    EXPECT_EQ(area[2].arguments, 3);
    EXPECT_EQ(area[2].locals, 0);
    EXPECT_EQ(text(area[3]), "ARGS") << "ARGS alone is a name";
    EXPECT_EQ(area[5].opcode, VARIABLES);
    EXPECT_EQ(area[7].arguments, -1);
}

// Its body, a definition in it included, is read up to its own close and
// dropped with it; what follows is the enclosing area's again.
TEST_F(Fill, AHeaderNumberOutOfRangeRefusesTheWholeDefinition) {
    for (const char* text : {"ARGS 40000 FUNCTION 1 ; 5 .", "VARS 70000 MONADIC 1 ; 5 .",
                             "VARS -1 DYADIC 1 ; 5 .", "ARGS -5 FUNCTION 1 ; 5 .",
                             "ARGS -1 FUNCTION 1 PRINT MONADIC 2 ; 3 ; 5 .",
                             "ARGS \xAF" "1 VARS 2 FUNCTION 1 ; 5 .", "VARS 70000 NEADIC 1 ; 5 ."}) {
        err.clear();
        // Only the 5 and END may remain. In the text with a nested MONADIC the first semicolon
        // closes the inner definition, and stopping there would let the 3 leak into the program
        // area.
        ASSERT_EQ(translate(text), 2) << text;
        EXPECT_EQ(first(area[0]).value.integer, 5) << text;
        EXPECT_NE(err.find("994 - implementation restriction."), std::string::npos) << text;
        EXPECT_EQ(err.find("No FUNCTION pending"), std::string::npos) << text;
    }
    err.clear();
    // Here the refused definition lies inside an accepted one, and the outer body must go on
    // behind it without a gap: header, 1, 3 and the close.
    ASSERT_EQ(translate("MONADIC 1 ARGS -1 FUNCTION 2 ; 3 ; 4 ."), 3);
    ASSERT_EQ(area[0].rank, RANK_FUNCTION);
    EXPECT_EQ(area[0].elements, 4u) << "1, 3 and the close";
    EXPECT_EQ(first(area[0].code[2]).value.integer, 3);
    EXPECT_EQ(first(area[1]).value.integer, 4);
    err.clear();
    ASSERT_EQ(translate("VARS 70000 MONADIC 1 ."), 1) << "closed by force, and dropped";
    EXPECT_NE(err.find("forcibly finished"), std::string::npos);
}

TEST_F(Fill, NeadicTakesNoLocals) {
    // A valid count is only warned about and set to 0, and the definition is kept, whereas an
    // out-of-range count before NEADIC refuses it.
    ASSERT_EQ(translate("VARS 1 NEADIC ; ."), 2);
    EXPECT_EQ(area[0].arguments, -1);
    EXPECT_EQ(area[0].locals, 0);
    EXPECT_EQ(err, "Warning, a NEADIC can not have local VARS!");
}

TEST_F(Fill, MarksOfTheBodyGoOnTheFunctionAndItsHeader) {
    ASSERT_EQ(translate("MONADIC PRINT ROLL ; PRINT ."), 3);
    const space& f = area[0];
    EXPECT_EQ(f.flags, ISFUNCTION | INOUT | ISPROBABLE);
    // The marks are gathered while the body is read, then stored in both the function cell and its
    // header, which must agree.
    EXPECT_EQ(f.code[0].flags, f.flags);
    EXPECT_EQ(area[1].flags, ISOPERATOR) << "no mark outside a definition";
}

TEST_F(Fill, DefinitionsNest) {
    // The inner definition takes one cell of the outer body, however long it is, so the 3 after it
    // is at index 3.
    ASSERT_EQ(translate("MONADIC 1 DYADIC 2 ; 3 ; ."), 2);
    const space* outer = area[0].code;
    EXPECT_EQ(outer[1].rank, 0);
    EXPECT_EQ(outer[2].rank, RANK_FUNCTION);
    EXPECT_EQ(outer[2].arguments, 2);
    EXPECT_EQ(first(outer[2].code[1]).value.integer, 2);
    EXPECT_EQ(first(outer[3]).value.integer, 3);
    EXPECT_EQ(outer[4].opcode, FUNCTIONEND);
}

TEST_F(Fill, AnEndMarkFinishesOpenDefinitionsByForce) {
    // The single end mark closes both definitions, innermost first, with one message for each. The
    // closing cell keeps the text of what closed it, here the dot instead of a semicolon.
    ASSERT_EQ(translate("MONADIC DYADIC 1 ."), 2);
    EXPECT_EQ(area[0].rank, RANK_FUNCTION);
    const space& inner = area[0].code[1];
    EXPECT_EQ(text(inner.code[2]), ".");
    const char* pending = "\nFUNCTION definition pending, the FUNCTION is forcibly finished.\n";
    EXPECT_EQ(err, std::string(pending) + pending);
    err.clear();
    ASSERT_EQ(translate("; ."), 1);
    EXPECT_EQ(err, "[Pelgo] error: No FUNCTION pending!\n");
}

TEST_F(Fill, TheEndOfTheInputFinishesADefinitionBeforeEndprocess) {
    // The order matters: were ENDPROCESS written first, it would land inside the body. The three
    // cells are the function, ENDPROCESS and END.
    ASSERT_EQ(translate("MONADIC 1"), 3);
    EXPECT_EQ(area[0].rank, RANK_FUNCTION);
    EXPECT_EQ(area[1].opcode, ENDPROCESS);
}

TEST_F(Fill, ABodyHoldsAtMost1023CellsWithItsEnd) {
    std::string body = "MONADIC";
    // 1022 values and the FUNCTIONEND make 1023 cells, and with the header the count is 1024. In
    // the second text the 8 is one too many: it is reported and left out, while the close still
    // finds its place.
    for (int i = 0; i < 1022; i++) body += " 7";
    ASSERT_EQ(translate((body + " ; .").c_str()), 2);
    EXPECT_EQ(area[0].elements, 1024u);
    EXPECT_EQ(err, "");
    ASSERT_EQ(translate((body + " 8 ; .").c_str()), 2);
    EXPECT_EQ(area[0].elements, 1024u);
    EXPECT_NE(err.find("807 - programme storage full."), std::string::npos);
}

// --------------------------------------------------------------------- names

TEST_F(Fill, PlainNamesBindToTheGlobalTableAtOnce) {
    ASSERT_EQ(translate("x y x-1 a(b x. ."), 6);
    ASSERT_NE(global("x"), nullptr);
    ASSERT_NE(global("y"), nullptr);
    EXPECT_EQ(area[0].bound, global("x")->value);
    EXPECT_EQ(area[0].link, names);
    EXPECT_EQ(area[0].depth, 1);
    EXPECT_EQ(area[0].elements, 1u);
    EXPECT_EQ(text(area[2]), "x-1");
    EXPECT_EQ(text(area[3]), "ab");
    EXPECT_EQ(out, "(") << "the parenthesis is echoed and skipped";
    EXPECT_EQ(text(area[4]), "x");
    // The same name met again shares one value cell with its first use, so what is stored through
    // one is seen through the other.
    EXPECT_EQ(area[4].bound, area[0].bound);
}

TEST_F(Fill, AddressesAndQuotedNames) {
    // Between the bytes 2 and 3 blanks and symbols belong to the name, so + - is one name and not
    // two instructions. An @ before the quoted form makes an address of it.
    ASSERT_EQ(translate("@x @a!b \x02two words\x03 @\x02+ -\x03 ."), 5);
    EXPECT_EQ(area[0].rank, RANK_ADDRESS);
    EXPECT_EQ(area[0].flags, ISADDRESS | ISOPERATOR);
    EXPECT_EQ(area[0].scope_code, SCOPE_SGIG);
    EXPECT_EQ(text(area[1]), "a!b");
    EXPECT_EQ(area[2].rank, RANK_VARIABLE);
    EXPECT_EQ(text(area[2]), "two words");
    EXPECT_EQ(area[3].rank, RANK_ADDRESS);
    EXPECT_EQ(text(area[3]), "+ -");
}

TEST_F(Fill, PrefixesGiveTheScopeCode) {
    ASSERT_EQ(translate("_a $b .c @_a @$b @.c ."), 7);
    // The codes repeat in the same order for the variables at 0 to 2 and the addresses at 3 to 5,
    // hence i % 3.
    const uint16_t codes[] = {SCOPE_SAIG, SCOPE_SAIL, SCOPE_SLIL};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(area[i].scope_code, codes[i % 3]) << i;
        EXPECT_EQ(area[i].rank, i < 3 ? RANK_VARIABLE : RANK_ADDRESS) << i;
        EXPECT_EQ(area[i].flags, i < 3 ? ISVARIABLE : ISADDRESS) << i;
    }
    EXPECT_EQ(text(area[0]), "a") << "stored without the prefix";
    EXPECT_EQ(area[0].bound, nullptr) << "resolved when it runs";
    EXPECT_EQ(area[1].bound, nullptr);
    EXPECT_NE(area[2].bound, nullptr) << "a local name is made at once";
    EXPECT_EQ(area[2].bound, area[5].bound);
    EXPECT_EQ(global("c"), nullptr) << "not in the global table";
}

TEST_F(Fill, NamesInADefinitionMarkWhatItReaches) {
    // The order of these definitions counts. The leading @g puts g in the global table, so _g is
    // found. The third definition enters x, so @_x in the fourth finds a name that _x in the first
    // did not.
    ASSERT_EQ(translate("@g MONADIC _x ; MONADIC _g ; MONADIC @x 5 SET ; MONADIC @_x SET ; ."), 6);
    EXPECT_EQ(area[1].flags, ISFUNCTION | GLOBAL) << "_x is not found";
    EXPECT_EQ(area[2].flags, ISFUNCTION) << "_g is found";
    EXPECT_EQ(area[3].flags, ISFUNCTION | GLOBAL | GLOBALCHANGE) << "SET after @x";
    EXPECT_EQ(area[4].flags, ISFUNCTION) << "SET after @_x";
}

TEST_F(Fill, ADollarNameNotFoundMakesTheDefinitionLocalTable) {
    ASSERT_EQ(translate("MONADIC $v @$w ; $z ."), 3);
    const space* code = area[0].code;
    // The link of a name cell is an untyped pointer to the scope it was read in.
    auto* local = static_cast<scope*>(code[1].link);
    EXPECT_NE(local, names) << "a local table was pushed for $v";
    EXPECT_EQ(code[2].link, local);
    EXPECT_EQ(code[3].link, local) << "the FUNCTIONEND keeps the local scope";
    EXPECT_EQ(area[1].link, names) << "after the close the enclosing scope is current";
    EXPECT_EQ(area[0].flags, ISFUNCTION | GLOBAL);
}

TEST_F(Fill, LabelsKnowThePositionOfTheCellAfterThem) {
    // The address comes before the label it refers to, so its value can only be filled in once the
    // label has been reached. The label itself remains as a NOOP cell.
    ASSERT_EQ(translate("@%here 1 %here 2 ."), 5);
    EXPECT_EQ(area[0].rank, RANK_LABEL);
    EXPECT_EQ(area[0].flags, ISADDRESS);
    EXPECT_EQ(area[2].opcode, NOOP);
    EXPECT_EQ(text(area[2]), "%here");
    EXPECT_EQ(area[2].third, 5u);
    const space* value = area[0].bound;
    ASSERT_EQ(value->rank, 0);
    // Positions count from one: the label is area[2], the cell after it is area[3], and that is
    // the fourth.
    EXPECT_EQ(value->data_pointer[0].value.integer, 4);
}

TEST_F(Fill, LocalVariablesAreCheckedAgainstTheDeclaration) {
    // The text counts locals from 1 and the cells from 0, so &1 is stored as 0 and &2 as 1. With
    // two declared, &0 and &3 fall outside on either side, and the &1 after the close has no
    // declaration at all; each is reported and writes no cell.
    ASSERT_EQ(translate("VARS 2 DYADIC &1 @&2 &0 &3 ; &1 ."), 2);
    const space* code = area[0].code;
    EXPECT_EQ(code[1].rank, RANK_LOCALVARIABLE);
    EXPECT_EQ(code[1].flags, ISVARIABLE | ISLOCAL);
    EXPECT_EQ(first(code[1]).value.integer, 0);
    EXPECT_EQ(code[2].rank, RANK_LOCALADDRESS);
    EXPECT_EQ(code[2].flags, ISADDRESS | ISLOCAL);
    EXPECT_EQ(first(code[2]).value.integer, 1);
    EXPECT_EQ(code[3].opcode, FUNCTIONEND) << "the refused ones are not written";
    EXPECT_NE(err.find("150 - local variable names must be integers > 0."), std::string::npos);
    EXPECT_NE(err.find("152 - local variable number greater then"), std::string::npos);
    EXPECT_NE(err.find("151 - local variables can only be used in functions declaring them."),
              std::string::npos);
}

TEST_F(Fill, MarkersBeyondTheLimitAreReported) {
    std::string body = "MONADIC";
    // One name repeated is enough, so uses are counted and not distinct names. 513 cells are far
    // below the 1023 a body holds, which keeps the storage limit out of this test.
    for (int i = 0; i < 513; i++) body += " @a";
    ASSERT_EQ(translate((body + " ; .").c_str()), 2);
    EXPECT_NE(err.find("808 - too many variables in a programme."), std::string::npos);
}

}  // namespace
