// The font measurer remembers the engine's advances: every remembered answer
// must be the one a fresh measurement gives, for every kind of request, in
// any order, through a full face-name table and a change of the engine's
// faces.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/text/KrCodePage.h"
#include "common/text/KrString.h"
#include "font/KrFontContext.h"
#include "graphics/painter/KrPainter.h"
#include "kwp/layout/KwpCharMeasurer.h"
#include "kwp/layout/KwpFieldText.h"
#include "tests/font/FontTestFixture.h"

namespace {

using KwpFontMeasurerTest = FontEngineFixture;

std::vector<uint16_t> Name(const std::string& utf8) {
  uint16_t units[64] = {};
  const int32_t n = KrMultiByteToWideChar(kKrCodePageUtf8, utf8.c_str(), -1, units, 63);
  std::vector<uint16_t> name(units, units + (n > 0 ? n : 0));
  if (name.empty() || name.back() != 0) name.push_back(0);
  return name;
}

struct Requests {
  std::vector<std::vector<uint16_t>> faces;
  std::vector<KwpGlyphRequest> all;
};

Requests Table() {
  Requests t;
  for (const char* face : {"Times New Roman", "Arial", "Wingdings 2", "Symbol", "MS PMincho",
                           "Courier New", "Webdings"}) {
    t.faces.push_back(Name(face));
  }
  // Only codes some face draws: the advance of a missing glyph depends on
  // which face earlier lookups under the same name left remembered in the
  // engine, so two fresh measurements of it may already differ.
  const uint16_t codes[] = {'A',    'W',    'i',    ' ',    '#',    0x00E9, 0x2030,
                            0x05D0, 0x0628, 0x0E01, 0x4E2D, 0xAC00, 0xFF01};
  for (size_t f = 0; f <= t.faces.size(); ++f) {
    const uint16_t* face = f == t.faces.size() ? nullptr : t.faces[f].data();
    for (uint16_t code : codes) {
      for (int32_t size : {200, 740}) {
        for (int32_t style = 0; style < 4; ++style) {
          for (int32_t scale : {0, 150}) {
            t.all.push_back({code, size, face, style & 1, (style >> 1) & 1, scale});
          }
        }
      }
    }
  }
  return t;
}

std::string Describe(const KwpGlyphRequest& r) {
  return "U+" + std::to_string(r.code) + " size " + std::to_string(r.size) + " bold " +
         std::to_string(r.bold) + " italic " + std::to_string(r.italic) + " scale " +
         std::to_string(r.scale);
}

TEST_F(KwpFontMeasurerTest, RememberedAdvancesAreTheMeasuredOnes) {
  ASSERT_NE(KrFontContext::faceSetSerial(), 0u);
  KwpFontMeasurer m;
  const Requests t = Table();
  // Forwards (each asked twice: once measured, once remembered), then
  // backwards, all against a fresh measurement.
  for (const KwpGlyphRequest& r : t.all) {
    const int32_t fresh = KwpFontMeasurer::measure(r);
    EXPECT_EQ(m.advance(r), fresh) << Describe(r);
    EXPECT_EQ(m.advance(r), fresh) << Describe(r);
  }
  for (auto r = t.all.rbegin(); r != t.all.rend(); ++r) {
    EXPECT_EQ(m.advance(*r), KwpFontMeasurer::measure(*r)) << Describe(*r);
  }
}

// More names than the table holds, between requests in a name kept before.
TEST_F(KwpFontMeasurerTest, AFullTableOfNamesForgetsAndStillAnswersRight) {
  KwpFontMeasurer m;
  const std::vector<uint16_t> arial = Name("Arial");
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 40; ++i) {
      const std::vector<uint16_t> face = Name("Face " + std::to_string(i));
      const KwpGlyphRequest named{static_cast<uint16_t>('a' + i % 26), 240, face.data(), 0, 0, 0};
      const KwpGlyphRequest kept{'M', 240, arial.data(), i % 2, 0, 0};
      EXPECT_EQ(m.advance(named), KwpFontMeasurer::measure(named)) << i;
      EXPECT_EQ(m.advance(kept), KwpFontMeasurer::measure(kept)) << i;
    }
  }
  // A name of more than 32 units is taken as its first 32, like the context.
  std::vector<uint16_t> longName(40, 'x');
  longName.push_back(0);
  const KwpGlyphRequest cut{'x', 240, longName.data(), 0, 0, 0};
  EXPECT_EQ(m.advance(cut), KwpFontMeasurer::measure(cut));
}

