// Find and replace on an opened workbook: the wildcard search against a
// table of patterns (hostile ones among them), the frame's find walk with
// its options over a small fixture and a corpus workbook, replace and
// replace-all in batches of 100 with one undo step per command, and the
// replacements a cell refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "sheet/frame/xlsFindReplace.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsFormatBuilder.h"
#include "sheet/edits/xlsFormatDialog.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/values/xlsWildcard.h"
#include "storage/KrContainerTimeCheck.h"
#include "storage/KrDecryptContext.h"
#include "tests/KrCorpusFiles.h"
#include "tests/sheet/XlsxPackageFixture.h"
#include "tests/sheet/frame/OpenedWorkbookTest.h"

namespace {

std::vector<uint16_t> U(const std::string& s) { return std::vector<uint16_t>(s.begin(), s.end()); }

std::string Utf8(const KrString& s) {
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) {
    const uint16_t u = s.at(i).unicode();
    out += u < 128 ? static_cast<char>(u) : '?';
  }
  return out;
}

std::string CellName(int32_t row, int32_t col) {
  std::string letters;
  for (int32_t c = col + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters + std::to_string(row + 1);
}

struct WildcardCase {
  const char* pattern;
  const char* text;
  bool caseless, whole;
  int32_t from, at, length;
};

}  // namespace

TEST(Wildcard, SearchesLikeAShortestStarTrialInOnePass) {
  const WildcardCase cases[] = {
      {"b?d", "abcd", false, false, 0, 1, 3},
      {"a~*", "xa*", false, false, 0, 1, 2},
      {"x*z", "xyyz", false, false, 0, 0, 4},
      {"AB", "cab", true, false, 0, 1, 2},
      {"AB", "cab", false, false, 0, -1, 0},
      {"zz", "abc", false, false, 0, -1, 0},
      {"a*", "abc", false, false, 0, 0, 1},         // the shortest star
      {"a*c", "abcabc", false, false, 0, 0, 3},
      {"*c", "abcabc", false, false, 0, 0, 3},
      {"b", "abcabc", false, false, 2, 4, 1},       // from a later position
      {"a*", "abc", false, true, 0, 0, 3},          // whole cell: the run takes the rest
      {"a", "ab", false, true, 0, -1, 0},
      {"?", "", false, false, 0, -1, 0},
      {"*", "", false, false, 0, 0, 0},
      {"*", "", false, true, 0, 0, 0},
      {"~?", "a?b", false, false, 0, 1, 1},
      {"~~", "a~b", false, false, 0, 1, 1},
      {"a~", "a~", false, false, 0, -1, 0},         // a lone escape matches nothing
      {"*a*a*a*a*b", "xaaaab", false, false, 0, 0, 6},
      {"APPLE", "pineapple", true, false, 0, 4, 5},
      {"apple", "pineapple", false, true, 0, -1, 0},
  };
  for (const WildcardCase& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " in " + c.text);
    const std::vector<uint16_t> p = U(c.pattern), t = U(c.text);
    int32_t length = 0;
    const int32_t at = xlsWildcardFind(t.data(), static_cast<int32_t>(t.size()), c.from, p.data(),
                                       static_cast<int32_t>(p.size()), c.caseless, c.whole, &length);
    EXPECT_EQ(at, c.at);
    if (c.at >= 0) EXPECT_EQ(length, c.length);
  }
}

// Patterns that make a backtracking search run for ever: each answers
// after one pass over the text.
TEST(Wildcard, HostilePatternsAnswer) {
  const std::vector<uint16_t> text(32767, 'a');
  const std::vector<std::vector<uint16_t>> patterns = {
      U("*a*a*a*a*b"), U("*a*a*a*a*a*a*a*a*a*a*a*a*b"), std::vector<uint16_t>(10000, '*'),
      [] {
        std::vector<uint16_t> p(10000, '*');
        p.push_back('b');
        return p;
      }(),
      [] {
        std::vector<uint16_t> p;
        for (int i = 0; i < 120; ++i) p.insert(p.end(), {'?', '*'});
        p.push_back('b');
        return p;
      }(),
  };
  const int32_t expected[] = {-1, -1, 0, -1, -1};
  for (size_t i = 0; i < patterns.size(); ++i) {
    int32_t length = 0;
    EXPECT_EQ(xlsWildcardFind(text.data(), static_cast<int32_t>(text.size()), 0, patterns[i].data(),
                              static_cast<int32_t>(patterns[i].size()), true, false, &length),
              expected[i])
        << i;
    EXPECT_EQ(xlsWildcardFind(text.data(), static_cast<int32_t>(text.size()), 0, patterns[i].data(),
                              static_cast<int32_t>(patterns[i].size()), true, true, &length),
              i == 2 ? 0 : -1)
        << i;
  }
}

