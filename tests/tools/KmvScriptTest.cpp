// The host's script parser: a table of good and bad lines against the
// host's own action table, and whole scripts with their line numbers.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "tools/kmvhost/KmvScript.h"

namespace {

// One line the parser must accept. The texts hold one entry for each argument slot of the action,
// optional ones included, so an action that gains an argument needs another entry in each of its
// rows.
struct Good {
  const char* line;
  const char* action;              // null: a blank or comment line
  std::vector<std::string> texts;  // each argument's text ("" when absent)
};

// Folds an absent argument and a present but empty one into the same empty string, so the table
// cannot tell the two apart. The index is not checked: the caller compares the sizes first.
std::string argText(const KmvScriptStep& step, size_t i) {
  return step.args[i].present ? step.args[i].text : "";
}

// Arguments are compared by slot, in the order the action table declares them and not as typed:
// "key Home ctrl shift" must give "Home", "shift", "ctrl".
TEST(KmvScriptParser, GoodLinesGiveTheirActionAndArguments) {
  // Case is folded for matching but kept in the text: "RENDER" finds the action named "render",
  // while "Reflow OFF" still gives "OFF". An unquoted text keeps its inner blanks and loses those
  // at its ends; quotes keep the outer ones and turn \n and \" into the characters they stand for.
  // The carriage return after "zoom 150" must not reach the number.
  const Good cases[] = {
      {"", nullptr, {}},
      {"   \t ", nullptr, {}},
      {"# a comment", nullptr, {}},
      {"  # indented comment", nullptr, {}},
      {"render out", "render", {"out", ""}},
      {"render out 3", "render", {"out", "3"}},
      {"render out 2-5", "render", {"out", "2-5"}},
      {"render \"my pages\" 4-", "render", {"my pages", "4-"}},
      {"RENDER out", "render", {"out", ""}},
      {"goto 3", "goto", {"3"}},
      {"zoom 150\r", "zoom", {"150"}},
      {"scroll -20 40", "scroll", {"-20", "40"}},
      {"tap 10 20", "tap", {"10", "20"}},
      {"reflow on", "reflow", {"on"}},
      {"Reflow OFF", "reflow", {"OFF"}},
      {"drag 1 2 300 400", "drag", {"1", "2", "300", "400"}},
      {"press-drag 1 2 300 400", "press-drag", {"1", "2", "300", "400"}},
      {"double-tap 5 6", "double-tap", {"5", "6"}},
      {"pinch 100 200 150", "pinch", {"100", "200", "150"}},
      {"copy", "copy", {}},
      {"paste", "paste", {}},
      {"key Down", "key", {"Down", "", ""}},
      {"key pagedown shift", "key", {"pagedown", "shift", ""}},
      {"key Home ctrl shift", "key", {"Home", "shift", "ctrl"}},
      {"type Hello, world", "type", {"Hello, world"}},
      {"type   two  spaces kept inside  ", "type", {"two  spaces kept inside"}},
      {"type \"  lead and \\\"quote\\\"\\n\"", "type", {"  lead and \"quote\"\n"}},
      {"type # not a comment", "type", {"# not a comment"}},
      {"wait", "wait", {}},
      {"query pages", "query", {"pages", "", ""}},
      {"query touch 10 20", "query", {"touch", "10", "20"}},
      {"query Modified", "query", {"Modified", "", ""}},
      {"query filter-items B", "query", {"filter-items", "B", ""}},
      {"query comment all", "query", {"comment", "all", ""}},
      {"query slide 3", "query", {"slide", "3", ""}},
      {"slideshow next", "slideshow", {"next", "", "", ""}},
      {"slideshow goto 4", "slideshow", {"goto", "4", "", ""}},
      {"slideshow frame out 12", "slideshow", {"frame", "out", "12", ""}},
      {"slideshow frame out 12 3000", "slideshow", {"frame", "out", "12", "3000"}},
      {"slideshow start 1 1920x1080", "slideshow", {"start", "1", "1920x1080", ""}},
      {"slideimage strip 0 300 400 out", "slideimage", {"strip", "0", "300", "400", "out"}},
      {"query video", "query", {"video", "", ""}},
      {"query dualpos 10 20", "query", {"dualpos", "10", "20"}},
      {"slide move 3 1", "slide", {"move", "3", "1"}},
      {"slide note 2 two  words", "slide", {"note", "2", "two  words"}},
      {"slide duplicate 2", "slide", {"duplicate", "2", ""}},
      {"animation list 1", "animation", {"list", "1", "", ""}},
      {"animation move 2 1 3", "animation", {"move", "2", "1", "3"}},
      {"sheet 2", "sheet", {"2"}},
      {"cell B2", "cell", {"B2"}},
      {"cell b2:AA10", "cell", {"b2:AA10"}},
      {"pdf-outline", "pdf-outline", {}},
      {"outline-goto 4", "outline-goto", {"4"}},
      {"find world", "find", {"world", "", "", "", ""}},
      {"find world word back", "find", {"world", "back", "", "word", ""}},
      {"find world whole case", "find", {"world", "", "case", "", "whole"}},
      {"select 1 2 30 40", "select", {"1", "2", "30", "40"}},
      {"select 1 2", "select", {"1", "2", "", ""}},
      {"handle tl -5 7", "handle", {"tl", "-5", "7"}},
      {"handle ROTATE 40 12", "handle", {"ROTATE", "40", "12"}},
      {"handle adjust2 -3 0", "handle", {"adjust2", "-3", "0"}},
      {"order backward", "order", {"backward"}},
      {"draw-shape ellipse 10 20 300 400", "draw-shape", {"ellipse", "10", "20", "300", "400"}},
      {"draw-frame curve 1 2 3 4 5 6", "draw-frame", {"curve", "1 2 3 4 5 6"}},
      {"query object", "query", {"object", "", ""}},
      {"long-press 5 6", "long-press", {"5", "6"}},
      {"fling -300 2000", "fling", {"-300", "2000"}},
      {"flip prev", "flip", {"prev"}},
      {"echo", "echo", {""}},
      {"echo done: 3 pages", "echo", {"done: 3 pages"}},
      {"open ../shared/corpus/text/empty.txt", "open", {"../shared/corpus/text/empty.txt"}},
  };
  for (const Good& c : cases) {
    SCOPED_TRACE(c.line);
    KmvScriptStep step;
    std::string error;
    // A row that does not parse ends the whole test here, so the rows after it are not tried; the
    // trace names the line that failed.
    ASSERT_TRUE(KmvParseScriptLine(c.line, KmvScriptActions(), step, error)) << error;
    // Blank and comment lines parse successfully but leave the action null. A caller must
    // therefore test the action as well as the result, and the name below can be read only past
    // this branch.
    if (c.action == nullptr) {
      EXPECT_EQ(step.action, nullptr);
      continue;
    }
    ASSERT_NE(step.action, nullptr);
    EXPECT_STREQ(step.action->name, c.action);
    // Must hold before the loop indexes the arguments. An optional argument left out keeps its
    // slot: "render out" still has two, the second one absent.
    ASSERT_EQ(step.args.size(), c.texts.size());
    for (size_t i = 0; i < c.texts.size(); ++i) EXPECT_EQ(argText(step, i), c.texts[i]) << i;
  }
}

// One step is used for all the parses, so this also checks that nothing of the previous line
// survives: "render out" right after "render out 7-" must give an absent range starting at 1, not
// at 7.
TEST(KmvScriptParser, ArgumentsAreConvertedToTheirKinds) {
  KmvScriptStep step;
  std::string error;
  ASSERT_TRUE(KmvParseScriptLine("render out 2-5", KmvScriptActions(), step, error));
  EXPECT_EQ(step.args[1].first, 2);
  EXPECT_EQ(step.args[1].last, 5);
  ASSERT_TRUE(KmvParseScriptLine("render out 7-", KmvScriptActions(), step, error));
  EXPECT_EQ(step.args[1].first, 7);
  // An open range ends at INT_MAX because the parser is given only the line and the action table,
  // not a page count. Code that walks the range has to stop at the last page itself.
  EXPECT_EQ(step.args[1].last, INT_MAX);
  ASSERT_TRUE(KmvParseScriptLine("render out", KmvScriptActions(), step, error));
  // A range left out still carries usable bounds, 1 to INT_MAX, so only the present flag tells
  // that none was typed.
  EXPECT_FALSE(step.args[1].present);
  EXPECT_EQ(step.args[1].first, 1);
  EXPECT_EQ(step.args[1].last, INT_MAX);
  ASSERT_TRUE(KmvParseScriptLine("scroll -20 +40", KmvScriptActions(), step, error));
  EXPECT_EQ(step.args[0].number, -20);
  EXPECT_EQ(step.args[1].number, 40);
  // A property takes any 32-bit word, signed or not, on every target.
  ASSERT_TRUE(KmvParseScriptLine("property name 4294967295", KmvScriptActions(), step, error)) << error;
  // The number has to be held in more than 32 signed bits: 4294967295 is 2^32 - 1 and would read
  // back as -1 from a signed 32-bit field.
  EXPECT_EQ(step.args[1].number, 4294967295LL);
  ASSERT_TRUE(KmvParseScriptLine("property name -2147483648", KmvScriptActions(), step, error)) << error;
  EXPECT_EQ(step.args[1].number, -2147483648LL);
  // 2^32 is the first value above the accepted range, which runs from -2^31 to 2^32 - 1.
  EXPECT_FALSE(KmvParseScriptLine("property name 4294967296", KmvScriptActions(), step, error));
  // Choices answer their index in the table's list, whatever the case.
  ASSERT_TRUE(KmvParseScriptLine("key pageUP", KmvScriptActions(), step, error));
  // The index is compared between two spellings instead of with a fixed number, so the list of
  // keys can be reordered without touching this test.
  const long pageUp = step.args[0].number;
  ASSERT_TRUE(KmvParseScriptLine("key PageUp", KmvScriptActions(), step, error));
  EXPECT_EQ(step.args[0].number, pageUp);
  ASSERT_TRUE(KmvParseScriptLine("key Escape ctrl", KmvScriptActions(), step, error));
  // ctrl is the second word typed, yet it fills slot 2; slot 1 belongs to shift and stays absent.
  EXPECT_FALSE(step.args[1].present);
  EXPECT_TRUE(step.args[2].present);
}

// One line the parser must refuse. The message may stand anywhere in the error, so the wording
// around it can change freely.
struct Bad {
  const char* line;
  const char* message;  // a part of the error
};

TEST(KmvScriptParser, BadLinesSayWhatIsWrong) {
  // Several rows fix which complaint wins. A number too large to convert is a "bad number", not
  // one out of range; a repeated flag is "given twice", not unexpected. Optional coordinates come
  // in pairs: "select 1 2" is accepted above, but "select 1 2 3" misses its Y2.
  const Bad cases[] = {
      {"frobnicate 3", "unknown action 'frobnicate'"},
      {"\"render\" out", "unknown action"},
      {"goto", "missing PAGE"},
      {"goto three", "bad number 'three' for PAGE"},
      {"goto 0", "PAGE must be from 1"},
      {"goto 3.5", "bad number"},
      {"goto 3 4", "unexpected argument '4'"},
      {"goto 99999999999999999999", "bad number"},
      {"zoom 0", "PERCENT must be from 1 to 4000"},
      {"zoom 5000", "PERCENT must be from 1 to 4000"},
      {"scroll 10", "missing DY"},
      {"tap -1 5", "X must be from 0"},
      {"drag 1 2 3", "missing Y2"},
      {"render", "missing DIR"},
      {"render out 5-2", "bad page range '5-2'"},
      {"render out x", "bad page range"},
      {"render out 0", "bad page range"},
      {"key", "missing NAME"},
      {"key Space", "unknown NAME 'Space' (one of Up, Down, Left"},
      {"key Down shift shift", "'shift' given twice"},
      {"key Down alt", "unexpected argument 'alt'"},
      {"query colour", "unknown NAME 'colour'"},
      {"pinch 1 2 0", "PERCENT must be from 1"},
      {"long-press 1", "missing Y"},
      {"copy now", "unexpected argument 'now'"},
      {"reflow maybe", "(one of on, off)"},
      {"sheet 0", "N must be from 1"},
      {"cell", "missing REF[:REF]"},
      {"outline-goto 0", "K must be from 1"},
      {"find", "missing TEXT"},
      {"find a back back", "'back' given twice"},
      {"select 1 2 3", "missing Y2"},
      {"fling 5", "missing VY"},
      {"flip up", "(one of next, prev)"},
      {"pdf-outline now", "unexpected argument 'now'"},
      {"reflow", "missing on|off"},
      {"wait now", "unexpected argument 'now'"},
      {"type \"open", "not closed"},
      {"type \"a\"b", "must end at a blank"},
      {"type \"a\" b", "unexpected text after the quoted argument"},
      {"render \"a\\q\"", "unknown escape \\q"},
      {"type", "missing TEXT"},
      {"slideshow jump", "unknown"},
      {"slide", "missing COMMAND"},
      {"slide hide", "missing N"},
      {"slide hide 0 on", "N must be from 1"},
      {"animation list", "missing N"},
      {"handle corner 1 2", "(one of l, r, t, b, tl, tr, br, bl, rotate, adjust1, adjust2, adjust3, adjust4, adjust5, adjust6, adjust7, adjust8)"},
      {"handle tl 1", "missing DY"},
      {"draw-shape star 1 2 3 4", "(one of rect, ellipse, line)"},
      {"draw-shape line 1 2 3", "missing Y2"},
      {"draw-shape rect -1 2 3 4", "-1"},
      {"draw-frame star 1 2 3 4", "(one of text, shape, connector, arc, freeform, curve)"},
      {"order top", "(one of front, back, forward, backward)"},
      {"deselect all", "unexpected argument 'all'"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.line);
    KmvScriptStep step;
    std::string error;
    // Both checks let the loop go on, so one run reports every row that fails.
    EXPECT_FALSE(KmvParseScriptLine(c.line, KmvScriptActions(), step, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(KmvScriptParser, AScriptIsReadWholeAndAFaultNamesItsLine) {
  std::istringstream good("# steps\nkey Down\n\nzoom 120\ngoto 3\nrender out\n");
  std::vector<KmvScriptStep> steps;
  std::string error;
  ASSERT_TRUE(KmvParseScript(good, "steps.kmv", KmvScriptActions(), steps, error)) << error;
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].line, 2);
  EXPECT_EQ(steps[1].line, 4);
  EXPECT_EQ(steps[3].line, 6);
  EXPECT_STREQ(steps[3].action->name, "render");

  std::istringstream bad("key Down\nzoom 120\ngoto page3\nrender out\n");
  steps.clear();
  EXPECT_FALSE(KmvParseScript(bad, "steps.kmv", KmvScriptActions(), steps, error));
  // Searching backwards from position 0 can match only at the very start, so the error must begin
  // with the script's name and the line number, counted from 1.
  EXPECT_EQ(error.rfind("steps.kmv:3: bad number 'page3' for PAGE", 0), 0u) << error;
}

// Every action of the table has a usage line the README can show, and
// names stay unique (a second entry of one name would never be reached).
TEST(KmvScriptParser, TheActionTableHasUniqueNamesAndUsageLines) {
  // Held by reference because the lookup below is compared by address; the entries of a copied
  // table would never match.
  const std::vector<KmvScriptAction>& table = KmvScriptActions();
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(table[i].name);
    EXPECT_NE(table[i].run, nullptr);
    // This is what proves the names unique: of two entries sharing a name the lookup can return
    // only one, and the other then fails the comparison.
    EXPECT_EQ(KmvFindScriptAction(table[i].name), &table[i]);
    bool textSeen = false;
    for (const KmvArgSpec& arg : table[i].args) {
      // A text argument takes the rest of the line: only flags may follow
      // it, and flags cannot be told from its words.
      EXPECT_FALSE(textSeen) << "an argument after a text argument";
      // Set after the check, so a text argument passes as the last one and an argument of any kind
      // behind it fails.
      textSeen = arg.kind == KmvArg::kText;
    }
  }
  // Optional arguments are shown in brackets, nested where one part depends on another: LAST can
  // be given only after FIRST. The lookup's result is dereferenced unchecked, so both actions
  // named here must stay in the table.
  EXPECT_EQ(KmvScriptUsage(*KmvFindScriptAction("render")), "render DIR [FIRST[-LAST]]");
  EXPECT_EQ(KmvScriptUsage(*KmvFindScriptAction("key")), "key NAME [shift] [ctrl]");
}

}  // namespace
