// Shapes of RTF documents drawn from their properties (\shp without a
// picture): outline, fill and line, place against page, margins or
// paragraph, wrapping, and the text of text boxes (\shptxt).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "tests/rtf/RtfDocTestSupport.h"

namespace {

class RtfShapeTest : public RtfDocTest {
 protected:
  // The shape frames anchored in the body, in order.
  std::vector<KwpFrame*> shapes() {
    std::vector<KwpFrame*> out;
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        if (l->getAt(i)->getKind() != kKwpCharObject) continue;
        KwpFrame* f = doc()->findFrameById(l->getAt(i)->code);
        if (f != nullptr && f->m_nType == kKwpFrameTextBox) out.push_back(f);
      }
    }
    return out;
  }
  static KrShape* shapeOf(KwpFrame* f) { return static_cast<KrShape*>(f->shapeFormat()); }
};

std::string sp(const char* name, const std::string& value) {
  return std::string("{\\sp{\\sn ") + name + "}{\\sv " + value + "}}";
}

const char* const kHead = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\margl1440\\margt1080 ";

TEST_F(RtfShapeTest, ShapesTakeTheirOutlineFillLineAndPlace) {
  ASSERT_EQ(openBytes(std::string(kHead) + "before "
                      "{\\shp{\\*\\shpinst\\shpleft100\\shptop200\\shpright2100\\shpbottom1200"
                      "\\shpbxmargin\\shpbymargin\\shpwr2\\shpfblwtxt0" +
                      sp("shapeType", "3") + sp("fillColor", "255") + sp("lineColor", "16711680") +
                      sp("lineWidth", "25400") + sp("rotation", "5898240") + sp("fFlipH", "1") +
                      "}{\\shprslt {\\pict\\wmetafile8 0100}}}"
                      "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright1000\\shpbottom500\\shpbxpage\\shpbypage"
                      "\\shpwr3\\shpfblwtxt1" +
                      sp("shapeType", "1") + sp("fFilled", "0") + sp("fLine", "0") +
                      "}} after\\par}"),
            1);
  std::vector<KwpFrame*> found = shapes();
  ASSERT_EQ(found.size(), 2u);
  // An ellipse against the margins: the margins shift it.
  KwpFrame* a = found[0];
  EXPECT_EQ(a->m_rect.left, 1540);
  EXPECT_EQ(a->m_rect.top, 1280);
  EXPECT_EQ(a->m_rect.right - a->m_rect.left, 2000);
  EXPECT_EQ(a->m_rect.bottom - a->m_rect.top, 1000);
  KrShape* s = shapeOf(a);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->presetNumber(), 3);
  EXPECT_EQ(s->m_fill.m_nType, kFillSolid);
  EXPECT_EQ(s->m_fill.m_crColor & 0xFFFFFF, 0x0000FFu);  // red, as RTF colours are
  EXPECT_EQ(s->m_line.m_crColor, 0xFF0000u);
  EXPECT_EQ(s->m_line.m_nWidth, 40);
  EXPECT_EQ(s->m_nRotation, 90);
  EXPECT_EQ(s->m_bFlipH, 1);
  EXPECT_EQ((a->m_nFlags0 >> 4) & 3, 1);  // wraps around
  // A rectangle against the page, without fill or line, behind the text.
  KwpFrame* b = found[1];
  EXPECT_EQ(b->m_rect.left, 0);
  EXPECT_EQ(b->m_rect.top, 0);
  EXPECT_EQ(shapeOf(b)->m_fill.m_nType, kFillNone);
  EXPECT_EQ(shapeOf(b)->m_line.m_nStyle, 0);
  EXPECT_NE(b->m_nFlags0 & 0x02, 0);
  // The result for readers without shapes is not shown; the text is.
  const std::string text = docUtf8();
  EXPECT_NE(text.find("before "), std::string::npos);
  EXPECT_NE(text.find(" after"), std::string::npos);
}

