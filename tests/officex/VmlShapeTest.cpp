// The VML shape reader: numbers and lengths, the style attribute, formulas,
// paths, attributes and the w:pict tree, on small fixtures and corpus files.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/streams/KrMemStream.h"
#include "officex/vml/DocxPictReader.h"
#include "officex/vml/VmlNumber.h"
#include "officex/vml/VmlShapeFinder.h"
#include "tests/KrCorpusFiles.h"
#include "tests/common/KrTestHeap.h"
#include "xml_parser/OoxmlPackage.h"
#include "xml_parser/XmlReader.h"

namespace {

// Lengths come out in twips: 20 to a point, 1440 to an inch, 240 to a pica and 15 to a pixel, so
// 581.4pt is 581.4 * 20 = 11628. A number with no unit is taken as it stands, text without a
// number gives 0, and a value too large is held at INT32_MAX instead of wrapping.
TEST(VmlNumber, LengthsAndFractions) {
  struct Case {
    const char* text;
    int32_t twips;
  } cases[] = {
      {"10pt", 200},
      {"581.4pt", 11628},
      {"1in", 1440},
      {"1.5in", 2160},
      {"2.54cm", 1440},
      {"-3pt", -60},
      {"720", 720},
      {"", 0},
      {"abc", 0},
      {"-0.5pt", -10},
      {"99999999999999pt", INT32_MAX},
      {"1pc", 240},
      {"4px", 60},
  };
  for (const Case& c : cases) EXPECT_EQ(vmlLength(c.text), c.twips) << c.text;
  // Text before the first number is skipped, and the minus sign belongs to the number. Values out
  // of range stop at the nearer end of int32_t.
  EXPECT_EQ(vmlInt("x-12y"), -12);
  EXPECT_EQ(vmlInt("99999999999"), INT32_MAX);
  EXPECT_EQ(vmlInt("-99999999999"), INT32_MIN);
  // The suffix f means 65536ths, so 32768f is 32768 / 65536 = 0.5.
  EXPECT_DOUBLE_EQ(vmlFraction("32768f"), 0.5);
  EXPECT_DOUBLE_EQ(vmlFraction(".25"), 0.25);
}

// One long style string checks that names are independent of each other: the unknown name and the
// empty "left:" at the end must not disturb what was read before them.
TEST(DocxShapeStyle, StyleNames) {
  DocxShapeStyle s;
  s.parse(
      "position:absolute; margin-left:10pt;margin-top:1in;width:581.4pt;height:752.4pt;"
      "z-index:-251654656;flip:xy;mso-position-horizontal-relative:page;"
      "mso-position-vertical-relative:paragraph;mso-position-vertical:center;"
      "mso-wrap-distance-left:9pt;mso-width-percent:950;visibility:hidden;unknown:3;left:");
  EXPECT_EQ(s.position, 1);
  EXPECT_EQ(s.marginLeft, 200);
  EXPECT_EQ(s.marginTop, 1440);
  EXPECT_EQ(s.width, 11628);
  EXPECT_EQ(s.height, 15048);
  EXPECT_EQ(s.zIndex, -251654656);
  EXPECT_EQ(s.flipX, 1);
  EXPECT_EQ(s.flipY, 1);
  EXPECT_EQ(s.relationH, 1);
  // The same attribute family uses one code table for each axis. Here "page" is 1 horizontally and
  // "paragraph" is 4 vertically; the table further down lists both axes side by side.
  EXPECT_EQ(s.relationV, 4);
  EXPECT_EQ(s.positionV, 5);
  EXPECT_EQ(s.wrapLeft, 180);
  // The percentage is written in tenths of a percent, so 950 becomes 950 / 1000 = 0.95.
  EXPECT_DOUBLE_EQ(s.widthPercent, 0.95);
  EXPECT_EQ(s.visible, 0);
  EXPECT_EQ(s.left, 0);
  EXPECT_EQ(s.textBox, nullptr);  // flow names need a text box first

  // "right" divides a margin-left already read by 20.
  DocxShapeStyle r;
  r.parse("margin-left:10pt;mso-position-horizontal:right");
  EXPECT_EQ(r.marginLeft, 10);
  EXPECT_EQ(r.positionH, 3);

  // Angles end up as whole degrees from 0 up to 359. The suffix fd means 65536ths of a degree, so
  // 5898240fd is 90. Negative angles gain a full turn (-90 gives 270) and larger ones lose whole
  // turns (725 - 720 = 5).
  struct Rotation {
    const char* style;
    int32_t degrees;
  } rotations[] = {{"rotation:-90", 270},
                   {"rotation:5898240fd", 90},
                   {"rotation:725", 5},
                   {"rotation:-5898240fd", 270}};
  for (const Rotation& c : rotations) {
    DocxShapeStyle t;
    t.parse(c.style);
    EXPECT_EQ(t.rotation, c.degrees) << c.style;
  }

  DocxShapeStyle box;
  box.parse(
      "layout-flow:vertical;v-text-anchor:middle;layout-flow:vertical-ideographic;"
      "mso-fit-shape-to-text:t;mso-next-textbox:#_x0000_s1030");
  ASSERT_NE(box.textBox, nullptr);
  EXPECT_EQ(box.textBox->anchor, 1);
  EXPECT_EQ(box.textBox->flow, 2);
  EXPECT_EQ(box.textBox->fitShapeToText, 1);
  // The link to the next text box is kept as the number after the "_x0000_s" prefix, the same form
  // that shapeId() reads from a shape's own id.
  EXPECT_EQ(box.textBox->nextId, 1030);

  // The second argument of vmlRelationCode picks the axis, true for horizontal. The areas inside
  // and outside the margin have a different code on each axis, "paragraph" has none horizontally,
  // and an unknown word gives 0, the same as "margin".
  struct Relation {
    const char* value;
    int32_t h, v;
  } relations[] = {{"margin", 0, 0},
                   {"page", 1, 1},
                   {"paragraph", 0, 4},
                   {"inner-margin-area", 5, 7},
                   {"outer-margin-area", 6, 8},
                   {"bogus", 0, 0}};
  for (const Relation& c : relations) {
    EXPECT_EQ(vmlRelationCode(c.value, true), c.h) << c.value;
    EXPECT_EQ(vmlRelationCode(c.value, false), c.v) << c.value;
  }
}

// The operation's number sits in the low bits, and 0x2000, 0x4000 and 0x8000 mark the first,
// second and third argument as a reference instead of a plain number. References are coded as 327
// + n for #n, 0x400 + n for @n, 322 for width and 323 for height. So "prod @2 width height" sets
// all three flags and stores 0x402, 322 and 323. Plain numbers are kept in 16 bits, which makes -5
// 0xfffb, and arguments left out are 0.
TEST(VmlFormula, EncodingOfOperationsAndArguments) {
  struct Case {
    const char* eqn;
    uint16_t operation;
    uint16_t a0, a1, a2;
  } cases[] = {
      {"sum #0 0 10800", 0x2000 | 0, 327, 0, 10800},
      {"prod @2 width height", 0x8000 | 0x4000 | 0x2000 | 1, 0x402, 322, 323},
      {"val #9", 0x2000, 336, 0, 0},
      {"if #1 @0 -5", 0x4000 | 0x2000 | 6, 328, 0x400, 0xfffb},
      {"sumangle #0 0 180", 0x2000 | 23, 327, 0, 180},
      {"mid xcenter #12 1", 17, 0, 0, 1},  // unknown words and #12 are plain 0
  };
  for (const Case& c : cases) {
    VmlFormulaText text;
    ASSERT_TRUE(text.parse(c.eqn)) << c.eqn;
    const VmlFormula f = vmlEncodeFormula(text);
    EXPECT_EQ(f.operation, c.operation) << c.eqn;
    EXPECT_EQ(f.args[0], c.a0) << c.eqn;
    EXPECT_EQ(f.args[1], c.a1) << c.eqn;
    EXPECT_EQ(f.args[2], c.a2) << c.eqn;
  }
  VmlFormulaText bad;
  // A word of 40 characters is too long for the parser. It must report failure and leave the
  // operation text empty, so that no half-read formula remains.
  EXPECT_FALSE(bad.parse(("sum " + std::string(40, '1')).c_str()));
  EXPECT_EQ(bad.operation[0], 0);
}

// Turns formula texts into their encoded form in the same order, because @n refers to a formula by
// its position in the list.
std::vector<VmlFormula> encode(const std::vector<const char*>& eqns) {
  std::vector<VmlFormula> out;
  for (const char* e : eqns) {
    VmlFormulaText t;
    t.parse(e);
    out.push_back(vmlEncodeFormula(t));
  }
  return out;
}

// Sum is a + b - c and prod is a * b / c, so @0 is 5400 + 0 - 10800 = -5400 and @1 is -5400 * 2 /
// 1 = -10800. From there @2 is 21600 - 5400 = 16200, and the mean of @1 and @2 is 2700. "if" takes
// its second argument when the first is positive: @3 is 7, so the result is #1, 100.
TEST(VmlFormula, EvaluationFollowsReferences) {
  const int32_t adjust[10] = {5400, 100};
  const std::vector<int32_t> r = vmlEvaluateFormulas(
      encode({"sum #0 0 10800", "prod @0 2 1", "sum width 0 #0", "abs -7", "mid @1 @2",
              "if @3 #1 0", "sqrt 144", "max @4 @2", "sum @9 1 0"}),
      adjust, 21600, 21600);
  ASSERT_EQ(r.size(), 9u);
  EXPECT_EQ(r[0], -5400);
  EXPECT_EQ(r[1], -10800);
  EXPECT_EQ(r[2], 16200);
  EXPECT_EQ(r[3], 7);
  EXPECT_EQ(r[4], 2700);
  EXPECT_EQ(r[5], 100);
  EXPECT_EQ(r[6], 12);
  EXPECT_EQ(r[7], 16200);
  EXPECT_EQ(r[8], 1);  // a reference past the list is 0
}

TEST(VmlFormula, CyclesAndDeepChainsEnd) {
  const int32_t adjust[10] = {};
  // @0 -> @1 -> @0: the reference that closes the cycle gives 0.
  const std::vector<int32_t> cycle =
      vmlEvaluateFormulas(encode({"sum @1 1 0", "sum @0 10 0", "sum @2 0 0"}), adjust, 0, 0);
  EXPECT_EQ(cycle[0], 11);
  // Working out @0 first resolves @1 with the closing reference as 0, giving 10, and then adds 1.
  // That @1 stays 10 shows its value is kept from that walk: a new start from @1 would give 11.
  EXPECT_EQ(cycle[1], 10);
  EXPECT_EQ(cycle[2], 0);
  // A chain longer than the depth cap ends, each formula a finite value.
  std::vector<std::string> chain;
  // Each formula adds 1 to the one after it, so a result counts how many formulas were followed.
  // The last one refers past the list and gives 0 + 1 = 1, while the first is cut off at the depth
  // cap and gives exactly kVmlFormulaDepth.
  for (int i = 0; i < kVmlMaxFormulas; ++i)
    chain.push_back("sum @" + std::to_string(i + 1) + " 1 0");
  // The pointers are taken in a second loop, once the chain is complete. Adding strings can move
  // the vector's elements, which would leave earlier c_str() pointers dangling.
  std::vector<const char*> texts;
  for (const std::string& s : chain) texts.push_back(s.c_str());
  const std::vector<int32_t> deep = vmlEvaluateFormulas(encode(texts), adjust, 0, 0);
  ASSERT_EQ(deep.size(), static_cast<size_t>(kVmlMaxFormulas));
  EXPECT_EQ(deep[kVmlMaxFormulas - 1], 1);
  EXPECT_EQ(deep[0], kVmlFormulaDepth);
}

// Writes a path as text so that a test compares it in one string: each segment as kind x count,
// then a bar, then the points. A coordinate that refers to a formula is marked @, one that refers
// to an adjust value #, and a plain number has no mark.
std::string dump(const VmlPath& path) {
  std::string out;
  for (const VmlPathSegment& s : path.segments)
    out += std::to_string(s.kind) + "x" + std::to_string(s.count) + " ";
  out += "|";
  for (const VmlPathPoint& p : path.points) {
    out += " ";
    if (p.xKind) out += (p.xKind == kVmlValueFormula ? "@" : "#");
    out += std::to_string(p.x) + ",";
    if (p.yKind) out += (p.yKind == kVmlValueFormula ? "@" : "#");
    out += std::to_string(p.y);
  }
  return out;
}

// The number after x counts points for lines, but whole curves or arcs for the others, which use
// three and four points each. Close, end, no fill and no stroke (16 to 19) have a count of 0 and
// add no points.
TEST(VmlPath, CommandsAndParameters) {
  struct Case {
    const char* path;
    int32_t ox, oy;
    const char* dump;
  } cases[] = {
      {"m0,0l21600,0,21600,21600xe", 0, 0, "4x1 1x2 16x0 17x0 | 0,0 21600,0 21600,21600"},
      {"m10,10r5,0,0,5e", 0, 0, "4x1 1x2 17x0 | 10,10 15,10 15,15"},
      {"m@0,#1l,xe", 0, 0, "4x1 1x1 16x0 17x0 | @0,#1 0,0"},
      {"m100,100l200,100e", 100, 50, "4x1 1x1 17x0 | 0,50 100,50"},
      {"m0,0c1,1,2,2,3,3v1,0,2,0,3,0nfns", 0, 0,
       "4x1 2x1 2x1 18x0 19x0 | 0,0 1,1 2,2 3,3 4,3 5,3 6,3"},
      {"m0,0ar0,0,10,10,10,5,0,5wa1,1,2,2,3,3,4,4qx5,5", 0, 0,
       "4x1 9x1 12x1 14x1 | 0,0 0,0 10,10 10,5 0,5 1,1 2,2 3,3 4,4 5,5"},
      {"m0,0 ha 1,2 l 3 4 e", 0, 0, "4x1 1x1 17x0 | 0,0 3,4"},
      {"m0,0l99999999999,-99999999999e", 0, 0, "4x1 1x1 17x0 | 0,0 2147483647,-2147483648"},
  };
  for (const Case& c : cases) {
    // Relative commands are stored as absolute ones. For r each pair starts from the previous
    // point: from 10,10 the offsets 5,0 and 0,5 give 15,10 and 15,15. For v all three pairs start
    // from the point before the curve: from 3,3 they give 4,3, 5,3 and 6,3. The origin is
    // subtracted, so 100,100 with the origin 100,50 becomes 0,50. Empty parameters count as 0, and
    // the unknown "ha" is dropped together with its numbers.
    VmlPath path;
    path.parse(c.path, c.ox, c.oy);
    EXPECT_EQ(dump(path), c.dump) << c.path;
  }
}

TEST(VmlPath, HugePathIsBounded) {
  std::string text = "m0,0l";
  // A million points in a single command must stop at kVmlMaxPathPoints and set the truncated
  // flag, so a caller can tell a shortened path from a complete one.
  for (int i = 0; i < 1000000; ++i) text += "1,2,";
  VmlPath path;
  path.parse(text.c_str(), 0, 0);
  EXPECT_TRUE(path.truncated);
  EXPECT_EQ(path.points.size(), static_cast<size_t>(kVmlMaxPathPoints));
  // A long path of only l commands keeps every pair whole.
  std::string lines = "m0,0";
  for (int i = 0; i < 300; ++i) lines += "l" + std::to_string(i) + "," + std::to_string(i + 1);
  path.parse(lines.c_str(), 0, 0);
  // The same object is parsed a second time. The count is 301, one point from m and 300 from the l
  // commands, so parse() must drop the points of the earlier path first.
  ASSERT_EQ(path.points.size(), 301u);
  EXPECT_EQ(path.points[300].x, 299);
  EXPECT_EQ(path.points[300].y, 300);
}

TEST(DocxShape, OddValuesAreIgnoredNotFatal) {
  DocxShape s(DocxShape::kRect, false);
  // Attributes come as alternating names and values closed by a null pointer, the form that
  // readAttributes() walks. Leaving out the closing null would make it read past the array.
  const char* attributes[] = {"o:allowoverlap", "falsely",    "filled",    "f",
                              "stroked",        "TRUE",       "adj",       "123456789012345",
                              "arcsize",        "16384f",     "fillcolor", "red",
                              "style",          "width:10pt", nullptr};
  s.readAttributes(attributes);
  EXPECT_EQ(s.m_allowOverlap, 1);  // too long: kept as it was
  EXPECT_EQ(s.m_filled, 0);
  EXPECT_EQ(s.m_stroked, 1);
  ASSERT_EQ(s.m_adjust.size(), 1u);
  EXPECT_EQ(s.m_adjust[0], INT32_MAX);
  // The corner size is kept in 100000ths: 16384 / 65536 is 0.25, which gives 25000.
  EXPECT_EQ(s.m_arcSize, 25000);
  EXPECT_EQ(s.m_fillColor, "red");
  ASSERT_NE(s.m_style, nullptr);  // attributes after the odd ones are still read
  EXPECT_EQ(s.m_style->width, 200);

  // The corner size as a fraction, in 16.16 fixed point or as a percentage.
  for (const auto& c : std::vector<std::pair<const char*, int32_t>>{{"0.2", 20000}, {"20%", 20000}, {"13107f", 19999}}) {
    DocxShape r(DocxShape::kRect, false);
    const char* arc[] = {"arcsize", c.first, nullptr};
    r.readAttributes(arc);
    // The result is cut off and not rounded: 13107 / 65536 * 100000 is 19999.69, which gives
    // 19999, one less than the same corner written as 0.2 or 20%.
    EXPECT_EQ(r.m_arcSize, c.second) << c.first;
  }

  DocxShape poly(DocxShape::kPolyline, false);
  // A point needs two numbers, so a single one gives no points at all.
  const char* one[] = {"points", "5", nullptr};
  poly.readAttributes(one);
  EXPECT_TRUE(poly.m_points.empty());
  // Each coordinate is read as a length, so units may be mixed: 10pt becomes 200 and 1in becomes
  // 1440 twips.
  const char* pts[] = {"points", "0,0,10pt,1in", nullptr};
  poly.readAttributes(pts);
  EXPECT_EQ(poly.m_points, (std::vector<int32_t>{0, 0, 200, 1440}));

  DocxShape custom(DocxShape::kCustom, false);
  const std::string longType = "#_x0000_t" + std::string(40, '9');
  const char* type[] = {"type", longType.c_str(), "path", "m0,0l1,1e", nullptr};
  custom.readAttributes(type);
  EXPECT_EQ(custom.shapeType(), 0);  // the odd type is ignored; the path makes it custom
}

// An empty field keeps the value already in the list, which is how a shape overrides some adjust
// values of its shape type and inherits the others. In "1,,,,7" the fourth place had no earlier
// value and becomes 0. Reading stops after ten values, as many as the formulas can address with #0
// to #9.
TEST(DocxShape, AdjustValuesAndIds) {
  std::vector<int32_t> adj = {100, 200, 300};
  vmlReadAdjustValues(",,4000", &adj);
  EXPECT_EQ(adj, (std::vector<int32_t>{100, 200, 4000}));
  vmlReadAdjustValues("1,,,,7", &adj);
  EXPECT_EQ(adj, (std::vector<int32_t>{1, 200, 4000, 0, 7}));
  std::vector<int32_t> many;
  vmlReadAdjustValues("1,2,3,4,5,6,7,8,9,10,11,12", &many);
  EXPECT_EQ(many.size(), 10u);

  // The number comes from an id of the form "_x0000_s" plus digits, and from spid when the id has
  // another form. "Rectangle 466" must therefore give 1026 and not 466, and with neither form
  // present the result is -1.
  struct Id {
    const char* id;
    const char* spid;
    int32_t shapeId;
  } ids[] = {{"_x0000_s1025", "", 1025}, {"Rectangle 466", "_x0000_s1026", 1026}, {"x", "", -1}};
  for (const Id& c : ids) {
    DocxShape s(DocxShape::kRect, false);
    s.m_id = c.id;
    s.m_spid = c.spid;
    EXPECT_EQ(s.shapeId(), c.shapeId) << c.id;
  }
  DocxShape t(DocxShape::kCustom, false);
  t.m_type = "#_x0000_t202";
  EXPECT_EQ(t.shapeType(), 202);
  t.m_type.clear();
  // Without a type and without a path there is no shape type to report, which is -1. The custom
  // shape in the test before has a path and gives 0.
  EXPECT_EQ(t.shapeType(), -1);
}

// A child's position is given in the group's own coordinate space. Mapping subtracts the space's
// origin, scales by the group's size over the size of the space, and adds the group's margin;
// sizes are only scaled.
TEST(DocxShape, GroupMapping) {
  DocxShape group(DocxShape::kGroup, false);
  const char* g[] = {
      "style",       "margin-left:100;margin-top:200;left:0;top:0;width:2000;height:1000",
      "coordorigin", "1000,500",
      "coordsize",   "4000,2000",
      nullptr};
  group.readAttributes(g);
  DocxShape child(DocxShape::kRect, true);
  const char* c[] = {"style", "left:3000;top:1500;width:400;height:200", nullptr};
  child.readAttributes(c);
  child.mapIntoGroup(group);
  // The scale is 2000 / 4000 across and 1000 / 2000 down, one half each. The left edge is 100 +
  // (3000 - 1000) / 2 = 1100 and the top 200 + (1500 - 500) / 2 = 700.
  EXPECT_EQ(child.m_style->left, 100 + 1000);
  EXPECT_EQ(child.m_style->top, 200 + 500);
  EXPECT_EQ(child.m_style->width, 200);
  EXPECT_EQ(child.m_style->height, 100);

  // A coordinate space of zero leaves the child alone instead of dividing by it.
  DocxShape empty(DocxShape::kGroup, false);
  const char* e[] = {"style", "width:10", "coordsize", "0,0", nullptr};
  empty.readAttributes(e);
  DocxShape other(DocxShape::kRect, true);
  const char* o[] = {"style", "left:5;width:7", nullptr};
  other.readAttributes(o);
  other.mapIntoGroup(empty);
  EXPECT_EQ(other.m_style->left, 5);
  EXPECT_EQ(other.m_style->width, 7);

  // A leading comma keeps the first value's default.
  DocxShape lead(DocxShape::kGroup, false);
  const char* l[] = {"coordsize", ",300", "coordorigin", ",-20", nullptr};
  lead.readAttributes(l);
  EXPECT_EQ(lead.m_coordWidth, 1000);
  EXPECT_EQ(lead.m_coordHeight, 300);
  EXPECT_EQ(lead.m_originX, 0);
  EXPECT_EQ(lead.m_originY, -20);
}

class DocxPictReaderTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    m_context = new XmlReader();
    XmlReader::reset(m_context);
  }
  // The reader and the stream are released before the base class takes the test heap down, so
  // nothing of theirs is still held at that point.
  void TearDown() override {
    XmlReader::release(m_context);
    delete m_context;
    delete m_stream;
    KrTestHeap::TearDown();
  }
  // The text is copied into a member because the stream works on these bytes through a pointer.
  // Call this once in a test: m_stream holds a single stream, and TearDown deletes just that one.
  bool parse(const std::string& xml, DocxPictReader* reader) {
    m_xml = xml;
    m_stream =
        new KrMemStream(reinterpret_cast<uint8_t*>(&m_xml[0]), static_cast<int32_t>(m_xml.size()));
    XmlHandlerBinding binding = {reader, 0, 0};
    return XmlReader::parse(m_stream, &binding, m_context);
  }
  XmlReader* m_context = nullptr;
  KrMemStream* m_stream = nullptr;
  std::string m_xml;
};

