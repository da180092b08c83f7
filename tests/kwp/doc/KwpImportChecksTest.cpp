// The readers' shared checks: attribute values and enumerations, boolean
// forms, punctuation, symbol codes, contrast colours, and pen strokes read
// from the pen-drawing part with counts bounded by the data.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "kwp/KwpModelFixture.h"
#include "common/context/KrEngineContext.h"
#include "common/arrays/KrVector.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShapeRecords.h"
#include "kwp/slides/KwpEffectImport.h"
#include "kwp/doc/KwpImportChecks.h"
#include "kwp/base/KwpPenStroke.h"
#include "kwp/base/RectHitList.h"
#include "xml_parser/XmlReader.h"

namespace {

// Feeds the importers' shared checks and conversions small inputs and compares what comes back
// with worked-out results, many of them as tables of cases walked by a loop that streams the
// failing row. The helpers fall into groups: attribute verdicts, pen strokes, hit testing, effects
// and gradients, picture settings, file copies and 3-D parts. Scheme colours go through one stub
// context that knows a single index, so expected colours stay fixed. Two tests change the status
// in the shared engine context and put it back, because later tests run with the same context.
class KwpImportChecksTest : public KwpModelTest {};

TEST_F(KwpImportChecksTest, AttributeValuesByKind) {
  // The results read as verdicts: 1 accepts, 2 means too large or too long, 3 means a negative
  // value where the kind takes none. Kinds 4 and 9 do accept negatives. Rows sit on both sides of
  // a limit where possible, as with 5400000 and 5400001 for kind 6. Kind 2 accepts fourteen
  // digits, more than 32 bits can hold, and refuses fifteen, while kind 3 still accepts fifteen.
  struct Case {
    int32_t kind;
    const char* value;
    int32_t result;
  } cases[] = {
      {8, "21600001", 2}, {8, "21600000", 1}, {8, "-1", 3},       {10, "9", 2},
      {10, "8", 1},       {2, "-1", 3},       {2, "12345678901234", 1},
      {2, "123456789012345", 2},              {3, "123456789012345", 1},
      {4, "-2147483648", 1},                  {4, "12345678901234", 2},
      {6, "5400000", 1},  {6, "5400001", 2},  {9, "-51206400", 1}, {9, "51206401", 2},
      {12, "0", 1},       {12, "-5", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckAttrValue(c.kind, "a", c.value, nullptr), c.result) << c.kind << " " << c.value;
  }
  // A kind outside the table gives 0, which is none of the three verdicts. No handler is passed
  // here; the same refusal with a handler is tested further down, where it also changes the engine
  // status.
  EXPECT_EQ(CheckAttrValue(99, "a", "1", nullptr), 0);
}

TEST_F(KwpImportChecksTest, EnumerationsByLength) {
  EXPECT_EQ(CheckAttrEnum(1, 1, "venn"), 1);
  EXPECT_EQ(CheckAttrEnum(1, 1, "pyramid"), 3);
  // A string of digits passes as an enumeration value, so it is the length that counts: seven
  // characters are accepted and eight refused. The next attribute draws its line between 49 and
  // 50.
  EXPECT_EQ(CheckAttrEnum(1, 2, "1234567"), 1);
  EXPECT_EQ(CheckAttrEnum(1, 2, "12345678"), 3);
  EXPECT_EQ(CheckAttrEnum(1, 5, std::string(49, 'x').c_str()), 1);
  EXPECT_EQ(CheckAttrEnum(1, 5, std::string(50, 'x').c_str()), 3);
  // With these two pairs of numbers even a single character is refused, so an unknown pair ends in
  // 3 and not in acceptance.
  EXPECT_EQ(CheckAttrEnum(2, 0, "x"), 3);
  EXPECT_EQ(CheckAttrEnum(1, 22, "x"), 3);
}

TEST_F(KwpImportChecksTest, BooleanForms) {
  // The form selects which spellings count. Form 4 takes "true" but not "True", form 5 takes
  // "false" but not "true", and form 1 takes short forms such as "t" and "0". The flag column
  // matters only in rows whose result is 1.
  struct Case {
    const char* text;
    int32_t form, result;
    bool flag;
  } cases[] = {{"true", 4, 1, true},  {"True", 4, 0, false}, {"false", 5, 1, false},
               {"true", 5, 0, false}, {"t", 1, 1, true},     {"0", 1, 1, false},
               {"yes", 1, 0, false},  {"1", 2, 0, false}};
  for (const Case& c : cases) {
    // The flag starts as the opposite of the expected value, so a successful parse has to write
    // it. On failure the same variable must still hold what it held before, which lets callers set
    // a default first.
    bool flag = !c.flag;
    const bool before = flag;
    EXPECT_EQ(ParseBool(c.text, c.form, &flag), c.result) << c.text << " " << c.form;
    EXPECT_EQ(flag, c.result ? c.flag : before) << c.text;
  }
}

TEST_F(KwpImportChecksTest, SmallConversions) {
  // Codes 133, 146, 148 and 150 are Windows-1252 punctuation and become an ellipsis (U+2026), an
  // apostrophe, a double quote and a hyphen. 149 passes through unchanged, and the private-use
  // code 0xF06C becomes a space.
  EXPECT_EQ(normalizePunctuation(149), 149);
  EXPECT_EQ(normalizePunctuation(150), 45);
  EXPECT_EQ(normalizePunctuation(146), 39);
  EXPECT_EQ(normalizePunctuation(148), 34);
  EXPECT_EQ(normalizePunctuation(133), 8230);
  EXPECT_EQ(normalizePunctuation(0xF06C), 32);
  // Colours keep red in the low byte. With the weights noted below, pure red sums to 76245 and
  // gets black as its contrast, while pure blue sums to 29070 and gets white, so the dividing line
  // lies between those sums.
  EXPECT_EQ(contrastColour(0xFFFFFF), 0x000000u);
  EXPECT_EQ(contrastColour(0x000000), 0xFFFFFFu);
  EXPECT_EQ(contrastColour(0x0000FF), 0x000000u);  // red: 299 x 255 counts as light
  EXPECT_EQ(contrastColour(0xFF0000), 0xFFFFFFu);  // blue: 114 x 255 is dark
  EXPECT_EQ(low12(0xF0A5), 0x0A5);
  uint8_t b[2];
  // The low byte is stored first whatever the machine's own order, and the return value is the
  // number of bytes written, so a caller can advance its position by it.
  EXPECT_EQ(putU16(b, 0x1234), 2);
  EXPECT_EQ(b[0], 0x34);
  EXPECT_EQ(b[1], 0x12);
  int32_t pairs[8] = {1, 1, 2, 2, 3, 3, 4, 4};
  int32_t count = 4;
  // Start and length count pairs, not integers. Removing two pairs from index 1 drops (2,2) and
  // (3,3), and (4,4) slides down to pair 1, which is elements 2 and 3 of the array.
  removePairs(pairs, &count, 1, 2);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(pairs[2], 4);
  removePairs(pairs, &count, 5, 1);  // beyond the array: nothing
  EXPECT_EQ(count, 2);
  EXPECT_EQ(symbolCharCode(0xF041, 0), 32);  // no symbol face in the record
}

TEST_F(KwpImportChecksTest, ABadKindStopsTheParseWithStatusMinus4) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr) GTEST_SKIP() << "no engine context in this test binary";
  // The status belongs to the engine context and outlives this test. The checks below are EXPECT
  // and not ASSERT, so a failure still reaches the line that restores it.
  const int32_t saved = ctx->m_status.nStatus;
  ctx->m_status.nStatus = 1;
  struct NullHandler : XmlHandler {
    int32_t CallbackStartElement(XmlCallbackFrame*) override { return 1; }
  } handler;
  EXPECT_EQ(CheckAttrValue(77, "w", "1", &handler), 0);
  EXPECT_EQ(ctx->m_status.nStatus, -4);
  ctx->m_status.nStatus = saved;
}

