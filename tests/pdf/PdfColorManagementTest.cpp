// Colour management: ICCBased spaces convert through their profiles,
// DeviceCMYK through the standard CMYK profile, and image rows converted in
// bulk match the colours converted one by one.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "PdfTestPdf.h"
#include "common/KrTestHeap.h"
#include "pdf/base/PdfArray.h"
#include "pdf/gfx/PdfColorSpace.h"
#include "pdf/gfx/PdfColorTransform.h"
#include "pdf/gfx/PdfImageColorMap.h"
#include "pdf/gfx/PdfSpecialColorSpace.h"
#include "pdf/parse/PdfXRef.h"

namespace {

class PdfColorManagementTest : public KrTestHeap {
 protected:
  // The colour management switch is static, so a test that turned it off would leave it off for
  // every later test in the same process. Turning it on here also covers a test that ends early on
  // a failed ASSERT.
  void TearDown() override {
    PdfColorTransform::setEnabled(true);
    KrTestHeap::TearDown();
  }
  // Components are 16.16 fixed point: 0.5 is stored as 32768 and 1 as 65536. Components not passed
  // are 0, so Color(0, 0, 0, 1) is black ink alone.
  static PdfColor Color(float a, float b = 0, float c = 0, float d = 0) {
    PdfColor col;
    std::memset(&col, 0, sizeof(col));
    const float v[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) col.c[i] = PdfColorComp(v[i] * 65536.0f);
    return col;
  }
  // Tells only that the file can be opened, not that it holds a usable profile.
  static bool HaveStandardProfile() {
    return std::ifstream("/usr/share/color/icc/ghostscript/default_cmyk.icc").good();
  }
};

// A grey profile of gamma 1: 50 % grey is linear light, 0.735 in sRGB.
std::string LinearGrayProfile() {
  // The profile keeps its own copy of the curve, so the curve and the profile are each released
  // below.
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), linear);
  cmsUInt32Number size = 0;
  // With a null buffer the call only reports the size needed; the second call then fills a string
  // of exactly that size.
  cmsSaveProfileToMem(p, nullptr, &size);
  std::string bytes(size, '\0');
  cmsSaveProfileToMem(p, &bytes[0], &size);
  cmsCloseProfile(p);
  cmsFreeToneCurve(linear);
  return bytes;
}

// /Length counts the profile bytes alone, not the line break before endstream. The data travels as
// std::string because a profile contains zero bytes, which would end a C string.
std::string ProfileStream(const std::string& dict, const std::string& bytes) {
  return "<< " + dict + " /Length " + std::to_string(bytes.size()) + " >>\nstream\n" + bytes +
         "\nendstream";
}

