// The formatter's smaller rules (breaks at marker groups, the numbered
// segment indent, the no-wrap text-box overflow, the paragraph mark a lone
// object takes along), the placement of rotated and bordered inline objects,
// the undo copy of right-to-left runs and the script helpers of the measurer.
#include <map>
#include <string>
#include <vector>

#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/layout/KwpLayoutFixture.h"
#include "kwp/layout/KwpTextPositions.h"
#include "kwp/layout/KwpTypesetter.h"

namespace {

// Shape formats for the frames that have an entry: angle and outline width.
class ShapeNeighbours : public KwpNeighbours {
 public:
  struct Shape {
    int32_t angle = 0;
    int32_t outline = 0;
  };
  std::map<const KwpFrame*, Shape> shapes;
  ShapeNeighbours() { KwpNeighbours::install(this); }
  ~ShapeNeighbours() override { KwpNeighbours::install(nullptr); }
  bool hasShapeFormat(const KwpFrame* f) override { return shapes.count(f) != 0; }
  int32_t shapeAngle(const KwpFrame* f) override {
    return shapes.count(f) != 0 ? shapes[f].angle : 0;
  }
  int32_t shapeOutlineWidth(const KwpFrame* f) override {
    return shapes.count(f) != 0 ? shapes[f].outline : 0;
  }
};

class KwpFormatterExtrasTest : public KwpLayoutTest {
 protected:
  // A line of cells from a pattern: 'o' opening marker, 'c' closing marker,
  // 'r' right-to-left marker, 'l' link mark, '~' paragraph mark, else text.
  KwpLine* cells(KwpFrame* frame, const std::string& pattern, uint16_t para = 0) {
    KwpLine* line =
        paragraph(frame, std::u16string(pattern.begin(), pattern.end()), 0, para, false);
    for (int32_t i = 0; i < line->getCount(); ++i) {
      KwpChar* c = line->getAt(i);
      switch (pattern[static_cast<size_t>(i)]) {
        case 'o':
          c->propIndex = charProps(200, kKwpCharField, 1);
          break;
        case 'c':
          c->propIndex = charProps(200, kKwpCharField, 2);
          break;
        case 'r':
          c->propIndex = charProps(200, 0, 8);
          c->code = static_cast<uint16_t>(0x0627 + i);
          break;
        case 'l':
          c->propIndex = charProps(200, kKwpCharHyperlink, 1);
          break;
        case '~':
          c->code = 10;
          break;
        default:
          break;
      }
    }
    return line;
  }

