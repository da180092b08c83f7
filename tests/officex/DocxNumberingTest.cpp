// Numbered and bulleted paragraphs of DOCX packages: the numbering part's
// abstract numberings, instances and overrides, counters and their
// restarts, numbering through paragraph styles, and damaged references.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/text/KrString.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "kwp/model/text/KwpParaProps.h"
#include "officex/docx/DocxLoader.h"
#include "tests/KrCorpusFiles.h"
#include "tests/officex/DocxTestPackage.h"

namespace {

void appendUtf8(std::string* s, uint16_t c) {
  if (c == 9) {
    *s += "\\t";
  } else if (c < 0x80) {
    *s += static_cast<char>(c);
  } else if (c < 0x800) {
    *s += static_cast<char>(0xC0 | (c >> 6));
    *s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *s += static_cast<char>(0xE0 | (c >> 12));
    *s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A level: ilvl, numFmt, lvlText, start and optional extra children.
std::string lvl(int ilvl, const std::string& fmt, const std::string& text, int start = 1,
                const std::string& extra = "") {
  return "<w:lvl w:ilvl=\"" + std::to_string(ilvl) + "\"><w:start w:val=\"" +
         std::to_string(start) + "\"/><w:numFmt w:val=\"" + fmt + "\"/><w:lvlText w:val=\"" + text +
         "\"/>" + extra + "</w:lvl>";
}

std::string abstractNum(int id, const std::string& levels, const std::string& extra = "") {
  return "<w:abstractNum w:abstractNumId=\"" + std::to_string(id) + "\">" + extra + levels +
         "</w:abstractNum>";
}

std::string num(int numId, int abstractId, const std::string& overrides = "") {
  return "<w:num w:numId=\"" + std::to_string(numId) + "\"><w:abstractNumId w:val=\"" +
         std::to_string(abstractId) + "\"/>" + overrides + "</w:num>";
}

// A paragraph of the list level with the text.
std::string item(int numId, int ilvl, const std::string& text) {
  return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(ilvl) + "\"/><w:numId w:val=\"" +
         std::to_string(numId) + "\"/></w:numPr></w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

std::string plain(const std::string& text) {
  return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

}  // namespace

class DocxNumberingTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    DocxInstallReader();
    // The engine's status word holds 1 while nothing failed.
    context()->m_status.nStatus = 1;
  }

  // Opens a package of the body with the numbering part (none when empty)
  // and styles, loaded to the end.
  void open(const std::string& body, const std::string& numbering, const std::string& styles = "") {
    std::vector<DocxTestPart> parts;
    if (!numbering.empty()) {
      parts.push_back({"rId1", "numbering", "numbering.xml",
                       std::string("<?xml version=\"1.0\"?><w:numbering ") + kDocxWordNs + ">" +
                           numbering + "</w:numbering>"});
    }
    if (!styles.empty()) {
      parts.push_back({"rId2", "styles", "styles.xml",
                       std::string("<?xml version=\"1.0\"?><w:styles ") + kDocxWordNs + ">" +
                           styles + "</w:styles>"});
    }
    const std::string path = DocxWriteTemp(testing::TempDir() + "docx_numbering.docx",
                                           DocxPackageBytes(DocxDocumentXml(body), parts));
    openPath(path);
  }

  void openPath(const std::string& path) {
    ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1)
        << path << " status " << context()->m_status.nStatus << " " << doc()->m_nLoadStatus;
    ASSERT_TRUE(doc()->isLoaded());
  }

  // Per paragraph: its label ("" when none) then "|" and its first cells.
  std::vector<std::string> labels(size_t textUnits = 0) {
    std::vector<std::string> out;
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      if ((l->getFlag(kKwpLineParaPos) & 1) == 0) continue;
      std::string label;
      std::string text;
      int32_t i = 0;
      for (; i < l->getCount() && l->getAt(i)->getFlags() == 8; ++i) {
        appendUtf8(&label, l->getAt(i)->code);
      }
      for (; i < l->getCount() && text.size() < textUnits; ++i) {
        if (l->getAt(i)->code != 10) appendUtf8(&text, l->getAt(i)->code);
      }
      if (!label.empty() && l->m_nNumberingId == 0) label += "<no list id>";
      out.push_back(textUnits > 0 ? label + "|" + text : label);
    }
    return out;
  }
};