TEST_F(PdfColorManagementTest, ICCBasedSpacesConvertThroughTheirProfile) {
  const std::string gray = LinearGrayProfile();
  PdfTestFile f;
  f.add(ProfileStream("/N 1", gray));                                   // 1
  f.add(ProfileStream("/N 1", std::string(300, 'x')));                  // 2: not a profile
  f.add(ProfileStream("/N 3", gray));                                   // 3: wrong count
  f.add(ProfileStream("/N 1 /Alternate /DeviceGray", gray.substr(0, 100)));  // 4: cut short
  f.finish();
  PdfMemStream* str = PdfTestStream(f.bytes);
  {
    PdfXRef xref(str);
    struct Case {
      const char* text;
      bool managed;
      float in, red;  // the first component in, red out
    } cases[] = {
        {"[/ICCBased 1 0 R]", true, 0.5f, 0.735f},
        {"[/ICCBased 1 0 R]", false, 0.5f, 0.5f},  // management off: the alternate
        {"[/ICCBased 2 0 R]", true, 0.5f, 0.5f},
        {"[/ICCBased 3 0 R]", true, 0.5f, 0.5f},
        {"[/ICCBased 4 0 R]", true, 0.25f, 0.25f},
    };
    // Gamma 1 makes the two outcomes easy to tell apart: 0.5 through the profile gives 1.055 *
    // 0.5^(1/2.4) - 0.055 = 0.735, while the fallback leaves it at 0.5, far outside the 0.01
    // tolerance. The 100 bytes of stream 4 end inside the 128-byte ICC header.
    for (const Case& c : cases) {
      PdfColorTransform::setEnabled(c.managed);
      // A fresh table each time, so that the kept spaces do not answer.
      PdfMemStream* file = PdfTestStream(f.bytes);
      PdfXRef fresh(file);
      PdfObject arr;
      PdfParser parser(&fresh, new PdfLexer(nullptr, PdfTestStream(c.text)), false);
      parser.getObj(&arr);
      PdfColorSpace* cs = PdfColorSpace::parse(&arr, 0);
      arr.free();
      ASSERT_NE(cs, nullptr) << c.text;
      // Three equal components serve both kinds of space: a one-component space needs just the
      // first, and the /N 3 space gets a neutral grey.
      PdfColor col = Color(c.in, c.in, c.in);
      PdfRGB rgb;
      cs->getRGB(&col, &rgb);
      EXPECT_NEAR(rgb.r / 65536.0, c.red, 0.01) << c.text << " managed " << c.managed;
      EXPECT_NEAR(rgb.g / 65536.0, c.red, 0.01) << c.text;
      // A copy keeps the conversion.
      PdfColorSpace* copy = cs->copy();
      PdfRGB again;
      copy->getRGB(&col, &again);
      EXPECT_EQ(again.r, rgb.r) << c.text;
      // The packed line form agrees with the single colour.
      uint8_t samples[3] = {uint8_t(c.in * 255 + 0.5f), uint8_t(c.in * 255 + 0.5f),
                            uint8_t(c.in * 255 + 0.5f)};
      uint32_t packed = 0;
      cs->convertRGBLine(samples, &packed, 1, false);
      // The result is grey, so the low byte stands for any channel whatever their order. For 0.5
      // in, the sample is 128 and the expected byte is int(0.735 * 255) = 187, give or take 3 for
      // 8-bit rounding.
      EXPECT_NEAR(int(packed & 0xFF), int(c.red * 255), 3) << c.text;
      delete copy;
      delete cs;
      delete file;
    }
  }
  delete str;
}

TEST_F(PdfColorManagementTest, DeviceCMYKGoesThroughTheStandardProfile) {
  if (!HaveStandardProfile()) GTEST_SKIP() << "no standard CMYK profile installed";
  ASSERT_NE(PdfColorTransform::standardCMYK(), nullptr);
  PdfColorSpace* cmyk = PdfDeviceCMYKColorSpace::create();
  // Each colour has a band per channel, since the exact values depend on the installed profile.
  // The bands still exclude plain "1 - ink" arithmetic: that would give cyan a green of 1, above
  // the 0.8 limit.
  struct Case {
    PdfColor in;
    float rLo, rHi, gLo, gHi, bLo, bHi;
  } cases[] = {
      {Color(0, 0, 0, 0), 0.95f, 1, 0.95f, 1, 0.95f, 1},   // paper
      {Color(0, 0, 0, 1), 0, 0.15f, 0, 0.15f, 0, 0.15f},   // black ink, points compensated
      {Color(1, 0, 0, 0), 0, 0.3f, 0.5f, 0.8f, 0.8f, 1},   // cyan
      {Color(0, 1, 0, 0), 0.8f, 1, 0, 0.3f, 0.35f, 0.7f},  // magenta
      {Color(0, 0, 1, 0), 0.9f, 1, 0.8f, 1, 0, 0.3f},      // yellow
  };
  for (const Case& c : cases) {
    PdfRGB rgb;
    cmyk->getRGB(&c.in, &rgb);
    const double r = rgb.r / 65536.0, g = rgb.g / 65536.0, b = rgb.b / 65536.0;
    EXPECT_TRUE(r >= c.rLo && r <= c.rHi) << r << " for " << c.in.c[0] << " " << c.in.c[1];
    EXPECT_TRUE(g >= c.gLo && g <= c.gHi) << g << " for " << c.in.c[0] << " " << c.in.c[1];
    EXPECT_TRUE(b >= c.bLo && b <= c.bHi) << b << " for " << c.in.c[0] << " " << c.in.c[1];
  }
  // Unmanaged, the ink formula answers again.
  PdfColorTransform::setEnabled(false);
  // The space was created while management was on, so this also requires the switch to act at
  // conversion time. The match with the ink formula is exact, without a tolerance.
  PdfColor k = Color(0, 0, 0, 1);
  PdfRGB rgb, inks;
  cmyk->getRGB(&k, &rgb);
  PdfDeviceCMYKColorSpace::getRGBByInks(&k, &inks);
  EXPECT_EQ(rgb.r, inks.r);
  EXPECT_EQ(rgb.b, inks.b);
  delete cmyk;
}

