// Font extents, character backgrounds (reverse, wrap segments, form
// fields), vertical frames, inline objects and the page's clip, checked
// through a painter that records what it is asked to draw.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstdio>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/text/KrString.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "kwp/records/KrViewport.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/layout/KwpFontExtents.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "image/KrDib.h"
#include "image/PngCodec.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/layout/KwpLayoutFixture.h"
#include "kwp/view/KwpTextDecorations.h"
#include "kwp/view/KwpTextFramePainter.h"
#include "kwp/view/KwpTextFramePainterState.h"

namespace {

struct Fill {
  int32_t l, t, r, b;
  uint32_t colour;
};

class Recorder : public KrPainter {
 public:
  struct Text {
    std::u16string text;
    int32_t x, y;
  };
  std::vector<Text> texts;
  std::vector<Fill> fills;
  std::vector<KrRect> solidClips;  // the clip in force at each solid fill
  int32_t drawText(const KrString* s, int32_t x, int32_t y, int32_t) override {
    std::u16string t;
    for (int32_t i = 0; i < s->length(); ++i) t += static_cast<char16_t>(s->at(i).ucs);
    texts.push_back({t, x, y});
    return 1;
  }
  bool fillRect(int32_t l, int32_t t, int32_t r, int32_t b) override {
    uint32_t c = 0;
    if (m_pBrush != nullptr) {
      c = static_cast<uint32_t>(m_pBrush->m_nRed) |
          (static_cast<uint32_t>(m_pBrush->m_nGreen) << 8) |
          (static_cast<uint32_t>(m_pBrush->m_nBlue) << 16);
    }
    fills.push_back({l, t, r, b, c});
    return true;
  }
  void fillSolidRect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t c) override {
    fills.push_back({l, t, r, b, c});
    solidClips.push_back(getClipRect());
  }
  struct Line {
    int32_t x1, y1, x2, y2;
  };
  std::vector<Line> lines;
  void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    lines.push_back({x1, y1, x2, y2});
  }
  bool frameRect(int32_t, int32_t, int32_t, int32_t) override { return true; }
  std::vector<KrRect> images;  // where pictures were drawn
  bool stretchImage(int32_t dl, int32_t dt, int32_t dw, int32_t dh, KrDib*, int32_t, int32_t, int32_t, int32_t,
                    uint32_t, const KrImageAttributes*) override {
    images.push_back(KrRect(dl, dt, dl + dw, dt + dh));
    return true;
  }
};

// Counts the ascent and descent requests of the cell stand-in.
class CountingMeasurer : public KwpCellMeasurer {
 public:
  int32_t asked = 0;
  int32_t ascent(const KwpGlyphRequest& r) override {
    ++asked;
    return KwpCellMeasurer::ascent(r);
  }
  int32_t descent(const KwpGlyphRequest& r) override {
    ++asked;
    return KwpCellMeasurer::descent(r);
  }
};

// Counts the drawings of shape contents (inline objects here).
class CountingNeighbours : public KwpNeighbours {
 public:
  CountingNeighbours() { KwpNeighbours::install(this); }
  ~CountingNeighbours() override { KwpNeighbours::install(nullptr); }
  int32_t drawn = 0;
  void contentDraw(KwpFrame*, KwpView*, KrPainter*, const KrPoint&) override { ++drawn; }
};

class KwpFramePaintExtrasTest : public KwpLayoutTest {
 protected:
  void SetUp() override {
    KwpLayoutTest::SetUp();
    // 144 dpi at 100 %: one pixel is ten twips.
    m_vp.dpiX = m_vp.dpiY = 144;
    m_vp.zoom = 10000;
    doc()->m_viewport.dpiX = doc()->m_viewport.dpiY = 144;
    doc()->m_viewport.zoom = 10000;
    doc()->m_nViewKind = 1;  // a text document: extents in pixels
    KwpTextFramePainterState::reset(doc());
  }
  void TearDown() override {
    KwpTextFramePainterState::reset(nullptr);
    KwpLayoutTest::TearDown();
  }
  uint16_t record(const KwpCharProps& p) {
    return static_cast<uint16_t>(doc()->m_charProps.findOrAdd(p));
  }
  static KwpCharProps props(int32_t size, uint8_t kind = 0, uint8_t flags = 0) {
    KwpCharProps p;
    p.size = p.altSize = static_cast<uint16_t>(size);
    p.kind = kind;
    p.kindFlags = flags;
    return p;
  }
  KrViewport m_vp;
  CountingMeasurer m_counting;
};

