// The format panel on a workbook's drawing objects: what each group of the
// shape-property record writes reads back through the frame's property
// queries; sizes, turns and effects from the host stay bounded; every
// change, deletion and restacking is one undo step that gives the objects
// back; drags in progress end before objects go or move in the stack.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrFrameFormatRecords.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeRecords.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShadowFormat.h"
#include "image/PictureCache.h"
#include "kwp/model/frames/KwpFrameStyles.h"
#include "sheet/undo/xlsSUndoManager.h"
#include "sheet/book/xlsBook.h"
#include "tests/KrCorpusFiles.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "tests/sheet/XlsxDrawingFixture.h"
#include "tests/sheet/frame/OpenedWorkbookTest.h"

namespace {

KrShapePropertyRecord Record(uint32_t mask) {
  KrShapePropertyRecord r;
  std::memset(&r, 0, sizeof r);
  r.type = 342;
  r.recordUndo = 1;
  r.mask = mask;
  return r;
}

// What the format commands may change of a sheet's objects, in list order.
std::string Dump(xlsSheet* sheet) {
  std::ostringstream o;
  const xlsSheetObjList* list = sheet->peekObjects();
  for (int32_t i = 0; list != nullptr && i < list->count(); ++i) {
    const xlsSheetObj* s = list->at(i);
    o << "id " << s->getId() << " turn " << s->getRotation() << " flips " << s->isFlippedH() << s->isFlippedV()
      << " anchor " << s->anchor.col1 << "," << s->anchor.row1 << ":" << s->anchor.col2 << "," << s->anchor.row2;
    if (const KrShape* shape = s->shape()) {
      o << " fill " << shape->m_fill.m_nType << "/" << shape->m_fill.m_crColor << "/" << shape->m_fill.m_nAlpha
        << " line " << shape->m_line.m_nWidth << "/" << int(shape->m_line.m_nStyle) << "/"
        << int(shape->m_line.m_nCompound) << "/" << shape->m_line.m_crColor << "/" << shape->m_line.m_nAlpha
        << " effects " << (shape->m_pOuterShadow != nullptr) << (shape->m_pInnerShadow != nullptr)
        << (shape->m_pReflection != nullptr) << (shape->m_pGlow != nullptr);
    }
    o << "\n";
  }
  return o.str();
}

class ShapeFormatTest : public OpenedWorkbookTest {
 protected:
  // Three rectangles side by side on the first sheet, the first selected.
  xlsFrame* openShapes() {
    const std::string rect = "<a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"4F81BD\"/></a:solidFill>";
    XlsxFixture f = xlsxdraw::WithDrawing(xlsxdraw::TwoCell(xlsxdraw::Shape(2, "A", rect), 1, 1, 3, 4) +
                                          xlsxdraw::TwoCell(xlsxdraw::Shape(3, "B", rect), 4, 1, 6, 4) +
                                          xlsxdraw::TwoCell(xlsxdraw::Shape(4, "C", rect), 7, 1, 9, 4));
    xlsFrame* frame = openPath(write(f, "shape-format"), true);
    if (frame == nullptr) return nullptr;
    sheet_ = frame->getActiveSheet();
    if (sheet_ == nullptr || sheet_->getObjects()->count() != 3) return nullptr;
    select(frame, {0});
    return frame;
  }
  void select(xlsFrame* frame, const std::vector<int32_t>& which) {
    xlsSelection* sel = frame->getSelection();
    sel->clearObjects();
    for (int32_t i : which) sel->addObject(sheet_->getObjects()->at(i));
  }
  xlsSheetObj* object(int32_t i) { return sheet_->getObjects()->at(i); }

  xlsSheet* sheet_ = nullptr;
};

}  // namespace

// The cropping group reads the insert-menu shape of the first selected
// object (a rectangle: 201; an oval: 301; a type no menu entry gives: 101).
TEST_F(ShapeFormatTest, TheCroppingGroupTellsTheObjectsMenuShape) {
  xlsFrame* frame = openShapes();
  ASSERT_NE(frame, nullptr);
  const struct {
    int32_t type, id;
  } kCases[] = {{1, 201}, {3, 301}, {75, 101}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.type);
    object(0)->setShapeType(c.type);
    KR_FRAME_FORMAT_CROPPING g{};
    KrFrameFormatRequest q;
    q.cropping = &g;
    ASSERT_EQ(frame->getShapeProperty(q), 1);
    EXPECT_EQ(g.nShape, c.id);
  }
  // Nothing selected: no answer.
  frame->getSelection()->clearObjects();
  KR_FRAME_FORMAT_CROPPING g{};
  KrFrameFormatRequest q;
  q.cropping = &g;
  EXPECT_EQ(frame->getShapeProperty(q), 0);
}

// The picture colour group reads the host's gallery kind of a picture's
// colouring: 2 greyscale, 3 black and white, 4 the grey mode, 5 washed
// out, 6 a colour change, 7 duotone and 8 a recolour with their colours.
TEST_F(ShapeFormatTest, ThePictureColourGroupTellsHowThePictureIsColoured) {
  xlsFrame* frame = openShapes();
  ASSERT_NE(frame, nullptr);
  KR_FRAME_FORMAT_PICTURE_COLOR none{};
  KrFrameFormatRequest q;
  q.pictureColor = &none;
  // A shape that shows no picture has nothing to tell.
  EXPECT_EQ(frame->getShapeProperty(q), 0);
  object(0)->shape()->picture();
  const struct {
    int32_t applied;  // the applier's kind, 0 for none
    uint32_t colour;
    int32_t mode;
    uint32_t colours[3];
  } kCases[] = {{0, 0, 0, {}},
                {1, 0, 2, {}},
                {2, 0, 3, {}},
                {4, 0, 4, {}},
                {5, 0, 5, {}},
                {6, 0x112233, 6, {}},
                {7, 0x445566, 7, {0, 0x445566, 0}},
                {8, 0x778899, 8, {0, 0, 0x778899}},
                {8, 0xE9F3FB, 2, {}}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.applied);
    KR_FRAME_FORMAT_PICTURE_COLOR in{};
    in.nColorMode = c.applied;
    for (uint32_t& colour : in.nColors) colour = c.colour;
    ASSERT_EQ(frame->applyPictureColor(object(0), c.applied != 0 ? &in : nullptr), 1);
    KR_FRAME_FORMAT_PICTURE_COLOR out{};
    q.pictureColor = &out;
    ASSERT_EQ(frame->getShapeProperty(q), 1);
    EXPECT_EQ(out.nColorMode, c.mode);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out.nColors[i], c.colours[i]) << i;
  }
}

