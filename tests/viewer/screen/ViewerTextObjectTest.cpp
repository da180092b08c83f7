// The text-object painter of record pages: font set-up (default and
// superscript sizes), the drawn text and its marks, mark rectangles per run
// and per rotation, decoration continuation across runs, recorded character
// boxes and the layout-only pass. Runs with the machine's fonts loaded and a
// recording painter that notes fills and lines.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/services/KrUnits.h"
#include "font/FontTestFixture.h"
#include "font/KrFontContext.h"
#include "font/KrThaiText.h"
#include "kwp/records/KrRecordView.h"
#include "viewer/state/KrDocView.h"
#include "kwp/records/KrRunList.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/screen/cache/ViewerProperties.h"
#include "viewer/screen/records/ViewerTextObject.h"

namespace {

struct Fill {
  KrRect rect;
  uint32_t colour;
};
struct Line {
  int32_t x1, y1, x2, y2;
};

// Each override notes its arguments and then calls the base method, so the pixels still reach the
// image and inked() stays meaningful beside the records. The records only grow: a test that paints
// twice either clears them or counts over both passes.
class RecordingPainter : public KrPainter {
 public:
  void fillSolidRect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t color) override {
    fills.push_back(Fill{KrRect(l, t, r, b), color});
    KrPainter::fillSolidRect(l, t, r, b, color);
  }
  // Only the number of calls is kept, neither the points nor a colour.
  bool fillPolygon(const KrPoint* points, uint32_t count) override {
    ++polygons;
    return KrPainter::fillPolygon(points, count);
  }
  void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    lines.push_back(Line{x1, y1, x2, y2});
    KrPainter::drawLine(x1, y1, x2, y2);
  }
  int count(uint32_t colour) const {
    int n = 0;
    for (const Fill& f : fills) n += f.colour == colour;
    return n;
  }
  std::vector<Fill> fills;
  std::vector<Line> lines;
  int polygons = 0;
};

// Differs from 0xBEBEBE, the colour counted for the other hits, so count() can tell the two kinds
// of fill apart.
constexpr uint32_t kHitColour = 0x00FF00;

class TextObjectPainter : public FontEngineFixture {
 protected:
  void SetUp() override {
    FontEngineFixture::SetUp();
    // The text zoom settings are reached through a free function, not held by the fixture, so they
    // are put back here; a bMarkAllHits set by one test would otherwise reach the next.
    ViewerResetProperties();
    *ViewerGetTextZoomSettings() = ViewerTextZoomSettings{};
    ViewerGetTextZoomSettings()->nCurrentHitColour = kHitColour;
    document = std::make_unique<KrRecordView>();
    KrFontEntry plain = KrFontEntry::plainText();
    plain.size = 400;  // 20 points
    // The tests name fonts by number, so the positions are pinned here: 0 plain, 1 underlined, 2
    // superscript. Index 9, used later, lies beyond the table.
    ASSERT_EQ(document->findOrAddFont(plain), 0);
    KrFontEntry underlined = plain;
    underlined.underlineStrike = 0x01;
    ASSERT_EQ(document->findOrAddFont(underlined), 1);
    KrFontEntry superscript = plain;
    superscript.lastByte = 1;
    ASSERT_EQ(document->findOrAddFont(superscript), 2);
    view = std::make_unique<KrDocView>();
    view->m_pPageDocument = document.get();
    // At 96 dpi and a zoom of 10000, 1440 twips make 96 pixels, or 15 twips a pixel. The 3000 twip
    // wide line is thus 200 pixels wide and fits the 400 pixel image.
    view->m_nResX = view->m_nResY = 96;
    view->m_nZoom = 10000;
    m_dib = std::make_unique<KrDib>();
    ASSERT_EQ(m_dib->create(400, 200, 16), 1);
    clear();
    painter = std::make_unique<RecordingPainter>();
    ASSERT_TRUE(painter->begin(m_dib.get()));
  }
  void TearDown() override {
    // The painter goes first, while the image it began on still exists, and the view goes before
    // the document that it points to without owning.
    painter.reset();
    object.reset();
    view.reset();
    document.reset();
    FontEngineFixture::TearDown();
  }
  // A line at (x, y) twips (y the bottom), 3000 x 400 twips, one run per text.
  KrRunList* line(std::initializer_list<std::pair<const char16_t*, uint16_t>> runs) {
    // Replaces the object of the previous call, so a pointer returned earlier must not be used
    // after a new call.
    object = std::make_unique<KrRunList>();
    object->x = 150;
    object->y = 1200;
    object->w = 3000;
    object->h = 400;
    for (const auto& r : runs) {
      KrTextRun* run = object->appendRun();
      std::vector<uint16_t> units;
      // Copies up to the terminating zero. An empty text gives no units, and setUnits must accept
      // that as well.
      for (const char16_t* p = r.first; *p; ++p) units.push_back(*p);
      EXPECT_TRUE(run->setUnits(units.data(), static_cast<int32_t>(units.size())));
      run->fontIndex = r.second;
    }
    return object.get();
  }
  // Appends one mark per character from the start of the run: 2 for the current hit, 1 for another
  // hit, 0 for none. A list shorter than the text is allowed; CollectRunMarks fills up the rest.
  void mark(int32_t run, std::initializer_list<uint8_t> marks) {
    KrTextRun* e = object->runAt(run);
    for (uint8_t m : marks) e->marks.append(m);
  }

