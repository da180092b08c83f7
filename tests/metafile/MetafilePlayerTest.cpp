// The metafile player over the corpus and over small WMF/EMF fixtures built
// here: natural sizes, rendered sizes, mapping, and hostile records that
// must end in bounded time without reading past their record.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrFile.h"
#include "common/KrTestHeap.h"
#include "font/FontEngine.h"
#include "font/FontEngineHandle.h"
#include "font/FontTestFixture.h"
#include "graphics/painter/KrPainter.h"
#include "image/GzInputStream.h"
#include "image/ImageStream.h"
#include "image/KrDib.h"
#include "image/KrPictureTarget.h"
#include "image/ObjDataAttr.h"
#include "image/metafile/MfDcState.h"
#include "image/metafile/MetafileLoad.h"
#include "image/metafile/MetafileRenderer.h"
#include "image/metafile/MfDcState.h"
#include "image/metafile/MfPlayer_p.h"
#include "platform/KrSystemFontList.h"
#include "storage/KrStream.h"

namespace {

// A WMF under construction: header first, records appended, EOF and the
// size fields on finish().
class WmfBuilder {
 public:
  explicit WmfBuilder(bool placeable = false, int16_t w = 0, int16_t h = 0, uint16_t upi = 0) {
    if (placeable) {
      put32(0x9AC6CDD7);
      put16(0);
      put16(0), put16(0), put16(static_cast<uint16_t>(w)), put16(static_cast<uint16_t>(h));
      put16(upi);
      put32(0);
      put16(0);
    }
    m_header = m_bytes.size();
    put16(1), put16(9), put16(0x0300), put32(0), put16(0), put32(0), put16(0);
  }
  WmfBuilder& rec(uint16_t fn, std::vector<int16_t> params) {
    put32(static_cast<uint32_t>(3 + params.size()));
    put16(fn);
    for (int16_t p : params) put16(static_cast<uint16_t>(p));
    return *this;
  }
  // A record whose size word is given as is.
  WmfBuilder& rawRec(uint32_t words, uint16_t fn, std::vector<int16_t> params) {
    put32(words);
    put16(fn);
    for (int16_t p : params) put16(static_cast<uint16_t>(p));
    return *this;
  }
  std::string finish() {
    rec(0, {});
    return std::string(m_bytes.begin(), m_bytes.end());
  }
  void put16(uint16_t v) {
    m_bytes.push_back(static_cast<char>(v & 255));
    m_bytes.push_back(static_cast<char>(v >> 8));
  }
  void put32(uint32_t v) {
    put16(static_cast<uint16_t>(v & 0xFFFF));
    put16(static_cast<uint16_t>(v >> 16));
  }

 private:
  std::vector<char> m_bytes;
  size_t m_header = 0;
};

// An EMF: EMR_HEADER (frame in 0.01 mm, 1000 x 1000 device pixels over
// 254 x 254 mm, so one device pixel is 0.254 mm) then the records.
class EmfBuilder {
 public:
  EmfBuilder(int32_t frameW, int32_t frameH, uint16_t handles = 8, uint32_t records = 0) {
    std::vector<uint32_t> h(27, 0);
    h[0] = 1, h[1] = 108;
    h[6] = 0, h[7] = 0, h[8] = static_cast<uint32_t>(frameW), h[9] = static_cast<uint32_t>(frameH);
    h[10] = 0x464D4520;
    h[13] = records;
    h[14] = handles;
    h[18] = 1000, h[19] = 1000, h[20] = 254, h[21] = 254;
    for (uint32_t v : h) put32(v);
  }
  EmfBuilder& rec(uint32_t type, std::vector<int32_t> params) {
    put32(type);
    put32(static_cast<uint32_t>(8 + 4 * params.size()));
    for (int32_t p : params) put32(static_cast<uint32_t>(p));
    return *this;
  }
  EmfBuilder& rawRec(uint32_t type, uint32_t size, std::vector<int32_t> params) {
    put32(type);
    put32(size);
    for (int32_t p : params) put32(static_cast<uint32_t>(p));
    return *this;
  }
  std::string finish() {
    rec(14, {0, 0, 0});
    return std::string(m_bytes.begin(), m_bytes.end());
  }
  void put32(uint32_t v) {
    for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<char>((v >> (8 * i)) & 255));
  }

 private:
  std::vector<char> m_bytes;
};

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
uint32_t len(const std::string& s) { return static_cast<uint32_t>(s.size()); }

// Painted pixels of a rendered image (mask 255).
int64_t painted(KrDib* image) {
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  const uint8_t* mask = image->maskBits();
  if (mask == nullptr) return 0;
  int64_t n = 0;
  for (int64_t i = 0; i < int64_t{w} * h; ++i) n += mask[i] != 0;
  return n;
}

// EMF+ records: type, flags, then the data (size fields filled in).
struct EmfPlus {
  std::vector<uint8_t> bytes;
  EmfPlus& rec(uint16_t type, uint16_t flags, const std::vector<uint32_t>& words) {
    auto put = [&](uint32_t v, int n) {
      for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(type, 2), put(flags, 2), put(12 + 4 * uint32_t(words.size()), 4);
    put(4 * uint32_t(words.size()), 4);
    for (uint32_t w : words) put(w, 4);
    return *this;
  }
  // The EMR_COMMENT parameters: data size, "EMF+", the records.
  std::vector<int32_t> comment() const {
    std::vector<int32_t> out = {int32_t(4 + bytes.size()), 0x2B464D45};
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
      out.push_back(int32_t(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 |
                            uint32_t(bytes[i + 3]) << 24));
    }
    return out;
  }
};

uint32_t F(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return bits;
}

class MetafileTest : public KrTestHeap {
 protected:
  // Plays into a w x h target cleared to white; answers the target.
  std::unique_ptr<KrDib> playInto(const std::string& mf, int32_t w, int32_t h,
                                  MetafileRenderer* renderer = nullptr) {
    auto target = std::make_unique<KrDib>();
    EXPECT_EQ(target->create(w, h, 16), 1);
    target->fill(0xFFFFFF, -1);
    MetafileRenderer local;
    {
      KrPainter painter;
      EXPECT_TRUE(painter.begin(target.get()));
      EXPECT_EQ(MetafilePlay(renderer ? renderer : &local, &painter, KrRect(0, 0, w, h), bytes(mf),
                             len(mf)),
                1);
      painter.detachTarget();
    }
    return target;
  }
  static uint16_t px(KrDib* d, int x, int y) {
    int32_t w = 0, h = 0;
    d->size(&w, &h);
    return reinterpret_cast<const uint16_t*>(d->bits())[y * w + x];
  }
};

TEST_F(MetafileTest, NaturalSizes) {
  struct Case {
    std::string data;
    int32_t keep, kind, w, h, fromPicture;
  } cases[] = {
      {WmfBuilder(true, 2000, 1500, 1440).finish(), 0, 10, 266, 200, 1},
      {WmfBuilder(true, 2000, 1500, 1440).finish(), 1, 10, 133, 100, 1},
      {WmfBuilder(true, 20000, 20000, 96).finish(), 0, 10, 625, 625, 1},
      {WmfBuilder(true, 20000, 20000, 96).finish(), 1, 10, 20000, 20000, 1},
      {WmfBuilder().rec(0x0103, {6}).rec(0x020B, {0, 0}).rec(0x020C, {7200, 14400}).finish(), 0, 10,
       960, 480, 1},
      {WmfBuilder().rec(0x020C, {-100, 100}).finish(), 0, 10, 800, 800, 0},
      {EmfBuilder(21000, 29700).finish(), 0, 11, 794, 1123, 0},
  };
  for (const auto& c : cases) {
    MetafileRenderer r;
    MetafileInfo info;
    ASSERT_EQ(MetafileGetInfo(&r, bytes(c.data), len(c.data), &info, c.keep), 1);
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_EQ(info.width, c.w);
    EXPECT_EQ(info.height, c.h);
    EXPECT_EQ(info.sizeFromPicture, c.fromPicture);
  }
  MetafileRenderer r;
  MetafileInfo info;
  const std::string junk(200, 'x');
  EXPECT_EQ(MetafileGetInfo(&r, bytes(junk), len(junk), &info, 0), 0);
  EXPECT_EQ(MetafileGetInfo(&r, bytes(junk), len(junk), nullptr, 0), 0);
}

TEST_F(MetafileTest, RenderedSizeFollowsTheRequestAndTheCap) {
  struct Case {
    int32_t nw, nh, w, h, ew, eh;
  } cases[] = {
      {100, 50, 0, 0, 500, 250},     {800, 400, 600, 600, 600, 300}, {800, 400, 300, 600, 300, 600},
      {20, 10, 30, 20, 510, 340},
  };
  for (const auto& c : cases) {
    int32_t w = c.w, h = c.h;
    MetafileRenderSize(c.nw, c.nh, &w, &h);
    EXPECT_EQ(w, c.ew);
    EXPECT_EQ(h, c.eh);
  }
  // Hostile bounds never ask for more than the cap.
  int32_t w = 30000, h = 30000;
  MetafileRenderSize(30000, 30000, &w, &h);
  EXPECT_LE(int64_t{w} * h, MetafileRenderer::kMaxRenderPixels);
  EXPECT_LE(w, MetafileRenderer::kMaxRenderSide);
}

TEST_F(MetafileTest, AnisotropicMappingFillsTheTarget) {
  // Window 200 x 100 onto a 400 x 200 target: the rectangle covers all of it.
  const std::string mf = WmfBuilder()
                             .rec(0x0103, {8})
                             .rec(0x020B, {0, 0})
                             .rec(0x020C, {100, 200})
                             .rec(0x02FC, {0, 0x00FF, 0, 0})  // solid red brush
                             .rec(0x012D, {0})
                             .rec(0x041B, {100, 200, 0, 0})
                             .finish();
  auto target = playInto(mf, 400, 200);
  const uint16_t red = ColorRefToRgb565(0x0000FF);
  EXPECT_EQ(px(target.get(), 200, 100), red);
  EXPECT_EQ(px(target.get(), 5, 5), red);
  EXPECT_EQ(px(target.get(), 394, 194), red);
  // Without the window records every point maps to (0, 0): nothing filled.
  const std::string bare =
      WmfBuilder().rec(0x02FC, {0, 0x00FF, 0, 0}).rec(0x012D, {0}).rec(0x041B, {100, 200, 0, 0}).finish();
  auto empty = playInto(bare, 400, 200);
  EXPECT_EQ(px(empty.get(), 200, 100), ColorRefToRgb565(0xFFFFFF));
}