namespace {

class FindReplaceTest : public OpenedWorkbookTest {
 protected:
  xlsFrame* open(const XlsxFixture& f) { return openPath(write(f, "find-replace"), true); }

  // Two sheets of texts and a number.
  xlsFrame* openTwo() {
    XlsxFixture f;
    f.workbook = "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/>";
    f.sheets = {
        "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>apple</t></is></c>"
        "<c r=\"B1\" t=\"inlineStr\"><is><t>Banana</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>pineapple</t></is></c></row>"
        "<row r=\"3\"><c r=\"C3\" t=\"inlineStr\"><is><t>APPLE pie</t></is></c></row>"
        "<row r=\"4\"><c r=\"A4\"><v>12</v></c><c r=\"B4\" t=\"inlineStr\"><is><t>a?b</t></is></c></row>"
        "</sheetData>",
        "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row>"
        "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>apple tart</t></is></c></row></sheetData>"};
    return open(f);
  }

  // The hits of repeated finds on the sheet on view from A1, in order,
  // until the walk comes back to its first hit or finds nothing.
  static std::vector<std::string> hits(xlsFrame* frame, const std::string& text, uint32_t flags) {
    frame->endFind();
    frame->getDocWindow()->selectRange(0, 0, 0, 0);
    std::vector<std::string> out;
    bool restart = true;
    for (int i = 0; i < 20; ++i) {
      const int32_t r = frame->findReplace(KrString(text.c_str()), KrString(), flags, restart, false);
      restart = false;
      if (r < 1) break;
      const std::string cell = CellName(frame->getActiveRow(), frame->getActiveCol());
      if (!out.empty() && cell == out.front()) break;
      out.push_back(cell);
    }
    return out;
  }

};

struct FindCase {
  const char* text;
  uint32_t flags;
  std::vector<std::string> hits;
};

}  // namespace

TEST_F(FindReplaceTest, FindWalksTheSheetWithItsOptions) {
  xlsFrame* frame = openTwo();
  ASSERT_NE(frame, nullptr);
  using F = xlsFindReplace;
  const FindCase cases[] = {
      {"apple", 0, {"A2", "C3", "A1"}},
      {"apple", F::kMatchCase, {"A2", "A1"}},
      {"apple", F::kWholeCell, {"A1"}},
      {"APPLE", F::kWholeCell | F::kMatchCase, {}},
      {"apple", F::kBackward, {"C3", "A2", "A1"}},
      {"a*e", F::kWholeCell, {"C3", "A1"}},
      {"?anana", 0, {"B1"}},
      {"a~?b", 0, {"B4"}},
      {"1?", 0, {"A4"}},  // a number's shown text
      {"pear", 0, {}},
      {"", 0, {}},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " flags " + std::to_string(c.flags));
    EXPECT_EQ(hits(frame, c.text, c.flags), c.hits);
  }
  // From a cell past the used area: the walk goes round to it and stops.
  frame->endFind();
  frame->getDocWindow()->selectRange(99, 25, 99, 25);
  EXPECT_EQ(frame->findReplace(KrString("pie"), KrString(), 0, true, false), 1);
  EXPECT_EQ(CellName(frame->getActiveRow(), frame->getActiveCol()), "C3");
  frame->endFind();
  frame->getDocWindow()->selectRange(99, 25, 99, 25);
  EXPECT_EQ(frame->findReplace(KrString("pear"), KrString(), 0, true, false), -1);
  // From the first cell: a new walk from A1 whatever the last hit.
  EXPECT_EQ(frame->findReplace(KrString("apple"), KrString(), 0, true, false), 1);
  EXPECT_EQ(frame->findReplace(KrString("apple"), KrString(), xlsFindReplace::kFromFirstCell, false, false), 1);
  EXPECT_EQ(CellName(frame->getActiveRow(), frame->getActiveCol()), "A2");
  // Sheet Two holds the other hits.
  ASSERT_EQ(frame->setCurrentSheet(1), 1);
  EXPECT_EQ(hits(frame, "apple", 0), std::vector<std::string>({"B2"}));
  EXPECT_EQ(hits(frame, "a", F::kWholeCell), std::vector<std::string>({"A1"}));
}

