// List labels of RTF paragraphs (\pntext and \listtext groups written
// before the paragraph's text): a one-character mark makes the paragraph a
// bullet of a one-level list; the label stays the paragraph's text.
#include "tests/rtf/RtfDocTestSupport.h"

#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/styles/KwpNumberLevel.h"
#include "kwp/model/styles/KwpNumbering.h"

namespace {

class RtfListTest : public RtfDocTest {
 protected:
  KwpLine* line(int32_t n) {
    KwpLine* l = doc()->getFirstBodyLine();
    for (int32_t i = 0; i < n && l != nullptr; ++i) l = l->nextInFlow();
    return l;
  }
};

const char* const kHead =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fnil\\fcharset2 Symbol;}}";

TEST_F(RtfListTest, BulletLabelsBecomeOneLevelLists) {
  ASSERT_EQ(openBytes(std::string(kHead) +
                      "{\\listtext\\pard\\plain\\f1 \\'b7\\tab}\\ls1\\fi-360\\li720 first\\par"
                      "{\\pntext\\f1\\'b7\\tab}second\\par"
                      "{\\listtext\\pard\\plain 1.\\tab}numbered\\par "
                      "plain \\'e9t\\'e9\\par}"),
            1);
  // The bullet byte in the Symbol face (drawn as that face's bullet) and
  // its tab start the text.
  for (int32_t n : {0, 1}) {
    KwpLine* l = line(n);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getAt(0)->code, 0xB7) << n;
    EXPECT_EQ(l->getAt(1)->code, 9) << n;
    ASSERT_GT(l->m_nNumberingId, 0) << n;
    const KwpNumbering* list = doc()->m_numbering.getAt(l->m_nNumberingId - 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->levelCount, 1);
    ASSERT_NE(list->getLevel(0), nullptr);
    EXPECT_EQ(list->getLevel(0)->format, kKwpNumberFormatBullet);
    EXPECT_EQ(list->getLevel(0)->bulletChar, 0xB7);
  }
  // Both bullets share one list definition.
  EXPECT_EQ(line(0)->m_nNumberingId, line(1)->m_nNumberingId);
  // A number stays text, and an accented letter inside a sentence is text.
  EXPECT_EQ(line(2)->m_nNumberingId, 0);
  const std::string text = docUtf8();
  EXPECT_NE(text.find("1.\tnumbered"), std::string::npos) << text;
  EXPECT_NE(text.find("plain \xC3\xA9t\xC3\xA9"), std::string::npos) << text;
  EXPECT_NE(text.find("first"), std::string::npos);
}

// A label byte the face's code page cannot read is Windows Western: an
// en dash written under a face said to be Japanese (a lone lead byte) was a
// control character, and the bullet was blank.
TEST_F(RtfListTest, ALabelByteTheFacesCodePageCannotReadIsWindowsWestern) {
  ASSERT_EQ(openBytes("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}"
                      "{\\f3\\fnil\\fcharset128 OpenSymbol;}}"
                      "{\\listtext\\pard\\plain\\f3 \\'96\\tab}\\ls2\\fi-360\\li720 first\\par}"),
            1);
  KwpLine* l = line(0);
  ASSERT_NE(l, nullptr);
  ASSERT_GT(l->getCount(), 1);
  EXPECT_EQ(l->getAt(0)->code, 0x2013);
  EXPECT_EQ(l->getAt(1)->code, 9);
  ASSERT_GT(l->m_nNumberingId, 0);
  const KwpNumbering* list = doc()->m_numbering.getAt(l->m_nNumberingId - 1);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->getLevel(0), nullptr);
  EXPECT_EQ(list->getLevel(0)->bulletChar, 0x2013);
}

TEST_F(RtfListTest, ALabelGroupLeftOpenEndsWithTheFile) {
  // The label group never closes: the text is kept, nothing is numbered
  // beyond the paragraph, and the engine stays usable.
  ASSERT_EQ(openBytes(std::string(kHead) + "{\\pntext\\f1\\'b7\\tab text\\par more\\par "), 1);
  EXPECT_NE(docUtf8().find("text\nmore"), std::string::npos) << "[" << docUtf8() << "]";
  // The label ended with its paragraph, holding more than a mark: all of
  // it is the paragraph's text, and the next paragraph is plain text.
  EXPECT_EQ(line(0)->m_nNumberingId, 0);
  EXPECT_EQ(line(1)->m_nNumberingId, 0);
  ASSERT_EQ(openBytes(std::string(kHead) + "{\\pntext{\\listtext{\\pntext \\'b7}}}after\\par}"), 1);
  EXPECT_NE(docUtf8().find("after"), std::string::npos);
  EXPECT_GT(line(0)->m_nNumberingId, 0);  // nested label words: one label
  // A label group inside the paragraph's text makes no list.
  ASSERT_EQ(openBytes(std::string(kHead) + "text {\\pntext\\f1\\'b7\\tab}more\\par}"), 1);
  EXPECT_EQ(line(0)->m_nNumberingId, 0);
}