TEST_F(MetafileTest, EmfHeaderMapsFrameOntoTarget) {
  // Frame 0..2540 (25.4 mm = 100 device pixels) onto 200 x 200: a rectangle
  // over device pixels 0..50 covers the top-left quarter.
  const std::string mf = EmfBuilder(2540, 2540)
                             .rec(39, {1, 0, 0x00FF00, 0})  // solid green brush in slot 1
                             .rec(37, {1})
                             .rec(43, {0, 0, 50, 50})
                             .finish();
  auto target = playInto(mf, 200, 200);
  EXPECT_EQ(px(target.get(), 50, 50), ColorRefToRgb565(0x00FF00));
  EXPECT_EQ(px(target.get(), 150, 150), ColorRefToRgb565(0xFFFFFF));
}

// An EMF+-only picture draws its EMF+ records: rectangles, ellipses, paths
// and lines with brushes and pens given as colours or objects, through the
// world transform; a dual picture leaves them to its GDI records.
TEST_F(MetafileTest, EmfPlusOnlyPicturesDrawTheirRecords) {
  // One device pixel is two target pixels (frame 2540 over 100 device pixels).
  auto picture = [](bool dual) {
    EmfPlus plus;
    plus.rec(0x4001, dual ? 1 : 0, {0xDBC01002, 1, 96, 96})  // header
        .rec(0x400A, 0x8000, {0xFFFF0000, 1, F(5), F(5), F(20), F(20)})  // red rect 5..25
        .rec(0x4008, 0x0100 | 1, {0xDBC01002, 0, 0xFF0000FF})  // brush 1: blue
        .rec(0x400E, 0x0000, {1, F(60), F(5), F(30), F(30)})   // blue ellipse 60..90
        // Path 2: a triangle (50,60) (90,60) (70,95), closed.
        .rec(0x4008, 0x0300 | 2,
             {0xDBC01002, 3, 0, F(50), F(60), F(90), F(60), F(70), F(95), 0x00810100})
        .rec(0x402D, 0, {F(0), F(0)})  // translate by nothing (prepended)
        .rec(0x4014, 0x8000 | 2, {0xFF00FF00})  // green path
        // Pen 3: width 2, solid black brush; a line across y = 50.
        .rec(0x4008, 0x0200 | 3, {0xDBC01002, 0, 0, 2, F(2), 0xDBC01002, 0, 0xFF000000})
        .rec(0x400D, 3, {2, F(2), F(50), F(40), F(50)});
    return EmfBuilder(2540, 2540).rec(70, plus.comment()).finish();
  };
  auto target = playInto(picture(false), 200, 200);
  struct Probe {
    int x, y;
    uint32_t colour;
  } probes[] = {
      {30, 30, 0x0000FF},   // red (COLORREF)
      {150, 40, 0xFF0000},  // blue
      {140, 140, 0x00FF00}, // green
      {40, 100, 0x000000},  // the line
      {100, 20, 0xFFFFFF},  // nothing
      {150, 180, 0xFFFFFF},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(px(target.get(), p.x, p.y), ColorRefToRgb565(p.colour)) << p.x << "," << p.y;
  }
  auto dual = playInto(picture(true), 200, 200);
  EXPECT_EQ(px(dual.get(), 30, 30), ColorRefToRgb565(0xFFFFFF));
}

// A picture drawn to an image: what the metafile paints is opaque, whatever
// its colour (the light grey of the background key included), the rest
// transparent.
TEST_F(MetafileTest, PaintedPixelsOfTheKeyColourStayOpaque) {
  for (uint32_t colour : {0xF7F7F7u, 0xF4F5F6u, 0x080808u, 0x0000FFu}) {
    const std::string mf = EmfBuilder(2540, 2540)
                               .rec(39, {1, 0, colour, 0})
                               .rec(37, {1})
                               .rec(43, {0, 0, 50, 50})
                               .finish();
    MetafileRenderer r;
    std::unique_ptr<KrDib> image(MetafileDraw(&r, bytes(mf), len(mf), 100, 100));
    ASSERT_NE(image, nullptr);
    int32_t w = 0, h = 0;
    image->size(&w, &h);
    const uint8_t* mask = image->maskBits();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask[(h / 4) * w + w / 4], 255) << std::hex << colour;
    EXPECT_EQ(mask[(3 * h / 4) * w + 3 * w / 4], 0) << std::hex << colour;
    EXPECT_EQ(px(image.get(), w / 4, h / 4), ColorRefToRgb565(colour)) << std::hex << colour;
  }
}

// The picture's mask is its coverage: an anti-aliased ellipse over a fill
// of the light grey the empty image starts with leaves every pixel of the
// fill opaque, and the ellipse's edge does not show through to the page.
TEST_F(MetafileTest, ShapesOverAKeyGreyFillStayOpaque) {
  const std::string mf = EmfBuilder(2540, 2540)
                             .rec(39, {1, 0, 0xF4F5F6, 0})
                             .rec(37, {1})
                             .rec(43, {0, 0, 100, 100})
                             .rec(39, {2, 0, 0xFF0000, 0})
                             .rec(37, {2})
                             .rec(42, {10, 10, 90, 90})
                             .finish();
  MetafileRenderer r;
  std::unique_ptr<KrDib> image(MetafileDraw(&r, bytes(mf), len(mf), 100, 100));
  ASSERT_NE(image, nullptr);
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  const uint8_t* mask = image->maskBits();
  ASSERT_NE(mask, nullptr);
  int partly = 0;
  // Inside the fill, clear of its own edge.
  for (int32_t y = h / 20; y < h - h / 20; ++y) {
    for (int32_t x = w / 20; x < w - w / 20; ++x) partly += mask[size_t(y) * w + x] != 255;
  }
  EXPECT_EQ(partly, 0);
  EXPECT_EQ(px(image.get(), w / 2, h / 2), ColorRefToRgb565(0xFF0000));
  EXPECT_EQ(px(image.get(), w / 25 + 1, h / 25 + 1), ColorRefToRgb565(0xF4F5F6));
}

// Underlined and struck-out fonts draw their lines: a row of one long run
// of text-coloured pixels below the glyphs, and one through them.
TEST_F(MetafileTest, FontUnderlineAndStrikeOutAreDrawn) {
  KrSystemFontListSet(nullptr);
  FontEngineHandle* fonts = FontEngine::Get();
  ASSERT_NE(fonts, nullptr) << "no host face: are the Debian font packages installed?";
  auto longestRuns = [&](bool underline, bool strike) {
    // Font: height -40, weight 400, italic 0 / underline, strike-out /
    // charset 0, face "Arial".
    const std::string mf = WmfBuilder()
                               .rec(0x0103, {8})
                               .rec(0x020B, {0, 0})
                               .rec(0x020C, {100, 200})
                               .rec(0x02FB, {-40, 0, 0, 0, 400, int16_t(underline ? 0x0100 : 0),
                                             int16_t(strike ? 1 : 0), 0, 0x7241, 0x6169, 0x006C})
                               .rec(0x012D, {0})
                               .rec(0x0521, {4, 0x4848, 0x4848, 20, 10})
                               .finish();
    auto target = playInto(mf, 200, 100);
    std::vector<int> runs;
    for (int y = 0; y < 100; ++y) {
      int best = 0, run = 0;
      for (int x = 0; x < 200; ++x) {
        run = px(target.get(), x, y) != ColorRefToRgb565(0xFFFFFF) ? run + 1 : 0;
        best = std::max(best, run);
      }
      runs.push_back(best);
    }
    return runs;
  };
  const std::vector<int> plain = longestRuns(false, false);
  const std::vector<int> under = longestRuns(true, false);
  const std::vector<int> struck = longestRuns(false, true);
  const int plainLongest = *std::max_element(plain.begin(), plain.end());
  // The glyphs' rows: where the plain text has ink.
  int top = 0, bottom = 99;
  while (top < 100 && plain[size_t(top)] == 0) ++top;
  while (bottom > 0 && plain[size_t(bottom)] == 0) --bottom;
  ASSERT_LT(top, bottom) << "the text is drawn";
  int underRow = -1, strikeRow = -1;
  for (int y = 0; y < 100; ++y) {
    if (under[size_t(y)] > plainLongest * 2 && underRow < 0) underRow = y;
    if (struck[size_t(y)] > plainLongest * 2 && strikeRow < 0) strikeRow = y;
  }
  EXPECT_GT(underRow, bottom - 2) << "the underline runs below the glyphs";
  EXPECT_GT(strikeRow, top);
  EXPECT_LT(strikeRow, bottom);
  FontEngine::Release(fonts);
  KrSystemFontListSet(nullptr);
}

// A font's positive height is its character cell (ascent and descent), a
// negative one its em: the same number draws smaller capitals when
// positive, by the cell's share of the em (about 1.15 for Arial's).
TEST_F(MetafileTest, PositiveFontHeightsAreCellHeights) {
  KrSystemFontListSet(nullptr);
  FontEngineHandle* fonts = FontEngine::Get();
  ASSERT_NE(fonts, nullptr) << "no host face: are the Debian font packages installed?";
  const auto inkRows = [&](int16_t height) {
    const std::string mf = WmfBuilder()
                               .rec(0x0103, {8})
                               .rec(0x020B, {0, 0})
                               .rec(0x020C, {100, 200})
                               .rec(0x02FB, {height, 0, 0, 0, 400, 0, 0, 0, 0x7241, 0x6169, 0x006C})
                               .rec(0x012D, {0})
                               .rec(0x0521, {4, 0x4848, 0x4848, 20, 10})
                               .finish();
    auto target = playInto(mf, 200, 100);
    int rows = 0;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 200; ++x) {
        if (px(target.get(), x, y) != ColorRefToRgb565(0xFFFFFF)) {
          ++rows;
          break;
        }
      }
    }
    return rows;
  };
  const int em = inkRows(-60), cell = inkRows(60);
  ASSERT_GT(em, 20);
  EXPECT_LT(cell, em * 95 / 100);
  EXPECT_GT(cell, em * 80 / 100);
  FontEngine::Release(fonts);
  KrSystemFontListSet(nullptr);
}

