// Face-name classification and per-character face selection.
#include <cstring>

#include "common/text/KrCodePage.h"
#include "font/KrFontFamilyFallback.h"
#include "tests/font/FontTestFixture.h"

namespace {

using FontSelectTest = FontEngineFixture;

std::vector<uint16_t> W(const char* utf8) {
  uint16_t units[64];
  const int32_t n = KrMultiByteToWideChar(kKrCodePageUtf8, utf8, -1, units, 64);
  return std::vector<uint16_t>(units, units + n);
}

constexpr int16_t kPrevious = 77;  // a code no name has: "keeps the previous code"

TEST_F(FontSelectTest, ClassificationTable) {
  struct Case {
    const char* name;
    int16_t code;
    int8_t substitute;  // with the selection flag on
  } cases[] = {
      {"TIMES NEW ROMAN", 3, 0},
      {"Times New Roman Bold", kPrevious, -1},
      {"Hiragino Mincho Pro", 64, -1},
      {"Hiragino Mincho ProN", kPrevious, -1},
      {"Lucida Blackletter", 39, -1},
      {"BATANG", kPrevious, -1},
      {"batang", 1, 7},
      {"Batang", 1, 7},
      {"BODONI", 15, -1},
      {"Calibri", 30, -1},
      {"CALIBRI", kPrevious, -1},
      {"Cambria", 31, -1},
      {"Courier", 100, -1},
      {"COURIER", kPrevious, -1},
      {"Courier New", 100, 3},
      {"MS PGothic", 41, -1},
      {"MS PMincho", 42, -1},
      {"MatisseITC", 18, -1},
      {"NewBaskerville-Roman", 44, -1},
      {"\xea\xb5\xb4\xeb\xa6\xbc", 2, 5},
      {"\xeb\x8f\x8b\xec\x9b\x80", 8, 6},
      {"\xeb\xb0\x94\xed\x83\x95\xec\xb2\xb4", 101, -1},
      {"\xe5\xae\x8b\xe4\xbd\x93", 105, -1},
      {"Wingdings", 107, -1},
      {"Webdings", 108, -1},
      {"Arial", 4, 1},
      {"arial black", 28, -1},
      {"Verdana", 5, 4},
      {"Tahoma", 6, 2},
      {"Zapfino", 51, -1},
      {"Gulim", 2, 5},
      {"DOTUM", 8, 6},
      {"\xeb\x82\x98\xeb\x88\x94\xea\xb3\xa0\xeb\x94\x95", 48, -1},
      {"\xef\xbc\xad\xef\xbc\xb3 \xef\xbc\xb0\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf", 41,
       -1},
  };
  for (const Case& c : cases) {
    const std::vector<uint16_t> name = W(c.name);
    e->familyCode = kPrevious;
    e->builtinIndex = 5;
    EXPECT_EQ(e->ClassifyFamily(name.data(), static_cast<int32_t>(name.size()), false), c.code)
        << c.name;
    EXPECT_EQ(e->builtinIndex, 5) << "the flag off changes nothing: " << c.name;
    EXPECT_EQ(e->ClassifyFamily(name.data(), static_cast<int32_t>(name.size()), true), c.code)
        << c.name;
    EXPECT_EQ(e->builtinIndex, c.substitute) << c.name;
  }
  e->familyCode = 0;
}

TEST_F(FontSelectTest, SameNameTwiceAnswersTheCachedCode) {
  EXPECT_EQ(setFace("Arial"), 4);
  EXPECT_EQ(e->builtinIndex, 1);
  e->builtinIndex = 3;
  EXPECT_EQ(setFace("Arial"), 4);
  EXPECT_EQ(e->builtinIndex, 3);
  EXPECT_EQ(setFace("DejaVu Serif"), 0);
  EXPECT_EQ(e->builtinIndex, -1);
  EXPECT_STREQ(e->FaceFamilyName(e->nameFaceIndex), "DejaVu Serif");
  // The face standing in for Verdana, only a look-alike of it, measures
  // with its own advances.
  EXPECT_EQ(setFace("DejaVu Sans"), 0);
  EXPECT_EQ(e->builtinIndex, -1);
  EXPECT_EQ(e->nameFaceIndex, e->firstHostFace);
  EXPECT_EQ(e->SetFaceName(nullptr, 0), 0);
}

TEST_F(FontSelectTest, NameHelpers) {
  char out[64];
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"wingdings", "HYWingding"},
      {"Wingdings", "HYWingding"},
      {"Wingdings 2", "Wingdings 2"},
      {"\xef\xbc\xad\xef\xbc\xb3 \xef\xbc\xb0\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf",
       "MS PGothic"},
      {"Arial", "Arial"}};
  for (const Case& c : cases) {
    FontEngine::NormalizeFaceName(c.in, out, sizeof out);
    EXPECT_STREQ(out, c.out);
  }
  EXPECT_TRUE(FontEngine::IsKnownAlias("\xeb\xa7\x91\xec\x9d\x80 \xea\xb3\xa0\xeb\x94\x95",
                                       "Malgun Gothic"));
  EXPECT_FALSE(FontEngine::IsKnownAlias("Malgun Gothic", "Malgun Gothic"));
  const uint16_t name[] = {'A', 'R', 'I', 'A', 'L'};
  EXPECT_TRUE(FontEngine::MatchNameTail(name, "rial", 4));
  EXPECT_TRUE(FontEngine::MatchNameTail(name, "ri", 4));
  EXPECT_FALSE(FontEngine::MatchNameTail(name, "riel", 4));
  EXPECT_TRUE(FontEngine::MatchNameTail(name, "xyz", 0));

  struct Kind {
    const char* face;
    int32_t kind;
  } kinds[] = {{"Symbol", 1},   {"symbol", 1}, {"Wingdings 3", 2},
               {"webdings", 2}, {"SYMBOL", 0}, {"Arial", 0}};
  for (const Kind& k : kinds) {
    setFace(k.face);
    EXPECT_EQ(e->SymbolKind(), k.kind) << k.face;
  }
  setFace("Wingdings 2");
  EXPECT_EQ(e->RemapWingdings23(0x23), 225u);
  EXPECT_EQ(e->RemapWingdings23(0xA4), 112u);
  EXPECT_EQ(e->RemapWingdings23('A'), static_cast<uint32_t>('A'));
}

