// Ink content: pen settings by mode (widths, highlighter alpha, contrast
// greys), clip handling on the drawing target, lasso and eraser regions and
// their hit marks, stroke copies into ink frames, and bounded strokes.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "kwp/records/KrViewport.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/base/KwpPaintViewport_p.h"
#include "kwp/view/KwpInkContent.h"
#include "tests/kwp/KwpModelFixture.h"

namespace {

using KwpInkContentTest = KwpModelTest;

TEST_F(KwpInkContentTest, SettingsFollowTheMode) {
  KwpInkContent ink;
  EXPECT_EQ(ink.m_nWidth, 1);
  EXPECT_EQ(ink.m_nMode, KwpInkContent::kPen);
  EXPECT_EQ(ink.m_nCurrentPoint, -1);
  ink.setWidth(5);
  EXPECT_EQ(ink.m_nWidth, 16);
  ink.setWidth(40);
  EXPECT_EQ(ink.m_nWidth, 40);
  ink.setColorRef(0x00332211);
  EXPECT_EQ(ink.m_nRed, 0x11);
  EXPECT_EQ(ink.m_nGreen, 0x22);
  EXPECT_EQ(ink.m_nBlue, 0x33);
  EXPECT_EQ(ink.m_nAlpha, 255);
  // The highlighter stores alpha 128 through every colour setter, and
  // switching to it re-applies the colour so.
  ink.setActive(true);
  ink.setMode(KwpInkContent::kHighlighter);
  EXPECT_EQ(ink.m_nAlpha, 128);
  EXPECT_EQ(ink.m_pen.m_nAlpha, 128);
  ink.setColor(1, 2, 3, 255);
  EXPECT_EQ(ink.m_nAlpha, 128);
  ink.setColorRef(0x00FFFFFF);
  EXPECT_EQ(ink.m_nAlpha, 128);
  ink.setColorRGBA(1, 2, 3, 200);  // the raw setter keeps what it is given
  EXPECT_EQ(ink.m_nAlpha, 200);
  // The highlighter pen takes the content's colour, alpha and zoom; the
  // pencil its colour at full strength when the content ignores its alpha.
  EXPECT_EQ(ink.m_pen.m_nRed, 1);
  EXPECT_EQ(ink.m_pen.m_nBlue, 3);
  EXPECT_EQ(ink.m_pen.m_nAlpha, 200);
  EXPECT_EQ(ink.m_pen.m_nZoom, ink.m_nZoom * 100) << "the pen's zoom is in 1/100 %";
  ink.setMode(KwpInkContent::kPencil);
  ink.setColorRGBA(9, 8, 7, 100);
  EXPECT_EQ(ink.m_pen.m_nRed, 9);
  EXPECT_EQ(ink.m_pen.m_nBlue, 7);
  EXPECT_EQ(ink.m_pen.m_nAlpha, ink.m_bUseOwnAlpha == 1 ? 100 : 255);
  EXPECT_EQ(ink.m_pen.m_nCap, 2);
  // Lasso and eraser pens: their own colours, width 10, round line ends.
  ink.setMode(KwpInkContent::kLasso);
  EXPECT_EQ(ink.m_pen.m_nRed, 40);
  EXPECT_EQ(ink.m_pen.m_nBlue, 206);
  EXPECT_EQ(ink.m_pen.m_nAlpha, 255);
  EXPECT_EQ(ink.m_pen.m_nCap, 2);
  EXPECT_EQ(ink.m_pen.m_nJoin, 3);
  EXPECT_FALSE(ink.m_nFlags & KwpInkContent::kRegionMode);
  ink.setMode(KwpInkContent::kEraser);
  EXPECT_EQ(ink.m_pen.m_nRed, 208);
  EXPECT_TRUE(ink.m_nFlags & KwpInkContent::kRegionMode) << "the eraser works by region";
}

TEST_F(KwpInkContentTest, ContrastGreyShowsOnTheStrokeColour) {
  struct Case {
    uint32_t color;
    uint8_t grey;
  } cases[] = {{0x00FFFFFF, 50}, {0x00000000, 200}, {0x000000FF, 200}, {0x0000FF00, 50},
               {0x00828282, 50}, {0x00818181, 200}};  // each term truncated: 130 is light, 129 dark
  for (const Case& c : cases) {
    KwpInkContent ink;
    ink.setColorRef(c.color);
    ink.setContrastColor();
    EXPECT_EQ(ink.m_nRed, c.grey) << std::hex << c.color;
    EXPECT_EQ(ink.m_nGreen, c.grey);
    EXPECT_EQ(ink.m_nBlue, c.grey);
  }
}

TEST_F(KwpInkContentTest, ClipNeedsATargetAndIsGivenBack) {
  KwpInkContent ink;
  KrRect r(10, 10, 50, 50);
  EXPECT_FALSE(ink.setClipRect(&r));
  KrDib dib;
  ASSERT_NE(dib.create(100, 100, 16), 0);
  KrPainter painter;
  ASSERT_TRUE(painter.begin(&dib));
  const KrRect before = painter.getClipRect();
  ink.setTarget(&painter);
  ASSERT_TRUE(ink.setClipRect(&r));
  ink.applyClip(true);
  EXPECT_EQ(painter.getClipRect(), r);
  ink.applyClip(false);
  EXPECT_EQ(painter.getClipRect(), before);
  EXPECT_TRUE(ink.setClipRect(nullptr));
  EXPECT_FALSE(ink.m_nFlags & KwpInkContent::kClipSet);
  ink.endDraw();
  EXPECT_EQ(ink.target(), nullptr);
}

TEST_F(KwpInkContentTest, LassoRegionHitsInsideAndIsDroppedWithRegionMode) {
  KwpInkContent ink;
  KrDib dib;
  ASSERT_NE(dib.create(200, 200, 16), 0);
  KrPainter painter;
  ASSERT_TRUE(painter.begin(&dib));
  ink.setMode(KwpInkContent::kLasso);
  ASSERT_TRUE(ink.beginDraw(&painter, 100));
  // An L-shaped lasso: the notch is outside.
  const std::vector<std::pair<int32_t, int32_t>> lasso = {
      {10, 10}, {100, 10}, {100, 50}, {50, 50}, {50, 100}, {10, 100}};
  ASSERT_TRUE(ink.beginStroke(lasso[0].first, lasso[0].second, 0, 255));
  for (size_t i = 1; i < lasso.size(); ++i) {
    ASSERT_TRUE(ink.addPoint(lasso[i].first, lasso[i].second, 10 * uint32_t(i), 255));
  }
  ASSERT_TRUE(ink.endStroke(10, 100, 70, 255));
  EXPECT_EQ(ink.m_nCurrentPoint, -1) << "the stroke is over";
  EXPECT_TRUE(ink.m_nFlags & KwpInkContent::kRegionMode) << "a lasso keeps its region";
  EXPECT_EQ(ink.m_rawPoints.back().x, 10.0f) << "closed through its first point";
  EXPECT_EQ(ink.m_rawPoints.back().y, 10.0f);
  ink.setRegionMode(false);
  ASSERT_EQ(ink.updateRegion(nullptr, 0), 1);
  ASSERT_NE(ink.m_pRegion, nullptr);
  EXPECT_EQ(ink.getRegion(), nullptr) << "nothing hit yet, and region mode is off";
  EXPECT_TRUE(ink.hitTest(30, 30));
  EXPECT_TRUE(ink.hitTest(90, 20));
  EXPECT_FALSE(ink.hitTest(80, 80)) << "the notch";
  EXPECT_FALSE(ink.hitTest(150, 30));
  ink.markHit();
  EXPECT_TRUE(ink.isHit());
  ink.setRegionMode(true);
  EXPECT_EQ(ink.getRegion(), ink.m_pRegion);
  ink.setRegionMode(false);
  ink.endDraw();
  EXPECT_FALSE(ink.isHit());
  EXPECT_EQ(ink.m_pRegion, nullptr);
  EXPECT_EQ(ink.m_pOutline, nullptr);
  // The outline was drawn into the target in the lasso colour.
  const uint8_t* row = dib.bits() + 10 * ((200 * 2 + 3) & ~3);
  const uint16_t px = static_cast<uint16_t>(row[50 * 2] | (row[50 * 2 + 1] << 8));
  EXPECT_EQ(px, ((40 >> 3) << 11) | ((130 >> 2) << 5) | (206 >> 3));
}

// A region is its polygon under the non-zero rule: where an outline
// crosses itself (a star drawn in one stroke) the middle is inside.
TEST_F(KwpInkContentTest, RegionsFillTheirPolygonsByWinding) {
  const KwpInkPoint star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
  PenRegion region;
  ASSERT_TRUE(region.set(star, 5, KrRect()));
  EXPECT_TRUE(region.hitTest(50, 50));
  EXPECT_EQ(region.hitIndex(), 0);
  EXPECT_TRUE(region.hitTest(50, 10));
  EXPECT_FALSE(region.hitTest(5, 80));
  ASSERT_NE(region.getBoundsOrNull(), nullptr);
  // Limited to a rectangle (edges included), and grown by another polygon.
  ASSERT_TRUE(region.set(star, 5, KrRect(0, 0, 49, 99)));
  EXPECT_FALSE(region.hitTest(60, 50));
  const KwpInkPoint box[] = {{200, 200}, {210, 200}, {210, 210}, {200, 210}};
  EXPECT_TRUE(region.add(box, 4, KrRect()));
  EXPECT_TRUE(region.hitTest(205, 205));
  EXPECT_TRUE(region.hitTest(40, 50));
  PenRegion other;
  EXPECT_FALSE(other.set(box, 2, KrRect())) << "fewer than three points";
  EXPECT_EQ(other.getBoundsOrNull(), nullptr);
  EXPECT_FALSE(region.intersects(other));
  ASSERT_TRUE(other.set(box, 4, KrRect()));
  EXPECT_TRUE(region.intersects(other));
}

TEST_F(KwpInkContentTest, EraserRegionTakesItsBoundsAndOtherModesBuildNone) {
  KwpInkContent ink;
  ink.setMode(KwpInkContent::kEraser);
  const KwpInkPoint pts[] = {{0.4f, 0.6f}, {20.5f, 0}, {20, 30.4f}, {0, 30}};
  ASSERT_EQ(ink.updateRegion(pts, 4), 1);
  EXPECT_EQ(ink.m_outlineBounds[0], 0);
  EXPECT_EQ(ink.m_outlineBounds[2], 21);
  EXPECT_EQ(ink.m_outlineBounds[3], 30);
  EXPECT_TRUE(ink.hitTest(10, 10));
  EXPECT_FALSE(ink.hitTest(25, 10));
  EXPECT_EQ(ink.updateRegion(pts, 2), 0) << "two points make no region";
  KwpInkContent pen;
  EXPECT_FALSE(pen.buildOutline(pts, 4));
  EXPECT_EQ(pen.updateRegion(pts, 4), 0);
  EXPECT_EQ(pen.m_pOutline, nullptr);
}

// With a target the eraser's points become the outline of the stroke its
// pen draws: the region covers the pen's width around the line, and the
// target draws plainly again afterwards; a highlighter stroke ends in the
// copy mode.
TEST_F(KwpInkContentTest, EraserStrokesTakeThePenWidthOnATarget) {
  KwpInkContent ink;
  KrDib dib;
  ASSERT_NE(dib.create(200, 200, 16), 0);
  KrPainter painter;
  ASSERT_TRUE(painter.begin(&dib));
  KrPen wide(1, 20, 0, 0, 0);
  KrPen* old = painter.selectPen(&wide);
  painter.m_nMixMode = 9;
  ink.setTarget(&painter);
  ink.setMode(KwpInkContent::kEraser);
  const KwpInkPoint line[] = {{20, 100}, {120, 100}, {180, 100}};
  ASSERT_EQ(ink.updateRegion(line, 3), 1);
  EXPECT_EQ(painter.m_nMixMode, 9) << "the outline's raster mode is given back";
  EXPECT_EQ(ink.m_outlineBounds[0], 10);
  EXPECT_EQ(ink.m_outlineBounds[1], 90);
  EXPECT_EQ(ink.m_outlineBounds[2], 190);
  EXPECT_EQ(ink.m_outlineBounds[3], 110);
  ink.setRegionMode(true);
  ASSERT_NE(ink.m_pRegion, nullptr);
  EXPECT_TRUE(ink.m_pRegion->hitTest(100, 106)) << "within half the pen's width";
  EXPECT_FALSE(ink.m_pRegion->hitTest(100, 115));
  ink.endDraw();
  KwpInkContent marker;
  marker.setTarget(&painter);
  marker.setMode(KwpInkContent::kHighlighter);
  painter.m_nMixMode = 9;
  marker.endDraw();
  EXPECT_EQ(painter.m_nMixMode, 13);
  painter.selectPen(old);
}

TEST_F(KwpInkContentTest, StrokesAreCopiedIntoInkFramesAndCloned) {
  KwpInkContent drawn;
  drawn.setMode(KwpInkContent::kHighlighter);
  drawn.setColorRef(0x000000FF);
  drawn.setWidth(64);
  drawn.m_strokeParams[2] = 7;
  // A finished stroke's points with their times and pressures.
  for (int i = 0; i < 5; ++i) {
    drawn.m_rawPoints.push_back({i * 10.0f, i * 5.0f});
    drawn.m_times.push_back(static_cast<uint32_t>(i));
    drawn.m_widths.push_back(200);
  }
  // A lasso content takes nothing (and succeeds).
  KwpInkContent lasso;
  lasso.setMode(KwpInkContent::kLasso);
  EXPECT_TRUE(lasso.copyFrom(drawn, false));
  EXPECT_TRUE(lasso.m_pointBuffer.empty());
  // The frame's content: created by the frame, filled from the stroke,
  // deep-copied with the frame.
  KwpFrame* frame = makeFrame(kKwpFrameInk);
  auto* content = static_cast<KwpInkContent*>(frame->content());
  ASSERT_NE(content, nullptr);
  ASSERT_TRUE(content->copyFrom(drawn, false));
  EXPECT_EQ(content->m_pointBuffer.size(), 5u);
  EXPECT_EQ(content->m_pointBuffer[4].x, 40.0f);
  EXPECT_EQ(content->m_nMode, KwpInkContent::kHighlighter);
  EXPECT_EQ(content->m_nAlpha, 128);
  EXPECT_EQ(content->m_nWidth, 64);
  EXPECT_EQ(content->m_strokeParams[2], 7);
  EXPECT_EQ(content->m_times.size(), 5u);
  KwpInkContent* copy = content->clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_pointBuffer.size(), 5u);
  EXPECT_NE(copy->m_pointBuffer.data(), content->m_pointBuffer.data());
  delete copy;
  // Drawing ends: the working object is cleared, with or without target.
  drawn.endDraw();
  EXPECT_TRUE(drawn.m_rawPoints.empty());
  EXPECT_EQ(drawn.m_nMode, KwpInkContent::kPen);
  EXPECT_EQ(drawn.m_nCurrentPoint, -1);
  delete frame;
}


