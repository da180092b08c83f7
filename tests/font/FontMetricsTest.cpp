// Sizes, units, reference widths and metrics.
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include "font/FontReferenceWidthTables.h"
#include "tests/font/FontTestFixture.h"

namespace {

using FontMetricsTest = FontEngineFixture;

TEST(FontReferenceTablesTest, SampleRowsArePinned) {
  struct Row {
    int code;
    bool bold;
    int16_t widths[6];  // space, A, a, W, i, 0
  } rows[] = {{3, false, {50, 144, 89, 187, 56, 100}},
              {4, false, {58, 133, 111, 189, 44, 111}},
              {5, false, {70, 137, 120, 198, 55, 127}}};
  const char chars[] = {' ', 'A', 'a', 'W', 'i', '0'};
  for (const Row& r : rows) {
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(kFontProportionalWidths[r.code - 1][chars[k] - 32], r.widths[k])
          << r.code << " '" << chars[k] << "'";
    }
  }
  for (int code = 1; code <= 66; ++code) {
    EXPECT_EQ(kFontProportionalWidths[code - 1][96], 200);
    EXPECT_EQ(kFontProportionalWidths[code - 1][97], 200);
    EXPECT_EQ(kFontProportionalBoldWidths[code - 1][97], 200);
  }
  const int16_t bold3[] = {50, 144, 100, 200};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(kFontProportionalBoldWidths[2][chars[k] - 32], bold3[k]);
}

// Arial Narrow is Arial drawn at 82 % of its width; its row measured as a
// condensed face of wider proportions came out as wide as Arial itself, so
// that narrow text was spread over the width of the regular face.
TEST(FontReferenceTablesTest, ArialNarrowMeasuresAtItsOwnWidth) {
  constexpr int kArial = 4, kArialNarrow = 27;
  for (const bool bold : {false, true}) {
    const int16_t(*table)[98] = bold ? kFontProportionalBoldWidths : kFontProportionalWidths;
    for (const char c : {'A', 'a', 'W', 'i', 'n', '0', 'm'}) {
      const int arial = table[kArial - 1][c - 32], narrow = table[kArialNarrow - 1][c - 32];
      EXPECT_NEAR(narrow, arial * 0.82, 3.0) << (bold ? "bold '" : "'") << c << "'";
    }
  }
}

TEST_F(FontMetricsTest, Setters) {
  e->SetScale(0);
  EXPECT_EQ(e->scalePercent, 100);
  e->SetRotation(90);
  EXPECT_EQ(e->rotation, 270);
  e->SetRotation(0);
  EXPECT_EQ(e->rotation, 0);
  e->SetColor(0x11, 0x22, 0x33);
  EXPECT_EQ(e->textColor, 0x332211u);
  e->SetRenderFlag(2);
  EXPECT_EQ(e->renderFlag, 0);
}

TEST_F(FontMetricsTest, ReferenceWidths) {
  e->SetSize(200);
  struct Case {
    const char* face;
    int bold;
    int scale;
    uint32_t c;
    int32_t width;
  } cases[] = {
      {"Times New Roman", 0, 100, 'a', 89},
      {"Times New Roman", 0, 150, 'a', 133},
      {"Times New Roman", 0, 100, 'W', 187},
      {"Times New Roman", 1, 100, 'a', 100},
      {"Arial", 0, 100, ' ', 58},
      {"Verdana", 0, 100, '0', 127},
      {"Times New Roman", 0, 100, 0x4E2D, 200},
      {"Arial", 0, 100, 0xAC00, 200},
      {"Courier New", 0, 100, 'A', 120},
      {"Courier New", 0, 100, 0x4E2D, 200},
      {"SimSun", 0, 100, 'A', 99},
      {"SimSun", 0, 100, 0xAC00, 199},
  };
  for (const Case& c : cases) {
    setFace(c.face);
    e->SetBold(c.bold);
    e->SetScale(c.scale);
    EXPECT_EQ(e->ReferenceWidth(c.c, false), c.width) << c.face << " U+" << std::hex << c.c;
  }
  e->SetScale(100);
  EXPECT_GT(e->defaultWidths['W' - 32], e->defaultWidths['i' - 32]);
}