// The name kinds are noted when the name changes; every answer must still be
// the one a comparison of the current name gives, through changes, repeats
// and returns to an earlier name, with and without a face looked up between.
TEST_F(FontSelectTest, NameKindsFollowEveryChangeOfName) {
  const char* const pGothic =
      "\xef\xbc\xad\xef\xbc\xb3 \xef\xbc\xb0\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf";
  const char* const names[] = {"Wingdings 2",  "Arial",  "Wingdings 2", "Wingdings 2",
                               "webdings",     "Symbol", "MS PMincho",  pGothic,
                               "Wingdings 3",  "Arial",  "Webdings",    "Wingdings",
                               "No Such Face", "Arial"};
  auto is = [&](const char* name) { return std::strcmp(e->faceName, name) == 0; };
  for (int lookups = 0; lookups < 2; ++lookups) {
    for (const char* name : names) {
      setFace(name);
      const bool wing23 =
          is("Wingdings 2") || is("wingdings 2") || is("Wingdings 3") || is("wingdings 3");
      const bool web = is("Webdings") || is("webdings");
      EXPECT_EQ(e->IsWingdings23Name(), wing23) << name;
      EXPECT_EQ(e->IsWebdingsName(), web) << name;
      EXPECT_EQ(e->IsJapaneseProportionalFace(), is("MS PMincho") || is(pGothic)) << name;
      const int32_t kind =
          is("Symbol") || is("symbol")                                                  ? 1
          : wing23 || web || is("Wingdings") || is("wingdings") || e->familyCode == 107 ? 2
                                                                                        : 0;
      EXPECT_EQ(e->SymbolKind(), kind) << name;
      if (lookups) e->FaceForChar('A', nullptr, nullptr);
      EXPECT_EQ(e->resolvedIsFaceName != 0, std::strcmp(e->resolvedName, e->faceName) == 0) << name;
    }
  }
}