  std::unique_ptr<KrRecordView> document;
  std::unique_ptr<KrDocView> view;
  std::unique_ptr<RecordingPainter> painter;
  std::unique_ptr<KrRunList> object;
};

TEST_F(TextObjectPainter, EmptyRunsDrawNothingAndRecordNoBoxes) {
  // The second run uses the underlined font, so this also shows that an empty run leaves no
  // underline.
  KrRunList* o = line({{u"", 0}, {u"", 1}});
  PaintTextObject(view.get(), painter.get(), o, KrPoint(0, 0), 1);
  EXPECT_EQ(inked(), 0);
  EXPECT_TRUE(painter->fills.empty());
  EXPECT_EQ(o->runAt(0)->charBoxes.count(), 0u);
}

TEST_F(TextObjectPainter, FontSizesOfDefaultAndSuperscriptRuns) {
  KrRunList* o = line({{u"Ab", 0}});
  KrFontContext ctx;
  KrFontContext* previous = nullptr;
  ViewerRunMetrics m{};
  // A run whose index is beyond the table: the 12-point default.
  SetupRunFont(view.get(), painter.get(), o, o->runAt(0), nullptr, &ctx, &previous, &m, 0);
  EXPECT_EQ(m.size, 16);  // 240 twips at 96 dpi
  SetupRunFont(view.get(), painter.get(), o, o->runAt(0), document->fontAt(0), &ctx, &previous, &m,
               0);
  // 400 twips x 96 / 1440 = 26.67, rounded to 27.
  EXPECT_EQ(m.size, 27);  // 20 points
  const int32_t fullHeight = m.height;
  SetupRunFont(view.get(), painter.get(), o, o->runAt(0), document->fontAt(2), &ctx, &previous, &m,
               0);
  // Half of 400 twips is 200, and 200 x 96 / 1440 = 13.33, rounded to 13.
  EXPECT_EQ(m.size, 13);  // a superscript 20-point record is drawn at 10 points
  EXPECT_LT(m.height, fullHeight);
  EXPECT_GT(m.ascent, 0);
  // ctx is a local that ends with this test, while the painter lives on until TearDown, so the
  // font handed back through previous is selected before painting goes on.
  painter->selectFont(previous);
  // Painting a run with a missing font still draws (in the default font).
  KrRunList* missing = line({{u"Wide", 9}});
  PaintTextObject(view.get(), painter.get(), missing, KrPoint(0, 0), 0);
  EXPECT_GT(inked(), 0);
}

TEST_F(TextObjectPainter, FinalNoBreakSpaceOfTheLastRunIsNotDrawnNorBoxed) {
  KrRunList* o = line({{u"a\u00A0", 0}, {u"bc\u00A0", 0}});
  KrTypedArray<uint16_t> visible;
  CollectRunMarks(o, 0, &visible, nullptr, nullptr);
  EXPECT_EQ(visible.count(), 2u) << "an earlier run keeps its no-break space";
  // The same array is passed again. Run 1 has three units and loses its last, so a count of 2, not
  // 4, shows that the array is refilled and not appended to.
  CollectRunMarks(o, 1, &visible, nullptr, nullptr);
  EXPECT_EQ(visible.count(), 2u);
  PaintTextObject(view.get(), painter.get(), o, KrPoint(0, 0), 1);
  ASSERT_NE(o->runAt(1), nullptr);
  EXPECT_EQ(o->runAt(1)->charBoxes.count(), 2u);
  EXPECT_EQ(o->runAt(0)->charBoxes.count(), 2u);
  // Boxes run left to right and the run box spans the run (twips).
  const KrCharBox* b = o->runAt(1)->charBoxes.elementAt(0);
  EXPECT_LT(b[0].left, b[1].left);
  // Neighbouring boxes may overlap by one twip, which leaves room for rounding from pixels.
  EXPECT_LE(b[0].right, b[1].left + 1);
  const KrRect runBox = o->runAt(1)->box;
  // y is the bottom of the line, so the box reaches from y - h = 800 down to y = 1200.
  EXPECT_EQ(runBox.top, 1200 - 400);
  EXPECT_EQ(runBox.bottom, 1200);
  EXPECT_GT(runBox.right, runBox.left);
  EXPECT_EQ(o->runAt(0)->box.right, runBox.left);
}