TEST_F(DocxNumberingTest, NumberFormatsGiveTheirLabels) {
  struct Case {
    const char* fmt;
    const char* text;
    int start;
    std::vector<std::string> expected;
  } cases[] = {
      {"decimal", "%1.", 1, {"1.\\t", "2.\\t", "3.\\t"}},
      {"lowerLetter", "%1)", 1, {"a)\\t", "b)\\t", "c)\\t"}},
      {"upperLetter", "(%1)", 25, {"(Y)\\t", "(Z)\\t", "(A)\\t"}},
      {"lowerRoman", "%1.", 3, {"iii.\\t", "iv.\\t", "v.\\t"}},
      {"upperRoman", "%1", 8, {"VIII\\t", "IX\\t", "X\\t"}},
      {"ordinal", "%1", 1, {"1st\\t", "2nd\\t", "3rd\\t"}},
      {"ordinal", "%1", 11, {"11th\\t", "12th\\t", "13th\\t"}},
      {"ordinal", "%1", 20, {"20th\\t", "21st\\t", "22nd\\t"}},
      {"ordinal", "%1", 103, {"103rd\\t", "104th\\t", "105th\\t"}},
      {"decimalZero", "%1.", 8, {"08.\\t", "09.\\t", "10.\\t"}},
      {"decimalZero", "%1.", 0, {"00.\\t", "01.\\t", "02.\\t"}},
      {"cardinalText", "%1.", 1, {"1.\\t", "2.\\t", "3.\\t"}},  // unknown to the table: decimal
      {"none", "%1.", 1, {".\\t", ".\\t", ".\\t"}},  // no number
      {"decimalEnclosedCircle", "%1", 1, {"\xE2\x91\xA0\\t", "\xE2\x91\xA1\\t", "\xE2\x91\xA2\\t"}},
  };
  // One list per case, side by side in one document.
  std::string body, numbering, nums;
  std::vector<std::string> expected;
  int id = 0;
  for (const Case& c : cases) {
    ++id;
    numbering += abstractNum(id, lvl(0, c.fmt, c.text, c.start));
    nums += num(id, id);
    for (const char* t : {"a", "b", "c"}) body += item(id, 0, t);
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
  }
  open(body, numbering + nums);
  EXPECT_EQ(labels(), expected);
}

// A bullet of a symbol face is the character it shows there (Symbol's
// private-area B7 is a bullet); another face keeps the private code.
TEST_F(DocxNumberingTest, BulletsInSymbolFontsShowTheirCharacter) {
  const std::string symbol = "<w:rPr><w:rFonts w:ascii=\"Symbol\" w:hAnsi=\"Symbol\"/></w:rPr>";
  const std::string other = "<w:rPr><w:rFonts w:ascii=\"Arial\"/></w:rPr>";
  open(
      item(1, 0, "a") + item(2, 0, "b") + item(3, 0, "c"),
      abstractNum(0, lvl(0, "bullet", "\xEF\x82\xB7", 1, symbol)) +
          abstractNum(1, lvl(0, "bullet", "\xEF\x82\xB7", 1, other)) +
          abstractNum(2, lvl(0, "bullet", "\xE2\x80\xA2", 1, "<w:suff w:val=\"space\"/>" + other)) +
          num(1, 0) + num(2, 1) + num(3, 2));
  EXPECT_EQ(labels(),
            (std::vector<std::string>{"\xE2\x80\xA2\\t", "\xEF\x82\xB7\\t", "\xE2\x80\xA2 "}));
  const KwpNumbering* def = doc()->m_numbering.getAt(doc()->getFirstBodyLine()->m_nNumberingId - 1);
  ASSERT_NE(def, nullptr);
  ASSERT_NE(def->getLevel(0), nullptr);
  EXPECT_EQ(def->getLevel(0)->format, 127);
  EXPECT_EQ(def->getLevel(0)->bulletChar, 0x2022);
}

TEST_F(DocxNumberingTest, DeeperLevelsRestartAndMultiLevelTextsUseEveryCounter) {
  const std::string levels = lvl(0, "decimal", "%1.") + lvl(1, "lowerLetter", "%1.%2.") +
                             lvl(2, "lowerRoman", "%1.%2.%3", 1, "<w:suff w:val=\"nothing\"/>");
  open(item(1, 0, "a") + item(1, 1, "b") + item(1, 1, "c") + item(1, 2, "d") + item(1, 0, "e") +
           item(1, 1, "f") + item(1, 2, "g") + plain("h") + item(1, 2, "i"),
       abstractNum(0, levels) + num(1, 0));
  EXPECT_EQ(labels(), (std::vector<std::string>{"1.\\t", "1.a.\\t", "1.b.\\t", "1.b.i", "2.\\t",
                                                "2.a.\\t", "2.a.i", "", "2.a.ii"}));
  // The list definition keeps the texts around each level's number.
  const KwpNumbering* def = doc()->m_numbering.getAt(doc()->getFirstBodyLine()->m_nNumberingId - 1);
  ASSERT_NE(def, nullptr);
  ASSERT_EQ(def->levelCount, 3);
  struct Row {
    int16_t format;
    uint8_t includeParent;
    const char* suffix;
  } rows[] = {{0, 0, "."}, {4, 1, "."}, {2, 1, "."}};
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const KwpNumberLevel* l = def->getLevel(i);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->format, rows[i].format);
    EXPECT_EQ(l->includeParent, rows[i].includeParent);
    EXPECT_EQ(l->prefix.length(), 0);
    EXPECT_TRUE(l->suffix == KrString(rows[i].suffix));
  }
}

