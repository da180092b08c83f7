// VML tags into records: shape attributes and inline style, shape types and
// their lookup, fills and their gradient styles, shadows, groups and the
// group space of their members, polylines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "html/HtmlElement.h"
#include "html/VmlRecords.h"
#include "tests/KrCorpusFiles.h"

namespace {

// An element of the tag with the attributes; held by the caller's full
// expression.
std::unique_ptr<HtmlElement> Tag(const char* name, std::vector<std::pair<std::string, std::string>> attributes) {
  // Every element gets the same tag id, so a reader can tell a v:rect from a v:oval only by the
  // name set on the next line.
  auto e = std::make_unique<HtmlElement>(kHtmlTagOther);
  e->name = name;
  // Attribute values are held as UTF-16 while names stay as given, so the UTF-8 literals in the
  // tests are converted here.
  for (auto& [n, v] : attributes) e->attributes.emplace_back(n, KrUtf8ToUtf16(v));
  return e;
}

TEST(VmlRecords, ShapeAttributes) {
  VmlRecordReader reader;
  const auto rect = Tag("v:rect", {{"fillcolor", "red"}, {"filled", "f"}, {"stroked", "False"},
                                          {"strokeweight", "2pt"}, {"o:spt", "1"}, {"coordsize", "21600"},
                                          {"from", "5,5"}});
  auto r = reader.readShape(*rect);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->kind, kVmlKindShape);
  EXPECT_EQ(r->shapeKind, kVmlTagRect);
  // Colours are stored as BBGGRR: red sits in the low byte, hence 0x0000FF.
  EXPECT_EQ(r->fillColor, 0x0000FFu);
  EXPECT_EQ(r->filled, 0);
  EXPECT_EQ(r->stroked, 0);
  EXPECT_EQ(r->strokeWeight, 2);
  EXPECT_EQ(r->spt, 1);
  // A coordsize with a single number sets the width only; the height stays 0 rather than copying
  // the width.
  EXPECT_EQ(r->coordWidth, 21600);
  EXPECT_EQ(r->coordHeight, 0);
  EXPECT_EQ(r->box.left, 0);  // a rectangle has no "from"
  // Without a style, and so without a position, a shape counts as inline.
  EXPECT_EQ(r->inlineFlag, 1);

  auto kept = reader.readShape(*Tag("v:oval", {{"stroked", "t"}, {"strokeweight", ".75pt"}}));
  EXPECT_EQ(kept->stroked, 1);
  EXPECT_EQ(kept->strokeWeight, 1);  // a hairline is still a line
  // Groups are refused here and go through readGroup, which also sets up the space for their
  // members.
  EXPECT_EQ(reader.readShape(*Tag("v:group", {})), nullptr);

  // The element is destroyed at the end of this statement, so the checks below need a record that
  // holds its own text. The empty middle entry of "adj" must still take a place as 0, or 5400
  // would slide from the third adjustment to the second.
  auto shape = reader.readShape(*Tag("v:shape", {{"type", "#_x0000_t202"}, {"adj", "10800,,5400"}, {"src", "a.png"}}));
  EXPECT_EQ(shape->typeRef, "#_x0000_t202");
  EXPECT_EQ(shape->adjustValues, (std::vector<int32_t>{10800, 0, 5400}));
  EXPECT_TRUE(shape->imageSrc.empty());  // only a v:image carries its picture
  EXPECT_EQ(reader.readShape(*Tag("v:image", {{"src", "a.png"}}))->imageSrc, "a.png");