constexpr const char* kNs =
    " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:w10=\"urn:schemas-microsoft-com:office:word\"";

// A shape that names the shape type takes over its adjust values and formulas, then applies its
// own: 100,200,300 with ",,4000" gives 100,200,4000. The second shape has no type attribute and
// must come out with empty lists, so nothing of the first may leak into it.
TEST_F(DocxPictReaderTest, ShapeTypeIsReusedOnceThenForgotten) {
  DocxPictReader reader;
  const std::string xml =
      std::string("<w:pict") + kNs +
      " xmlns:w=\"w\">"
      "<v:shapetype id=\"_x0000_t202\" adj=\"100,200,300\" coordsize=\"21600,21600\">"
      "<v:formulas><v:f eqn=\"sum #0 0 10\"/><v:f eqn=\"prod @0 2 1\"/></v:formulas>"
      "<v:stroke joinstyle=\"miter\"/></v:shapetype>"
      "<v:shape id=\"a\" type=\"#_x0000_t202\" adj=\",,4000\" style=\"width:10pt\">"
      "<w10:wrap type=\"topAndBottom\"/><v:textbox><w:txbxContent/></v:textbox></v:shape>"
      "<v:shape id=\"b\" style=\"width:20pt\"/>"
      "</w:pict>";
  ASSERT_TRUE(parse(xml, &reader));
  ASSERT_EQ(reader.m_shapes.size(), 2u);
  const DocxShape& a = *reader.m_shapes[0];
  EXPECT_EQ(a.m_id, "a");
  EXPECT_EQ(a.m_adjust, (std::vector<int32_t>{100, 200, 4000}));
  EXPECT_EQ(a.m_formulas.size(), 2u);
  EXPECT_EQ(a.shapeType(), 202);
  EXPECT_EQ(a.m_wrapType, 2);
  EXPECT_EQ(a.m_inGroup, 0);
  // The shape type reads its shared attributes only.
  EXPECT_EQ(a.m_coordWidth, 1000);
  const DocxShape& b = *reader.m_shapes[1];
  EXPECT_TRUE(b.m_adjust.empty());
  EXPECT_TRUE(b.m_formulas.empty());
  EXPECT_EQ(b.shapeType(), -1);
}