TEST_F(FontMetricsTest, UnclassifiedNamesMeasureWithTheFaceThatDrawsThem) {
  e->SetSize(200);
  auto faceOf = [&](const char* family, int32_t style) {
    for (int32_t i = 0; i < e->faceCount; ++i) {
      const char* name = e->FaceFamilyName(i);
      if (name != nullptr && std::strcmp(name, family) == 0 && e->FaceStyle(i) == style) return i;
    }
    return -1;
  };
  const int32_t serif = faceOf("DejaVu Serif", 0);
  const int32_t sans = faceOf("DejaVu Sans", 0);
  const int32_t sansBold = faceOf("DejaVu Sans", 1);
  ASSERT_GE(serif, 0);
  ASSERT_GE(sans, 0);
  ASSERT_GE(sansBold, 0);
  ASSERT_EQ(sans, e->firstHostFace);
  struct Case {
    const char* face;
    int bold;
    uint32_t c;
    int32_t widthFace;  // -1: the default face's table
  } cases[] = {
      // Installed: the family's own advances (not the default face's).
      {"DejaVu Serif", 0, 'W', serif},
      {"DejaVu Serif", 0, 'i', serif},
      // Not installed, named in Latin letters: the face the fallback draws
      // it with, of the run's style; before, the Korean default face's
      // narrow Latin advances, to which a wider glyph was squeezed.
      {"Rockwell", 0, 'l', sans},
      {"Rockwell", 0, 'W', sans},
      {"Univers", 1, 'W', sansBold},
      // Han still takes its table width, a name in other letters the
      // default face that draws it.
      {"Rockwell", 0, 0x4E2D, -1},
      {"\xEC\x97\x86\xEB\x8A\x94\xEA\xB8\x80\xEA\xBC\xB4", 0, 'W', -1},
  };
  for (const Case& c : cases) {
    setFace(c.face);
    e->SetBold(c.bold);
    const int32_t expected =
        c.widthFace >= 0 ? e->OwnWidth200(c.widthFace, c.c)
        : c.c >= 0x80    ? 200
                         : (c.bold ? e->defaultBoldWidths : e->defaultWidths)[c.c - 32];
    EXPECT_EQ(e->ReferenceWidth(c.c, false), expected) << c.face << " U+" << std::hex << c.c;
    // Drawn at that width: the glyph is not fitted.
    int32_t index = -1;
    e->FaceForChar(c.c, &index, nullptr);
    if (c.widthFace >= 0) {
      EXPECT_EQ(index, c.widthFace) << c.face;
      EXPECT_EQ(e->DrawnReferenceWidth(c.c, index), expected) << c.face;
    }
  }
  e->SetBold(0);
  EXPECT_LT(e->defaultWidths['l' - 32], (setFace("Rockwell"), e->ReferenceWidth('l', false)));
}

// A document naming DejaVu Sans was laid out with DejaVu Sans's advances,
// and its glyphs are drawn at them; it measured with the widths of
// Verdana, whose look-alike it is (the space 70 for 64, "a" 120 for 123):
// lines were measured wider than they were drawn. Verdana itself keeps
// its family's widths.
TEST_F(FontMetricsTest, ALookAlikeStandInNamedItselfMeasuresWithItsOwnAdvances) {
  e->SetSize(200);
  const char chars[] = {' ', 'a', 'A', 'W', 'i', '0', 'm'};
  setFace("DejaVu Sans");
  for (char c : chars) {
    int32_t index = -1;
    ASSERT_NE(e->FaceForChar(static_cast<uint8_t>(c), &index, nullptr), nullptr);
    EXPECT_EQ(e->ReferenceWidth(static_cast<uint8_t>(c), false), e->OwnWidth200(index, static_cast<uint8_t>(c)))
        << "'" << c << "'";
    EXPECT_EQ(e->DrawnReferenceWidth(static_cast<uint8_t>(c), index),
              e->ReferenceWidth(static_cast<uint8_t>(c), false))
        << "'" << c << "'";
  }
  setFace("Verdana");
  EXPECT_EQ(e->ReferenceWidth(' ', false), 70);
  EXPECT_EQ(e->ReferenceWidth('a', false), 120);
}