TEST_F(KwpFramePaintExtrasTest, LineFontExtentMeasuresEachLargerFontOnce) {
  KwpCharMeasurer::select(&m_counting);
  uint16_t small = charProps(200), large = charProps(400);
  struct Case {
    std::vector<uint16_t> props;
    int32_t descent, asked;
  } cases[] = {
      {{small, small, small}, 4, 1},  // one record, one font: 20 px, a fifth below
      {{small, large, small}, 8, 2},  // the larger font wins; the repeat is not measured
      {{large, small}, 8, 1},         // a smaller size after a larger one is not measured
  };
  for (const Case& c : cases) {
    clearFrame(body());
    KwpLine* l = paragraph(body(), std::u16string(c.props.size(), u'a'));
    for (size_t i = 0; i < c.props.size(); ++i) l->getAt(i)->propIndex = c.props[i];
    m_counting.asked = 0;
    EXPECT_EQ(KwpLayout::getLineFontExtent(doc(), l, false), c.descent);
    EXPECT_EQ(m_counting.asked, c.asked);
  }
  KwpLine* l = body()->linkedText()->first();
  EXPECT_EQ(KwpLayout::getLineFontExtent(doc(), l, true), 32);
  // Documents without a kind byte answer in twips.
  doc()->m_nViewKind = 0;
  EXPECT_EQ(KwpLayout::getLineFontExtent(doc(), l, false), 80);
  // A paragraph mark alone, an empty line and no line answer 0.
  clearFrame(body());
  EXPECT_EQ(KwpLayout::getLineFontExtent(doc(), paragraph(body(), u""), false), 0);
  EXPECT_EQ(KwpLayout::getLineFontExtent(doc(), nullptr, false), 0);
}

TEST_F(KwpFramePaintExtrasTest, CharAndDefaultDescents) {
  KwpCharProps sup = props(400);
  sup.style |= 0x0001;
  KwpLine* l = paragraph(body(), u"ab");
  l->getAt(0)->propIndex = charProps(400);
  l->getAt(1)->propIndex = record(sup);
  EXPECT_EQ(KwpLayout::getCharDescent(doc(), l, 0), 8);
  EXPECT_EQ(KwpLayout::getCharDescent(doc(), l, 1), 5);  // 260 twips: 26 px, a fifth
  EXPECT_EQ(KwpLayout::getCharDescent(doc(), l, 2), 0);  // the paragraph mark
  EXPECT_EQ(KwpLayout::getCharDescent(doc(), l, 9), 0);  // no such character
  // Anchors have no font descent.
  l->getAt(0)->propIndex = charProps(400, 3);
  EXPECT_EQ(KwpLayout::getCharDescent(doc(), l, 0), 0);
  // The default font's descent is in pixels in every kind of document.
  doc()->m_nViewKind = 0;
  KwpCharProps p = props(400);
  EXPECT_EQ(KwpLayout::getDefaultFontDescent(doc(), l, &p), 8);
  EXPECT_EQ(KwpLayout::getDefaultFontDescent(doc(), l, nullptr), 0);
}

