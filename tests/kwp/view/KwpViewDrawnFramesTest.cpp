// The frames the drawing tools make from points: freeforms (straight and
// smoothed), arcs through three points, connectors glued to the shapes
// under their ends, shapes of a preset kind, text boxes and embedded
// objects; and the tools that collect their points click by click.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeGeometryData.h"
#include "kwp/model/frames/KrDrawShape.h"
#include "kwp/model/frames/KwpAngleArcShape.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpLineShape.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/layout/KwpWrap.h"
#include "kwp/layout/OleObjectRecord.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "kwp/view/KwpViewerScroll.h"
#include "tests/kwp/view/KwpFramePath.h"

// Points compare and print in the checks below (KrPoint has neither).
static bool operator==(const KrPoint& a, const KrPoint& b) { return a.x == b.x && a.y == b.y; }
static std::ostream& operator<<(std::ostream& o, const KrPoint& p) { return o << "(" << p.x << ", " << p.y << ")"; }

namespace {

class KwpViewDrawnFramesTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    doc()->init(0, -1, 1, 0, 1);
    page = doc()->getPageAt(1);
    ASSERT_NE(page, nullptr);
    KwpView& v = doc()->m_view;
    v.setResolution(96, 96);
    v.zoom = 10000;  // 15 twips a pixel
    KwpViewEnv::current() = KwpViewEnv();
  }
  void TearDown() override {
    KwpViewEnv::current() = KwpViewEnv();
    KwpDocTestBase::TearDown();
  }
  KwpView& view() { return doc()->m_view; }
  // A drawn box in the document's floating objects.
  KwpFrame* box(const KrRect& r) {
    const KrPoint corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    KwpFrame* f = view().createBoxShape(page, corners, 2, true);
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    return f;
  }
  // Screen points of a document point on the page.
  KrPoint screen(int32_t x, int32_t y) {
    KrPoint p(x, y);
    view().docToScreenPoint(page, &p);
    return p;
  }
  void click(KwpViewerScroll* scroll, const KrPoint& p) {
    view().onPointerDown(scroll, nullptr, 0, 0, p.x, p.y, 0, 0, 255);
    view().onPointerUp(scroll, nullptr, 0, p.x, p.y, 0, 255);
  }
  KwpPage* page = nullptr;
};

TEST(KwpViewSmoothChain, ABezierChainRunsThroughEveryPoint) {
  const KrPoint pts[] = {{0, 0}, {600, 600}, {1200, 0}, {1800, 600}};
  for (int32_t n = 3; n <= 4; ++n) {
    SCOPED_TRACE(n);
    const std::vector<KrPoint> chain = KwpView::smoothChain(pts, n);
    ASSERT_EQ(chain.size(), static_cast<size_t>(3 * (n - 1) + 1));
    // Every third point is a drawn point; the controls about an inner
    // point lie on one line through it (the curve does not kink there).
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(chain[3 * i], pts[i]) << i;
    for (int32_t i = 1; i < n - 1; ++i) {
      const KrPoint a = chain[3 * i - 1], p = chain[3 * i], b = chain[3 * i + 1];
      EXPECT_EQ(int64_t(p.x) - a.x, int64_t(b.x) - p.x);
      EXPECT_EQ(int64_t(p.y) - a.y, int64_t(b.y) - p.y);
    }
  }
  EXPECT_TRUE(KwpView::smoothChain(pts, 2).empty());
  EXPECT_TRUE(KwpView::smoothChain(nullptr, 3).empty());
}

