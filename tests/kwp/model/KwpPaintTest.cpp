// Frame drawing, the frame paint passes, page painting and painting the
// visible pages, checked through a recording painter; grouping and
// ungrouping of selections.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "image/KrDib.h"
#include "kwp/base/KwpMemo.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpGrapAttr.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "tests/kwp/KwpPaintFixture.h"

namespace {

using Lines = std::vector<std::string>;

class KwpPaintTest : public KwpPaintTestBase {
 protected:
  void SetUp() override {
    KwpPaintTestBase::SetUp();
    // The host asks for the editing view's guides.
    doc()->m_docOptions |= 0x10;
  }
  KwpPage* page1() { return doc()->m_pages.getAt(1); }

  // The recorded frame outlines, named after the frames' rectangles.
  Lines guides(const RecordingPainter& p) {
    Lines out;
    for (const std::string& c : p.calls) {
      if (c.rfind("frame ", 0) != 0) continue;
      std::string where = c.substr(6, c.find(" pen") - 6);
      out.push_back(names.count(where) ? names[where] : c);
    }
    return out;
  }
  KwpFrame* named(const std::string& name, uint8_t type, KwpFrameList& list, const KrRect& r,
                  bool behindText = false) {
    KwpFrame* f = placed(type, page1(), r);
    if (behindText) f->m_nFlags0 |= 0x02;
    list.insertByOrder(f, kKwpOrderAppend);
    names[std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
          "," + std::to_string(r.bottom)] = name;
    return f;
  }

  std::map<std::string, std::string> names;
};

TEST_F(KwpPaintTest, PagePaintsItsLayersInOrder) {
  KwpPage* page = page1();
  KwpDoc* d = doc();
  named("extra-front", kKwpFrameNotes, d->m_extraFrames, KrRect(10, 10, 20, 20));
  named("extra-behind", kKwpFrameNotes, d->m_extraFrames, KrRect(30, 30, 40, 40), true);
  named("float-front", kKwpFrameNotes, d->m_floatFrames, KrRect(50, 50, 60, 60));
  named("float-behind", kKwpFrameNotes, d->m_floatFrames, KrRect(70, 70, 80, 80), true);
  named("body", kKwpFrameBody, *page->bodyRing(), KrRect(90, 90, 100, 100));
  named("second", kKwpFrameNotes, *page->secondRing(), KrRect(110, 110, 120, 120));
  // Hidden and inline frames take no part in the passes.
  named("hidden", kKwpFrameNotes, d->m_floatFrames, KrRect(130, 130, 140, 140))->m_nFlags2 |= 0x08;
  named("inline", kKwpFrameNotes, d->m_floatFrames, KrRect(150, 150, 160, 160))->m_nFlags1 |= 0x01;
  // A frame on another page is not drawn.
  KwpFrame* elsewhere =
      named("elsewhere", kKwpFrameNotes, d->m_floatFrames, KrRect(170, 170, 180, 180));
  elsewhere->setPage(nullptr, 0);

  // The page's own body column from the default page set-up.
  names["1440,1701,10466,15398"] = "page-body";

  RecordingPainter painter;
  page->draw(&d->m_view, &painter, &d->m_viewport, true, false, false, false);
  ASSERT_FALSE(painter.calls.empty());
  EXPECT_EQ(painter.calls.front(), "fill 0,0,11906,16838 #FFFFFF");
  // The extra frames in front are passed twice (the passes differ only in
  // an argument the pass does not read).
  EXPECT_EQ(guides(painter), (Lines{"extra-behind", "extra-front", "extra-front", "float-behind",
                                    "page-body", "body", "float-front", "second"}));
  // Guides: notes frames light blue, the body column grey.
  EXPECT_NE(
      std::find(painter.calls.begin(), painter.calls.end(), "frame 10,10,20,20 pen 1/1/FFDFDF"),
      painter.calls.end());
  EXPECT_NE(
      std::find(painter.calls.begin(), painter.calls.end(), "frame 90,90,100,100 pen 1/1/D2D2D2"),
      painter.calls.end());
}

// The page-number range of the sections draws each page's number in its
// margin. Without a font engine the digits measure 0 wide, so the text
// starts where the box's anchor is: the centre, the margin line.
TEST_F(KwpPaintTest, PageNumberRangeDrawsNumbersInTheMargin) {
  KwpDoc* d = doc();
  KwpPageArray& pages = d->m_pages;
  pages.insertAfter(1, new KwpPage(&pages), true);
  pages.insertAfter(2, new KwpPage(&pages), true);
  // Margins of the default page: left/right 1440, top 1701, bottom 1440.
  const int32_t centre = (1440 + 10466) / 2, bottomTop = 15398 + 113, topTop = 1701 - 113 - 240;
  struct Row {
    const char* what;
    uint8_t position, alignment;
    uint16_t decoration;
    uint8_t parity;
    int32_t firstNumber, page;
    int32_t x, y;          // where the text starts on the page
    const char* expected;  // the text drawn
  };
  const Row rows[] = {
      {"bottom centre", 2, KwpRangeRecord::kCentre, 0, 0, 1, 2, centre, bottomTop, "\"2\""},
      {"numbering starts at 7", 2, KwpRangeRecord::kCentre, 0, 0, 7, 3, centre, bottomTop, "\"9\""},
      {"dashes frame the number", 2, KwpRangeRecord::kCentre, '-', 0, 1, 3, centre, bottomTop,
       "\"- 3 -\""},
      {"top left", 0, KwpRangeRecord::kLeft, 0, 0, 1, 1, 1440, topTop, "\"1\""},
      {"outside of a left-hand page", 2, KwpRangeRecord::kOutside, 0, 0, 1, 2, 1440, bottomTop,
       "\"2\""},
      {"outside, even pages right-hand", 2, KwpRangeRecord::kOutside, 0, 1, 1, 2, 10466, bottomTop,
       "\"2\""},
      {"inside of a right-hand page", 0, KwpRangeRecord::kInside, 0, 0, 1, 3, 1440, topTop,
       "\"3\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    d->m_sections.reset();
    KwpRangeRecord* r = d->m_sections.getAt(0);
    r->flags |= KwpRangeRecord::kPrintNumbers;
    r->position = row.position;
    r->alignment = row.alignment;
    r->decoration = row.decoration;
    r->firstNumber = row.firstNumber;
    d->m_sections.m_bParityMode = row.parity;
    d->m_sections.m_bOddFirst = 0;
    KwpPage* page = pages.getAt(row.page);
    KrRect pageRect;
    page->getDeviceRect(&d->m_viewport, &pageRect);
    RecordingPainter painter;
    page->draw(&d->m_view, &painter, &d->m_viewport, true, false, false, false);
    Lines texts;
    for (const std::string& c : painter.calls) {
      if (c.rfind("text ", 0) == 0) texts.push_back(c);
    }
    const int32_t x = pageRect.left + row.x, y = pageRect.top + row.y;
    const std::string where = std::to_string(x) + "," + std::to_string(y) + ",";
    EXPECT_EQ(texts, (Lines{"text " + where + std::to_string(x) + "," + std::to_string(y) + " " +
                            row.expected}));
  }
}

TEST_F(KwpPaintTest, PageNumbersStayHiddenWhereTheRangeOrLayoutSaysSo) {
  KwpDoc* d = doc();
  auto texts = [d](KwpPage* page) {
    RecordingPainter painter;
    page->draw(&d->m_view, &painter, &d->m_viewport, true, false, false, false);
    return std::count_if(painter.calls.begin(), painter.calls.end(),
                         [](const std::string& c) { return c.rfind("text ", 0) == 0; });
  };
  KwpRangeRecord* r = d->m_sections.getAt(0);
  EXPECT_EQ(texts(page1()), 0) << "a new range does not print its numbers";
  r->flags |= KwpRangeRecord::kPrintNumbers;
  EXPECT_EQ(texts(page1()), 1);
  r->firstNumber = -1;
  EXPECT_EQ(texts(page1()), 0) << "a negative first number gives the page no number";
  r->firstNumber = 1;
  r->firstPage = 2;
  EXPECT_EQ(texts(page1()), 0) << "the page lies before the range";
  r->firstPage = 1;
  d->m_flags[3] |= 0x40;
  EXPECT_EQ(texts(page1()), 0) << "continuous layout shows no page numbers";
  d->m_flags[3] &= ~0x40;
  // A face name that fills all 32 units without a terminator is read no
  // further than the record.
  for (uint16_t& u : r->faceName) u = 'A';
  EXPECT_EQ(texts(page1()), 1);
}

TEST_F(KwpPaintTest, EditingLockAndContinuousLayoutDropGuides) {
  KwpDoc* d = doc();
  named("body", kKwpFrameBody, *page1()->bodyRing(), KrRect(90, 90, 100, 100));
  d->m_flags[1] |= 0x08;
  RecordingPainter locked;
  page1()->draw(&d->m_view, &locked, &d->m_viewport, true, false, false, false);
  EXPECT_TRUE(guides(locked).empty());
  d->m_flags[1] &= ~0x08;
  RecordingPainter editing;
  page1()->draw(&d->m_view, &editing, &d->m_viewport, true, false, false, false);
  const Lines shown = guides(editing);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "body"), shown.end());
}