// Rows converted in bulk (direct samples, samples through a Decode array,
// palette entries) against each pixel converted alone.
TEST_F(PdfColorManagementTest, ImageRowsMatchSingleColours) {
  if (!HaveStandardProfile()) GTEST_SKIP() << "no standard CMYK profile installed";
  struct Case {
    const char* decode;
    int32_t bits;
  } cases[] = {{"none", 8}, {"[1 0 1 0 1 0 1 0]", 8}, {"none", 4}};
  for (const Case& c : cases) {
    PdfObject decode;
    decode.initNull();
    // Any text not starting with a bracket leaves the object null, meaning no Decode array. The [1
    // 0 ...] array inverts each component, so sample 0 decodes to 1 and 255 to 0.
    if (c.decode[0] == '[') decode = PdfTestParse(c.decode);
    PdfImageColorMap map(c.bits, &decode, PdfDeviceCMYKColorSpace::create());
    // The array is released before any conversion, so the map must have taken what it needs from
    // it while being constructed.
    decode.free();
    ASSERT_TRUE(map.isOk()) << c.decode;
    // The largest sample value, 255 for 8 bits and 15 for 4. Samples are stored one per byte even
    // at 4 bits.
    const int32_t max = (1 << c.bits) - 1 > 255 ? 255 : (1 << c.bits) - 1;
    std::vector<uint8_t> row;
    for (int32_t i = 0; i < 300; ++i) {
      // The four components advance by 7, 20, 33 and 46 per pixel, so they vary independently. At
      // 4 bits they wrap modulo 16, and pixel 1 is 7, 4, 1, 14.
      for (int32_t k = 0; k < 4; ++k) row.push_back(uint8_t((i * (7 + 13 * k)) % (max + 1)));
    }
    std::vector<uint32_t> out(300);
    map.convertARGBLine(row.data(), out.data(), 300);
    // Steps of 23 reach pixel 299 (13 * 23), so the last pixel of the row is checked as well as
    // the first.
    for (int32_t i = 0; i < 300; i += 23) {
      PdfRGB rgb;
      map.getRGB(&row[size_t(i) * 4], &rgb);
      const int r = PdfColorToByte(PdfClampColor(rgb.r)), b = PdfColorToByte(PdfClampColor(rgb.b));
      EXPECT_EQ(out[size_t(i)] >> 24, 0xFFu);
      EXPECT_NEAR(int(out[size_t(i)] >> 16 & 0xFF), r, 3) << c.decode << " pixel " << i;
      EXPECT_NEAR(int(out[size_t(i)] & 0xFF), b, 3) << c.decode << " pixel " << i;
    }
  }
  // An Indexed space over DeviceCMYK: each entry converted once, as alone.
  PdfObject arr = PdfTestParse("[/Indexed /DeviceCMYK 2 <00000000 FF000000 00000080>]");
  // The highest index is 2, so the 12 palette bytes form three CMYK entries: paper, full cyan and
  // about half black.
  PdfColorSpace* ix = PdfColorSpace::parse(&arr, 0);
  arr.free();
  ASSERT_NE(ix, nullptr);
  PdfObject none;
  none.initNull();
  PdfImageColorMap map(8, &none, ix);
  ASSERT_TRUE(map.isOk());
  // Index 7 lies past the highest index and must resolve to entry 2.
  const uint8_t idx[4] = {0, 1, 2, 7};
  uint32_t out[4];
  map.convertARGBLine(idx, out, 4);
  for (int32_t i = 0; i < 4; ++i) {
    PdfRGB rgb;
    map.getRGB(&idx[i], &rgb);
    EXPECT_EQ(out[i] >> 8 & 0xFF, uint32_t(PdfColorToByte(PdfClampColor(rgb.g)))) << i;
  }
  EXPECT_EQ(out[3], out[2]) << "an index past the palette takes its last entry";
}

}  // namespace