// w:lvlRestart: 0 never starts the level again, n only after a level
// shallower than the 1-based level n (it started again after any).
TEST_F(DocxNumberingTest, LevelsStartAgainAsTheirRestartSays) {
  const std::string levels = lvl(0, "decimal", "%1.") +
                             lvl(1, "lowerLetter", "%1.%2", 1, "<w:lvlRestart w:val=\"0\"/>") +
                             lvl(2, "lowerRoman", "%3)", 1, "<w:lvlRestart w:val=\"1\"/>");
  open(item(1, 0, "a") + item(1, 1, "b") + item(1, 2, "c") + item(1, 0, "d") + item(1, 1, "e") +
           item(1, 2, "f") + item(1, 1, "g") + item(1, 2, "h") + item(1, 0, "i") + item(1, 2, "j"),
       abstractNum(0, levels) + num(1, 0));
  EXPECT_EQ(labels(), (std::vector<std::string>{"1.\\t", "1.a\\t", "i)\\t", "2.\\t", "2.b\\t",
                                                "i)\\t", "2.c\\t", "ii)\\t", "3.\\t", "i)\\t"}));
}

// A level of the "none" format leaves its place in the labels of its own
// and of deeper levels empty, legal ones too (it was drawn in digits); it
// still counts.
TEST_F(DocxNumberingTest, LevelsWithoutANumberLeaveTheirPlaceEmpty) {
  const std::string levels = lvl(0, "none", "%1") + lvl(1, "decimal", "%1.%2.") +
                             lvl(2, "lowerLetter", "%1-%2-%3", 1, "<w:isLgl/>");
  open(item(1, 0, "a") + item(1, 1, "b") + item(1, 1, "c") + item(1, 2, "d") + item(1, 0, "e") +
           item(1, 1, "f"),
       abstractNum(0, levels) + num(1, 0));
  EXPECT_EQ(labels(), (std::vector<std::string>{"\\t", ".1.\\t", ".2.\\t", "-2-1\\t", "\\t",
                                                ".1.\\t"}));
  const KwpNumbering* def = doc()->m_numbering.getAt(doc()->getFirstBodyLine()->m_nNumberingId - 1);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->getLevel(0)->format, kKwpNumberFormatNone);
}

// A legal level shows every number of its label in decimal digits; the
// label's justification reaches the list definition; a later paragraph
// whose override level indents differently gives the definition's level
// those indents.
TEST_F(DocxNumberingTest, LegalLevelsJustificationAndLaterIndents) {
  const std::string levels =
      lvl(0, "upperRoman", "%1.", 1, "<w:lvlJc w:val=\"right\"/>") +
      lvl(1, "lowerLetter", "%1.%2", 1,
          "<w:isLgl/><w:lvlJc w:val=\"center\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/>"
          "</w:pPr>") +
      lvl(2, "lowerRoman", "%1.%2.%3", 1, "<w:isLgl w:val=\"0\"/>");
  const std::string overrideLevel =
      "<w:lvlOverride w:ilvl=\"1\">" +
      lvl(1, "lowerLetter", "%1.%2", 1,
          "<w:pPr><w:ind w:left=\"1440\" w:hanging=\"500\"/></w:pPr>") +
      "</w:lvlOverride>";
  open(item(1, 0, "a") + item(1, 0, "b") + item(1, 1, "c") + item(1, 1, "d") + item(1, 2, "e") +
           item(2, 1, "f"),
       "<w:abstractNum w:abstractNumId=\"0\"><w:nsid w:val=\"1A2B3C4D\"/><w:tmpl w:val=\"ZZ\"/>" +
           levels + "</w:abstractNum>" + num(1, 0) + num(2, 0, overrideLevel));
  EXPECT_EQ(labels(), (std::vector<std::string>{"I.\\t", "II.\\t", "2.1\\t", "2.2\\t", "II.b.i\\t",
                                                "II.c\\t"}));
  const KwpNumbering* def = doc()->m_numbering.getAt(doc()->getFirstBodyLine()->m_nNumberingId - 1);
  ASSERT_NE(def, nullptr);
  ASSERT_EQ(def->levelCount, 3);
  EXPECT_EQ(def->getLevel(0)->justification, 1);
  EXPECT_EQ(def->getLevel(1)->justification, 2);
  EXPECT_EQ(def->getLevel(2)->justification, 0);
  // The model's start is the hanging first line's: 1440 - 500.
  EXPECT_EQ(def->getLevel(1)->leftIndent, 940);
  EXPECT_EQ(def->getLevel(1)->firstIndent, -500);
}