TEST_F(KwpPaintTest, InvisibleFramePaintsNothingNotEvenItsGuide) {
  KwpFrame* f = placed(kKwpFrameNotes, page1(), KrRect(10, 10, 20, 20));
  f->m_nVisible = 0;
  RecordingPainter painter;
  KrRect clip(0, 0, 1000, 1000);
  f->draw(&doc()->m_view, &painter, &clip);
  EXPECT_TRUE(painter.calls.empty());
  f->m_nVisible = 1;
  f->draw(&doc()->m_view, &painter, &clip);
  EXPECT_EQ(painter.calls.size(), 1u);
  // Outside the clip: not visible either.
  RecordingPainter outside;
  KrRect far(500, 500, 600, 600);
  f->draw(&doc()->m_view, &outside, &far);
  EXPECT_TRUE(outside.calls.empty());
  delete f;
}

TEST_F(KwpPaintTest, UnavailableContentPaintsTheSalmonOutlineOnly) {
  KwpFrame* f = placed(kKwpFrameNotes, page1(), KrRect(10, 10, 30, 20));
  f->m_nFlags6 |= 0x01;
  RecordingPainter painter;
  f->draw(&doc()->m_view, &painter, nullptr);
  EXPECT_EQ(painter.calls, (Lines{"frame 10,10,30,20 pen 1/2/ABB9FF"}));
  delete f;
}

TEST_F(KwpPaintTest, ExclusionSkipsExactlyTheSelectedFrames) {
  KwpDoc* d = doc();
  KwpFrameList list;
  KwpFrame* a = named("a", kKwpFrameNotes, list, KrRect(10, 10, 20, 20));
  named("b", kKwpFrameNotes, list, KrRect(30, 30, 40, 40));
  KwpFrame* c = named("c", kKwpFrameNotes, list, KrRect(50, 50, 60, 60));
  RecordingPainter all;
  list.draw(&d->m_view, &all, page1(), nullptr, 0, false, 0, true, false);
  EXPECT_EQ(guides(all), (Lines{"a", "b", "c"}));
  d->m_selFrames.append(a);
  d->m_selFrames.append(c);
  RecordingPainter some;
  list.draw(&d->m_view, &some, page1(), nullptr, 0, false, 0, true, false);
  EXPECT_EQ(guides(some), (Lines{"b"}));
  d->m_selFrames.clear(false);
}

TEST_F(KwpPaintTest, UnplacedAnchorLineHidesObjectsButNotInk) {
  KwpDoc* d = doc();
  KwpLine* line = makeLine("x");
  KwpFrame* holder = makeFrame(kKwpFrameBody, {line});
  line->m_nTop = kKwpLineUnplaced;
  KwpFrameList list;
  KwpFrame* shape = named("shape", kKwpFrameNotes, list, KrRect(10, 10, 20, 20));
  KwpFrame* ink = placed(kKwpFrameInk, page1(), KrRect(30, 30, 40, 40));
  list.insertByOrder(ink, kKwpOrderAppend);
  shape->m_pAnchorLine = line;
  ink->m_pAnchorLine = line;
  d->m_bInkVisible = 1;
  RecordingPainter painter;
  list.draw(&d->m_view, &painter, page1(), nullptr, 0, false, 0, false, false);
  EXPECT_TRUE(guides(painter).empty());
  EXPECT_EQ(fake().events, (Lines{"ink " + std::to_string(ink->m_nId) + " show 1"}));
  // inkMode 2 paints with the show flag 0.
  fake().events.clear();
  ink->m_layoutFlags[0] = 2;
  list.drawInk(&d->m_view, &painter, page1(), nullptr);
  EXPECT_EQ(fake().events, (Lines{"ink " + std::to_string(ink->m_nId) + " show 0"}));
  // Ink stays hidden while it is switched off and the document is editable.
  fake().events.clear();
  d->m_bInkVisible = 0;
  list.drawInk(&d->m_view, &painter, page1(), nullptr);
  EXPECT_TRUE(fake().events.empty());
  shape->m_pAnchorLine = nullptr;
  ink->m_pAnchorLine = nullptr;
  delete holder;
}