// The outer group is 1000 wide over a space of 100, a scale of 10, and starts at 100. The
// rectangle's left edge is thus 100 + 10 * 10 = 200 and the line's end 100 + 50 * 10 = 600.
TEST_F(DocxPictReaderTest, GroupsMapChildrenAndFlip) {
  DocxPictReader reader;
  const std::string xml =
      std::string("<w:pict") + kNs + " xmlns:w=\"w\">" +
      "<v:group "
      "style=\"position:absolute;margin-left:100;margin-top:0;width:1000;height:1000;flip:x\""
      " coordsize=\"100,100\">"
      "<v:rect style=\"left:10;top:20;width:30;height:40\"/>"
      "<v:line from=\"0,0\" to=\"50,100\" style=\"flip:x\"/>"
      "<v:group style=\"left:50;top:50;width:50;height:50\" coordsize=\"10,10\">"
      "<v:oval style=\"left:5;top:5;width:5;height:5\"/></v:group>"
      "<v:rect><v:oval/></v:rect>"
      "</v:group></w:pict>";
  ASSERT_TRUE(parse(xml, &reader));
  ASSERT_EQ(reader.m_shapes.size(), 1u);
  const DocxShape& g = *reader.m_shapes[0];
  ASSERT_EQ(g.m_children.size(), 4u);
  const DocxShapeStyle& rect = *g.m_children[0]->m_style;
  EXPECT_EQ(rect.left, 200);
  EXPECT_EQ(rect.top, 200);
  EXPECT_EQ(rect.width, 300);
  EXPECT_EQ(rect.height, 400);
  EXPECT_EQ(rect.flipX, 1);  // the group's flip inverts the child's
  const DocxShape& line = *g.m_children[1];
  EXPECT_EQ(line.m_toX, 600);
  EXPECT_EQ(line.m_toY, 1000);
  // The line and its group are both flipped, and the two flips cancel out.
  EXPECT_EQ(line.m_style->flipX, 0);
  const DocxShape& inner = *g.m_children[2];
  EXPECT_EQ(inner.m_style->left, 600);
  EXPECT_EQ(inner.m_style->width, 500);
  ASSERT_EQ(inner.m_children.size(), 1u);
  // Mapping runs through each level. The inner group lands at 100 + 50 * 10 = 600 with a width of
  // 500 over a space of 10, a scale of 50, so the oval starts 5 * 50 = 250 further on.
  EXPECT_EQ(inner.m_children[0]->m_style->left, 600 + 250);
  EXPECT_EQ(inner.m_children[0]->m_style->width, 250);
  EXPECT_TRUE(g.m_children[3]->m_children.empty());  // shapes nest only in groups
}