TEST_F(KwpImportChecksTest, PenStrokesReadTheirElements) {
  KwpPenStroke s(7);
  // Attribute lists alternate names and values and end with a null pointer, so each list built
  // here needs that terminator. No alpha is given, and the stroke reports 255 for it.
  const char* info[] = {"Type", "3", "Red", "10", "Green", "20", "Blue", "30", "Width", "40", nullptr};
  EXPECT_EQ(s.onElement("PenInfo", info), 1);
  EXPECT_EQ(s.penType, 3);
  EXPECT_EQ(s.red, 10);
  EXPECT_EQ(s.alpha, 255);
  EXPECT_EQ(s.penWidth, 40);
  const char* pts[] = {"count", "2", "path", "10,20,30,40", nullptr};
  s.onElement("points", pts);
  ASSERT_EQ(s.pointCount, 2);
  EXPECT_EQ(s.points[0].x, 10);
  EXPECT_EQ(s.points[0].y, 20);
  EXPECT_EQ(s.points[1].x, 30);
  EXPECT_EQ(s.points[1].y, 40);
  // Four values are present but the count says three, so the smaller number wins and the 8 is left
  // out. The points test below shows the opposite case, a count larger than the data.
  const char* times[] = {"count", "3", "TimeData", "5,6,7,8", nullptr};
  s.onElement("TimeData", times);
  ASSERT_EQ(s.timeData.count(), 3u);
  EXPECT_EQ(*s.timeData.elementAt(2), 7);
  const char* coord[] = {"cx", "800", "cy", "600", nullptr};
  s.onElement("CoordSize", coord);
  EXPECT_EQ(s.coordWidth, 800);
  // An element the stroke does not know returns 1 just as PenInfo does, so unfamiliar content does
  // not look like a failure to the caller.
  EXPECT_EQ(s.onElement("Unknown", coord), 1);
}