TEST_F(RtfShapeTest, TextBoxesHoldTheirText) {
  ASSERT_EQ(openBytes(std::string(kHead) +
                      "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright3000\\shpbottom1000" +
                      sp("shapeType", "202") +
                      "{\\shptxt \\pard\\plain\\b boxed\\par second\\par}}}body\\par}"),
            1);
  std::vector<KwpFrame*> found = shapes();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(linesUtf8(found[0]->linkedText()), "boxed\nsecond\n");
  // A paragraph's shape: placed below its paragraph's start.
  EXPECT_NE(found[0]->m_nFlags3 & 0x40, 0);
  EXPECT_EQ(docUtf8().find("boxed"), std::string::npos);
  EXPECT_NE(docUtf8().find("body"), std::string::npos);
}

TEST_F(RtfShapeTest, HostileShapesEndClearly) {
  // Huge sides, an unknown type, broken property groups, a shape left open.
  ASSERT_EQ(openBytes(std::string(kHead) +
                      "{\\shp{\\*\\shpinst\\shpleft-2147483647\\shptop0\\shpright2147483647\\shpbottom99999999" +
                      sp("shapeType", "999999") + "{\\sp{\\sn fillColor}{\\sv}}{\\sp}{\\sp{\\sv 1}{\\sn}}" +
                      sp("lineWidth", "-5") + "}}text\\par}"),
            1);
  std::vector<KwpFrame*> found = shapes();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(shapeOf(found[0])->presetNumber(), 1);
  EXPECT_LE(found[0]->m_rect.right - found[0]->m_rect.left, 31680);
  EXPECT_NE(docUtf8().find("text"), std::string::npos);
  ASSERT_EQ(openBytes(std::string(kHead) + "x{\\shp{\\*\\shpinst{\\shptxt open"), 1);
  // A shape without extent draws nothing.
  ASSERT_EQ(openBytes(std::string(kHead) + "{\\shp{\\*\\shpinst" + sp("fillColor", "255") + "}}y\\par}"), 1);
  EXPECT_TRUE(shapes().empty());
}

}  // namespace

namespace {

// A one-pixel PNG in hex.
const char kPngHex[] =
    "89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000d4944415478da636460f8"
    "5f0f0002870180eb47ba920000000049454e44ae426082";

std::vector<KwpFrame*> pictureFrames(KwpDoc* doc) {
  std::vector<KwpFrame*> out;
  for (KwpLine* l = doc->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      if (l->getAt(i)->getKind() != kKwpCharObject) continue;
      KwpFrame* f = doc->findFrameById(l->getAt(i)->code);
      if (f != nullptr && f->m_nType == kKwpFramePicture) out.push_back(f);
    }
  }
  return out;
}

// Pictures of positioned paragraphs go to the paragraph's frame: against
// the margins unless the page or column is named; \pard ends the frame.
TEST_F(RtfShapeTest, PositionedParagraphsPlaceTheirPictures) {
  const std::string pict = std::string("{\\pict\\pngblip\\picwgoal300\\pichgoal200 ") + kPngHex + "}";
  ASSERT_EQ(openBytes(std::string(kHead) + "\\pard\\posx1440\\posy720\\pvpg\\dfrmtxtx90\\dfrmtxty90 " + pict +
                      "\\par\\pard\\phpg\\posx100\\pvmrg\\posy50\\absw2000\\absh1000\\nowrap " + pict +
                      "\\par\\pard " + pict + "\\par}"),
            1);
  std::vector<KwpFrame*> found = pictureFrames(doc());
  ASSERT_EQ(found.size(), 3u);
  // Left margin + 1440 (no horizontal reference), top 720 on the page.
  EXPECT_EQ(found[0]->m_rect.left, 1440 + 1440);
  EXPECT_EQ(found[0]->m_rect.top, 720);
  EXPECT_EQ(found[0]->m_rect.right - found[0]->m_rect.left, 300);
  EXPECT_FALSE(found[0]->isInline());
  EXPECT_EQ(found[0]->m_outerMargins[0], 90);
  EXPECT_EQ((found[0]->m_nFlags0 >> 4) & 3, 1);
  // Against the page across, the margin down, the frame's own size, text
  // above and below only.
  EXPECT_EQ(found[1]->m_rect.left, 100);
  EXPECT_EQ(found[1]->m_rect.top, 1080 + 50);
  EXPECT_EQ(found[1]->m_rect.right - found[1]->m_rect.left, 2000);
  EXPECT_EQ(found[1]->m_rect.bottom - found[1]->m_rect.top, 1000);
  EXPECT_EQ((found[1]->m_nFlags0 >> 4) & 3, 2);
  // After \pard the picture flows in its line again.
  EXPECT_TRUE(found[2]->isInline());
}

}  // namespace