// Groups past the cap are dropped with everything in them, but their end tags still have to be
// matched. The oval after the last end tag checks this: it must appear as a second shape at the
// top level and not inside a group.
TEST_F(DocxPictReaderTest, DeepGroupNestingIsCapped) {
  DocxPictReader reader;
  std::string xml = std::string("<w:pict") + kNs + " xmlns:w=\"w\">";
  for (int i = 0; i < 1000; ++i) xml += "<v:group style=\"width:10;height:10\">";
  xml += "<v:rect style=\"width:1\"/>";
  for (int i = 0; i < 1000; ++i) xml += "</v:group>";
  xml += "<v:oval style=\"width:5\"/></w:pict>";
  ASSERT_TRUE(parse(xml, &reader));
  ASSERT_EQ(reader.m_shapes.size(), 2u);
  int depth = 0;
  for (const DocxShape* s = reader.m_shapes[0].get(); s && !s->m_children.empty();
       s = s->m_children[0].get())
    ++depth;
  // The loop counts steps from parent to child, so kMaxGroupDepth nested groups give one step
  // less. The rectangle in the innermost group would add a step if it had been kept.
  EXPECT_EQ(depth, DocxPictReader::kMaxGroupDepth - 1);
  EXPECT_EQ(reader.m_shapes[1]->m_kind, DocxShape::kOval);
}