// Each sheet's walk stops at its end when asked (the viewer then moves to
// the next page): nothing more on the sheet answers 0, and a walk that
// came round to its start without a hit answers -1.
// The host's find mode makes the search engine on first use and marks the
// view for a repaint each time; a search going on keeps its engine (its
// walk goes on); ending the mode drops it and marks the view again.
TEST_F(FindReplaceTest, FindModeMakesTheSearchOnFirstUseAndEndingItDropsIt) {
  xlsFrame* frame = openTwo();
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(frame->hasFindMode());
  frame->resyncView();
  EXPECT_EQ(frame->setFindModeChange(), 1);
  EXPECT_TRUE(frame->hasFindMode());
  EXPECT_TRUE(frame->isViewDirty());
  // A find after it walks as a new search.
  frame->getDocWindow()->selectRange(0, 0, 0, 0);
  EXPECT_EQ(frame->findReplace(KrString("apple"), KrString(), 0, false, false), 1);
  EXPECT_EQ(CellName(frame->getActiveRow(), frame->getActiveCol()), "A2");
  frame->resyncView();
  EXPECT_EQ(frame->setFindModeChange(), 1);
  EXPECT_TRUE(frame->isViewDirty());
  EXPECT_EQ(frame->findReplace(KrString("apple"), KrString(), 0, false, false), 1);
  EXPECT_EQ(CellName(frame->getActiveRow(), frame->getActiveCol()), "C3");
  frame->resyncView();
  frame->endFindMode();
  EXPECT_FALSE(frame->hasFindMode());
  EXPECT_TRUE(frame->isViewDirty());
}

TEST_F(FindReplaceTest, AWalkThatStopsAtTheEndTakesUpTheNextSheet) {
  xlsFrame* frame = openTwo();
  ASSERT_NE(frame, nullptr);
  const uint32_t flags = xlsFindReplace::kStopAtEnd;
  frame->getDocWindow()->selectRange(1, 0, 1, 0);  // A2, a hit itself
  EXPECT_EQ(frame->findReplace(KrString("apple"), KrString(), flags, true, false), 1);
  EXPECT_EQ(CellName(frame->getActiveRow(), frame->getActiveCol()), "C3");
  EXPECT_EQ(frame->findReplace(KrString("apple"), KrString(), flags, false, false), 0);
  ASSERT_EQ(frame->setCurrentSheet(1), 1);
  EXPECT_EQ(frame->findReplace(KrString("apple"), KrString(), flags, false, false), 1);
  EXPECT_EQ(CellName(frame->getActiveRow(), frame->getActiveCol()), "B2");
  EXPECT_EQ(frame->findReplace(KrString("apple"), KrString(), flags, false, false), 0);
  ASSERT_EQ(frame->setCurrentSheet(0), 1);
  EXPECT_EQ(frame->findReplace(KrString("apple"), KrString(), flags, false, false), 1);
  EXPECT_EQ(CellName(frame->getActiveRow(), frame->getActiveCol()), "A1");
  // Back at the start cell A2: it hits there again.
  EXPECT_GE(frame->findReplace(KrString("apple"), KrString(), flags, false, false), 1);
  EXPECT_EQ(CellName(frame->getActiveRow(), frame->getActiveCol()), "A2");

  // Nothing anywhere: the sheet's end, the other sheet's end, then -1 back
  // at the start.
  frame->endFind();
  EXPECT_EQ(frame->findReplace(KrString("pear"), KrString(), flags, true, false), 0);
  ASSERT_EQ(frame->setCurrentSheet(1), 1);
  EXPECT_EQ(frame->findReplace(KrString("pear"), KrString(), flags, false, false), 0);
  ASSERT_EQ(frame->setCurrentSheet(0), 1);
  EXPECT_EQ(frame->findReplace(KrString("pear"), KrString(), flags, false, false), -1);
}