TEST_F(TextObjectPainter, MarksShorterThanTheTextGrowAndGiveNoRanges) {
  KrRunList* o = line({{u"abcd", 0}});
  mark(0, {2, 2});
  KrTypedArray<ViewerMarkRange> hits, current;
  CollectRunMarks(o, 0, nullptr, &hits, &current);
  EXPECT_EQ(current.count(), 0u);
  EXPECT_EQ(o->runAt(0)->marks.count(), 4u);
  EXPECT_EQ(*o->runAt(0)->marks.elementAt(3), 0);
  // Ranges follow changes between the two kinds.
  *o->runAt(0)->marks.elementAt(2) = 1;
  // The marks are now 2, 2, 1, 0. That gives one current range 0 to 1 and one other range 2 to 2;
  // last is inclusive, so a single character has first equal to last.
  CollectRunMarks(o, 0, nullptr, &hits, &current);
  ASSERT_EQ(current.count(), 1u);
  EXPECT_EQ(current.elementAt(0)->first, 0);
  EXPECT_EQ(current.elementAt(0)->last, 1);
  ASSERT_EQ(hits.count(), 1u);
  EXPECT_EQ(hits.elementAt(0)->first, 2);
  EXPECT_EQ(hits.elementAt(0)->last, 2);
}

TEST_F(TextObjectPainter, CurrentHitAcrossTwoRunsIsFilledPerRun) {
  KrRunList* o = line({{u"abc", 0}, {u"def", 0}});
  mark(0, {0, 2, 2});
  mark(1, {2, 0, 0});
  PaintTextObject(view.get(), painter.get(), o, KrPoint(0, 0), 1);
  // The hit covers the last two characters of run 0 and the first of run 1. A fill never spans
  // runs, hence two fills for one hit.
  EXPECT_EQ(painter->count(kHitColour), 2);
  EXPECT_EQ(ViewerGetTextZoomSettings()->bHitStartSet, 1);
  EXPECT_LT(ViewerGetTextZoomSettings()->nHitStart[0], ViewerGetTextZoomSettings()->nHitEnd[0]);
}

TEST_F(TextObjectPainter, OtherHitsAreFilledOnlyWhenAllHitsAreMarked) {
  KrRunList* o = line({{u"find me", 0}});
  mark(0, {1, 1, 1, 1, 0, 0, 0});
  PaintTextObject(view.get(), painter.get(), o, KrPoint(0, 0), 0);
  EXPECT_EQ(painter->count(0xBEBEBE), 0);
  EXPECT_GT(inked(), 0) << "the marked characters are still drawn";
  ViewerGetTextZoomSettings()->bMarkAllHits = 1;
  PaintTextObject(view.get(), painter.get(), o, KrPoint(0, 0), 0);
  // The fills of the first pass are still in the record. The count is 1 only because that pass
  // added none in this colour.
  EXPECT_EQ(painter->count(0xBEBEBE), 1);
}

TEST_F(TextObjectPainter, RotatedObjectsFillMarksAsPolygons) {
  KrRunList* o = line({{u"turn", 0}});
  o->angle = 450;  // drawn at 90 degrees
  mark(0, {2, 2, 0, 0});
  PaintTextObject(view.get(), painter.get(), o, KrPoint(0, 0), 0);
  // A turned mark is no upright rectangle, so it goes through fillPolygon and leaves no solid fill
  // in the hit colour.
  EXPECT_EQ(painter->polygons, 1);
  EXPECT_EQ(painter->count(kHitColour), 0);
  EXPECT_GT(inked(), 0);
}

TEST_F(TextObjectPainter, UnderlinesOfConsecutiveRunsJoin) {
  KrRunList* o = line({{u"one", 1}, {u"two", 1}});
  PaintTextObject(view.get(), painter.get(), o, KrPoint(0, 0), 0);
  ASSERT_EQ(painter->lines.size(), 2u);
  EXPECT_EQ(painter->lines[1].x1, painter->lines[0].x2) << "the second run continues the line";
  EXPECT_EQ(painter->lines[0].y1, painter->lines[1].y1);
  // The view carries the end of the line from one run to the next, which is how the second
  // underline can start exactly where the first stopped.
  EXPECT_EQ(view->m_nUnderlineEndX, painter->lines[1].x2);
  // A run without decorations draws no line and ends the continuation.
  painter->lines.clear();
  line({{u"plain", 0}});
  // line() has replaced the object, so o is stale here and the new one is taken from the fixture.
  PaintTextObject(view.get(), painter.get(), object.get(), KrPoint(0, 0), 0);
  EXPECT_TRUE(painter->lines.empty());
  EXPECT_EQ(view->m_bDecorContinue, 0);
}