// Finds the w:pict elements of a part and reads each with its own reader.
class PictFinder : public XmlHandler {
 public:
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override {
    if (std::strcmp(frame->element->name, "w:pict") == 0) {
      // The readers are held through pointers, so the address given to the parser stays valid when
      // the vector grows with the next picture. They also keep the shapes alive after the parse.
      m_readers.emplace_back(new DocxPictReader());
      // Replacing the handler in the frame sends what is inside this element to the new reader,
      // while the rest of the part still reaches the finder.
      frame->binding.handler = m_readers.back().get();
    }
    return 1;
  }
  std::vector<std::unique_ptr<DocxPictReader>> m_readers;
};

class VmlCorpusTest : public KrTestHeap {};

TEST_F(VmlCorpusTest, PicturesOfCorpusDocuments) {
  struct Case {
    const char* file;
    const char* id;
    int32_t kind;
    int32_t width, height, zIndex, relationH;
  } cases[] = {
      {"HC031-Complicated-Document.docx", "Rectangle 466", DocxShape::kRect, 11628, 15048,
       -251654656, 1},
      {"drawing.docx", "_x0000_i1026", DocxShape::kRect, 0, 30, 0, 2},
  };
  for (const Case& c : cases) {
    const std::string bytes = KrReadFile(KrCorpusDir() + "/docx/" + c.file);
    // A skip leaves the whole test, so one missing file also passes over the cases after it.
    if (bytes.empty()) GTEST_SKIP() << "corpus missing: " << c.file;
    OoxmlPackage package;
    ASSERT_TRUE(package.openFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                                       static_cast<uint32_t>(bytes.size())));
    PictFinder finder;
    XmlHandlerBinding binding = {&finder, 0, 0};
    ASSERT_TRUE(package.readPart("word/document.xml", binding, false)) << c.file;
    const DocxShape* found = nullptr;
    for (const auto& reader : finder.m_readers) {
      for (const auto& shape : reader->m_shapes) {
        // The shape stays owned by its reader, so found may be used only while the finder of this
        // round exists.
        if (shape->m_id == c.id) found = shape.get();
      }
    }
    ASSERT_NE(found, nullptr) << c.file << " " << c.id;
    const DocxShape& s = *found;
    EXPECT_EQ(s.m_kind, c.kind);
    ASSERT_NE(s.m_style, nullptr);
    EXPECT_EQ(s.m_style->width, c.width) << c.file;
    EXPECT_EQ(s.m_style->height, c.height) << c.file;
    EXPECT_EQ(s.m_style->zIndex, c.zIndex) << c.file;
    EXPECT_EQ(s.m_style->relationH, c.relationH) << c.file;
  }
}

}  // namespace