TEST_F(KwpImportChecksTest, HostileCountsAreBoundedByTheData) {
  KwpPenStroke s(1);
  // A count of two billion with two pairs present keeps two pairs.
  const char* pts[] = {"count", "2000000000", "path", "1,2,3,4", nullptr};
  s.onElement("points", pts);
  EXPECT_EQ(s.pointCount, 2);
  const char* odd[] = {"path", "1,2,3", "count", "5", nullptr};  // count after path, odd values
  // Three values make one whole pair and the left-over 3 is dropped. The count of 5 comes after
  // the path, so the result cannot depend on the order of the attributes.
  s.onElement("points", odd);
  EXPECT_EQ(s.pointCount, 1);
  // The stroke still holds a point from the previous call. A negative count must drop that array
  // as well as set the number to 0, hence the check that the pointer is null.
  const char* none[] = {"count", "-3", "path", "1,2", nullptr};
  s.onElement("points", none);
  EXPECT_EQ(s.pointCount, 0);
  EXPECT_EQ(s.points, nullptr);
  const char* press[] = {"count", "99999999", "PressData", "9,8", nullptr};
  s.onElement("FixPressure", press);
  EXPECT_EQ(s.pressure.count(), 2u);

  // 100,000 points in one path.
  std::string path;
  // Each x is its own index, so finding 99999 in the last point shows that no pair was lost or
  // shifted on the way. The text also ends in a comma, which must not disturb the final pair.
  for (int i = 0; i < 100000; ++i) path += std::to_string(i) + "," + std::to_string(i % 7) + ",";
  const char* big[] = {"count", "100000", "path", path.c_str(), nullptr};
  s.onElement("points", big);
  ASSERT_EQ(s.pointCount, 100000);
  EXPECT_EQ(s.points[99999].x, 99999);
}

TEST_F(KwpImportChecksTest, StrokesAreFoundById) {
  KrVector strokes(3);
  KwpPenStroke a(1), b(5);
  strokes.setAt(0, &a);
  // Slot 1 is never filled, so the search for id 5 has to get past an empty slot. Slot 2 is
  // occupied, yet asking for 2 finds nothing, because the lookup goes by the stroke's id and not
  // by its position.
  strokes.setAt(2, &b);
  EXPECT_EQ(findStroke(&strokes, 5), &b);
  EXPECT_EQ(findStroke(&strokes, 2), nullptr);
  EXPECT_EQ(findStroke(nullptr, 1), nullptr);
}

}  // namespace

