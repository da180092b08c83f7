// The view's short text answers around the caret and the selection: the
// first word a selection touched, a new link's text, the characters before
// and after the caret, and the paragraph window shown around a find match.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kwp/layout/KwpLayoutFixture.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/text/KwpLine.h"

namespace {

class KwpViewTextQueriesTest : public KwpLayoutTest {
 protected:
  void SetUp() override {
    KwpLayoutTest::SetUp();
    doc()->m_nViewKind = 1;
    view()->resX = view()->resY = 96;
    view()->setSurfaceSize(800, 600);
  }

  KwpView* view() { return &doc()->m_view; }
  KwpCaret& caret() { return doc()->m_caret; }

  void text(const std::vector<std::string>& paragraphs) {
    clearFrame(body());
    for (const std::string& p : paragraphs) paragraph(p);
    layoutAll(body());
    caret().setLine(body()->linkedText()->first(), 0, kKwpCaretInsert, true, true);
  }

  // The place of the n-th character of the body's flow.
  struct Place {
    KwpLine* line = nullptr;
    int32_t offset = 0;
  };
  Place at(int32_t n) {
    KwpLinkedText* list = body()->linkedText();
    for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
      if (n < l->getCount()) return {l, n};
      n -= l->getCount();
    }
    return {};
  }

  // Selects characters [from, to) of the flow.
  void select(int32_t from, int32_t to) {
    const Place a = at(from), c = at(to);
    caret().setLine(c.line, c.offset, kKwpCaretText, true, false);
    caret().setSelection(a.line, a.offset, -1);
    caret().mode = kKwpCaretText;
  }

  static std::string ascii(const KrString& s) {
    std::string out;
    for (int32_t i = 0; i < s.length(); ++i) {
      const uint16_t u = s.at(i).ucs;
      out += u == 10 ? '|' : static_cast<char>(u);
    }
    return out;
  }
  static std::string ascii(const uint16_t* units) {
    std::string out;
    for (; *units != 0; ++units) out += *units == 10 ? '|' : static_cast<char>(*units);
    return out;
  }

  std::string touched() {
    KrString word;
    view()->getTouchedWord(&word);
    return ascii(word);
  }
};

TEST_F(KwpViewTextQueriesTest, TouchedWordIsTheFirstWordOfTheSelection) {
  struct Case {
    std::vector<std::string> paragraphs;
    int32_t from, to;
    const char* word;
  } cases[] = {
      // Leading spaces are passed over; the space after the word ends it.
      {{"  alpha beta"}, 0, 12, "alpha"},
      {{"gamma"}, 1, 4, "amm"},
      // A paragraph mark ends the word even across paragraphs.
      {{"one", "two"}, 0, 7, "one"},
      // Earlier lines of fewer than 15 characters let the caret's line in...
      {{"   ", "word"}, 0, 8, "word"},
      // ...15 or more keep the walk out of it.
      {{"               ", "word"}, 0, 20, ""},
  };
  for (const Case& c : cases) {
    text(c.paragraphs);
    select(c.from, c.to);
    EXPECT_EQ(touched(), c.word) << c.paragraphs[0] << " " << c.from << ".." << c.to;
  }
  // Only a range selection has a touched word.
  text({"alpha"});
  EXPECT_EQ(touched(), "");
}

TEST_F(KwpViewTextQueriesTest, LinkTextLeavesOutMarkedTextAtTheSelectionsEnd) {
  text({"link--"});
  // The last two cells are marked text (kind text, flags 8): no link text.
  KwpLine* line = body()->linkedText()->first();
  const uint16_t marked = charProps(200, kKwpCharText, 8);
  line->getAt(4)->propIndex = marked;
  line->getAt(5)->propIndex = marked;
  select(0, 6);
  KrString link;
  view()->getHyperlinkText(&link);
  EXPECT_EQ(ascii(link), "link");
  // A selection ending at the next paragraph's start drops its mark.
  text({"site", "next"});
  select(0, 5);
  link = KrString();
  view()->getHyperlinkText(&link);
  EXPECT_EQ(ascii(link), "site");
}

TEST_F(KwpViewTextQueriesTest, TextBeforeAndAfterTheCaretCrossLinesAndShowObjectsAsSpaces) {
  text({"abcd", "efgh"});
  const Place p = at(8);  // 'h': three characters into the second line
  caret().setLine(p.line, p.offset, kKwpCaretInsert, true, false);
  uint16_t before[8] = {};
  ASSERT_EQ(view()->getTextBeforeCaret(before, 5), 1);
  EXPECT_EQ(ascii(before), "d|efg");
  uint16_t after[8];
  ASSERT_EQ(view()->getTextAfterCaret(after, 3), 1);
  EXPECT_EQ(ascii(after), "h|");
  // An object anchor after the caret reads as a space.
  p.line->getAt(p.offset)->propIndex = charProps(200, kKwpCharObject);
  ASSERT_EQ(view()->getTextAfterCaret(after, 2), 1);
  EXPECT_EQ(ascii(after), " |");
}

TEST_F(KwpViewTextQueriesTest, FindMatchContextIsAWindowOfAHundredAroundTheMatch) {
  struct Case {
    int32_t length, matchStart, matchLength;
    int32_t windowStart, windowLength;  // in the paragraph's characters
  } cases[] = {
      // The whole paragraph when it is short.
      {60, 20, 5, 0, 60},
      // Room on both sides: 45 before and 45 after a match of ten.
      {300, 150, 10, 105, 100},
      // A match near the start: the window starts at the paragraph.
      {300, 10, 11, 0, 100},
      // A match near the end: the window ends at the paragraph's end.
      {300, 280, 10, 200, 100},
  };
  for (const Case& c : cases) {
    std::string p;
    for (int32_t i = 0; i < c.length; ++i) p += static_cast<char>('a' + i % 26);
    text({p});
    const Place s = at(c.matchStart), e = at(c.matchStart + c.matchLength);
    char buffer[1024];
    int32_t offset = 0;
    ASSERT_EQ(view()->getFindMatchContext(s.line, s.offset, e.line, e.offset, buffer, sizeof buffer, &offset), 1);
    EXPECT_EQ(std::string(buffer), p.substr(static_cast<size_t>(c.windowStart), static_cast<size_t>(c.windowLength)))
        << c.length << " " << c.matchStart;
    EXPECT_EQ(offset, c.matchStart - c.windowStart);
  }
  int32_t offset = 0;
  char buffer[16];
  EXPECT_EQ(view()->getFindMatchContext(nullptr, 0, nullptr, 0, buffer, sizeof buffer, &offset), 0);
  EXPECT_EQ(offset, -1);
}

}  // namespace