// An EMF font whose face lists faces ("Liberation Serif;Times New Roman", as
// office suites write the previews of embedded objects) draws with the first
// listed face there is: the same pixels as that face named alone, where the
// whole list drew with the sans fallback.
TEST_F(MetafileTest, EmfFontFaceListsDrawWithTheirFirstFace) {
  KrSystemFontListSet(nullptr);
  FontEngineHandle* fonts = FontEngine::Get();
  ASSERT_NE(fonts, nullptr) << "no host face: are the Debian font packages installed?";
  const auto draw = [&](const std::u16string& face) {
    // EMR_EXTCREATEFONTINDIRECTW: object 1, LOGFONTW of height -40, weight
    // 400, the face in 32 units.
    std::vector<int32_t> font = {1, -40, 0, 0, 0, 400, 0, 0};
    std::u16string units = face;
    units.resize(32, u'\0');
    for (size_t i = 0; i < 32; i += 2) font.push_back(int32_t(units[i] | (uint32_t(units[i + 1]) << 16)));
    // EMR_EXTTEXTOUTW: bounds, graphics mode 1, scales 0, then the text
    // record at 36: reference (10, 10), 4 characters at offset 76.
    std::vector<int32_t> text = {0, 0, 200, 100, 1, 0, 0, 10, 10, 4, 76, 0, 0, 0, 200, 100, 0};
    text.push_back(int32_t(u'H' | (uint32_t(u'a') << 16)));
    text.push_back(int32_t(u'g' | (uint32_t(u'x') << 16)));
    const std::string mf = EmfBuilder(5080, 2540).rec(82, font).rec(37, {1}).rec(84, text).finish();
    auto target = playInto(mf, 200, 100);
    const auto* p = reinterpret_cast<const uint16_t*>(target->bits());
    return std::vector<uint16_t>(p, p + 200 * 100);
  };
  const std::vector<uint16_t> serif = draw(u"Liberation Serif");
  const std::vector<uint16_t> sans = draw(u"Liberation Sans");
  ASSERT_NE(serif, sans) << "the two faces draw differently";
  ASSERT_NE(std::count(serif.begin(), serif.end(), ColorRefToRgb565(0xFFFFFF)), 200 * 100) << "the text is drawn";
  for (const char16_t* list : {u"Liberation Serif;Times New Roman", u"Nosuchface Xq;Liberation Serif",
                               u" Liberation Serif ; Liberation Sans"}) {
    EXPECT_EQ(draw(list), serif) << std::string(list, list + std::char_traits<char16_t>::length(list));
  }
  FontEngine::Release(fonts);
  KrSystemFontListSet(nullptr);
}

TEST_F(MetafileTest, EmfClipRegionLimitsLaterFills) {
  // EMR_EXTSELECTCLIPRGN (RGN_COPY) to device pixels 0..50, then a fill of
  // the whole frame: only the top-left quarter is painted; a region of size
  // 0 lifts the clip again.
  const std::string mf = EmfBuilder(2540, 2540)
                             .rec(39, {1, 0, 0x0000FF, 0})
                             .rec(37, {1})
                             .rec(75, {48, 5, 32, 1, 1, 16, 0, 0, 50, 50, 0, 0, 50, 50})
                             .rec(43, {0, 0, 100, 100})
                             .rec(75, {0, 5})
                             .rec(39, {2, 0, 0x00FF00, 0})
                             .rec(37, {2})
                             .rec(43, {60, 60, 100, 100})
                             .finish();
  auto target = playInto(mf, 200, 200);
  EXPECT_EQ(px(target.get(), 50, 50), ColorRefToRgb565(0x0000FF));
  EXPECT_EQ(px(target.get(), 150, 50), ColorRefToRgb565(0xFFFFFF));
  EXPECT_EQ(px(target.get(), 160, 160), ColorRefToRgb565(0x00FF00));
}

// A world transform's offsets place what follows, with the window
// extents set as well (an embedded object's picture puts each of its icons
// that way): set directly, and set through the modify record.
TEST_F(MetafileTest, WorldTransformOffsetsPlaceWhatFollows) {
  const struct {
    const char* what;
    int32_t type;                   // 35 set, 36 modify (mode 4: set)
    float dx, dy;                   // the transform's offsets (logical units)
    int32_t inX, inY, outX, outY;   // a pixel painted, one left white
  } kCases[] = {
      {"set, down", 35, 0, 50, 50, 150, 50, 50},
      {"modify, right", 36, 50, 0, 150, 50, 50, 50},
      {"set, both", 35, 50, 50, 150, 150, 50, 150},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<int32_t> xf = {int32_t(F(1)), 0, 0, int32_t(F(1)), int32_t(F(c.dx)), int32_t(F(c.dy))};
    if (c.type == 36) xf.push_back(4);
    const std::string mf = EmfBuilder(2540, 2540)
                               .rec(9, {100, 100})
                               .rec(c.type, xf)
                               .rec(39, {1, 0, 0x0000FF, 0})
                               .rec(37, {1})
                               .rec(43, {0, 0, 50, 50})
                               .finish();
    auto target = playInto(mf, 200, 200);
    EXPECT_EQ(px(target.get(), c.inX, c.inY), ColorRefToRgb565(0x0000FF));
    EXPECT_EQ(px(target.get(), c.outX, c.outY), ColorRefToRgb565(0xFFFFFF));
  }
}

TEST_F(MetafileTest, EmfClipPathLimitsLaterFills) {
  // A path bracket around an ellipse over device pixels 0..50, selected as
  // the clip (RGN_COPY), then a red fill of the whole frame; a second path
  // cut out of it (RGN_DIFF) leaves a vertical gap in a green fill.
  const std::string mf = EmfBuilder(2540, 2540)
                             .rec(39, {1, 0, 0x0000FF, 0})
                             .rec(37, {1})
                             .rec(59, {})
                             .rec(42, {0, 0, 50, 50})
                             .rec(60, {})
                             .rec(67, {5})
                             .rec(43, {0, 0, 100, 100})
                             .rec(59, {})
                             .rec(43, {20, 0, 30, 100})
                             .rec(60, {})
                             .rec(67, {4})
                             .rec(39, {2, 0, 0x00FF00, 0})
                             .rec(37, {2})
                             .rec(43, {0, 0, 100, 100})
                             .finish();
  auto target = playInto(mf, 200, 200);
  struct Case {
    int x, y;
    uint32_t colour;
  } cases[] = {{20, 50, 0x00FF00},  {50, 50, 0x0000FF},  {80, 50, 0x00FF00}, {4, 4, 0xFFFFFF},
               {150, 50, 0xFFFFFF}, {50, 150, 0xFFFFFF}, {96, 96, 0xFFFFFF}};
  for (const Case& c : cases) {
    EXPECT_EQ(px(target.get(), c.x, c.y), ColorRefToRgb565(c.colour)) << c.x << "," << c.y;
  }
}

// An EMF header, an EMR_COMMENT carrying `wmf` as a Windows metafile, and
// optionally one EMF rectangle of its own.
std::string emfWithNestedWmf(const std::string& wmf, uint32_t kind, bool ownDrawing) {
  std::vector<int32_t> comment = {int32_t(24 + wmf.size()), 0x43494447, int32_t(kind), 0x300, 0, 0,
                                  int32_t(wmf.size())};
  std::string padded = wmf;
  while (padded.size() % 4) padded.push_back('\0');
  for (size_t i = 0; i < padded.size(); i += 4) {
    int32_t v;
    std::memcpy(&v, padded.data() + i, 4);
    comment.push_back(v);
  }
  EmfBuilder emf(2540, 2540);
  emf.rec(70, comment);
  if (ownDrawing) emf.rec(43, {0, 0, 10, 10});
  return emf.finish();
}

TEST_F(MetafileTest, EmfCarryingOnlyAWmfPlaysItInTheFrame) {
  // The WMF fills its whole window (0..100) with blue.
  const std::string wmf = WmfBuilder()
                              .rec(0x020B, {0, 0})
                              .rec(0x020C, {100, 100})
                              .rec(0x02FC, {0, 0x0000, 0x00FF, 0})
                              .rec(0x012D, {0})
                              .rec(0x041B, {100, 100, 0, 0})
                              .finish();
  struct Case {
    uint32_t kind;
    bool ownDrawing;
    uint32_t centre;
  } cases[] = {
      {0x80000001, false, 0xFF0000},  // played over the whole frame
      {0x80000001, true, 0xFFFFFF},   // the EMF draws itself: the copy is left alone
      {0x00000002, false, 0xFFFFFF},  // some other public comment
  };
  for (const Case& c : cases) {
    auto target = playInto(emfWithNestedWmf(wmf, c.kind, c.ownDrawing), 200, 200);
    EXPECT_EQ(px(target.get(), 100, 100), ColorRefToRgb565(c.centre)) << std::hex << c.kind;
    if (c.centre != 0xFFFFFF) EXPECT_EQ(px(target.get(), 198, 198), ColorRefToRgb565(c.centre));
  }
  // A comment claiming more WMF bytes than it holds plays nothing.
  std::string cut = emfWithNestedWmf(wmf, 0x80000001, false);
  cut[108 + 33] = static_cast<char>(0x7F);  // the WMF size at 32 in the comment
  auto target = playInto(cut, 200, 200);
  EXPECT_EQ(px(target.get(), 100, 100), ColorRefToRgb565(0xFFFFFF));
}

// EMR_STRETCHDIBITS with a 2 x 2 red 24-bit DIB stretched over device
// pixels 0..50; the same record claiming more bits than it holds is skipped.
std::string stretchDibits(int32_t cbBits) {
  return EmfBuilder(2540, 2540)
      .rec(81, {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 80, 40, 120, cbBits, 0, 0x00CC0020, 50, 50,
                40, 2, 2, 1 | (24 << 16), 0, 16, 0, 0, 0, 0,
                0x00FF0000, 0x0000FF00, 0x00FF0000, 0x0000FF00})
      .finish();
}

TEST_F(MetafileTest, EmfBitmapsDrawInsideTheirRecordOnly) {
  auto drawn = playInto(stretchDibits(16), 200, 200);
  // Red within the decoder's dither (one step of the 6-bit green).
  const uint16_t p = px(drawn.get(), 50, 50);
  EXPECT_EQ(p >> 11, 31);
  EXPECT_LE((p >> 5) & 63, 1);
  EXPECT_EQ(p & 31, 0);
  EXPECT_EQ(px(drawn.get(), 150, 150), ColorRefToRgb565(0xFFFFFF));
  auto skipped = playInto(stretchDibits(1 << 20), 200, 200);
  EXPECT_EQ(px(skipped.get(), 50, 50), ColorRefToRgb565(0xFFFFFF));
}

// A bitmap drawn with a raster operation other than a plain copy is decoded
// without dithering: a grey that 16-bit pixels cannot hold comes out as one
// colour, not as a dither of two (a 16 x 16 bitmap reduced to 8 x 8).
TEST_F(MetafileTest, BitmapsUnderARasterOperationAreNotDithered) {
  auto colours = [&](uint32_t rop) {
    std::vector<int32_t> params = {0, 0, 0, 0, 0, 0, 0, 0, 16, 16, 80, 40, 120, 768, 0,
                                   static_cast<int32_t>(rop), 8, 8, 40, 16, 16, 1 | (24 << 16),
                                   0, 768, 0, 0, 0, 0};
    params.insert(params.end(), 192, static_cast<int32_t>(0x83838383u));
    auto target = playInto(EmfBuilder(254, 254).rec(81, params).finish(), 20, 20);
    std::set<uint16_t> seen;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) seen.insert(px(target.get(), x, y));
    }
    return seen.size();
  };
  EXPECT_GT(colours(0x00CC0020), 1u) << "a plain copy is dithered";
  EXPECT_EQ(colours(0x008800C6), 1u) << "SRCAND over white is not";
}

