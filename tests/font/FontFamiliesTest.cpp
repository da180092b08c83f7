// The faces a document's family names draw with: the installed list (from
// fontconfig) and a fixed list, the metric-compatible stand-ins, the bold
// and italic faces of a family, and the fallback by script.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/arrays/KrArray.h"
#include "common/context/KrHeap.h"
#include "common/text/KrString.h"
#include "font/FontFreeType_p.h"
#include "tests/font/FontTestFixture.h"

namespace {

std::string Joined(int32_t (*list)(char*, int32_t, int32_t)) {
  static char slots[100][1024];
  const int32_t n = list(&slots[0][0], 100, 1024);
  std::string joined;
  for (int32_t i = 0; i < n; ++i) joined += (i ? ":" : "") + std::string(slots[i]);
  return joined;
}

int StyleOf(FT_Face f) {
  return (FontEngine::IsBoldFace(f) ? 1 : 0) | (FontEngine::IsItalicFace(f) ? 2 : 0);
}

// An engine over the installed list (fontconfig's) or the fixed paths.
class FontFamiliesTest : public FontEngineFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    KrSystemFontListSet(
        Joined(GetParam() ? KrSystemFontListInstalled : KrSystemFontListFixed).c_str());
    m_handle = FontEngine::Get();
    ASSERT_NE(m_handle, nullptr);
    e = m_handle->engine;
  }
  bool installed() const { return GetParam(); }

  // The face c draws with under the current name and style.
  FT_Face faceFor(uint32_t c, int32_t* index = nullptr, int32_t* found = nullptr) {
    int32_t i = 0, f = 0;
    FT_Face face = e->FaceForChar(c, &i, &f);
    if (index != nullptr) *index = i;
    if (found != nullptr) *found = f;
    return face;
  }
  void style(int s) {
    e->SetBold(s & 1);
    e->SetItalic((s & 2) >> 1);
  }
};

TEST_P(FontFamiliesTest, DocumentFamiliesDrawWithTheirStandIns) {
  if (!installed()) GTEST_SKIP() << "the fixed list holds no stand-in families";
  struct Case {
    const char* name;
    uint32_t c;
    const char* family;  // null: the compiled-in substitute draws
    bool everyStyle;     // the family has all four styles
  } cases[] = {
      {"Calibri", 'A', "Carlito", true},
      {"Cambria", 'A', "Caladea", true},
      {"Helvetica", 'A', "Liberation Sans", true},
      {"Times", 'A', "Liberation Serif", true},
      {"Courier", 'A', "Liberation Mono", true},
      {"CALIBRI", 'g', "Carlito", true},
      {"Consolas", 'A', "DejaVu Sans Mono", true},
      {"Lucida Console", 'A', "DejaVu Sans Mono", true},
      {"SimSun", 0x4E2D, "Noto Serif CJK JP", false},
      {"\xE5\xAE\x8B\xE4\xBD\x93", 0x4E2D, "Noto Serif CJK JP", false},
      {"SimHei", 0x4E2D, "Noto Sans CJK JP", false},
      {"MS Mincho", 0x3042, "Noto Serif CJK JP", false},
      {"MS Gothic", 0x30AB, "Noto Sans CJK JP", false},
      {"Microsoft YaHei", 0x4E2D, "Noto Sans CJK JP", false},
      {"\xEA\xB5\xB4\xEB\xA6\xBC", 0xAC00, "NanumGothic", false},
      {"Malgun Gothic", 0xAC00, "NanumGothic", false},
      {"\xEB\xB0\x94\xED\x83\x95", 0xAC00, "NanumMyeongjo", false},
      {"\xEB\xB0\x94\xED\x83\x95\xEC\xB2\xB4", 'A', "NanumGothicCoding", false},
      // The Korean word processor's older families.
      {"\xED\x95\x9C\xEC\x96\x91\xEC\x8B\xA0\xEB\xAA\x85\xEC\xA1\xB0", 0xAC00, "NanumMyeongjo",
       false},  // 한양신명조
      {"\xED\x95\x9C\xEC\x96\x91\xEC\xA4\x91\xEA\xB3\xA0\xEB\x94\x95", 0xAC00, "NanumGothic",
       false},                                                                  // 한양중고딕
      {"HY\xEC\x8B\xA0\xEB\xAA\x85\xEC\xA1\xB0", 'A', "NanumMyeongjo", false},  // HY신명조
  };
  for (const Case& c : cases) {
    setFace(c.name);
    for (int s = 0; s < 4; ++s) {
      style(s);
      int32_t index = -1, found = 0;
      FT_Face f = faceFor(c.c, &index, &found);
      ASSERT_NE(f, nullptr) << c.name;
      EXPECT_STREQ(f->family_name, c.family) << c.name << " style " << s;
      EXPECT_EQ(found, 1) << c.name;
      // The real style where the family has it; the CJK and Korean families
      // have regular and bold faces.
      const int want = c.everyStyle ? s : (s & 1);
      EXPECT_EQ(StyleOf(f), want) << c.name << " style " << s;
    }
  }
  style(0);
}

