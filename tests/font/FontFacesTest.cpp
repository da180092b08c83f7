// The compiled-in faces, the face table and the font files of the host.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/arrays/KrArray.h"
#include "common/context/KrHeap.h"
#include "font/FontBuiltinData.h"
#include "platform/BSettings.h"
#include "tests/font/FontTestFixture.h"

namespace {

// One compiled-in face and what it has to deliver: the font bytes, the family name stored in them,
// and the character codes looked up in its charmap.
struct Promise {
  const FontBuiltinImage* image;
  const char* family;
  std::vector<uint32_t> codes;  // each must be mapped
};

// Both ends are included: Range(0x2190, 0x2195) gives six codes. An a above b gives an empty list,
// and b must stay below 0xFFFFFFFF, or the counter wraps and the loop does not end.
std::vector<uint32_t> Range(uint32_t a, uint32_t b) {
  std::vector<uint32_t> v;
  for (uint32_t c = a; c <= b; ++c) v.push_back(c);
  return v;
}
// Concatenates in the given order and keeps duplicates. Overlapping ranges are harmless here,
// since a code listed twice is just looked up twice.
std::vector<uint32_t> Join(std::initializer_list<std::vector<uint32_t>> parts) {
  std::vector<uint32_t> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// What the substitutes promise to draw, by range and by samples of each
// script inside the wider ranges.
const std::vector<uint32_t> kLatin1 = Join({Range(0x20, 0x7E), Range(0xA0, 0xFF)});
const std::vector<uint32_t> kExtra = Join({Range(0x010C, 0x010F),
                                           {0x011A, 0x011B, 0x011E, 0x011F},
                                           Range(0x0100, 0x0107),
                                           Range(0x0110, 0x0113),
                                           Range(0x0116, 0x0119),
                                           Range(0x0128, 0x012B),
                                           Range(0x012E, 0x0131),
                                           {0x2014, 0x201E}});
// Namespace-scope objects of one source file are initialised in the order they are defined, so
// kLatin1 and kExtra must stay above this list. Moved below it, they would still be empty when
// Join copies them. The range 0x0100 to 0x017F also covers much of kExtra again.
const std::vector<uint32_t> kWide = Join({kLatin1,
                                          kExtra,
                                          Range(0x0100, 0x017F),
                                          Range(0x0391, 0x03A1),
                                          Range(0x03B1, 0x03C9),
                                          Range(0x0410, 0x044F),
                                          Range(0x05D0, 0x05EA),
                                          Range(0x0621, 0x063A),
                                          Range(0x0641, 0x064A),
                                          Range(0x0660, 0x0669),
                                          {0xFB01, 0xFB02, 0xFB2A, 0xFB52, 0xFB56},
                                          Range(0xFE80, 0xFEFC)});
// Kept out of kWide because HYTGothic is held to kWide alone, while HYAGothic and HYCGothic must
// map the arrows as well.
const std::vector<uint32_t> kArrows = Range(0x2190, 0x2195);

// Moves byte codes into the private-use block where a Microsoft Symbol charmap keeps its glyphs:
// 0x41 becomes 0xF041. The lookup in the test uses these codes directly, so a bare 0x41 in a
// symbol face's list would not name the intended entry.
std::vector<uint32_t> Symbol(std::initializer_list<uint32_t> codes) {
  std::vector<uint32_t> v;
  for (uint32_t c : codes) v.push_back(0xF000 | c);
  return v;
}

TEST(FontBuiltinFacesTest, EveryCoveragePromiseIsMapped) {
  const Promise promises[] = {
      {&kFontBuiltin_HYTRSerif, "HYTRSerif", Join({kLatin1, kExtra})},
      {&kFontBuiltin_HYAGothic, "HYAGothic", Join({kWide, kArrows})},
      {&kFontBuiltin_HYTGothic, "HYTGothic", kWide},
      {&kFontBuiltin_HYCGothic, "HYCGothic", Join({kWide, kArrows})},
      {&kFontBuiltin_HYVGothic, "HYVGothic",
       Join(
           {kLatin1, kExtra, Range(0x0391, 0x03A1), Range(0x0410, 0x044F), Range(0x1E00, 0x1EF9)})},
      {&kFontBuiltin_HYGulim, "HYGulim", kLatin1},
      {&kFontBuiltin_HYDotum, "HYDotum", kLatin1},
      {&kFontBuiltin_HYBatang, "HYBatang", kLatin1},
      {&kFontBuiltin_HYTRSerif_Bold, "HYTRSerif_Bold", kLatin1},
      {&kFontBuiltin_HYTRSerif_Italic, "HYTRSerif_Italic", kLatin1},
      {&kFontBuiltin_HYTRSerif_BoldItalic, "HYTRSerif_BoldItalic", kLatin1},
      {&kFontBuiltin_TimesNewRomanFull, "Times New Roman",
       Join({kLatin1, Range(0x0100, 0x017F), Range(0x05D0, 0x05EA), Range(0x0410, 0x044F)})},
      {&kFontBuiltin_EB_SinGothic, "EB_SinGothic",
       Join({kLatin1,
             Range(0x3131, 0x318E),
             {0xAC00, 0xAC01, 0xB098, 0xD55C, 0xD79D, 0x2030},
             Range(0xFF01, 0xFF5E),
             Range(0x2460, 0x2473),
             Range(0x3001, 0x3003)})},
      {&kFontBuiltin_HYSymbol, "HYSymbol",
       Symbol({0x20, 0x22, 0x24, 0x30, 0x41, 0x44, 0x53, 0x57, 0x61, 0x70, 0x77,
               0xA3, 0xB3, 0xB1, 0xB4, 0xB9, 0xBB, 0xC5, 0xCE, 0xD6, 0xE5, 0xF2})},
      {&kFontBuiltin_HYWingding, "HYWingding",
       Symbol({0x20, 0x6C, 0x6E, 0x6F, 0x70, 0x71, 0x75, 0x76, 0x9F, 0xA7, 0xA8, 0xD8, 0xE1, 0xE8,
               0xF0, 0xFB, 0xFC, 0xFD, 0xFE})},
  };
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  for (const Promise& p : promises) {
    FT_Face face = nullptr;
    // FreeType reads the image in place and does not copy it, so the bytes must outlive the face.
    // The compiled-in images do.
    ASSERT_EQ(FT_New_Memory_Face(lib, p.image->data, p.image->size, 0, &face), 0) << p.family;
    if (face->charmap == nullptr) {
      // The symbol substitutes carry only a Microsoft Symbol charmap.
      ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL), 0) << p.family;
    }
    EXPECT_STREQ(face->family_name, p.family);
    // Glyph index 0 means that the charmap has no entry for the code. EXPECT rather than ASSERT
    // lets one run report every gap in every face.
    for (uint32_t c : p.codes) {
      EXPECT_NE(FT_Get_Char_Index(face, c), 0u) << p.family << " lacks U+" << std::hex << c;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
}

TEST(FontBuiltinFacesTest, KoreanFaceCarriesVerticalMetricsAndProportionalLatin) {
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(lib, kFontBuiltin_EB_SinGothic.data, kFontBuiltin_EB_SinGothic.size,
                               0, &face),
            0);
  // FreeType sets this flag only for a face that carries vertical metrics.
  EXPECT_TRUE(FT_HAS_VERTICAL(face));
  // A size has to be set before glyphs are loaded, as the advances are scaled to it. At 200
  // pixels, with hinting off, rounding has little effect on the comparison of widths.
  FT_Set_Pixel_Sizes(face, 200, 200);
  ASSERT_EQ(FT_Load_Char(face, 'W', FT_LOAD_NO_HINTING), 0);
  // The face has a single glyph slot, and loading the next character overwrites it, so the first
  // advance is copied out before 'i' is loaded.
  const long w = face->glyph->advance.x;
  ASSERT_EQ(FT_Load_Char(face, 'i', FT_LOAD_NO_HINTING), 0);
  // In a fixed-pitch design both advances would be equal and this would fail; W has to be more
  // than twice as wide as i.
  EXPECT_GT(w, 2 * face->glyph->advance.x);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

using FontFaceTableTest = FontEngineFixture;

TEST_F(FontFaceTableTest, CompiledInFacesComeFirstThenTheHostFonts) {
  EXPECT_EQ(e->koreanFaceIndex, 0);
  EXPECT_EQ(e->symbolFaceIndex, 1);
  EXPECT_EQ(e->wingdingFaceIndex, 2);
  EXPECT_EQ(e->firstHostFace, 3);
  // Three compiled-in faces plus at least four from the host: DejaVu Sans and the three families
  // searched for below. The test therefore needs those fonts installed.
  ASSERT_GE(e->faceCount, 7);
  EXPECT_STREQ(e->faces[0]->family_name, "EB_SinGothic");
  EXPECT_STREQ(e->faces[3]->family_name, "DejaVu Sans");
  // Among the host faces only the first has a checked position. The others are looked up by name,
  // so their order may change.
  std::vector<std::string> families;
  for (int i = 0; i < e->faceCount; ++i) families.push_back(e->FaceFamilyName(i));
  for (const char* f : {"WenQuanYi Micro Hei", "Loma", "Amiri"}) {
    EXPECT_NE(std::find(families.begin(), families.end(), f), families.end()) << f;
  }
  for (int i = 0; i < 8; ++i) EXPECT_NE(e->builtinFaces[i], nullptr) << i;
  EXPECT_NE(e->timesFull, nullptr);
  // The default face is the compiled-in Korean face, measured once.
  EXPECT_EQ(e->defaultFamilyCode, 0);
  EXPECT_FALSE(e->fixedPitchDefault);
  EXPECT_EQ(e->size, 20);
  EXPECT_STREQ(e->fontPath, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  EXPECT_EQ(FontEngine::Current(), m_handle);
}

// Each row is one request and its expected answer. For kind 3 the index picks a substitute and the
// style a variant: index 0 with style 2 gives the italic image and reports style 2. Index 7 with
// style 2 gives the plain HYBatang image and reports 0, which tells the caller that the style is
// not in the data. Index 8 and kind 6 lie outside the range and give null with size 0.
TEST_F(FontFaceTableTest, FontDataKinds) {
  struct Case {
    int32_t kind, index, style;
    const void* data;
    int32_t size, outStyle;
  } cases[] = {
      {1, 0, 0, kFontBuiltin_EB_SinGothic.data, kFontBuiltin_EB_SinGothic.size, 0},
      {2, 0, 0, kFontBuiltin_EB_SinGothic.data, kFontBuiltin_EB_SinGothic.size, 0},
      {3, 0, 2, kFontBuiltin_HYTRSerif_Italic.data, kFontBuiltin_HYTRSerif_Italic.size, 2},
      {3, 0, 1, kFontBuiltin_HYTRSerif_Bold.data, kFontBuiltin_HYTRSerif_Bold.size, 1},
      {3, 0, 0, kFontBuiltin_HYTRSerif.data, kFontBuiltin_HYTRSerif.size, 0},
      {3, 7, 2, kFontBuiltin_HYBatang.data, kFontBuiltin_HYBatang.size, 0},
      {3, 8, 0, nullptr, 0, 0},
      {4, 0, 0, kFontBuiltin_HYSymbol.data, kFontBuiltin_HYSymbol.size, 0},
      {5, 0, 0, kFontBuiltin_HYWingding.data, kFontBuiltin_HYWingding.size, 0},
      {6, 0, 0, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting from -1 shows that both outputs are written even when the answer is 0 or null.
    int32_t size = -1, style = -1;
    EXPECT_EQ(e->GetFontData(c.kind, c.index, &size, c.style, &style), c.data) << c.kind;
    EXPECT_EQ(size, c.size) << c.kind << " " << c.index;
    EXPECT_EQ(style, c.outStyle) << c.kind << " " << c.index;
  }
  int32_t size = -1;
  // Kind 0 answers with the font path instead of font bytes. The comparison is of pointers, so it
  // must be the engine's own string, not a copy, and a null style output is accepted.
  EXPECT_EQ(e->GetFontData(0, 0, &size, 0, nullptr), e->fontPath);
  EXPECT_EQ(size, 0);
}

TEST_F(FontFaceTableTest, FaceListAndUsedNames) {
  KrArray list;
  e->BuildFaceList(&list);
  // The array counts bytes, and each entry is a pointer to a zero-terminated string of 16-bit
  // units, hence the division here and the multiplied offsets below.
  const uint32_t n = list.size() / sizeof(void*);
  ASSERT_GE(n, 8u + 4u);
  std::vector<std::string> names;
  for (uint32_t i = 0; i < n; ++i) {
    uint16_t* units = nullptr;
    std::memcpy(&units, list.at(i * sizeof(void*)), sizeof(void*));
    std::string s;
    // Keeps seven bits per unit, which preserves ASCII names but garbles Hangul ones: 0xBC14 turns
    // into 0x14. Only Latin names can be compared through this vector.
    for (int k = 0; units[k] != 0; ++k) s.push_back(static_cast<char>(units[k] & 0x7F));
    names.push_back(s);
  }
  EXPECT_EQ(names[0], "Times New Roman");
  EXPECT_EQ(names[4], "Verdana");
  uint16_t* batang = nullptr;
  // Entry 7 is read again from the list because its Hangul form does not survive the seven-bit
  // copy above.
  std::memcpy(&batang, list.at(7 * sizeof(void*)), sizeof(void*));
  // Hangul names under the Korean locale.
  EXPECT_EQ(batang[0], BGetLocale() == 1 ? 0xBC14 : 'B');
  // The compiled-in Korean face is not offered under its own family name, and a host family
  // appears once.
  EXPECT_EQ(std::count(names.begin(), names.end(), "EB_SinGothic"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "DejaVu Sans"), 1);
  // A list that holds an entry is left alone.
  e->BuildFaceList(&list);
  EXPECT_EQ(list.size() / sizeof(void*), n);
  // The strings belong to the caller and are freed one by one. The size check above matters here
  // too, as the second call must not have added or replaced entries.
  for (uint32_t i = 0; i < n; ++i) {
    void* p = nullptr;
    std::memcpy(&p, list.at(i * sizeof(void*)), sizeof(void*));
    KrFree(p);
  }

  // The caller supplies the storage: eight buffers, matching the count that GetUsedFontCount
  // reports. Unlike the face list, these names are 8-bit strings, with Hangul in UTF-8.
  char buffers[8][32];
  char* ptrs[8];
  for (int i = 0; i < 8; ++i) ptrs[i] = buffers[i];
  EXPECT_EQ(e->GetUsedFontCount(), 8);
  EXPECT_EQ(e->GetUsedFontNames(ptrs), 1);
  EXPECT_STREQ(buffers[3], "Courier New");
  EXPECT_STREQ(buffers[6], BGetLocale() == 1 ? "\xEB\x8F\x8B\xEC\x9B\x80" : "Dotum");
  // A null array is refused with 0, against 1 for the filled call above.
  EXPECT_EQ(e->GetUsedFontNames(nullptr), 0);
}

TEST_F(FontFaceTableTest, RichestFaceAndItsFile) {
  // A Chinese ideograph and a Thai letter, each expected from the host font with the most glyphs
  // among those that map it. The paths tie the test to these installed packages.
  EXPECT_STREQ(e->GetFaceFilePath(0x4E2D), "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
  EXPECT_STREQ(e->GetFaceFilePath(0x0E01), "/usr/share/fonts/opentype/tlwg/Loma.otf");
  // Every face qualifies for the space: the one with the most glyphs wins.
  const int32_t richest = e->FindRichestFace(0x20);
  for (int i = e->firstHostFace; i < e->faceCount; ++i) {
    EXPECT_LE(e->Face(i)->num_glyphs, e->Face(richest)->num_glyphs);
  }
}

// Damaged and missing font files: the face is unavailable, the rest load.
class FontBadFilesTest : public KrTestHeap {
 protected:
  // Builds a private folder of broken fonts from a good one. A fatal failure here makes the test
  // body be skipped, but TearDown still runs.
  void SetUp() override {
    KrTestHeap::SetUp();
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/kr_font_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
    const std::string src = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::FILE* in = std::fopen(src.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::vector<char> bytes(1 << 20);
    // Shrinks the buffer from 1 MiB to the bytes actually read, so that half.ttf is cut at half of
    // the font and not at half of the buffer.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
    std::fclose(in);
    write("head.ttf", bytes.data(), 600);
    write("half.ttf", bytes.data(), bytes.size() / 2);
    std::string garbage(4096, '\0');
    // The product is taken before the shift, and the low byte is kept. The file starts 00 DD BB
    // 99, which is no font signature, and it is the same in every run.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 7919 >> 3);
    write("garbage.ttf", garbage.data(), garbage.size());
    write("empty.ttf", "", 0);
  }
  void TearDown() override {
    // The list is cleared first, so that later tests do not get paths to files that are about to
    // vanish. The files go before the folder because rmdir removes only an empty one.
    KrSystemFontListSet(nullptr);
    for (const char* f : {"head.ttf", "half.ttf", "garbage.ttf", "empty.ttf"}) {
      unlink((m_dir + "/" + f).c_str());
    }
    rmdir(m_dir.c_str());
    KrTestHeap::TearDown();
  }
  void write(const char* name, const char* data, size_t n) {
    std::FILE* out = std::fopen((m_dir + "/" + name).c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(data, 1, n, out);
    std::fclose(out);
  }
  std::string path(const char* name) const { return m_dir + "/" + name; }
  std::string m_dir;
};

TEST_F(FontBadFilesTest, DamagedFilesAreSkippedAndTheGoodFaceDraws) {
  // Paths are separated by colons. The file missing.ttf is never written, so this list covers
  // unreadable, empty and absent files, with the good font last to show that loading goes on past
  // the bad ones.
  const std::string list = path("head.ttf") + ":" + path("garbage.ttf") + ":" + path("empty.ttf") +
                           ":" + path("missing.ttf") + ":" +
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  KrSystemFontListSet(list.c_str());
  FontEngineHandle* h = FontEngine::Get();
  ASSERT_NE(h, nullptr);
  // Three compiled-in faces plus the one good file, which takes index 3 as if the bad entries had
  // not been listed.
  EXPECT_EQ(h->engine->faceCount, 4);
  EXPECT_STREQ(h->engine->faces[3]->family_name, "DejaVu Sans");
  // Files the platform does not describe open at start-up.
  EXPECT_EQ(h->engine->OpenedFaceCount(), 4);
  EXPECT_GT(h->engine->CharWidth(0xE9), 0);
  FontEngine::Release(h);
}

TEST_F(FontBadFilesTest, TruncatedFileNeverCrashes) {
  // Half a file may still open (its table directory is intact); whatever
  // FreeType makes of it, measuring and drawing stay safe.
  const std::string list = path("half.ttf");
  KrSystemFontListSet(list.c_str());
  FontEngineHandle* h = FontEngine::Get();
  // Either outcome is accepted: no engine, or one that must survive the calls below. The widths
  // are not checked, since they depend on how much of the file FreeType can read.
  if (h != nullptr) {
    FontEngine* e = h->engine;
    uint16_t name[] = {'D', 'e', 'j', 'a', 'V', 'u', ' ', 'S', 'a', 'n', 's'};
    // The name is passed with its length of 11 units and has no terminating zero.
    e->SetFaceName(name, 11);
    for (uint32_t c : {0x41u, 0xE9u, 0x05D0u, 0x0416u, 0x2200u, 0xFB01u}) e->CharWidth(c);
    FontEngine::Release(h);
  }
  SUCCEED();
}

// The compiled-in faces alone do not make an engine: with no usable host face, Get returns null
// and leaves no engine in the context. The loop below runs only on failure, to name the faces that
// loaded unexpectedly.
TEST_F(FontBadFilesTest, OnlyDamagedFilesGiveNoEngine) {
  const std::string list = path("head.ttf") + ":" + path("garbage.ttf") + ":" + path("empty.ttf");
  KrSystemFontListSet(list.c_str());
  FontEngineHandle* h = FontEngine::Get();
  EXPECT_EQ(h, nullptr);
  if (h != nullptr) {
    for (int i = 0; i < h->engine->faceCount; ++i)
      ADD_FAILURE() << h->engine->faces[i]->family_name;
    FontEngine::Release(h);
  }
  EXPECT_EQ(context()->m_pFontEngine, nullptr);
}

// A list whose only path does not exist falls back to the host's font path, giving three
// compiled-in faces plus one. This differs from the test above, where the listed files exist but
// cannot be used and no engine results.
TEST_F(FontBadFilesTest, WithoutSystemFontsTheHostsFontPathServes) {
  KrSystemFontListSet("/nonexistent/font.ttf");
  FontEngineHandle* h = FontEngine::Get();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->engine->faceCount, 4);
  EXPECT_STREQ(h->engine->fontPath, BGetFontFilePath());
  FontEngine::Release(h);
}

}  // namespace