namespace {

// Drawing objects (\do): kind, box against page, margins or paragraph,
// line and fill words, and the text of text boxes.
TEST_F(RtfShapeTest, DrawingObjectsBecomeShapes) {
  ASSERT_EQ(openBytes(std::string(kHead) + "text "
                      "{\\*\\do\\dobxpage\\dobypage\\dprect\\dpx100\\dpy200\\dpxsize1000\\dpysize500"
                      "\\dplinecor255\\dplinecog0\\dplinecob0\\dplinew30\\dpfillbgcr0\\dpfillbgcg255\\dpfillbgcb0"
                      "\\dpfillpat1}"
                      "{\\*\\do\\dobxmargin\\dobymargin\\dpellipse\\dpx0\\dpy0\\dpxsize400\\dpysize400\\dplinehollow"
                      "\\dpfillpat0}"
                      "{\\*\\do\\dobxpage\\dobypara\\dpline\\dpx500\\dpy500\\dpxsize-300\\dpysize300}"
                      "{\\*\\do\\dobxpage\\dobypage\\dptxbx\\dpx0\\dpy0\\dpxsize2000\\dpysize800"
                      "{\\dptxbxtext\\pard\\plain inside\\par}}"
                      "more\\par}"),
            1);
  std::vector<KwpFrame*> found = shapes();
  ASSERT_EQ(found.size(), 4u);
  KrShape* rect = shapeOf(found[0]);
  EXPECT_EQ(found[0]->m_rect.left, 100);
  EXPECT_EQ(found[0]->m_rect.top, 200);
  EXPECT_EQ(found[0]->m_rect.right, 1100);
  EXPECT_EQ(rect->presetNumber(), 1);
  EXPECT_EQ(rect->m_line.m_crColor, 0x0000FFu);
  EXPECT_EQ(rect->m_line.m_nWidth, 30);
  EXPECT_EQ(rect->m_fill.m_nType, kFillSolid);
  EXPECT_EQ(rect->m_fill.m_crColor & 0xFFFFFF, 0x00FF00u);
  // Against the margins, without line or fill.
  KrShape* ellipse = shapeOf(found[1]);
  EXPECT_EQ(ellipse->presetNumber(), 3);
  EXPECT_EQ(found[1]->m_rect.left, 1440);
  EXPECT_EQ(found[1]->m_rect.top, 1080);
  EXPECT_EQ(ellipse->m_line.m_nStyle, 0);
  EXPECT_EQ(ellipse->m_fill.m_nType, kFillNone);
  // A line drawn down to the left: its box from the left end, flipped.
  KrShape* line = shapeOf(found[2]);
  EXPECT_EQ(line->presetNumber(), 20);
  EXPECT_EQ(found[2]->m_rect.left, 200);
  EXPECT_EQ(found[2]->m_rect.right, 500);
  EXPECT_EQ(line->m_bFlipH, 1);
  EXPECT_NE(found[2]->m_nFlags3 & 0x40, 0);
  // The text box's text is its own.
  EXPECT_EQ(linesUtf8(found[3]->linkedText()), "inside\n");
  const std::string text = docUtf8();
  EXPECT_EQ(text.find("inside"), std::string::npos);
  EXPECT_NE(text.find("text more"), std::string::npos) << text;
}

// A drawing object's line-style word gives its outline's dashes; the
// outline is still drawn, as one line (a hollow line is none).
TEST_F(RtfShapeTest, DrawingObjectLineStylesGiveTheirDashes) {
  struct Case {
    const char* word;
    uint8_t style;  // 0: no line
  };
  const Case cases[] = {
      {"", 1},          {"\\dplinesolid", 1}, {"\\dplinedash", 5}, {"\\dplinedot", 2},
      {"\\dplinedado", 9}, {"\\dplinedadodo", 10}, {"\\dplinehollow", 0},
      // The last style word counts.
      {"\\dplinehollow\\dplinedash", 5},
  };
  std::string body = std::string(kHead) + "text ";
  for (const Case& c : cases) {
    body += std::string("{\\*\\do\\dobxpage\\dobypage\\dprect\\dpx0\\dpy0\\dpxsize1000\\dpysize500") +
            c.word + "\\dpfillpat0}";
  }
  ASSERT_EQ(openBytes(body + "more\\par}"), 1);
  std::vector<KwpFrame*> found = shapes();
  ASSERT_EQ(found.size(), std::size(cases));
  for (size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(cases[i].word);
    const KrShape* s = shapeOf(found[i]);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_line.m_nStyle, cases[i].style);
    if (cases[i].style != 0) {
      EXPECT_EQ(s->m_line.m_nCompound, 1);
    }
  }
}