// Freeforms: a text box whose shape is a custom path local to its box.
TEST_F(KwpViewDrawnFramesTest, FreeformsFollowTheirPointsAndStayNearThePage) {
  const KrPoint three[] = {{1000, 2000}, {1600, 1400}, {2200, 2000}};
  struct Case {
    const char* name;
    bool smooth, closed;
    size_t points;
    uint16_t run;
  };
  const Case cases[] = {
      {"straight", false, false, 3, kSegLineTo},
      {"smoothed", true, false, 7, kSegCurveTo},
      {"closed keeps its points", true, true, 3, kSegLineTo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<KwpFrame> f(view().createFreeform(page, three, 3, c.smooth, c.closed));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m_nType, kKwpFrameTextBox);
    EXPECT_EQ(f->getPage(), page);
    const auto* shape = dynamic_cast<KrShape*>(f->shapeFormat());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->presetNumber(), 100);
    const KwpFramePath path = KwpFramePathOf(f.get());
    const std::vector<uint16_t> commands = path.commands();
    ASSERT_EQ(path.points.size(), c.points);
    EXPECT_EQ(path.points.front(), KrPoint(three[0].x - f->m_rect.left, three[0].y - f->m_rect.top));
    EXPECT_EQ(path.points.back(), KrPoint(three[2].x - f->m_rect.left, three[2].y - f->m_rect.top));
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands[0], kSegMoveTo);
    EXPECT_EQ(commands[1], c.run);
    EXPECT_EQ(commands.back(), kSegEnd);
    EXPECT_EQ(commands[commands.size() - 2] == kSegClose, c.closed);
    // Open or closed, the path takes the document's line and fill
    // defaults (no fill).
    EXPECT_EQ(shape->m_fill.m_nType, doc()->m_drawDefaults.m_fill.m_nType);
    EXPECT_EQ(shape->m_line.m_nWidth, doc()->m_drawDefaults.m_line.m_nWidth);
    // The straight path's box is the points' bounds; the smoothed one's
    // includes its controls.
    if (!c.smooth || c.closed) EXPECT_EQ(f->m_rect, KrRect(1000, 1400, 2200, 2000));
  }
  // Defaults the document was given are what the next drawings take: a
  // freeform, a box and an arc.
  KwpDrawDefaults& defaults = doc()->m_drawDefaults;
  KrFillFormat blue(kFillSolid);
  blue.setColor(0xC08040);
  defaults.setFill(blue);
  defaults.m_line.m_crColor = 0x2020A0;
  defaults.m_line.m_nWidth = 40;
  const KrPoint arcPoints[] = {{1000, 2000}, {1600, 1400}, {2200, 2000}};
  std::unique_ptr<KwpFrame> withDefaults[] = {
      std::unique_ptr<KwpFrame>(view().createFreeform(page, three, 3, false, true)),
      std::unique_ptr<KwpFrame>(view().createBoxShape(page, three, 2, true)),
      std::unique_ptr<KwpFrame>(view().createArc(page, arcPoints, 3))};
  for (const auto& f : withDefaults) {
    ASSERT_NE(f, nullptr);
    const KrShapeFormat* format = f->getShapeFormat();
    ASSERT_NE(format, nullptr) << int(f->m_nType);
    EXPECT_EQ(format->m_fill.m_nType, kFillSolid) << int(f->m_nType);
    EXPECT_EQ(format->m_fill.m_crColor & 0xFFFFFFu, 0xC08040u) << int(f->m_nType);
    EXPECT_EQ(format->m_line.m_crColor, 0x2020A0u) << int(f->m_nType);
    EXPECT_EQ(format->m_line.m_nWidth, 40) << int(f->m_nType);
  }
  defaults.reset();

  // Below or above the page: nothing. A level stroke keeps a box one twip
  // high; repeated points count once.
  const int32_t h = page->getHeight();
  const KrPoint below[] = {{100, h + 10}, {500, h + 400}};
  const KrPoint above[] = {{100, -900}, {500, -10}};
  const KrPoint level[] = {{100, 700}, {100, 700}, {900, 700}};
  const KrPoint onePlace[] = {{100, 700}, {100, 700}};
  EXPECT_EQ(view().createFreeform(page, below, 2, false, false), nullptr);
  EXPECT_EQ(view().createFreeform(page, above, 2, false, false), nullptr);
  EXPECT_EQ(view().createFreeform(page, onePlace, 2, false, false), nullptr);
  std::unique_ptr<KwpFrame> flat(view().createFreeform(page, level, 3, false, false));
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->m_rect, KrRect(100, 700, 900, 701));
  EXPECT_EQ(KwpFramePathOf(flat.get()).points.size(), 2u);
  EXPECT_EQ(view().createFreeform(nullptr, level, 3, false, false), nullptr);
  // Points from the far ends of the coordinates stay within reach: the
  // frame, its path and its controls are bounded.
  const KrPoint far[] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, 0}, {0, INT32_MAX}};
  for (const bool smooth : {false, true}) {
    std::unique_ptr<KwpFrame> wide(view().createFreeform(page, far, 3, smooth, false));
    ASSERT_NE(wide, nullptr);
    EXPECT_GE(wide->m_rect.left, -(1 << 29));
    EXPECT_LE(wide->m_rect.right, 1 << 29);
    EXPECT_LE(wide->m_rect.bottom, 1 << 29);
  }
  std::unique_ptr<KwpFrame> wideArc(view().createArc(page, far, 3));
  if (wideArc != nullptr) EXPECT_GT(wideArc->m_rect.right, wideArc->m_rect.left);
  std::unique_ptr<KwpFrame> wideLine(view().createConnector(page, far, 2));
  ASSERT_NE(wideLine, nullptr);
  EXPECT_LE(wideLine->m_rect.right, 1 << 28);
}

