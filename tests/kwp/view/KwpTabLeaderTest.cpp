// Tab leaders drawn by the text frame painter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text/KrString.h"
#include "graphics/painter/KrPainter.h"
#include "kwp/records/KrViewport.h"
#include "kwp/layout/KwpLayoutFixture.h"
#include "kwp/view/KwpTextFramePainter.h"

namespace {

// Lays out short paragraphs and paints them into a painter that records calls instead of drawing,
// so that tab leaders and emphasis dots can be checked as numbers. The recorder keeps each text
// run with its x and each ellipse with its centre, and the tests compare these with the cell
// positions of the laid-out line. Layout has to run before painting, because the expected places
// are read from it.
class TextLog : public KrPainter {
 public:
  struct Text {
    std::u16string text;
    int32_t x;
  };
  std::vector<Text> texts;
  int32_t drawText(const KrString* s, int32_t x, int32_t, int32_t) override {
    std::u16string t;
    for (int32_t i = 0; i < s->length(); ++i) t += static_cast<char16_t>(s->at(i).ucs);
    texts.push_back({t, x});
    return 1;
  }
  std::vector<int32_t> dots;  // centre x of each filled ellipse
  bool fillEllipse(int32_t l, int32_t, int32_t r, int32_t) override {
    dots.push_back((l + r) / 2);
    return true;
  }
};

class KwpTabLeaderTest : public KwpLayoutTest {
 protected:
  void SetUp() override {
    KwpLayoutTest::SetUp();
    m_vp.dpiX = m_vp.dpiY = 144;  // ten twips a pixel
    m_vp.zoom = 10000;
  }
  KrViewport m_vp;
};

TEST_F(KwpTabLeaderTest, ALeaderFillsTheTabWithCopiesAtTheirOwnAdvance) {
  struct Case {
    int32_t leader;
    char16_t drawn;  // 0: nothing
  } cases[] = {{'.', u'.'}, {'-', u'-'}, {0, 0}, {7, 0}};
  for (const Case& c : cases) {
    // The cases share one body frame, so the paragraph of the case before has to go first.
    clearFrame(body());
    KwpParaProps p;
    p.tabPos[0] = 3000;
    p.tabLeader[0] = c.leader;
    KwpLine* line = paragraph(body(), u"a\tb", 0, paraProps(p));
    layoutAll(body());
    TextLog log;
    ASSERT_EQ(KwpLayout::paintTextFrame(nullptr, &log, &m_vp, body(), false), 1);
    // Cells 0, 1 and 2 are the letter a, the tab and the letter b.
    int32_t tabX = line->m_cellX.at(1) / 10;
    int32_t nextX = line->m_cellX.at(2) / 10;
    int32_t copies = 0;
    // -1000 stands for no copy seen yet: the first copy has no gap to check.
    int32_t prev = -1000;
    for (const TextLog::Text& t : log.texts) {
      // A single character that is neither letter counts as a leader copy; where nothing should be
      // drawn, it fails against 0.
      if (t.text.size() != 1 || t.text[0] == u'a' || t.text[0] == u'b') continue;
      EXPECT_EQ(t.text[0], c.drawn);
      if (prev != -1000) {
        EXPECT_EQ(t.x - prev, 10) << "a Latin dot advances 100 twips";
      }
      prev = t.x;
      ++copies;
    }
    // Only whole copies count: a tab 295 pixels wide wants 295 / 10 = 29.
    int32_t want = c.drawn != 0 ? (nextX - tabX) / 10 : 0;
    EXPECT_EQ(copies, want) << c.leader;
    EXPECT_GT(nextX - tabX, 100) << "the tab reaches its stop";
  }
}

TEST_F(KwpTabLeaderTest, EmphasisDotsSitAboveEachMarkedCharacter) {
  KwpCharProps marked;
  marked.size = marked.altSize = 200;
  marked.emphasisKind = 1;
  uint16_t idx = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(marked));
  KwpLine* line = paragraph(body(), u"ab", idx);
  paragraph("cd");
  layoutAll(body());
  TextLog log;
  ASSERT_EQ(KwpLayout::paintTextFrame(nullptr, &log, &m_vp, body(), false), 1);
  ASSERT_EQ(log.dots.size(), 2u) << "one per marked letter, none for the plain line";
  for (int32_t i = 0; i < 2; ++i) {
    // 144 is the frame's left edge in pixels: a cell at 100 twips gives x = 154 and a dot at 159.
    int32_t x = 144 + line->m_cellX.at(i) / 10;
    EXPECT_EQ(log.dots[i], x + 5) << "centred on the 10-pixel letter";
  }
}

}  // namespace