TEST_F(KwpFramePaintExtrasTest, ReversedTextIsBackedByItsTextColour) {
  KwpCharProps p = props(200);
  p.style |= 0x0040;
  p.textColour = 0x123456;
  p.backColour = 0x00FFFF;
  KwpLine* l = paragraph(body(), u"ab");
  l->getAt(0)->propIndex = record(p);
  layoutAll(body());
  Recorder r;
  KwpLayout::paintCharBackgrounds(nullptr, &r, &m_vp, body(), l, 0, 100, 1);
  ASSERT_EQ(r.fills.size(), 1u);
  EXPECT_EQ(r.fills[0].colour, 0x123456u);
  EXPECT_EQ(r.fills[0].l, 0);
  EXPECT_EQ(r.fills[0].r, 10);
}

TEST_F(KwpFramePaintExtrasTest, ShadedRunIsFilledSeparatelyInEachWrapSegment) {
  KwpCharProps p = props(200);
  p.hasBackColour = 1;
  p.backColour = 0x00FF00;
  KwpLine* l = paragraph(body(), u"abcd", record(p));
  layoutAll(body());
  // Two segments of the band: the first holds "ab", the second "cd".
  const int32_t left = body()->m_rect.left;
  KwpLayoutEnv& env = KwpLayoutEnv::current();
  env.segStart[0] = left;
  env.segEnd[0] = left + 200;
  env.segStart[1] = left + 200;
  env.segEnd[1] = left + 1000;
  env.segCount = 2;
  Recorder split;
  KwpLayout::paintCharBackgrounds(nullptr, &split, &m_vp, body(), l, 0, 100, 2);
  ASSERT_EQ(split.fills.size(), 2u);
  EXPECT_EQ(split.fills[0].l, 0);
  EXPECT_EQ(split.fills[0].r, 20);
  EXPECT_EQ(split.fills[1].l, 20);
  EXPECT_EQ(split.fills[1].r, 40);
  Recorder whole;
  KwpLayout::paintCharBackgrounds(nullptr, &whole, &m_vp, body(), l, 0, 100, 1);
  ASSERT_EQ(whole.fills.size(), 1u);
  EXPECT_EQ(whole.fills[0].r, 40);
}

TEST_F(KwpFramePaintExtrasTest, FormFieldsAreShadedOnHorizontalLinesOnly) {
  uint16_t start = record(props(200, 5, 0x01));
  uint16_t end = record(props(200, 5, 0x02));
  KwpLine* l = paragraph(body(), u"[ab]c");
  l->getAt(0)->propIndex = start;
  l->getAt(0)->code = 7;  // the field id
  l->getAt(3)->propIndex = end;
  layoutAll(body());
  KwpFieldShading& fields = KwpTextFramePainterState::of(doc()).fieldShading;
  struct Case {
    int32_t edited;
    uint32_t colour;
  } cases[] = {{-1, 0x87E9FF}, {7, 0x00A2FF}};
  for (const Case& c : cases) {
    fields.editedFieldId = c.edited;
    fields.editedRectVisible = 0;
    Recorder r;
    KwpLayout::paintCharBackgrounds(nullptr, &r, &m_vp, body(), l, 0, 100, 1);
    ASSERT_EQ(r.fills.size(), 1u) << c.edited;
    EXPECT_EQ(r.fills[0].colour, c.colour);
    EXPECT_EQ(fields.depth, 0);  // the field closed on the line
    EXPECT_EQ(fields.editedRectVisible, c.edited == 7 ? 1 : 0);
  }
  // Switched off: no shade.
  fields.on = 0;
  Recorder off;
  KwpLayout::paintCharBackgrounds(nullptr, &off, &m_vp, body(), l, 0, 100, 1);
  EXPECT_TRUE(off.fills.empty());
  fields.on = 1;
  // Vertical lines show no field shading.
  Recorder vertical;
  KwpLayout::paintCharBackgroundsVertical(&vertical, &m_vp, body(), l, 100, 0, 1);
  EXPECT_TRUE(vertical.fills.empty());
}