// Polygons and polylines draw through their points; shapes take their
// arrowheads, drawing objects their shadow offsets.
TEST_F(RtfShapeTest, PointsArrowheadsAndShadows) {
  ASSERT_EQ(openBytes(std::string(kHead) + "text "
                      "{\\*\\do\\dobxpage\\dobypage\\dppolygon\\dppolycount3\\dpptx0\\dppty1000"
                      "\\dpptx1000\\dppty0\\dpptx2000\\dppty1000\\dpx0\\dpy0\\dpxsize2000\\dpysize1000"
                      "\\dpfillpat1\\dpshadx80\\dpshady60}"
                      "{\\*\\do\\dobxpage\\dobypage\\dppolyline\\dpptx0\\dppty0\\dpptx500\\dppty800"
                      "\\dpptx1000\\dppty0\\dpx3000\\dpy0\\dpxsize1000\\dpysize800}"
                      // One point is no outline: the box.
                      "{\\*\\do\\dobxpage\\dobypage\\dppolyline\\dpptx0\\dppty0\\dpx0\\dpy2000"
                      "\\dpxsize500\\dpysize500}"
                      "{\\shp{\\*\\shpinst\\shpleft0\\shptop3000\\shpright3000\\shpbottom3600" +
                      sp("shapeType", "20") + sp("lineStartArrowhead", "2") +
                      sp("lineEndArrowhead", "1") + "}}"
                      "more\\par}"),
            1);
  std::vector<KwpFrame*> found = shapes();
  ASSERT_EQ(found.size(), 4u);
  KrShape* polygon = shapeOf(found[0]);
  EXPECT_EQ(polygon->presetNumber(), 0);
  EXPECT_NE(polygon->customProps()->count(), 0);
  ASSERT_TRUE(polygon->hasShadow());
  EXPECT_EQ(polygon->shadow()->m_nOffsetX, 80);
  EXPECT_EQ(polygon->shadow()->m_nOffsetY, 60);
  EXPECT_EQ(polygon->shadow()->m_crColor & 0xFFFFFF, 0xC0C0C0u);
  KrShape* polyline = shapeOf(found[1]);
  EXPECT_EQ(polyline->presetNumber(), 0);
  EXPECT_NE(polyline->customProps()->count(), 0);
  EXPECT_FALSE(polyline->hasShadow());
  EXPECT_EQ(shapeOf(found[2])->presetNumber(), 1);
  KrShape* line = shapeOf(found[3]);
  EXPECT_EQ(line->m_line.startKind(), 1);
  EXPECT_EQ(line->m_line.endKind(), 3);
  EXPECT_EQ(line->m_line.startSize(), 1);
  EXPECT_EQ(line->m_line.endSize(), 1);
}

}  // namespace