uint16_t pixelAt(const KrDib& dib, int32_t x, int32_t y) {
  const uint8_t* row = dib.bits() + static_cast<size_t>(dib.bytesPerLine(32)) * y;
  return reinterpret_cast<const uint16_t*>(row)[x];
}

// Stored strokes draw into their frame: scaled from the recorded size,
// smoothed, in the pen's colour; a highlighter that crosses itself is
// composited once, not darker where it crosses.
TEST_F(KwpInkContentTest, StoredStrokesDrawScaledIntoTheirFrame) {
  KrDib dib;
  ASSERT_NE(dib.create(300, 200, 16), 0);
  dib.fill(0xFFFFFF, 255);
  KrPainter painter;
  ASSERT_TRUE(painter.begin(&dib));
  KrViewport viewport;  // 1440 dpi at 100 %: one twip a pixel
  viewport.dpiX = viewport.dpiY = 1440;
  const uint16_t white = pixelAt(dib, 0, 0);

  KwpInkContent empty;
  EXPECT_FALSE(empty.drawStroke(&painter, KrRect(0, 0, 100, 100), &viewport, false));
  EXPECT_FALSE(empty.drawStroke(nullptr, KrRect(0, 0, 100, 100), &viewport, false));

  KwpInkContent ink;
  ink.setColorRef(0x000000FF);  // red
  ink.setWidth(16);
  ink.setStoredSize(100, 100);
  for (int i = 0; i <= 10; ++i) ink.m_pointBuffer.push_back({i * 10.0f, 50.0f});
  // Recorded 100 wide, drawn 200 wide from x 20: the line runs to x 220.
  ASSERT_TRUE(ink.drawStroke(&painter, KrRect(20, 20, 220, 120), &viewport, false));
  EXPECT_NE(pixelAt(dib, 120, 70), white);
  EXPECT_NE(pixelAt(dib, 200, 70), white);
  EXPECT_EQ(pixelAt(dib, 120, 30), white);
  EXPECT_EQ(pixelAt(dib, 260, 70), white);

  // Pencil (nib texture) and highlighter (ink texture) pens stroke too.
  for (uint8_t mode : {KwpInkContent::kPencil, KwpInkContent::kHighlighter}) {
    dib.fill(0xFFFFFF, 255);
    ink.setMode(mode);
    ink.setColorRef(0x00FF0000);
    ASSERT_TRUE(ink.drawStroke(&painter, KrRect(20, 20, 220, 120), &viewport, false));
    EXPECT_NE(pixelAt(dib, 120, 70), white) << "mode " << int(mode);
  }

  // A highlighter loop through one point: the crossing is no darker than
  // the rest of the stroke.
  dib.fill(0xFFFFFF, 255);
  KwpInkContent hl;
  hl.setMode(KwpInkContent::kHighlighter);
  hl.setColorRef(0x0000FFFF);  // yellow at alpha 128
  hl.setWidth(16);
  const float loop[][2] = {{0, 50}, {40, 50}, {80, 50}, {100, 70}, {80, 90},
                           {60, 70}, {60, 30}, {60, 10}};
  for (const auto& p : loop) hl.m_pointBuffer.push_back({p[0], p[1]});
  KwpFrame* frame = makeFrame(kKwpFrameInk);
  auto* content = static_cast<KwpInkContent*>(frame->content());
  ASSERT_TRUE(content->copyFrom(hl, true));
  frame->m_rect = KrRect(0, 0, 100, 100);
  KwpNeighbours plain;
  KwpPaintViewportScope scope(&viewport);
  plain.inkDraw(frame, nullptr, &painter, nullptr, 0);
  EXPECT_NE(pixelAt(dib, 20, 50), white);
  EXPECT_EQ(pixelAt(dib, 60, 50), pixelAt(dib, 20, 50));
  delete frame;
}

}  // namespace