// The marks follow the caret's composition: the characters composed before
// the caret, shaded when the frame is painted, none once it ends.
TEST_F(KwpFramePaintExtrasTest, ComposedTextIsMarkedWhenTheFrameIsPainted) {
  KwpLine* l = paragraph(body(), u"abcd");
  layoutAll(body());
  KwpCaret& caret = doc()->m_caret;
  caret.setLine(l, 4, kKwpCaretInsert, true, true);
  struct Case {
    int32_t composed;
    size_t fills;
  } cases[] = {{0, 0}, {2, 1}};
  for (const Case& c : cases) {
    caret.composeLength = c.composed;
    caret.composeCursor = c.composed;
    Recorder r;
    KwpLayout::paintTextFrame(nullptr, &r, &m_vp, body(), false);
    ASSERT_EQ(r.fills.size(), c.fills);
    if (c.fills == 0) continue;
    EXPECT_EQ(r.fills[0].colour, 0xE0E0E0u);
    // Characters 2 and 3: 10 px each from the frame's left edge at 144 px.
    EXPECT_EQ(r.fills[0].l, 164);
    EXPECT_EQ(r.fills[0].r, 184);
  }
  caret.composeLength = 0;
  caret.composeCursor = 0;
}

TEST_F(KwpFramePaintExtrasTest, VerticalFrameDrawsItsCharactersDownTheFrame) {
  KwpFrame* v = newFrame(kKwpFrameTextBox, KrRect(2000, 2000, 4000, 6000));
  v->m_nVertical = 1;
  KwpCharProps p = props(200);
  p.style |= 0x2000;
  p.underlineStyle = 1;
  paragraph(v, u"abc", record(p));
  layoutAll(v);
  Recorder r;
  ASSERT_EQ(KwpLayout::paintTextFrame(nullptr, &r, &m_vp, v, false), 1);
  ASSERT_EQ(r.texts.size(), 3u);
  for (size_t i = 1; i < r.texts.size(); ++i) {
    EXPECT_EQ(r.texts[i].x, r.texts[0].x);
    EXPECT_GT(r.texts[i].y, r.texts[i - 1].y);
  }
  // The underline runs down the line: one run taller than wide.
  ASSERT_EQ(r.fills.size(), 1u);
  EXPECT_GT(r.fills[0].b - r.fills[0].t, r.fills[0].r - r.fills[0].l);
}