// The paragraphs' lines know their list level, and a right-justified
// level's label ends where a left one starts; a centred one straddles it.
TEST_F(DocxNumberingTest, LabelsAreJustifiedAsTheirLevelSays) {
  const std::string indent = "<w:pPr><w:ind w:left=\"1440\" w:hanging=\"720\"/></w:pPr>";
  open(item(1, 0, "a") + item(1, 1, "b") + item(1, 2, "c"),
       abstractNum(0, lvl(0, "decimal", "%1.", 1, "<w:lvlJc w:val=\"left\"/>" + indent) +
                          lvl(1, "decimal", "%1.%2.", 1, "<w:lvlJc w:val=\"right\"/>" + indent) +
                          lvl(2, "decimal", "%1.%2.%3.", 1, "<w:lvlJc w:val=\"center\"/>" + indent)) +
           num(1, 0));
  ASSERT_EQ(labels(), (std::vector<std::string>{"1.\\t", "1.1.\\t", "1.1.1.\\t"}));
  std::vector<KwpLine*> lines;
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) lines.push_back(l);
  ASSERT_GE(lines.size(), 3u);
  auto x = [](KwpLine* l, int32_t i) {
    return l->m_cellX.count() > static_cast<uint32_t>(i) ? l->m_cellX.at(i) : -1;
  };
  for (int32_t level = 0; level < 3; ++level)
    EXPECT_EQ((lines[static_cast<size_t>(level)]->m_nFlags2 >> 4) & 15, level);
  const int32_t start = x(lines[0], 0);
  ASSERT_GT(start, 0);
  // "1.1." then its tab; "1.1.1." then its tab.
  EXPECT_EQ(x(lines[1], 4), start);
  EXPECT_LT(x(lines[1], 0), start);
  EXPECT_LT(x(lines[2], 0), start);
  EXPECT_GT(x(lines[2], 6), start);
  EXPECT_LE(std::abs((start - x(lines[2], 0)) - (x(lines[2], 6) - start)), 1);
  // The text after the tabs lines up.
  EXPECT_EQ(x(lines[1], 5), x(lines[0], 3));
  EXPECT_EQ(x(lines[2], 7), x(lines[0], 3));
}

// A level skipped over shows its start and counts on from it, and a level
// the list does not define shows 1: "1.1.1." after "1." and then "1.2.".
// The skipped level started again at 1, and an undefined one left its place
// empty ("1..1.").
TEST_F(DocxNumberingTest, ASkippedLevelCountsOnAndAMissingLevelShowsOne) {
  const std::string levels =
      lvl(0, "decimal", "%1.") + lvl(1, "decimal", "%1.%2.") + lvl(2, "decimal", "%1.%2.%3.");
  const std::string gap = lvl(0, "decimal", "%1.") + lvl(2, "decimal", "%1.%2.%3.");
  open(item(1, 0, "a") + item(1, 2, "b") + item(1, 1, "c") + item(2, 0, "d") + item(2, 2, "e"),
       abstractNum(0, levels) + abstractNum(1, gap) + num(1, 0) + num(2, 1));
  EXPECT_EQ(labels(), (std::vector<std::string>{"1.\\t", "1.1.1.\\t", "1.2.\\t", "1.\\t",
                                                "1.1.1.\\t"}));
}