#include "officex/vml/VmlColor.h"

namespace {

// Results have blue in the high byte and red in the low one, so #ff0000 gives 0x0000FF. Three
// digits are doubled, and #abc reads as AABBCC. Any other short form is a plain number: #12 is
// 0x000012, which puts 0x12 in blue. A bracketed index after the colour is ignored, "blueviolet"
// is taken as blue, and unknown text gives white.
TEST(VmlColor, NamesHexAndRelativeColours) {
  struct Case {
    const char* text;
    uint32_t bgr;
  } cases[] = {
      {"#abc", 0xCCBBAA},       {"#ff0000 [4]", 0x0000FF},
      {"blueviolet", 0xFF0000}, {"auto", 0},
      {"black [3213]", 0},      {"darkRed", 0x000080},
      {"lightGray", 0xC0C0C0},  {"0000ff", 0xFF0000},
      {"#aca899", 0x99A8AC},    {"nonsense", 0xFFFFFF},
      {"#", 0xFFFFFF},          {"fill lighten(51)", 0xFFFFFF},
      {"#12", 0x120000},
  };
  for (const Case& c : cases) EXPECT_EQ(VmlParseColor(c.text), c.bgr) << c.text;

  // These colours are worked out from a base colour. Darken scales each channel, 255 * 128 / 255 =
  // 0x80, and lighten moves it towards white, which takes black to 255 - 51 = 0xCC. "fill" alone
  // or empty text returns the base, an unknown function gives 0, and an ordinary colour name
  // ignores the base.
  struct Relative {
    const char* text;
    uint32_t base, bgr;
  } relatives[] = {
      {"fill darken(128)", 0xFFFFFF, 0x808080},
      {"fill lighten(51)", 0x000000, 0xCCCCCC},
      {"fill", 0x123456, 0x123456},
      {"", 0x123456, 0x123456},
      {"fill shade(3)", 0xFFFFFF, 0},
      {"red", 0xFFFFFF, 0x0000FF},
      {"fill darken(99999)", 0xFFFFFF, 0xFFFFFF},  // channels stay within a byte
  };
  for (const Relative& c : relatives)
    EXPECT_EQ(VmlParseRelativeColor(c.text, c.base), c.bgr) << c.text;
}

}  // namespace

#include "officex/vml/VmlAppearance.h"