TEST_F(KwpViewDrawnFramesTest, ArcsPassThroughTheirThreePoints) {
  struct Case {
    const char* name;
    KrPoint a, b, c;
  };
  const Case cases[] = {
      {"upper half, left to right", {1000, 3000}, {2000, 2000}, {3000, 3000}},
      {"lower half, left to right", {1000, 3000}, {2000, 4000}, {3000, 3000}},
      {"a short bend", {4000, 1000}, {4300, 1100}, {4500, 1400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KrPoint pts[3] = {c.a, c.b, c.c};
    std::unique_ptr<KwpFrame> f(view().createArc(page, pts, 3));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m_nType, kKwpFrameAngleArc);
    auto* arc = dynamic_cast<KwpAngleArcShape*>(KrDrawShape::ofFrame(f.get()));
    ASSERT_NE(arc, nullptr);
    // The frame is the circle's box: each point lies on the circle and the
    // middle one within the counter-clockwise sweep from start to end.
    const KrRect& r = f->m_rect;
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0, radius = (r.right - r.left) / 2.0;
    for (const KrPoint& p : pts) EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), radius, 3.0);
    auto angle = [&](const KrPoint& p) {
      return KwpAngleArcShape::angleOf(static_cast<int32_t>(cx), static_cast<int32_t>(cy), p.x, p.y);
    };
    auto sweep = [](double from, double to) { return to - from < 0 ? to - from + 360 : to - from; };
    const double mid = sweep(arc->m_dStartAngle, angle(c.b));
    EXPECT_LT(mid, sweep(arc->m_dStartAngle, arc->m_dEndAngle));
  }
  // Two or four points, or three on one line: no arc.
  const KrPoint four[] = {{0, 0}, {500, 500}, {1000, 0}, {1500, 500}};
  const KrPoint straight[] = {{0, 0}, {500, 500}, {1000, 1000}};
  EXPECT_EQ(view().createArc(page, four, 2), nullptr);
  EXPECT_EQ(view().createArc(page, four, 4), nullptr);
  EXPECT_EQ(view().createArc(page, straight, 3), nullptr);
}

