// Colour spaces, the graphics state's geometry and stack, and paths.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PdfTestPdf.h"
#include "common/KrTestHeap.h"
#include "pdf/base/PdfArray.h"
#include "pdf/gfx/PdfColorSpace.h"
#include "pdf/gfx/PdfColorTransform.h"
#include "pdf/gfx/PdfGfxState.h"
#include "pdf/gfx/PdfImageColorMap.h"
#include "pdf/gfx/PdfPath.h"
#include "pdf/parse/PdfLexer.h"
#include "pdf/parse/PdfParser.h"

namespace {

// Component values in these tests are 16.16 fixed point: 65536 is 1.0 and 32768 is one half.
// Opaque 32-bit pixels carry 0xFF in the top byte, then blue, green and red, so full red is
// 0xFF0000FF.
class PdfColorTest : public KrTestHeap {
 protected:
  static PdfObject Parse(const std::string& text) { return PdfTestParse(text); }
  // Zeroes the whole struct before the first four components are set, so whatever else it holds is
  // not left uninitialised when a conversion reads it.
  static PdfColor Color(PdfColorComp a, PdfColorComp b = 0, PdfColorComp c = 0,
                        PdfColorComp d = 0) {
    PdfColor col;
    std::memset(&col, 0, sizeof(col));
    col.c[0] = a, col.c[1] = b, col.c[2] = c, col.c[3] = d;
    return col;
  }
};

TEST_F(PdfColorTest, DeviceSpacesConvertAsTabled) {
  PdfColorSpace* gray = PdfDeviceGrayColorSpace::create();
  PdfColorSpace* rgb = PdfDeviceRGBColorSpace::create();
  PdfColorSpace* cmyk = PdfDeviceCMYKColorSpace::create();
  uint32_t px;
  // The gray space packs its value as the alpha of a white pixel, not as three equal bytes. Half
  // gray, 32768, is 127.5 of 255 and comes out as 0x80; -5 is clamped to 0 and does not wrap to a
  // large alpha.
  struct GrayRow {
    PdfColorComp g;
    uint32_t packed;
  } grays[] = {{0, 0x00FFFFFF}, {32768, 0x80FFFFFF}, {65536, 0xFFFFFFFF}, {-5, 0x00FFFFFF}};
  for (const GrayRow& r : grays) {
    PdfColor c = Color(r.g);
    gray->getPackedRGB(&c, &px);
    EXPECT_EQ(px, r.packed) << r.g;
  }
  PdfColor red = Color(65536, 0, 0);
  PdfRGB out;
  rgb->getRGB(&red, &out);
  EXPECT_EQ(out.b, 0);
  EXPECT_EQ(out.g, 0);
  EXPECT_EQ(out.r, 65536);
  rgb->getPackedRGB(&red, &px);
  EXPECT_EQ(px, 0xFF0000FFu);
  PdfColor white = Color(65536, 65536, 65536);
  PdfColorComp g;
  rgb->getGray(&white, &g);
  EXPECT_EQ(g, 65536);
  PdfColor black = Color(0, 0, 0);
  PdfCMYK k;
  // RGB black becomes black ink alone: c, m and y stay 0 and k takes the full 65536, where a plain
  // complement would fill all three.
  rgb->getCMYK(&black, &k);
  EXPECT_EQ(k.c + k.m + k.y, 0);
  EXPECT_EQ(k.k, 65536);
  PdfColor none = Color(0, 0, 0, 0);
  cmyk->getRGB(&none, &out);
  EXPECT_EQ(out.r, 65536);
  EXPECT_EQ(out.g, 65536);
  EXPECT_EQ(out.b, 65536);
  // The ink formula, as without a standard CMYK profile.
  PdfColorTransform::setEnabled(false);
  // Full black ink is not pure black under the formula: 8998, 7969 and 8224 of 65536 are about 35,
  // 31 and 32 on a scale of 255.
  PdfColor full = Color(0, 0, 0, 65536);
  cmyk->getRGB(&full, &out);
  // The switch is static and not part of cmyk, so it has to be turned on again here or later
  // conversions would still run without the transform.
  PdfColorTransform::setEnabled(true);
  EXPECT_EQ(out.r, 8998);
  EXPECT_EQ(out.g, 7969);
  EXPECT_EQ(out.b, 8224);
  PdfColor def;
  cmyk->getDefaultColor(&def);
  EXPECT_EQ(def.c[3], 65536);
  // Line conversions.
  const uint8_t rgbRow[6] = {255, 0, 0, 0, 0, 255};
  uint32_t row[2];
  rgb->convertRGBLine(rgbRow, row, 2, false);
  EXPECT_EQ(row[0], 0xFF0000FFu);
  EXPECT_EQ(row[1], 0xFFFF0000u);
  uint8_t grayOut[2];
  rgb->convertGrayLine(rgbRow, grayOut, 2);
  // Red weighs 19595 of 65536, about 0.299, and the shift drops the fraction: 19595 * 255 =
  // 4996725, which gives 76.
  EXPECT_EQ(grayOut[0], (19595 * 255) >> 16);
  delete gray;
  delete rgb;
  delete cmyk;
}

// Counts getRGB calls: a row of equal pixels converts once.
struct CountingCMYK : PdfDeviceCMYKColorSpace {
  int calls = 0;
  // The line conversion inherited from the base reaches this override through virtual dispatch,
  // which is what makes the calls countable. Forwarding to the base keeps the colours unchanged.
  void getRGB(const PdfColor* color, PdfRGB* rgb) override {
    ++calls;
    PdfDeviceCMYKColorSpace::getRGB(color, rgb);
  }
};

TEST_F(PdfColorTest, RepeatedPixelsConvertOnce) {
  // Unmanaged, the line goes through getRGB pixel by pixel.
  PdfColorTransform::setEnabled(false);
  CountingCMYK* cs = new CountingCMYK();
  uint8_t in[4 * 50];
  std::memset(in, 7, sizeof(in));
  uint32_t out[50];
  cs->convertRGBLine(in, out, 50, false);
  EXPECT_EQ(cs->calls, 1);
  for (uint32_t px : out) EXPECT_EQ(px, out[0]);
  in[4 * 49] = 200;
  cs->convertRGBLine(in, out, 50, false);
  // The count runs on from 1. The second row adds one call for its 49 equal pixels and one for the
  // last pixel, whose first component is now 200, so the result kept for a run is not carried from
  // one row to the next.
  EXPECT_EQ(cs->calls, 3);
  EXPECT_NE(out[49], out[0]);
  delete cs;
  PdfColorTransform::setEnabled(true);
}

TEST_F(PdfColorTest, ImageRowsPackAsTheColourSpacesDo) {
  // Whole rows of image samples to packed pixels: through the space's own
  // row conversion (bytes as they come, through the sample table, or the
  // palette's bytes) or pixel by pixel for the other spaces.
  struct Case {
    const char* space;
    int32_t bits;
    const char* decode;
    // One byte per sample, even at 4 bits: the samples are already unpacked, so two RGB pixels
    // take six bytes with values from 0 to 15.
    std::vector<uint8_t> in;
    std::vector<uint32_t> packed;
    // The same pixels in 5-6-5 bits with red on top: 10, 20, 30 gives 10 >> 3 = 1, 20 >> 2 = 5 and
    // 30 >> 3 = 3, and 1 << 11 | 5 << 5 | 3 is 0x08A3.
    std::vector<uint16_t> packed16;
  } const cases[] = {
      {"/DeviceRGB", 8, "null", {10, 20, 30, 255, 0, 128}, {0xFF1E140A, 0xFF8000FF}, {0x08A3, 0xF810}},
      // Inverted red, 4-bit samples: 15 is no red, full green.
      {"/DeviceRGB", 4, "[1 0 0 1 0 1]", {15, 15, 0, 0, 0, 15}, {0xFF00FF00, 0xFFFF00FF}, {0x07E0, 0xF81F}},
      // A sample past the palette takes its last entry.
      {"[/Indexed /DeviceRGB 3 <000000 FF0000 00FF00 0000FF>]", 8, "null", {1, 9, 9, 2},
       {0xFF0000FF, 0xFFFF0000, 0xFFFF0000, 0xFF00FF00}, {0xF800, 0x001F, 0x001F, 0x07E0}},
      {"[/CalGray << /WhitePoint [0.9505 1 1.089] >>]", 8, "null", {255, 255, 0},
       {0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000}, {0xFFFF, 0xFFFF, 0x0000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.space);
    PdfObject spaceObj = c.space[0] == '[' ? Parse(c.space) : Parse(std::string("/") + (c.space + 1));
    PdfColorSpace* cs = PdfColorSpace::parse(&spaceObj, 0);
    spaceObj.free();
    ASSERT_NE(cs, nullptr);
    PdfObject decode = Parse(c.decode);
    PdfImageColorMap map(c.bits, &decode, cs);
    decode.free();
    ASSERT_TRUE(map.isOk());
    // Pixels are counted from the expected output, because the bytes per pixel differ by space:
    // six input bytes are two RGB pixels, but four are four palette indices.
    const int32_t n = int32_t(c.packed.size());
    std::vector<uint32_t> out(size_t(n), 0);
    std::vector<uint16_t> out16(size_t(n), 0);
    // The last argument sets the pixel size, 32-bit for false and 16-bit for true, and the output
    // buffer has to match it.
    map.convertRGBLine(c.in.data(), out.data(), n, false);
    map.convertRGBLine(c.in.data(), out16.data(), n, true);
    EXPECT_EQ(out, c.packed);
    EXPECT_EQ(out16, c.packed16);
    // The renderer's row form holds the same colours, red and blue swapped.
    std::vector<uint32_t> argb(size_t(n), 0);
    map.convertARGBLine(c.in.data(), argb.data(), n);
    for (int32_t i = 0; i < n; ++i) {
      // Keeps alpha and green in place and exchanges the other two bytes. For the first pixel
      // 0xFF0A141E becomes 0xFF001400 | 0x0A | 0x1E << 16 = 0xFF1E140A. The shifts bind tighter
      // than the masks, and the masks tighter than the ors.
      const uint32_t swapped = (argb[size_t(i)] & 0xFF00FF00u) | (argb[size_t(i)] >> 16 & 0xFF) |
                               (argb[size_t(i)] & 0xFF) << 16;
      EXPECT_EQ(out[size_t(i)], swapped) << "pixel " << i;
    }
  }
}

TEST_F(PdfColorTest, CieSpacesParseTheirDictionaries) {
  PdfObject arr = Parse("[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-50 50 -60 60] >>]");
  PdfColorSpace* lab = PdfColorSpace::parse(&arr, 0);
  arr.free();
  ASSERT_NE(lab, nullptr);
  EXPECT_EQ(lab->getMode(), csLab);
  // Lab components are fixed point in their own units, so a lightness of 100 is 100 * 65536 =
  // 6553600 and not 65536.
  PdfColor white = Color(6553600, 0, 0);
  PdfRGB rgb;
  lab->getRGB(&white, &rgb);
  EXPECT_EQ(rgb.r, 65536);
  EXPECT_EQ(rgb.g, 65536);
  EXPECT_EQ(rgb.b, 65536);
  float low[3], range[3];
  lab->getDefaultRanges(low, range, 255);
  EXPECT_EQ(low[1], -50);
  // The second array holds the width of each range, not its upper end: -60 to 60 gives 60 - (-60)
  // = 120.
  EXPECT_EQ(range[2], 120);
  PdfColorSpace* copy = lab->copy();
  ASSERT_NE(copy, nullptr);
  copy->getRGB(&white, &rgb);
  EXPECT_EQ(rgb.g, 65536);
  delete copy;
  delete lab;
  // A rejected text has to give null, not a fallback space. The palette rows turn on its length:
  // hival 1 over RGB needs 2 * 3 = 6 bytes, so one byte fails, while a hival of -4 counts as 0 and
  // needs only 3. The Separation row without C0 and C1 fails because its function has one output
  // and CMYK takes four.
  struct Row {
    const char* text;
    int mode;  // -1: none
  } rows[] = {
      {"/DeviceGray", csDeviceGray},
      {"/G", csDeviceGray},
      {"/RGB", csDeviceRGB},
      {"/CMYK", csDeviceCMYK},
      {"[/DeviceRGB]", csDeviceRGB},
      {"[/CalGray << /Gamma 2.2 >>]", csCalGray},
      {"[/CalRGB << /Matrix [1 0 0 0 1 0 0 0] >>]", csCalRGB},  // a short matrix keeps the default
      {"[/CalGray 5]", -1},
      {"/Pattern", csPattern},
      {"[/Pattern]", csPattern},
      {"[/Pattern /DeviceRGB]", csPattern},
      {"[/Pattern /Pattern]", -1},
      {"[/Pattern /DeviceRGB 1]", -1},
      {"/I", -1},  // the abbreviation counts only inside an array
      {"[/Indexed /DeviceRGB 1 <00>]", -1},  // a palette shorter than hival asks for
      {"[/Indexed /DeviceRGB 1 <000000FFFFFF>]", csIndexed},
      {"[/Indexed /DeviceRGB -4 <000000>]", csIndexed},  // hival 0
      {"[/Indexed /DeviceRGB 1.5 <000000FFFFFF>]", -1},
      {"[/Indexed /DeviceRGB 1 5]", -1},
      {"[/Indexed [/Indexed /DeviceRGB 1 <00>] 1 <00>]", -1},
      {"[/Indexed /Pattern 1 <00>]", -1},
      {"[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >>]",
       csSeparation},
      {"[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /N 1 >>]", -1},  // 1 output
      {"[/Separation (Spot) /DeviceGray /Identity]", -1},
      {"[/DeviceN [/A /B /C] /DeviceRGB /Identity]", csDeviceN},
      {"[/DeviceN [/A /B /C] /DeviceRGB /Identity << >>]", csDeviceN},
      {"[/DeviceN [/A 5] /DeviceRGB /Identity]", -1},
      {"[/DeviceN [] /DeviceRGB /Identity]", -1},

      {"5", -1},
      {"[]", -1},
  };
  for (const Row& r : rows) {
    PdfObject o = Parse(r.text);
    PdfColorSpace* cs = PdfColorSpace::parse(&o, 0);
    o.free();
    EXPECT_EQ(cs != nullptr ? static_cast<int>(cs->getMode()) : -1, r.mode) << r.text;
    delete cs;
  }
}

TEST_F(PdfColorTest, PageMatricesFollowRotationAndOrientation) {
  const float box[4] = {0, 0, 612, 792};
  // At 72 dpi one point is one pixel, so the matrices show only the turn and the flip. For 90
  // degrees x' = y and y' = 612 - x: the corner (612, 0) lands on (0, 0), and width and height
  // change places. An angle that is no quarter turn, such as 45, acts like 0.
  struct Row {
    int rotate;
    bool upsideDown;
    float ctm[6];
    float w, h;
  } rows[] = {
      {0, false, {1, 0, 0, 1, 0, 0}, 612, 792},
      {0, true, {1, 0, 0, -1, 0, 792}, 612, 792},
      {90, false, {0, -1, 1, 0, 0, 612}, 792, 612},
      {90, true, {0, 1, 1, 0, 0, 0}, 792, 612},
      {180, false, {-1, 0, 0, -1, 612, 792}, 612, 792},
      {270, false, {0, 1, -1, 0, 792, 0}, 792, 612},
      {45, false, {1, 0, 0, 1, 0, 0}, 612, 792},
  };
  for (const Row& r : rows) {
    PdfGfxState s(72, 72, box, r.rotate, r.upsideDown, nullptr);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.m_ctm[i] + 0.0f, r.ctm[i]) << r.rotate << " " << i;
    EXPECT_EQ(s.m_pageWidth, r.w);
    EXPECT_EQ(s.m_pageHeight, r.h);
  }
}

TEST_F(PdfColorTest, StateGeometry) {
  const float box[4] = {0, 0, 612, 792};
  PdfGfxState s(72, 72, box, 0, false, nullptr);
  s.concatCTM(1e12f, 0, 0, 1e12f, 0, 0);
  // Matrix entries are limited to 1e10, so a huge scale in a page cannot grow without bound
  // through repeated concatenation.
  EXPECT_EQ(s.m_ctm[0], 1e10f);
  PdfGfxState t(72, 72, box, 0, false, nullptr);
  t.concatCTM(2, 0, 0, 2, 0, 0);
  EXPECT_FLOAT_EQ(t.transformWidth(2), 4);
  PdfGfxState u(72, 72, box, 0, false, nullptr);
  u.concatCTM(0, 2, -2, 0, 0, 0);
  // A quarter turn leaves the diagonal of the matrix at 0, so the width must take the other two
  // entries into account as well; the doubling gives 4 as in the unturned case.
  EXPECT_FLOAT_EQ(u.transformWidth(2), 4);
  PdfGfxState v(72, 72, box, 0, false, nullptr);
  v.m_fontSize = 10.5f;
  float m11, m12, m21, m22;
  v.getFontTransMat(&m11, &m12, &m21, &m22);
  // The first entry comes out as the whole number 10 for a font size of 10.5, while the vertical
  // one keeps its fraction.
  EXPECT_EQ(m11, 10);
  EXPECT_EQ(m22, 10.5f);
  // A horizontal line stroked under a quarter turn widens the box vertically.
  u.m_lineWidth = 4;
  u.m_path->moveTo(0, 10);
  u.m_path->lineTo(100, 10);
  u.clipToStrokePath();
  // The matrix maps (x, y) to (-2y, 2x), so the line lies at x = -20, left of the page, and the
  // clip's lower x edge stays at the page's 0.
  EXPECT_FLOAT_EQ(u.m_clipXMin, 0);
  EXPECT_FLOAT_EQ(u.m_clipYMin, 0);
  // The far end is at 2 * 100 = 200, and half the doubled line width, 4 * 2 / 2 = 4, is added. At
  // the near end the same 4 would reach -4, which the page cuts to 0.
  EXPECT_FLOAT_EQ(u.m_clipYMax, 200 + 4);
  float x0, y0, x1, y1;
  v.getUserClipBBox(&x0, &y0, &x1, &y1);
  EXPECT_EQ(x1, 612);
  EXPECT_EQ(y1, 792);
}

TEST_F(PdfColorTest, BlendModesParseAsTabled) {
  const float box[4] = {0, 0, 10, 10};
  PdfGfxState s(72, 72, box, 0, false, nullptr);
  // In an array the first known name wins and later entries are not looked at, so "[/Multiply 3]"
  // passes. An array of unknown names still succeeds with mode 0, whereas an unknown name on its
  // own fails.
  struct Row {
    const char* text;
    bool ok;
    int mode;
  } rows[] = {{"[/Foo /Multiply]", true, 1}, {"[/Foo]", true, 0}, {"/Foo", false, -1},
              {"[/Multiply 3]", true, 1},    {"[3]", false, -1},  {"/Luminosity", true, 15},
              {"/Compatible", true, 0},      {"7", false, -1}};
  for (const Row& r : rows) {
    PdfObject o = Parse(r.text);
    int32_t mode = -1;
    EXPECT_EQ(s.parseBlendMode(&o, &mode), r.ok) << r.text;
    if (r.ok) {
      EXPECT_EQ(mode, r.mode) << r.text;
    }
    o.free();
  }
}

TEST_F(PdfColorTest, SaveAndRestoreHandThePathOver) {
  const float box[4] = {0, 0, 10, 10};
  PdfGfxState* s0 = new PdfGfxState(72, 72, box, 0, false, nullptr);
  // With nothing saved below it, a state returns itself, so an unmatched restore leaves a usable
  // state.
  EXPECT_EQ(s0->restore(), s0);
  PdfGfxState* s1 = s0->save();
  PdfGfxState* s2 = s1->save();
  EXPECT_TRUE(s2->hasSaved(s0));
  EXPECT_TRUE(s2->hasSaved(s1));
  EXPECT_FALSE(s2->hasSaved(s2));
  s2->m_path->moveTo(1, 1);
  s2->m_path->lineTo(2, 2);
  s2->m_curX = 2;
  s2->m_lineWidth = 7;
  s2->setFillColorSpace(PdfDeviceRGBColorSpace::create());
  // Only the returned pointer is used from here on. The fill space and line width come back from
  // s1, while the path and current point built in s2 are carried over, as painting after a restore
  // still needs them.
  PdfGfxState* back = s2->restore();
  EXPECT_EQ(back, s1);
  EXPECT_EQ(back->m_path->m_count, 1);  // the path goes with the current state
  EXPECT_EQ(back->m_curX, 2);
  EXPECT_EQ(back->m_lineWidth, 1);
  EXPECT_EQ(back->m_fillColorSpace->getMode(), csDeviceGray);
  back->clearPath();
  delete back;  // with s0 below it
}

TEST_F(PdfColorTest, PathsGrowAndCloseAsTabled) {
  PdfPath p;
  p.moveTo(1, 1);
  p.lineTo(2, 1);
  p.lineTo(2, 2);
  p.close();
  ASSERT_EQ(p.m_count, 1);
  // Three points were added and the last, (2, 2), differs from the start, so closing appends (1,
  // 1) as the fourth.
  EXPECT_EQ(p.m_subpaths[0]->m_count, 4);
  EXPECT_TRUE(p.m_subpaths[0]->m_closed);
  p.close();  // already ends at its start: no extra point
  EXPECT_EQ(p.m_subpaths[0]->m_count, 4);

  PdfPath q;
  q.moveTo(0, 0);
  for (int i = 1; i < 256; ++i) q.lineTo(static_cast<float>(i), 0);
  EXPECT_EQ(q.m_subpaths[0]->m_capacity, 256);
  q.lineTo(256, 0);
  // The start and 255 lines fill the 256 slots exactly; the 257th point adds room for 16 more
  // instead of doubling.
  EXPECT_EQ(q.m_subpaths[0]->m_capacity, 272);

  PdfSubpath a(0, 0);
  for (int i = 1; i < 253; ++i) a.lineTo(static_cast<float>(i), 0);
  // A curve adds three points. Here 253 + 3 = 256 still fits, while b below holds 254 and needs
  // 257, which doubles its storage to 512.
  a.curveTo(1, 1, 2, 2, 3, 3);
  EXPECT_EQ(a.m_capacity, 256);
  PdfSubpath b(0, 0);
  for (int i = 1; i < 254; ++i) b.lineTo(static_cast<float>(i), 0);
  b.curveTo(1, 1, 2, 2, 3, 3);
  EXPECT_EQ(b.m_capacity, 512);

  PdfPath many;
  for (int i = 0; i < 17; ++i) {
    many.moveTo(static_cast<float>(i), 0);
    many.lineTo(static_cast<float>(i), 1);
  }
  EXPECT_EQ(many.m_count, 17);
  EXPECT_EQ(many.m_capacity, 32);
  PdfPath* copy = many.copy();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_count, 17);
  // The copy has subpaths of its own, so deleting it leaves the original intact for its own
  // destructor.
  EXPECT_EQ(copy->m_subpaths[16]->m_x[0], 16);
  delete copy;
}