TEST_F(ShapeFormatTest, EachGroupReadsBackWhatWasWritten) {
  struct Case {
    const char* what;
    uint32_t mask;
    std::function<void(KrShapePropertyRecord&)> write;
    std::function<void(xlsFrame*)> check;
  };
  const std::vector<Case> cases = {
      {"solid fill, half transparent", kKrShapeFill,
       [](KrShapePropertyRecord& r) {
         r.fill.nFillSelector = 1;
         r.fill.nSolidColor = 0x336699;
         r.fill.nSolidTransparency = 50;
       },
       [](xlsFrame* f) {
         KR_FRAME_FORMAT_FILL g{};
         KrFrameFormatRequest q;
         q.fill = &g;
         ASSERT_EQ(f->getShapeProperty(q), 1);
         EXPECT_EQ(g.nFillSelector, 1);
         EXPECT_EQ(g.nSolidColor, 0x336699u);
         EXPECT_EQ(g.nSolidTransparency, 50);
       }},
      {"no fill", kKrShapeFill, [](KrShapePropertyRecord& r) { r.fill.nFillSelector = 0; },
       [](xlsFrame* f) {
         KR_FRAME_FORMAT_FILL g{};
         g.nFillSelector = 9;
         KrFrameFormatRequest q;
         q.fill = &g;
         ASSERT_EQ(f->getShapeProperty(q), 1);
         EXPECT_EQ(g.nFillSelector, 0);
       }},
      {"linear gradient of a package's shape keeps its angle", kKrShapeFill,
       [](KrShapePropertyRecord& r) {
         r.fill.nFillSelector = 2;
         r.fill.nGradientType = 1;
         r.fill.nGradientDirection = 4;
         r.fill.nGradientAngle = 90;
         r.fill.nGradientStopCount = 2;
         r.fill.stops[0].nColor = 0x0000FF;
         r.fill.stops[1] = {0x00FF00, 100, 0, 0};
       },
       [](xlsFrame* f) {
         KR_FRAME_FORMAT_FILL g{};
         KrFrameFormatRequest q;
         q.fill = &g;
         ASSERT_EQ(f->getShapeProperty(q), 1);
         EXPECT_EQ(g.nFillSelector, 2);
         EXPECT_EQ(g.nGradientType, 1);
         EXPECT_EQ(g.nGradientAngle, 90);
         EXPECT_EQ(g.nGradientDirection, 1);
         EXPECT_EQ(g.nGradientStopCount, 2);
         EXPECT_EQ(g.stops[1].nColor, 0x00FF00u);
         EXPECT_EQ(g.stops[1].nPosition, 100);
       }},
      {"solid line on a shape", kKrShapeLineColor,
       [](KrShapePropertyRecord& r) {
         r.lineColor.nLineColorSelector = 1;
         r.lineColor.nSolidColor = 0x102030;
         r.lineColor.nSolidTransparency = 20;
       },
       [](xlsFrame* f) {
         KR_FRAME_FORMAT_LINE_COLOR g{};
         KrFrameFormatRequest q;
         q.lineColor = &g;
         ASSERT_EQ(f->getShapeProperty(q), 1);
         EXPECT_EQ(g.nLineColorSelector, 1);
         EXPECT_EQ(g.nSolidColor, 0x102030u);
         EXPECT_EQ(g.nSolidTransparency, 20);
       }},
      {"no line", kKrShapeLineColor, [](KrShapePropertyRecord& r) { r.lineColor.nLineColorSelector = 0; },
       [](xlsFrame* f) {
         KR_FRAME_FORMAT_LINE_COLOR g{};
         KrFrameFormatRequest q;
         q.lineColor = &g;
         ASSERT_EQ(f->getShapeProperty(q), 1);
         EXPECT_EQ(g.nLineColorSelector, 0);
       }},
      {"line style: width, compound, dash, cap and join", kKrShapeLineStyle,
       [](KrShapePropertyRecord& r) {
         r.lineStyle = {40, 2, 5, 1, 1, {0, 0, 0, 0}};
       },
       [](xlsFrame* f) {
         KR_FRAME_FORMAT_LINE_STYLE g{};
         KrFrameFormatRequest q;
         q.lineStyle = &g;
         ASSERT_EQ(f->getShapeProperty(q), 1);
         EXPECT_EQ(g.nWidth, 40);
         EXPECT_EQ(g.nCompoundType, 2);
         EXPECT_EQ(g.nDashType, 5);
         EXPECT_EQ(g.nCapType, 1);
         EXPECT_EQ(g.nJoinType, 1);
       }},
      {"outer shadow", kKrShapeShadow,
       [](KrShapePropertyRecord& r) { r.shadow = {1, 0x000000, 60, 100.0f, 4.0f, 45.0f, 3.0f}; },
       [](xlsFrame* f) {
         KR_FRAME_FORMAT_SHADOW g{};
         KrFrameFormatRequest q;
         q.shadow = &g;
         ASSERT_EQ(f->getShapeProperty(q), 1);
         EXPECT_NE(g.nPreset, 0);
         EXPECT_EQ(g.nTransparency, 60);
         EXPECT_FLOAT_EQ(g.nBlur, 4.0f);
         EXPECT_FLOAT_EQ(g.nAngle, 45.0f);
         EXPECT_FLOAT_EQ(g.nDistance, 3.0f);
         EXPECT_FLOAT_EQ(g.nSize, 100.0f);
       }},
      {"reflection", kKrShapeReflection, [](KrShapePropertyRecord& r) { r.reflection = {2, 48, 35.0f, 2.0f, 0.5f}; },
       [](xlsFrame* f) {
         KR_FRAME_FORMAT_REFLECTION g{};
         KrFrameFormatRequest q;
         q.reflection = &g;
         ASSERT_EQ(f->getShapeProperty(q), 1);
         EXPECT_EQ(g.nTransparency, 48);
         EXPECT_FLOAT_EQ(g.nSize, 35.0f);
         EXPECT_FLOAT_EQ(g.nDistance, 2.0f);
         EXPECT_FLOAT_EQ(g.nBlur, 0.5f);
       }},
      {"glow", kKrShapeGlow, [](KrShapePropertyRecord& r) { r.glow = {6, 0x4D50C0, 8.0f, 60}; },
       [](xlsFrame* f) {
         KR_FRAME_FORMAT_GLOW g{};
         KrFrameFormatRequest q;
         q.glow = &g;
         ASSERT_EQ(f->getShapeProperty(q), 1);
         EXPECT_EQ(g.nColor, 0x4D50C0u);
         EXPECT_FLOAT_EQ(g.nSize, 8.0f);
         EXPECT_EQ(g.nTransparency, 60);
       }},
      {"size, turn and flips", kKrShapeSize,
       [](KrShapePropertyRecord& r) {
         r.size.nWidth = 50.8f;
         r.size.nHeight = 25.4f;
         r.size.nRotation = 30.0f;
         r.size.bFlip = 1;
       },
       [](xlsFrame* f) {
         KR_FRAME_FORMAT_SIZE g{};
         KrFrameFormatRequest q;
         q.size = &g;
         ASSERT_EQ(f->getShapeProperty(q), 1);
         EXPECT_NEAR(g.nWidth, 50.8f, 0.5f);
         EXPECT_NEAR(g.nHeight, 25.4f, 0.5f);
         EXPECT_FLOAT_EQ(g.nRotation, 30.0f);
         EXPECT_EQ(g.bFlip, 1);
         EXPECT_EQ(g.bMirror, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    xlsFrame* frame = openShapes();
    ASSERT_NE(frame, nullptr);
    KrShapePropertyRecord r = Record(c.mask);
    c.write(r);
    const std::string before = Dump(sheet_);
    ASSERT_EQ(frame->setShapeProperty(r), 1);
    c.check(frame);
    const std::string after = Dump(sheet_);
    EXPECT_NE(after, before);
    // One undo step gives the objects back; redo repeats the change.
    ASSERT_EQ(frame->undo(false), 1);
    EXPECT_EQ(Dump(sheet_), before);
    ASSERT_EQ(frame->redo(), 1);
    EXPECT_EQ(Dump(sheet_), after);
    CloseSheetFrame();
  }
}

TEST_F(ShapeFormatTest, HostValuesOutsideTheirRangeStayBounded) {
  xlsFrame* frame = openShapes();
  ASSERT_NE(frame, nullptr);
  xlsSheetObj* o = object(0);
  struct Turn {
    float degrees;
    int32_t preset;
    int32_t start;
    int32_t expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Turn turns[] = {
      {1.0e9f, 0, 0, static_cast<int32_t>(std::fmod(1.0e9, 360.0))},
      {-30.0f, 0, 0, 330},
      {nan, 0, 45, 0},
      {std::numeric_limits<float>::infinity(), 0, 45, 0},
      {0.0f, 3, 100, 10},  // +270 from 100
      {0.0f, 1, 300, 30},
      {0.0f, 4, 30, 330},  // a vertical flip turns the other way
      {0.0f, 9, 77, 0},    // an unknown preset stands the object up
  };
  for (const Turn& t : turns) {
    SCOPED_TRACE(t.degrees);
    o->setRotation(t.start);
    KrShapePropertyRecord r = Record(kKrShapeSize);
    r.recordUndo = 0;
    r.size.nRotation = t.degrees;
    r.size.nRotationPreset = t.preset;
    r.size.nWidth = 20.0f;
    r.size.nHeight = 20.0f;
    ASSERT_EQ(frame->setShapeProperty(r), 1);
    EXPECT_EQ(o->getRotation(), t.expected);
  }
  // A zero, negative or huge size keeps the object at least a pixel wide
  // and tall and within what a 32-bit rectangle holds.
  xlsPainter* painter = frame->getSheetView()->getPainter();
  const float sizes[][2] = {{0.0f, 0.0f}, {-50.0f, -1.0e30f}, {nan, nan}};
  for (const auto& s : sizes) {
    KrShapePropertyRecord r = Record(kKrShapeSize);
    r.recordUndo = 0;
    r.size.nWidth = s[0];
    r.size.nHeight = s[1];
    ASSERT_EQ(frame->setShapeProperty(r), 1);
    KrRect rect;
    ASSERT_TRUE(painter->objectRect(o, &rect));
    EXPECT_GE(rect.right - rect.left, 1) << s[0];
    EXPECT_GE(rect.bottom - rect.top, 1) << s[1];
  }
  // Extreme effect values are held to what the model keeps.
  KrShapePropertyRecord r = Record(kKrShapeShadow | kKrShapeGlow | kKrShapeFill);
  r.recordUndo = 0;
  r.shadow = {3, 0, -500, 1.0e30f, -1.0e30f, nan, 1.0e30f};
  r.glow = {1, 0, -1.0e30f, 1000};
  r.fill.nFillSelector = 1;
  r.fill.nSolidTransparency = 150;
  ASSERT_EQ(frame->setShapeProperty(r), 1);
  const KrShape* shape = o->shape();
  ASSERT_NE(shape->m_pOuterShadow, nullptr);
  EXPECT_EQ(shape->m_pOuterShadow->alpha, 255);
  EXPECT_GE(shape->m_pOuterShadow->blurRadius, 0);
  EXPECT_EQ(shape->m_pOuterShadow->direction, 0);
  ASSERT_NE(shape->m_pGlow, nullptr);
  EXPECT_EQ(shape->m_pGlow->radius, 0);
  EXPECT_EQ(shape->m_pGlow->alpha, 0);
  EXPECT_EQ(shape->m_fill.m_nAlpha, 0);  // 150 % is 100 %
}

TEST_F(ShapeFormatTest, TheRecordChangesEverySelectedObjectAndRefusesWithoutOne) {
  xlsFrame* frame = openShapes();
  ASSERT_NE(frame, nullptr);
  KrShapePropertyRecord r = Record(kKrShapeFill);
  r.fill.nFillSelector = 1;
  r.fill.nSolidColor = 0x00AA00;
  select(frame, {0, 2});
  ASSERT_EQ(frame->setShapeProperty(r), 1);
  EXPECT_EQ(object(0)->shape()->m_fill.m_crColor, 0x00AA00u);
  EXPECT_NE(object(1)->shape()->m_fill.m_crColor, 0x00AA00u);
  EXPECT_EQ(object(2)->shape()->m_fill.m_crColor, 0x00AA00u);
  // Groups the sheets ignore change nothing but still answer 1.
  const std::string before = Dump(sheet_);
  ASSERT_EQ(frame->setShapeProperty(Record(kKrShapeSoftEdge | kKrShapeArtisticEffect | kKrShapeLocation |
                                           kKrShapeTextBox)),
            1);
  EXPECT_EQ(Dump(sheet_), before);

  select(frame, {});
  EXPECT_EQ(frame->setShapeProperty(r), 0);
  KR_FRAME_FORMAT_FILL g{};
  KrFrameFormatRequest q;
  q.fill = &g;
  EXPECT_EQ(frame->getShapeProperty(q), 0);
  // A request for the location only is answered 0.
  select(frame, {0});
  KR_FRAME_FORMAT_LOCATION where{};
  KrFrameFormatRequest l;
  l.location = &where;
  EXPECT_EQ(frame->getShapeProperty(l), 0);

  sheet_->setProtected(1, true);
  EXPECT_EQ(frame->setShapeProperty(r), 0);
  EXPECT_EQ(frame->deleteSelectedObjects(), -5);
  EXPECT_EQ(sheet_->getObjects()->count(), 3);
}

TEST_F(ShapeFormatTest, DeletingTheSelectionIsOneUndoStep) {
  xlsFrame* frame = openShapes();
  ASSERT_NE(frame, nullptr);
  const std::string before = Dump(sheet_);
  select(frame, {0, 1, 2});
  ASSERT_EQ(frame->deleteSelectedObjects(), 1);
  EXPECT_EQ(sheet_->getObjects()->count(), 0);
  EXPECT_EQ(frame->getSelection()->getObjectCount(), 0);
  EXPECT_EQ(frame->deleteSelectedObjects(), 0);  // nothing selected
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(Dump(sheet_), before);
  ASSERT_EQ(frame->redo(), 1);
  EXPECT_EQ(sheet_->getObjects()->count(), 0);
}

TEST_F(ShapeFormatTest, RestackingMovesEachSelectedObjectOnce) {
  struct Case {
    std::vector<int32_t> selected;
    int32_t code;
    std::vector<uint32_t> ids;  // the list order after the command
  };
  // Objects 2, 3, 4 from the bottom.
  const Case cases[] = {
      {{0}, 1, {3, 2, 4}},    {{0, 1}, 1, {4, 2, 3}}, {{2}, 2, {2, 4, 3}}, {{1, 2}, 2, {3, 4, 2}},
      {{0}, 3, {3, 4, 2}},    {{0, 1}, 3, {4, 2, 3}}, {{2}, 4, {4, 2, 3}}, {{1, 2}, 4, {3, 4, 2}},
      {{2}, 3, {2, 3, 4}},    {{0}, 4, {2, 3, 4}},    {{0}, 9, {2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    xlsFrame* frame = openShapes();
    ASSERT_NE(frame, nullptr);
    const std::string before = Dump(sheet_);
    select(frame, c.selected);
    ASSERT_EQ(frame->setObjectOrder(c.code), 1);
    std::vector<uint32_t> ids;
    for (int32_t i = 0; i < sheet_->getObjects()->count(); ++i) ids.push_back(object(i)->getId());
    EXPECT_EQ(ids, c.ids);
    // The edit is recorded even when nothing moved.
    ASSERT_EQ(frame->undo(false), 1);
    EXPECT_EQ(Dump(sheet_), before);
    CloseSheetFrame();
  }
}

// A drag in progress (its tracking state and image) ends before the object
// is deleted or restacked, and whoever tracks it hears of it first.
TEST_F(ShapeFormatTest, DeletingOrRestackingEndsADragFirst) {
  for (int32_t command = 0; command < 2; ++command) {
    xlsFrame* frame = openShapes();
    ASSERT_NE(frame, nullptr);
    xlsSheetObj* dragged = object(0);
    dragged->track.tracking = 1;
    std::vector<xlsSheetObj*> forgotten;
    frame->setObjectForgetHook([&](xlsSheetObj* o) {
      forgotten.push_back(o);
      // Still alive here: its state is readable.
      EXPECT_EQ(o->track.tracking, 0);
    });
    if (command == 0) {
      ASSERT_EQ(frame->deleteSelectedObjects(), 1);
    } else {
      ASSERT_EQ(frame->setObjectOrder(3), 1);
      EXPECT_EQ(dragged->track.tracking, 0);
    }
    EXPECT_EQ(forgotten, std::vector<xlsSheetObj*>{dragged});
    frame->setObjectForgetHook(nullptr);
    CloseSheetFrame();
  }
}

TEST_F(ShapeFormatTest, QuickStylesPutTheirLookTogetherAndLineStylesReadBack) {
  xlsFrame* frame = openShapes();
  ASSERT_NE(frame, nullptr);
  xlsSheetObj* o = object(0);
  const KrShape* shape = o->shape();
  struct Shape {
    int32_t index;
    int32_t fillKind;
    uint32_t fill, line;
    bool lined, shadowed;
  };
  // Out-of-range indexes are style 49 (white, brown outline).
  const Shape shapes[] = {
      {49, 1, 0xFFFFFF, 0xB0815B, true, false}, {0, 1, 0xFFFFFF, 0xB0815B, true, false},
      {73, 1, 0xFFFFFF, 0xB0815B, true, false}, {8, 1, 0x0000FF, 0x00038C, true, false},
      {15, 1, 0x008AFF, 0xFFFFFF, true, true},  {10, 1, 0x0000FF, 0, false, false},
      {11, 1, 0x0000FF, 0, false, true},        {66, 3, 0, 0, false, true},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.index);
    KrShapePropertyRecord r = Record(kKrShapeQuickStyle);
    r.recordUndo = 0;
    r.quickStyle = {KR_QUICK_STYLE_FRAME_SHAPE, s.index, 0, 0};
    ASSERT_EQ(frame->setShapeProperty(r), 1);
    EXPECT_EQ(shape->m_fill.m_nType, s.fillKind);
    if (s.fillKind == 1) EXPECT_EQ(shape->m_fill.m_crColor, s.fill);
    EXPECT_EQ(shape->m_line.m_nCompound != 0, s.lined);
    if (s.lined) {
      EXPECT_EQ(shape->m_line.m_crColor, s.line);
      EXPECT_EQ(shape->m_line.m_nWidth, 40);
    }
    EXPECT_EQ(shape->m_pOuterShadow != nullptr, s.shadowed);
  }
  // The gradient of style 66: the family's accent to its light colour.
  ASSERT_EQ(shape->m_fill.m_aStops.count(), 2u);
  EXPECT_EQ(shape->m_fill.m_aStops.elementAt(0)->color, 0x828282u);
  EXPECT_EQ(shape->m_fill.m_aStops.elementAt(1)->color, 0xE6E6E6u);

  for (int32_t index : {1, 8, 14, 24}) {
    SCOPED_TRACE(index);
    KrShapePropertyRecord r = Record(kKrShapeQuickStyle);
    r.quickStyle = {KR_QUICK_STYLE_FRAME_LINE, 0, index, 0};
    ASSERT_EQ(frame->setShapeProperty(r), 1);
    KR_FRAME_FORMAT_QUICK_STYLE q{};
    q.nQuickStyleFrameType = KR_QUICK_STYLE_FRAME_LINE;
    KrFrameFormatRequest ask;
    ask.quickStyle = &q;
    ASSERT_EQ(frame->getShapeProperty(ask), 1);
    EXPECT_EQ(q.nLinePreset, index);
  }
  // A line changed by hand is no longer a gallery style.
  KrShapePropertyRecord wider = Record(kKrShapeLineStyle);
  wider.lineStyle = {30, 1, 1, 1, 3, {0, 0, 0, 0}};
  ASSERT_EQ(frame->setShapeProperty(wider), 1);
  KR_FRAME_FORMAT_QUICK_STYLE q{};
  q.nQuickStyleFrameType = KR_QUICK_STYLE_FRAME_LINE;
  KrFrameFormatRequest ask;
  ask.quickStyle = &q;
  ASSERT_EQ(frame->getShapeProperty(ask), 1);
  EXPECT_EQ(q.nLinePreset, 0);

  // A picture style: its white frame and shadow; undo gives the shape back.
  const std::string before = Dump(sheet_);
  KrShapePropertyRecord picture = Record(kKrShapeQuickStyle);
  picture.quickStyle = {KR_QUICK_STYLE_FRAME_PICTURE, 0, 0, 2};
  ASSERT_EQ(frame->setShapeProperty(picture), 1);
  EXPECT_EQ(shape->m_line.m_nWidth, 200);
  EXPECT_EQ(shape->m_line.m_crColor, 0xFFFFFFu);
  EXPECT_NE(shape->m_pOuterShadow, nullptr);
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(Dump(sheet_), before);
}

TEST_F(ShapeFormatTest, GradientShadesNeedAnObjectAndAColourThatCanBeShaded) {
  xlsFrame* frame = openShapes();
  ASSERT_NE(frame, nullptr);
  uint32_t c1 = 0, c2 = 0, c3 = 0;
  EXPECT_EQ(frame->getGradientDrawColors(1, 0xF0F0F0, &c1, &c2, &c3), 0);  // too light to lighten
  EXPECT_EQ(frame->getGradientDrawColors(0, 0x101010, &c1, &c2, &c3), 0);  // too dark to darken
  ASSERT_EQ(frame->getGradientDrawColors(1, 0x404040, &c1, &c2, &c3), 1);
  EXPECT_GT(c1 & 0xFF, 0x40u);
  select(frame, {});
  EXPECT_EQ(frame->getGradientDrawColors(1, 0x404040, &c1, &c2, &c3), 0);
}

TEST_F(ShapeFormatTest, ABinaryWorkbooksShapeTakesTheClassicShadowRecord) {
  xlsFrame* frame = openShapes();
  ASSERT_NE(frame, nullptr);
  KrShape* shape = object(0)->shape();
  ASSERT_NE(shape, nullptr);
  // As a shape read from a binary workbook.
  shape->m_bOoxmlSource = 0;
  struct Case {
    const char* what;
    int32_t preset;
    float size, angle, distance;
    int32_t transparency;
    int32_t answer;
    int32_t type;  // the record's kind (-1: a fresh record, shown as none)
    int32_t offsetX, offsetY;
    int32_t scaleX, skewA, skewB, originX;
  };
  // 90 % of the unit (58,982.4) and the skew from its half, in the
  // shadow's 575ths of an inch: 147,711 and -8,204 (rounded).
  const int32_t s90 = 147711, k90 = -8204;
  const Case cases[] = {
      {"plain, down right", 1, 100, 45, 3, 50, 1, 0, 42, 42, 0, 0, 0, 0},
      {"plain, straight up", 5, 100, 270, 4, 0, 1, 0, 0, -80, 0, 0, 0, 0},
      {"smaller: a perspective skewed left", 2, 90, 0, 2, 0, 1, 2, 40, 0, s90, -k90, 0, 0},
      {"smaller: a perspective skewed down", 4, 90, 0, 2, 0, 1, 2, 40, 0, s90, 0, k90, 0},
      {"lying behind, right", 20, 100, 0, 0, 0, 1, 2, 0, 0, 0, 0, 82062, 142137},
      {"lying in front, left", 24, 100, 0, 0, 0, 1, 2, 0, 0, 0, 0, 82062, -142137},
      {"an inner shadow has no classic form", 12, 100, 0, 3, 0, 0, -1, 25400, 25400, 0, 0, 0, 0},
      {"off", 0, 100, 0, 3, 0, 1, -1, 25400, 25400, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KR_FRAME_FORMAT_SHADOW g{};
    g.nPreset = c.preset;
    g.nColor = 0x123456;
    g.nTransparency = c.transparency;
    g.nSize = c.size;
    g.nAngle = c.angle;
    g.nDistance = c.distance;
    EXPECT_EQ(frame->applyShadow(object(0), &g), c.answer);
    // No DrawingML shadow is made for it.
    EXPECT_EQ(shape->m_pOuterShadow, nullptr);
    EXPECT_EQ(shape->m_pInnerShadow, nullptr);
    if (c.type == -1) {
      EXPECT_TRUE(shape->m_pShadow == nullptr || shape->m_pShadow->m_nShadowType == -1);
      EXPECT_FALSE(shape->hasShadow());
      continue;
    }
    ASSERT_NE(shape->m_pShadow, nullptr);
    const KrShadowFormat& s = *shape->m_pShadow;
    EXPECT_TRUE(shape->hasShadow());
    EXPECT_EQ(s.m_nShadowType, c.type);
    EXPECT_EQ(s.m_crColor, 0x808080u);
    EXPECT_EQ(s.m_crBackColor, 0xBEBEBEu);
    EXPECT_EQ(s.m_nAlpha, (100 - c.transparency) * 65536 / 100 * 255 / 65536);
    EXPECT_EQ(s.m_nOffsetX, c.offsetX);
    EXPECT_EQ(s.m_nOffsetY, c.offsetY);
    if (c.type == 2) {
      EXPECT_EQ(s.m_nScaleXToX, c.scaleX);
      EXPECT_EQ(s.m_nScaleYToX, c.skewA);
      EXPECT_EQ(s.m_nScaleXToY, c.skewB);
      EXPECT_EQ(s.m_nOriginX, c.originX);
    }
    // Read back: a perspective shadow its own preset, a plain one 1, with
    // the distance, the angle and the transparency written.
    KR_FRAME_FORMAT_SHADOW back{};
    KrFrameFormatRequest q;
    q.shadow = &back;
    ASSERT_EQ(frame->getShapeProperty(q), 1);
    EXPECT_EQ(back.nPreset, c.type == 2 ? c.preset : 1);
    EXPECT_NEAR(back.nTransparency, c.transparency, 1);
    if (c.type == 0 || c.preset <= 9) {
      EXPECT_NEAR(back.nDistance, c.distance, 0.1);
      if (c.distance != 0) EXPECT_NEAR(back.nAngle, c.angle, 1);
      EXPECT_NEAR(back.nSize, c.size, 0.5);
    }
  }
  // A package's shape keeps the DrawingML shadows.
  KR_FRAME_FORMAT_SHADOW g{};
  g.nPreset = 1;
  g.nDistance = 3;
  ASSERT_EQ(frame->applyShadow(object(1), &g), 1);
  EXPECT_NE(object(1)->shape()->m_pOuterShadow, nullptr);
}

TEST_F(ShapeFormatTest, ThreeDFormatAndRotationReadBackAndUndoAsOneStep) {
  xlsFrame* frame = openShapes();
  ASSERT_NE(frame, nullptr);
  KrShape* shape = object(0)->shape();
  ASSERT_TRUE(shape->isOoxml());
  const std::string before = Dump(sheet_);
  KrShapePropertyRecord r = Record(kKrShape3DFormat | kKrShape3DRotation);
  r.format3D.nBevelTopType = 5;
  r.format3D.nBevelBottomType = 6;
  r.format3D.nBevelTopWidth = 6;
  r.format3D.nBevelTopHeight = 3;
  r.format3D.nBackDepth = 10;
  r.format3D.nDepthColor = 0xAA5500;
  r.rotation3D.nPreset = 1;
  r.rotation3D.nXRotation = 10.7f;
  r.rotation3D.nYRotation = 20;
  r.rotation3D.nZRotation = 1000030;  // a turn is kept within one round
  r.rotation3D.nPerspectiveAngle = 45;
  const int32_t steps = frame->getUndoManager()->getNextIndex();
  ASSERT_EQ(frame->setShapeProperty(r), 1);
  EXPECT_EQ(frame->getUndoManager()->getNextIndex(), steps + 1);
  ASSERT_NE(shape->m_pExtrusion, nullptr);
  ASSERT_NE(shape->m_pExtrusionView, nullptr);
  EXPECT_NE(shape->m_nFlags & kShapeHas3D, 0u);
  // The model's bevel numbers and EMU.
  EXPECT_EQ(shape->m_pExtrusion->m_nBevelTopPreset, 1);
  EXPECT_EQ(shape->m_pExtrusion->m_nBevelBottomPreset, 12);
  EXPECT_EQ(shape->m_pExtrusion->m_nBevelTopWidth, 6 * 12700);
  EXPECT_EQ(shape->m_pExtrusion->m_nBackDepth, 10 * 12700);
  EXPECT_EQ(shape->m_pExtrusionView->m_dRotationX, 10.0);
  EXPECT_EQ(shape->m_pExtrusionView->m_dRotationY, -20.0);
  EXPECT_EQ(shape->m_pExtrusionView->m_dRotationZ, -(1000030 % 360));
  KR_FRAME_FORMAT_3D_FORMAT f{};
  KrFrameFormatRequest q;
  q.format3D = &f;
  ASSERT_EQ(frame->getShapeProperty(q), 1);
  EXPECT_EQ(f.nBevelTopType, 5);
  EXPECT_EQ(f.nBevelBottomType, 6);
  EXPECT_FLOAT_EQ(f.nBevelTopWidth, 6);
  EXPECT_FLOAT_EQ(f.nBevelTopHeight, 3);
  EXPECT_FLOAT_EQ(f.nBackDepth, 10);
  EXPECT_EQ(f.nDepthColor, 0xAA5500u);
  KR_FRAME_FORMAT_3D_ROATION t{};
  KrFrameFormatRequest qt;
  qt.rotation3D = &t;
  ASSERT_EQ(frame->getShapeProperty(qt), 1);
  EXPECT_EQ(t.nPreset, 1);
  EXPECT_FLOAT_EQ(t.nXRotation, 10);
  EXPECT_FLOAT_EQ(t.nYRotation, 20);
  EXPECT_FLOAT_EQ(t.nZRotation, 1000030 % 360);
  EXPECT_FLOAT_EQ(t.nPerspectiveAngle, 45);
  // Presets put their own turns and camera; z stays where a preset keeps it.
  const struct {
    int32_t preset;
    double x, y, z;
    int32_t camera;
  } kPresets[] = {{0, 0, 0, 0, 47}, {2, 45, -35, -(1000030 % 360), 3}, {4, -45, 35, -60, 20}, {11, 54, 58, 57, 10}};
  for (const auto& p : kPresets) {
    SCOPED_TRACE(p.preset);
    KR_FRAME_FORMAT_3D_ROATION g = r.rotation3D;
    g.nPreset = p.preset;
    ASSERT_EQ(frame->apply3DRotation(object(0), &g), 1);
    EXPECT_EQ(shape->m_pExtrusionView->m_dRotationX, p.x);
    EXPECT_EQ(shape->m_pExtrusionView->m_dRotationY, p.y);
    EXPECT_EQ(shape->m_pExtrusionView->m_dRotationZ, p.z);
    EXPECT_EQ(shape->m_pExtrusionView->m_nCamera, p.camera);
    ASSERT_EQ(frame->getShapeProperty(qt), 1);
    EXPECT_EQ(t.nPreset, p.preset);
  }
  EXPECT_EQ(frame->apply3DRotation(object(0), nullptr), 0);
  // Undone: the objects as they were, without 3-D.
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(Dump(sheet_), before);
  EXPECT_EQ(object(0)->shape()->m_pExtrusion, nullptr);
  EXPECT_EQ(frame->getShapeProperty(q), 0);
  // A binary workbook's shape takes the depth and the y turn only.
  KrShape* plain = object(1)->shape();
  plain->m_bOoxmlSource = 0;
  ASSERT_EQ(frame->apply3DFormat(object(1), &r.format3D), 1);
  EXPECT_EQ(plain->m_pExtrusion->m_nBevelTopPreset, 0);
  EXPECT_EQ(plain->m_pExtrusion->m_nBackDepth, 10 * 12700);
  ASSERT_EQ(frame->apply3DRotation(object(1), &r.rotation3D), 1);
  EXPECT_EQ(plain->m_pExtrusionView->m_dRotationX, 0.0);
  EXPECT_EQ(plain->m_pExtrusionView->m_dRotationY, 20.0);
  EXPECT_EQ(plain->m_pExtrusionView->m_dRotationZ, 0.0);
  // No group: the 3-D goes.
  ASSERT_EQ(frame->apply3DFormat(object(1), nullptr), 1);
  EXPECT_EQ(plain->m_pExtrusion, nullptr);
  EXPECT_EQ(plain->m_nFlags & kShapeHas3D, 0u);
}

// A picture fill from a file, the host's pixels or a texture. The old fill
// goes first: a picture that cannot be made leaves the picture or texture
// fill without a picture, and the one recorded step gives the old fill back.
// A texture with pixels is a tiled texture fill (kind 5) whose picture the
// object's link record names too; in a binary workbook its colour is 0.
TEST_F(ShapeFormatTest, APictureFillComesFromAFileOrPixelsAndAFailedOneLeavesTheFillReset) {
  xlsFrame* frame = openShapes();
  ASSERT_NE(frame, nullptr);
  KrShape* shape = object(0)->shape();
  const uint32_t solid = shape->m_fill.m_crColor;
  ASSERT_EQ(shape->m_fill.m_nType, kFillSolid);
  std::vector<uint8_t> rgba(8 * 4 * 4, 0x80);
  const uintptr_t address = reinterpret_cast<uintptr_t>(rgba.data());
  struct Case {
    const char* what;
    std::function<void(KR_FRAME_FORMAT_FILL&)> set;
    bool binary;  // the shape as a binary workbook's
    int32_t answer;
    int32_t kind;  // the fill kind after it
    bool picture;  // with a picture
    uint8_t tiled;
    bool linked;   // the link record names the picture
  };
  auto pixels = [&](KR_FRAME_FORMAT_FILL& g, int32_t kind, int32_t format) {
    g.picture.nSourceKind = kind;
    g.picture.nPixelAddress = static_cast<uint32_t>(address & 0xFFFFFFFFu);
    const uint64_t wide = address;
    std::memcpy(g.picture.nPixelAddressWide, &wide, sizeof wide);
    if (kind == 0) {
      g.picture.nTextureType = 3;
      g.picture.nTextureFormat = format, g.picture.nTextureWidth = 8, g.picture.nTextureHeight = 4;
    } else {
      g.picture.nPixelFormat = format, g.picture.nPixelWidth = 8, g.picture.nPixelHeight = 4;
    }
  };
  const std::string file = KrCorpusDir() + "/images/basn6a08.png";
  const std::vector<Case> cases = {
      {"no such file", [](KR_FRAME_FORMAT_FILL& g) { std::strcpy(g.picture.szPictureFilePath, "/no/such.png"); },
       false, 0, kFillPicture, false, 0, false},
      {"a format the engine cannot keep", [&](KR_FRAME_FORMAT_FILL& g) { pixels(g, 2, 3); }, false, 0, kFillPicture,
       false, 0, false},
      {"a texture in a pixel format it cannot take", [&](KR_FRAME_FORMAT_FILL& g) { pixels(g, 0, 3); }, false, 0,
       kFillViewPicture, false, 1, false},
      {"a texture without its kind: no fill", [&](KR_FRAME_FORMAT_FILL& g) {
         pixels(g, 0, 1);
         g.picture.nTextureType = 0;
       }, false, 1, kFillNone, false, 0, false},
      {"a picture file", [&](KR_FRAME_FORMAT_FILL& g) {
         g.picture.nSourceKind = 1;
         std::strncpy(g.picture.szPictureFilePath, file.c_str(), sizeof g.picture.szPictureFilePath - 1);
       }, false, 1, kFillPicture, true, 0, false},
      {"the host's pixels", [&](KR_FRAME_FORMAT_FILL& g) { pixels(g, 2, 1); }, false, 1, kFillPicture, true, 0, false},
      {"a texture, tiled", [&](KR_FRAME_FORMAT_FILL& g) { pixels(g, 0, 2); }, false, 1, kFillViewPicture, true, 1,
       true},
      {"a binary workbook's texture", [&](KR_FRAME_FORMAT_FILL& g) { pixels(g, 0, 1); }, true, 1, kFillViewPicture,
       true, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    object(0)->setHyperlink(nullptr);
    const uint8_t source = object(0)->shape()->m_bOoxmlSource;
    if (c.binary) object(0)->shape()->m_bOoxmlSource = 0;
    KrShapePropertyRecord r = Record(kKrShapeFill);
    r.fill.nFillSelector = 3;
    r.fill.picture.nSourceKind = 1;
    r.fill.nPictureTransparency = 20;
    c.set(r.fill);
    const int32_t steps = frame->getUndoManager()->getNextIndex();
    ASSERT_EQ(frame->setShapeProperty(r), 1);
    EXPECT_EQ(frame->applyFill(object(0), &r.fill), c.answer);
    shape = object(0)->shape();
    EXPECT_EQ(shape->m_fill.m_nType, c.kind);
    EXPECT_EQ(shape->m_fill.m_bTile, c.tiled);
    const uint32_t id = shape->m_fill.m_pPicture != nullptr ? shape->m_fill.m_pPicture->m_nPictureId : 0;
    if (c.picture) {
      EXPECT_NE(id, 0u);
      EXPECT_NE(frame->getBook()->getPictures()->find(id), nullptr);
      EXPECT_EQ(shape->m_fill.m_nAlpha, 204);
    } else {
      EXPECT_EQ(id, 0u);
    }
    if (c.binary) EXPECT_EQ(shape->m_fill.m_crColor, 0u);
    if (!c.binary && c.kind != kFillNone) EXPECT_NE(shape->m_fill.m_crColor, 0u);
    const xlsObjHyperlink* link = object(0)->hyperlink();
    if (c.linked) {
      ASSERT_NE(link, nullptr);
      EXPECT_EQ(link->pictureIndex, static_cast<int32_t>(id));
    } else {
      EXPECT_TRUE(link == nullptr || link->pictureIndex == -1);
    }
    // One step, undone to the solid fill.
    EXPECT_EQ(frame->getUndoManager()->getNextIndex(), steps + 1);
    ASSERT_EQ(frame->undo(false), 1);
    shape = object(0)->shape();
    EXPECT_EQ(shape->m_fill.m_nType, kFillSolid);
    EXPECT_EQ(shape->m_fill.m_crColor, solid);
    shape->m_bOoxmlSource = source;
  }
  // Another fill takes the picture's place.
  KrShapePropertyRecord r = Record(kKrShapeFill);
  r.fill.nFillSelector = 3;
  pixels(r.fill, 2, 1);
  ASSERT_EQ(frame->setShapeProperty(r), 1);
  r.fill.nFillSelector = 1;
  r.fill.nSolidColor = 0x010203;
  ASSERT_EQ(frame->setShapeProperty(r), 1);
  EXPECT_EQ(object(0)->shape()->m_fill.m_nType, kFillSolid);
  EXPECT_EQ(object(0)->shape()->m_fill.m_crColor, 0x010203u);
}

// A texture named without its pixels makes the fill a texture fill with no
// picture (it paints nothing), where it used to be refused with the old fill
// kept; the picture the fill showed before is let go of. One undo step puts
// the old fill back.
TEST_F(ShapeFormatTest, ATextureWithoutItsPixelsBecomesAnEmptyTextureFill) {
  xlsFrame* frame = openShapes();
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(object(0)->shape()->m_fill.m_nType, kFillSolid);
  const uint32_t solid = object(0)->shape()->m_fill.m_crColor;
  KrShapePropertyRecord r = Record(kKrShapeFill);
  r.fill.nFillSelector = 3;
  r.fill.picture.nSourceKind = 0;
  r.fill.picture.nTextureType = 3;
  r.fill.picture.nTextureFormat = 1, r.fill.picture.nTextureWidth = 8, r.fill.picture.nTextureHeight = 4;
  r.fill.nPictureTransparency = 20;
  const int32_t steps = frame->getUndoManager()->getNextIndex();
  ASSERT_EQ(frame->setShapeProperty(r), 1);
  EXPECT_EQ(frame->applyFill(object(0), &r.fill), 1);
  const KrShape* shape = object(0)->shape();
  EXPECT_EQ(shape->m_fill.m_nType, kFillViewPicture);
  EXPECT_EQ(shape->m_fill.m_pPicture == nullptr || shape->m_fill.m_pPicture->m_nPictureId == 0, true);
  EXPECT_EQ(shape->m_fill.m_nAlpha, 204);
  // The host reads it back as a picture or texture fill.
  KR_FRAME_FORMAT_FILL back{};
  KrFrameFormatRequest q;
  q.fill = &back;
  ASSERT_EQ(frame->getShapeProperty(q), 1);
  EXPECT_EQ(back.nFillSelector, 3);
  EXPECT_EQ(frame->getUndoManager()->getNextIndex(), steps + 1);
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(object(0)->shape()->m_fill.m_nType, kFillSolid);
  EXPECT_EQ(object(0)->shape()->m_fill.m_crColor, solid);
}

TEST_F(ShapeFormatTest, ShapeAndPictureStylesAreRecognisedFromTheLookTheyGive) {
  xlsFrame* frame = openShapes();
  ASSERT_NE(frame, nullptr);
  auto read = [&](int32_t kind) {
    KR_FRAME_FORMAT_QUICK_STYLE g{};
    g.nQuickStyleFrameType = kind;
    g.nShapePreset = g.nPicturePreset = g.nLinePreset = -7;
    KrFrameFormatRequest q;
    q.quickStyle = &g;
    EXPECT_EQ(frame->getShapeProperty(q), 1);
    return kind == KR_QUICK_STYLE_FRAME_SHAPE ? g.nShapePreset : g.nPicturePreset;
  };
  auto apply = [&](int32_t kind, int32_t index) {
    KrShapePropertyRecord r = Record(kKrShapeQuickStyle);
    r.recordUndo = 0;
    r.quickStyle = {kind, index, 0, index};
    ASSERT_EQ(frame->setShapeProperty(r), 1);
  };
  // Each family's variants: plain, outlined, shadowed, gradient.
  for (int32_t index : {1, 2, 3, 4, 5, 6, 13, 30, 49, 66, 72}) {
    SCOPED_TRACE(index);
    apply(KR_QUICK_STYLE_FRAME_SHAPE, index);
    EXPECT_EQ(read(KR_QUICK_STYLE_FRAME_SHAPE), index);
  }
  // A look changed after the style is no style.
  KrShapePropertyRecord r = Record(kKrShapeFill);
  r.fill.nFillSelector = 1;
  r.fill.nSolidColor = 0x123456;
  ASSERT_EQ(frame->setShapeProperty(r), 1);
  EXPECT_EQ(read(KR_QUICK_STYLE_FRAME_SHAPE), 0);
  // Picture styles on a picture: each its own look and outline (8 and 9
  // are cut to a rounded rectangle and an oval); the reset alone (index
  // 0) leaves the rectangle, style 1.
  frame->getSelection()->clearObjects();
  ASSERT_EQ(frame->insertPictureFile((KrCorpusDir() + "/images/basn6a08.png").c_str(), false, true, 400, 300), 1);
  xlsSheetObj* picture = frame->getSelectedObject();
  ASSERT_NE(picture, nullptr);
  const struct {
    int32_t index, want, outline;
  } kPictures[] = {{2, 2, 1}, {4, 4, 1}, {5, 5, 1}, {6, 6, 2}, {7, 7, 1}, {8, 8, 2}, {9, 9, 3}, {0, 1, 1}};
  for (const auto& c : kPictures) {
    SCOPED_TRACE(c.index);
    apply(KR_QUICK_STYLE_FRAME_PICTURE, c.index);
    EXPECT_EQ(read(KR_QUICK_STYLE_FRAME_PICTURE), c.want);
    EXPECT_EQ(picture->shape()->presetNumber(), c.outline);
  }
  // A kind the galleries do not have is not answered.
  KR_FRAME_FORMAT_QUICK_STYLE g{};
  g.nQuickStyleFrameType = 7;
  KrFrameFormatRequest q;
  q.quickStyle = &g;
  EXPECT_EQ(frame->getShapeProperty(q), 0);
}

// The graphic-attribute record the object panels read: a new shape's look
// without a selection, else the first selected object's kind, line, fill,
// arrows and (unless the detail is skipped) its shape type and styles.
TEST_F(ShapeFormatTest, TheGraphicAttributesDescribeTheFirstSelectedObject) {
  xlsFrame* frame = openShapes();
  ASSERT_NE(frame, nullptr);
  object(1)->shape()->m_fill.m_nType = kFillNone;
  object(1)->shape()->m_line.setEndKinds(2, 5);
  object(2)->setShapeType(xlsSheetObj::kLine);
  const uint32_t blue = object(0)->shape()->m_fill.m_crColor & 0xFFFFFF;
  const int32_t kUnset = 777;
  auto fill = [&](const std::vector<int32_t>& which, bool skip) {
    select(frame, which);
    KrGrapAttrInfo r;
    std::memset(&r, 0, sizeof r);
    r.nShapeType = kUnset;
    r.nBright = kUnset;
    EXPECT_EQ(frame->getGraphicAttributes(&r, skip), 1);
    return r;
  };
  KrGrapAttrInfo none = fill({}, false);
  EXPECT_EQ(none.eObjectType, 0);
  const int32_t trailing[6] = {none.nFrameByte, none.nRotationState, none.bRotationAllowed,
                               none.bReplacementAllowed, none.bHyperlinkAllowed, none.bMedia};
  const int32_t wantTrailing[6] = {0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(trailing[i], wantTrailing[i]) << "trailing word " << i;

  // The shape type is the host's gallery code: a rectangle 201; a line
  // of type 20 (no straight connector) has none.
  const struct {
    std::vector<int32_t> which;
    bool skip;
    int32_t kind, fillColour, arrows, shapeType, bright;
  } kCases[] = {
      {{0}, false, 6, static_cast<int32_t>(blue), 0, 201, 0},
      {{1, 0}, false, 6, -1, 0x82, 201, 0},      // the first selected decides
      {{1}, true, 6, -1, 0x82, kUnset, kUnset},  // detail skipped, line and fill kept
      {{2}, false, 9, static_cast<int32_t>(blue), 0, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "object " << c.which[0] << " skip " << c.skip);
    const KrGrapAttrInfo r = fill(c.which, c.skip);
    EXPECT_EQ(r.eObjectType, c.kind);
    EXPECT_EQ(r.nFillColor, c.fillColour);
    EXPECT_EQ(r.nArrowType, c.arrows);
    EXPECT_EQ(r.nShapeType, c.shapeType);
    EXPECT_EQ(r.nBright, c.bright);
    EXPECT_EQ(r.nWidth | r.nHeight | r.nRate, 0);
  }
  EXPECT_EQ(frame->getGraphicAttributes(nullptr, false), 0);
  // Straight connectors by their arrowheads, an ellipse round or not, a
  // type the table lacks.
  const struct {
    int32_t type, startHead, endHead, code;
    bool square;
  } kCodes[] = {
      {32, 0, 0, 101, false}, {32, 0, 2, 102, false}, {34, 1, 0, 105, false}, {38, 2, 5, 109, false},
      {33, 2, 2, 0, false},   {3, 0, 0, 206, true},   {3, 0, 0, 209, false},  {21, 0, 0, 225, false},
      {187, 0, 0, 503, false}, {10, 0, 0, 0, false},
  };
  for (const auto& c : kCodes) {
    SCOPED_TRACE(testing::Message() << "type " << c.type);
    xlsSheetObj* o = object(0);
    o->setShapeType(c.type);
    o->shape()->m_line.setEndKinds(c.startHead, c.endHead);
    KrRect place;
    xlsPainter* painter = frame->getSheetView()->getPainter();
    ASSERT_NE(painter, nullptr);
    ASSERT_TRUE(painter->objectRect(o, &place));
    const int32_t w = place.right - place.left;
    o->applyTrackedRectWith(painter,
                            KrRect(place.left, place.top, place.left + w, place.top + (c.square ? w : w / 2)), 0);
    const KrGrapAttrInfo r = fill({0}, false);
    EXPECT_EQ(r.nShapeType, c.code);
  }
}

// The host's character and paragraph records for the selected object's
// text: the first run's face, size, bold, underline and colour; its first
// paragraph's alignment and where the text block stands. Without a
// selected object both answer 0; a shape without text answers size 11.
TEST_F(ShapeFormatTest, TheSelectedObjectsTextGivesTheCharacterAndParagraphRecords) {
  const std::string box =
      "<a:prstGeom prst=\"rect\"/></xdr:spPr><xdr:txBody><a:bodyPr anchor=\"ctr\"/><a:p><a:pPr algn=\"r\"/><a:r>"
      "<a:rPr sz=\"1400\" b=\"1\" u=\"sng\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
      "<a:latin typeface=\"Arial\"/></a:rPr><a:t>Hi</a:t></a:r></a:p></xdr:txBody><xdr:spPr>";
  XlsxFixture f = xlsxdraw::WithDrawing(xlsxdraw::TwoCell(xlsxdraw::Shape(2, "Box", box), 1, 1, 3, 4) +
                                        xlsxdraw::TwoCell(xlsxdraw::Shape(3, "Plain", "<a:prstGeom prst=\"rect\"/>"), 4, 1, 6, 4));
  xlsFrame* frame = openPath(write(f, "object-text"), true);
  ASSERT_NE(frame, nullptr);
  sheet_ = frame->getActiveSheet();
  ASSERT_EQ(sheet_->getObjects()->count(), 2);
  auto word = [](const std::vector<uint8_t>& r, size_t at) {
    return static_cast<uint32_t>(r[at] | (r[at + 1] << 8) | (r[at + 2] << 16) | (static_cast<uint32_t>(r[at + 3]) << 24));
  };
  std::vector<uint8_t> font(72, 0xEE), para(64, 0xEE);
  frame->getSelection()->clearObjects();
  EXPECT_EQ(frame->getFontInfo(font.data()), 0);
  EXPECT_EQ(frame->getParaInfo(para.data()), 0);
  select(frame, {0});
  ASSERT_EQ(frame->getFontInfo(font.data()), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&font[2])), "Arial");
  EXPECT_EQ(font[34] | (font[35] << 8), 14);
  EXPECT_EQ(font[36] | (font[37] << 8), 1);
  EXPECT_EQ(word(font, 40), 0x400u | 0x100u);
  EXPECT_EQ(word(font, 44), 1u | 4u | 32u | 128u | 0x4000u);
  EXPECT_EQ(word(font, 48), 0x0000FFu);  // red in the low byte
  EXPECT_EQ(word(font, 52), 0xFFFFFFFFu);
  EXPECT_EQ(word(font, 60), 0u);
  ASSERT_EQ(frame->getParaInfo(para.data()), 1);
  EXPECT_EQ(word(para, 8), 1u);  // right
  EXPECT_EQ(word(para, 4), 5u);  // centred vertically
  select(frame, {1});
  ASSERT_EQ(frame->getFontInfo(font.data()), 1);
  EXPECT_EQ(font[34] | (font[35] << 8), 11);
  EXPECT_EQ(word(font, 44), 0u);
}