// A right-justified label wider than the room before its number position
// reaches into the margin and still ends there; it was held at the margin
// and ran past the position.
TEST_F(DocxNumberingTest, AWideRightJustifiedLabelReachesIntoTheMargin) {
  const std::string level = lvl(0, "upperRoman", "%1.", 1,
                                "<w:lvlJc w:val=\"right\"/><w:pPr><w:ind w:left=\"400\" "
                                "w:hanging=\"200\"/></w:pPr>");
  std::string items;
  for (int32_t i = 0; i < 8; ++i) items += item(1, 0, "x");
  open(items, abstractNum(0, level) + num(1, 0));
  std::vector<KwpLine*> lines;
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) lines.push_back(l);
  ASSERT_GE(lines.size(), 8u);
  auto x = [](KwpLine* l, int32_t i) {
    return l->m_cellX.count() > static_cast<uint32_t>(i) ? l->m_cellX.at(i) : -1;
  };
  // "I." and its tab; "VIII." and its tab: both end at the number position.
  EXPECT_EQ(x(lines[7], 5), x(lines[0], 2));
  EXPECT_LT(x(lines[7], 0), 0) << "left of the text area, in the margin";
}

TEST_F(DocxNumberingTest, InstancesShareCountersUnlessRestarted) {
  // numId 2 shares the count of numId 1; numId 3 restarts at 5; numId 4
  // replaces the level's format and goes on with the shared count.
  const std::string overrideStart =
      "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"5\"/></w:lvlOverride>";
  const std::string overrideLevel =
      "<w:lvlOverride w:ilvl=\"0\">" + lvl(0, "upperRoman", "[%1]", 2) + "</w:lvlOverride>";
  open(item(1, 0, "a") + item(1, 0, "b") + item(2, 0, "c") + item(3, 0, "d") + item(3, 0, "e") +
           item(4, 0, "f") + item(4, 0, "g") + item(1, 0, "h"),
       abstractNum(0, lvl(0, "decimal", "%1.")) + num(1, 0) + num(2, 0) + num(3, 0, overrideStart) +
           num(4, 0, overrideLevel));
  EXPECT_EQ(labels(), (std::vector<std::string>{"1.\\t", "2.\\t", "3.\\t", "5.\\t", "6.\\t",
                                                "[VII]\\t", "[VIII]\\t", "9.\\t"}));
  // One list definition for the abstract numbering, whatever the instance.
  EXPECT_EQ(doc()->m_numbering.getCount(), 1);
}

TEST_F(DocxNumberingTest, ParagraphStylesNumberTheirParagraphs) {
  const std::string styles =
      "<w:style w:type=\"paragraph\" w:styleId=\"List\"><w:pPr><w:numPr><w:numId "
      "w:val=\"1\"/></w:numPr></w:pPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"List2\"><w:basedOn w:val=\"List\"/><w:pPr>"
      "<w:numPr><w:ilvl w:val=\"1\"/></w:numPr></w:pPr></w:style>";
  auto styled = [](const char* style, const std::string& text, const std::string& own = "") {
    return std::string("<w:p><w:pPr><w:pStyle w:val=\"") + style + "\"/>" + own +
           "</w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
  };
  open(styled("List", "a") + styled("List2", "b") + styled("List", "c") +
           styled("List", "d", "<w:numPr><w:numId w:val=\"0\"/></w:numPr>"),
       abstractNum(0, lvl(0, "decimal", "%1.", 1,
                          "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr>") +
                          lvl(1, "lowerLetter", "%2)")) +
           num(1, 0),
       styles);
  EXPECT_EQ(labels(), (std::vector<std::string>{"1.\\t", "a)\\t", "2.\\t", ""}));
  const KwpLine* first = doc()->getFirstBodyLine();
  const KwpParaProps& pp = doc()->m_paraProps.getAt(first->m_nParaIndex);
  // Stored as the paragraph records keep a hanging indent of w:ind.
  EXPECT_EQ(pp.firstIndent, -360);
  EXPECT_EQ(pp.leftIndent, 360);
}