TEST_P(FontFamiliesTest, SubstitutesDrawBoldAndItalicWithTheFamilysFaces) {
  if (!installed()) GTEST_SKIP() << "the fixed list holds no stand-in families";
  struct Case {
    const char* name;
    int builtin;
    const char* family;
  } cases[] = {
      {"Arial", 1, "Liberation Sans"},
      {"Courier New", 3, "Liberation Mono"},
      // Verdana's bold was its substitute emboldened: a semibold.
      {"Verdana", 4, "DejaVu Sans"},
      {"Tahoma", 2, "DejaVu Sans"},
  };
  for (const Case& c : cases) {
    setFace(c.name);
    style(0);
    // Regular runs keep the compiled-in substitute.
    EXPECT_EQ(faceFor('A'), e->builtinFaces[c.builtin]) << c.name;
    for (int s = 1; s < 4; ++s) {
      style(s);
      FT_Face f = faceFor('A');
      ASSERT_NE(f, nullptr);
      EXPECT_STREQ(f->family_name, c.family) << c.name << " style " << s;
      EXPECT_EQ(StyleOf(f), s) << c.name << " style " << s;
    }
  }
  // Times New Roman has compiled-in faces of every style: they stay.
  setFace("Times New Roman");
  style(1);
  EXPECT_EQ(faceFor('A'), e->serifBold);
  style(3);
  EXPECT_EQ(faceFor('A'), e->serifBoldItalic);
  style(0);
}

TEST_P(FontFamiliesTest, NamesTheClassificationLacksMeasureAsTheirStandIns) {
  // Before, such a name measured with the default face's widths while its
  // stand-in drew it, so its glyphs were stretched to another face's widths.
  struct Case {
    const char* name;
    int16_t code;
  } cases[] = {
      {"Calibri Light", 30},    // Carlito: Calibri's widths
      {"Times", 3},             // Liberation Serif: Times New Roman's
      {"Liberation Serif", 3},  // the stand-in's own name: its source's widths
      {"liberation sans", 4},   // Arial's
      {"Carlito", 30},
      {"DejaVu Sans", 0},  // a look-alike of Verdana: its own widths
      {"dejavu sans mono", 0},
      {"HCR Batang", 1},  // NanumMyeongjo: Batang's
      {"\xED\x95\xA8\xEC\xB4\x88\xEB\xA1\xAC\xEB\x8F\x8B\xEC\x9B\x80", 2},  // NanumGothic
      {"BatangChe", 101},  // NanumGothicCoding: half-width Latin
      // The Korean word processor's older serif and gothic: Batang's and
      // Gulim's Latin widths, as their writer lays them out (they measured
      // as the default face's, narrower).
      {"\xED\x95\x9C\xEC\x96\x91\xEC\x8B\xA0\xEB\xAA\x85\xEC\xA1\xB0", 1},   // 한양신명조
      {"\xEC\x8B\xA0\xEB\xAA\x85 \xED\x83\x9C\xEB\xAA\x85\xEC\xA1\xB0", 1},  // 신명 태명조
      {"\xED\x95\x9C\xEC\x96\x91\xEC\xA4\x91\xEA\xB3\xA0\xEB\x94\x95", 2},   // 한양중고딕
      {"Meiryo", 0},  // a CJK stand-in says nothing of Latin widths
      {"SYMBOL", 0},  // nor does a symbol one
      {"No Such Face", 0},
  };
  for (const Case& c : cases) {
    setFace("No Such Face Either");
    EXPECT_EQ(setFace(c.name), c.code) << c.name;
    EXPECT_EQ(e->builtinIndex, -1) << c.name;
  }
}