TEST_F(FindReplaceTest, CorpusWorkbookHitsInOrder) {
  xlsFrame* frame = openPath(KrCorpusDir() + "/xlsx/SampleSS.xlsx", true);
  ASSERT_NE(frame, nullptr);
  const FindCase cases[] = {
      {"Test spreadsheet", 0, {"A1"}},
      {"2nd*", 0, {"A2", "B2"}},
      {"row", 0, {"A2", "B2"}},
      {"2nd", xlsFindReplace::kBackward, {"B2", "A2"}},
      {"2ND ROW", xlsFindReplace::kMatchCase, {}},
      {"*red", xlsFindReplace::kWholeCell, {"A4"}},
      {"Testspreadsheet", 0, {}},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(hits(frame, c.text, c.flags), c.hits);
  }
}

// 250 hits: three commands of 100, 100 and 50, then none; each command is
// one undo step that gives its cells back.
TEST_F(FindReplaceTest, ReplaceAllGoesInBatchesOfAHundredEachOneUndoStep) {
  std::string rows;
  for (int r = 1; r <= 125; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>cat</t></is></c><c r=\"C" + n +
            "\" t=\"inlineStr\"><is><t>a cat</t></is></c></row>";
  }
  XlsxFixture f;
  f.sheets = {"<sheetData>" + rows + "</sheetData>"};
  xlsFrame* frame = open(f);
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getBook()->getSheet(0);
  auto dogs = [&] {
    int n = 0;
    for (int r = 0; r < 125; ++r)
      for (int c : {0, 2}) n += Utf8(sheet->getPlainTextString(r, c)).find("dog") != std::string::npos;
    return n;
  };
  frame->getDocWindow()->selectRange(0, 0, 0, 0);
  const uint32_t all = xlsFindReplace::kReplaceAll | xlsFindReplace::kStopAtEnd;
  const int32_t expected[] = {100, 100, 50, 0};
  for (int32_t want : expected) {
    EXPECT_EQ(frame->findReplace(KrString("cat"), KrString("dog"), all, true, false), want);
    frame->endFind();
  }
  EXPECT_EQ(dogs(), 250);
  EXPECT_EQ(Utf8(sheet->getPlainTextString(124, 2)), "a dog");
  // The last batch goes first.
  const int left[] = {200, 100, 0};
  for (int want : left) {
    ASSERT_EQ(frame->undo(false), 1);
    EXPECT_EQ(dogs(), want);
  }
  EXPECT_EQ(Utf8(sheet->getPlainTextString(0, 0)), "cat");
  EXPECT_EQ(frame->undo(false), 0);
}

// One replace takes the hit under the cursor, every occurrence in it, as
// one undo step; a cell that would pass the longest text, or a number text
// with an exponent no number carries that would grow, keeps its text and
// counts as not replaced; so does a formula cell.
TEST_F(FindReplaceTest, ReplaceOneAndTheCellsThatRefuse) {
  XlsxFixture f;
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>xax</t></is></c></row>"
              "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>" +
              std::string(32000, 'q') +
              "x</t></is></c></row>"
              "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>1E+999</t></is></c></row>"
              "<row r=\"4\"><c r=\"A4\"><f>1+1</f><v>2</v></c></row></sheetData>"};
  xlsFrame* frame = open(f);
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getBook()->getSheet(0);
  const uint32_t one = xlsFindReplace::kReplaceOne | xlsFindReplace::kStopAtEnd;
  frame->getDocWindow()->selectRange(0, 0, 0, 0);
  EXPECT_EQ(frame->findReplace(KrString("x"), KrString("yy"), one, true, false), 2);
  EXPECT_EQ(Utf8(sheet->getPlainTextString(0, 0)), "yyayy");
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(Utf8(sheet->getPlainTextString(0, 0)), "xax");

  const std::string longer(1000, 'z');
  frame->getDocWindow()->selectRange(1, 0, 1, 0);
  EXPECT_EQ(frame->findReplace(KrString("x"), KrString(longer.c_str()), one, true, false), xlsFindReplace::kRefused);
  EXPECT_EQ(sheet->getPlainTextString(1, 0).length(), 32001);
  frame->getDocWindow()->selectRange(2, 0, 2, 0);
  EXPECT_EQ(frame->findReplace(KrString("9"), KrString("99"), one, true, false), xlsFindReplace::kRefused);
  EXPECT_EQ(Utf8(sheet->getPlainTextString(2, 0)), "1E+999");
  // A formula is found by its result but never replaced by a constant.
  frame->getDocWindow()->selectRange(3, 0, 3, 0);
  EXPECT_EQ(frame->findReplace(KrString("2"), KrString("3"), one, true, false), xlsFindReplace::kRefused);
  EXPECT_TRUE(sheet->getCell(3, 0)->isFormula());

  // Replace-all counts only the cells it changed.
  frame->getDocWindow()->selectRange(0, 0, 0, 0);
  const uint32_t all = xlsFindReplace::kReplaceAll | xlsFindReplace::kStopAtEnd;
  EXPECT_EQ(frame->findReplace(KrString("x"), KrString(longer.c_str()), all, true, false), 2);
  EXPECT_EQ(sheet->getPlainTextString(0, 0).length(), 2001);
  EXPECT_EQ(sheet->getPlainTextString(1, 0).length(), 32001);
}