  // A stroke is read by readShape as well and is told apart by its shapeKind.
  auto stroke = reader.readShape(*Tag("v:stroke", {{"dashstyle", "LongDash"}, {"linestyle", "thickThin"},
                                                  {"startarrow", "oval"}, {"endarrow", "Block"},
                                                  {"k:arrowsize", "3"}}));
  EXPECT_EQ(stroke->shapeKind, kVmlTagStroke);
  EXPECT_EQ(stroke->dashStyle, 8);
  EXPECT_EQ(stroke->compoundStyle, 3);
  EXPECT_EQ(stroke->startArrow, 5);
  EXPECT_EQ(stroke->endArrow, 0);  // arrow names are exact
  EXPECT_EQ(stroke->arrowSize, 3);
}

TEST(VmlRecords, BoxFromLineEndsAndStyle) {
  VmlRecordReader reader;
  // Boxes are in twentieths of a point, and a bare number is pixels at 15 units each: "10,20"
  // gives left 150 and top 300. In the v:rect row with margin-left, left and margin add up, 20 +
  // 20 = 40, and the 10pt width puts the right edge at 40 + 200 = 240.
  struct Row {
    const char* tag;
    const char* from;
    const char* to;
    const char* style;
    KrRect box;
    // The position in the style decides both: absolute gives 0 and 0, relative gives 0 and 2, and
    // static or no position gives 1 and 0.
    uint8_t inlineFlag, wrapMode;
  } rows[] = {
      {"v:line", "10,20", "30,40", "", {150, 300, 450, 600}, 1, 0},
      {"v:line", "10 20", "30 40", "", {150, 300, 450, 600}, 1, 0},
      // "from" wins over a "left"; a "top" still replaces its top.
      {"v:line", "10,20", nullptr, "left:100pt;top:5pt;position:absolute", {150, 100, 0, 0}, 0, 0},
      {"v:rect", nullptr, nullptr, "position:relative;left:1pt;margin-left:1pt;top:2pt;width:10pt;height:5pt",
       {40, 40, 240, 140}, 0, 2},
      // The size is laid from the final left, whatever the order.
      {"v:rect", nullptr, nullptr, "width:10pt;left:5pt;POSITION:Static", {100, 0, 300, 0}, 1, 0},
  };
  for (const Row& r : rows) {
    std::vector<std::pair<std::string, std::string>> a;
    // A null in the row leaves the attribute out altogether, which is not the same as passing an
    // empty one.
    if (r.from != nullptr) a.emplace_back("from", r.from);
    if (r.to != nullptr) a.emplace_back("to", r.to);
    a.emplace_back("style", r.style);
    auto s = reader.readShape(*Tag(r.tag, a));
    EXPECT_EQ(s->box.left, r.box.left) << r.style;
    EXPECT_EQ(s->box.top, r.box.top) << r.style;
    EXPECT_EQ(s->box.right, r.box.right) << r.style;
    EXPECT_EQ(s->box.bottom, r.box.bottom) << r.style;
    EXPECT_EQ(s->inlineFlag, r.inlineFlag) << r.style;
    EXPECT_EQ(s->wrapMode, r.wrapMode) << r.style;
  }
  // Property values are normalised differently: flip is lowered to "x y", rotation stays text, and
  // z-index, valign and underbasic become numbers.
  auto styled = reader.readShape(*Tag("v:shape", {{"style", "flip:X Y;rotation:90;z-index:-3;underbasic:on;valign:2"}}));
  EXPECT_EQ(styled->flip, "x y");
  EXPECT_EQ(styled->rotation, "90");
  EXPECT_EQ(styled->zIndex, -3);  // behind the text
  EXPECT_EQ(styled->underbasic, 1);
  EXPECT_EQ(styled->valign, 2);
}