TEST_P(FontFamiliesTest, FixedPitchCellsHoldTheirGlyphs) {
  // A fixed-pitch Korean family gives every Latin letter half an em. Before,
  // a proportional face drawing it kept its own widths on those advances,
  // so that wide letters overlapped their neighbours.
  setFace("\xEB\xB0\x94\xED\x83\x95\xEC\xB2\xB4");  // 바탕체
  e->SetSize(40);
  const int32_t cell = e->ReferenceWidth('W', false);
  ASSERT_EQ(cell, 20);
  for (uint16_t c : {u'W', u'M', u'm'}) {
    KrPainter& p = target(120, 80);
    KrString s;
    s.setUnicodeCodes(&c, 1);
    e->DrawString(&p, 10, 10, &s, 1, nullptr);
    EXPECT_GT(inkedWidth(), 0) << static_cast<char>(c);
    EXPECT_LE(inkedWidth(), cell + 1) << static_cast<char>(c);
  }
}

TEST_P(FontFamiliesTest, SymbolNamesKeepTheCompiledInSymbolFaces) {
  setFace("Symbol");
  int32_t index = -1;
  faceFor('A', &index);
  EXPECT_EQ(index, e->symbolFaceIndex);
  setFace("Wingdings");
  faceFor('l', &index);
  EXPECT_EQ(index, e->wingdingFaceIndex);
}

TEST_P(FontFamiliesTest, MissingCharactersFallBackToAFaceOfTheirScript) {
  // A name whose face lacks the character: the fallback finds one that has
  // it, so no box is drawn.
  struct Case {
    const char* name;
    uint32_t c;
  } cases[] = {
      {"Loma", 0x4E2D},         // Han
      {"Loma", 0xAC00},         // Hangul
      {"Loma", 0x3042},         // Hiragana
      {"Loma", 0x30AB},         // Katakana
      {"DejaVu Sans", 0x0E01},  // Thai
      {"Loma", 0x0628},         // Arabic
      {"Loma", 0x05D0},         // Hebrew
      {"Loma", 0x0416},         // Cyrillic
      {"Loma", 0x03A9},         // Greek
  };
  for (const Case& c : cases) {
    setFace(c.name);
    const int32_t named = e->NameFaceForStyle(0);
    ASSERT_GE(named, 0) << c.name;
    ASSERT_EQ(FT_Get_Char_Index(e->Face(named), c.c), 0u) << c.name << " has U+" << std::hex << c.c;
    int32_t index = -1, found = 0;
    FT_Face f = faceFor(c.c, &index, &found);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(found, 1) << std::hex << c.c;
    EXPECT_NE(FT_Get_Char_Index(f, c.c), 0u) << std::hex << c.c;
    // It draws the character, not the missing-glyph box.
    KrPainter& p = target(80, 60);
    uint16_t unit = static_cast<uint16_t>(c.c);
    KrString s;
    s.setUnicodeCodes(&unit, 1);
    e->DrawString(&p, 10, 10, &s, 1, nullptr);
    EXPECT_GT(inked(), 0) << std::hex << c.c;
  }
}

TEST_P(FontFamiliesTest, FontListNamesEachFamilyOnce) {
  KrArray list;
  e->BuildFaceList(&list);
  const uint32_t n = list.size() / sizeof(void*);
  std::vector<std::u16string> names;
  for (uint32_t i = 0; i < n; ++i) {
    uint16_t* units = nullptr;
    std::memcpy(&units, list.at(i * sizeof(void*)), sizeof(void*));
    std::u16string name;
    for (int k = 0; units[k] != 0; ++k) name.push_back(static_cast<char16_t>(units[k]));
    for (const std::u16string& seen : names) EXPECT_NE(seen, name);
    names.push_back(name);
    KrFree(units);
  }
  if (installed()) {
    EXPECT_NE(std::find(names.begin(), names.end(), u"Carlito"), names.end());
  }
}

TEST_P(FontFamiliesTest, ListedFacesOpenWhenFirstNeeded) {
  // The compiled-in faces and the default face are open; the files that
  // fontconfig describes wait (the fixed paths are installed files too).
  EXPECT_EQ(e->OpenedFaceCount(), e->firstHostFace + 1);
  if (!installed()) return;
  ASSERT_GT(e->faceCount, e->firstHostFace + 20);
  // Naming a family opens none; drawing with it opens the face drawn.
  setFace("Calibri");
  EXPECT_EQ(e->OpenedFaceCount(), e->firstHostFace + 1);
  faceFor('A');
  EXPECT_EQ(e->OpenedFaceCount(), e->firstHostFace + 2);
  // A fallback passes over closed faces that lack the character.
  setFace("No Such Face");
  int32_t found = 0;
  FT_Face thai = faceFor(0x0E01, nullptr, &found);
  ASSERT_NE(thai, nullptr);
  EXPECT_EQ(found, 1);
  EXPECT_STREQ(thai->family_name, "Loma");
  EXPECT_EQ(e->OpenedFaceCount(), e->firstHostFace + 3);
}