// Which face draws a character, by script and face name.
TEST_F(FontSelectTest, FaceForCharacter) {
  struct Case {
    const char* face;
    uint32_t c;
    const char* family;  // null: the substitute named below
    int substitute;
  } cases[] = {
      {"Arial", 'A', nullptr, 1},
      {"Arial", 0x0628, nullptr, 1},        // Arabic through the Arial substitute
      {"Courier New", 0x05D0, nullptr, 3},  // Hebrew through the Courier substitute
      {"Arial", 0xAC00, "EB_SinGothic", -1},
      {"Arial", 0x4E2D, "Noto Sans CJK JP", -1},
      {"Arial", 0x3042, "Noto Sans CJK JP", -1},
      {"Arial", 0x0E01, "Loma", -1},
      {"Amiri", 0x0628, "Amiri", -1},
      {"DejaVu Sans", 0x05D0, "DejaVu Sans", -1},
      {"Times New Roman", 0x05D0, "Times New Roman", -1},  // the full serif face
      // Not covered by the substitute: the family standing in for the name.
      {"Batang", 0x0416, "NanumMyeongjo", -1},
      // Nor by any face of the name: the scan passes the Korean face.
      {"No Such Face", 0x0416, "DejaVu Sans", -1},
  };
  for (const Case& c : cases) {
    setFace(c.face);
    int32_t index = -1, found = -1;
    FT_Face face = e->FaceForChar(c.c, &index, &found);
    ASSERT_NE(face, nullptr) << c.face;
    if (c.family == nullptr) {
      EXPECT_EQ(face, e->builtinFaces[c.substitute]) << c.face << " U+" << std::hex << c.c;
    } else {
      EXPECT_STREQ(face->family_name, c.family) << c.face << " U+" << std::hex << c.c;
      EXPECT_EQ(found, 1);
    }
    EXPECT_NE(FT_Get_Char_Index(face, c.c), 0u) << c.face << " U+" << std::hex << c.c;
  }
}

TEST_F(FontSelectTest, DocumentFontsNotDrawnHereTakeTheirGenericFace) {
  struct Case {
    const char* name;
    int32_t generic;
    bool drawn;
    const char* face;
  } cases[] = {
      {"Jwkjg", kKrFontGenericSwiss, false, "Arial"},
      {"Jwkjg", kKrFontGenericRoman, false, "Times New Roman"},
      {"Jwkjg", kKrFontGenericModern, false, "Courier New"},
      {"Jwkjg", kKrFontGenericScript, false, "Jwkjg"},
      {"Jwkjg", kKrFontGenericTech, false, "Jwkjg"},
      {"Jwkjg", kKrFontGenericNone, false, "Jwkjg"},
      {"", kKrFontGenericSwiss, false, "Arial"},
      {"DejaVu Sans", kKrFontGenericRoman, true, "DejaVu Sans"},  // installed
      {"Calibri", kKrFontGenericRoman, true, "Calibri"},          // stood in for
      {"CALIBRI", kKrFontGenericRoman, true, "CALIBRI"},
      {"Times New Roman", kKrFontGenericSwiss, true, "Times New Roman"},
      {"Batang", kKrFontGenericSwiss, true, "Batang"},
      {"Symbol", kKrFontGenericRoman, true, "Symbol"},
      {"Wingdings 2", kKrFontGenericSwiss, true, "Wingdings 2"},
      {"webdings", kKrFontGenericSwiss, true, "webdings"},
  };
  setFace("Courier New");
  const int16_t code = e->familyCode;
  for (const Case& c : cases) {
    EXPECT_EQ(e->DrawsFamily(c.name), c.drawn) << c.name;
    EXPECT_STREQ(KrFontFaceForDocumentFont(c.name, c.generic), c.face) << c.name;
  }
  // The question leaves the selected face as it was.
  EXPECT_EQ(e->familyCode, code);
  EXPECT_STREQ(e->faceName, "Courier New");
  // The unknown swiss family draws as its standard face does: with the sans substitute.
  setFace(KrFontFaceForDocumentFont("Jwkjg", kKrFontGenericSwiss));
  int32_t index = -1, found = -1;
  EXPECT_EQ(e->FaceForChar('A', &index, &found), e->builtinFaces[1]);
}