TEST_F(KwpPaintTest, GroupMembersPaintWithMemberDrawSetThenCleared) {
  KwpFrame* g = placed(kKwpFrameGroup, page1(), KrRect(0, 0, 100, 100));
  KwpFrame* m = placed(kKwpFrameRect, page1(), KrRect(10, 10, 20, 20));
  g->memberList()->insertByOrder(m, kKwpOrderAppend);
  g->m_layoutFlags[1] = 1;  // the group is painted on a layer
  RecordingPainter painter;
  g->draw(&doc()->m_view, &painter, nullptr);
  EXPECT_EQ(fake().events, (Lines{"content " + std::to_string(m->m_nId) + " memberDraw 1"}));
  EXPECT_EQ(m->m_layoutFlags[1], 0);
  delete g;
}

TEST_F(KwpPaintTest, LargeTextCacheRendersAtLoweredZoom) {
  KwpLine* line = makeLine("rotated");
  line->m_nTop = 0;
  KwpFrame* f = makeFrame(kKwpFrameTextBox, {line});
  f->m_rect = KrRect(0, 0, 2500, 800);
  f->setPage(page1(), 0);
  fake().shapes[f].angle = 30;
  RecordingPainter painter;
  f->draw(&doc()->m_view, &painter, nullptr);
  // Rendered at 1000 x 320 with the zoom divided by 2.5, then restored.
  EXPECT_EQ(fake().events, (Lines{"text " + std::to_string(f->m_nId) + " into 1000x320"}));
  EXPECT_EQ(fake().zoomsSet, (std::vector<int32_t>{4000, 10000}));
  ASSERT_NE(f->m_pRenderCache, nullptr);
  int32_t w = 0, h = 0;
  f->m_pRenderCache->size(&w, &h);
  EXPECT_EQ(w, 2500);
  EXPECT_EQ(h, 800);
  EXPECT_EQ(f->m_fRenderScale, 0.0f);
  fake().shapes.erase(f);
  delete f;

  // An upright placeholder's cache, made afresh at each paint, keeps the
  // text's own resolution.
  KwpLine* title = makeLine("title");
  title->m_nTop = 0;
  KwpFrame* p = makeFrame(kKwpFrameTextBox, {title});
  p->m_rect = KrRect(0, 0, 2500, 800);
  p->setPage(page1(), 0);
  p->m_nPlaceholderKind = 2;
  fake().shapes[p];
  fake().events.clear();
  fake().zoomsSet.clear();
  KrDib page;
  ASSERT_NE(page.create(3000, 1000, 16), 0);
  KrPainter onPage;
  ASSERT_TRUE(onPage.begin(&page));
  p->draw(&doc()->m_view, &onPage, nullptr);
  EXPECT_EQ(fake().events, (Lines{"text " + std::to_string(p->m_nId) + " into 2500x800"}));
  EXPECT_TRUE(fake().zoomsSet.empty());
  delete p;
}

// A turned or flipped text box draws its text over the shape: only the text's
// own pixels reach the page, the rest of the box keeps the fill below, on the
// first paint and again from the kept cache. White text stays visible.
uint16_t rgb565(uint32_t colorRef) {
  return static_cast<uint16_t>(((colorRef & 0xF8) << 8) | ((colorRef & 0xFC00) >> 5) |
                               ((colorRef >> 19) & 31));
}
uint16_t pixelAt(const KrDib& dib, int32_t x, int32_t y) {
  int32_t w = 0, h = 0;
  dib.size(&w, &h);
  const uint8_t* row = dib.bits() + static_cast<size_t>(y) * ((w * 2 + 3) & ~3);
  return static_cast<uint16_t>(row[x * 2] | (row[x * 2 + 1] << 8));
}

TEST_F(KwpPaintTest, TurnedTextDrawsOverTheShapeWithoutABackground) {
  struct Case {
    int32_t angle;
    bool flipV;
    uint32_t ink;
  };
  const Case cases[] = {{90, false, 0x00000000},
                        {30, false, 0x000000FF},
                        {0, true, 0x00FFFFFF},
                        {180, false, 0x00FFFFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    KwpLine* line = makeLine("turned");
    line->m_nTop = 0;
    KwpFrame* f = makeFrame(kKwpFrameTextBox, {line});
    f->m_rect = KrRect(100, 100, 300, 300);
    f->setPage(page1(), 0);
    fake().shapes[f].angle = c.angle;
    fake().shapes[f].flipV = c.flipV;
    fake().textInk = c.ink;
    ASSERT_TRUE(f->needsBitmap());
    KrDib page;
    ASSERT_NE(page.create(400, 400, 16), 0);
    const uint32_t fill = 0x0000C000;  // the shape's fill (green)
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass);
      KrPainter painter;
      ASSERT_TRUE(painter.begin(&page));
      painter.fillTarget(fill);
      f->draw(&doc()->m_view, &painter, nullptr);
      // The middle of the box is text; its corners and the page outside it
      // keep the fill.
      EXPECT_EQ(pixelAt(page, 200, 200), rgb565(c.ink));
      for (auto [x, y] : {std::pair{105, 105}, {295, 105}, {105, 295}, {295, 295}, {50, 50}}) {
        EXPECT_EQ(pixelAt(page, x, y), rgb565(fill)) << x << "," << y;
      }
    }
    delete f;
  }
}