namespace {

TEST(VmlAppearance, LineAndFillCodes) {
  struct Dash {
    const char* style;
    int32_t cap, code;
  } dashes[] = {{"", 0, 1},         {"1 1", 0, 3},  {"1 1", 2, 2},      {"longDashDotDot", 0, 10},
                {"LONGDASH", 0, 8}, {"dash", 0, 5}, {"shortDot", 0, 2}, {"shortDashDotDot", 0, 11},
                {"dot", 0, 2},      {"bogus", 0, 1}};
  // Names are matched without regard to case, and an unknown one gives 1, like an empty style. The
  // pattern "1 1" also depends on the line cap: 3 with a flat cap but 2 with a round one.
  for (const Dash& d : dashes) EXPECT_EQ(vmlDashCode(d.style, d.cap), d.code) << d.style;
  EXPECT_EQ(vmlCapCode("Round"), 2);
  EXPECT_EQ(vmlCapCode("square"), 1);
  EXPECT_EQ(vmlCapCode("flat"), 0);
  EXPECT_EQ(vmlCompoundStyle("thickBetweenThin"), 5);
  EXPECT_EQ(vmlCompoundStyle("single"), 1);
  EXPECT_EQ(vmlArrowKind("classic"), 3);
  EXPECT_EQ(vmlArrowKind("none"), 0);

  // The size numbers a grid of three widths by three lengths, (width - 1) * 3 + length, each
  // counted from 1 to 3. Missing or unknown words count as medium, so "odd" with "long" is 3 + 3 =
  // 6 and two null pointers give 5.
  struct Arrow {
    const char* width;
    const char* length;
    int32_t size;
  } arrows[] = {{"narrow", "short", 1}, {"narrow", "medium", 2}, {"narrow", nullptr, 2},
                {nullptr, nullptr, 5},  {"wide", "long", 9},     {"odd", "long", 6}};
  for (const Arrow& a : arrows) EXPECT_EQ(vmlArrowSize(a.width, a.length), a.size);

  // Opacity is scaled to 255 and rounded: 0.5 gives 127.5, hence 128, and 0.25 gives 63.75, hence
  // 64. No attribute means fully opaque, and values above 1 stay at 255.
  struct Alpha {
    const char* opacity;
    int32_t alpha;
  } alphas[] = {{nullptr, 255}, {"0.5", 128}, {".5", 128}, {"32768f", 128}, {"1", 255}, {"2f", 0},
                {"0.25", 64},   {"0", 0},      {"3", 255}};
  for (const Alpha& a : alphas)
    EXPECT_EQ(vmlFillAlpha(a.opacity), a.alpha) << (a.opacity ? a.opacity : "-");

  // The last row has an angle of 30, which matches no known direction, and the expected result is
  // the 3 passed as the last argument.
  struct Gradient {
    int32_t focus, angle, style;
  } gradients[] = {{100, -90, 0}, {50, 0, 6}, {0, -135, 9}, {-50, -45, 14}, {100, 30, 3}};
  for (const Gradient& g : gradients) EXPECT_EQ(vmlGradientStyle(g.focus, g.angle, 3), g.style);
}

TEST_F(DocxPictReaderTest, AppearanceChildrenAreKept) {
  DocxPictReader reader;
  const std::string xml = std::string("<w:pict") + kNs + " xmlns:w=\"w\" xmlns:r=\"r\">" +
                          "<v:shape style=\"width:10pt\" strokecolor=\"#f00\" strokeweight=\"2pt\">"
                          "<v:fill type=\"gradient\" color2=\"fill darken(128)\" angle=\"-90\" "
                          "focus=\"100%\" rotate=\"toolongvalue\">"
                          "<o:fill v:ext=\"view\" type=\"gradientUnscaled\"/></v:fill>"
                          "<v:stroke dashstyle=\"dash\" startarrow=\"block\" "
                          "endarrow=\"averyverylongname\" endcap=\"round\"/>"
                          "<v:shadow on=\"t\" color=\"gray\" offset=\"2pt,3pt\"/>"
                          "<v:imagedata r:id=\"rId5\" o:title=\"pic\" croptop=\"100f\"/>"
                          "<v:textpath string=\"WordArt\"/></v:shape></w:pict>";
  ASSERT_TRUE(parse(xml, &reader));
  ASSERT_EQ(reader.m_shapes.size(), 1u);
  const DocxShape& s = *reader.m_shapes[0];
  ASSERT_NE(s.m_fill, nullptr);
  EXPECT_EQ(s.m_fill->type, "gradient");
  EXPECT_EQ(s.m_fill->color2, "fill darken(128)");
  EXPECT_EQ(s.m_fill->rotate, 0);  // too long: ignored, the parse goes on
  ASSERT_NE(s.m_fill->gradient, nullptr);
  EXPECT_EQ(s.m_fill->gradient->angle, -90);
  EXPECT_EQ(s.m_fill->gradient->focus, 100);
  // The o:fill element inside v:fill has no object of its own. Its attributes go into the
  // extension fields, so its type must not overwrite "gradient".
  EXPECT_EQ(s.m_fill->extension, "view");
  EXPECT_EQ(s.m_fill->extensionType, "gradientUnscaled");
  ASSERT_NE(s.m_stroke, nullptr);
  EXPECT_EQ(s.m_stroke->color, "#f00");
  // Colour and weight come from attributes of the shape, the dash style from the v:stroke child.
  // Both end up in one stroke object, with the weight in twips: 2 * 20 = 40.
  EXPECT_EQ(s.m_stroke->weight, 40);
  EXPECT_EQ(s.m_stroke->dashStyle, "dash");
  EXPECT_EQ(s.m_stroke->startArrow, "block");
  // A value over its length stops the element's reader: later attributes stay unread.
  EXPECT_EQ(s.m_stroke->endArrow, "");
  EXPECT_EQ(s.m_stroke->endCap, "");
  ASSERT_NE(s.m_shadow, nullptr);
  EXPECT_EQ(s.m_shadow->on, 1);
  EXPECT_EQ(s.m_shadow->offset, "2pt,3pt");
  ASSERT_NE(s.m_imageData, nullptr);
  EXPECT_EQ(s.m_imageData->relationshipId, "rId5");
  EXPECT_EQ(s.m_imageData->cropTop, "100f");
  EXPECT_EQ(s.m_textPath, "WordArt");
}

// ---- lookups over a VML drawing part ----

class VmlLookupTest : public KrTestHeap {
 protected:
  // The text, the stream and the XML reader all end with this call, so the checks that follow rely
  // on what the handler has stored for itself.
  bool parse(const std::string& xml, XmlHandler* handler) {
    std::string text = xml;
    XmlReader context;
    XmlReader::reset(&context);
    KrMemStream stream(reinterpret_cast<uint8_t*>(&text[0]), static_cast<int32_t>(text.size()));
    XmlHandlerBinding binding = {handler, 0, 0};
    const bool ok = XmlReader::parse(&stream, &binding, &context);
    XmlReader::release(&context);
    return ok;
  }
};

// A part of a comment box (id before style, as writers order them), a
// picture shape with o:spid and a shape with no style.
const std::string kVmlPart = std::string("<xml") + kNs +
    " xmlns:x=\"urn:schemas-microsoft-com:office:excel\">"
    "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>"
    "<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\"/>"
    "<v:shape id=\"_x0000_s1025\" type=\"#_x0000_t202\" style=\"position:absolute;"
    "mso-wrap-distance-left:9pt;margin-left:10.5pt;margin-top:3pt;width:96pt;height:48pt;z-index:1\">"
    "<v:fill color2=\"#ffffe1\"/><x:ClientData ObjectType=\"Note\"><x:Anchor>1, 15, 0, 10, 3, 15, 4, 4"
    "</x:Anchor><x:Row>0</x:Row></x:ClientData></v:shape>"
    "<v:shape id=\"pic\" o:spid=\"_x0000_s2049\" style=\"margin-left:1in;margin-top:0;width:20pt\">"
    "<v:imagedata o:relid=\"rId7\" o:title=\"\"/><x:ClientData><x:Anchor>2,,5</x:Anchor></x:ClientData>"
    "</v:shape>"
    "<v:shape id=\"bare\"><v:imagedata o:relid=\"rId9\"/></v:shape></xml>";

// The wanted shape is found by its id or by its o:spid. Unlike the styles in the tests above,
// places here are in points held as doubles, so a margin of 1in is 72. An id that is not there is
// no error: the parse succeeds and every field keeps its empty or zero value.
TEST_F(VmlLookupTest, FinderReadsTheWantedShapesOwnPlaceAndAnchor) {
  struct Case {
    const char* wanted;
    const char* relationshipId;
    double left, top, width, height;
    int32_t anchor[8];  // first column, left offset, first row, top offset, last column, ...
  } cases[] = {
      {"_x0000_s1025", "", 10.5, 3, 96, 48, {1, 15, 0, 10, 3, 15, 4, 4}},
      {"_x0000_s2049", "rId7", 72, 0, 20, 0, {2, 0, 5, 0, 0, 0, 0, 0}},  // by o:spid, an empty field
      {"pic", "rId7", 72, 0, 20, 0, {2, 0, 5, 0, 0, 0, 0, 0}},
      {"bare", "rId9", 0, 0, 0, 0, {}},
      {"missing", "", 0, 0, 0, 0, {}},
      {"_X0000_S1025", "", 0, 0, 0, 0, {}},  // ids compare exactly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted);
    VmlShapeFinder finder(c.wanted);
    ASSERT_TRUE(parse(kVmlPart, &finder));
    EXPECT_EQ(finder.m_relationshipId, c.relationshipId);
    EXPECT_DOUBLE_EQ(finder.m_left, c.left);
    EXPECT_DOUBLE_EQ(finder.m_top, c.top);
    EXPECT_DOUBLE_EQ(finder.m_width, c.width);
    EXPECT_DOUBLE_EQ(finder.m_height, c.height);
    // The array follows the order of the numbers in the anchor text. An empty field gives 0 and
    // still takes its place, so "2,,5" is column 2, offset 0, row 5, and the fields not written
    // stay 0.
    const int32_t got[8] = {finder.m_firstColumn, finder.m_leftOffset,  finder.m_firstRow,
                            finder.m_topOffset,   finder.m_lastColumn,  finder.m_rightOffset,
                            finder.m_lastRow,     finder.m_bottomOffset};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], c.anchor[i]) << "value " << i;
  }
}