TEST_F(FontSelectTest, FallbackScanRunsOncePerCharacter) {
  setFace("No Such Face");
  const int32_t before = e->fallbackScans;
  int32_t index = -1, found = -1;
  FT_Face first = e->FaceForChar(0x4E2D, &index, &found);
  const int32_t firstIndex = index;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(e->FaceForChar(0x4E2D, &index, &found), first);
    EXPECT_EQ(index, firstIndex);
    EXPECT_EQ(found, 1);
  }
  setFace("Another Face");
  EXPECT_EQ(e->FaceForChar(0x4E2D, &index, &found), first);
  EXPECT_EQ(e->fallbackScans, before + 1);
  // A character no face maps is remembered too, and reported as not found.
  e->FaceForChar(0x0378, &index, &found);
  e->FaceForChar(0x0378, &index, &found);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(index, e->firstHostFace);
  EXPECT_EQ(e->fallbackScans, before + 2);
}

TEST_F(FontSelectTest, SymbolFaceLoadsThePrivateUseCode) {
  setFace("Symbol");
  int32_t index = -1;
  FT_Face face = e->FaceForChar('A', &index, nullptr);
  ASSERT_EQ(index, e->symbolFaceIndex);
  ASSERT_EQ(e->LoadChar(face, 'A', e->loadFlags, index), 0);
  EXPECT_EQ(face->glyph->glyph_index, FT_Get_Char_Index(face, 0xF041));
}

TEST_F(FontSelectTest, ZapfinoHalvesLatinOnly) {
  setFace("Zapfino");
  e->SetSize(40);
  FT_Face latin = e->FaceForChar('A', nullptr, nullptr);
  EXPECT_EQ(latin->size->metrics.x_ppem, 20);
  FT_Face kana = e->FaceForChar(0x3042, nullptr, nullptr);
  EXPECT_EQ(kana->size->metrics.x_ppem, 40);
}

TEST_F(FontSelectTest, StyleVariantsOfTheSerifSubstitute) {
  setFace("Times New Roman");
  struct Case {
    int bold, italic;
    FT_Face expected;
  } cases[] = {{0, 0, e->builtinFaces[0]},
               {1, 0, e->serifBold},
               {0, 1, e->serifItalic},
               {1, 1, e->serifBoldItalic}};
  for (const Case& c : cases) {
    e->SetBold(c.bold);
    e->SetItalic(c.italic);
    EXPECT_EQ(e->FaceForChar('g', nullptr, nullptr), c.expected) << c.bold << c.italic;
  }
}

TEST_F(FontSelectTest, UnknownFamiliesFallBackByScript) {
  struct Case {
    const char* face;
    int style;
    uint32_t c;
    const char* family;  // null: the compiled-in Korean face
    int faceStyle;
  } cases[] = {
      // A family named in Latin letters draws its letters with a host face
      // of the run's style (they were the Korean face's, without a bold).
      {"Univers", 0, 'A', "DejaVu Sans", 0},
      {"Univers", 1, 'A', "DejaVu Sans", 1},
      {"Rockwell", 3, 'g', "DejaVu Sans", 3},
      {"Rockwell", 0, 0x2019, "DejaVu Sans", 0},  // its punctuation too
      {"Rockwell", 0, 0x0416, "DejaVu Sans", 0},
      // Its East Asian text and the symbols measured full width: the
      // Korean face first, as before.
      {"Rockwell", 0, 0xAC00, nullptr, 0},
      {"Rockwell", 0, 0x1100, nullptr, 0},
      {"Rockwell", 0, 0x2030, nullptr, 0},
      {"Rockwell", 0, 0x2460, nullptr, 0},
      // A family named in other letters: the Korean face first.
      {"\xEC\x97\x86\xEB\x8A\x94\xEA\xB8\x80\xEA\xBC\xB4", 0, 'A', nullptr, 0},
  };
  for (const Case& c : cases) {
    setFace(c.face);
    e->SetBold(c.style & 1);
    e->SetItalic((c.style & 2) >> 1);
    int32_t index = -1, found = -1;
    FT_Face face = e->FaceForChar(c.c, &index, &found);
    ASSERT_NE(face, nullptr) << c.face;
    EXPECT_EQ(found, 1);
    if (c.family == nullptr) {
      EXPECT_EQ(index, e->koreanFaceIndex) << c.face << " U+" << std::hex << c.c;
    } else {
      EXPECT_STREQ(face->family_name, c.family) << c.face << " U+" << std::hex << c.c;
      EXPECT_EQ(e->FaceStyle(index), c.faceStyle) << c.face << " U+" << std::hex << c.c;
    }
  }
  e->SetBold(0);
  e->SetItalic(0);
}