TEST_F(PdfColorTest, RectanglesAreRecognised) {
  struct Row {
    // Only the first n points are used. In the second row the corner at height 6 slants one edge,
    // and the last row is a triangle even after closing adds its fourth point.
    float pts[10];
    int n;
    bool close;
    bool rect;
  } rows[] = {
      {{0, 0, 10, 0, 10, 5, 0, 5, 0, 0}, 5, true, true},
      {{0, 0, 10, 0, 10, 6, 0, 5, 0, 0}, 5, true, false},
      {{0, 0, 10, 0, 10, 5, 0, 5, 0, 0}, 5, false, false},
      {{0, 0, 10, 0, 10, 5, 0, 0, 0, 0}, 3, true, false},
  };
  for (const Row& r : rows) {
    PdfPath p;
    p.moveTo(r.pts[0], r.pts[1]);
    for (int i = 1; i < r.n; ++i) p.lineTo(r.pts[2 * i], r.pts[2 * i + 1]);
    if (r.close) p.close();
    EXPECT_EQ(p.isRectangle(), r.rect);
  }
  PdfPath two;
  two.moveTo(0, 0);
  two.lineTo(1, 0);
  two.moveTo(5, 5);
  two.lineTo(6, 5);
  EXPECT_FALSE(two.isRectangle());
}

}  // namespace