  KwpFrame* inlinePicture(int32_t w, int32_t h) {
    KwpFrame* picture = new KwpFrame();
    picture->m_nType = kKwpFramePicture;
    picture->setId(doc()->issueFrameId(), 0);
    picture->m_nFlags1 |= 0x01;  // inline
    picture->m_rect = KrRect(0, 0, w, h);
    doc()->m_floatFrames.insertByOrder(picture, kKwpOrderAppend);
    return picture;
  }
  void anchor(KwpLine* line, int32_t index, KwpFrame* object) {
    line->getAt(index)->propIndex = charProps(200, kKwpCharObject, 0);
    line->getAt(index)->code = static_cast<uint16_t>(object->m_nId);
  }
  uint16_t flatPara() {
    KwpParaProps p;
    p.lineRule = 0;
    p.lineValue = 0;
    return paraProps(p);
  }
};

TEST_F(KwpFormatterExtrasTest, BreakMovesToTheEdgeOfAMarkerGroup) {
  struct Case {
    const char* pattern;
    int32_t breakIn, segFirst, want;
  };
  const Case cases[] = {
      {"abcd", 2, 0, 2},    // no markers: unchanged
      {"aboxd", 3, 0, 2},   // right after an opening marker: before it
      {"aoocce", 3, 0, 1},  // inside nested markers: before the outer opening one
      {"occab", 1, 0, 3},   // no opening marker in reach: after the closing ones
      {"abcoxo", 6, 0, 5},  // at the end after an opening marker
      {"abcoxo", 6, 5, 6},  // never back onto the segment's first character
      {"abccox", 4, 0, 4},  // between closing and opening markers: stays
      {"abcocx", 4, 0, 3},  // inside an empty range: before its opening marker
      {"occab", 2, 0, 3},   // between closing markers: after the last one
  };
  for (const Case& c : cases) {
    KwpLine* line = cells(body(), c.pattern);
    KwpTypesetter ts;
    ts.chars = line->cells();
    EXPECT_EQ(ts.adjustMarkerBreak(c.breakIn, c.segFirst), c.want)
        << c.pattern << " at " << c.breakIn;
  }
}

TEST_F(KwpFormatterExtrasTest, NumberedSegmentIndentAndNoWrapOverflow) {
  struct Indent {
    int32_t left, first, want;
  };
  const Indent indents[] = {{720, 0, 720}, {720, -360, 360}, {720, 360, 720}, {0, -360, 0}};
  for (const Indent& c : indents) {
    KwpParaProps p;
    p.leftIndent = c.left;
    p.firstIndent = c.first;
    KwpTypesetter ts;
    ts.paraProps = &p;
    EXPECT_EQ(ts.numberedSegmentIndent(), c.want) << c.left << " " << c.first;
  }
  struct Overflow {
    int32_t index, count, after, width;
    bool want;
  };
  const Overflow overflows[] = {
      {9, 10, 1025, 1000, true},   // last character, 25 over
      {9, 10, 1026, 1000, false},  // 26 over
      {7, 10, 1010, 1000, true},   // third from the end
      {6, 10, 1010, 1000, false},  // fourth from the end
  };
  for (const Overflow& c : overflows) {
    EXPECT_EQ(KwpTypesetter::mayOverflowNoWrapBox(c.index, c.count, c.after, c.width), c.want)
        << c.index << " " << c.after;
  }
}

// A text box's no-wrap switch, as the readers set it: with the box fitting
// its shape to its text the lines never break; without, the box still wraps
// but lets one of its last three characters run up to 25 units over.
TEST_F(KwpFormatterExtrasTest, NoWrapTextBoxesKeepTheirLines) {
  struct Case {
    bool noWrap, fits;
    int32_t width;  // the ten letters are 1000 wide
    int32_t lines;
  };
  const Case cases[] = {
      {false, false, 985, 2}, {true, false, 985, 1}, {true, false, 974, 2},
      {true, true, 974, 1},   {true, true, 300, 1},  {false, true, 300, 4},
  };
  for (const Case& c : cases) {
    KwpFrame* box = newFrame(kKwpFrameTextBox, KrRect(0, 0, c.width, 5000));
    for (int32_t& inset : box->m_textInsets) inset = 0;
    if (c.noWrap) box->m_nFlags4 = static_cast<uint8_t>(box->m_nFlags4 | KwpFrame::kNoWrapBit);
    if (c.fits) box->m_nFlags1 = static_cast<uint8_t>(box->m_nFlags1 | KwpFrame::kFitsShapeToText);
    KwpLine* first = paragraph(box, u"abcdefghij");
    KwpLayout::layoutText(doc(), first, nullptr, false, 0, false, false);
    int32_t lines = 0;
    for (KwpLine* l = first; l != nullptr; l = box->linkedText()->nextInList(l)) ++lines;
    EXPECT_EQ(lines, c.lines) << c.noWrap << c.fits << " " << c.width << "\n"
                              << dumpText(dump(box));
  }
}

TEST_F(KwpFormatterExtrasTest, LoneObjectTakesTheNextParagraphMarkAlong) {
  struct Case {
    const char* next;  // pattern of the line after the object's line
    int32_t lines, firstCount, firstParaPos;
  };
  const Case cases[] = {
      {"~", 1, 2, 3},   // the mark comes up: no empty line is left
      {"x~", 2, 1, 1},  // text first: nothing is pulled
  };
  for (const Case& c : cases) {
    clearFrame(body());
    KwpFrame* picture = inlinePicture(12000, 300);  // wider than the column
    KwpLine* first = cells(body(), "?", flatPara());
    anchor(first, 0, picture);
    first->setFlag(kKwpLineParaPos, 1);
    KwpLine* second = cells(body(), c.next, flatPara());
    second->setFlag(kKwpLineParaPos, 2);
    layoutAll(body());
    std::vector<LineDump> lines = dump(body());
    ASSERT_EQ(static_cast<int32_t>(lines.size()), c.lines) << c.next << "\n" << dumpText(lines);
    KwpLine* l = body()->linkedText()->first();
    EXPECT_EQ(l->getCount(), c.firstCount) << c.next;
    EXPECT_EQ(l->getFlag(kKwpLineParaPos), c.firstParaPos) << c.next;
  }
}

TEST_F(KwpFormatterExtrasTest, InlineObjectsCentreRotationAndShiftByBorder) {
  ShapeNeighbours shapes;
  struct Case {
    int32_t angle, outline;
    bool word;
    int32_t dx, dy;  // against the same layout without rotation and outline
  };
  const Case cases[] = {
      {90, 0, false, -50, 50},  // 400 x 300 turned: its 300 x 400 box is centred
      {180, 0, false, 0, 0},    // same box
      {0, 40, false, 0, 0},     // borders shift only in Word-layout documents
      {0, 40, true, 20, -20},   // right and up by half the border
      {90, 40, true, -30, 30},
  };
  auto place = [&](int32_t angle, int32_t outline, bool word) {
    clearFrame(body());
    KwpLayoutDocState::setWordLayout(doc(), word);
    KwpFrame* picture = inlinePicture(400, 300);
    shapes.shapes[picture] = ShapeNeighbours::Shape{angle, outline};
    KwpLine* line = paragraph(body(), u"ab?c", 0, flatPara());
    anchor(line, 2, picture);
    layoutAll(body());
    return picture->m_rect;
  };
  for (const Case& c : cases) {
    const KrRect plain = place(0, 0, c.word);
    const KrRect r = place(c.angle, c.outline, c.word);
    EXPECT_EQ(r.left - plain.left, c.dx) << c.angle << " " << c.outline << " " << c.word;
    EXPECT_EQ(r.top - plain.top, c.dy) << c.angle << " " << c.outline << " " << c.word;
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 300);
  }
  KwpLayoutDocState::setWordLayout(doc(), false);
}