TEST_F(FontSelectTest, CharsetVariantNamesAreTheirFamily) {
  struct Case {
    const char* name;
    const char* family;
  } cases[] = {
      {"Calibri CE", "Calibri"},
      {"Times New Roman Cyr", "Times New Roman"},
      {"Arial CYR", "Arial"},
      {"Arial Baltic", "Arial"},
      {"Courier New Greek", "Courier New"},
      {"Times New Roman TUR", "Times New Roman"},
      {"Arial (Hebrew)", "Arial"},
      {"Verdana CE", "Verdana"},
  };
  for (const Case& c : cases) {
    const int32_t code = setFace(c.family);
    const int32_t builtin = e->builtinIndex;
    EXPECT_EQ(setFace(c.name), code) << c.name;
    EXPECT_EQ(e->builtinIndex, builtin) << c.name;
    EXPECT_STREQ(e->faceName, c.family) << c.name;
  }
  // A name that only ends in such letters keeps them.
  setFace("Nice");
  EXPECT_STREQ(e->faceName, "Nice");
  setFace(" CE");
  EXPECT_STREQ(e->faceName, " CE");
}

// A face name that lists faces ("Liberation Serif;Times New Roman", as
// office suites write them into metafiles) draws with the first listed face
// the engine has, else with the first one named: the whole list is no face,
// and drew with the sans fallback.
TEST_F(FontSelectTest, FaceListsDrawWithTheFirstFaceTheEngineHas) {
  struct Case {
    const char* name;
    const char* face;  // the name the list comes to
    int bold;
  } cases[] = {
      {"Liberation Serif;Times New Roman", "Liberation Serif", 0},
      {"Nosuchface Xq;Times New Roman", "Times New Roman", 0},
      {" Nosuchface Xq ; Liberation Mono ", "Liberation Mono", 0},
      {"Nosuchface Xq;Times New Roman Bold;Arial", "Times New Roman", 1},
      {"Nosuchface Xq;Othernone Zq", "Nosuchface Xq", 0},
      {";Arial", "Arial", 0},
  };
  for (const Case& c : cases) {
    e->SetBold(0);
    const int32_t code = setFace(c.face);
    const int32_t builtin = e->builtinIndex;
    int32_t index = -1, found = -1;
    FT_Face alone = e->FaceForChar('A', &index, &found);
    setFace("Courier New");
    EXPECT_EQ(setFace(c.name), code) << c.name;
    EXPECT_STREQ(e->faceName, c.face) << c.name;
    EXPECT_EQ(e->builtinIndex, builtin) << c.name;
    EXPECT_EQ(e->bold, c.bold) << c.name;
    if (c.bold == 0) {
      EXPECT_EQ(e->FaceForChar('A', &index, &found), alone) << c.name;
    }
  }
  e->SetBold(0);
}