// A paragraph takes the format it ends in, also when a list label's group
// starts it with a \pard of its own and the paragraph is long enough to be
// kept in pieces: the first piece kept the label group's format, so a long
// numbered paragraph without a \pard after its label stood at the margin.
TEST_F(RtfListTest, ALongParagraphTakesTheFormatItEndsIn) {
  std::string words;
  while (words.size() < 3000) words += "words of a long numbered paragraph ";
  for (const bool inCell : {false, true}) {
    SCOPED_TRACE(inCell);
    const std::string cell = inCell ? "\\intbl" : "";
    ASSERT_EQ(openBytes(std::string(kHead) + (inCell ? "\\trowd\\cellx6000" : "") +
                        "\\pard" + cell + "\\fi-360\\li720 {first\\par {\\listtext\\pard\\plain 2.\\tab}}{" +
                        words + "\\par}" + (inCell ? "\\cell\\row" : "") + "\\pard after\\par}"),
              1);
    KwpLine* first = doc()->getFirstBodyLine();
    if (inCell) {
      ASSERT_NE(first, nullptr);
      KwpFrame* table = first->getCount() > 0 ? doc()->findFrameById(first->getAt(0)->code) : nullptr;
      ASSERT_NE(table, nullptr);
      ASSERT_NE(table->table(), nullptr);
      first = table->table()->m_pFirstRow->m_pFirstCell->m_pFrame->linkedText()->first();
    }
    // The numbered paragraph: from its label to its mark.
    KwpLine* l = first;
    while (l != nullptr && (l->getCount() == 0 || l->getAt(0)->code != '2')) l = l->nextInFlow();
    ASSERT_NE(l, nullptr);
    const int32_t index = l->m_nParaIndex;
    EXPECT_EQ(doc()->m_paraProps.getAt(index).firstIndent, -360);
    int32_t pieces = 0;
    for (; l != nullptr; l = l->nextInFlow()) {
      EXPECT_EQ(l->m_nParaIndex, index) << "piece " << pieces;
      ++pieces;
      if ((l->getFlag(kKwpLineParaPos) & 2) != 0) break;
    }
    EXPECT_GE(pieces, 3);
  }
}

}  // namespace

namespace {

class RtfSectionTest : public RtfDocTest {
 protected:
  KwpPage* pageOf(const char* word) {
    KwpLine* line = nullptr;
    if (cellOf(static_cast<char16_t>(word[0]), &line) == nullptr) return nullptr;
    return line->getPage();
  }
};

// A later section's own page set-up reaches the page its text starts;
// headers it does not give are those of the section before.
TEST_F(RtfSectionTest, LaterSectionsTakeTheirOwnPageSetUp) {
  ASSERT_EQ(openBytes("{\\rtf1\\ansi\\paperw11906\\paperh16838\\margl1134\\margr1134 "
                      "{\\header H\\par}A\\par\\sect\\sectd\\pgwsxn16838\\pghsxn11906\\marglsxn2000 B\\par"
                      "\\sect\\sectd\\pgwsxn16838\\pghsxn11906\\marglsxn2000 C\\par"
                      "\\sect\\sectd\\sbknone\\pgwsxn11906\\pghsxn16838 D\\par"
                      "\\sect\\sectd E\\par}"),
            1);
  KwpPage* a = pageOf("A");
  KwpPage* b = pageOf("B");
  KwpPage* c = pageOf("C");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(a->getWidth(), 11906);
  EXPECT_EQ(b->getWidth(), 16838);
  EXPECT_EQ(b->getHeight(), 11906);
  EXPECT_EQ(b->m_props.leftMargin, 2000);
  EXPECT_NE(a, b);
  // The same set-up again: a new page (the break) of the same size.
  EXPECT_NE(b, c);
  EXPECT_EQ(c->getWidth(), 16838);
  // A section running on keeps its page.
  EXPECT_EQ(pageOf("D"), c);
  // A section without words of its own is the document's set-up again.
  KwpPage* e = pageOf("E");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->getWidth(), 11906);
  EXPECT_EQ(e->m_props.leftMargin, 1134);
  // B's section gives no header: the first one's shows.
  ASSERT_NE(a->getHeaderFrame(), nullptr);
  EXPECT_EQ(b->getHeaderFrame(), a->getHeaderFrame());
}

}  // namespace