// EMR_ALPHABLEND's 32-bit bitmap carries its transparency in the fourth
// byte: transparent pixels leave the target as it was (an icon's corners
// were drawn black).
TEST_F(MetafileTest, AlphaBlendBitmapsKeepTheirTransparency) {
  // A 2 x 2 bitmap: its left column opaque red, its right one transparent.
  const std::string mf =
      EmfBuilder(2540, 2540)
          .rec(114, {0, 0, 0, 0, 0, 0, 50, 50, 0x01FF0000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 108, 40,
                     148, 16, 2, 2, 40, 2, 2, 1 | (32 << 16), 0, 16, 0, 0, 0, 0,
                     static_cast<int32_t>(0xFFFF0000u), 0, static_cast<int32_t>(0xFFFF0000u), 0})
          .finish();
  auto drawn = playInto(mf, 200, 200);
  // Red (within the scaler's blending at the picture's edge) where the
  // bitmap is opaque, the white target where it is not.
  const uint16_t red = px(drawn.get(), 5, 50);
  EXPECT_EQ(red >> 11, 31);
  EXPECT_LE(red & 31, 8);
  EXPECT_EQ(px(drawn.get(), 95, 50), ColorRefToRgb565(0xFFFFFF));
}

TEST_F(MetafileTest, HostileRecordsEndInBoundedTime) {
  std::vector<std::string> cases;
  // Record size 0 in the middle.
  cases.push_back(WmfBuilder().rec(0x0103, {8}).rawRec(0, 0x041B, {1, 2, 3, 4}).finish());
  // Counts past the record: a polygon claiming 30,000 points, text claiming 30,000 bytes.
  cases.push_back(WmfBuilder().rec(0x0324, {30000, 1, 2, 3, 4}).rec(0x0521, {30000, 65}).finish());
  cases.push_back(WmfBuilder().rec(0x0A32, {0, 0, 30000, 0, 65}).rec(0x0538, {500, 4, 4}).finish());
  // Size reaching past the data.
  cases.push_back(WmfBuilder().rawRec(0x7FFFFFFF, 0x041B, {1, 2}).finish());
  // EMF: counts and offsets past the record, zero size, reserved index 0.
  cases.push_back(EmfBuilder(1000, 1000)
                      .rec(3, {0, 0, 0, 0, 100000, 1, 1})
                      .rec(8, {0, 0, 0, 0, 0x7FFFFFFF, 100, 1, 1})
                      .rec(84, {0, 0, 0, 0, 0, 0, 0, 0, 0, 5000, 0x7FFFFFF0, 0})
                      .rec(118, {0, 0, 0, 0, 90000, 0, 0})
                      .rec(81, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 1000, 1 << 30, 1 << 30, 0, 0, 0, 0})
                      .rec(38, {0, 0, 1, 0, 0})
                      .rec(37, {0})
                      .rawRec(43, 0, {})
                      .finish());
  // EMF+: counts past the record, object ids past the table, a path whose
  // points reach past it, a record size past the comment.
  {
    EmfPlus plus;
    plus.rec(0x4001, 0, {0xDBC01002, 1, 96, 96})
        .rec(0x400A, 0x8000, {0xFFFF0000, 0x7FFFFFFF, 1, 2})
        .rec(0x400C, 0xC000, {0xFF00FF00, 1 << 30, 1})
        .rec(0x4008, 0x0300 | 200, {0xDBC01002, 5, 0})
        .rec(0x4008, 0x0300 | 4, {0xDBC01002, 1 << 29, 0, 1, 2})
        .rec(0x4014, 0x8000 | 4, {0xFF000000})
        .rec(0x4015, 4, {63})
        .rec(0x4026, 0, {12345});
    plus.bytes.insert(plus.bytes.end(), {0x0A, 0x40, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0});
    cases.push_back(EmfBuilder(1000, 1000).rec(70, plus.comment()).rec(70, {3, 0x2B464D45}).finish());
  }
  for (const auto& mf : cases) {
    MetafileRenderer r;
    KrDib* image = MetafileDraw(&r, bytes(mf), len(mf), 100, 100);
    ASSERT_NE(image, nullptr);
    delete image;
  }
}

TEST_F(MetafileTest, SaveDcIsCappedAndRestoresStillPop) {
  WmfBuilder b;
  for (int i = 0; i < 100000; ++i) b.rec(0x001E, {});
  for (int i = 0; i < 100000; ++i) b.rec(0x0127, {-1});
  const std::string mf = b.finish();
  MetafileRenderer r;
  auto target = playInto(mf, 50, 50, &r);
  EXPECT_LE(r.m_savedStates.size(), MetafileRenderer::kMaxSavedStates);
  EXPECT_EQ(r.m_nRecordsPlayed, 200000u);
  // The time check runs once for each tenth of the data's bytes the
  // records start in: before the first record and nine or ten times more.
  EXPECT_GE(r.m_nTimeChecks, 10u);
  EXPECT_LE(r.m_nTimeChecks, 11u);
}

TEST_F(MetafileTest, EmfTimeCheckDoesNotTrustTheHeaderCount) {
  // The header claims 0 records; 20,000 follow.
  EmfBuilder b(1000, 1000, 4, 0);
  for (int i = 0; i < 20000; ++i) b.rec(18, {1});
  const std::string mf = b.finish();
  MetafileRenderer r;
  playInto(mf, 20, 20, &r);
  EXPECT_GE(r.m_nTimeChecks, 20000u / 4096);
}

// The header maps reference-device pixels onto the target: a frame of
// 2540 x 2540 (0.01 mm) on a device of 1000 x 1000 pixels and 250 x 250 mm
// is 101.6 pixels wide, so on a 96 x 96 target the pixel (101, 101) lands on
// (95, 95).
TEST_F(MetafileTest, EmfHeaderMapsDevicePixelsOntoTheTarget) {
  std::string mf = EmfBuilder(2540, 2540).rec(15, {101, 101, 0x0000FF}).finish();
  for (int at : {80, 84}) mf[at] = static_cast<char>(250), mf[at + 1] = 0;
  auto target = playInto(mf, 96, 96);
  EXPECT_EQ(px(target.get(), 95, 95), ColorRefToRgb565(0x0000FF));
  EXPECT_EQ(px(target.get(), 94, 94), ColorRefToRgb565(0xFFFFFF));
}

// The drawing state's mapping: the fixed modes scale by the target over
// itself and turn the y axis (modes 2 to 6), whatever the extents; modes 1
// and 8 map every point to (0, 0) until the first window record computes the
// device matrix; the device matrix holds the composite times 10,000.
TEST_F(MetafileTest, DrawingStateMapsByModeAndMatrix) {
  MfDcState st;
  st.initWmf(nullptr, KrRect(0, 0, 400, 200));
  int32_t x = 0, y = 0;
  st.mapPoint(100, 50, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0) << "no device matrix yet";
  st.mapMode = 6;
  st.winExtX = 1440, st.winExtY = 720;
  st.updateMapping();
  st.mapPoint(100, 50, &x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, -50);
  EXPECT_EQ(st.mapHeight(50), -50);
  st.mapMode = 7;
  EXPECT_EQ(st.mapY(50), 50) << "isotropic keeps the y axis";
  // The EMF header's outer scale 96 / 101.6 is 9448 in the device matrix.
  MfDcState emf;
  emf.initEmf(nullptr, KrRect(0, 0, 96, 96));
  emf.outer.m11 = emf.outer.m22 = 96.0f / 101.6f;
  emf.updateMatrix();
  EXPECT_EQ(emf.dev[0], 9448);
  EXPECT_EQ(emf.dev[3], 9448);
}

// The EMF signature alone makes an enhanced metafile: a first record whose
// type word is not the header's is still played as one.
TEST_F(MetafileTest, TheEmfSignatureAloneIsRecognised) {
  std::string mf = EmfBuilder(21000, 29700).finish();
  mf[0] = 7;
  MetafileRenderer r;
  MetafileInfo info;
  ASSERT_EQ(MetafileGetInfo(&r, bytes(mf), len(mf), &info, 0), 1);
  EXPECT_EQ(info.kind, 11);
  EXPECT_EQ(info.width, 794);
}