namespace {

// Text-box frames in the document's floating list, in order.
std::vector<KwpFrame*> floatingShapes(KwpDoc* doc) {
  std::vector<KwpFrame*> out;
  for (KwpFrame* f = doc->m_floatFrames.first(); f != nullptr; f = doc->m_floatFrames.next(f)) {
    if (f->m_nType == kKwpFrameTextBox) out.push_back(f);
  }
  return out;
}

// The members of a drawing-object group are objects of their own; the group
// and its end mark draw nothing. A paragraph-relative object follows its
// paragraph.
TEST_F(RtfShapeTest, GroupMembersAreDrawnAndTheGroupIsNot) {
  ASSERT_EQ(openBytes(std::string(kHead) +
                      "text\\par"
                      "{\\*\\do\\dobxcolumn\\dobypara\\dpgroup\\dpcount2\\dpx0\\dpy0\\dpxsize2000\\dpysize1000"
                      "{\\*\\do\\dobxcolumn\\dobypara\\dprect\\dpx0\\dpy0\\dpxsize1000\\dpysize1000"
                      "\\dpfillpat1}"
                      "{\\*\\do\\dobxcolumn\\dobypara\\dpellipse\\dpx1000\\dpy0\\dpxsize1000\\dpysize1000"
                      "\\dpfillpat1}"
                      "\\dpendgroup\\dpx0\\dpy0\\dpxsize0\\dpysize0}"
                      "more\\par}"),
            1);
  std::vector<KwpFrame*> found = shapes();
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(shapeOf(found[0])->presetNumber(), 1);
  EXPECT_EQ(shapeOf(found[1])->presetNumber(), 3);
  EXPECT_EQ(found[1]->m_rect.left - found[0]->m_rect.left, 1000);
  // Both stand at the top of their paragraph, the second line, not the
  // page's first.
  KwpLine* anchor = found[0]->m_pAnchorLine;
  ASSERT_NE(anchor, nullptr);
  const KwpFrame* body = anchor->ownerFrame();
  ASSERT_NE(body, nullptr);
  EXPECT_GT(anchor->m_nTop, 0);
  EXPECT_EQ(found[0]->m_rect.top, body->m_rect.top + anchor->m_nTop - anchor->m_nExtentA);
  EXPECT_EQ(found[1]->m_rect.top, found[0]->m_rect.top);
  EXPECT_NE(docUtf8().find("more"), std::string::npos);
}

// A shape in a table cell is anchored in the cell's text and placed from the
// cell, not from the page's margins.
TEST_F(RtfShapeTest, AShapeInACellIsAnchoredInTheCell) {
  ASSERT_EQ(openBytes(std::string(kHead) +
                      "before\\par\\trowd\\cellx3000\\cellx6000\\pard\\intbl cell "
                      "{\\shp{\\*\\shpinst\\shpleft200\\shptop100\\shpright1200\\shpbottom600"
                      "\\shpbxcolumn\\shpbypara\\shpwr3" +
                      sp("shapeType", "3") +
                      "}}\\cell\\pard\\intbl two\\cell\\row\\pard after\\par}"),
            1);
  std::vector<KwpFrame*> found = floatingShapes(doc());
  ASSERT_EQ(found.size(), 1u);
  KwpFrame* f = found[0];
  ASSERT_NE(f->m_pAnchorLine, nullptr);
  const KwpFrame* cell = f->m_pAnchorLine->ownerFrame();
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->m_nType, kKwpFrameCell);
  EXPECT_EQ(f->m_rect.right - f->m_rect.left, 1000);
  // Within a tenth of an inch of the cell's corner plus the offsets.
  EXPECT_LT(std::abs(f->m_rect.left - (cell->m_rect.left + 200)), 200) << cell->m_rect.left;
  EXPECT_GE(f->m_rect.top, cell->m_rect.top + 100);
  EXPECT_LT(f->m_rect.top, cell->m_rect.top + 500) << cell->m_rect.top;
}