// A connector's ends glue to the nearest sites of the shapes under them,
// and the connector follows either shape when it moves.
TEST_F(KwpViewDrawnFramesTest, ConnectorsGlueToTheShapesUnderTheirEndsAndFollowThem) {
  KwpFrame* left = box(KrRect(1000, 1000, 3000, 2000));
  KwpFrame* right = box(KrRect(6000, 1000, 8000, 2000));
  // Pressed just inside the left box's right edge, released near the right
  // box's left edge: right site (3000, 1500) to left site (6000, 1500).
  const KrPoint ends[2] = {{2900, 1450}, {6100, 1600}};
  KwpFrame* c = view().createConnector(page, ends, 2);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(view().pointerState, 0);
  view().commitDrawnFrame(page, c);
  EXPECT_EQ(c->m_rect, KrRect(3000, 1500, 6000, 1500));
  EXPECT_TRUE(c->isStartGlued());
  EXPECT_TRUE(c->isEndGlued());
  ASSERT_EQ(left->m_connectors.count(), 1u);
  ASSERT_EQ(right->m_connectors.count(), 1u);
  auto endPoint = [&](bool start) {
    auto* line = static_cast<KwpLineShape*>(KrDrawShape::ofFrame(c));
    const KrPoint& p = start ? line->m_start : line->m_end;
    return KrPoint(c->m_rect.left + p.x, c->m_rect.top + p.y);
  };
  for (KwpFrame* moved : {right, left}) {
    SCOPED_TRACE(moved == right ? "right" : "left");
    moved->setRect(moved->m_rect.left, moved->m_rect.top + 2000, moved->m_rect.right, moved->m_rect.bottom + 2000,
                   true);
    KwpObjRing ring;
    ring.append(moved);
    view().commitConnectors(&ring, false);
    ring.clear(false);
    EXPECT_EQ(endPoint(true), KrPoint(3000, left->m_rect.top + 500));
    EXPECT_EQ(endPoint(false), KrPoint(6000, right->m_rect.top + 500));
  }
  // An end over nothing stays where it was drawn and free.
  const KrPoint loose[2] = {{2900, 1450 + 2000}, {12000, 9000}};
  std::unique_ptr<KwpFrame> half(view().createConnector(page, loose, 2));
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(half->m_rect.right, 12000);
  EXPECT_EQ(half->m_rect.bottom, 9000);
  EXPECT_FALSE(half->isEndGlued());
  half->unglueAll();
  // Undo takes the connector out; the shapes then move alone.
  ASSERT_NE(doc()->m_undo.undo(doc(), &view()), 0);
  EXPECT_EQ(doc()->m_floatFrames.getCount(), 2);
  right->setRect(6000, 5000, 8000, 6000, true);
  KwpObjRing ring;
  ring.append(right);
  view().commitConnectors(&ring, false);
  ring.clear(false);
  EXPECT_EQ(c->m_rect, KrRect(3000, 3500, 6000, 3500));
}