TEST_P(FontFamiliesTest, AListedFileGoneSinceStartIsSkipped) {
  if (!installed()) GTEST_SKIP();
  // A closed face whose file cannot be opened stays unavailable; the name
  // falls back to another face.
  int32_t carlito = -1;
  for (int32_t i = 0; i < e->faceCount && carlito < 0; ++i) {
    if (std::strcmp(e->FaceFamilyName(i), "Carlito") == 0) carlito = i;
  }
  ASSERT_GE(carlito, 0);
  ASSERT_EQ(e->faces[carlito], nullptr);
  e->facePath[carlito][0] = 0;  // as if the file had gone
  setFace("Calibri");
  int32_t index = -1, found = 0;
  FT_Face f = faceFor('A', &index, &found);
  ASSERT_NE(f, nullptr);
  EXPECT_NE(index, carlito);
  EXPECT_EQ(e->faceState[carlito], FontEngine::kFaceBroken);
}

INSTANTIATE_TEST_SUITE_P(Lists, FontFamiliesTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "Installed" : "Fixed";
                         });

using FontStyleFacesTest = FontFamiliesTest;

// Renders c from a font file with plain FreeType, as the engine renders it.
int32_t PlainWidth(const char* path, uint32_t c, int32_t pixels) {
  FT_Library lib = nullptr;
  FT_Init_FreeType(&lib);
  FT_Face face = nullptr;
  int32_t w = -1;
  if (FT_New_Face(lib, path, 0, &face) == 0) {
    FT_Set_Pixel_Sizes(face, pixels, pixels);
    if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) == 0) {
      w = static_cast<int32_t>(face->glyph->bitmap.width);
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return w;
}

TEST_P(FontStyleFacesTest, BoldAndItalicRunsDrawTheFacesGlyphsUntouched) {
  if (!installed()) GTEST_SKIP() << "the fixed list holds no stand-in families";
  // Before, a bold run drew the regular face emboldened (or a bold face
  // emboldened once more) and an italic run slanted the italic face again.
  const char* dir = "/usr/share/fonts/truetype/crosextra/";
  struct Case {
    int style;
    const char* file;
  } cases[] = {{1, "Carlito-Bold.ttf"}, {2, "Carlito-Italic.ttf"}, {3, "Carlito-BoldItalic.ttf"}};
  setFace("Calibri");
  e->SetSize(40);
  for (const Case& c : cases) {
    style(c.style);
    KrPainter& p = target(120, 80);
    uint16_t unit = 'H';
    KrString s;
    s.setUnicodeCodes(&unit, 1);
    e->DrawString(&p, 10, 10, &s, 1, nullptr);
    EXPECT_EQ(inkedWidth(), PlainWidth((std::string(dir) + c.file).c_str(), 'H', 40)) << c.file;
    int32_t index = -1;
    FT_Face f = faceFor('H', &index);
    EXPECT_FALSE(FontSlotBold(f)) << c.file;
  }
  style(0);
}

// A character without a reference width measures as the face that draws
// it: an italic run of a family with an italic face measured its em dash in
// the upright face, wider than the italic one, and left a gap after it.
TEST_P(FontStyleFacesTest, ItalicTextMeasuresInTheFaceThatDrawsIt) {
  if (!installed()) GTEST_SKIP() << "the fixed list holds no stand-in families";
  setFace("Times New Roman");
  e->SetSize(40);
  for (uint32_t c : {0x2014u, 0x00E9u}) {
    style(2);
    const int32_t italic = e->CharWidth(c);
    int32_t index = -1;
    FT_Face f = faceFor(c, &index);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(FontEngine::IsItalicFace(f));
    FT_Set_Transform(f, nullptr, nullptr);
    ASSERT_EQ(FT_Load_Char(f, c, FT_LOAD_RENDER | FT_LOAD_NO_HINTING), 0);
    const int32_t sum = static_cast<int32_t>(f->glyph->bitmap.width) + f->glyph->bitmap_left;
    EXPECT_EQ(italic, e->ConvertX(sum, false)) << std::hex << c;
    if (c == 0x2014) {
      style(0);
      EXPECT_GT(e->CharWidth(c), italic) << "the upright em dash is the wider";
    }
  }
  style(0);
}

INSTANTIATE_TEST_SUITE_P(Lists, FontStyleFacesTest, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return "Installed"; });

}  // namespace