// A face name that is a family and a style ("Times New Roman Bold", the
// name of the bold face) is the family in that style; a family whose own
// name ends in a style word keeps it.
TEST_F(FontSelectTest, StyleWordsOfAFaceNameAreItsStyle) {
  struct Case {
    const char* name;
    const char* face;
    int bold, italic;
  } cases[] = {
      {"Times New Roman Bold", "Times New Roman", 1, 0},
      {"Arial Bold Italic", "Arial", 1, 1},
      {"Arial Italic", "Arial", 0, 1},
      {"Calibri Bold", "Calibri", 1, 0},
      {"Arial Rounded MT Bold", "Arial Rounded MT Bold", 0, 0},
      {"Jwkjg Bold", "Jwkjg Bold", 0, 0},
      {"Times New Roman", "Times New Roman", 0, 0},
  };
  for (const Case& c : cases) {
    e->SetBold(0);
    e->SetItalic(0);
    setFace(c.name);
    EXPECT_STREQ(e->faceName, c.face) << c.name;
    EXPECT_EQ(e->bold, c.bold) << c.name;
    EXPECT_EQ(e->italic, c.italic) << c.name;
  }
  // The family's code and face are those of the family itself.
  const int32_t code = setFace("Times New Roman");
  EXPECT_EQ(setFace("Times New Roman Bold"), code);
  int32_t index = -1, found = -1;
  EXPECT_EQ(e->FaceForChar('A', &index, &found), e->BuiltinFaceForStyle());
  // The style the caller asks for stays when the name no longer carries one.
  e->SetBold(1);
  setFace("Arial Italic");
  EXPECT_EQ(e->bold, 1);
  EXPECT_EQ(e->italic, 1);
  setFace("Arial");
  EXPECT_EQ(e->bold, 1);
  EXPECT_EQ(e->italic, 0);
  e->SetBold(0);
}

// Families the engine had no face for draw with the metric-compatible URW
// faces: a serif for Palatino (a sans came out), a narrow sans for Arial
// Narrow (a normal-width one), the dingbats for Monotype Sorts (Greek
// letters or plain ones).
TEST_F(FontSelectTest, UrwFacesStandInForPalatinoNarrowAndDingbats) {
  struct Case {
    const char* name;
    uint32_t c;
    const char* family;
  } cases[] = {
      {"Palatino", 'A', "P052"},          {"Palatino Linotype", 'g', "P052"},
      {"Book Antiqua", 'A', "P052"},      {"Arial Narrow", 'A', "Nimbus Sans Narrow"},
      {"Monotype Sorts", 'l', "D050000L"}, {"Zapf Dingbats", 'n', "D050000L"},
  };
  for (const Case& c : cases) {
    const int32_t code = setFace(c.name);
    int32_t index = -1, found = -1;
    FT_Face face = e->FaceForChar(c.c, &index, &found);
    ASSERT_NE(face, nullptr) << c.name;
    EXPECT_STREQ(face->family_name, c.family) << c.name;
    // The family table's codes (and so its reference widths) hold.
    if (std::strcmp(c.name, "Palatino") == 0) EXPECT_EQ(code, 9);
    if (std::strcmp(c.name, "Arial Narrow") == 0) EXPECT_EQ(code, 27);
  }
  // The symbol fonts' private-use codes of the set (a bullet written as
  // U+F06C) are the dingbats face's own (OpenSymbol drew them as Greek).
  setFace("Monotype Sorts");
  {
    int32_t index = -1, found = -1;
    FT_Face sorts = e->FaceForChar(0xF06C, &index, &found);
    ASSERT_NE(sorts, nullptr);
    EXPECT_STREQ(sorts->family_name, "D050000L");
    EXPECT_EQ(e->LoadChar(sorts, 0xF06C, FT_LOAD_DEFAULT, index), 0);
    EXPECT_GT(e->CharWidth(0xF06C), 0);
  }
  // A bold Palatino run takes the family's bold face.
  setFace("Palatino");
  e->SetBold(1);
  int32_t index = -1, found = -1;
  FT_Face bold = e->FaceForChar('A', &index, &found);
  ASSERT_NE(bold, nullptr);
  EXPECT_STREQ(bold->family_name, "P052");
  EXPECT_TRUE(FontEngine::IsBoldFace(bold));
  e->SetBold(0);
}