TEST_F(KwpViewDrawnFramesTest, ShapeFramesTextBoxesAndEmbeddedObjects) {
  // A preset shape over the rectangle the points span, kept on the page.
  const KrPoint pts[2] = {{3000, 2500}, {1000, 1500}};
  std::unique_ptr<KwpFrame> oval(view().createShapeFrame(page, pts, 2, 3, true));
  ASSERT_NE(oval, nullptr);
  EXPECT_EQ(oval->m_nType, kKwpFrameTextBox);
  EXPECT_EQ(oval->m_rect, KrRect(1000, 1500, 3000, 2500));
  ASSERT_NE(dynamic_cast<KrShape*>(oval->shapeFormat()), nullptr);
  EXPECT_EQ(dynamic_cast<KrShape*>(oval->shapeFormat())->presetNumber(), 3);
  EXPECT_NE(oval->linkedText(), nullptr);
  // The text wraps round a drawn shape.
  EXPECT_EQ(KwpLayout::frameWrapMode(oval.get()), 1);
  const KrPoint past[2] = {{-500, -500}, {page->getWidth() + 900, 800}};
  std::unique_ptr<KwpFrame> kept(view().createShapeFrame(page, past, 2, 1, false));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->m_rect, KrRect(0, 0, page->getWidth(), 800));
  EXPECT_EQ(view().createShapeFrame(page, pts, 1, 1, false), nullptr);

  // A text box with the drawn-box insets and, in a document, an outline.
  doc()->m_nDocType = 1;
  std::unique_ptr<KwpFrame> text(view().createTextFrame(page, KrRect(4000, 3000, 2000, 1000), true));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->m_rect, KrRect(2000, 1000, 4000, 3000));
  const int32_t insets[4] = {141, 73, 141, 73};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(text->m_textInsets[i], insets[i]);
  ASSERT_NE(text->shapeFormat(), nullptr);
  EXPECT_EQ(text->shapeFormat()->m_line.m_nWidth, 15);
  EXPECT_EQ(text->shapeFormat()->m_line.m_crColor, 0u);
  EXPECT_NE(text->m_nFlags3 & 0x10, 0);

  // Embedded objects: sizes in pixels, 15 twips each; -9999 stays.
  const KrString name("Package");
  const KrString second("Sheet1");
  struct Case {
    int32_t w, h;
    KrRect rect;
  };
  const Case cases[] = {{20, 10, {0, 0, 300, 150}}, {-9999, 4, {-9999, 0, 0, 60}}};
  for (const Case& c : cases) {
    std::unique_ptr<KwpFrame> f(view().createEmbeddedObjectFrame(page, name, c.w, c.h, 7, 0, &second, 9));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m_nType, kKwpFrameEmbedded);
    EXPECT_EQ(f->m_rect, c.rect);
    auto* record = static_cast<OleObjectRecord*>(static_cast<KwpObject*>(f->content()));
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->name(), nullptr);
    EXPECT_TRUE(*record->name() == name);
    EXPECT_EQ(record->m_nWordA, 7);
    EXPECT_EQ(record->m_nWordB, 9);
    EXPECT_TRUE(record->m_strings[0] == second);
  }
  // Host sizes that would overflow stay bounded.
  std::unique_ptr<KwpFrame> huge(view().createEmbeddedObjectFrame(page, name, INT32_MAX, INT32_MIN, 0, 0, nullptr, 0));
  ASSERT_NE(huge, nullptr);
  EXPECT_GT(huge->m_rect.right, 0);
  EXPECT_LT(huge->m_rect.top, 0);
}