// A find text of 10,000 stars (and one of stars around a letter) on a
// sheet of long texts answers.
TEST_F(FindReplaceTest, HostileFindTextAnswers) {
  const std::string text(20000, 'a');
  XlsxFixture f;
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + text +
              "</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>" + text + "</t></is></c></row></sheetData>"};
  xlsFrame* frame = open(f);
  ASSERT_NE(frame, nullptr);
  frame->getDocWindow()->selectRange(0, 0, 0, 0);
  const std::string stars(10000, '*');
  EXPECT_EQ(frame->findReplace(KrString((stars + "b").c_str()), KrString(), 0, true, false), -1);
  frame->endFind();
  EXPECT_EQ(frame->findReplace(KrString("*a*a*a*a*a*a*a*a*b"), KrString(), 0, true, false), -1);
  frame->endFind();
  EXPECT_EQ(frame->findReplace(KrString(stars.c_str()), KrString(), xlsFindReplace::kWholeCell, true, false), 1);
  EXPECT_EQ(CellName(frame->getActiveRow(), frame->getActiveCol()), "B1");
}

namespace {

using Block = xlsFindReplace::FormatBlock;

// The host's empty block: any category, font and fill colours -1.
Block EmptyBlock() {
  Block b{};
  b[0] = b[1] = 0xFF;
  for (size_t at : {xlsFormatDialogRecord::kFontColour, xlsFormatDialogRecord::kFillColour})
    for (size_t i = 0; i < 4; ++i) b[at + i] = 0xFF;
  return b;
}

void Put16(Block& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(Block& b, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Read16(const Block& b, size_t at) { return b[at] | (b[at + 1] << 8); }

uint32_t Read32(const Block& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

Block BoldBlock(bool bold) {
  Block b = EmptyBlock();
  Put32(b, xlsFormatDialogRecord::kMask, 1u << 5);
  b[xlsFormatDialogRecord::kAttributes] = bold ? 1 : 0;
  return b;
}

Block PercentBlock(uint16_t decimals) {
  Block b = EmptyBlock();
  Put16(b, xlsFormatDialogRecord::kCategory, 6);
  Put16(b, xlsFormatDialogRecord::kDecimals, decimals);
  return b;
}

// A cell's own format as the host reads it: a block that asks for it all.
Block BlockOf(xlsSheet* sheet, int32_t row, int32_t col) {
  xlsFormatBuilder state(sheet, row, col, row, col);
  xlsFormatDialogRecord record;
  EXPECT_EQ(state.fillDialogRecord(&record, 0), 1);
  Block b{};
  std::copy(record.bytes, record.bytes + sizeof record.bytes, b.begin());
  return b;
}

}  // namespace

// A format block narrows a find to the cells so formatted, and an empty
// find text with a block finds every cell so formatted, blank ones among
// them; a block that asks nothing leaves the plain find; replace-all
// changes only the cells whose format matches.
TEST_F(FindReplaceTest, FormatBlocksNarrowFindAndReplace) {
  XlsxFixture f;
  f.styles =
      "<numFmts count=\"0\"/>"
      "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
      "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
      "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
      "patternType=\"gray125\"/></fill>"
      "<fill><patternFill patternType=\"solid\"><fgColor "
      "rgb=\"FFFF0000\"/></patternFill></fill></fills>"
      "<borders count=\"1\"><border/></borders><cellStyleXfs count=\"1\"><xf/></cellStyleXfs>"
      "<cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"0\" fontId=\"1\" applyFont=\"1\"/>"
      "<xf numFmtId=\"0\" fillId=\"2\" applyFill=\"1\"/><xf numFmtId=\"10\" "
      "applyNumberFormat=\"1\"/></cellXfs>";
  f.sheets = {
      "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>apple</t></is></c>"
      "<c r=\"B1\" s=\"1\" t=\"inlineStr\"><is><t>apple</t></is></c></row>"
      "<row r=\"2\"><c r=\"A2\" s=\"2\" t=\"inlineStr\"><is><t>apple</t></is></c><c r=\"B2\" "
      "s=\"1\"/></row>"
      "<row r=\"3\"><c r=\"A3\" s=\"3\"><v>0.5</v></c><c r=\"B3\" s=\"1\" "
      "t=\"inlineStr\"><is><t>pear</t></is></c></row>"
      "</sheetData>"};
  xlsFrame* frame = open(f);
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getBook()->getSheet(0);

  const Block empty = EmptyBlock(), zeros{};
  EXPECT_FALSE(xlsFindReplace::asksFormat(nullptr));
  EXPECT_FALSE(xlsFindReplace::asksFormat(zeros.data()));
  EXPECT_FALSE(xlsFindReplace::asksFormat(empty.data()));
  EXPECT_TRUE(xlsFindReplace::asksFormat(BoldBlock(false).data()));

  auto hitsOf = [&](const std::string& text, const Block* block) {
    frame->endFind();
    frame->getDocWindow()->selectRange(0, 0, 0, 0);
    std::vector<std::string> out;
    bool restart = true;
    for (int i = 0; i < 20; ++i) {
      const int32_t r = frame->findReplace(KrString(text.c_str()), KrString(),
                                           block != nullptr ? block->data() : nullptr, nullptr,
                                           xlsFindReplace::kMatchFormat, restart, false);
      restart = false;
      if (r < 1) break;
      const std::string cell = CellName(frame->getActiveRow(), frame->getActiveCol());
      if (!out.empty() && cell == out.front()) break;
      out.push_back(cell);
    }
    return out;
  };
  using Hits = std::vector<std::string>;
  const Block bold = BoldBlock(true), plain = BoldBlock(false), fill = BlockOf(sheet, 1, 0);
  const Block percent2 = PercentBlock(2), percent0 = PercentBlock(0);
  const struct {
    const char* name;
    const char* text;
    const Block* block;
    Hits hits;
  } cases[] = {
      {"no block", "apple", nullptr, {"B1", "A2", "A1"}},
      {"empty block", "apple", &empty, {"B1", "A2", "A1"}},
      {"bold", "apple", &bold, {"B1"}},
      {"not bold", "apple", &plain, {"A2", "A1"}},
      {"bold, any text", "", &bold, {"B1", "B2", "B3"}},
      {"the fill of A2", "apple", &fill, {"A2"}},
      {"percent, 2 places", "", &percent2, {"A3"}},
      {"percent, 0 places", "", &percent0, {}},
      {"no text, no block", "", nullptr, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hitsOf(c.text, c.block), c.hits);
  }
  // Another block makes a new search from the active cell.
  frame->endFind();
  frame->getDocWindow()->selectRange(0, 0, 0, 0);
  EXPECT_EQ(frame->findReplace(KrString("apple"), KrString(), bold.data(), nullptr,
                               xlsFindReplace::kMatchFormat, true, false),
            1);
  EXPECT_EQ(CellName(frame->getActiveRow(), frame->getActiveCol()), "B1");
  EXPECT_EQ(frame->findReplace(KrString("apple"), KrString(), fill.data(), nullptr,
                               xlsFindReplace::kMatchFormat, false, false),
            1);
  EXPECT_EQ(CellName(frame->getActiveRow(), frame->getActiveCol()), "A2");

  // Replace-all with the bold block: B1 alone.
  frame->endFind();
  frame->getDocWindow()->selectRange(0, 0, 0, 0);
  const uint32_t all =
      xlsFindReplace::kReplaceAll | xlsFindReplace::kStopAtEnd | xlsFindReplace::kMatchFormat;
  EXPECT_EQ(frame->findReplace(KrString("apple"), KrString("pie"), bold.data(), nullptr, all, true,
                               false),
            1);
  EXPECT_EQ(Utf8(sheet->getPlainTextString(0, 1)), "pie");
  EXPECT_EQ(Utf8(sheet->getPlainTextString(0, 0)), "apple");
  EXPECT_EQ(Utf8(sheet->getPlainTextString(1, 0)), "apple");
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(Utf8(sheet->getPlainTextString(0, 1)), "apple");
}

// A replace block gives each replaced cell what it asks (and nothing it
// leaves unasked): with text, by format alone (the text and an empty
// cell's emptiness kept), one cell or all, each command one undo step.
TEST_F(FindReplaceTest, TheReplaceBlockFormatsTheCellsItReplaces) {
  using R = xlsFormatDialogRecord;
  XlsxFixture f;
  f.styles =
      "<numFmts count=\"0\"/>"
      "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
      "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
      "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
      "patternType=\"gray125\"/></fill></fills>"
      "<borders count=\"1\"><border/></borders><cellStyleXfs count=\"1\"><xf/></cellStyleXfs>"
      "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"0\" fontId=\"1\" applyFont=\"1\"/></cellXfs>";
  f.sheets = {
      "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>apple</t></is></c>"
      "<c r=\"B1\" s=\"1\" t=\"inlineStr\"><is><t>apple</t></is></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>pear</t></is></c><c r=\"B2\" s=\"1\"/></row>"
      "</sheetData>"};
  xlsFrame* frame = open(f);
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getBook()->getSheet(0);
  // Italic, a fill of 0x112233 (red in bits 16-23) and centred.
  Block format = EmptyBlock();
  Put32(format, R::kMask, 1u << 6);
  format[R::kAttributes + 1] = 1;
  Put32(format, R::kFillColour, 0x112233);
  Put16(format, R::kHAlign, 266);
  const Block bold = BoldBlock(true);
  auto looks = [&](int32_t row, int32_t col) {
    const Block b = BlockOf(sheet, row, col);
    return std::to_string(b[R::kAttributes]) + std::to_string(b[R::kAttributes + 1]) + " " +
           std::to_string(Read32(b, R::kFillColour)) + " " + std::to_string(Read16(b, R::kHAlign));
  };
  const std::string plain = looks(0, 0), boldPlain = looks(0, 1);
  const std::string formatted = "01 " + std::to_string(0x112233) + " 266";
  const std::string boldFormatted = "11 " + std::to_string(0x112233) + " 266";

  // Replace all the bold "apple": B1 alone, text and format.
  const uint32_t all = xlsFindReplace::kReplaceAll | xlsFindReplace::kStopAtEnd |
                       xlsFindReplace::kMatchFormat | xlsFindReplace::kReplaceFormat;
  frame->getDocWindow()->selectRange(0, 0, 0, 0);
  EXPECT_EQ(frame->findReplace(KrString("apple"), KrString("pie"), bold.data(), format.data(), all,
                               true, false),
            1);
  EXPECT_EQ(Utf8(sheet->getPlainTextString(0, 1)), "pie");
  EXPECT_EQ(looks(0, 1), boldFormatted);
  EXPECT_EQ(looks(0, 0), plain);
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(Utf8(sheet->getPlainTextString(0, 1)), "apple");
  EXPECT_EQ(looks(0, 1), boldPlain);

  // By format alone: every bold cell, the empty B2 among them, keeps its
  // text (or its emptiness) and takes the format.
  frame->endFind();
  frame->getDocWindow()->selectRange(0, 0, 0, 0);
  EXPECT_EQ(frame->findReplace(KrString(), KrString(), bold.data(), format.data(), all, true, false), 2);
  EXPECT_EQ(Utf8(sheet->getPlainTextString(0, 1)), "apple");
  EXPECT_EQ(looks(0, 1), boldFormatted);
  EXPECT_EQ(looks(1, 1), boldFormatted);
  const xlsCellRecord* b2 = sheet->getCell(1, 1);
  ASSERT_NE(b2, nullptr);
  EXPECT_EQ(b2->getType(), xlsValue::kEmpty);
  EXPECT_EQ(looks(1, 0), plain);
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(looks(1, 1), boldPlain);

  // Replace one, without a find block: the hit alone changes.
  frame->endFind();
  frame->getDocWindow()->selectRange(1, 0, 1, 0);
  const uint32_t one = xlsFindReplace::kReplaceOne | xlsFindReplace::kReplaceFormat;
  EXPECT_EQ(frame->findReplace(KrString("pear"), KrString("plum"), nullptr, format.data(), one, true,
                               false),
            1);
  EXPECT_EQ(Utf8(sheet->getPlainTextString(1, 0)), "plum");
  EXPECT_EQ(looks(1, 0), formatted);
  EXPECT_EQ(looks(0, 0), plain);

  // Borders: a thin red bottom line and a medium top line (black where the
  // record names no colour); a mixed left nibble (0xE) leaves the left edge.
  Block lines = EmptyBlock();
  Put32(lines, R::kBorderStyles, (0xEu << 20) | (2u << 16) | (1u << 8));
  for (int i = 0; i < 6; ++i) Put32(lines, R::kBorderColours + 4 * static_cast<size_t>(i), 0xFFFFFFFFu);
  Put32(lines, R::kBorderColours + 12, 0xFF0000);  // bottom: red in bits 16-23
  ASSERT_TRUE(xlsFindReplace::applyFormatBlock(sheet, 1, 0, lines.data()));
  const Block edged = BlockOf(sheet, 1, 0);
  const uint32_t styles = Read32(edged, R::kBorderStyles);
  EXPECT_EQ((styles >> 20) & 0xF, 0u) << "left untouched";
  EXPECT_EQ((styles >> 16) & 0xF, 2u) << "top medium";
  EXPECT_EQ((styles >> 12) & 0xF, 0u) << "right none";
  EXPECT_EQ((styles >> 8) & 0xF, 1u) << "bottom thin";
  EXPECT_EQ(Read32(edged, R::kBorderColours + 12) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(Read32(edged, R::kBorderColours + 4) & 0xFFFFFF, 0u);

  // A block that asks nothing, or a bad place, writes nothing.
  EXPECT_FALSE(xlsFindReplace::applyFormatBlock(sheet, 0, 0, EmptyBlock().data()));
  EXPECT_FALSE(xlsFindReplace::applyFormatBlock(sheet, -1, 0, format.data()));
  EXPECT_FALSE(xlsFindReplace::applyFormatBlock(nullptr, 0, 0, format.data()));
  EXPECT_EQ(looks(0, 0), plain);
}

// A find starting while a drawing object is selected lets it go and walks
// from the top-left cell on view.
TEST_F(FindReplaceTest, AFindLetsGoOfSelectedObjects) {
  xlsFrame* frame = openTwo();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getBook()->getSheet(0);
  auto* object = new xlsSheetObj(sheet);
  object->anchor.row1 = object->anchor.row2 = 5;
  object->anchor.col1 = object->anchor.col2 = 5;
  ASSERT_TRUE(sheet->getObjects()->add(object));
  EXPECT_EQ(frame->selectFirstVisibleCell(), 0);  // nothing selected
  frame->getDocWindow()->selectRange(2, 2, 2, 2);
  frame->getSelection()->addObject(object);
  ASSERT_EQ(frame->getSelection()->getObjectCount(), 1);
  EXPECT_EQ(frame->findReplace(KrString("apple"), KrString(), 0, true, false), 1);
  EXPECT_EQ(frame->getSelection()->getObjectCount(), 0);
  EXPECT_EQ(CellName(frame->getActiveRow(), frame->getActiveCol()), "A2");
}

namespace {

int g_timeChecks = 0;
void CountTimeCheck() { ++g_timeChecks; }

}  // namespace

// A replace-all batch of 100 runs the engine's time check at its calls 3,
// 6, 12, 24, 48 and 96.
TEST_F(FindReplaceTest, ReplaceAllChecksTheTimeAtDoublingIntervals) {
  std::string rows;
  for (int r = 1; r <= 150; ++r) {
    const std::string n = std::to_string(r);
    rows +=
        "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>cat</t></is></c></row>";
  }
  XlsxFixture f;
  f.sheets = {"<sheetData>" + rows + "</sheetData>"};
  xlsFrame* frame = open(f);
  ASSERT_NE(frame, nullptr);
  const KrContainerTimeCheckFn saved = KrGetContainerTimeCheck();
  KrSetContainerTimeCheck(&CountTimeCheck);
  g_timeChecks = 0;
  frame->getDocWindow()->selectRange(0, 0, 0, 0);
  const uint32_t all = xlsFindReplace::kReplaceAll | xlsFindReplace::kStopAtEnd;
  EXPECT_EQ(frame->findReplace(KrString("cat"), KrString("dog"), all, true, false), 100);
  KrSetContainerTimeCheck(saved);
  EXPECT_EQ(g_timeChecks, 6);
}
