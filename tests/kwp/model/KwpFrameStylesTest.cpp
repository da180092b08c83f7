// What a frame shows the host's editing screens: the fill's transparency in
// percent, the host's shape code of its preset, the line gallery style its
// outline matches, and the graphic-attribute record of the selection.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "kwp/KwpModelFixture.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeEffects.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameStyles.h"
#include "kwp/model/frames/KwpGrapAttr.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/frames/KwpPolyShape.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/caret/KwpView.h"

namespace {

// Tests here build frames with or without a shape format and delete them before they end, because
// makeFrame() and shapeFrame() leave the frame with the caller.
class KwpFrameStylesTest : public KwpModelTest {
 protected:
  // A text box of the preset over the rectangle, owning its shape.
  KwpFrame* shapeFrame(int32_t preset, const KrRect& rect = KrRect(0, 0, 1440, 720)) {
    // The frame kind stays text box whatever the preset, so shapeFrame(32) differs from
    // shapeFrame(1) in its shape and not in its kind.
    KwpFrame* f = makeFrame(kKwpFrameTextBox);
    f->m_rect = rect;
    KrShape* shape = KrShape::create(preset, rect);
    EXPECT_NE(shape, nullptr) << preset;
    f->setShapeFormat(shape);
    return f;
  }
};

// Only a shape frame whose preset is of the kinds 33 to 40 answers 1: the
// kinds on either side, lines of type 4 and frames without a shape answer 0.
TEST_F(KwpFrameStylesTest, ShapeKinds33To40AreTheConnectors) {
  // 32 and 41 lie just outside the range, 33 and 40 just inside, so a bound that is off by one
  // fails here.
  const struct {
    int32_t preset;
    int32_t want;
  } kCases[] = {{20, 0}, {32, 0}, {33, 1}, {36, 1}, {40, 1}, {41, 0}, {1, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.preset);
    KwpFrame* f = shapeFrame(c.preset);
    // The answer must not depend on the argument, so both values are tried on the same frame.
    for (int32_t argument : {0, 1}) EXPECT_EQ(f->isShapeKind33to40(argument), c.want);
    delete f;
  }
  KwpFrame* line = makeFrame(kKwpFrameLine);
  EXPECT_EQ(line->isShapeKind33to40(0), 0);
  delete line;
  KwpFrame* bare = makeFrame(kKwpFrameTextBox);
  EXPECT_EQ(bare->isShapeKind33to40(0), 0);
  delete bare;
}

TEST_F(KwpFrameStylesTest, TransparencyIsTheFillAlphaInPercent) {
  KwpFrame* f = shapeFrame(1);
  struct Case {
    int32_t set, alpha, read;
  };
  // 50 percent leaves 127.5 of 255, kept as 127; read back, 128 * 100 / 255 is 50.2 and gives 50.
  // 20 percent leaves exactly 204. A value outside 0 to 100 is not clamped to the nearer end but
  // makes the fill opaque: 150 reads 0, not 100.
  const Case cases[] = {{50, 127, 50}, {0, 255, 0},  {100, 0, 100},
                        {150, 255, 0}, {-3, 255, 0}, {20, 204, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    f->setTransparency(c.set);
    EXPECT_EQ(f->getShapeFormat()->m_fill.m_nAlpha, c.alpha);
    EXPECT_EQ(f->getTransparency(), c.read);
  }
  // Every percent reads back as set.
  for (int32_t p = 0; p <= 100; ++p) {
    f->setTransparency(p);
    EXPECT_EQ(f->getTransparency(), p);
  }
  // Without a shape format nothing is kept.
  KwpFrame* table = makeFrame(kKwpFrameTable);
  table->setTransparency(40);
  EXPECT_EQ(table->getTransparency(), 0);
  delete table;
  delete f;
}

TEST_F(KwpFrameStylesTest, ShapeCodesFollowThePresetAndTheArrowheads) {
  struct Case {
    int32_t preset;
    KrRect rect;
    int32_t startHead, endHead;
    int32_t code;
  };
  // The rectangle is part of a case because preset 3 has two codes: 206 when the sides are equal,
  // 209 for 1440 by 720.
  const KrRect wide(0, 0, 1440, 720), square(0, 0, 720, 720);
  // For connectors the code is a base plus the number of ends with a head. Preset 32 starts at
  // 101; one head at either end gives 102, and two give 103, even of different kinds. In the same
  // way preset 34 goes from 104 to 106 with two heads.
  const Case cases[] = {
      {1, wide, 0, 0, 201},   {3, square, 0, 0, 206}, {3, wide, 0, 0, 209},  {61, wide, 0, 0, 601},
      {326, wide, 0, 0, 506}, {10, wide, 0, 0, 0},  // a preset the host has no code for
      {32, wide, 0, 0, 101},  {32, wide, 0, 1, 102},  {32, wide, 1, 0, 102}, {32, wide, 2, 1, 103},
      {34, wide, 0, 0, 104},  {34, wide, 1, 1, 106},  {38, wide, 0, 5, 108}, {20, wide, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.preset << " " << c.startHead << c.endHead);
    KwpFrame* f = shapeFrame(c.preset, c.rect);
    f->getShapeFormat()->m_line.setEndKinds(c.startHead, c.endHead);
    EXPECT_EQ(f->getShapeCode(), c.code);
    EXPECT_FALSE(f->hasPolyPath());
    delete f;
  }
  // A polygon frame is a polyline path.
  KwpFrame* poly = makeFrame(kKwpFramePoly);
  // The test sets no preset on this frame: being of the polygon kind is enough for the path and
  // for the code 13.
  EXPECT_TRUE(poly->hasPolyPath());
  EXPECT_EQ(poly->getShapeCode(), 13);
  delete poly;
  KwpFrame* table = makeFrame(kKwpFrameTable);
  EXPECT_EQ(table->getShapeCode(), 0);
  delete table;
}

TEST_F(KwpFrameStylesTest, TheLineGalleryStyleOfAnOutline) {
  struct Case {
    uint32_t colour;
    int32_t width, endKind, style, sizes;
    int32_t index;
  };
  // Each colour has six styles: ends 1, 2 and 4, each at width 20 and then 40. 0x5A4DFF is the
  // second colour, so its styles are 7 to 12, and end 2 at width 40 is the fourth of them: 10. The
  // fourth colour closes with 24, end 4 at width 40.
  const Case cases[] = {
      {0x000000, 20, 1, 1, 3, 1},  {0x000000, 40, 1, 1, 3, 2},  {0x000000, 20, 4, 1, 3, 5},
      {0x5A4DFF, 40, 2, 1, 3, 10}, {0x27C986, 40, 4, 1, 3, 24}, {0xFF9A69, 20, 1, 1, 3, 13},
      {0x123456, 20, 1, 1, 3, 0},  // not a gallery colour
      {0x000000, 30, 1, 1, 3, 0},  // nor width
      {0x000000, 20, 3, 1, 3, 0},  // nor end
      {0x000000, 20, 1, 2, 3, 0},  // nor line style
      {0x000000, 20, 1, 1, 2, 0},  // nor end size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    KwpFrame* f = shapeFrame(32);
    KrLineFormat& line = f->getShapeFormat()->m_line;
    line.m_crColor = c.colour;
    line.m_nWidth = c.width;
    line.m_nStyle = static_cast<uint8_t>(c.style);
    line.setEndKinds(0, c.endKind);
    line.setStartSize(c.sizes);
    line.setEndSize(c.sizes);
    EXPECT_EQ(f->getLineStyleIndex(), c.index);
    delete f;
  }
}

TEST_F(KwpFrameStylesTest, ShapeGalleryStylesApplyAndAreRecognised) {
  struct Case {
    int32_t n;
    int32_t fillType;
    uint32_t fill;
    int32_t alpha;
    uint8_t compound;
    uint32_t outline;
    bool shadow;
  };
  constexpr uint32_t kRed = 0x4D50C0,
                     kDarkRed = 0x36388C;  // column 0: (192, 80, 77), (140, 56, 54)
  // Six styles share a colour column before the next begins: style n is row (n - 1) % 6 of column
  // (n - 1) / 6, both counted from 0. So 44 is row 1 of column 7 and is built like style 2, and 72
  // is the last row of column 11.
  const Case cases[] = {
      {1, kFillNone, 0, 255, 1, kRed, false},
      {2, kFillSolid, kRed, 255, 1, kDarkRed, false},
      {3, kFillSolid, kRed, 128, 0, 0, false},
      {4, kFillSolid, kRed, 255, 1, 0xFFFFFF, false},
      {5, kFillSolid, kRed, 255, 1, kDarkRed, true},
      {6, kFillSolid, kDarkRed, 255, 1, kRed, false},
      {44, kFillSolid, 0xF0B000, 255, 1, 0x966E00, false},  // (0, 176, 240) over (0, 110, 150)
      {68, kFillSolid, 0, 255, 0, 0, false},                // black has no darker outline
      {72, kFillSolid, 0, 255, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    KwpFrame* f = shapeFrame(1);
    KrShapeFormat* format = f->getShapeFormat();
    // No case expects width 7 or compound 3, so a style that fails to write the outline is
    // noticed.
    format->m_line.m_nWidth = 7;
    format->m_line.m_nCompound = 3;
    f->applyShapeStyle(c.n);
    EXPECT_EQ(format->m_fill.m_nType, c.fillType);
    // Colour and alpha say nothing without a fill, so style 1 is checked for its fill type alone.
    // The outline below is treated alike: compound 0 means none is drawn.
    if (c.fillType == kFillSolid) {
      EXPECT_EQ(format->m_fill.m_crColor & 0xFFFFFFu, c.fill);
      EXPECT_EQ(format->m_fill.m_nAlpha, c.alpha);
    }
    EXPECT_EQ(format->m_line.m_nCompound, c.compound);
    if (c.compound != 0) {
      EXPECT_EQ(format->m_line.m_crColor & 0xFFFFFFu, c.outline);
      EXPECT_EQ(format->m_line.m_nWidth, 40);
    }
    // A shadow can be held in either of two places, so both are asked.
    EXPECT_EQ(format->hasShadow() || format->m_pOuterShadow != nullptr, c.shadow);
    EXPECT_EQ(f->getShapeStyleIndex(), c.n);
    delete f;
  }
  // Every style reads back as itself, and a change to it matches none.
  KwpFrame* f = shapeFrame(1);
  // The styles go onto one and the same frame, so each must also undo what the one before left,
  // such as the shadow of style 5 when 6 follows.
  for (int32_t n = 1; n <= 72; ++n) {
    f->applyShapeStyle(n);
    ASSERT_EQ(f->getShapeStyleIndex(), n);
  }
  f->applyShapeStyle(8);
  // The styles set width 40. One unit more is enough to lose the match, since recognition allows
  // no tolerance.
  f->getShapeFormat()->m_line.m_nWidth = 41;
  EXPECT_EQ(f->getShapeStyleIndex(), 0);
  // 0 leaves the frame alone; a number past the gallery is style 49.
  f->applyShapeStyle(0);
  EXPECT_EQ(f->getShapeFormat()->m_line.m_nWidth, 41);
  // 49 is the first style of column 8, as (49 - 1) / 6 is 8 with nothing left over.
  f->applyShapeStyle(80);
  EXPECT_EQ(f->getShapeStyleIndex(), 49);
  f->applyShapeStyle(-5);
  EXPECT_EQ(f->getShapeStyleIndex(), 49);
  delete f;
  // A line takes only the column's line colour.
  KwpFrame* line = shapeFrame(32);
  line->getShapeFormat()->m_line.m_nWidth = 9;
  line->applyShapeStyle(8);  // column 1: (220, 5, 0)
  // Colours keep red in the lowest byte, so 220, 5, 0 becomes 0x0005DC. The width 9 set above
  // survives, where a closed shape would get 40.
  EXPECT_EQ(line->getShapeFormat()->m_line.m_crColor & 0xFFFFFFu, 0x0005DCu);
  EXPECT_EQ(line->getShapeFormat()->m_line.m_nWidth, 9);
  EXPECT_EQ(line->getShapeFormat()->m_fill.m_nType, kFillNone);
  delete line;
  // Without a shape format nothing happens.
  KwpFrame* table = makeFrame(kKwpFrameTable);
  table->applyShapeStyle(2);
  EXPECT_EQ(table->getShapeStyleIndex(), 0);
  delete table;
}
}  // namespace

// ---- the host's graphic-attribute record of the selection ----
namespace {

// Fixture for tests that go through the document's selection: own() keeps a frame until TearDown()
// deletes it, and select() makes it the one selected frame. Both return the frame they are given,
// so the calls nest as select(own(...)).
class KwpGrapAttrRecordTest : public KwpFrameStylesTest {
 protected:
  void TearDown() override {
    // The selection goes first, as it still points at frames that are deleted next; false keeps
    // clear() from deleting them as well. The base fixture is torn down last because its document
    // is used here.
    doc()->m_selFrames.clear(false);
    for (KwpFrame* f : m_frames) delete f;
    KwpFrameStylesTest::TearDown();
  }
  KwpFrame* own(KwpFrame* f) {
    m_frames.push_back(f);
    return f;
  }
  KwpFrame* select(KwpFrame* f) {
    // Emptying the ring before the append keeps the selection at one frame when a test selects
    // several in turn.
    doc()->m_selFrames.clear(false);
    doc()->m_selFrames.append(f);
    return f;
  }
  // The record as the host hands it in: cleared, with marks in the fields
  // the kind-only query must leave.
  static KrGrapAttrInfo cleared() {
    KrGrapAttrInfo r;
    // Zero throughout is a known start; a test writes its own marks, such as 55 or 66, after the
    // call.
    std::memset(&r, 0, sizeof r);
    return r;
  }
  std::vector<KwpFrame*> m_frames;
};

TEST_F(KwpGrapAttrRecordTest, LineStylesAndArrowBitsFollowTheHostsCodes) {
  struct Style {
    uint32_t word;
    int32_t code;
  };
  // The low byte is the line style, the next byte the compound, and 0 in either means no line:
  // 0x0005 and 0x0500 both give 0. 0x0105 is style 5 with compound 1 and gives 3. A style without
  // a code of its own, such as 0xFF, falls back to 15.
  const Style styles[] = {
      {0x0000, 0},  {0x0005, 0},  {0x0500, 0},   {0x0100, 0},  {0x0102, 4},
      {0x0103, 4},  {0x0105, 3},  {0x0108, 3},   {0x0106, 9},  {0x0109, 9},
      {0x010A, 11}, {0x020B, 11}, {0x0101, 15},  {0x0104, 15}, {0x0107, 15},
      {0x010C, 15}, {0x01FF, 15}, {0xFF0105, 3},  // bytes past the compound do not count
  };
  for (const Style& s : styles) {
    SCOPED_TRACE(s.word);
    EXPECT_EQ(KwpHostBorderStyle(s.word), s.code);
  }
  struct Arrow {
    int32_t start, end, bits;
  };
  // The start end takes the low four bits, the far end the high four. Kinds 1, 2, 3, 4, 5 become
  // 1, 2, 2, 4, 8, so start 5 with end 1 is 0x18. Kinds outside 1 to 5 add no bits.
  const Arrow arrows[] = {{0, 0, 0},    {1, 0, 0x1},  {2, 4, 0x42}, {3, 3, 0x22},
                          {5, 1, 0x18}, {4, 5, 0x84}, {6, 0, 0},    {-1, 9, 0}};
  for (const Arrow& a : arrows) {
    SCOPED_TRACE(testing::Message() << a.start << " " << a.end);
    EXPECT_EQ(KwpHostArrowBits(a.start, a.end), a.bits);
  }
}

TEST_F(KwpGrapAttrRecordTest, ALineOfWidthZeroReportsWidthOneOnlyWhileItIsDrawn) {
  struct Case {
    uint8_t style, compound;
    int32_t width, wantStyle, wantWidth;
  };
  // Style 5 with compound 1 is drawn, so its width 0 is reported as 1. With style or compound at 0
  // the border style reads 0 and the width passes through unchanged: 0 stays 0, and 30 stays 30.
  const Case cases[] = {
      {5, 1, 0, 3, 1}, {5, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {5, 1, 40, 3, 40}, {2, 0, 30, 0, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.style) << " " << int(c.compound) << " " << c.width);
    KwpFrame* f = select(own(shapeFrame(1)));
    KrShapeFormat* format = f->getShapeFormat();
    format->m_line.m_nStyle = c.style;
    format->m_line.m_nCompound = c.compound;
    format->m_line.m_nWidth = c.width;
    format->m_line.m_crColor = 0x00336699;
    format->m_line.setEndKinds(2, 4);
    format->m_fill.m_nType = kFillSolid;
    format->m_fill.m_crColor = 0x00102030;
    KrGrapAttrInfo r = cleared();
    // Marks that the full query must overwrite: the three fields come back as 0.
    r.nWidth = r.nHeight = r.nRate = 77;
    ASSERT_EQ(KwpFillGrapAttrInfo(doc(), &r, false), 1);
    EXPECT_EQ(r.nBorderStyle, c.wantStyle);
    EXPECT_EQ(r.nBorderWidth, c.wantWidth);
    EXPECT_EQ(r.nBorderColor, 0x00336699);
    // Start 2 and end 4 pack to 0x42. The record reports the stored heads for a text box of preset
    // 1 too, not just for connectors.
    EXPECT_EQ(r.nArrowType, 0x42);
    EXPECT_EQ(r.nFillColor, 0x00102030);
    EXPECT_EQ(r.nWidth, 0);
    EXPECT_EQ(r.nHeight, 0);
    EXPECT_EQ(r.nRate, 0);
    EXPECT_EQ(r.eObjectType, 7);  // a text box
    // No fill reads -1.
    format->m_fill.m_nType = kFillNone;
    // The record is used again without clearing, so -1 has to replace the colour of the first
    // query. 0 could not stand for no fill, as it is black.
    ASSERT_EQ(KwpFillGrapAttrInfo(doc(), &r, false), 1);
    EXPECT_EQ(r.nFillColor, -1);
  }
}

TEST_F(KwpGrapAttrRecordTest, ObjectKindsOfTheSelectedFrame) {
  struct Case {
    const char* what;
    KwpFrame* frame;
    int32_t kind;
  };
  KwpFrame* connector = own(shapeFrame(32));
  KwpFrame* picture = own(makeFrame(kKwpFramePicture));
  KwpFrame* filled = own(makeFrame(kKwpFramePicture));
  filled->setShapeFormat(KrShape::create(1, KrRect(0, 0, 100, 100)));
  // With a shape and a picture id the frame reports 15; the bare picture frame above reports 96.
  filled->getShapeFormat()->picture()->m_nPictureId = 7;
  KwpFrame* textLike = own(makeFrame(kKwpFrameRect));
  // m_nTextLike gives this rectangle the 7 of a text box. The marker set below has a similar
  // effect on a group, which reports 19 instead of 6.
  textLike->m_nTextLike = 1;
  KwpFrame* marked = own(makeFrame(kKwpFrameGroup));
  marked->m_nGroupMarker = 1;
  const Case cases[] = {
      {"table", own(makeFrame(kKwpFrameTable)), 4},
      {"line", own(makeFrame(kKwpFrameLine)), 9},
      {"connector text box", connector, 9},
      {"text box", own(shapeFrame(1)), 7},
      {"body", own(makeFrame(kKwpFrameBody)), 7},
      {"header", own(makeFrame(kKwpFrameHeader)), 7},
      {"text-like rectangle", textLike, 7},
      {"chart", own(makeFrame(kKwpFrameChart)), 8},
      {"embedded object", own(makeFrame(kKwpFrameEmbedded)), 5},
      {"picture frame without picture", picture, 96},
      {"picture frame with picture", filled, 15},
      {"marked group", marked, 19},
      {"plain group", own(makeFrame(kKwpFrameGroup)), 6},
      {"ellipse", own(makeFrame(kKwpFrameEllipse)), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    select(c.frame);
    // The kind is asked for directly and then through the record; both ways have to agree.
    EXPECT_EQ(KwpHostObjectKind(c.frame), c.kind);
    KrGrapAttrInfo r = cleared();
    r.nFillColor = 55;
    r.nBorderWidth = 66;
    ASSERT_EQ(KwpFillGrapAttrInfo(doc(), &r, true), 1);
    EXPECT_EQ(r.eObjectType, c.kind);
    // The kind-only query leaves the line and fill fields as handed in.
    EXPECT_EQ(r.nFillColor, 55);
    EXPECT_EQ(r.nBorderWidth, 66);
    // Among these cases the table alone refuses hyperlinks, and the embedded object alone counts
    // as media.
    EXPECT_EQ(r.bHyperlinkAllowed, c.kind == 4 ? 0 : 1);
    EXPECT_EQ(r.bMedia, c.kind == 5 ? 1 : 0);
  }
}

TEST_F(KwpGrapAttrRecordTest, TablesCarryTheirStyleAndNothingSelectedReportsTheDefaults) {
  KwpFrame* table = select(own(makeFrame(kKwpFrameTable)));
  // An assertion that stops the test, because the next lines write through this pointer.
  ASSERT_NE(table->table(), nullptr);
  table->table()->m_nStyleId = 12;
  table->table()->m_nStyleOptions = 0x0605;
  KrGrapAttrInfo r = cleared();
  ASSERT_EQ(KwpFillGrapAttrInfo(doc(), &r, false), 1);
  EXPECT_EQ(r.eObjectType, 4);
  EXPECT_EQ(r.nTableStyleID, 12);
  EXPECT_EQ(r.nTableStyleOption, 0x0605);
  EXPECT_EQ(r.bRotationAllowed, 0);
  // A fresh record is needed here: the 12 from the first query would otherwise still stand in it,
  // and the check for 0 would fail.
  r = cleared();
  ASSERT_EQ(KwpFillGrapAttrInfo(doc(), &r, true), 1);
  EXPECT_EQ(r.nTableStyleID, 0) << "kind only";

  doc()->m_selFrames.clear(false);
  r = cleared();
  // The marks of 9 show that the defaults are really written. An empty selection is no failure:
  // the call still returns 1.
  r.bMedia = 9;
  r.bRotationAllowed = 9;
  ASSERT_EQ(KwpFillGrapAttrInfo(doc(), &r, false), 1);
  EXPECT_EQ(r.eObjectType, 0);
  EXPECT_EQ(r.bHyperlinkAllowed, 1);
  EXPECT_EQ(r.bMedia, 0);
  EXPECT_EQ(r.bRotationAllowed, 0);
  // A thin black single line and no fill.
  EXPECT_EQ(r.nFillColor, -1);
  EXPECT_EQ(r.nBorderColor, 0);
  EXPECT_EQ(r.nBorderWidth, 5);
  EXPECT_EQ(r.nBorderStyle, 15);

  // A turned, flipped shape reports its transform; without document nothing
  // is written.
  KwpFrame* box = select(own(shapeFrame(1)));
  box->setFlipV(true);
  // Alpha 127 is what 50 percent is stored as, and it reads back as 50 in the record. The vertical
  // flip shows in bFlip and leaves bMirror at 0.
  box->getShapeFormat()->m_fill.m_nAlpha = 127;
  r = cleared();
  ASSERT_EQ(KwpFillGrapAttrInfo(doc(), &r, false), 1);
  EXPECT_EQ(r.bFlip, 1);
  EXPECT_EQ(r.bMirror, 0);
  EXPECT_EQ(r.nTransparency, 50);
  EXPECT_EQ(r.nShapeType, 201);
  EXPECT_EQ(r.bRotationAllowed, 1);
  EXPECT_EQ(r.nShadowStyle, 0);
  // A gallery style shows as the shape style, its shadow as the shadow style.
  box->applyShapeStyle(11);
  r = cleared();
  ASSERT_EQ(KwpFillGrapAttrInfo(doc(), &r, false), 1);
  EXPECT_EQ(r.nShapeStyle, 11);
  EXPECT_NE(r.nShadowStyle, 0);
  KrGrapAttrInfo untouched = cleared();
  // Without a document the call returns 0 and must leave this mark in place.
  untouched.eObjectType = 42;
  EXPECT_EQ(KwpFillGrapAttrInfo(nullptr, &untouched, false), 0);
  EXPECT_EQ(untouched.eObjectType, 42);
}

}  // namespace

// ---- picture value, format flags and the selected-object record ----
namespace {

TEST_F(KwpGrapAttrRecordTest, PictureValuesAndFormatFlags) {
  KwpFrame* f = own(shapeFrame(1));
  struct Value {
    int32_t set;
    bool twoLevel;
    int32_t read;
  };
  // Values outside 0 to 255 read as 0; -5 is not cut to its low byte, which would give 251. In
  // two-level mode the cases know two answers: 255 for 0 and 127, and 50 for 128.
  const Value values[] = {{200, false, 200}, {256, false, 0}, {-5, false, 0},
                          {127, true, 255},  {128, true, 50}, {0, true, 255}};
  for (const Value& v : values) {
    SCOPED_TRACE(testing::Message() << v.set << (v.twoLevel ? " two-level" : ""));
    f->setPictureValue(v.set);
    // The flag is set after the value, so the two-level answer has to be formed on reading and not
    // in setPictureValue().
    f->getShapeFormat()->picture()->m_bBilevel = v.twoLevel ? 1 : 0;
    EXPECT_EQ(f->getPictureValue(), v.read);
  }
  KwpFrame* table = own(makeFrame(kKwpFrameTable));
  table->setPictureValue(90);
  EXPECT_EQ(table->getPictureValue(), 0);
  // Flags are ORed into what the record holds.
  int32_t flags = 0x100;
  f->getFormatFlags(&flags);
  EXPECT_EQ(flags, 0x100);
  KrShapeFormat* format = f->getShapeFormat();
  format->m_bOoxmlSource = 1;
  format->m_bDocxSource = 1;
  KrShadowFormat shadow;
  shadow.m_nShadowType = 1;
  format->setShadow(shadow);
  // The glow holds nothing but zeros, yet it counts: having been set is enough. The two source
  // marks, the shadow and the glow together give four bits, 15 in all.
  KrGlowEffect glow = {};
  format->setGlow(glow);
  flags = 0;
  f->getFormatFlags(&flags);
  EXPECT_EQ(flags, 1 | 2 | 4 | 8);
  KwpFrame* poly = own(makeFrame(kKwpFramePoly));
  flags = 0;
  poly->getFormatFlags(&flags);
  // The expected value is taken from the frame itself: bit 16 is due exactly when the polygon has
  // a shape format.
  EXPECT_EQ(flags & 16, poly->getShapeFormat() != nullptr ? 16 : 0);
  table->getFormatFlags(nullptr);  // ignored
}

TEST_F(KwpGrapAttrRecordTest, TheSelectedObjectRecordOfAFrame) {
  // An inch is 1440 twips and 25.4 mm, so 14400 twips are exactly 254 mm. Other values are rounded
  // to the nearest millimetre.
  EXPECT_EQ(KwpTwipsToMm(14400), 254);
  EXPECT_EQ(KwpTwipsToMm(1440), 25);   // 25.4
  EXPECT_EQ(KwpTwipsToMm(85), 1);      // 1.4993 rounds down
  EXPECT_EQ(KwpTwipsToMm(-29), -1);    // -0.51 rounds away from zero
  EXPECT_EQ(KwpTwipsToMm(0), 0);
  KwpFrame* box = own(shapeFrame(1, KrRect(1440, 2880, 4320, 4320)));
  box->m_nId = 42;
  box->m_nLastHandle = 7;
  box->setRotation(30);
  KrSelectedObjectInfo r;
  // The 0x5A bytes make a field that is neither written nor cleared stand out. nOptions is input
  // to the call, so it is set after the fill.
  std::memset(&r, 0x5A, sizeof r);
  r.nOptions = 0x1000;
  ASSERT_EQ(box->fillObjectInfo(&r), 1);
  EXPECT_EQ(r.nKind, 6 | 0x1000) << "a text box, with the host's option bit";
  EXPECT_EQ(r.nOptions, 0x1000u) << "the option word stays";
  // The rectangle holds edges, not sizes: 4320 - 1440 = 2880 across and 4320 - 2880 = 1440 down.
  // Left and top are converted from the edges themselves.
  EXPECT_EQ(r.nWidthMm, 51);   // 2,880 twips: 50.8 mm
  EXPECT_EQ(r.nHeightMm, 25);  // 1,440 twips
  EXPECT_EQ(r.nLeftMm, 25);
  EXPECT_EQ(r.nTopMm, 51);
  EXPECT_EQ(r.nRotation, 30);
  EXPECT_EQ(r.nId, 42);
  EXPECT_EQ(r.nLastHandle, 7);
  EXPECT_EQ(r.bRotatable, 1);
  EXPECT_EQ(r.bStartGlued, 0);
  EXPECT_EQ(r.nAnimationCount, 0);
  EXPECT_EQ(r.animationExits[0], 0) << "the rest is cleared";
  // Kinds of the record's table.
  struct Case {
    const char* what;
    KwpFrame* frame;
    int32_t kind;
  };
  KwpFrame* picture = own(makeFrame(kKwpFramePicture));
  picture->setShapeFormat(KrShape::create(1, KrRect(0, 0, 100, 100)));
  // The picture variants are each marked by one field: mode 50 gives 13, an anchor lock 14 and
  // wrap word 3 gives 16. A picture with none of them gives 5.
  KwpFrame* washed = own(makeFrame(kKwpFramePicture));
  washed->setShapeFormat(KrShape::create(1, KrRect(0, 0, 100, 100)));
  washed->getShapeFormat()->picture()->m_nMode = 50;
  KwpFrame* locked = own(makeFrame(kKwpFramePicture));
  locked->m_nAnchorLock = 1;
  KwpFrame* wrapped = own(makeFrame(kKwpFramePicture));
  wrapped->m_nWrapWord = 3;
  KwpFrame* marked = own(makeFrame(kKwpFrameGroup));
  marked->m_nGroupMarker = 1;
  KwpFrame* titled = own(shapeFrame(1));
  titled->m_nSubKind = 31;
  // These codes are not those of KwpHostObjectKind() and must not be mixed with them: a text box
  // is 6 here and 7 there, a plain group 10 here and 6 there, and 5 is a picture here but an
  // embedded object there.
  const Case cases[] = {
      {"table", own(makeFrame(kKwpFrameTable)), 4},
      {"line", own(makeFrame(kKwpFrameLine)), 9},
      {"connector", own(shapeFrame(32)), 9},
      {"polygon", own(makeFrame(kKwpFramePoly)), 96},
      {"body", own(makeFrame(kKwpFrameBody)), 6},
      {"text of sub-kind 31", titled, 7},
      {"group", own(makeFrame(kKwpFrameGroup)), 10},
      {"marked group", marked, 19},
      {"chart", own(makeFrame(kKwpFrameChart)), 8},
      {"ink", own(makeFrame(kKwpFrameInk)), 19},
      {"washed-out picture", washed, 13},
      {"picture wrapped in front", wrapped, 16},
      {"anchor-locked picture", locked, 14},
      {"picture", picture, 5},
      {"ellipse", own(makeFrame(kKwpFrameEllipse)), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(KwpObjectInfoKind(c.frame), c.kind);
  }
  EXPECT_EQ(KwpObjectInfoKind(nullptr), 0);
  // The cast names the overload that takes a record; the one used below takes a bool.
  EXPECT_EQ(box->fillObjectInfo(static_cast<KrSelectedObjectInfo*>(nullptr)), 0);
  // Into the view: the single record, or the object list up to its size.
  KwpView& view = doc()->m_view;
  // false writes the view's single record, true appends to its list.
  ASSERT_EQ(box->fillObjectInfo(false), 1);
  EXPECT_EQ(view.selectedObjectInfo.nId, 42);
  view.objectInfoList.clear();
  int32_t filled = 0;
  // The five calls past the limit have to return 0 and add nothing, so the sum of the answers
  // equals the size of the list.
  for (size_t i = 0; i < KwpView::kMaxObjectInfoList + 5; ++i) filled += box->fillObjectInfo(true);
  EXPECT_EQ(filled, static_cast<int32_t>(KwpView::kMaxObjectInfoList));
  EXPECT_EQ(view.objectInfoList.size(), KwpView::kMaxObjectInfoList);
  EXPECT_EQ(view.objectInfoList.back().nId, 42);
  view.objectInfoList.clear();
}

}  // namespace

// ---- the graphic attributes of a selection ring ----
namespace {

TEST_F(KwpGrapAttrRecordTest, TheRingsAttributesComeFromTheShape) {
  KwpFrame* f = own(shapeFrame(32));  // a connector: arrowheads apply
  KrShapeFormat* format = f->getShapeFormat();
  format->m_line.m_crColor = 0x00336699;
  format->m_line.m_nWidth = 30;
  format->m_line.setEndKinds(2, 4);
  format->m_fill.m_nType = kFillSolid;
  format->m_fill.m_crColor = 0x00102030;
  format->m_fill.m_nAlpha = 128;
  KrShadowFormat shadow;
  // Type 0 is a shadow like any other here and is reported as 0; having no shadow reads -1, as the
  // picture below shows.
  shadow.m_nShadowType = 0;
  shadow.m_nOffsetX = 0;
  // y grows downwards and the direction is in degrees, so an offset of 0, 40 comes out as 90.
  shadow.m_nOffsetY = 40;
  format->setShadow(shadow);
  f->setRotation(15);
  KwpObjRing ring;
  ring.append(f);
  // The caller has to delete the returned object, hence the unique_ptr; the reset() further down
  // frees this one when the second arrives.
  std::unique_ptr<KwpGrapAttr> a(ring.getGrapAttr());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->lineColour, 0x00336699);
  EXPECT_EQ(a->lineWidth, 30);
  EXPECT_EQ(a->arrowStart, 2);
  EXPECT_EQ(a->arrowEnd, 4);
  EXPECT_EQ(a->noArrows, 0);
  EXPECT_EQ(a->fillKind, kFillSolid);
  EXPECT_EQ(a->fillColour, 0x00102030);
  // fillValue3 is the fill's alpha as stored, not a percentage.
  EXPECT_EQ(a->fillValue3, 128);
  EXPECT_EQ(a->shadowValue, 0);
  EXPECT_EQ(a->shadowOffset.x, 0);
  EXPECT_EQ(a->shadowOffset.y, 40);
  EXPECT_EQ(a->shadowDirection, 90) << "straight down";
  EXPECT_EQ(a->rotation, 15);
  // The ring is used again for the picture, so the connector must leave it first. false keeps the
  // frame alive, since own() has it down for deletion in TearDown().
  ring.clear(false);
  // A picture keeps its fill kind 4 and names its picture; a rectangle
  // without a shadow keeps the shadow fields' defaults.
  KwpFrame* picture = own(makeFrame(kKwpFramePicture));
  picture->setShapeFormat(KrShape::create(1, KrRect(0, 0, 100, 100)));
  picture->getShapeFormat()->picture()->m_nPictureId = 9;
  picture->getShapeFormat()->m_fill.m_nType = kFillSolid;
  ring.append(picture);
  a.reset(ring.getGrapAttr());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->fillKind, 4);
  EXPECT_EQ(a->pictureId, 9);
  EXPECT_EQ(a->shadowValue, -1);
  EXPECT_EQ(a->noArrows, 1);
  ring.clear(false);
}

}  // namespace