// Tab leaders and break labels run along a vertical line as they run
// across a horizontal one: the leader's copies stack down the tab's room at
// the line's x, a page break's rule goes from the mark to the frame's end.
TEST_F(KwpFramePaintExtrasTest, VerticalLinesDrawTabLeadersAndBreakLabels) {
  KwpFrame* v = newFrame(kKwpFrameTextBox, KrRect(2000, 2000, 4000, 8000));
  v->m_nVertical = 1;
  struct Case {
    int32_t leader;
    char16_t drawn;  // 0: nothing
  } cases[] = {{'.', u'.'}, {'-', u'-'}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leader);
    clearFrame(v);
    KwpParaProps para;
    para.tabPos[0] = 3000;
    para.tabLeader[0] = c.leader;
    KwpLine* line = paragraph(v, u"a\tb", record(props(200)), paraProps(para));
    layoutAll(v);
    Recorder r;
    ASSERT_EQ(KwpLayout::paintTextFrame(nullptr, &r, &m_vp, v, false), 1);
    const int32_t room = (line->m_cellX.at(2) - line->m_cellX.at(1)) / 10;
    ASSERT_GT(room, 100) << "the tab reaches its stop";
    std::vector<Recorder::Text> copies;
    int32_t letterX = 0;
    for (const Recorder::Text& t : r.texts) {
      if (t.text == u"a") letterX = t.x;
      if (t.text.size() == 1 && t.text[0] != u'a' && t.text[0] != u'b') copies.push_back(t);
    }
    EXPECT_EQ(static_cast<int32_t>(copies.size()), c.drawn != 0 ? room / 10 : 0);
    for (size_t i = 0; i < copies.size(); ++i) {
      EXPECT_EQ(copies[i].text[0], c.drawn);
      EXPECT_EQ(copies[i].x, letterX) << "down the line, not across it";
      if (i > 0) EXPECT_EQ(copies[i].y - copies[i - 1].y, 10) << "a dot advances 100 twips";
    }
  }

  // A page break ends the line: on screen its rule runs down to the frame's
  // bottom; a recording painter gets no label.
  clearFrame(v);
  KwpLine* l = paragraph(v, u"ab", record(props(200)), 0, false);
  KwpItemList* list = new KwpItemList(3);
  for (int32_t i = 0; i < 3; ++i) list->cellAt(i)->code = l->getAt(i < 2 ? i : 1)->code;
  for (int32_t i = 0; i < 3; ++i) list->cellAt(i)->propIndex = l->getAt(0)->propIndex;
  list->cellAt(2)->code = 10;
  list->cellAt(2)->propIndex = record(props(200, 0, 1));
  l->setCells(list);
  layoutAll(v);
  KwpLayoutDocState::of(doc())->showMarks = 1;
  Recorder screen;
  ASSERT_EQ(KwpLayout::paintTextFrame(nullptr, &screen, &m_vp, v, false), 1);
  ASSERT_FALSE(screen.lines.empty());
  int32_t lowest = 0;
  for (const Recorder::Line& line : screen.lines) {
    EXPECT_EQ(line.x1, line.x2) << "the rule runs along the line";
    lowest = std::max({lowest, line.y1, line.y2});
  }
  EXPECT_EQ(lowest, 800) << "to the frame's bottom edge";
  Recorder recorder;
  recorder.m_nFlags |= KwpLayout::kPainterRecords;
  ASSERT_EQ(KwpLayout::paintTextFrame(nullptr, &recorder, &m_vp, v, false), 1);
  EXPECT_TRUE(recorder.lines.empty());
  KwpLayoutDocState::of(doc())->showMarks = 0;
}

TEST_F(KwpFramePaintExtrasTest, VerticalDoubleStrikeRunsAlongTheCharacter) {
  KwpFrame* v = newFrame(kKwpFrameTextBox, KrRect(2000, 2000, 4000, 6000));
  v->m_nVertical = 1;
  struct Case {
    int32_t size, gap;
  } cases[] = {{140, 2}, {210, 3}};
  for (const Case& c : cases) {
    clearFrame(v);
    KwpCharProps p = props(c.size);
    p.style |= 0x1000;
    p.strikeKind = 1;
    KwpLine* l = paragraph(v, u"a", record(p));
    layoutAll(v);
    Recorder r;
    KwpLayout::paintLineDecorationsVertical(nullptr, &r, &m_vp, v, l, 300, 200, 1, 0);
    ASSERT_EQ(r.lines.size(), 2u) << c.size;
    for (const Recorder::Line& line : r.lines) {
      EXPECT_EQ(line.x1, line.x2);  // along the line, not across it
      EXPECT_GT(line.y2, line.y1);
    }
    EXPECT_EQ(r.lines[1].x1 - r.lines[0].x1, c.gap) << c.size;
  }
}

TEST_F(KwpFramePaintExtrasTest, InlineObjectIsDrawnOnceByItsLine) {
  KwpFrame* object = new KwpFrame();
  object->m_nType = kKwpFrameRect;
  object->setId(doc()->issueFrameId(), 0);
  object->m_rect = KrRect(0, 0, 400, 400);
  object->m_nFlags1 |= 0x01;  // anchored as a character
  doc()->m_floatFrames.insertByOrder(object, kKwpOrderAppend);
  object->setPage(page(), 0);
  KwpLine* l = paragraph(body(), u"a#b");
  l->getAt(1)->propIndex = charProps(200, 3);
  l->getAt(1)->code = static_cast<uint16_t>(object->m_nId);
  layoutAll(body());
  CountingNeighbours counting;
  Recorder frame;
  KwpLayout::paintTextFrame(nullptr, &frame, &m_vp, body(), false);
  EXPECT_EQ(counting.drawn, 1);
  // The whole page: the frame passes leave it to the line.
  counting.drawn = 0;
  Recorder whole;
  page()->draw(&doc()->m_view, &whole, &m_vp, true, false, false, false);
  EXPECT_EQ(counting.drawn, 1);
}