// A line's measure is the sum of its characters' reference widths; the
// drawn face's own advances are what the text takes on the page. At 200
// units (widths in 1/200 em, nothing truncated) the two agree for the
// families whose faces are drawn at their own advances. DejaVu Sans
// measured 0.9 % wider than drawn (as Verdana).
TEST_F(FontMetricsTest, AMeasuredLineIsAsWideAsTheFaceDrawingIt) {
  const char* text = "The quick brown fox jumps over the lazy dog; 0123456789 (VAWfil).";
  struct Case {
    const char* name;
    const char* file;  // the face drawing it
  } cases[] = {
      {"Calibri", "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf"},
      {"Carlito", "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf"},
      {"Cambria", "/usr/share/fonts/truetype/crosextra/Caladea-Regular.ttf"},
      {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
  };
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  e->SetSize(200);
  for (const Case& c : cases) {
    setFace(c.name);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(lib, c.file, 0, &face), 0) << c.file;
    double drawn = 0;
    int64_t measured = 0;
    for (const char* p = text; *p != 0; ++p) {
      FT_Fixed advance = 0;
      ASSERT_EQ(FT_Get_Advance(face, FT_Get_Char_Index(face, static_cast<uint8_t>(*p)), FT_LOAD_NO_SCALE,
                               &advance),
                0);
      drawn += static_cast<double>(advance) * 200 / face->units_per_EM;
      measured += e->ReferenceWidth(static_cast<uint8_t>(*p), false);
    }
    EXPECT_NEAR(static_cast<double>(measured) / drawn, 1.0, 0.001) << c.name;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
}

TEST_F(FontMetricsTest, FixedFractionMetrics) {
  e->SetSize(20);
  EXPECT_EQ(e->CellHeight(), 20);
  EXPECT_EQ(e->Ascent(), 17);
  EXPECT_EQ(e->Descent(), 3);
  e->SetSize(100);
  EXPECT_EQ(e->CellHeight(), 100);
  EXPECT_EQ(e->Ascent(), 86);
  EXPECT_EQ(e->Descent(), 15);
}

TEST_F(FontMetricsTest, UnitModes) {
  struct Case {
    int mode;
    int32_t v;
    int32_t xDev, xLog, yDev, yLog;
  } cases[] = {{0, 1440, 1440, 1440, 1440, 1440},
               {1, 1440, 72, 21600, 96, 28800},
               {2, 1440, 96, 21600, 96, 21600},
               {7, 1440, 1440, 1440, 1440, 1440}};
  for (const Case& c : cases) {
    e->SetDeviceScale(c.mode, 10000, 96, 96);
    EXPECT_EQ(e->ConvertX(c.v, true), c.xDev) << c.mode;
    EXPECT_EQ(e->ConvertX(c.v, false), c.xLog) << c.mode;
    EXPECT_EQ(e->ConvertY(c.v, true), c.yDev) << c.mode;
    EXPECT_EQ(e->ConvertY(c.v, false), c.yLog) << c.mode;
  }
  e->SetDeviceScale(2, 10000, 96, 96);
  e->SetSize(240);  // 12 pt in twips
  EXPECT_EQ(e->pixelHeight, 16);
  e->SetDeviceScale(0, 10000, 96, 96);
}

// Widths of characters without reference widths are the rendered glyph's
// extent, as FreeType itself reports it for the same face and size (kana
// and the full-width forms take a full em instead: FontGlyphTest).
TEST_F(FontMetricsTest, AdvancesMatchFreeType) {
  struct Case {
    const char* face;
    const char* file;
    uint32_t c;
  } cases[] = {
      {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0x05D0},
      {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0x0416},
      {"Loma", "/usr/share/fonts/opentype/tlwg/Loma.otf", 0x0E01},
      {"Amiri", "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf", 0x0628},
      {"WenQuanYi Micro Hei", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0x3105},
  };
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  for (int px : {12, 48}) {
    e->SetSize(px);
    for (const Case& c : cases) {
      setFace(c.face);
      FT_Face ref = nullptr;
      ASSERT_EQ(FT_New_Face(lib, c.file, 0, &ref), 0) << c.file;
      FT_Set_Pixel_Sizes(ref, px, px);
      ASSERT_EQ(FT_Load_Char(ref, c.c, FT_LOAD_RENDER | FT_LOAD_NO_HINTING), 0);
      const int32_t expected =
          static_cast<int32_t>(ref->glyph->bitmap.width) + ref->glyph->bitmap_left;
      EXPECT_EQ(e->CharWidth(c.c), expected) << c.face << " " << px;
      // Measured again from the cache: the same.
      EXPECT_EQ(e->CharWidth(c.c), expected) << c.face << " " << px;
      FT_Done_Face(ref);
    }
  }
  FT_Done_FreeType(lib);
}

TEST_F(FontMetricsTest, NarrowCharactersNeverStretchBeyondTheRatioOfA) {
  e->SetSize(200);
  setFace("Times New Roman");
  e->builtinIndex = -1;  // measure against the default face
  const double cap =
      static_cast<double>(e->ReferenceWidth('a', false)) / e->ReferenceWidth('a', true);
  EXPECT_LE(e->FitWidth('i', 10, 100), cap + 1e-9);
  EXPECT_DOUBLE_EQ(e->FitWidth('W', 100, 120), 1.2);
  e->SetBold(1);
  e->zoom = 9000;
  EXPECT_DOUBLE_EQ(e->FitWidth('W', 100, 120), 1.2 * 0.9);
  e->zoom = 10000;
  e->fixedPitchDefault = 1;
  EXPECT_DOUBLE_EQ(e->FitWidth('W', 100, 120), 1.2);  // the answer, but no stretch applied
  e->fixedPitchDefault = 0;
  e->SetBold(0);
  e->SetTransformAll(nullptr, nullptr);
}

}  // namespace