// The Korean word processor's heavy families (HY헤드라인M, HY견고딕,
// 한양견고딕, ...) draw with their stand-in's bold face: drawn with its
// regular face, a heavy title came out as light as the body text. The medium
// families of the same sets stay regular, and a heavy name gives way to the
// next one.
TEST_F(FontSelectTest, HeavyKoreanFamiliesDrawWithTheBoldFaceOfTheirStandIn) {
  struct Case {
    const char* name;
    const char* family;
    bool bold;
  } cases[] = {
      {"HY헤드라인M", "NanumGothic", true},   {"HY견고딕", "NanumGothic", true},
      {"한양견고딕", "NanumGothic", true},    {"신명 태고딕", "NanumGothic", true},
      {"HY견명조", "NanumMyeongjo", true},    {"신명 태명조", "NanumMyeongjo", true},
      {"한양중고딕", "NanumGothic", false},   {"HY중고딕", "NanumGothic", false},
      {"한양신명조", "NanumMyeongjo", false}, {"맑은 고딕", "NanumGothic", false},
  };
  for (const Case& c : cases) {
    e->SetBold(0);
    setFace(c.name);
    EXPECT_EQ(e->bold, c.bold ? 1 : 0) << c.name;
    int32_t index = -1, found = -1;
    FT_Face face = e->FaceForChar(0xD55C, &index, &found);  // 한
    ASSERT_NE(face, nullptr) << c.name;
    EXPECT_STREQ(face->family_name, c.family) << c.name;
    EXPECT_EQ(FontEngine::IsBoldFace(face), c.bold) << c.name;
  }
  // The caller's bold stays bold on a heavy family and after it.
  e->SetBold(1);
  setFace("HY헤드라인M");
  EXPECT_EQ(e->bold, 1);
  setFace("한양중고딕");
  EXPECT_EQ(e->bold, 1);
  e->SetBold(0);
  EXPECT_EQ(e->bold, 0);
  // The same heavy name set twice stays bold (the second call answers from
  // the cached name).
  setFace("HY견고딕");
  setFace("HY견고딕");
  EXPECT_EQ(e->bold, 1);
  setFace("한양신명조");
  EXPECT_EQ(e->bold, 0);
}

TEST_F(FontSelectTest, JapaneseProportionalPunctuationKeepsItsAdvance) {
  // The ideographic comma and full stop of "MS PGothic" written in Japanese
  // (drawn by a stand-in CJK face): measured by their ink, which sits in the
  // em's corner, they took half the width.
  setFace("\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF");
  ASSERT_TRUE(e->IsJapaneseProportionalFace());
  e->SetSize(200);
  for (uint32_t c : {0x3001u, 0x3002u, 0xFF0Cu}) {
    int32_t index = -1;
    e->FaceForChar(c, &index, nullptr);
    const int32_t own = e->OwnWidth200(index, c);
    ASSERT_GT(own, 150) << std::hex << c;
    EXPECT_EQ(e->CharWidth(c), own) << std::hex << c;
    EXPECT_EQ(e->CharWidth(c), own) << std::hex << c;  // from the glyph cache
    EXPECT_EQ(e->CharAdvance(c), own) << std::hex << c;
    EXPECT_EQ(e->DrawChar(nullptr, 0, 0, c), own) << std::hex << c;
  }
  // Kana keep their ink widths.
  int32_t index = -1;
  e->FaceForChar(0x30C3, &index, nullptr);
  EXPECT_LT(e->CharWidth(0x30C3), e->OwnWidth200(index, 0x30C3));
}

TEST_F(FontSelectTest, SymbolNamedRunsDrawOtherCharactersWithAFaceThatMapsThem) {
  setFace("Symbol");
  int32_t index = -1, found = -1;
  // Its codes: the compiled-in symbol face.
  EXPECT_EQ(e->FaceForChar('a', &index, &found), e->Face(e->symbolFaceIndex));
  EXPECT_EQ(e->FaceForChar(0xF0B7, &index, &found), e->Face(e->symbolFaceIndex));
  // A dash written as Unicode: a face that has it (it came out blank).
  for (uint32_t c : {0x2013u, 0x2014u}) {
    FT_Face face = e->FaceForChar(c, &index, &found);
    ASSERT_NE(face, nullptr);
    EXPECT_NE(FT_Get_Char_Index(face, c), 0u) << std::hex << c;
    EXPECT_EQ(found, 1);
  }
}

}  // namespace