// A flip top to bottom turns a frame's text half round, as the page layer
// turns the frame: it reads upside down in the opposite corner, not in a
// mirror, and a flip from side to side adds no mirror; a frame turned half
// round and flipped shows its text upright. Word documents keep the
// frame's own rotation for the text. (Text of frames neither turned nor
// flipped top to bottom goes straight onto the page.)
TEST_F(KwpPaintTest, FlippedFramesTurnTheirTextHalfRound) {
  enum Corner { kTopLeft, kTopRight, kBottomLeft, kBottomRight };
  struct Case {
    int32_t docType;
    int32_t angle;
    bool flipH, flipV;
    Corner text;
  } cases[] = {
      {0, 0, false, true, kBottomRight},
      {0, 0, true, true, kBottomRight},
      {0, 180, false, false, kBottomRight},
      {0, 180, false, true, kTopLeft},
      {kKwpDocPptx, 0, false, true, kBottomRight},
      {kKwpDocDocx, 0, false, true, kTopLeft},
      {kKwpDocDocx, 180, false, true, kBottomRight},
  };
  const std::pair<int32_t, int32_t> where[] = {{140, 140}, {260, 140}, {140, 260}, {260, 260}};
  fake().textInk = 0x000000FF;
  fake().textAtTopLeft = true;
  const uint32_t fill = 0x0000C000;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "doc " << c.docType << " angle " << c.angle << " flipH "
                                      << c.flipH << " flipV " << c.flipV);
    doc()->m_nDocType = c.docType;
    KwpLine* line = makeLine("text");
    line->m_nTop = 0;
    KwpFrame* f = makeFrame(kKwpFrameTextBox, {line});
    f->m_rect = KrRect(100, 100, 300, 300);
    f->setPage(page1(), 0);
    fake().shapes[f].angle = c.angle;
    fake().shapes[f].flipH = c.flipH;
    fake().shapes[f].flipV = c.flipV;
    KrDib page;
    ASSERT_NE(page.create(400, 400, 16), 0);
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&page));
    painter.fillTarget(fill);
    f->draw(&doc()->m_view, &painter, nullptr);
    for (int corner = kTopLeft; corner <= kBottomRight; ++corner) {
      const auto [x, y] = where[corner];
      EXPECT_EQ(pixelAt(page, x, y), rgb565(corner == c.text ? 0x000000FF : fill))
          << "corner " << corner;
    }
    fake().shapes.erase(f);
    delete f;
  }
  fake().textAtTopLeft = false;
  doc()->m_nDocType = 0;
}

// Text that the page does not turn is cached upright, at its own
// resolution and over the page below it: a Word frame flipped top to
// bottom (its text stays upright) and a slide frame turned half round and
// flipped; text the page turns is cached at no more than 1000 pixels.
TEST_F(KwpPaintTest, FlippedTextThatStaysUprightKeepsItsResolution) {
  struct Case {
    int32_t docType;
    int32_t angle;
    bool flipV;
    const char* into;
  } cases[] = {
      {kKwpDocDocx, 0, true, " into 2500x800"},
      {kKwpDocPptx, 180, true, " into 2500x800"},
      {kKwpDocPptx, 0, true, " into 1000x320"},
      {kKwpDocDocx, 180, true, " into 1000x320"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "doc " << c.docType << " angle " << c.angle);
    doc()->m_nDocType = c.docType;
    KwpLine* line = makeLine("text");
    line->m_nTop = 0;
    KwpFrame* f = makeFrame(kKwpFrameTextBox, {line});
    f->m_rect = KrRect(0, 0, 2500, 800);
    f->setPage(page1(), 0);
    fake().shapes[f].angle = c.angle;
    fake().shapes[f].flipV = c.flipV;
    fake().events.clear();
    ASSERT_TRUE(f->needsBitmap());
    KrDib page;
    ASSERT_NE(page.create(3000, 1000, 16), 0);
    KrPainter onPage;
    ASSERT_TRUE(onPage.begin(&page));
    f->draw(&doc()->m_view, &onPage, nullptr);
    EXPECT_EQ(fake().events, (Lines{"text " + std::to_string(f->m_nId) + c.into}));
    fake().shapes.erase(f);
    delete f;
  }
  doc()->m_nDocType = 0;
}

// Slide placeholders always keep their text as a picture, upright ones too;
// other upright text goes straight onto the page. Documents of type 3 keep
// no pictures of text at all.
TEST_F(KwpPaintTest, PlaceholdersAlwaysDrawTheirTextThroughTheCache) {
  struct Case {
    int32_t placeholderKind;
    int32_t angle;
    bool flipV;
    int32_t docType;
    bool cached;
  } cases[] = {
      {0, 0, false, 0, false},  {2, 0, false, 0, true},   {5, 0, false, 0, true},
      {13, 0, false, 0, true},  {6, 0, false, 0, true},   {11, 0, false, 0, false},
      {2, 90, false, 0, true},  {14, 30, false, 0, true}, {3, 0, true, 0, true},
      {0, 30, false, 0, true},  {2, 0, false, kKwpDocDoc, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.placeholderKind << " angle " << c.angle
                                      << " flipV " << c.flipV << " doc " << c.docType);
    doc()->m_nDocType = c.docType;
    KwpLine* line = makeLine("text");
    line->m_nTop = 0;
    KwpFrame* f = makeFrame(kKwpFrameTextBox, {line});
    f->m_rect = KrRect(100, 100, 300, 300);
    f->setPage(page1(), 0);
    f->m_nPlaceholderKind = c.placeholderKind;
    fake().shapes[f].angle = c.angle;
    fake().shapes[f].flipV = c.flipV;
    fake().events.clear();
    EXPECT_EQ(f->needsBitmap(), c.cached);
    KrDib page;
    ASSERT_NE(page.create(400, 400, 16), 0);
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&page));
    f->draw(&doc()->m_view, &painter, nullptr);
    // Straight onto the page, the text sees the page's painter; through the
    // cache, an image of the frame's size.
    const std::string into = c.cached ? " into 200x200" : " into 400x400";
    EXPECT_EQ(fake().events, (Lines{"text " + std::to_string(f->m_nId) + into}));
    EXPECT_EQ(f->m_pRenderCache != nullptr, c.cached);
    delete f;
  }
  doc()->m_nDocType = 0;
}

// An upright placeholder's cache starts from the page below it and goes
// back as a plain copy: the page comes out as if the text had been drawn
// straight onto it, the fill round the text included, on the first paint
// and from the kept cache. A fill of the keyed colour stays too.
TEST_F(KwpPaintTest, UprightCachedTextKeepsThePageBelowIt) {
  for (const uint32_t fill : {0x0000C000u, 0x00E0E8E0u, 0x00FFFFFFu}) {
    SCOPED_TRACE(fill);
    KwpLine* line = makeLine("title");
    line->m_nTop = 0;
    KwpFrame* f = makeFrame(kKwpFrameTextBox, {line});
    f->m_rect = KrRect(100, 100, 300, 300);
    f->setPage(page1(), 0);
    f->m_nPlaceholderKind = 2;
    fake().shapes[f];
    fake().textInk = 0x000000FF;
    ASSERT_TRUE(f->needsBitmap());
    KrDib page;
    ASSERT_NE(page.create(400, 400, 16), 0);
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass);
      KrPainter painter;
      ASSERT_TRUE(painter.begin(&page));
      painter.fillTarget(fill);
      // Something below the text inside the frame: a darker band.
      painter.fillSolidRect(100, 250, 300, 300, 0x00404040);
      f->draw(&doc()->m_view, &painter, nullptr);
      EXPECT_EQ(pixelAt(page, 200, 200), rgb565(0x000000FF));
      for (auto [x, y] : {std::pair{105, 105}, {295, 105}, {50, 50}}) {
        EXPECT_EQ(pixelAt(page, x, y), rgb565(fill)) << x << "," << y;
      }
      EXPECT_EQ(pixelAt(page, 150, 280), rgb565(0x00404040));
    }
    ASSERT_NE(f->m_pRenderCache, nullptr);
    delete f;
  }
}