// A centred table wider than the column runs past both edges by half the
// excess each; one that fits is centred, and a left-aligned one keeps the
// left edge.
TEST_F(KwpFormatterExtrasTest, AWideCentredTableRunsPastBothEdgesAlike) {
  const int32_t width = body()->m_rect.right - body()->m_rect.left;
  struct Case {
    const char* name;
    uint8_t align;
    int32_t tableWidth, x;
  };
  const Case cases[] = {
      {"centred, wider", 2, width + 2000, -1000},
      {"centred, narrower", 2, width - 2000, 1000},
      {"left, wider", 0, width + 2000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearFrame(body());
    KwpFrame* table = inlinePicture(c.tableWidth, 300);
    table->m_nType = kKwpFrameTable;
    KwpParaProps pp;
    pp.lineRule = 0;
    pp.lineValue = 0;
    pp.align = c.align;
    KwpLine* line = cells(body(), "?~", paraProps(pp));
    anchor(line, 0, table);
    layoutAll(body());
    KwpLine* first = body()->linkedText()->first();
    ASSERT_NE(first, nullptr);
    ASSERT_GE(first->m_cellX.count(), 1u);
    EXPECT_EQ(first->m_cellX.at(0), c.x);
  }
}

// An inline object too wide for the rest of its line goes on to the next
// line and takes its height along: the line it left had kept the object's
// height and stood as tall as the next one, a gap the object's height above
// it.
TEST_F(KwpFormatterExtrasTest, AnObjectThatWrapsLeavesItsLineTheHeightOfItsText) {
  const int32_t width = body()->m_rect.right - body()->m_rect.left;
  for (const bool word : {false, true}) {
    SCOPED_TRACE(word);
    clearFrame(body());
    KwpLayoutDocState::setWordLayout(doc(), word);
    KwpFrame* picture = inlinePicture(width - 100, 3000);
    KwpLine* line = paragraph(body(), u"aa bb cc ?", 0, flatPara());
    anchor(line, 9, picture);
    layoutAll(body());
    KwpLine* first = body()->linkedText()->first();
    ASSERT_NE(first, nullptr);
    KwpLine* second = body()->linkedText()->nextInList(first);
    ASSERT_NE(second, nullptr) << "the object goes to a line of its own";
    EXPECT_LT(first->m_nExtentA + first->m_nExtentB, 1000);
    EXPECT_GE(second->m_nExtentA + second->m_nExtentB, 3000);
    EXPECT_LT(second->m_nTop - second->m_nExtentA, 1000) << "no gap above the object";
  }
  KwpLayoutDocState::setWordLayout(doc(), false);
}

TEST_F(KwpFormatterExtrasTest, CopyRtlNumberRunsOfParagraphStarts) {
  KwpLine* a = cells(body(), "lrrab~", 7);  // a run after the number's link mark
  a->setFlag(kKwpLineParaPos, 3);
  a->m_nNumberingId = 4;
  KwpLine* b = cells(body(), "rxy", 8);  // not a paragraph start
  b->setFlag(kKwpLineParaPos, 0);
  KwpLine* c = cells(body(), "arr~", 9);  // text before the markers
  c->setFlag(kKwpLineParaPos, 3);
  c->m_nNumberingId = 5;
  c->m_nState = 0x04;

  KwpLinkedText out;
  ASSERT_EQ(KwpLayout::copyRtlNumberRuns(a, c, &out), 3);
  struct Want {
    int32_t count, para, numbering;
    uint16_t state;
  };
  const Want want[] = {{2, 7, 4, 0}, {0, 8, 0, 0}, {0, 9, 5, 0x04}};
  KwpLine* l = out.first();
  for (const Want& w : want) {
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getCount(), w.count);
    EXPECT_EQ(l->m_nParaIndex, w.para);
    EXPECT_EQ(l->m_nNumberingId, w.numbering);
    EXPECT_EQ(l->m_nState, w.state);
    l = out.nextInList(l);
  }
  EXPECT_EQ(l, nullptr);
  KwpLine* run = out.first();
  EXPECT_EQ(run->getAt(0)->code, a->getAt(1)->code);
  EXPECT_EQ(run->getAt(1)->code, a->getAt(2)->code);
  EXPECT_EQ(run->getAt(1)->propIndex, a->getAt(2)->propIndex);

  KwpLinkedText one;
  EXPECT_EQ(KwpLayout::copyRtlNumberRuns(b, b, &one), 1);
  EXPECT_EQ(KwpLayout::copyRtlNumberRuns(nullptr, b, &one), -1);
  EXPECT_EQ(KwpLayout::copyRtlNumberRuns(a, b, nullptr), -1);
}