// The pointer: two-point tools for text boxes, preset shapes and
// connectors; click tools for polylines, curves and arcs. Each frame is one
// undo step.
TEST_F(KwpViewDrawnFramesTest, ThePointerDrawsEveryToolsFrame) {
  KwpView& v = view();
  KwpViewerScroll scroll;
  box(KrRect(1500, 1500, 3000, 3000));
  box(KrRect(6000, 1500, 7500, 3000));
  struct Case {
    const char* name;
    int32_t mode;
    std::vector<KrPoint> clicks;  // document points; two-point tools drag from the first to the second
    uint8_t type;
    int32_t preset;    // of the shape format, -1 none looked at
    size_t pathPoints; // of a freeform, 0 none
  };
  const Case cases[] = {
      {"text box", 2, {{1500, 4500}, {4500, 6000}}, kKwpFrameTextBox, -1, 0},
      {"preset shape", 3, {{1500, 7000}, {3000, 8000}}, kKwpFrameTextBox, 5, 0},
      {"connector", 10, {{2950, 2250}, {6050, 2250}}, kKwpFrameLine, -1, 0},
      {"polyline", 8, {{4500, 4500}, {6000, 6000}, {7500, 4500}, {7500, 4500}}, kKwpFrameTextBox, 100, 3},
      {"curve", 11, {{4500, 7500}, {6000, 9000}, {7500, 7500}, {7500, 7500}}, kKwpFrameTextBox, 100, 7},
      {"two clicks make a line", 9, {{4500, 10500}, {6000, 10500}, {6000, 10500}}, kKwpFrameLine, -1, 0},
      {"arc", 12, {{1500, 10500}, {2250, 9750}, {3000, 10500}}, kKwpFrameAngleArc, -1, 0},
  };
  // The polyline tools (8, 9, 11) draw with the pen's colour and width.
  doc()->m_pen.colour = 0x123456;
  doc()->m_pen.width = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t before = doc()->m_floatFrames.getCount();
    v.pointerMode = c.mode;
    v.pointerState = 0;
    v.currentShapeKind = 5;
    if (KwpView::isTwoPointTool(c.mode)) {
      const KrPoint a = screen(c.clicks[0].x, c.clicks[0].y), b = screen(c.clicks[1].x, c.clicks[1].y);
      v.onPointerDown(&scroll, nullptr, 0, 0, a.x, a.y, 0, 0, 255);
      v.onPointerMove(&scroll, nullptr, 0, (a.x + b.x) / 2, (a.y + b.y) / 2, 0, 255);
      v.onPointerUp(&scroll, nullptr, 0, b.x, b.y, 0, 255);
    } else {
      for (size_t i = 0; i < c.clicks.size(); ++i) {
        // Nothing is made before the last click.
        EXPECT_EQ(doc()->m_floatFrames.getCount(), before) << i;
        click(&scroll, screen(c.clicks[i].x, c.clicks[i].y));
      }
    }
    ASSERT_EQ(doc()->m_floatFrames.getCount(), before + 1);
    KwpFrame* f = doc()->m_floatFrames.last();
    EXPECT_EQ(f->m_nType, c.type);
    EXPECT_EQ(f->getPage(), page);
    if (c.preset >= 0) {
      ASSERT_NE(dynamic_cast<KrShape*>(f->shapeFormat()), nullptr);
      EXPECT_EQ(dynamic_cast<KrShape*>(f->shapeFormat())->presetNumber(), c.preset);
    }
    if (c.pathPoints != 0) EXPECT_EQ(KwpFramePathOf(f).points.size(), c.pathPoints);
    // They are new pen drawings (the pick and new flags); the other tools'
    // shapes are not.
    const bool penTool = c.mode == 8 || c.mode == 9 || c.mode == 11;
    EXPECT_EQ(f->m_nPenFlags & (KwpFrame::kPenDrawing | KwpFrame::kPenNew),
              penTool ? KwpFrame::kPenDrawing | KwpFrame::kPenNew : 0);
    if (penTool) {
      ASSERT_NE(f->getShapeFormat(), nullptr);
      EXPECT_EQ(f->getShapeFormat()->m_line.m_crColor, 0x123456u);
      EXPECT_EQ(f->getShapeFormat()->m_line.m_nWidth, 60);
    } else if (f->getShapeFormat() != nullptr) {
      EXPECT_NE(f->getShapeFormat()->m_line.m_crColor, 0x123456u);
    }
    EXPECT_EQ(v.pointerState, 0);
    if (c.mode == 2) {
      // The new text box takes the typing.
      EXPECT_EQ(v.pointerMode, 1);
      ASSERT_NE(v.caret, nullptr);
      ASSERT_NE(v.caret->caretLine, nullptr);
      EXPECT_EQ(v.caret->caretLine->ownerFrame(), f);
      v.leaveEditMode();
    } else {
      EXPECT_EQ(v.pointerMode, 0);
      EXPECT_EQ(doc()->m_selFrames.firstItem(), f);
    }
    if (c.mode == 10) {
      EXPECT_TRUE(f->isStartGlued());
      EXPECT_TRUE(f->isEndGlued());
      EXPECT_EQ(f->m_rect, KrRect(3000, 2250, 6000, 2250));
    }
  }
  // Every frame goes again by its own undo step.
  for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) ASSERT_NE(doc()->m_undo.undo(doc(), &v), 0) << k;
  EXPECT_EQ(doc()->m_floatFrames.getCount(), 2);
  // A polyline whose clicks all fall on one point makes nothing and ends.
  v.pointerMode = 8;
  click(&scroll, screen(5000, 5000));
  click(&scroll, screen(5000, 5000));
  EXPECT_EQ(doc()->m_floatFrames.getCount(), 2);
  EXPECT_EQ(v.pointerMode, 0);
  EXPECT_EQ(v.pointerState, 0);
}

}  // namespace