TEST(VmlRecords, GroupSpaceMapsItsMembers) {
  VmlRecordReader reader;
  // The group's own box is worked out in page units, 50pt to 1000 and 100pt more to 3000, while
  // coordsize divides that width into 1000 steps for its members.
  VmlGroupRecord* g = reader.readGroup(*Tag("v:group", {{"k:anchor", "on"}, {"k:ra", "part"},
                                                        {"coordorigin", "0,0"}, {"coordsize", "1000,1000"},
                                                        {"style", "margin-left:50pt;width:100pt;height:100pt;z-index:4"}}));
  // readGroup leaves the group current, and shapes read from now on are mapped into it until
  // endGroup.
  EXPECT_EQ(reader.currentGroup(), g);
  EXPECT_EQ(g->inlineFlag, 1);
  EXPECT_EQ(g->relativeAnchor, 1);
  EXPECT_EQ(g->zIndex, 4);
  EXPECT_EQ(g->box.left, 1000);
  EXPECT_EQ(g->box.right, 3000);
  // Bare numbers are now group steps, each 2000 / 1000 = 2 units wide. Left 500 becomes 1000 + 500
  // * 2 = 2000, the width adds another 1000, and the height of 1000 steps ends at 2000.
  auto member = reader.readShape(*Tag("v:rect", {{"style", "left:500;width:500;top:0;height:1000"}}));
  EXPECT_EQ(member->box.left, 2000);
  EXPECT_EQ(member->box.right, 3000);
  EXPECT_EQ(member->box.bottom, 2000);
  // Without this call the next shape would still be scaled and shifted by the group; after it, 500
  // pixels are 500 * 15 = 7500.
  reader.endGroup();
  auto after = reader.readShape(*Tag("v:rect", {{"style", "left:500"}}));
  EXPECT_EQ(after->box.left, 7500);  // a bare number is pixels again

  // A group without coordsize falls back to 1000 by 1000, and a z-index that is no number gives
  // -1. Unlike a shape, a group with neither position nor k:anchor is not inline.
  VmlGroupRecord* plain = reader.readGroup(*Tag("v:group", {{"style", "z-index:x"}}));
  EXPECT_EQ(plain->coordWidth, 1000);
  EXPECT_EQ(plain->coordHeight, 1000);
  EXPECT_EQ(plain->zIndex, -1);
  EXPECT_EQ(plain->inlineFlag, 0);
}

TEST(VmlRecords, ShapeTypesShadowsAndPolylines) {
  VmlRecordReader reader;
  const VmlShapeTypeRecord* t = reader.readShapeType(
      *Tag("v:shapetype", {{"id", "_x0000_t202"}, {"o:spt", "202"}, {"path", "m,l,21600r21600,l21600,xe"}, {"coordsize", "21600,21600"}}));
  EXPECT_EQ(t->spt, 202);
  EXPECT_EQ(t->coordHeight, 21600);
  // A shape's type attribute refers to the id with a leading "#", so the lookup takes both forms.
  // It returns the stored record itself, and letter case in the id counts.
  EXPECT_EQ(reader.findShapeType("#_x0000_t202"), t);
  EXPECT_EQ(reader.findShapeType("_x0000_t202"), t);
  EXPECT_EQ(reader.findShapeType("#_X0000_T202"), nullptr);
  // This reads a type without an id on purpose: the lookup of "#" that follows must not land on
  // it. A missing o:spt gives -1, so it can't be mistaken for a real number.
  EXPECT_EQ(reader.readShapeType(*Tag("v:shapetype", {}))->spt, -1);
  EXPECT_EQ(reader.findShapeType("#"), nullptr);  // an empty id names nothing

  EXPECT_EQ(VmlRecordReader::readShadow(*Tag("v:shadow", {{"color", "#00ff00"}, {"offset", "2pt,2pt"}})).color, 0x00FF00u);
  EXPECT_EQ(VmlRecordReader::readShadow(*Tag("v:shadow", {})).color, 0u);

  EXPECT_EQ(VmlRecordReader::readPolyline(*Tag("v:polyline", {{"points", "0,0 100,0 100,100"}})).points.size(), 3u);
  // The points are read in pairs, and the unpaired 100 at the end is dropped instead of becoming a
  // point with a made-up y.
  const VmlPolylineRecord one = VmlRecordReader::readPolyline(*Tag("v:polyline", {{"points", "0,0 100"}, {"strokecolor", "blue"}}));
  ASSERT_EQ(one.points.size(), 1u);
  EXPECT_EQ(one.strokeColor, 0xFF0000u);
  // Units work inside the list too: 3pt,4pt becomes 60 and 80 at 20 units a point.
  const VmlPolylineRecord pts = VmlRecordReader::readPolyline(*Tag("v:polyline", {{"points", "1pt,2pt 3pt,4pt"}}));
  ASSERT_EQ(pts.points.size(), 2u);
  EXPECT_EQ(pts.points[1].x, 60.0f);
  EXPECT_EQ(pts.points[1].y, 80.0f);
}