TEST_F(TextObjectPainter, LayoutOnlyStoresTwipsBoxesWithoutDrawing) {
  KrRunList* o = line({{u"xyz", 0}});
  KrTextRun* e = o->runAt(0);
  // The layout pass fills boxes that are already there and adds none, so the run gets one for each
  // of its three characters first.
  for (int i = 0; i < 3; ++i) e->charBoxes.append(KrCharBox{0, 0, 0, 0});
  LayoutTextObjectBoxes(view.get(), painter.get(), o, nullptr, KrPoint(0, 0), 0);
  EXPECT_EQ(inked(), 0);
  const KrCharBox* b = e->charBoxes.elementAt(0);
  EXPECT_GE(b[0].left, 140) << "boxes are in twips from the object's left";
  EXPECT_LT(b[0].left, b[2].left);
  EXPECT_GT(b[0].bottom, b[0].top);
  // Without boxes to fill nothing is stored.
  KrRunList* bare = line({{u"xyz", 0}});
  LayoutTextObjectBoxes(view.get(), painter.get(), bare, nullptr, KrPoint(0, 0), 0);
  EXPECT_EQ(bare->runAt(0)->charBoxes.count(), 0u);
}

TEST_F(TextObjectPainter, JustifiedSpacesTakeTheRemainderFirst) {
  // Four spaces and a box 10 pixels wider than the text: 2 pixels a space
  // and a remainder of 2, so the first two spaces widen by 3, the others by 2.
  KrRunList* o = line({{u"a b c d e", 0}});
  KrFontContext ctx;
  KrFontContext* previous = nullptr;
  ViewerRunMetrics m{};
  SetupRunFont(view.get(), painter.get(), o, o->runAt(0), document->fontAt(0), &ctx, &previous, &m,
               0);
  painter->selectFont(previous);
  KrString text;
  text.setUnicodeCodes(o->runAt(0)->units.elementAt(0), 9);
  const int32_t measured = KrLogToPixel(ThaiAwareTextWidth(&ctx, &text, 9), 96, 10000);
  ViewerCharRecord natural[9], justified[9];
  ViewerRunRecord runs[1];
  int32_t descent = 0;
  // With a width of 0 the spaces keep their natural size, which gives the base positions for the
  // comparison.
  o->w = 0;  // no width: nothing to justify
  ASSERT_TRUE(
      PlaceTextRuns(view.get(), painter.get(), o, KrPoint(0, 0), natural, &descent, runs, 0));
  o->w = KrPixelToLog(measured + 10, 96, 10000);
  // The width goes from pixels to twips and back. Were a pixel lost in rounding, the spare width
  // would not be 10 and the shifts below would not hold.
  ASSERT_EQ(KrLogToPixel(o->w, 96, 10000), measured + 10);
  ASSERT_TRUE(
      PlaceTextRuns(view.get(), painter.get(), o, KrPoint(0, 0), justified, &descent, runs, 0));
  // A character moves by the sum of the widened spaces before it, and a space itself moves only by
  // the earlier ones: b by 3, c by 6, d by 8, e by 10.
  const int32_t shifts[9] = {0, 0, 3, 3, 6, 6, 8, 8, 10};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(justified[i].x - natural[i].x, shifts[i]) << i;
}

TEST_F(TextObjectPainter, PlainLinesAndBadArgumentsAreSafe) {
  PaintTextObject(nullptr, painter.get(), nullptr, KrPoint(0, 0), 1);
  // line() has not been called in this test, so the object is null here as well as the painter.
  PaintTextObject(view.get(), nullptr, object.get(), KrPoint(0, 0), 1);
  KrRunList plain;  // painted with the defaults
  KrTextRun* run = plain.appendRun();
  const uint16_t text[] = {'O', 'k'};
  ASSERT_TRUE(run->setUnits(text, 2));
  plain.x = 150;
  plain.y = 1200;
  plain.w = 3000;
  plain.h = 400;
  PaintTextObject(view.get(), painter.get(), &plain, KrPoint(0, 0), 1);
  EXPECT_GT(inked(), 0);
}

}  // namespace