// An object set as a character in the text of a box (both inline bits)
// paints its shape inside the box's text area only; in the body's text, or
// floating, it keeps the painter's clip.
TEST_F(KwpPaintTest, InlineObjectsInBoxesAreCutAtTheTextArea) {
  struct ClipRecorder : FakeNeighbours {
    void shapeDraw(KwpFrame*, KwpView*, KrPainter* p, const KrRect&, bool) override {
      const KrRect c = p->getClipRect();
      clips.push_back(std::to_string(c.left) + "," + std::to_string(c.top) + "," +
                      std::to_string(c.right) + "," + std::to_string(c.bottom));
    }
    Lines clips;
  };
  struct Case {
    uint8_t ownerType;
    uint8_t inlineBits;
    const char* clip;
  } cases[] = {
      {kKwpFrameTextBox, 3, "110,120,290,270"},
      {kKwpFrameNotes, 3, "110,120,290,270"},
      {kKwpFrameTextBox, 1, nullptr},
      {kKwpFrameBody, 3, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "owner " << int(c.ownerType) << " bits " << int(c.inlineBits));
    ClipRecorder nb;
    KwpLine* line = makeLine("x");
    KwpFrame* owner = makeFrame(c.ownerType, {line});
    owner->m_rect = KrRect(100, 100, 300, 300);
    owner->m_textInsets[0] = 10;
    owner->m_textInsets[1] = 20;
    owner->m_textInsets[2] = 10;
    owner->m_textInsets[3] = 30;
    owner->setPage(page1(), 0);
    KwpFrame* object = placed(kKwpFramePicture, page1(), KrRect(250, 250, 400, 400));
    nb.shapes[object];
    object->m_nFlags1 |= c.inlineBits;
    object->m_pAnchorLine = line;
    KrDib image;
    ASSERT_NE(image.create(500, 500, 16), 0);
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&image));
    const KrRect before = painter.getClipRect();
    object->drawShape(&doc()->m_view, &painter, nullptr, KrRect(250, 250, 400, 400), false);
    const KrRect& k = before;
    const std::string kept = std::to_string(k.left) + "," + std::to_string(k.top) + "," +
                             std::to_string(k.right) + "," + std::to_string(k.bottom);
    EXPECT_EQ(nb.clips, (Lines{c.clip != nullptr ? c.clip : kept}));
    EXPECT_EQ(painter.getClipRect(), before) << "the clip comes back";
    object->m_pAnchorLine = nullptr;
    delete object;
    delete owner;
  }
  KwpNeighbours::install(&fake());
}

// Text effects stand upright, and nothing turns while the show is on.
TEST_F(KwpPaintTest, TextEffectsAndTheShowKeepFramesFromTurning) {
  struct Case {
    int32_t preset;
    uint8_t stateByte;
    bool rotatable;
  } cases[] = {{1, 0, true}, {135, 0, true}, {136, 0, false}, {175, 0, false},
               {176, 0, true}, {1, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.preset << " " << int(c.stateByte));
    KwpFrame* f = placed(kKwpFrameTextBox, page1(), KrRect(0, 0, 100, 100));
    fake().shapes[f].preset = c.preset;
    fake().stateByte = c.stateByte;
    EXPECT_EQ(f->isRotatable(), c.rotatable);
    fake().stateByte = 0;
    delete f;
  }
}

// A frame's repaint covers what it paints: turned, its corners reach past
// its rectangle on the screen.
TEST_F(KwpPaintTest, AFramesRepaintCoversItsTurnedCorners) {
  KwpDoc* d = doc();
  d->m_view.setSurfaceSize(4000, 4000);
  d->m_view.resX = d->m_view.resY = 96;
  KwpFrame* f = placed(kKwpFrameTextBox, page1(), KrRect(1440, 1440, 4320, 2880));
  fake().shapes[f];
  struct Case {
    int32_t angle;
    bool taller;
  } cases[] = {{0, false}, {45, true}, {90, true}};
  int32_t uprightHeight = 0, uprightWidth = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    fake().shapes[f].angle = c.angle;
    d->m_state[2] &= ~0x02;  // nothing pending
    d->redrawFrame(f);
    ASSERT_NE(d->m_state[2] & 0x02, 0);
    const int32_t h = d->m_dirty.bottom - d->m_dirty.top, w = d->m_dirty.right - d->m_dirty.left;
    if (c.angle == 0) {
      uprightHeight = h;
      uprightWidth = w;
      KrRect r(1440, 1440, 4320, 2880);
      d->m_view.docToScreenRect(page1(), &r);
      EXPECT_EQ(h, r.bottom - r.top + 6);
      EXPECT_EQ(w, r.right - r.left + 6);
    } else {
      EXPECT_GT(h, uprightHeight);
      EXPECT_GE(w, uprightWidth);
    }
  }
  delete f;
  d->m_view.setSurfaceSize(0, 0);
}