// Without memory for the picture, it is made smaller by fifths only while it
// is at least as large as the screen on one side; one smaller than the
// screen fails with the engine's error word set.
TEST_F(MetafileTest, DrawShrinksOnlyDownToTheScreenSize) {
  const std::string mf =
      WmfBuilder().rec(0x020B, {0, 0}).rec(0x020C, {100, 100}).rec(0x041B, {90, 90, 10, 10}).finish();
  KrEngineContext* ctx = KrGetContext();
  const int32_t savedW = ctx->m_nCurScreenWidth, savedH = ctx->m_nCurScreenHeight;
  // A block held through the test keeps the main pool set up, so that its
  // set-up does not raise the lowered limit again.
  void* held = KrMalloc(16);
  const int32_t savedLimit = ctx->m_pHeap->limit;
  struct Case {
    int32_t screen;
    bool drawn;
  } cases[] = {{200, true}, {450, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    ctx->m_nCurScreenWidth = ctx->m_nCurScreenHeight = c.screen;
    ctx->m_status.nStatus = 1;
    // Room in the engine's heap for a picture of about 300 x 300 pixels (16
    // bits and a mask byte each, the painter's coverage byte and what the
    // drawing needs), not for one of 384 x 384.
    ctx->m_pHeap->limit = static_cast<int32_t>(ctx->m_pHeap->inUse) + 440000;
    MetafileRenderer r;
    KrDib* image = MetafileDraw(&r, bytes(mf), len(mf), 600, 600);
    ctx->m_pHeap->limit = savedLimit;
    if (c.drawn) {
      EXPECT_NE(image, nullptr);
      if (image == nullptr) continue;
      int32_t w = 0, h = 0;
      image->size(&w, &h);
      EXPECT_LT(w, 600);
      EXPECT_GE(w, 200);
      EXPECT_EQ(w, h);
    } else {
      EXPECT_EQ(image, nullptr);
      EXPECT_EQ(ctx->m_status.nStatus, -1);
    }
    delete image;
  }
  KrFree(held);
  ctx->m_status.nStatus = 1;
  ctx->m_nCurScreenWidth = savedW;
  ctx->m_nCurScreenHeight = savedH;
}

// A WMF DIB pattern brush takes the text and background colours current
// when it is made, not when it is selected, and draws its one-bit rows.
TEST_F(MetafileTest, WmfDibPatternBrushKeepsTheColoursOfItsCreation) {
  std::vector<int16_t> brush = {5, 0};
  auto put32 = [&](uint32_t v) {
    brush.push_back(static_cast<int16_t>(v & 0xFFFF));
    brush.push_back(static_cast<int16_t>(v >> 16));
  };
  put32(40), put32(8), put32(8);
  brush.push_back(1), brush.push_back(1);  // planes, bit count
  for (int i = 0; i < 6; ++i) put32(0);
  put32(0x00FFFFFF), put32(0);  // a palette the brush does not use
  for (int r = 0; r < 8; ++r) put32(r % 2 ? 0x55 : 0xAA);
  const std::string mf = WmfBuilder()
                             .rec(0x020B, {0, 0})
                             .rec(0x020C, {80, 80})
                             .rec(0x0209, {0x00FF, 0})   // text colour red
                             .rec(0x0201, {0, 0x00FF})   // background blue
                             .rec(0x0142, brush)
                             .rec(0x0209, {static_cast<int16_t>(0xFF00), 0})  // text colour green
                             .rec(0x012D, {0})
                             .rec(0x041B, {80, 80, 0, 0})
                             .finish();
  auto target = playInto(mf, 80, 80);
  int red = 0, blue = 0, green = 0;
  for (int y = 10; y < 70; ++y) {
    for (int x = 10; x < 70; ++x) {
      const uint16_t c = px(target.get(), x, y);
      red += c == ColorRefToRgb565(0x0000FF);
      blue += c == ColorRefToRgb565(0xFF0000);
      green += c == ColorRefToRgb565(0x00FF00);
    }
  }
  EXPECT_GT(red, 1000);
  EXPECT_GT(blue, 1000);
  EXPECT_EQ(green, 0);
}

TEST_F(MetafileTest, DeletedSelectedObjectsStayAlive) {
  // WMF: a pen and brush selected, saved, deleted, then used and restored.
  const std::string wmf = WmfBuilder()
                              .rec(0x020B, {0, 0})
                              .rec(0x020C, {100, 100})
                              .rec(0x02FA, {0, 3, 0, 0x00FF, 0})
                              .rec(0x02FC, {0, 0x00FF, 0, 0})
                              .rec(0x012D, {0})
                              .rec(0x012D, {1})
                              .rec(0x001E, {})
                              .rec(0x01F0, {0})
                              .rec(0x01F0, {1})
                              .rec(0x041B, {90, 90, 10, 10})
                              .rec(0x0127, {-1})
                              .rec(0x02FC, {0, -256, 0, 0})  // green (0xFF00), reuses slot 0
                              .rec(0x012D, {0})
                              .rec(0x041B, {50, 50, 20, 20})
                              .rec(0x01F0, {7})
                              .rec(0x012D, {400})
                              .finish();
  auto target = playInto(wmf, 100, 100);
  EXPECT_EQ(px(target.get(), 60, 60), ColorRefToRgb565(0x0000FF));
  EXPECT_EQ(px(target.get(), 35, 35), ColorRefToRgb565(0x00FF00));
  // EMF: the table sized by nHandles; a put beyond it is discarded.
  const std::string emf = EmfBuilder(2540, 2540, 2)
                              .rec(39, {1, 0, 0x0000FF, 0})
                              .rec(37, {1})
                              .rec(33, {})
                              .rec(40, {1})
                              .rec(43, {0, 0, 50, 50})
                              .rec(34, {-1})
                              .rec(39, {5, 0, 0x00FF00, 0})
                              .rec(37, {5})
                              .rec(43, {50, 50, 100, 100})
                              .finish();
  auto t2 = playInto(emf, 200, 200);
  EXPECT_EQ(px(t2.get(), 50, 50), ColorRefToRgb565(0x0000FF));
  EXPECT_EQ(px(t2.get(), 150, 150), ColorRefToRgb565(0x0000FF));
}

TEST_F(MetafileTest, WmfObjectTableIsCapped) {
  WmfBuilder b;
  for (int i = 0; i < 70000; ++i) b.rec(0x00F7, {});
  const std::string mf = b.finish();
  MetafileRenderer r;
  playInto(mf, 10, 10, &r);
  EXPECT_EQ(r.m_objects.size(), MfObjectTable::kMaxSlots);
}

TEST_F(MetafileTest, CompressedMetafilesLoad) {
  const std::string mf = WmfBuilder(true, 2000, 1500, 1440).rec(0x041B, {10, 10, 0, 0}).finish();
  std::vector<uint8_t> z(compressBound(len(mf)));
  uLongf zn = z.size();
  ASSERT_EQ(compress(z.data(), &zn, bytes(mf), len(mf)), Z_OK);
  MetafileInfo info;
  ASSERT_EQ(MetafileInfoFromMemory(z.data(), static_cast<uint32_t>(zn), &info), 1);
  EXPECT_EQ(info.width, 133);
  // gzip
  std::vector<uint8_t> g(len(mf) + 64);
  z_stream s{};
  ASSERT_EQ(deflateInit2(&s, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
  s.next_in = const_cast<Bytef*>(bytes(mf));
  s.avail_in = len(mf);
  s.next_out = g.data();
  s.avail_out = static_cast<uInt>(g.size());
  ASSERT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
  const uint32_t gn = static_cast<uint32_t>(s.total_out);
  deflateEnd(&s);
  ASSERT_EQ(MetafileInfoFromMemory(g.data(), gn, &info), 1);
  EXPECT_EQ(info.kind, 10);
  auto target = std::make_unique<KrDib>();
  ASSERT_EQ(target->create(40, 40, 16), 1);
  {
    KrPainter painter;
    ASSERT_TRUE(painter.begin(target.get()));
    EXPECT_EQ(MetafileDrawToPainter(&painter, KrRect(0, 0, 40, 40), g.data(), gn), 1);
    EXPECT_EQ(MetafileDrawToPainter(&painter, KrRect(100, 100, 140, 140), g.data(), gn), -1);
    const std::string junk(100, 'j');
    EXPECT_EQ(MetafileDrawToPainter(&painter, KrRect(0, 0, 40, 40), bytes(junk), len(junk)), 0);
    painter.detachTarget();
  }
}

// Four vertical stripes over device pixels 0..100: red, green, blue, black.
std::string stripes() {
  EmfBuilder emf(2540, 2540);
  const uint32_t colours[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0x000000};
  for (int i = 0; i < 4; ++i) {
    emf.rec(39, {i + 1, 0, int32_t(colours[i]), 0}).rec(37, {i + 1});
    emf.rec(43, {25 * i, 0, 25 * i + 25, 100});
  }
  return emf.finish();
}

TEST_F(MetafileTest, DrawToPainterCropsToTheDestination) {
  const std::string mf = stripes();
  const uint16_t white = ColorRefToRgb565(0xFFFFFF), red = ColorRefToRgb565(0x0000FF),
                 green = ColorRefToRgb565(0x00FF00), blue = ColorRefToRgb565(0xFF0000), black = 0;
  struct Case {
    double left, right;
    uint16_t at20, at60, at90, at140, at170;
  } cases[] = {
      // No crop: the four stripes over the destination 50..150.
      {0, 0, white, red, green, black, white},
      // The middle half kept: played 200 wide from 0, shown only in 50..150.
      {0.25, 0.25, white, green, green, blue, white},
      // The right half kept: played 200 wide from -50.
      {0.5, 0, white, blue, blue, black, white},
  };
  for (const Case& c : cases) {
    auto target = std::make_unique<KrDib>();
    ASSERT_EQ(target->create(200, 100, 16), 1);
    target->fill(0xFFFFFF, -1);
    ObjDataAttr attr;
    attr.setCrop(c.left, 0, c.right, 0);
    {
      KrPainter painter;
      ASSERT_TRUE(painter.begin(target.get()));
      EXPECT_EQ(
          MetafileDrawToPainter(&painter, KrRect(50, 0, 150, 100), bytes(mf), len(mf), 11, &attr),
          1);
      EXPECT_EQ(painter.getClipRect(), KrRect(0, 0, 0, 0));  // the caller's clip is back
      painter.detachTarget();
    }
    const uint16_t want[5] = {c.at20, c.at60, c.at90, c.at140, c.at170};
    const int xs[5] = {20, 60, 90, 140, 170};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(px(target.get(), xs[i], 50), want[i]) << c.left << "/" << c.right << " x " << xs[i];
    }
  }
  // A bare-picture kind skips the plain data.
  auto target = std::make_unique<KrDib>();
  ASSERT_EQ(target->create(20, 20, 16), 1);
  KrPainter painter;
  ASSERT_TRUE(painter.begin(target.get()));
  EXPECT_EQ(MetafileDrawToPainter(&painter, KrRect(0, 0, 20, 20), bytes(mf), len(mf), 12), 0);
  KrPainter detached;
  EXPECT_EQ(MetafileDrawToPainter(&detached, KrRect(0, 0, 20, 20), bytes(mf), len(mf)), -1);
  painter.detachTarget();
}

TEST_F(MetafileTest, DrawToPainterThroughACacheImage) {
  const std::string mf = stripes();
  const uint16_t white = ColorRefToRgb565(0xFFFFFF), red = ColorRefToRgb565(0x0000FF), black = 0;
  struct Case {
    KrRect dest;
    bool noBackground, clipped;
    bool cacheKept;  // the cache still holds the picture
    uint16_t at10, at90, at150;
  } cases[] = {
      // Wholly on the target: drawn, and the cache keeps it.
      {{0, 0, 100, 100}, false, false, true, red, black, white},
      // Half off the target: drawn, the cache released.
      {{-50, 0, 50, 100}, false, false, false, ColorRefToRgb565(0xFF0000), white, white},
      // The painter's clip rectangle limits the copy back.
      {{0, 0, 100, 100}, false, true, true, white, black, white},
      // No background: the target is left for the caller, the cache keeps
      // the picture with its mask.
      {{0, 0, 100, 100}, true, false, true, white, white, white},
  };
  for (const Case& c : cases) {
    auto target = std::make_unique<KrDib>();
    ASSERT_EQ(target->create(200, 100, 16), 1);
    target->fill(0xFFFFFF, -1);
    ObjDataAttr attr;
    if (c.noBackground) attr.m_nFlagsB |= ObjDataAttr::kNoBackground;
    KrDib cache;
    {
      KrPainter painter;
      ASSERT_TRUE(painter.begin(target.get()));
      if (c.clipped) painter.intersectClipRect(50, 0, 200, 100);
      EXPECT_EQ(MetafileDrawToPainter(&painter, c.dest, bytes(mf), len(mf), 11, &attr, &cache), 1);
      painter.detachTarget();
    }
    const std::string name = std::to_string(c.dest.left) + (c.noBackground ? " nobg" : "") +
                             (c.clipped ? " clipped" : "");
    EXPECT_EQ(px(target.get(), 10, 50), c.at10) << name;
    EXPECT_EQ(px(target.get(), 90, 50), c.at90) << name;
    EXPECT_EQ(px(target.get(), 150, 50), c.at150) << name;
    EXPECT_EQ(cache.dib() != nullptr, c.cacheKept) << name;
    if (c.cacheKept) {
      EXPECT_EQ(px(&cache, 10, 50), red) << name;
      if (c.noBackground) {
        ASSERT_NE(cache.maskBits(), nullptr);
        EXPECT_EQ(cache.maskBits()[50 * 100 + 10], 255) << name;
      }
    }
  }
}

// A metafile in a compound-file stream plays on a surface of the visible
// size and comes back at the visible origin within the painter's clip; the
// stream holds it plain or zlib-compressed, after other bytes.
TEST_F(MetafileTest, DrawOleToPainterPlaysTheStreamOnASurface) {
  const std::string mf = stripes();
  std::vector<uint8_t> z(compressBound(len(mf)));
  uLongf zn = z.size();
  ASSERT_EQ(compress(z.data(), &zn, bytes(mf), len(mf)), Z_OK);
  const std::string zlib(reinterpret_cast<const char*>(z.data()), zn);
  std::vector<uint8_t> g(len(mf) + 64);
  z_stream gz{};
  ASSERT_EQ(deflateInit2(&gz, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
  gz.next_in = const_cast<Bytef*>(bytes(mf));
  gz.avail_in = len(mf);
  gz.next_out = g.data();
  gz.avail_out = static_cast<uInt>(g.size());
  ASSERT_EQ(deflate(&gz, Z_FINISH), Z_STREAM_END);
  const std::string gzip(reinterpret_cast<const char*>(g.data()), gz.total_out);
  deflateEnd(&gz);

  const uint16_t white = ColorRefToRgb565(0xFFFFFF), red = ColorRefToRgb565(0x0000FF),
                 blue = ColorRefToRgb565(0xFF0000), black = 0;
  const std::string prefix = "before the picture";
  struct Case {
    const char* what;
    std::string payload;
    KrRect dest;
    bool clipped;
    int32_t want;
    uint16_t at10, at90, at150;
  } cases[] = {
      {"plain", mf, {0, 0, 100, 100}, false, 1, red, black, white},
      {"zlib", zlib, {0, 0, 100, 100}, false, 1, red, black, white},
      {"half off the target", mf, {-50, 0, 50, 100}, false, 1, blue, white, white},
      {"clipped", mf, {0, 0, 100, 100}, true, 1, white, black, white},
      {"gzip is not an OLE form", gzip, {0, 0, 100, 100}, false, 0, white, white, white},
      {"not a metafile", std::string(200, 'j'), {0, 0, 100, 100}, false, 0, white, white, white},
      {"nothing visible", mf, {300, 0, 400, 100}, false, -1, white, white, white},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string content = prefix + c.payload;
    KrStream* stream = new KrStream("CONTENTS", static_cast<uint32_t>(content.size()));
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(stream->write(content.data(), static_cast<uint32_t>(content.size())), content.size());
    auto target = std::make_unique<KrDib>();
    ASSERT_EQ(target->create(200, 100, 16), 1);
    target->fill(0xFFFFFF, -1);
    {
      KrPainter painter;
      ASSERT_TRUE(painter.begin(target.get()));
      if (c.clipped) painter.intersectClipRect(50, 0, 200, 100);
      EXPECT_EQ(MetafileDrawOleToPainter(&painter, c.dest, stream, len(c.payload),
                                         static_cast<uint32_t>(prefix.size())),
                c.want);
      painter.detachTarget();
    }
    EXPECT_EQ(px(target.get(), 10, 50), c.at10);
    EXPECT_EQ(px(target.get(), 90, 50), c.at90);
    EXPECT_EQ(px(target.get(), 150, 50), c.at150);
    delete stream;
  }
  // No stream, no length, no target.
  KrStream empty("CONTENTS", 16);
  auto target = std::make_unique<KrDib>();
  ASSERT_EQ(target->create(20, 20, 16), 1);
  KrPainter painter;
  ASSERT_TRUE(painter.begin(target.get()));
  EXPECT_EQ(MetafileDrawOleToPainter(&painter, KrRect(0, 0, 20, 20), nullptr, 10, 0), 0);
  EXPECT_EQ(MetafileDrawOleToPainter(&painter, KrRect(0, 0, 20, 20), &empty, 0, 0), 0);
  KrPainter detached;
  EXPECT_EQ(MetafileDrawOleToPainter(&detached, KrRect(0, 0, 20, 20), &empty, 16, 0), -1);
  painter.detachTarget();
}

// A picture object's stream decoded into a painter target plays at the
// target's rectangle; a crop in the attributes still crops, nothing visible
// fails with the out-of-memory status, and the stream is left where it was.
TEST_F(MetafileTest, StreamPicturesDrawIntoTheTargetsPainter) {
  MetafileInstallImageHooks();
  const std::string mf = stripes();
  std::vector<uint8_t> z(compressBound(len(mf)));
  uLongf zn = z.size();
  ASSERT_EQ(compress(z.data(), &zn, bytes(mf), len(mf)), Z_OK);
  const std::string zlib(reinterpret_cast<const char*>(z.data()), zn);
  const uint16_t white = ColorRefToRgb565(0xFFFFFF), red = ColorRefToRgb565(0x0000FF),
                 green = ColorRefToRgb565(0x00FF00), blue = ColorRefToRgb565(0xFF0000), black = 0;
  const std::string prefix(40, 'p');
  struct Case {
    const char* what;
    std::string payload;
    KrRect dest;
    double cropLeft;
    int want;
    uint32_t status;
    uint16_t at60, at90, at140, at170;
  } cases[] = {
      {"plain", mf, {50, 0, 150, 100}, 0, 1, KrDib::kStatusOk, red, green, black, white},
      {"zlib", zlib, {50, 0, 150, 100}, 0, 1, KrDib::kStatusOk, red, green, black, white},
      {"right half kept", mf, {50, 0, 150, 100}, 0.5, 1, KrDib::kStatusOk, blue, blue, black,
       white},
      {"nothing visible", mf, {300, 0, 400, 100}, 0, 0, KrDib::kStatusNoMemory, white, white,
       white, white},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string content = prefix + c.payload;
    auto stream = std::make_unique<KrStream>("Pictures", static_cast<uint32_t>(content.size()));
    ASSERT_EQ(stream->write(content.data(), static_cast<uint32_t>(content.size())),
              content.size());
    auto canvas = std::make_unique<KrDib>();
    ASSERT_EQ(canvas->create(200, 100, 16), 1);
    canvas->fill(0xFFFFFF, -1);
    ObjDataAttr attr;
    if (c.cropLeft > 0) attr.setCrop(c.cropLeft, 0, 0, 0);
    KrDib image;
    {
      KrPainter painter;
      ASSERT_TRUE(painter.begin(canvas.get()));
      KrPictureTarget target;
      target.painter = &painter;
      target.left = c.dest.left;
      target.top = c.dest.top;
      target.right = c.dest.right;
      target.bottom = c.dest.bottom;
      EXPECT_EQ(image.decodeStream(stream.get(), len(c.payload),
                                   static_cast<int32_t>(prefix.size()), 0, 0, 100,
                                   c.cropLeft > 0 ? &attr : nullptr, &target),
                c.want);
      painter.detachTarget();
    }
    EXPECT_EQ(image.status(), c.status);
    EXPECT_EQ(image.dib(), nullptr);  // drawn, not decoded
    EXPECT_EQ(stream->tell(), prefix.size());
    const uint16_t want[4] = {c.at60, c.at90, c.at140, c.at170};
    const int xs[4] = {60, 90, 140, 170};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(px(canvas.get(), xs[i], 50), want[i]) << "x " << xs[i];
    EXPECT_EQ(px(canvas.get(), 20, 50), white);
  }
}

// Logical coordinates to painter pixels: the fixed scales of the metric
// and English modes turn y upwards (isotropic keeps it), the anisotropic
// mode goes through the window-to-viewport matrix.
TEST(MetafileMapping, ModesMapCoordinatesAndLengths) {
  MfDcState s;
  s.initWmf(nullptr, KrRect(10, 20, 210, 120));  // 200 x 100 pixels
  s.winExtX = 400, s.winExtY = 200;              // the window twice the viewport
  s.updateMapping();
  int32_t x = 0, y = 0;
  s.mapPoint(100, 50, &x, &y);
  EXPECT_EQ(x, 10 + 50);
  EXPECT_EQ(y, 20 + 25);
  EXPECT_EQ(s.mapWidth(40), 20);
  EXPECT_EQ(s.mapHeight(40), 20);
  const struct {
    int32_t mode;
    int32_t y, height;  // of y = 40 and a height of 40, at scale 1 / 2
  } fixed[] = {{2, 20 - 20, -20}, {6, 20 - 20, -20}, {7, 20 + 20, 20}};
  for (const auto& c : fixed) {
    s.mapMode = c.mode;
    s.numX = s.numY = 1, s.denX = s.denY = 2;
    s.winOrgX = s.winOrgY = 0;
    EXPECT_EQ(s.mapY(40), c.y) << c.mode;
    EXPECT_EQ(s.mapHeight(40), c.height) << c.mode;
    EXPECT_EQ(s.mapX(40), 10 + 20) << c.mode;
  }
}

TEST(MetafileArc, RadialPointsGiveCounterClockwiseDegrees) {
  struct Case {
    int32_t x, y, degrees;
  } cases[] = {
      {100, 50, 360}, {50, 0, 90}, {0, 50, 180}, {50, 100, 270}, {50, 50, 360},
      {100, 20, 30},  {0, 0, 135}, {100, 100, 315},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MfArcAngle(50, 50, c.x, c.y), c.degrees) << c.x << "," << c.y;
  }
}

TEST_F(MetafileTest, InfoFromFile) {
  const std::string mf = WmfBuilder(true, 2000, 1500, 1440).finish();
  const std::string path =
      ::testing::TempDir() + "/metafile_info-" + std::to_string(getpid()) + ".wmf";
  std::ofstream(path, std::ios::binary) << mf;
  KrFile* file = KrFileOpen(path.c_str(), "rb", 0, 0, 0);
  ASSERT_NE(file, nullptr);
  MetafileInfo info;
  EXPECT_EQ(MetafileInfoFromFile(file, static_cast<int32_t>(len(mf)), &info), 1);
  EXPECT_EQ(info.width, 133);
  EXPECT_EQ(info.height, 100);
  // A length past the file's end still measures: the headers are read
  // through the file stream and hold the whole answer.
  KrFileSeek(file, 0, 0);
  EXPECT_EQ(MetafileInfoFromFile(file, static_cast<int32_t>(len(mf)) + 10, &info), 1);
  EXPECT_EQ(info.width, 133);
  KrFileClose(file);
  EXPECT_EQ(MetafileInfoFromFile(nullptr, 10, &info), 0);
  std::remove(path.c_str());
}

// The corpus plays with the font engine loaded, so that text-only pictures
// draw too.
class MetafileCorpusTest : public FontEngineFixture {};

// Every corpus metafile renders to a non-blank picture; its truncated forms
// draw what they had.
TEST_F(MetafileCorpusTest, CorpusFilesRender) {
  const std::string dir = KrCorpusDir() + "/metafiles/";
  std::ifstream manifest(dir + "MANIFEST.tsv");
  ASSERT_TRUE(manifest.good()) << dir;
  std::string line;
  std::getline(manifest, line);
  int files = 0;
  while (std::getline(manifest, line)) {
    const std::string name = line.substr(0, line.find('\t'));
    if (name.empty()) continue;
    const std::string data = KrReadFile(dir + name);
    ASSERT_FALSE(data.empty()) << name;
    ++files;
    MetafileRenderer r;
    KrDib* image = MetafileDraw(&r, bytes(data), len(data), 0, 0);
    ASSERT_NE(image, nullptr) << name;
    EXPECT_GT(painted(image), 0) << name << " drew nothing";
    delete image;
    for (uint32_t cut : {len(data) / 2, len(data) - 1, 130u}) {
      if (cut >= len(data)) continue;
      MetafileRenderer rt;
      KrDib* part = MetafileDraw(&rt, bytes(data), cut, 200, 200);
      delete part;  // null when the header itself was cut
    }
  }
  EXPECT_GT(files, 10);
}

// Corpus files with bytes overwritten at pseudo-random places (counts,
// sizes, offsets and indexes turn hostile) still play to the end.
TEST_F(MetafileCorpusTest, DamagedCorpusFilesPlay) {
  const std::string dir = KrCorpusDir() + "/metafiles/";
  const char* names[] = {"poi-santa.wmf", "wmf2svg-fulltest.emf", "wmf2svg-fulltest.wmf",
                         "poi-SimpleEMF_windows.emf", "poi-testException2.doc-2.wmf",
                         "pillow-drawing.emf"};
  uint32_t seed = 12345;
  for (const char* name : names) {
    const std::string data = KrReadFile(dir + name);
    ASSERT_FALSE(data.empty()) << name;
    for (int round = 0; round < 12; ++round) {
      std::string damaged = data;
      for (int k = 0; k < 24; ++k) {
        seed = seed * 1103515245u + 12345u;
        const size_t at = 150 + (seed >> 8) % (damaged.size() - 150);
        seed = seed * 1103515245u + 12345u;
        damaged[at] = static_cast<char>((seed >> 16) & 1 ? 0xFF : (seed >> 20));
      }
      MetafileRenderer r;
      delete MetafileDraw(&r, bytes(damaged), len(damaged), 120, 120);
    }
  }
}

}  // namespace

// MathType's Symbol-coded faces draw the characters Symbol's codes show:
// the extension piece of a tall brace (0xEF) is a bar as tall as the em,
// where a text face's 0xEF is a small "ï".
TEST_F(MetafileTest, MathTypeSymbolFacesDrawSymbolCharacters) {
  KrSystemFontListSet(nullptr);
  FontEngineHandle* fonts = FontEngine::Get();
  ASSERT_NE(fonts, nullptr) << "no host face: are the Debian font packages installed?";
  auto inkHeight = [&](std::vector<int16_t> face) {
    std::vector<int16_t> font = {-60, 0, 0, 0, 400, 0, 0, 0, 0};
    font.insert(font.end(), face.begin(), face.end());
    const std::string mf = WmfBuilder()
                               .rec(0x0103, {8})
                               .rec(0x020B, {0, 0})
                               .rec(0x020C, {200, 200})
                               .rec(0x02FB, font)
                               .rec(0x012D, {0})
                               .rec(0x0521, {1, int16_t(0x00EF), 40, 40})
                               .finish();
    auto target = playInto(mf, 200, 200);
    int top = -1, bottom = -1;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 200; ++x) {
        if (px(target.get(), x, y) == ColorRefToRgb565(0xFFFFFF)) continue;
        if (top < 0) top = y;
        bottom = y;
      }
    }
    return top < 0 ? 0 : bottom - top + 1;
  };
  // "Euclid Symbol", "MT Symbol" and "Arial", two letters a word.
  const int euclid = inkHeight({0x7545, 0x6C63, 0x6469, 0x5320, 0x6D79, 0x6F62, 0x006C});
  const int mt = inkHeight({0x544D, 0x5320, 0x6D79, 0x6F62, 0x006C});
  const int arial = inkHeight({0x7241, 0x6169, 0x006C});
  EXPECT_GT(arial, 0);
  EXPECT_GE(euclid, 55) << "a bar the em's height";
  EXPECT_GE(mt, 55);
  EXPECT_LT(arial, 50) << "a text face's letter";
  FontEngine::Release(fonts);
  KrSystemFontListSet(nullptr);
}