TEST(VmlRecords, FillKindsPatternsAndGradientStyles) {
  // In each expected number -1 means not set. The pattern index is found from o:title, in English
  // or in another language given as UTF-8 bytes. For gradients, angle and focus together choose
  // the style: -90 with 50% or -50% gives 5, but k:gradid 12 beside the same pair gives 12.
  struct Row {
    std::vector<std::pair<std::string, std::string>> attributes;
    int32_t fillType, gradientStyle, patternIndex;
  } rows[] = {
      {{{"type", "tile"}}, 4, -1, -1},
      {{{"type", "Frame"}}, 4, -1, -1},
      {{{"type", "solid"}}, 1, -1, -1},
      {{{"type", "pattern"}, {"o:title", "50%"}}, 2, -1, 6},
      {{{"type", "pattern"}, {"o:title", "\xed\x81\xb0 \xeb\x8b\xa4\xec\x9d\xb4\xec\x95\x84\xeb\xaa\xac\xeb\x93\x9c"}}, 2, -1, 47},
      {{{"type", "pattern"}, {"o:title", "\xeb\xb0\x9d\xec\x9d\x80 \xed\x95\x98\xed\x96\xa5 \xeb\x8c\x80\xea\xb0\x81\xec\x84\xa0"}}, 2, -1, 12},
      {{{"type", "gradient"}, {"angle", "-90"}, {"focus", "50%"}}, 3, 5, -1},
      {{{"type", "gradient"}, {"angle", "-90"}, {"focus", "-50%"}}, 3, 5, -1},
      {{{"type", "gradient"}, {"angle", "-45"}, {"focus", "100%"}}, 3, 11, -1},
      {{{"type", "gradient"}, {"angle", "0"}}, 3, -1, -1},
      {{{"type", "gradient"}, {"angle", "30"}, {"focus", "0"}}, 3, 0, -1},
      {{{"type", "gradient"}, {"angle", "-90"}, {"focus", "50%"}, {"k:gradid", "12"}}, 3, 12, -1},
  };
  for (const Row& r : rows) {
    const VmlFillRecord f = VmlRecordReader::readFill(*Tag("v:fill", r.attributes));
    // The message reads the first attribute's value, so every row must have at least one attribute
    // and start with its type.
    EXPECT_EQ(f.fillType, r.fillType) << r.attributes[0].second;
    EXPECT_EQ(f.gradientStyle, r.gradientStyle) << r.attributes.size();
    EXPECT_EQ(f.patternIndex, r.patternIndex) << r.attributes.size();
  }
  // With k:gradid present, angle and focus stay at -1 although both are given, so code using the
  // record must go by gradientStyle. color2 is swapped to BBGGRR, #102030 to 0x302010.
  const VmlFillRecord withId = VmlRecordReader::readFill(
      *Tag("v:fill", {{"type", "gradient"}, {"angle", "-90"}, {"focus", "50%"}, {"k:gradid", "12"}, {"color2", "#102030"}}));
  EXPECT_EQ(withId.angle, -1);  // ignored beside a gradient id
  EXPECT_EQ(withId.focus, -1);
  EXPECT_EQ(withId.color2, 0x302010u);
}

}  // namespace