TEST_F(KwpFormatterExtrasTest, ScriptHelpersOfTheMeasurer) {
  KwpCellMeasurer m;
  struct Viet {
    uint16_t base, mark, want;
  };
  const Viet viet[] = {
      {'a', 0x0301, 0x00E1}, {'A', 0x0300, 0x00C0}, {0x01A1, 0x0323, 0x1EE3},
      {'y', 0x0303, 0x1EF9}, {'b', 0x0301, 0},      {'a', 0x0302, 0},
  };
  for (const Viet& v : viet)
    EXPECT_EQ(m.composeVietnamese(v.base, 0, v.mark), v.want) << std::hex << v.base;
  struct Thai {
    uint16_t before, after;
    bool breaks;
  };
  const Thai thai[] = {
      {0x0E01, 0x0E48, false},  // tone mark on a consonant
      {0x0E34, 0x0E48, false},  // tone mark over an upper vowel
      {0x0E40, 0x0E01, false},  // leading vowel and its consonant
      {0x0E01, 0x0E32, false},  // SARA AA follows its consonant
      {0x0E01, 0x0E02, true},   // two consonants
      {'a', 0x0E01, true},      // not Thai
  };
  for (const Thai& t : thai)
    EXPECT_EQ(m.isThaiClusterBreak(t.before, t.after), t.breaks) << std::hex << t.before;
  // Combining signs add nothing to a cluster; the stand-in knows no variants.
  KwpGlyphRequest r{0x0E48, 200, nullptr, 0, 0, 100};
  EXPECT_EQ(m.thaiClusterWidth(r, 0x0E01), 0);
  r.code = 0x0E01;
  EXPECT_EQ(m.thaiClusterWidth(r, 0), 100);
  EXPECT_EQ(m.thaiGlyphVariant(0x0E38, 0x0E0D), 0);
}

}  // namespace