TEST_F(KwpPaintTest, GroupingKeepsListOrderAndPlace) {
  KwpDoc* d = doc();
  KwpFrameList& list = d->m_floatFrames;
  KwpFrame* before = placed(kKwpFrameTextBox, page1(), KrRect(0, 0, 10, 10));
  KwpFrame* c = placed(kKwpFrameTextBox, page1(), KrRect(500, 500, 600, 600));
  KwpFrame* a = placed(kKwpFrameTextBox, page1(), KrRect(100, 100, 200, 200));
  KwpFrame* b = placed(kKwpFrameTextBox, page1(), KrRect(300, 300, 400, 450));
  KwpFrame* after = placed(kKwpFrameTextBox, page1(), KrRect(0, 0, 10, 10));
  for (KwpFrame* f : {before, c, a, b, after}) list.insertByOrder(f, kKwpOrderAppend);
  KwpObjRing ring;
  ring.append(a);
  ring.append(b);
  ring.append(c);
  EXPECT_TRUE(ring.canGroup());
  int32_t key = 0;
  KwpFrame* g = ring.group(d, -1, nullptr);
  ASSERT_NE(g, nullptr);
  key = g->m_nOrderKey;
  EXPECT_EQ(key, kKwpOrderAppend);  // -1 leaves the initial key
  std::vector<KwpFrame*> order;
  for (KwpFrame* f = list.first(); f != nullptr; f = list.next(f)) order.push_back(f);
  EXPECT_EQ(order, (std::vector<KwpFrame*>{before, g, after}));
  std::vector<KwpFrame*> members;
  for (KwpFrame* f = g->memberList()->first(); f != nullptr; f = g->memberList()->next(f)) {
    members.push_back(f);
  }
  EXPECT_EQ(members, (std::vector<KwpFrame*>{c, a, b}));
  EXPECT_EQ(g->m_rect, KrRect(100, 100, 600, 600));
  EXPECT_TRUE(a->m_nViewState & 0x20);
  EXPECT_EQ(g->m_nType, kKwpFrameGroup);
}

TEST_F(KwpPaintTest, SelectionsThatCannotBeGrouped) {
  KwpDoc* d = doc();
  KwpFrame* a = placed(kKwpFrameTextBox, page1(), KrRect(0, 0, 10, 10));
  KwpFrame* t = placed(kKwpFrameTable, page1(), KrRect(0, 0, 10, 10));
  d->m_floatFrames.insertByOrder(a, kKwpOrderAppend);
  d->m_floatFrames.insertByOrder(t, kKwpOrderAppend);
  KwpObjRing one;
  one.append(a);
  EXPECT_FALSE(one.canGroup());
  EXPECT_EQ(one.group(d, -1, nullptr), nullptr);
  EXPECT_FALSE(one.groupSelection(d, -1));
  KwpObjRing withTable;
  withTable.append(a);
  withTable.append(t);
  EXPECT_FALSE(withTable.canGroup());
  EXPECT_FALSE(withTable.groupSelection(d, -1));
  KwpObjRing empty;
  EXPECT_TRUE(empty.canGroup());
  EXPECT_EQ(empty.ungroupAll(false), -1);
  EXPECT_EQ(d->m_floatFrames.getCount(), 2);
}

TEST_F(KwpPaintTest, UngroupingKeepsFrameIdsUnique) {
  KwpDoc* d = doc();
  KwpFrameList& list = d->m_floatFrames;
  std::vector<KwpFrame*> frames;
  for (int i = 0; i < 3; ++i) {
    KwpFrame* f = placed(kKwpFrameTextBox, page1(), KrRect(100 * i, 0, 100 * i + 50, 50));
    list.insertByOrder(f, kKwpOrderAppend);
    frames.push_back(f);
  }
  KwpObjRing& sel = d->m_selFrames;
  for (KwpFrame* f : frames) sel.append(f);
  ASSERT_TRUE(sel.groupSelection(d, -1));
  ASSERT_EQ(sel.getCount(), 1);
  KwpFrame* g = sel.firstItem();
  EXPECT_TRUE(g->m_nViewState & 0x08);
  EXPECT_EQ(g->m_nHAnchor, 2);
  // A frame made after the group holds the highest id.
  KwpFrame* later = placed(kKwpFrameTextBox, page1(), KrRect(0, 0, 5, 5));
  list.insertByOrder(later, kKwpOrderAppend);
  int32_t lastId = d->lastFrameId();
  ASSERT_EQ(later->m_nId, lastId);
  g->m_nFlags0 |= 0x10;  // floating
  EXPECT_EQ(sel.ungroupAll(false), 1);
  std::vector<KwpFrame*> order;
  for (KwpFrame* f = list.first(); f != nullptr; f = list.next(f)) order.push_back(f);
  EXPECT_EQ(order, (std::vector<KwpFrame*>{frames[0], frames[1], frames[2], later}));
  std::vector<KwpFrame*> selected;
  for (KwpObjNode* n = sel.firstNode(); n != nullptr; n = sel.nextNode(n)) {
    selected.push_back(n->item);
  }
  EXPECT_EQ(selected, frames);
  // The counter is never lowered: the next frame's id is new.
  EXPECT_EQ(d->lastFrameId(), lastId);
  KwpFrame* next = makeFrame(kKwpFrameTextBox);
  EXPECT_GT(next->m_nId, later->m_nId);
  delete next;
  sel.clear(false);
}

TEST_F(KwpPaintTest, UngroupKeepingTheGroupLeavesItToTheCaller) {
  KwpDoc* d = doc();
  KwpFrame* a = placed(kKwpFrameTextBox, page1(), KrRect(0, 0, 10, 10));
  KwpFrame* b = placed(kKwpFrameTextBox, page1(), KrRect(20, 0, 30, 10));
  d->m_floatFrames.insertByOrder(a, kKwpOrderAppend);
  d->m_floatFrames.insertByOrder(b, kKwpOrderAppend);
  KwpObjRing ring;
  ring.append(a);
  ring.append(b);
  KwpFrame* g = ring.group(d, 7, nullptr);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->m_nOrderKey, 7);
  KwpObjRing one;
  one.append(g);
  EXPECT_EQ(one.ungroupAll(true), 0);
  EXPECT_EQ(d->m_floatFrames.getCount(), 2);
  EXPECT_EQ(g->memberList()->getCount(), 0);
  delete g;
}

TEST_F(KwpPaintTest, GraphicAttributesComeFromTheFirstNonGroupFrame) {
  KwpDoc* d = doc();
  KwpObjRing empty;
  EXPECT_EQ(empty.getGrapAttr(), nullptr);
  KwpFrame* g = placed(kKwpFrameGroup, page1(), KrRect(0, 0, 100, 100));
  KwpFrame* pic = placed(kKwpFramePicture, page1(), KrRect(0, 0, 10, 10));
  fake().shapes[pic].angle = 33;
  g->memberList()->insertByOrder(pic, kKwpOrderAppend);
  d->m_floatFrames.insertByOrder(g, kKwpOrderAppend);
  KwpObjRing ring;
  ring.append(g);
  KwpGrapAttr* attr = ring.getGrapAttr();
  ASSERT_NE(attr, nullptr);
  EXPECT_EQ(attr->fillKind, 4);
  EXPECT_EQ(attr->rotation, 33);
  EXPECT_EQ(attr->noArrows, 1);
  EXPECT_EQ(attr->isLine, 0);
  EXPECT_EQ(attr->lineColour, -1);
  delete attr;
}