TEST_F(VmlLookupTest, CollectorKeepsEveryShape) {
  VmlShapeCollector collector;
  ASSERT_TRUE(parse(kVmlPart, &collector));
  // The part also holds a shape type with an id, which must not count as a shape.
  ASSERT_EQ(collector.m_entries.size(), 3u);
  const VmlShapeEntry& a = *collector.m_entries[0];
  EXPECT_EQ(a.id, "_x0000_s1025");
  // "left" is the margin's, not the wrap distance's.
  EXPECT_DOUBLE_EQ(a.left, 10.5);
  EXPECT_DOUBLE_EQ(a.top, 3);
  EXPECT_DOUBLE_EQ(a.width, 96);
  EXPECT_DOUBLE_EQ(a.height, 48);
  EXPECT_EQ(a.relationshipId, "");
  EXPECT_EQ(collector.m_entries[1]->relationshipId, "rId7");
  EXPECT_DOUBLE_EQ(collector.m_entries[1]->left, 72);
  EXPECT_EQ(collector.m_entries[2]->id, "bare");
  EXPECT_EQ(collector.m_entries[2]->relationshipId, "rId9");
}

TEST_F(VmlLookupTest, HostileAnchorsAndStyles) {
  const std::string part = std::string("<xml") + kNs + " xmlns:x=\"x\"><v:shape id=\"a\" style=\"width:;"
      "height:99999999999999999999pt;margin-left:-3pt;;;:;margin-top\"><x:ClientData><x:Anchor>"
      "99999999999,70000,1,2,3,4,5,6,7,8,9,10</x:Anchor></x:ClientData></v:shape></xml>";
  VmlShapeFinder finder("a");
  ASSERT_TRUE(parse(part, &finder));
  EXPECT_EQ(finder.m_width, 0);
  // Lengths are doubles here, so the huge height stays huge and is not held at the largest
  // integer. Style entries without a value or without a colon give 0, and stray semicolons are
  // skipped.
  EXPECT_GT(finder.m_height, 1e18);
  EXPECT_EQ(finder.m_left, -3);
  EXPECT_EQ(finder.m_top, 0);
  // The column is held at the largest 32-bit value, while the offset keeps only its low 16 bits:
  // 70000 - 65536 = 4464.
  EXPECT_EQ(finder.m_firstColumn, 0x7FFFFFFF);
  EXPECT_EQ(finder.m_leftOffset, static_cast<uint16_t>(70000));
  EXPECT_EQ(finder.m_bottomOffset, 6);  // values past the eighth are ignored
  VmlShapeCollector collector;
  // Text that ends inside a tag makes the parse fail, and the collector must cope with being left
  // halfway through a shape.
  EXPECT_FALSE(parse("<xml><v:shape", &collector));
}

}  // namespace