// A picture frame whose picture is missing draws nothing: it was drawn as
// a black box where the picture had been taken out of the file.
TEST_F(RtfShapeTest, APictureFrameWithoutItsPictureDrawsNothing) {
  ASSERT_EQ(openBytes(std::string(kHead) +
                      "before {\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright2000\\shpbottom1000"
                      "\\shpbxcolumn\\shpbypara\\shpwr2" +
                      sp("shapeType", "75") + sp("pib", "") + "}}"
                      "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright2000\\shpbottom1000" + sp("shapeType", "1") +
                      "}} after\\par}"),
            1);
  std::vector<KwpFrame*> found = floatingShapes(doc());
  ASSERT_EQ(found.size(), 1u) << "the rectangle only";
  EXPECT_EQ(shapeOf(found[0])->presetNumber(), 1);
  EXPECT_EQ(docUtf8(), "before  after\n");
}

// A shape's picture floats at the shape's box, and a header's shapes float
// in its band: shapes of headers and footers were not made and their
// pictures dropped (a letterhead's logo was missing from every page), and a
// body's shape picture flowed in its line at the margin.
TEST_F(RtfShapeTest, ShapePicturesFloatAtTheirBoxes) {
  const std::string png =
      "89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000d4944415478da636460f8"
      "5f0f0002870180eb47ba920000000049454e44ae426082";
  const std::string shapes =
      "{\\shp{\\*\\shpinst\\shpleft600\\shptop-11\\shpright1425\\shpbottom814\\shpbxcolumn\\shpbypara"
      "\\shpwr3" +
      sp("shapeType", "75") + sp("pib", "{\\pict\\pngblip\\picw1\\pich1\\picwgoal825\\pichgoal825 " + png + "}") +
      "}{\\shprslt}}"
      "{\\shp{\\*\\shpinst\\shpleft2000\\shptop0\\shpright3000\\shpbottom500\\shpbxmargin\\shpbymargin"
      "\\shpwr3" +
      sp("shapeType", "1") + "}}";
  for (const bool header : {true, false}) {
    SCOPED_TRACE(header ? "header" : "body");
    const std::string body = header ? "{\\header \\pard " + shapes + "\\tab date\\par}body\\par}"
                                    : "\\pard " + shapes + "body\\par}";
    ASSERT_EQ(openBytes(std::string(kHead) + body), 1);
    KwpFrameList& list = header ? doc()->m_extraFrames : doc()->m_floatFrames;
    KwpFrameList& other = header ? doc()->m_floatFrames : doc()->m_extraFrames;
    std::vector<KwpFrame*> found;
    for (KwpFrame* f = list.first(); f != nullptr; f = list.next(f)) found.push_back(f);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(other.first(), nullptr);
    KwpFrame* logo = found[0];
    EXPECT_EQ(logo->m_nType, kKwpFramePicture);
    EXPECT_FALSE(logo->isInline());
    EXPECT_EQ(logo->m_rect.left, 1440 + 600);
    EXPECT_EQ(logo->m_rect.right - logo->m_rect.left, 825);
    EXPECT_EQ(logo->m_rect.bottom - logo->m_rect.top, 825);
    KwpFrame* box = found[1];
    EXPECT_EQ(box->m_nType, kKwpFrameTextBox);
    EXPECT_EQ(box->m_rect.left, 1440 + 2000);
    for (KwpFrame* f : found) {
      ASSERT_NE(f->m_pAnchorLine, nullptr);
      ASSERT_NE(f->m_pAnchorLine->ownerFrame(), nullptr);
      EXPECT_EQ(f->m_pAnchorLine->ownerFrame()->m_nType, header ? kKwpFrameHeader : kKwpFrameBody);
    }
    EXPECT_NE(docUtf8().find("body"), std::string::npos);
  }
}

}  // namespace