namespace {

// A bare 24-bit DIB of one colour (BGR bytes), rows padded to 4 bytes.
std::vector<uint8_t> solidDib(int32_t w, int32_t h, uint8_t b, uint8_t g, uint8_t r) {
  std::vector<uint8_t> d(40, 0);
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) d[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put(0, 40, 4), put(4, static_cast<uint32_t>(w), 4), put(8, static_cast<uint32_t>(h), 4);
  put(12, 1, 2), put(14, 24, 2);
  const int32_t row = ((24 * w + 31) / 32) * 4;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < row; ++x) {
      const int32_t c = x % 3;
      d.push_back(x < 3 * w ? (c == 0 ? b : c == 1 ? g : r) : 0);
    }
  }
  return d;
}

std::vector<int16_t> asWords(const std::vector<uint8_t>& bytes) {
  std::vector<int16_t> out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    out.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
  }
  return out;
}

std::vector<int32_t> asInts(const std::vector<uint8_t>& bytes) {
  std::vector<int32_t> out;
  for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
    out.push_back(static_cast<int32_t>(bytes[i] | (bytes[i + 1] << 8) | (bytes[i + 2] << 16) |
                                       (uint32_t{bytes[i + 3]} << 24)));
  }
  return out;
}

// A 100 x 100 logical WMF: a bitmap of `dib` stretched over (10, 10)-(30, 30)
// by META_DIBSTRETCHBLT or META_STRETCHDIB, then a rectangle and a blue
// pixel at (75, 75).
std::string wmfWithBitmap(const std::vector<uint8_t>& dib, uint16_t function) {
  const int32_t w = static_cast<int32_t>(dib.size() > 8 ? dib[4] | (dib[5] << 8) : 1);
  std::vector<int16_t> p = {0x0020, 0x00CC};  // SRCCOPY
  if (function == 0x0F43) p.push_back(0);       // colour usage
  const std::vector<int16_t> rest = {static_cast<int16_t>(w), static_cast<int16_t>(w), 0, 0,
                                     20, 20, 10, 10};
  p.insert(p.end(), rest.begin(), rest.end());
  const std::vector<int16_t> bits = asWords(dib);
  p.insert(p.end(), bits.begin(), bits.end());
  return WmfBuilder()
      .rec(0x020B, {0, 0})
      .rec(0x020C, {100, 100})
      .rec(function, p)
      .rec(0x041B, {90, 90, 50, 50})
      .rec(0x041F, {0, 0x00FF, 75, 75})
      .finish();
}