TEST_F(KwpPaintTest, GridLinesStepOutFromTheCentre) {
  KwpDoc* d = doc();
  fake().viewProperties[12] = 10;  // 10 mm = 566 twips = 566 pixels here
  RecordingPainter wide;
  page1()->drawGrid(&d->m_view, &wide, &d->m_viewport, KrRect(0, 0, 2000, 1000));
  EXPECT_EQ(wide.calls, (Lines{"line 1000,0,1000,1000", "line 0,500,2000,500",
                               "line 434,0,434,1000", "line 1566,0,1566,1000"}));
  // Spacing beyond half the rectangle: the two centre lines only.
  RecordingPainter narrow;
  page1()->drawGrid(&d->m_view, &narrow, &d->m_viewport, KrRect(0, 0, 1000, 1000));
  EXPECT_EQ(narrow.calls, (Lines{"line 500,0,500,1000", "line 0,500,1000,500"}));
}

// The page markers are the engine's own pictures: memo markers are copied
// at 2.5 times their position, every one of them, and the anchor marker of
// the one selected floating object stands at two thirds of its anchor
// frame's left edge and at the top of the anchor line (its baseline less
// its ascent), at its own 10 x 11 size.
TEST_F(KwpPaintTest, MemoAndAnchorMarkersAreDrawn) {
  KwpDoc* d = doc();
  KwpMemo memos[3];
  for (KwpMemo& m : memos) {
    m.markerX = 100;
    m.markerY = 40;
  }
  KrVector& markers = page1()->m_memoMarkers;
  ASSERT_TRUE(markers.resize(3));
  for (uint32_t i = 0; i < 3; ++i) markers.setAt(i, &memos[i]);
  RecordingPainter memoPainter;
  page1()->drawMemoMarkers(&d->m_view, &memoPainter, &d->m_viewport);
  markers.resize(0);
  EXPECT_EQ(memoPainter.calls,
            (Lines{"image 250,100,268,118", "image 250,100,268,118", "image 250,100,268,118"}));

  // The pictures: the note is opaque to its edge; the anchor leaves its
  // corners clear so the page shows round it.
  KrDib* note = fake().embeddedImage(0);
  KrDib* anchorPicture = fake().embeddedImage(1);
  ASSERT_NE(note, nullptr);
  ASSERT_NE(anchorPicture, nullptr);
  EXPECT_EQ(note->dib()->biWidth, 18);
  EXPECT_EQ(std::abs(note->dib()->biHeight), 18);
  EXPECT_EQ(anchorPicture->dib()->biWidth, 10);
  EXPECT_EQ(std::abs(anchorPicture->dib()->biHeight), 11);
  const uint8_t* levels = anchorPicture->maskBits();
  const uint8_t* noteLevels = note->maskBits();
  ASSERT_NE(levels, nullptr);
  ASSERT_NE(noteLevels, nullptr);
  EXPECT_EQ(levels[0], 0);                 // top left corner
  EXPECT_EQ(levels[9], 0);                 // top right corner
  EXPECT_EQ(levels[4 * 10 + 4], 255);      // the shank
  EXPECT_LT(levels[1 * 10 + 4], levels[1 * 10 + 3]);  // the ring's hole
  EXPECT_EQ(noteLevels[8 * 18 + 8], 255);  // the note
  EXPECT_EQ(noteLevels[17 * 18 + 17], 0);  // outside its folded corner

  KwpFrame* holder = placed(kKwpFrameTextBox, page1(), KrRect(900, 3000, 5000, 6000));
  d->m_floatFrames.insertByOrder(holder, kKwpOrderAppend);
  KwpLine* line = makeLine("anchor");
  holder->linkedText()->append(line);
  line->m_nTop = 800;
  line->m_nExtentA = 200;
  line->m_nExtentB = 60;
  KwpFrame* object = placed(kKwpFrameTextBox, page1(), KrRect(6000, 7000, 7000, 8000));
  d->m_floatFrames.insertByOrder(object, kKwpOrderAppend);
  object->m_pAnchorLine = line;
  d->m_selFrames.append(object);
  RecordingPainter anchorPainter;
  page1()->drawAnchorIcon(&d->m_view, &anchorPainter, &d->m_viewport);
  EXPECT_EQ(anchorPainter.calls, (Lines{"image 600,3600,610,3611"}));
  // Not while the document hides it.
  d->m_flags[1] |= 0x08;
  RecordingPainter hidden;
  page1()->drawAnchorIcon(&d->m_view, &hidden, &d->m_viewport);
  EXPECT_TRUE(hidden.calls.empty());
  d->m_flags[1] &= static_cast<uint8_t>(~0x08);
  d->m_selFrames.remove(object);
}

class KwpVisiblePagesTest : public KwpPaintTestBase {
 protected:
  void SetUp() override {
    KwpPaintTestBase::SetUp();
    for (int i = 2; i <= 4; ++i) {
      KwpPage* p = new KwpPage(nullptr);
      doc()->m_pages.insertAfter(i - 1, p, true);
    }
    // Small pages stacked with a gap, one twip per pixel.
    for (int i = 1; i <= 4; ++i) {
      KwpPage* p = doc()->m_pages.getAt(i);
      p->m_size.width = 100;
      p->m_size.height = 50;
      fake().origins[i] = KrPoint(10, (i - 1) * 60);
    }
    doc()->m_nBackgroundColour = 0x00EEEEEE;
  }
  Lines fills(const RecordingPainter& p) {
    Lines out;
    for (const std::string& c : p.calls) {
      if (c.rfind("fill", 0) == 0) out.push_back(c);
    }
    return out;
  }
};

TEST_F(KwpVisiblePagesTest, PaintsOnlyTheViewsVisiblePages) {
  fake().firstVisible = 2;
  fake().lastVisible = 3;
  RecordingPainter painter;
  uint8_t state = 0;
  doc()->paintVisiblePages(&state, &painter);
  // Each page: its screen background, then the page painter's own fill.
  EXPECT_EQ(fills(painter), (Lines{"fill 10,60,110,110 #EEEEEE", "fill 10,60,110,110 #EEEEEE",
                                   "fill 10,120,110,170 #EEEEEE", "fill 10,120,110,170 #EEEEEE"}));
  EXPECT_EQ(state, 0);
  EXPECT_EQ(doc()->m_bRedrawOff, 0);
  EXPECT_EQ(doc()->m_nOpenMemos, -1);
}