// A list that a paragraph style names takes the level's indents under the
// style's own: the style (and styles based on it) set where its items stand.
// A list the paragraph names itself puts the level over the style, and the
// paragraph's own indents over both.
TEST_F(DocxNumberingTest, AStylesOwnIndentsWinOverTheLevelItNumbersWith) {
  const std::string styles =
      "<w:style w:type=\"paragraph\" w:styleId=\"Body\"><w:pPr><w:ind "
      "w:left=\"200\"/></w:pPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Bullet\"><w:basedOn "
      "w:val=\"Body\"/><w:pPr><w:numPr>"
      "<w:numId w:val=\"1\"/></w:numPr><w:ind w:left=\"1080\"/></w:pPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Bullet2\"><w:basedOn w:val=\"Bullet\"/><w:pPr>"
      "<w:ind w:left=\"1440\" w:hanging=\"200\"/></w:pPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Plain\"><w:basedOn "
      "w:val=\"Body\"/><w:pPr><w:numPr>"
      "<w:numId w:val=\"1\"/></w:numPr></w:pPr></w:style>";
  auto styled = [](const char* style, const std::string& own = "") {
    return std::string("<w:p><w:pPr><w:pStyle w:val=\"") + style + "\"/>" + own +
           "</w:pPr><w:r><w:t>x</w:t></w:r></w:p>";
  };
  const std::string ownList = "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>";
  struct Case {
    std::string para;
    int32_t left, hanging;  // twips, as w:ind gives them
  } cases[] = {
      {styled("Bullet"), 1080, 360},           // style's left, level's hanging
      {styled("Bullet2"), 1440, 200},          // a style based on it
      {styled("Plain"), 1620, 360},            // the style sets none: the level's
      {styled("Body", ownList), 1620, 360},    // the paragraph's own list
      {styled("Bullet", ownList), 1620, 360},  // ... over its style's indents
      {styled("Bullet", "<w:ind w:left=\"500\" w:hanging=\"100\"/>"), 500, 100},  // its own indents
  };
  std::string body;
  for (const Case& c : cases) body += c.para;
  open(body,
       abstractNum(0, lvl(0, "bullet", "o", 1,
                          "<w:pPr><w:ind w:left=\"1620\" w:hanging=\"360\"/></w:pPr>")) +
           num(1, 0),
       styles);
  size_t i = 0;
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr && i < std::size(cases);
       l = l->nextInFlow()) {
    if ((l->getFlag(kKwpLineParaPos) & 1) == 0) continue;
    const KwpParaProps& pp = doc()->m_paraProps.getAt(l->m_nParaIndex);
    EXPECT_EQ(pp.leftIndent - pp.firstIndent, cases[i].left) << "paragraph " << i;
    EXPECT_EQ(pp.firstIndent, -cases[i].hanging) << "paragraph " << i;
    ++i;
  }
  EXPECT_EQ(i, std::size(cases));
}

TEST_F(DocxNumberingTest, DamagedReferencesGiveNoLabelAndTheTextStays) {
  const std::string styles =
      "<w:style w:type=\"numbering\" w:styleId=\"Loop\"><w:pPr><w:numPr><w:numId "
      "w:val=\"5\"/></w:numPr></w:pPr></w:style>"
      "<w:style w:type=\"numbering\" w:styleId=\"ToB\"><w:pPr><w:numPr><w:numId "
      "w:val=\"10\"/></w:numPr></w:pPr></w:style>"
      "<w:style w:type=\"numbering\" w:styleId=\"ToA\"><w:pPr><w:numPr><w:numId "
      "w:val=\"9\"/></w:numPr></w:pPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"A\"><w:basedOn w:val=\"B\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"B\"><w:basedOn w:val=\"A\"/><w:pPr><w:numPr>"
      "<w:numId w:val=\"1\"/></w:numPr></w:pPr></w:style>";
  // numId 5 names an abstract numbering whose style link leads back to it,
  // numId 9 one whose link leads to another linking back;
  // numId 6 one whose link goes to a style without numbering; 7 a missing
  // abstract numbering. Styles A and B are based on each other.
  const std::string numbering =
      abstractNum(0,
                  lvl(0, "decimal", "%1.") + lvl(9, "decimal", "%10") + lvl(-1, "decimal", "x")) +
      abstractNum(1, "", "<w:numStyleLink w:val=\"Loop\"/>") +
      abstractNum(2, "", "<w:numStyleLink w:val=\"Missing\"/>") +
      abstractNum(3, "", "<w:numStyleLink w:val=\"ToB\"/>") +
      abstractNum(4, "", "<w:numStyleLink w:val=\"ToA\"/>") + num(9, 3) + num(10, 4) + num(1, 0) +
      num(5, 1) + num(6, 2) + num(7, 99) +
      "<w:num w:numId=\"8\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"12\">"
      "<w:startOverride w:val=\"3\"/></w:lvlOverride></w:num>";
  open(item(1, 9, "ilvl 9") + item(1, -1, "ilvl -1") + item(1, 1, "no level 1") +
           item(42, 0, "no instance") + item(5, 0, "loop") + item(6, 0, "missing style") +
           item(7, 0, "no abstract") + item(0, 0, "numId 0") + item(9, 0, "two-link loop") +
           "<w:p><w:pPr><w:pStyle w:val=\"A\"/></w:pPr><w:r><w:t>cyclic styles</w:t></w:r></w:p>" +
           item(8, 0, "bad override") + item(1, 0, "good"),
       numbering, styles);
  EXPECT_EQ(labels(3),
            (std::vector<std::string>{"|ilv", "|ilv", "|no ", "|no ", "|loo", "|mis", "|no ",
                                      "|num", "|two", "1.\\t|cyc", "2.\\t|bad", "3.\\t|goo"}));
}