// The EMF counterpart (device units 1:1 on a 100 x 100 frame played at
// 100 x 100): EMR_STRETCHDIBITS over (10, 10)-(30, 30), or EMR_BITBLT there,
// then EMR_SETPIXELV blue at (75, 75).
std::string emfWithBitmap(const std::vector<uint8_t>& dib, uint32_t type) {
  const int32_t w = static_cast<int32_t>(dib.size() > 8 ? dib[4] | (dib[5] << 8) : 1);
  const int32_t cbBits = static_cast<int32_t>(dib.size()) - 40;
  std::vector<int32_t> p;
  if (type == 81) {
    p = {0, 0, 0, 0, 10, 10, 0, 0, w, w, 80, 40, 120, cbBits, 0, 0x00CC0020, 20, 20};
  } else {  // 76: bounds, dest, rop, src, xform (6), bk colour, usage, bitmap fields
    p = {0, 0, 0, 0, 10, 10, 20, 20, 0x00CC0020, 0, 0, 0x3F800000, 0, 0, 0x3F800000, 0, 0, 0,
         0, 100, 40, 140, cbBits};
  }
  const std::vector<int32_t> bits = asInts(dib);
  p.insert(p.end(), bits.begin(), bits.end());
  return EmfBuilder(2540, 2540).rec(type, p).rec(15, {75, 75, 0x00FF0000}).finish();
}

std::vector<uint8_t> zlibOf(const std::string& data) {
  std::vector<uint8_t> z(compressBound(len(data)));
  uLongf zn = z.size();
  EXPECT_EQ(compress(z.data(), &zn, bytes(data), len(data)), Z_OK);
  z.resize(zn);
  return z;
}