TEST_F(KwpVisiblePagesTest, RangeIsClampedToThePages) {
  fake().firstVisible = -5;
  fake().lastVisible = 99;
  RecordingPainter painter;
  doc()->paintVisiblePages(nullptr, &painter);
  EXPECT_EQ(fills(painter).size(), 8u);
  fake().firstVisible = 3;
  fake().lastVisible = 2;
  RecordingPainter none;
  doc()->paintVisiblePages(nullptr, &none);
  EXPECT_TRUE(none.calls.empty());
}

TEST_F(KwpVisiblePagesTest, DirtyRegionLimitsTheBackground) {
  fake().firstVisible = 1;
  fake().lastVisible = 1;
  doc()->m_dirty = KrRect(0, 0, 60, 200);  // the left half of page 1
  doc()->m_state[2] |= 0x02;
  RecordingPainter painter;
  doc()->paintVisiblePages(nullptr, &painter);
  ASSERT_FALSE(painter.calls.empty());
  EXPECT_EQ(painter.calls.front(), "fill 10,0,60,50 #EEEEEE");
}

TEST_F(KwpVisiblePagesTest, SlidesNotLoadedYetShowLoadingPlaceholders) {
  doc()->m_nViewKind = 3;
  doc()->m_pages.resize(6);  // slides 5 and 6 are still to come
  fake().firstVisible = 4;
  fake().lastVisible = 6;
  fake().slideRects[5] = KrRect(0, 300, 100, 350);
  fake().slideRects[6] = KrRect(0, 360, 100, 410);
  RecordingPainter painter;
  uint8_t state = 0;
  doc()->m_view.repaintPending[0] = doc()->m_view.repaintPending[1] = 0;
  doc()->paintVisiblePages(&state, &painter);
  EXPECT_EQ(state, 2) << "incomplete: the viewer paints again";
  EXPECT_EQ(doc()->m_view.repaintPending[0], 1) << "and the view is marked for it";
  int loading = 0;
  for (const std::string& c : painter.calls) {
    if (c.find("\"Loading...\"") != std::string::npos) ++loading;
  }
  EXPECT_EQ(loading, 2);
  EXPECT_NE(
      std::find(painter.calls.begin(), painter.calls.end(), "fillrgb 0,300,100,350 rgb FFFFFF"),
      painter.calls.end());
  // The placeholder shadow: along the right edge and the bottom edge.
  EXPECT_NE(
      std::find(painter.calls.begin(), painter.calls.end(), "fillrgb 100,303,103,353 rgb 4B4B4B"),
      painter.calls.end());
}

TEST_F(KwpVisiblePagesTest, BackgroundFillFollowsScreenAndClips) {
  KwpDoc* d = doc();
  RecordingPainter above;
  d->fillPageBackground(&above, 0, -200, 100, -1, 0);
  EXPECT_TRUE(above.calls.empty());
  RecordingPainter below;
  d->fillPageBackground(&below, 0, 601, 100, 700, 0);
  EXPECT_TRUE(below.calls.empty());
  RecordingPainter clamped;
  d->fillPageBackground(&clamped, 0, -50, 100, 900, 0);
  EXPECT_EQ(clamped.calls, (Lines{"fill 0,0,100,600 #000000"}));
  // Both clips sharing left and right: the second does not repeat the first.
  d->m_state[1] |= 0x80;
  d->m_state[2] |= 0x01;
  d->m_clip1 = KrRect(0, 100, 100, 200);
  d->m_clip2 = KrRect(0, 50, 100, 150);
  RecordingPainter both;
  d->fillPageBackground(&both, 0, 0, 100, 600, 0);
  EXPECT_EQ(both.calls, (Lines{"fill 0,100,100,200 #000000", "fill 0,50,100,100 #000000"}));
}

TEST_F(KwpVisiblePagesTest, PenAndEraserModes) {
  KwpDoc* d = doc();
  d->m_pen.mode = 9;
  EXPECT_TRUE(d->isEraserMode());  // the stand-in view is in mode 0
  EXPECT_FALSE(d->isPenActive());
}

// An edit lifts the editing lock; the body's guide then came on every page
// painted, the printed and exported ones too. A page painted for output
// has none. The host's text-box guide switch governs text boxes alone: the
// body column, notes, headers and footers keep their guides without it.
TEST_F(KwpPaintTest, PagesPaintedForOutputOrWithoutTheHostsGuidesHaveNoGuides) {
  KwpDoc* d = doc();
  named("body", kKwpFrameBody, *page1()->bodyRing(), KrRect(90, 90, 100, 100));
  d->m_flags[1] &= ~0x08;
  KwpEnvState* env = KwpEnvState::current();
  ASSERT_NE(env, nullptr);
  env->m_nOutputMode = 1;
  RecordingPainter output;
  page1()->draw(&d->m_view, &output, &d->m_viewport, true, false, false, false);
  env->m_nOutputMode = 0;
  EXPECT_TRUE(guides(output).empty());

  struct Case {
    uint8_t type;
    bool textBoxGuides;  // the host's switch
    const char* pen;     // the guide drawn, or null for none
  } cases[] = {
      {kKwpFrameBody, true, "pen 1/1/D2D2D2"},     {kKwpFrameBody, false, "pen 1/1/D2D2D2"},
      {kKwpFrameTextBox, true, "pen 2/1/D2D2D2"},  {kKwpFrameTextBox, false, nullptr},
      {kKwpFrameNotes, true, "pen 1/1/FFDFDF"},    {kKwpFrameNotes, false, "pen 1/1/FFDFDF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << int(c.type) << " switch " << c.textBoxGuides);
    KwpFrame* f = placed(c.type, page1(), KrRect(200, 200, 300, 300));
    if (c.textBoxGuides) {
      d->m_docOptions |= 0x10;
    } else {
      d->m_docOptions &= ~0x10;
    }
    RecordingPainter painter;
    f->drawGuide(&painter, KrRect(200, 200, 300, 300));
    if (c.pen == nullptr) {
      EXPECT_TRUE(painter.calls.empty());
    } else {
      EXPECT_EQ(painter.calls, (Lines{std::string("frame 200,200,300,300 ") + c.pen}));
    }
    // The lock takes every guide away.
    d->m_flags[1] |= 0x08;
    RecordingPainter locked;
    f->drawGuide(&locked, KrRect(200, 200, 300, 300));
    EXPECT_TRUE(locked.calls.empty());
    d->m_flags[1] &= ~0x08;
    delete f;
  }
}

}  // namespace