TEST_F(DocxNumberingTest, MissingOrDamagedNumberingPartLeavesPlainParagraphs) {
  open(item(1, 0, "a") + item(1, 0, "b"), "");
  EXPECT_EQ(labels(1), (std::vector<std::string>{"|a", "|b"}));
}

TEST_F(DocxNumberingTest, TruncatedNumberingPartLeavesPlainParagraphs) {
  open(item(1, 0, "a") + item(1, 0, "b"), abstractNum(0, lvl(0, "decimal", "%1.")) + "<w:num");
  EXPECT_EQ(labels(1), (std::vector<std::string>{"|a", "|b"}));
}

TEST_F(DocxNumberingTest, CorpusListsShowTheirLabels) {
  const std::string path = KrCorpusDir() + "/docx/Numbering.docx";
  openPath(path);
  // Reviewed against the file's numbering part: Symbol and Wingdings
  // bullets keep their low byte, "o" in Courier New stays; "%1.%2.%3."
  // shows every counter; a text around the number keeps it.
  const std::vector<std::string> expected = {"\xE2\x80\xA2\\t|Level 1",
                                             "o\\t|Level 2",
                                             "\xE2\x96\xAA\\t|Level 3",  // Wingdings' square bullet
                                             "\xE2\x80\xA2\\t|Level 4",
                                             "1.\\t|Level1",
                                             "a.\\t|Level2",
                                             "i.\\t|Level3",
                                             "|",
                                             "|",
                                             "|",
                                             "1.\\t|Level1",
                                             "1.1.\\t|Level2",
                                             "1.1.1.\\t|  Level3",
                                             "|",
                                             "NEW-1-FORMAT\\t|Level1",
                                             "a)\\t|Level2",
                                             "i)\\t|Level3",
                                             "|",
                                             "1.\\t|One",
                                             "2.\\t|Two",
                                             "3.\\t|Three",
                                             "|"};
  EXPECT_EQ(labels(8), expected);
}

TEST_F(DocxNumberingTest, CorpusFormatOverrideKeepsTheSharedCount) {
  // The paragraphs' own texts are the labels the file expects.
  openPath(KrCorpusDir() + "/docx/NumberingWOverrides.docx");
  std::vector<std::string> numbered;
  for (const std::string& s : labels(4)) {
    if (s[0] != '|') numbered.push_back(s);
  }
  EXPECT_EQ(numbered,
            (std::vector<std::string>{"1\\t|1", "B\\t|B", "C\\t|C", "A\\t|A", "B\\t|B", "4\\t|4"}));
}