std::vector<uint8_t> gzipOf(const std::string& data) {
  std::vector<uint8_t> g(compressBound(len(data)) + 64);
  z_stream s{};
  EXPECT_EQ(deflateInit2(&s, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
  s.next_in = const_cast<Bytef*>(bytes(data));
  s.avail_in = len(data);
  s.next_out = g.data();
  s.avail_out = static_cast<uInt>(g.size());
  EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
  g.resize(s.total_out);
  deflateEnd(&s);
  return g;
}

// One source of a metafile's bytes as a stream: a temporary file, zlib or
// gzip data in memory.
class StreamSource {
 public:
  enum Kind { kFile, kZlib, kGzip };
  StreamSource(Kind kind, const std::string& mf) : m_kind(kind) {
    if (kind == kFile) {
      // Tests run side by side in processes of their own: each its own file.
      m_path = ::testing::TempDir() + "/metafile_stream-" + std::to_string(getpid()) + ".bin";
      std::ofstream(m_path, std::ios::binary) << mf;
      m_file = KrFileOpen(m_path.c_str(), "rb", 0, 0, 0);
      EXPECT_NE(m_file, nullptr);
      EXPECT_EQ(m_fileStream.Open(m_file, 0, static_cast<int32_t>(len(mf))), 1);
    } else if (kind == kZlib) {
      m_data = zlibOf(mf);
      EXPECT_EQ(m_zlib.Open(m_data.data(), 0, static_cast<int32_t>(m_data.size()), 1), 1);
    } else {
      m_data = gzipOf(mf);
      EXPECT_EQ(m_gzip.OpenMemory(m_data.data(), 0, static_cast<int32_t>(m_data.size())), 1);
    }
  }
  ~StreamSource() {
    if (m_file != nullptr) KrFileClose(m_file);
    if (!m_path.empty()) std::remove(m_path.c_str());
  }
  ImageStream* stream() {
    return m_kind == kFile ? static_cast<ImageStream*>(&m_fileStream)
           : m_kind == kZlib ? static_cast<ImageStream*>(&m_zlib)
                             : static_cast<ImageStream*>(&m_gzip);
  }

 private:
  Kind m_kind;
  std::string m_path;
  KrFile* m_file = nullptr;
  std::vector<uint8_t> m_data;
  ImageFileStream m_fileStream;
  ImageMemInflateStream m_zlib;
  GzInputStream m_gzip;
};

// Red within the decoder's dither (one step of the 6-bit green).
bool isRed(uint16_t p) { return (p >> 11) == 31 && ((p >> 5) & 63) <= 1 && (p & 31) == 0; }

bool samePixels(KrDib* a, KrDib* b) {
  int32_t aw = 0, ah = 0, bw = 0, bh = 0;
  a->size(&aw, &ah);
  b->size(&bw, &bh);
  if (aw != bw || ah != bh) return false;
  return std::memcmp(a->bits(), b->bits(), static_cast<size_t>(aw) * ah * 2) == 0;
}

}  // namespace

// A WMF and an EMF played from a file, a zlib stream and a gzip stream draw
// exactly what they draw from memory, and render to the same image.
TEST_F(MetafileTest, StreamSourcesDrawWhatMemoryDraws) {
  const std::vector<uint8_t> dib = solidDib(4, 4, 0, 0, 255);
  const std::string pictures[] = {wmfWithBitmap(dib, 0x0B41), wmfWithBitmap(dib, 0x0F43),
                                  emfWithBitmap(dib, 81), emfWithBitmap(dib, 76)};
  for (const std::string& mf : pictures) {
    auto fromMemory = playInto(mf, 100, 100);
    ASSERT_TRUE(isRed(px(fromMemory.get(), 20, 20))) << "the bitmap is drawn";
    ASSERT_EQ(px(fromMemory.get(), 75, 75), ColorRefToRgb565(0xFF0000));
    MetafileRenderer plain;
    std::unique_ptr<KrDib> rendered(MetafileDraw(&plain, bytes(mf), len(mf), 100, 100));
    ASSERT_NE(rendered, nullptr);
    for (auto kind : {StreamSource::kFile, StreamSource::kZlib, StreamSource::kGzip}) {
      SCOPED_TRACE(testing::Message() << "picture " << (&mf - pictures) << " source " << kind);
      {
        StreamSource source(kind, mf);
        auto target = std::make_unique<KrDib>();
        ASSERT_EQ(target->create(100, 100, 16), 1);
        target->fill(0xFFFFFF, -1);
        MetafileRenderer r;
        {
          KrPainter painter;
          ASSERT_TRUE(painter.begin(target.get()));
          EXPECT_EQ(MetafilePlay(&r, &painter, KrRect(0, 0, 100, 100), source.stream()), 1);
          painter.detachTarget();
        }
        EXPECT_TRUE(samePixels(target.get(), fromMemory.get()));
        EXPECT_GT(r.m_nRecordCap, 0u) << "records were read into the record buffer";
        EXPECT_EQ(r.m_pStream, nullptr) << "unbound after the call";
      }
      {
        StreamSource source(kind, mf);
        MetafileRenderer r;
        MetafileInfo info, expected;
        ASSERT_EQ(MetafileGetInfo(&r, bytes(mf), len(mf), &expected, 0), 1);
        ASSERT_EQ(MetafileGetInfo(&r, source.stream(), &info, 0), 1);
        EXPECT_EQ(info.kind, expected.kind);
        EXPECT_EQ(info.width, expected.width);
        EXPECT_EQ(info.height, expected.height);
        EXPECT_EQ(info.sizeFromPicture, expected.sizeFromPicture);
      }
      {
        StreamSource source(kind, mf);
        MetafileRenderer r;
        std::unique_ptr<KrDib> image(MetafileDraw(&r, source.stream(), 100, 100));
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(samePixels(image.get(), rendered.get()));
      }
    }
  }
}

// When the record buffer for a large bitmap record cannot be had, the
// record is drawn from the stream through a stub and the next record follows
// exactly; a stub whose bitmap does not decode is skipped in a WMF and ends
// an EMF.
TEST_F(MetafileTest, BitmapRecordsWithoutMemoryPlayFromTheStream) {
  const std::vector<uint8_t> big = solidDib(200, 200, 0, 0, 255);  // 120 KB of rows
  std::vector<uint8_t> broken = big;
  broken[14] = 7;  // no such bit count
  struct Case {
    std::string mf;
    bool bitmap, next;
  } cases[] = {
      {wmfWithBitmap(big, 0x0B41), true, true},  {wmfWithBitmap(big, 0x0F43), true, true},
      {emfWithBitmap(big, 81), true, true},      {emfWithBitmap(big, 76), true, true},
      {wmfWithBitmap(broken, 0x0B41), false, true}, {wmfWithBitmap(broken, 0x0F43), false, true},
      {emfWithBitmap(broken, 81), false, false},
  };
  KrEngineContext* ctx = KrGetContext();
  void* held = KrMalloc(16);
  const int32_t savedLimit = ctx->m_pHeap->limit;
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    for (auto kind : {StreamSource::kFile, StreamSource::kZlib}) {
      SCOPED_TRACE(kind);
      StreamSource source(kind, c.mf);
      auto target = std::make_unique<KrDib>();
      ASSERT_EQ(target->create(100, 100, 16), 1);
      target->fill(0xFFFFFF, -1);
      MetafileRenderer r;
      {
        KrPainter painter;
        ASSERT_TRUE(painter.begin(target.get()));
        // Room for the small records, a 20 x 20 decode and the painter's
        // buffers, not for the bitmap record itself.
        ctx->m_pHeap->limit = static_cast<int32_t>(ctx->m_pHeap->inUse) + 110000;
        ctx->m_status.nStatus = 1;
        EXPECT_EQ(MetafilePlay(&r, &painter, KrRect(0, 0, 100, 100), source.stream()), 1);
        ctx->m_pHeap->limit = savedLimit;
        painter.detachTarget();
      }
      // One decode for a bitmap that decodes; six (100, 67, 45, 30, 20 and
      // 13 percent) for one that never does.
      EXPECT_EQ(r.m_nStreamDecodes, c.bitmap ? 1u : 6u) << "drawn from the stream";
      EXPECT_EQ(isRed(px(target.get(), 20, 20)), c.bitmap);
      EXPECT_EQ(px(target.get(), 75, 75) == ColorRefToRgb565(0xFF0000), c.next);
    }
  }
  ctx->m_pHeap->limit = savedLimit;
  KrFree(held);
  ctx->m_status.nStatus = 1;
}

// Without the memory for any record the stub cannot take, playback ends
// with the engine error word -1 and keeps what it drew.
TEST_F(MetafileTest, OtherRecordsWithoutMemoryEndThePlayback) {
  std::vector<int16_t> poly = {30000};  // 120 KB of points
  for (int i = 0; i < 30000; ++i) poly.push_back(10), poly.push_back(static_cast<int16_t>(i % 90));
  const std::string mf = WmfBuilder()
                             .rec(0x020B, {0, 0})
                             .rec(0x020C, {100, 100})
                             .rec(0x041F, {0, 0x00FF, 5, 5})
                             .rec(0x0325, poly)
                             .rec(0x041F, {0, 0x00FF, 75, 75})
                             .finish();
  KrEngineContext* ctx = KrGetContext();
  void* held = KrMalloc(16);
  const int32_t savedLimit = ctx->m_pHeap->limit;
  StreamSource source(StreamSource::kFile, mf);
  auto target = std::make_unique<KrDib>();
  ASSERT_EQ(target->create(100, 100, 16), 1);
  target->fill(0xFFFFFF, -1);
  MetafileRenderer r;
  int8_t played = 0;
  {
    KrPainter painter;
    ASSERT_TRUE(painter.begin(target.get()));
    ctx->m_pHeap->limit = static_cast<int32_t>(ctx->m_pHeap->inUse) + 110000;
    ctx->m_status.nStatus = 1;
    played = MetafilePlay(&r, &painter, KrRect(0, 0, 100, 100), source.stream());
    ctx->m_pHeap->limit = savedLimit;
    painter.detachTarget();
  }
  EXPECT_EQ(played, 1);
  EXPECT_EQ(ctx->m_status.nStatus, -1);
  EXPECT_EQ(px(target.get(), 5, 5), ColorRefToRgb565(0xFF0000));
  EXPECT_EQ(px(target.get(), 75, 75), ColorRefToRgb565(0xFFFFFF));
  KrFree(held);
  ctx->m_status.nStatus = 1;
}

// Compressed metafiles play through an inflating stream, record by record:
// a zlib EMF of 2.4 MB draws in memory that could not hold it inflated, and
// a gzip one draws through the third attempt.
TEST_F(MetafileTest, CompressedMetafilesPlayWithoutInflatingWhole) {
  EmfBuilder b(2540, 2540, 8, 200002);
  for (int i = 0; i < 200000; ++i) b.rec(18, {1});  // EMR_SETBKMODE
  const std::string mf = b.rec(15, {75, 75, 0x00FF0000}).finish();
  ASSERT_GT(len(mf), 2000000u);
  KrEngineContext* ctx = KrGetContext();
  void* held = KrMalloc(16);
  const int32_t savedLimit = ctx->m_pHeap->limit;
  for (const auto& data : {zlibOf(mf), gzipOf(mf)}) {
    auto target = std::make_unique<KrDib>();
    ASSERT_EQ(target->create(100, 100, 16), 1);
    target->fill(0xFFFFFF, -1);
    {
      KrPainter painter;
      ASSERT_TRUE(painter.begin(target.get()));
      ctx->m_pHeap->limit = static_cast<int32_t>(ctx->m_pHeap->inUse) + 900000;
      EXPECT_EQ(MetafileDrawToPainter(&painter, KrRect(0, 0, 100, 100), data.data(),
                                      static_cast<uint32_t>(data.size()), 11),
                1);
      ctx->m_pHeap->limit = savedLimit;
      painter.detachTarget();
    }
    EXPECT_EQ(px(target.get(), 75, 75), ColorRefToRgb565(0xFF0000));
  }
  KrFree(held);
  ctx->m_status.nStatus = 1;
}