// Adding a face gives the engine a new serial, so nothing remembered from
// the old face set answers.
TEST_F(KwpFontMeasurerTest, AddingAFaceChangesTheFaceSetSerial) {
  const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  struct stat st {};
  if (stat(path, &st) != 0) GTEST_SKIP() << path << " is not installed";
  const uint32_t before = KrFontContext::faceSetSerial();
  KwpFontMeasurer m;
  const KwpGlyphRequest r{'g', 240, nullptr, 0, 0, 0};
  EXPECT_EQ(m.advance(r), KwpFontMeasurer::measure(r));
  ASSERT_GE(e->AddFaceFile(path), 0);
  EXPECT_NE(KrFontContext::faceSetSerial(), before);
  EXPECT_EQ(m.advance(r), KwpFontMeasurer::measure(r));
}

// Kana and the full-width forms advance a full em in the layout's twips at
// every size, as the ideographs beside them do: measured through the face's
// whole pixels, a kana at 10 pt took 195 twips, and a line of kana in a
// table cell held a character more than is drawn there.
TEST_F(KwpFontMeasurerTest, FullWidthFormsAdvanceTheirWholeEm) {
  std::vector<uint16_t> face = Name("MS Mincho");
  for (int32_t size : {200, 210, 230, 250}) {
    for (int32_t scale : {0, 150}) {
      for (uint16_t code : {uint16_t{0x3042}, uint16_t{0x30A2}, uint16_t{0xFF21}, uint16_t{0x3001}}) {
        const KwpGlyphRequest r{code, size, face.data(), 0, 0, scale};
        EXPECT_EQ(KwpFontMeasurer::measure(r), scale == 0 ? size : size * scale / 100)
            << Describe(r);
      }
    }
  }
}

// A caption wider than its rectangle is scaled down with fit until it fits
// both the width and the height; without fit it keeps its screen size.
class CaptionPainter : public KrPainter {
 public:
  int32_t size = 0, x = 0, y = 0;
  int32_t drawText(const KrString*, int32_t px, int32_t py, int32_t) override {
    size = m_pFont != nullptr ? m_pFont->size : 0;
    x = px;
    y = py;
    return 1;
  }
};

TEST_F(KwpFontMeasurerTest, ACaptionTooWideForItsRectangleIsScaledToFitWhenAsked) {
  const std::u16string text = u"WWWWWWWWWWWW";
  const auto* units = reinterpret_cast<const uint16_t*>(text.c_str());
  const int32_t n = static_cast<int32_t>(text.size());
  const KrRect rect(10, 10, 110, 40);  // 100 x 30 pixels
  const int32_t screen = 240 * 96 * 10000 / 14400000;  // 12 pt at 96 dpi
  CaptionPainter kept;
  ASSERT_EQ(KwpLayout::drawTextInRect(&kept, nullptr, units, n, nullptr, 0, 0, false, &rect, false), 1);
  EXPECT_EQ(kept.size, screen);
  KrFontContext measure;
  measure.setSize(screen, 1);
  const KrString caption(reinterpret_cast<const KrChar*>(units), static_cast<uint32_t>(n));
  ASSERT_GT(measure.textWidth(&caption), 100) << "the caption must be too wide to begin with";
  CaptionPainter fitted;
  ASSERT_EQ(KwpLayout::drawTextInRect(&fitted, nullptr, units, n, nullptr, 0, 0, false, &rect, true), 1);
  ASSERT_GT(fitted.size, 0);
  EXPECT_LT(fitted.size, screen);
  KrFontContext after;
  after.setSize(fitted.size, 1);
  EXPECT_LE(after.textWidth(&caption), 100 + 2);
  EXPECT_LE(after.ascent(), 30 + 1);
}

}  // namespace