// A bullet level that names a picture bullet shows its picture (the
// numbering part's own relationship) in place of the bullet character,
// sized as the shape says; a missing picture keeps the character.
TEST_F(DocxNumberingTest, PictureBulletsShowTheirPicture) {
  const std::string png(
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00"
      "\x02\x08\x02\x00\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf"
      "\xc0\x00\x44\x0c\x10\x0a\x00\x1f\xee\x03\xfd\x8b\x5f\x14\xd4\x00\x00\x00\x00\x49\x45\x4e\x44"
      "\xae\x42\x60\x82",
      73);
  const std::string bullets =
      "<w:numPicBullet w:numPicBulletId=\"0\"><w:pict xmlns:v=\"urn:schemas-microsoft-com:vml\" "
      "xmlns:o=\"urn:schemas-microsoft-com:office:office\"><v:shape "
      "style=\"width:9pt;height:12pt\">"
      "<v:imagedata r:id=\"rIdPic\" o:title=\"b\"/></v:shape></w:pict></w:numPicBullet>"
      "<w:numPicBullet w:numPicBulletId=\"1\"><w:pict xmlns:v=\"urn:schemas-microsoft-com:vml\">"
      "<v:shape style=\"width:9pt;height:9pt\"><v:imagedata r:id=\"rIdNone\"/></v:shape></w:pict>"
      "</w:numPicBullet>";
  const std::string numbering =
      bullets +
      abstractNum(0, lvl(0, "bullet", "\xEF\x82\xB7", 1, "<w:lvlPicBulletId w:val=\"0\"/>") +
                         lvl(1, "bullet", "o", 1, "<w:lvlPicBulletId w:val=\"1\"/>") +
                         lvl(2, "bullet", "-", 1, "<w:lvlPicBulletId w:val=\"7\"/>")) +
      num(1, 0);
  std::vector<DocxTestPart> parts;
  parts.push_back({"rId1", "numbering", "numbering.xml",
                   std::string("<?xml version=\"1.0\"?><w:numbering ") + kDocxWordNs + ">" +
                       numbering + "</w:numbering>"});
  parts.push_back(
      {"rIdX", "customXml", "_rels/numbering.xml.rels",
       "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/"
       "package/2006/relationships\"><Relationship Id=\"rIdPic\" Type=\"http://"
       "schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
       "Target=\"media/bullet.png\"/></Relationships>"});
  parts.push_back({"rIdY", "image", "media/bullet.png", png});
  const std::string path = DocxWriteTemp(
      testing::TempDir() + "docx_pic_bullets.docx",
      DocxPackageBytes(DocxDocumentXml(item(1, 0, "a") + item(1, 1, "b") + item(1, 2, "c")),
                       parts));
  openPath(path);
  // The first paragraph: the picture, then the tab; the others keep
  // their characters (no picture behind the id, no such bullet).
  std::vector<KwpLine*> firsts;
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    if ((l->getFlag(kKwpLineParaPos) & 1) != 0) firsts.push_back(l);
  }
  ASSERT_EQ(firsts.size(), 3u);
  KwpLine* a = firsts[0];
  ASSERT_GE(a->getCount(), 3);
  ASSERT_EQ(a->getAt(0)->getKind(), kKwpCharObject);
  KwpFrame* picture = doc()->findFrameById(a->getAt(0)->code);
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(picture->isInline());
  EXPECT_EQ(picture->m_rect.right - picture->m_rect.left, 180);
  EXPECT_EQ(picture->m_rect.bottom - picture->m_rect.top, 240);
  EXPECT_NE(picture->m_nFlags1 & 0x80, 0);  // it shows a picture
  EXPECT_EQ(a->getAt(1)->code, 9);
  EXPECT_EQ(a->getAt(1)->getFlags(), 8);
  EXPECT_EQ(a->getAt(2)->code, u'a');
  const std::vector<std::string> all = labels(1);
  EXPECT_EQ(all[1], "o\\t|b");
  EXPECT_EQ(all[2], "-\\t|c");
}

// List items of automatic spacing whose level sets paragraph properties
// keep no space after them, nor before them; plain paragraphs of automatic
// spacing keep theirs, but for the first of the body, which has none before.
TEST_F(DocxNumberingTest, AutomaticSpacingOfListItems) {
  auto spaced = [](int numId, const std::string& text) {
    return "<w:p><w:pPr>" +
           (numId != 0 ? "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"" + std::to_string(numId) +
                             "\"/></w:numPr>"
                       : std::string()) +
           "<w:spacing w:beforeAutospacing=\"1\" w:afterAutospacing=\"1\"/></w:pPr><w:r><w:t>" + text +
           "</w:t></w:r></w:p>";
  };
  const std::string indented = "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr>";
  open(spaced(1, "a") + spaced(1, "b") + spaced(0, "c") + spaced(2, "d"),
       abstractNum(0, lvl(0, "decimal", "%1.", 1, indented)) + abstractNum(1, lvl(0, "decimal", "%1.")) +
           num(1, 0) + num(2, 1));
  struct Expect {
    int32_t before, after;
  } const expect[] = {{0, 0}, {0, 0}, {280, 280}, {280, 280}};
  size_t i = 0;
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr && i < 4; l = l->nextInFlow()) {
    if ((l->getFlag(kKwpLineParaPos) & 1) == 0) continue;
    const KwpParaProps& pp = doc()->m_paraProps.getAt(l->m_nParaIndex);
    EXPECT_EQ(pp.spaceBefore, expect[i].before) << i;
    EXPECT_EQ(pp.spaceAfter, expect[i].after) << i;
    ++i;
  }
  EXPECT_EQ(i, 4u);
}

// An empty numbered paragraph that only carries a section's end shows no
// number and takes none from the count: the next item goes on with 2.
TEST_F(DocxNumberingTest, AnEmptyParagraphEndingASectionTakesNoNumber) {
  const std::string sect =
      "<w:sectPr><w:type w:val=\"continuous\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr>";
  const std::string end = "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>" +
                          sect + "</w:pPr></w:p>";
  open(item(1, 0, "a") + end + item(1, 0, "b") + sect, abstractNum(0, lvl(0, "decimal", "%1.")) + num(1, 0));
  EXPECT_EQ(labels(1), (std::vector<std::string>{"1.\\t|a", "2.\\t|b"}));
}