namespace {

class RectHitListTest : public KwpModelTest {};

TEST_F(RectHitListTest, PointsHitInsideAndNotOnTheRightOrBottomEdge) {
  RectHitList list(0, 0, 100, 50, 0);
  ASSERT_EQ(list.add(200, 200, 300, 300), 1);
  // The left and top edges belong to a rectangle and the right and bottom edges do not, so x = 99
  // hits and x = 100 misses. The point (250, 250) lies only in the rectangle added second.
  struct Case {
    int32_t x, y, hit;
  } cases[] = {{0, 0, 1}, {99, 49, 1}, {100, 10, 0}, {10, 50, 0}, {250, 250, 1}, {-1, 0, 0},
               // Taken as 16-bit values: 65536 + 10 is 10.
               {65546, 10, 1}};
  for (const Case& c : cases) EXPECT_EQ(list.hitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
  // With 2 as its last argument the list stays empty: adding reports 0, and a point inside the
  // constructor's rectangle misses.
  RectHitList other(0, 0, 100, 100, 2);
  EXPECT_EQ(other.count(), 0);
  EXPECT_EQ(other.add(0, 0, 1, 1), 0);
  EXPECT_EQ(other.hitTest(5, 5), 0);
  EXPECT_EQ(KrLayoutLimit(), 10000);
}

// Effects of the importers' descriptions: EMU lengths as thousandths of a
// twip, degrees as 1/60000, scheme colours through the context with their
// alpha transform, alignments outside the table replaced; no description
// gives the defaults.
class ThemeColours : public KwpColourContext {
 public:
  // The top byte is set on purpose. Importers must strip it, so results are compared with
  // 0x123456, and an index other than 3 would show up as black.
  uint32_t resolveScheme(int32_t index) override { return index == 3 ? 0xFF123456u : 0; }
};

TEST_F(KwpImportChecksTest, ShapeEffectsFromDescriptions) {
  ThemeColours theme;
  KwpEffectColour scheme;
  scheme.scheme = true;
  scheme.schemeIndex = 3;
  // Alpha transforms run to 100000 for opaque. Half of 255 is 127.5 and is truncated to 127.
  scheme.alphaTransform = 50000;
  KwpEffectColour plain;
  plain.rgb = 0x00ABCDEF;

  struct ColourCase {
    KwpEffectColour colour;
    uint32_t rgb;
    uint8_t alpha;
  };
  KwpEffectColour opaqueScheme = scheme;
  // -1 stands for no transform and gives full alpha, while the 250000 below is more than opaque
  // and is held at 255 instead of overflowing the byte.
  opaqueScheme.alphaTransform = -1;
  KwpEffectColour overfull = scheme;
  overfull.alphaTransform = 250000;
  const ColourCase colours[] = {{scheme, 0x123456, 127}, {opaqueScheme, 0x123456, 255},
                                {overfull, 0x123456, 255}, {plain, 0xABCDEF, 255}};
  for (const ColourCase& k : colours) {
    uint32_t rgb = 0;
    uint8_t alpha = 0;
    ResolveEffectColour(k.colour, &theme, &rgb, &alpha);
    EXPECT_EQ(rgb, k.rgb);
    EXPECT_EQ(alpha, k.alpha);
  }

  // Without a description the glow is white with alpha 0, so the default colour is invisible.
  const KrGlowEffect g0 = ImportGlow(nullptr, &theme);
  EXPECT_EQ(g0.kind, kEffectGlow);
  EXPECT_EQ(g0.color, 0x00FFFFFFu);
  EXPECT_EQ(g0.alpha, 0);
  KwpGlowDesc glow;
  // A twip is 635 EMU, so 9144 EMU is 14.4 twips, or 14400 thousandths. The inner shadow's blur of
  // 18288 is twice that and gives 28800.
  glow.radius = 9144;
  glow.colour = scheme;
  const KrGlowEffect g = ImportGlow(&glow, &theme);
  EXPECT_EQ(g.radius, 14400);
  EXPECT_EQ(g.color, 0x123456u);
  EXPECT_EQ(g.alpha, 127);

  KwpInnerShadowDesc inner;
  inner.blur = 18288;
  inner.direction = 45;
  inner.distance = 9144;
  const KrInnerShadowEffect i = ImportInnerShadow(&inner, &theme);
  EXPECT_EQ(i.kind, kEffectInnerShadow);
  EXPECT_EQ(i.blurRadius, 28800);
  EXPECT_EQ(i.direction, 2700000);
  EXPECT_EQ(i.distance, 14400);

  const KrOuterShadowEffect o0 = ImportOuterShadow(nullptr, nullptr);
  EXPECT_EQ(o0.kind, kEffectOuterShadow);
  EXPECT_EQ(o0.scaleX, 100000);
  EXPECT_EQ(o0.scaleY, 100000);
  EXPECT_EQ(o0.color, 0x00FFFFFFu);
  // Alignments 0 to 8 are kept, and 9 and -3 fall back to 0. Reflections, tested below, use the
  // same range but fall back to 1, so the two fallbacks must not be merged.
  for (auto [in, out] : {std::pair{0, 0}, {1, 1}, {8, 8}, {9, 0}, {-3, 0}}) {
    KwpOuterShadowDesc outer;
    outer.alignment = in;
    outer.direction = 90;
    outer.scaleX = 50000;
    outer.colour = plain;
    const KrOuterShadowEffect o = ImportOuterShadow(&outer, &theme);
    EXPECT_EQ(o.alignment, out) << in;
    EXPECT_EQ(o.direction, 5400000);
    EXPECT_EQ(o.scaleX, 50000);
    EXPECT_EQ(o.alpha, 255);
  }

  const KrReflectionEffect r0 = ImportReflection(nullptr);
  EXPECT_EQ(r0.kind, kEffectReflection);
  EXPECT_EQ(r0.startAlpha, 100000);
  EXPECT_EQ(r0.endPosition, 100000);
  EXPECT_EQ(r0.fadeDirection, 5400000);
  for (auto [in, out] : {std::pair{0, 0}, {8, 8}, {9, 1}, {-1, 1}}) {
    KwpReflectionDesc refl;
    refl.alignment = in;
    refl.distance = 9144;
    refl.endAlpha = 300;
    const KrReflectionEffect r = ImportReflection(&refl);
    EXPECT_EQ(r.alignment, out) << in;
    EXPECT_EQ(r.distance, 14400);
    EXPECT_EQ(r.endAlpha, 300);
  }
}

// Gradients: the style by path kind, filled edges and angle; stops with
// their transparency and brightness from the colour's transforms.
TEST_F(KwpImportChecksTest, GradientsFromDescriptions) {
  struct StyleCase {
    int32_t path, l, t, r, b, angle;
    bool scaled;
    int32_t style;
  };
  const int32_t u = -100;  // unset edge
  // Path kinds 1 and 2 choose by which edges are set, and the angle plays no part in their rows.
  // Path 0 goes by angle: multiples of 45 have styles of their own when scaled is true, 30 falls
  // to 60, and an unscaled 90 falls to 60 as well.
  const StyleCase styles[] = {
      {2, 50, 50, 50, 50, 0, false, 24}, {2, 50, 50, 50, u, 0, false, 23},
      {2, 50, u, 50, u, 0, false, 22},   {2, u, 50, u, u, 0, false, 21},
      {2, u, u, u, 50, 0, false, 20},    {3, u, u, u, u, 0, false, 80},
      {1, u, u, u, u, 0, false, 50},     {1, u, 50, u, u, 0, false, 51},
      {1, 50, 50, u, 50, 0, false, 54},  {1, 50, 50, u, u, 0, false, 52},
      {1, 50, u, u, u, 0, false, 53},    {0, u, u, u, u, 0, true, 0},
      {0, u, u, u, u, 45, true, 8},      {0, u, u, u, u, 90, true, 2},
      {0, u, u, u, u, 135, true, 11},    {0, u, u, u, u, 180, true, 1},
      {0, u, u, u, u, 225, true, 9},     {0, u, u, u, u, 270, true, 3},
      {0, u, u, u, u, 315, true, 10},    {0, u, u, u, u, 30, true, 60},
      {0, u, u, u, u, 90, false, 60},
  };
  for (const StyleCase& k : styles) {
    KwpGradientDesc g;
    g.pathKind = k.path;
    g.fillLeft = k.l;
    g.fillTop = k.t;
    g.fillRight = k.r;
    g.fillBottom = k.b;
    g.angle = k.angle;
    g.scaled = k.scaled;
    EXPECT_EQ(GradientStyleOf(g), k.style) << k.path << " " << k.angle;
  }

  ThemeColours theme;
  KwpGradientStopDesc stops[3];
  stops[0].position = 0;
  stops[0].colour.rgb = 0x0000FF;
  stops[1].position = 50;
  stops[1].colour.scheme = true;
  stops[1].colour.schemeIndex = 3;
  stops[1].alpha = 40000;      // 40 % opaque: 60 % transparent
  stops[1].lightness = 75000;  // brightness 75 - 100
  stops[2].position = 100;
  stops[2].colour.rgb = 0x00FF00;
  stops[2].lightness = 75000;
  stops[2].factor = 30000;  // the second factor wins
  KwpGradientDesc g;
  g.stops = stops;
  g.stopCount = 3;
  g.angle = 90;
  g.scaled = true;
  g.rotateWithShape = true;
  KrFillFormat fill;
  ASSERT_TRUE(ImportGradient(&fill, &g, &theme));
  EXPECT_EQ(fill.m_nType, kFillGradient);
  EXPECT_EQ(fill.m_nGradientStyle, 2);
  EXPECT_EQ(fill.m_nAngle, 90);
  EXPECT_EQ(fill.m_bRotateWithShape, 1);
  ASSERT_EQ(fill.m_aStops.count(), 3u);
  const KrGradientStop* s1 = fill.m_aStops.elementAt(1);
  EXPECT_EQ(s1->position, 50);
  EXPECT_EQ(s1->color, 0x123456u);
  EXPECT_EQ(s1->transparency, 60);
  EXPECT_EQ(s1->brightness, -25);
  // A stop without an alpha transform must come out fully opaque, so transparency 0 is the default
  // and not a missing value.
  EXPECT_EQ(fill.m_aStops.elementAt(0)->transparency, 0);
  EXPECT_EQ(fill.m_aStops.elementAt(2)->brightness, 30);
  EXPECT_FALSE(ImportGradient(nullptr, &g, &theme));
  // The stop count is still 3 here, so the importer has to test the pointer itself before it reads
  // any stops.
  g.stops = nullptr;
  EXPECT_FALSE(ImportGradient(&fill, &g, &theme));
}

}  // namespace

// An outer shadow as the classic shadow model's record: offsets from
// distance and direction, 16.16 scales and skews and the anchor of the
// alignment, all times 1440 / 575.
TEST_F(KwpImportChecksTest, OuterShadowsBecomeShadowRecords) {
  struct Case {
    int32_t direction, distance, scaleX, scaleY, skewX, alignment;
    int32_t offsetX, offsetY, sxx, syy, syx, originX, originY;
  };
  // Directions are 1/60000 degree, so 5400000 moves the offset to y and 10800000 makes x negative.
  // In the second row a vertical scale of 0 comes out as a whole scale, 164124. The skew of
  // 2700000 is 45 degrees, whose tangent is 1, so it equals a whole scale too. Anchors are half of
  // that, 82062, with the sign set by the alignment.
  const Case cases[] = {
      // 9144 EMU is 14400 after the length step; / 575 gives 25. A whole
      // scale is 65536 x 1440 / 575 = 164124.9, truncated.
      {0, 9144, 100000, 100000, 0, 0, 25, 0, 164124, 164124, 0, 0, 82062},
      {5400000, 9144, 50000, 0, 0, 4, 0, 25, 82062, 164124, 0, -82062, 0},
      {10800000, 9144, 100000, 100000, 2700000, 8, -25, 0, 164124, 164124, 164124, 82062, -82062},
      // An alignment outside the table anchors like 0.
      {0, 0, 100000, 100000, 0, 12, 0, 0, 164124, 164124, 0, 0, 82062},
  };
  for (const Case& c : cases) {
    KrOuterShadowEffect part = KrDefaultOuterShadow();
    part.direction = c.direction;
    part.distance = c.distance;
    part.scaleX = c.scaleX;
    part.scaleY = c.scaleY;
    part.skewX = c.skewX;
    part.alignment = c.alignment;
    // The top byte is set so the check below can show that only the 24 colour bits reach the
    // record. Opacity travels separately in alpha.
    part.color = 0xFF336699u;
    part.alpha = 128;
    KrShadowFormat record;
    BuildShadowRecord(&part, &record);
    EXPECT_EQ(record.m_nShadowType, 6);
    EXPECT_EQ(record.m_nOffsetX, c.offsetX) << c.direction;
    EXPECT_EQ(record.m_nOffsetY, c.offsetY) << c.direction;
    EXPECT_EQ(record.m_nScaleXToX, c.sxx);
    EXPECT_EQ(record.m_nScaleYToY, c.syy);
    EXPECT_EQ(record.m_nScaleYToX, c.syx);
    EXPECT_EQ(record.m_nScaleXToY, 0);
    EXPECT_EQ(record.m_nOriginX, c.originX) << c.alignment;
    EXPECT_EQ(record.m_nOriginY, c.originY) << c.alignment;
    EXPECT_EQ(record.m_crColor, 0x336699u);
    EXPECT_EQ(record.m_nAlpha, 128);
  }
  BuildShadowRecord(nullptr, nullptr);  // nothing to fill, no crash
}

// Crop, grayscale, thresholds, brightness and contrast, and colour changes
// from or to a named black or white.
TEST_F(KwpImportChecksTest, PictureEffectsFillThePictureFormat) {
  ThemeColours theme;
  // Kind 9 turns on two-level output and stores its value in percent, 50000 becoming 50. Kind 22
  // carries brightness and contrast, which are stored as given.
  KwpPictureEffectDesc effects[3];
  effects[0].kind = 9;
  effects[0].value = 50000;
  effects[1].kind = 22;
  effects[1].brightness = -20;
  effects[1].contrast = 40;
  effects[2].kind = 77;  // unknown kinds are passed over
  KwpPictureDesc desc;
  desc.cropLeft = 0.25;
  desc.cropBottom = 0.5;
  desc.gray = true;
  desc.effects = effects;
  desc.effectCount = 3;
  KrPictureFormat f;
  ASSERT_TRUE(ImportPictureEffects(&desc, &f, &theme));
  EXPECT_EQ(f.cropRect().set, 1);
  EXPECT_DOUBLE_EQ(f.cropRect().left, 0.25);
  EXPECT_DOUBLE_EQ(f.cropRect().bottom, 0.5);
  EXPECT_EQ(f.m_bGrayscale, 1);
  EXPECT_EQ(f.m_bBilevel, 1);
  EXPECT_EQ(f.m_nThreshold, 50);
  EXPECT_EQ(f.m_nBrightness, -20);
  EXPECT_EQ(f.m_nContrast, 40);

  // An empty description still succeeds and leaves the crop unset, whereas a missing description
  // or a missing target is refused.
  KrPictureFormat plain;
  KwpPictureDesc empty;
  ASSERT_TRUE(ImportPictureEffects(&empty, &plain, &theme));
  EXPECT_EQ(plain.cropRect().set, 0);
  EXPECT_FALSE(ImportPictureEffects(nullptr, &plain, &theme));
  EXPECT_FALSE(ImportPictureEffects(&empty, nullptr, &theme));

  struct Change {
    int32_t fromKind;
    const char* fromName;
    int32_t toKind;
    bool toScheme;
    uint32_t black, white, change;
  };
  // An arbitrary marker put in all three colour fields beforehand, so that a field the import
  // leaves alone can be told from one it sets to a real colour, black included.
  const uint32_t kUnset = 0xDEADBEEFu;
  // The source name selects the field: "black" fills m_crExtra2 and "white" fills m_crExtra3, and
  // either also fills m_crExtra1. Another name, or a source that is not a name, changes nothing.
  // Target kind 3 takes the plain rgb and kind 5 goes through the scheme.
  const Change changes[] = {
      {2, "black", 3, false, 0xFF0000, kUnset, 0xFF0000},
      {2, "white", 5, true, kUnset, 0x123456, 0x123456},
      {2, "red", 3, false, kUnset, kUnset, kUnset},
      {3, nullptr, 3, false, kUnset, kUnset, kUnset},
  };
  for (const Change& c : changes) {
    KwpPictureEffectDesc e;
    e.kind = 15;
    e.from.kind = c.fromKind;
    e.from.name = c.fromName;
    e.to.kind = c.toKind;
    e.to.colour.rgb = 0xFF0000;
    e.to.colour.schemeIndex = 3;
    KwpPictureDesc d;
    d.effects = &e;
    d.effectCount = 1;
    KrPictureFormat p;
    p.m_crExtra1 = p.m_crExtra2 = p.m_crExtra3 = kUnset;
    ASSERT_TRUE(ImportPictureEffects(&d, &p, &theme));
    EXPECT_EQ(p.m_crExtra2, c.black) << (c.fromName ? c.fromName : "plain");
    EXPECT_EQ(p.m_crExtra3, c.white) << (c.fromName ? c.fromName : "plain");
    EXPECT_EQ(p.m_crExtra1, c.change) << (c.fromName ? c.fromName : "plain");
  }
}

namespace {

// Counts destructions through a pointer to the test's own integer, which therefore has to outlive
// the items.
struct Counted {
  explicit Counted(int* deaths) : m_deaths(deaths) {}
  virtual ~Counted() { ++*m_deaths; }
  int* m_deaths;
};

// The process id keeps test runs at the same time from sharing files, and the tag keeps names
// apart within one run.
std::string tempName(const char* tag) {
  return std::string("/tmp/kwp-copy-") + std::to_string(getpid()) + "-" + tag;
}

void writeFile(const std::string& name, const std::string& text) {
  // ASSERT needs a function that returns void, and it leaves only this helper, so the calling test
  // carries on after a failed open.
  FILE* f = std::fopen(name.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

std::string readFile(const std::string& name) {
  FILE* f = std::fopen(name.c_str(), "rb");
  // A marker text, since an empty string could not be told from a file that exists but has no
  // content.
  if (f == nullptr) return "<missing>";
  std::string text;
  char buffer[256];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text;
}

}  // namespace

TEST_F(KwpImportChecksTest, OwnedVectorsDeleteTheirItems) {
  int deaths = 0;
  KrVector v;
  ASSERT_TRUE(v.resize(4));
  // Slot 1 stays empty, so clearing must cope with gaps: three items are deleted from four slots.
  // They come from new because the vector's clearing deletes them.
  ASSERT_TRUE(v.setAt(0, new Counted(&deaths)));
  ASSERT_TRUE(v.setAt(2, new Counted(&deaths)));
  ASSERT_TRUE(v.setAt(3, new Counted(&deaths)));
  clearOwnedVector<Counted>(&v);
  EXPECT_EQ(deaths, 3);
  EXPECT_EQ(v.size(), 0u);
  // The first call left the size at 0, so a second call finds nothing to delete again, and a null
  // vector is accepted. The count staying at 3 rules out double deletion.
  clearOwnedVector<Counted>(&v);
  clearOwnedVector<Counted>(nullptr);
  EXPECT_EQ(deaths, 3);
}

// Copies keep the kept file unless asked to replace it: an equal
// destination gets ".qbk" appended; replacing moves the copy over the kept
// name and makes it the document's path.
TEST_F(KwpImportChecksTest, FileCopiesKeepOrReplaceTheKeptFile) {
  const std::string source = tempName("source");
  const std::string kept = tempName("kept");
  const std::string other = tempName("other");
  std::string big(300000, 'x');
  // Every seventh byte varies, so a block copied to the wrong place changes the text even when the
  // length is right.
  for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  writeFile(source, big);
  writeFile(kept, "old");
  KrGetContext()->m_status.nStatus = 1;  // no failure recorded yet

  EXPECT_EQ(CopyFileWithBackup(source.c_str(), kept.c_str(), other.c_str(), false),
            static_cast<int32_t>(big.size()));
  EXPECT_EQ(readFile(other), big);
  EXPECT_EQ(readFile(kept), "old");

  // Source, kept file and destination are passed in that order. Naming the kept file as
  // destination without asking to replace it sends the copy to the ".qbk" name, so "old" survives
  // for the replacing call that follows.
  EXPECT_EQ(CopyFileWithBackup(source.c_str(), kept.c_str(), kept.c_str(), false),
            static_cast<int32_t>(big.size()));
  EXPECT_EQ(readFile(kept), "old");
  EXPECT_EQ(readFile(kept + ".qbk"), big);

  EXPECT_EQ(CopyFileWithBackup(source.c_str(), kept.c_str(), other.c_str(), true),
            static_cast<int32_t>(big.size()));
  EXPECT_EQ(readFile(kept), big);
  // The copy was moved, not duplicated, so the intermediate name no longer exists. The calls on
  // empty and missing sources below reuse this name as their destination.
  EXPECT_EQ(readFile(other), "<missing>");
  EXPECT_EQ(doc()->m_path, KrString(kept.c_str()));

  // An empty or missing source copies nothing and leaves the status alone.
  const std::string empty = tempName("empty");
  writeFile(empty, "");
  EXPECT_EQ(CopyFileWithBackup(empty.c_str(), nullptr, other.c_str(), false), 0);
  EXPECT_EQ(CopyFileWithBackup(tempName("none").c_str(), nullptr, other.c_str(), false), 0);
  EXPECT_EQ(KrGetContext()->m_status.nStatus, 1);
  // A destination that cannot be written fails with -17.
  EXPECT_EQ(CopyFileWithBackup(source.c_str(), nullptr, "/nonexistent-dir/x", false), 0);
  EXPECT_EQ(KrGetContext()->m_status.nStatus, -17);
  KrGetContext()->m_status.nStatus = 1;

  for (const std::string& n : {source, kept, kept + ".qbk", other, empty}) std::remove(n.c_str());
}

// The 3-D parts from a body and a scene: the body's words and colours, the
// light rig and camera, and the camera preset's view where the camera gave
// no rotation; perspective presets add the style part.
TEST_F(KwpImportChecksTest, ExtrusionsFromBodyAndScene) {
  ThemeColours theme;
  {
    KwpShape3D nothing;
    // With neither body nor scene the import succeeds but creates no parts, so callers must test
    // the pointers and not just the result.
    ASSERT_TRUE(ImportExtrusion(&nothing, nullptr, nullptr, &theme));
    EXPECT_EQ(nothing.extrusion, nullptr);
    EXPECT_EQ(nothing.view, nullptr);
    EXPECT_FALSE(ImportExtrusion(nullptr, nullptr, nullptr, &theme));
  }
  KwpExtrusionDesc body;
  body.depth = 76200;
  body.hasExtrusionColour = true;
  body.extrusionColour.scheme = true;
  body.extrusionColour.schemeIndex = 3;
  body.material = 9;
  body.top = {true, 1000, 2000, 4};
  KwpSceneDesc scene;
  scene.lightRig = 12;
  // Angles are 1/60000 degree, so these are 10, 20 and 30 degrees. X and Z change sign in the view
  // and Y does not, as the expected -10, 20 and -30 show.
  scene.lightRotation = {true, 600000, 1200000, 1800000};
  scene.cameraPreset = 1;
  KwpShape3D h;
  ASSERT_TRUE(ImportExtrusion(&h, &body, &scene, &theme));
  ASSERT_NE(h.extrusion, nullptr);
  ASSERT_NE(h.view, nullptr);
  // Equality, not a mask: preset 1 must set the view flag and no style flag beside it.
  EXPECT_EQ(h.flags, static_cast<uint32_t>(KwpShape3D::kHasView));
  EXPECT_EQ(h.extrusion->m_nFlags & kExtrusionOn, kExtrusionOn);
  EXPECT_EQ(h.extrusion->m_nBackDepth, 76200);
  EXPECT_EQ(h.extrusion->m_nExtrusionColor, 0x123456);
  EXPECT_EQ(h.extrusion->m_nMaterial, 9);
  EXPECT_EQ(h.extrusion->m_nBevelTopPreset, 4);
  EXPECT_EQ(h.extrusion->m_nBevelTopHeight, 2000);
  EXPECT_EQ(h.view->m_nLightRig, 12);
  EXPECT_DOUBLE_EQ(h.view->m_dLightRotX, -10.0);
  EXPECT_DOUBLE_EQ(h.view->m_dLightRotY, 20.0);
  EXPECT_DOUBLE_EQ(h.view->m_dLightRotZ, -30.0);
  EXPECT_EQ(h.view->m_nCamera, 1);
  EXPECT_DOUBLE_EQ(h.view->m_dRotationX, -35.4);  // the preset's rotation
  EXPECT_DOUBLE_EQ(h.view->m_dRotationZ, 60.2);
  EXPECT_EQ(h.view->m_nStyleFlags, 0x40004u);
  EXPECT_EQ(h.view->m_nViewpointX, 0);  // cleared, the preset sets none

  struct Case {
    int32_t preset;
    bool cameraRotation;
    int32_t fov;
    double rotX, rotY;
    int32_t viewX, viewY;
    double skew;
    int32_t skewAmount;
    uint32_t styleFlags;
    bool style;
    int32_t viewFov;
  };
  // In the first row the camera's 60000 and 120000 become -1 and 2 degrees in place of the
  // preset's rotation. A field of view of -1 means none was given, so preset 52 supplies 45, while
  // preset 55 keeps the camera's 1800000 / 60000 = 30. Those two rows are also the ones that
  // expect a style part.
  const Case cases[] = {
      // A camera rotation wins over the preset's.
      {1, true, -1, -1.0, 2.0, 0, 0, 0, 0, 0x40004, false, 0},
      {22, false, -1, 0, 0, -1250000, 1250000, 45.0, 0, 0x40004, false, 0},
      {30, false, -1, 0, 0, 0, 1250000, 90.0, 0, 0x40000, false, 0},
      {41, false, -1, 0, 0, 1250000, 1250000, 135.0, 50, 0x40004, false, 0},
      {52, false, -1, -10.4, 43.9, 0, 0, 0, 0, 0x40000, true, 45},
      // A camera's own field of view stays.
      {55, false, 1800000, -8.1, 34.5, 0, 0, 0, 0, 0x40000, true, 30},
      {2, false, -1, 0, 0, 0, 0, 0, 0, 0x40004, false, 0},  // not in the table
  };
  for (const Case& c : cases) {
    KwpSceneDesc s;
    s.cameraPreset = c.preset;
    s.fieldOfView = c.fov;
    if (c.cameraRotation) s.cameraRotation = {true, 60000, 120000, 0};
    KwpShape3D x;
    ASSERT_TRUE(ImportExtrusion(&x, nullptr, &s, &theme));
    ASSERT_NE(x.view, nullptr);
    EXPECT_EQ(x.extrusion->m_nBackDepth, 0) << c.preset;  // a scene alone: depth 0
    EXPECT_DOUBLE_EQ(x.view->m_dRotationX, c.rotX) << c.preset;
    EXPECT_DOUBLE_EQ(x.view->m_dRotationY, c.rotY) << c.preset;
    EXPECT_EQ(x.view->m_nViewpointX, c.viewX) << c.preset;
    EXPECT_EQ(x.view->m_nViewpointY, c.viewY) << c.preset;
    EXPECT_DOUBLE_EQ(x.view->m_dSkewAngle, c.skew) << c.preset;
    EXPECT_EQ(x.view->m_nSkewAmount, c.skewAmount) << c.preset;
    EXPECT_EQ(x.view->m_nStyleFlags, c.styleFlags) << c.preset;
    // The style pointer and its flag are checked against the same expectation, because one without
    // the other would mislead code that relies on either.
    EXPECT_EQ(x.style != nullptr, c.style) << c.preset;
    EXPECT_EQ((x.flags & KwpShape3D::kHasStyle) != 0, c.style) << c.preset;
    EXPECT_EQ(x.view->m_nFieldOfView, c.viewFov) << c.preset;
  }
}