// With the marker-icon switch on, a comment's end in a text document's
// line gets the icon of the icon path beside it, above the line's top, at
// half the view's icon scale (at least its own size); without the switch,
// the path or a comment nothing is drawn.
TEST_F(KwpFramePaintExtrasTest, CommentedTextShowsItsMarkerIconBesideTheLine) {
  char name[] = "/tmp/kr_marker_iconXXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::string path = std::string(name) + ".png";
  std::remove(name);
  {
    KrDib icon;
    ASSERT_EQ(icon.create(18, 18, 16), 1);
    ASSERT_TRUE(PngSaveDibToFile(path.c_str(), icon.dib(), -1, nullptr));
  }
  KwpLine* l = paragraph(body(), u"ab#c");
  l->getAt(2)->propIndex = charProps(200, kKwpCharMemo, 0x02);
  layoutAll(body());
  struct Case {
    const char* what;
    bool on;
    bool withPath;
    double scale;
    int32_t size;  // 0: no icon
    bool singleView = false;
  } cases[] = {
      {"off", false, true, 0, 0},
      {"no icon file", true, false, 0, 0},
      {"own size", true, true, 0, 18},
      {"half of scale 6", true, true, 6, 54},
      {"in the single-view state", true, true, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc()->m_bMarkerIcons = c.on ? 1 : 0;
    KwpViewEnv::current().iconPath = c.withPath ? path : std::string();
    doc()->m_view.iconScale = c.scale;
    KwpLayoutEnv::current().singleView = c.singleView ? 1 : 0;
    Recorder r;
    KwpLayout::paintTextFrame(&doc()->m_view, &r, &m_vp, body(), false);
    KwpLayoutEnv::current().singleView = 0;
    if (c.size == 0) {
      EXPECT_TRUE(r.images.empty());
      continue;
    }
    ASSERT_EQ(r.images.size(), 1u);
    const KrRect& at = r.images[0];
    EXPECT_EQ(at.right - at.left, c.size);
    EXPECT_EQ(at.bottom - at.top, c.size);
    // Left of the comment's end by 8/18 of the icon, above the line's top.
    const int32_t x = m_vp.toDevice(body()->m_rect.left + l->m_cellX.at(2), true);
    EXPECT_EQ(at.left, x - 8 * c.size / 18);
    EXPECT_LT(at.top, m_vp.toDevice(body()->m_rect.top + l->m_nTop, false));
  }
  doc()->m_bMarkerIcons = 0;
  KwpViewEnv::current().iconPath.clear();
  doc()->m_view.markerIconImage.reset();
  std::remove(path.c_str());
}

TEST_F(KwpFramePaintExtrasTest, PagePaintKeepsToTheCallersClip) {
  paragraph("text");
  layoutAll(body());
  struct Case {
    KrRect strip;
    bool painted;
  } cases[] = {
      {KrRect(0, 100, 2000, 200), true},
      {KrRect(0, 5000, 2000, 5100), false},  // below the page: nothing to paint
  };
  for (const Case& c : cases) {
    Recorder r;
    r.m_nWidth = 2000;
    r.m_nHeight = 6000;
    r.setClipRect(&c.strip);
    page()->draw(&doc()->m_view, &r, &m_vp, true, false, false, false);
    KrRect after = r.getClipRect();
    EXPECT_EQ(after.top, c.strip.top);
    EXPECT_EQ(after.bottom, c.strip.bottom);
    EXPECT_EQ(!r.solidClips.empty(), c.painted);
    for (const KrRect& clip : r.solidClips) {
      EXPECT_EQ(clip.top, c.strip.top);
      EXPECT_EQ(clip.bottom, c.strip.bottom);
    }
  }
}

}  // namespace
