// PDF fonts: glyph names and the glyph list, font-name aliases, ToUnicode
// maps, CMaps (embedded, predefined, usecmap cycles), simple and composite
// font objects built from small files, and the text operators against a
// device that records every glyph.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "PdfTestOpen.h"
#include "PdfTestPage.h"
#include "PdfTestPdf.h"
#include "common/KrTestHeap.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfNameNumTable.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/font/PdfCIDFont.h"
#include "pdf/font/PdfCMap.h"
#include "pdf/font/PdfCharNames.h"
#include "pdf/font/PdfFontDict.h"
#include "pdf/font/PdfFontList.h"
#include "pdf/font/PdfFontProgram.h"
#include "pdf/font/PdfGlyphList.h"
#include "pdf/font/PdfGrowArray.h"
#include "pdf/font/PdfPathHelpers.h"
#include "pdf/font/PdfBuiltinEncodings.h"
#include "pdf/font/PdfSettings.h"
#include "pdf/font/PdfSimpleFont.h"
#include "pdf/font/PdfStdFontData.h"
#include "pdf/font/PdfToUnicodeMap.h"
#include "pdf/font/PdfUnicodeEncode.h"
#include "pdf/font/PdfVerticalSubst.h"
#include "pdf/gfx/PdfGfxState.h"
#include "pdf/gfx/PdfOutputDevice.h"
#include "platform/BFile.h"

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

std::string Units(const uint32_t* u, int32_t n) {
  std::string s;
  char buf[16];
  for (int32_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof(buf), "%s%04X", i ? " " : "", u[i]);
    s += buf;
  }
  return s;
}

TEST(PdfGlyphNamesTest, NamesGiveTheirUnicode) {
  struct Case {
    const char* name;
    bool hex;
    const char* units;
  } cases[] = {
      {"A", false, "0041"},
      {"uni00410042", false, "0041 0042"},
      {"uniD800", false, ""},
      {"uni004", false, ""},
      {"u1F600", false, "1F600"},
      {"uD800", false, "0320"},
      {"f_f_i", false, "0066 0066 0069"},
      {"f_", false, "0066"},
      {"A.sc", false, "0041"},
      {".notdef", false, ""},
      {"g3A", true, "003A"},
      {"G12", true, "0012"},
      {"G12", false, "000C"},
      {"65", false, "0041"},
      {"65", true, "0065"},
      {"cid123", false, ""},
      {"ja", false, "044F"},
      {"khi", false, "03C7"},
      {"sigmafinal", false, "03C2"},
      {"fi", false, "FB01"},
  };
  for (const Case& c : cases) {
    uint32_t out[8];
    int32_t n = PdfParseCharName(c.name, out, 8, true, true, true, c.hex, true);
    EXPECT_EQ(Units(out, n), c.units) << c.name << (c.hex ? " (hex)" : "");
  }
}

TEST(PdfGlyphNamesTest, GlyphListAnswersBothWays) {
  struct Case {
    uint32_t value;
    const char* name;  // null: none
  } cases[] = {
      {0x21, "!"},       {0x7E, "asciitilde"},   {0x20, "space"},
      {0x3C2, "sigma1"}, {0x1EBB, "ehookabove"}, {0x1EBC, "Etilde"},
      {0x1EC4, nullptr}, {0x1ED1, nullptr},      {0xFE8D, nullptr},
      {0xA0, "nbspace"}, {0x627, "afii57415"},   {0x10FFFF, nullptr},
  };
  for (const Case& c : cases) {
    const char* n = PdfBuiltinGlyphList::lookupName(c.value);
    if (c.name == nullptr) {
      EXPECT_EQ(n, nullptr) << std::hex << c.value;
    } else {
      ASSERT_NE(n, nullptr) << std::hex << c.value;
      EXPECT_STREQ(n, c.name) << std::hex << c.value;
    }
  }
  EXPECT_EQ(PdfBuiltinGlyphList::toggleArabicForm(0x627), 0xFE8Du);
  EXPECT_EQ(PdfBuiltinGlyphList::toggleArabicForm(0xFE8D), 0x627u);
  EXPECT_EQ(PdfBuiltinGlyphList::toggleArabicForm(0x6C2), 0x6C2u);
  EXPECT_EQ(PdfBuiltinGlyphList::toggleArabicForm(0x41), 0x41u);
  EXPECT_EQ(PdfBuiltinGlyphList::toggleArabicForm(0xFE8E), 0xFE8Eu);
  int32_t n = 0;
  for (const PdfGlyphListEntry* e = PdfBuiltinGlyphList::entries(); e->name != nullptr; ++e) ++n;
  EXPECT_EQ(n, 1817);
}

TEST(PdfGlyphNamesTest, AliasesAndStandardFonts) {
  struct Case {
    const char* base;
    const char* target;
  } cases[] = {
      {"ArialMT", "Arial"},
      {"Helvetica,Bold", "Arial-Bold"},
      {"Helvetica-Italic", "Arial-Oblique"},
      {"CourierNewPS-BoldItalicMT", "Courier-BoldOblique"},
      {"TimesNewRomanPS", "Times-Roman"},
      {"Symbol,BoldItalic", "Symbol"},
      {"Arial,Bold", "Arial-Bold"},
      {"Arial Bold", nullptr},
      {"Helvetica", nullptr},
  };
  for (const Case& c : cases) {
    const char* t = PdfLookupFontAlias(c.base);
    if (c.target == nullptr) {
      EXPECT_EQ(t, nullptr) << c.base;
    } else {
      ASSERT_NE(t, nullptr) << c.base;
      EXPECT_STREQ(t, c.target) << c.base;
    }
  }
  EXPECT_EQ(PdfSettings::findStdFont("Times-Roman"), 12);
  EXPECT_EQ(PdfSettings::findStdFont("Arial"), -1);
  int32_t w = 0;
  ASSERT_TRUE(PdfSettings::stdWidth(4, "H", &w));
  EXPECT_EQ(w, 722);
  ASSERT_TRUE(PdfSettings::stdWidth(0, "A", &w));
  EXPECT_EQ(w, 600);
  EXPECT_FALSE(PdfSettings::stdWidth(4, "nosuchglyph", &w));
  EXPECT_EQ(PdfSettings::substituteStdFont(kPdfFontFixedPitch | kPdfFontForceBold), 1);
  EXPECT_EQ(PdfSettings::substituteStdFont(kPdfFontSerif | kPdfFontItalic), 11);
  EXPECT_EQ(PdfSettings::substituteStdFont(0), 4);
  EXPECT_STREQ(kPdfWinAnsiEncoding[0x80], "Euro");
  EXPECT_STREQ(kPdfStandardEncoding[0x27], "quoteright");
  EXPECT_STREQ(kPdfMacRomanEncoding[0xDB], "currency");
  // Assigned codes of the built-in encodings; WinAnsi's holes show bullets.
  struct Table {
    const char* const* names;
    int32_t assigned;
  } tables[] = {
      {kPdfMacRomanEncoding, 223}, {kPdfWinAnsiEncoding, 224}, {kPdfStandardEncoding, 149}};
  for (const Table& t : tables) {
    int32_t n = 0;
    for (int32_t c = 0; c < 256; ++c) n += t.names[c] != nullptr;
    EXPECT_EQ(n, t.assigned);
  }
  // The symbol fonts give every code of 32-126 and 161-254 but 240 (their
  // programs have a few more).
  for (const char* const* t : {kPdfSymbolEncoding, kPdfZapfDingbatsEncoding})
    for (int32_t c = 32; c < 255; ++c)
      if (c <= 126 || (c >= 161 && c != 240)) EXPECT_NE(t[c], nullptr) << c;
  EXPECT_STREQ(kPdfWinAnsiEncoding[0xB2], "twosuperior");
  EXPECT_STREQ(kPdfMacRomanEncoding[0xDE], "fi");
  EXPECT_STREQ(kPdfMacRomanEncoding[0xBD], "Omega");
  for (int32_t c : {127, 129, 141, 143, 144, 157}) EXPECT_STREQ(kPdfWinAnsiEncoding[c], "bullet");
  EXPECT_STREQ(kPdfMacRomanEncoding[240], "apple");
  EXPECT_STREQ(kPdfMacRomanEncoding[173], "notequal");
  EXPECT_EQ(kPdfMacRomanEncoding[127], nullptr);
}

TEST(PdfGlyphNamesTest, BuiltinEncodingsByPosition) {
  namespace E = PdfBuiltinEncodings;
  struct Known {
    int32_t table, code;
    const char* name;  // null: unassigned
  } known[] = {
      {E::kMacExpert, 32, "space"},          {E::kMacExpert, 33, "exclamsmall"},
      {E::kMacExpert, 48, "zerooldstyle"},   {E::kMacExpert, 72, "onehalf"},
      {E::kMacExpert, 87, "fi"},             {E::kMacExpert, 97, "Asmall"},
      {E::kMacExpert, 122, "Zsmall"},        {E::kMacExpert, 135, "Aacutesmall"},
      {E::kMacExpert, 208, "figuredash"},    {E::kMacExpert, 218, "onesuperior"},
      {E::kMacExpert, 251, "Ringsmall"},     {E::kMacExpert, 60, nullptr},
      {E::kMacExpert, 127, nullptr},         {E::kMacExpert, 255, nullptr},
      {E::kPdfDoc, 24, "breve"},             {E::kPdfDoc, 31, "tilde"},
      {E::kPdfDoc, 39, "quotesingle"},       {E::kPdfDoc, 128, "bullet"},
      {E::kPdfDoc, 146, "trademark"},        {E::kPdfDoc, 158, "zcaron"},
      {E::kPdfDoc, 160, "Euro"},             {E::kPdfDoc, 233, "eacute"},
      {E::kPdfDoc, 159, nullptr},            {E::kPdfDoc, 173, nullptr},
      {E::kPdfDoc, 127, nullptr},            {E::kPdfDoc, 23, nullptr},
      {E::kStandard, 39, "quoteright"},      {E::kStandard, 96, "quoteleft"},
      {E::kWinAnsi, 39, "quotesingle"},      {E::kWinAnsi, 96, "grave"},
      {E::kMacRoman, 202, "space"},          {E::kSymbol, 240, nullptr},
      {E::kZapfDingbats, 240, nullptr},      {E::kExpert, 65, "asuperior"},
      {E::kExpert, 64, nullptr},
  };
  for (const Known& k : known) {
    const char* n = E::name(k.table, k.code);
    if (k.name == nullptr)
      EXPECT_EQ(n, nullptr) << k.table << " " << k.code;
    else
      EXPECT_STREQ(n, k.name) << k.table << " " << k.code;
  }
  // Every table is there and holds its published number of codes.
  const int32_t assigned[9] = {0, 223, 165, 224, 149, 165, 188, 188, 229};
  for (int32_t t = 1; t <= 8; ++t) {
    const char* const* names = E::table(t);
    ASSERT_NE(names, nullptr) << t;
    int32_t n = 0;
    for (int32_t c = 0; c < 256; ++c) n += names[c] != nullptr;
    if (t != E::kSymbol && t != E::kZapfDingbats) EXPECT_EQ(n, assigned[t]) << t;
  }
  EXPECT_EQ(E::table(0), nullptr);
  EXPECT_EQ(E::table(9), nullptr);
  EXPECT_EQ(E::name(E::kMacExpert, -1), nullptr);
  EXPECT_EQ(E::name(E::kMacExpert, 256), nullptr);
  EXPECT_EQ(PdfSettings::getEncoding("MacExpertEncoding"), E::table(E::kMacExpert));
  EXPECT_EQ(PdfSettings::getEncoding("PDFDocEncoding"), nullptr);  // no font encoding
}

TEST(PdfGlyphNamesTest, BaseNamesNormaliseAndChooseASubstitute) {
  struct Case {
    const char* name;
    const char* normal;
    bool bold, italic;
  } cases[] = {
      {"Arial,BoldItalic", "Arial", true, true},
      {"TimesNewRomanPS-BoldItalicMT", "TimesNewRoman", true, true},
      {"Times-Roman", "TimesRoman", false, false},
      {"AngsanaNew-Bold", "TimesRoman", true, false},
      {"Helvetica", "Helvetica", false, false},
      {"MT", "", false, false},
  };
  for (const Case& c : cases) {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%s", c.name);
    bool bold = !c.bold, italic = !c.italic;
    PdfFontList::normalizeName(buf, &bold, &italic);
    EXPECT_STREQ(buf, c.normal) << c.name;
    EXPECT_EQ(bold, c.bold) << c.name;
    EXPECT_EQ(italic, c.italic) << c.name;
  }
  struct Sub {
    const char* name;
    int32_t flags;
    int32_t std;
  } subs[] = {
      {"Arial", kPdfFontSerif, 4},    // the name wins over the default flags
      {"ABCDEF+Arial-BoldMT", 0, 5},  // subset prefix, bold
      {"Verdana-Italic", 0, 7},
      {"CourierNewPS-BoldItalicMT", 0, 2},
      {"Georgia", 0, 12},
      {"Unknown", kPdfFontFixedPitch, 0},  // the flags decide
      {nullptr, kPdfFontSerif | kPdfFontForceBold, 9},
  };
  for (const Sub& s : subs) {
    EXPECT_EQ(PdfFontList::findStdSubstitute(s.name, s.flags), s.std)
        << (s.name != nullptr ? s.name : "(none)");
  }
}

TEST(PdfGlyphNamesTest, UnicodeEncodersWriteWhatFits) {
  struct Case {
    bool utf8;
    uint32_t c;
    int32_t size;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {true, 0x41, 1, {0x41}},
      {true, 0xE9, 2, {0xC3, 0xA9}},
      {true, 0x20AC, 3, {0xE2, 0x82, 0xAC}},
      {true, 0x20AC, 2, {}},
      {true, 0x1F600, 4, {0xF0, 0x9F, 0x98, 0x80}},
      {true, 0x110000, 8, {}},
      {false, 0x41, 2, {0x00, 0x41}},
      {false, 0x1F600, 4, {0xD8, 0x3D, 0xDE, 0x00}},
      {false, 0x1F600, 3, {}},
      {false, 0x110000, 4, {}},
  };
  for (const Case& c : cases) {
    uint8_t buf[8] = {};
    int32_t n =
        c.utf8 ? PdfUnicodeEncodeUTF8(c.c, buf, c.size) : PdfUnicodeEncodeUCS2(c.c, buf, c.size);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + n), c.bytes) << std::hex << c.c;
  }
}

class PdfFontHeapTest : public KrTestHeap {};

// A GSUB table: script "kana" with features "vert" (lookup 0) and "vrt2"
// (lookups 0 and 1); lookup 0: format 1, coverage (5, 9, 7), delta 100;
// lookup 1: format 2, coverage range 20..21, substitutes (500, 0).
std::vector<uint8_t> TestGsub(const char* secondTag = "vrt2") {
  std::vector<uint8_t> b;
  auto w16 = [&](uint32_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
  };
  w16(1), w16(0), w16(10), w16(32), w16(60);              // header
  w16(1), tag("kana"), w16(8);                            // ScriptList at 10
  w16(4), w16(0);                                         // Script at 18
  w16(0), w16(0xFFFF), w16(2), w16(0), w16(1);            // LangSys at 22
  w16(2), tag("vert"), w16(14), tag(secondTag), w16(20);  // FeatureList at 32
  w16(0), w16(1), w16(0);                                 // Feature at 46
  w16(0), w16(2), w16(0), w16(1);                         // Feature at 52
  w16(2), w16(6), w16(30);                                // LookupList at 60
  w16(1), w16(0), w16(1), w16(8);                         // Lookup 0 at 66
  w16(1), w16(6), w16(100);                               // subtable at 74
  w16(1), w16(3), w16(5), w16(9), w16(7);                 // coverage at 80
  w16(1), w16(0), w16(1), w16(8);                         // Lookup 1 at 90
  w16(2), w16(10), w16(2), w16(500), w16(0);              // subtable at 98
  w16(2), w16(1), w16(20), w16(21), w16(0);               // coverage at 108
  return b;
}

PdfVerticalSubst* MakeSubst(const std::vector<uint8_t>& bytes, size_t length) {
  auto* copy = static_cast<uint8_t*>(PdfMem::alloc(int64_t(length > 0 ? length : 1)));
  std::memcpy(copy, bytes.data(), length);
  return new PdfVerticalSubst(copy, int32_t(length));
}

TEST_F(PdfFontHeapTest, VerticalFormsComeFromTheGsubTable) {
  std::vector<uint8_t> gsub = TestGsub();
  PdfVerticalSubst* v = MakeSubst(gsub, gsub.size());
  v->setupVerticalSubst("kana");
  struct Case {
    uint32_t g, vert;
  } cases[] = {{5, 105}, {9, 109}, {7, 7}, {20, 500}, {21, 21}, {3, 3}};
  for (const Case& c : cases) EXPECT_EQ(v->mapToVertGID(c.g), c.vert) << c.g;
  v->setupVerticalSubst(nullptr);
  EXPECT_EQ(v->mapToVertGID(5), 5u);
  delete v;
  // Without "vrt2" the "vert" feature (lookup 0 only) is used.
  gsub = TestGsub("abcd");
  v = MakeSubst(gsub, gsub.size());
  v->setupVerticalSubst("kana");
  EXPECT_EQ(v->mapToVertGID(5), 105u);
  EXPECT_EQ(v->mapToVertGID(20), 20u);
  delete v;
  // Another script: nothing.
  v = MakeSubst(gsub, gsub.size());
  v->setupVerticalSubst("hani");
  EXPECT_EQ(v->mapToVertGID(5), 5u);
  delete v;
  // Every truncation reads inside the bytes and answers something sane.
  gsub = TestGsub();
  for (size_t n = 0; n < gsub.size(); ++n) {
    v = MakeSubst(gsub, n);
    v->setupVerticalSubst("kana");
    uint32_t r = v->mapToVertGID(5);
    EXPECT_TRUE(r == 5 || r == 105) << n;
    delete v;
  }
}

TEST_F(PdfFontHeapTest, NameNumTableGrowsAtHalfAndWraps) {
  PdfNameNumTable t;
  char key[16];
  for (int i = 0; i < 15; ++i) {
    std::snprintf(key, sizeof(key), "k%d", i);
    t.set(key, i + 1);
  }
  EXPECT_EQ(t.getSize(), 31);
  t.set("k15", 16);
  EXPECT_EQ(t.getSize(), 63);
  for (int i = 0; i < 16; ++i) {
    std::snprintf(key, sizeof(key), "k%d", i);
    EXPECT_EQ(t.lookup(key), i + 1) << key;
  }
  EXPECT_EQ(t.lookup("absent"), 0);
  t.set("k3", 99);
  EXPECT_EQ(t.lookup("k3"), 99);
  // Two keys whose home is the last slot of a fresh table: the second
  // wraps to slot 0 and is still found.
  auto home = [](const char* k) {
    uint32_t h = 0;
    for (const char* p = k; *p != 0; ++p) h = h * 17 + uint8_t(*p);
    return h % 31;
  };
  std::vector<std::string> last;
  for (int i = 0; last.size() < 2 && i < 100000; ++i) {
    std::string k = "w" + std::to_string(i);
    if (home(k.c_str()) == 30) last.push_back(k);
  }
  ASSERT_EQ(last.size(), 2u);
  PdfNameNumTable w;
  w.set(last[0].c_str(), 7);
  w.set(last[1].c_str(), 8);
  EXPECT_EQ(w.lookup(last[0].c_str()), 7);
  EXPECT_EQ(w.lookup(last[1].c_str()), 8);
}

TEST_F(PdfFontHeapTest, PathsLinesAndGrowableArrays) {
  struct Case {
    const char* path;
    const char* component;
    const char* result;
  } cases[] = {
      {"/usr/share", "fonts", "/usr/share/fonts"},
      {"/usr/share/", "fonts", "/usr/share/fonts"},
      {"", "fonts", "fonts"},
      {"/a", "..", "/"},
      {"a", "..", ".."},
      {"a/b", "..", "a"},
      {"/a/b/", "..", "/a"},
      {"/a", ".", "/a"},
  };
  for (const Case& c : cases) {
    PdfString* p = new PdfString(c.path);
    PdfPathAppend(p, c.component);
    EXPECT_STREQ(p->getCString(), c.result) << c.path << " + " << c.component;
    delete p;
  }
  PdfString* home = PdfGetHomeDir();
  EXPECT_GT(home->getLength(), 0);
  delete home;

  std::string path = ::testing::TempDir() + "/getline.txt";
  std::ofstream(path, std::ios::binary) << "x\r\ny\rz";
  struct Read {
    int32_t size;
    std::vector<std::string> lines;
  } reads[] = {{80, {"x\r\n", "y\r", "z"}}, {3, {"x\r", "\n", "y\r", "z"}}};
  for (const Read& r : reads) {
    void* f = BFopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[80];
    std::vector<std::string> got;
    while (PdfFileGetLine(buf, r.size, f) != nullptr) got.emplace_back(buf);
    BFclose(f);
    EXPECT_EQ(got, r.lines) << r.size;
  }

  PdfGrowArray a;
  for (uint32_t i = 0; i < 5; ++i) ASSERT_TRUE(a.push(i * 10));
  EXPECT_EQ(a.capacity, 8);
  EXPECT_EQ(a.remove(1), 10u);
  EXPECT_EQ(a.capacity, 4);
  EXPECT_EQ(a.count, 4);
  EXPECT_EQ(a.data[1], 20u);
  ASSERT_TRUE(a.push(50));
  EXPECT_EQ(a.capacity, 8);
  for (uint32_t i = 0; i < 100; ++i) ASSERT_TRUE(a.push(i));
  EXPECT_EQ(a.count, 105);
  EXPECT_EQ(a.remove(-1), 0u);
  EXPECT_EQ(a.remove(105), 0u);
  a.free();
}

TEST_F(PdfFontHeapTest, ToUnicodeMapsParseAndMerge) {
  const std::string text =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
      "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
      "3 beginbfchar <0001> <0041> <0002> <D83DDE00> <0003> <00660069> endbfchar\n"
      "2 beginbfrange <0010> <0012> <0061> <0020> <0021> [<0078> <0079>] endbfrange\n"
      "1 beginbfrange <0000> <FFFF> <0030> endbfrange\n"  // every 16-bit code
      "endcmap end end\n";
  PdfToUnicodeMap* map = PdfToUnicodeMap::parseString(text.data(), int32_t(text.size()), 16);
  ASSERT_NE(map, nullptr);
  struct Case {
    uint32_t code;
    const char* units;
  } cases[] = {{1, "0031"},    {2, "0032"},    {3, "0033"},      {0x11, "0041"},
               {0x20, "0050"}, {0x21, "0051"}, {0xFFFF, "1002F"}};
  // The last range replaced everything; check the earlier ones on a fresh map.
  for (const Case& c : cases) {
    uint32_t out[8];
    int32_t n = map->mapToUnicode(c.code, out, 8);
    EXPECT_EQ(Units(out, n), c.units) << c.code;
  }
  map->decRefCnt();
  const std::string plain = text.substr(0, text.find("1 beginbfrange"));
  map = PdfToUnicodeMap::parseString(plain.data(), int32_t(plain.size()), 16);
  ASSERT_NE(map, nullptr);
  Case plainCases[] = {{1, "0041"},    {2, "1F600"},   {3, "0066 0069"},
                       {0x10, "0061"}, {0x12, "0063"}, {0x20, "0078"},
                       {0x21, "0079"}, {0x22, ""},     {0x50000, ""}};
  for (const Case& c : plainCases) {
    uint32_t out[8];
    int32_t n = map->mapToUnicode(c.code, out, 8);
    EXPECT_EQ(Units(out, n), c.units) << c.code;
  }
  const std::string more = "1 beginbfchar <0001> <0042> endbfchar";
  map->mergeString(more.data(), int32_t(more.size()), 16);
  uint32_t out[8];
  EXPECT_EQ(Units(out, map->mapToUnicode(1, out, 8)), "0042");
  map->decRefCnt();
}

// Codes are read by the font's code width: d = bits / 4 hex digits (bfchar
// also takes d + 2 written "00" first); a malformed entry is passed over and
// the entries after it still count.
TEST_F(PdfFontHeapTest, ToUnicodeCodesFollowTheCodeWidth) {
  struct Case {
    int bits;
    const char* text;
    uint32_t code;
    const char* units;
  } cases[] = {
      {8, "1 beginbfchar <20> <0041> endbfchar", 0x20, "0041"},
      {8, "1 beginbfchar <0020> <0041> endbfchar", 0x20, "0041"},
      {8, "1 beginbfchar <020> <0041> endbfchar", 0x20, ""},
      {8, "1 beginbfchar <1020> <0041> endbfchar", 0x1020, ""},
      {16, "1 beginbfchar <20> <0041> endbfchar", 0x20, ""},
      {16, "1 beginbfchar <000020> <0041> endbfchar", 0x20, "0041"},
      {16, "1 beginbfrange <0041> <0043> <0061> endbfrange", 0x43, "0063"},
      {8, "1 beginbfrange <41> <43> <0061> endbfrange", 0x42, "0062"},
      {8, "1 beginbfrange <0041> <0043> <0061> endbfrange", 0x42, ""},
      {16, "1 beginbfrange <0041> <0042> [<0062> <0063006B>] endbfrange", 0x41, "0062"},
      {16, "1 beginbfrange <0041> <0042> [<0062> <0063006B>] endbfrange", 0x42, "0063 006B"},
      {16, "1 beginbfrange <0043> <0041> <0061> endbfrange", 0x42, ""},
      // Only the first 8 units of a long target; six digits are one unit;
      // a bfrange counts up the last unit.
      {16, "1 beginbfchar <0001> <0041004200430044004500460047004800490050> endbfchar", 1,
       "0041 0042 0043 0044 0045 0046 0047 0048"},
      {16, "1 beginbfchar <0001> <004142> endbfchar", 1, "0041"},
      {16, "1 beginbfrange <0001> <0003> <00660069> endbfrange", 3, "0066 006B"},
      // Malformed pairs and triples are passed over.
      {8, "3 beginbfchar <01> /space <02> (B) <03> <0043> endbfchar", 3, "0043"},
      {8, "3 beginbfchar <01> /space <02> (B) <03> <0043> endbfchar", 1, ""},
      {8, "2 beginbfrange <10> <12> /x <20> <21> <0061> endbfrange", 0x21, "0062"},
      // An array longer than its range is read whole: the next entry stands.
      {8, "2 beginbfrange <10> <10> [<0061> <0062> <0063>] <20> <20> <0041> endbfrange", 0x20, "0041"},
      {8, "2 beginbfrange <10> <10> [<0061> <0062> <0063>] <20> <20> <0041> endbfrange", 0x11, ""},
  };
  for (const Case& c : cases) {
    PdfToUnicodeMap* map = PdfToUnicodeMap::parseString(c.text, int32_t(std::strlen(c.text)), c.bits);
    ASSERT_NE(map, nullptr);
    uint32_t out[8];
    EXPECT_EQ(Units(out, map->mapToUnicode(c.code, out, 8)), c.units) << c.bits << " " << c.text;
    map->decRefCnt();
  }
}

TEST_F(PdfFontHeapTest, ToUnicodeSequencesAnswerWhatFitsAndMapBack) {
  const char text[] =
      "3 beginbfchar <0001> <004100420043> <0002> <0041> <0003> <0066006C> endbfchar "
      "1 beginbfrange <0010> <0011> <0061> endbfrange";
  PdfToUnicodeMap* map = PdfToUnicodeMap::parseString(text, int32_t(std::strlen(text)), 16);
  ASSERT_NE(map, nullptr);
  uint32_t out[8] = {0, 0, 0};
  EXPECT_EQ(map->mapToUnicode(1, out, 1), 1);
  EXPECT_EQ(out[0], 0x41u);
  EXPECT_EQ(out[1], 0u);
  EXPECT_EQ(map->mapToUnicode(1, out, 2), 2);
  EXPECT_EQ(map->mapToUnicode(1, out, 8), 3);
  struct Back {
    std::vector<uint32_t> units;
    bool found;
    uint32_t code;
  } backs[] = {{{0x41}, true, 2},          {{0x62}, true, 0x11},      {{0x66, 0x6C}, true, 3},
               {{0x41, 0x42, 0x43}, true, 1}, {{0x41, 0x42}, false, 0}, {{0x7A}, false, 0}};
  for (const Back& b : backs) {
    uint32_t code = 999;
    EXPECT_EQ(map->mapToCharCode(b.units.data(), int32_t(b.units.size()), &code), b.found) << b.units[0];
    if (b.found) EXPECT_EQ(code, b.code) << b.units[0];
  }
  map->decRefCnt();
}

// usecmap brings in a CMap resource file where it stands: later entries win
// over it, a missing one is passed over.
TEST_F(PdfFontHeapTest, ToUnicodeUsecmapReadsTheResourceFile) {
  if (!std::ifstream("/usr/share/poppler/cMap/Adobe-Japan1/Adobe-Japan1-UCS2").good()) {
    GTEST_SKIP() << "no CMap resource files";
  }
  PdfToUnicodeMap* res = PdfToUnicodeMap::parseResource("Adobe-Japan1-UCS2", 16);
  ASSERT_NE(res, nullptr);
  uint32_t out[8];
  EXPECT_EQ(Units(out, res->mapToUnicode(0x22, out, 8)), "0041");
  res->decRefCnt();
  EXPECT_EQ(PdfToUnicodeMap::parseResource("NoSuchCMap", 16), nullptr);
  EXPECT_EQ(PdfToUnicodeMap::parseResource("../Adobe-Japan1/Adobe-Japan1-UCS2", 16), nullptr);
  const char text[] =
      "/CIDInit /ProcSet findresource begin /NoSuchCMap usecmap /Adobe-Japan1-UCS2 usecmap "
      "1 beginbfchar <0022> <0058> endbfchar";
  PdfToUnicodeMap* map = PdfToUnicodeMap::parseString(text, int32_t(std::strlen(text)), 16);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(Units(out, map->mapToUnicode(0x22, out, 8)), "0058");
  EXPECT_EQ(Units(out, map->mapToUnicode(0x23, out, 8)), "0042");
  map->decRefCnt();
}

TEST_F(PdfFontHeapTest, CMapsDecodeCodeSpacesAndRefuseCycles) {
  const std::string text =
      "/CMapName /Test def /WMode 1 def\n"
      "2 begincodespacerange <00> <80> <8140> <9FFC> endcodespacerange\n"
      "1 begincidrange <20> <7E> 1 endcidrange\n"
      "2 begincidrange <8140> <817E> 633 <8180> <81AC> 696 endcidrange\n"
      "1 begincidchar <8150> 9999 endcidchar\n";
  PdfCMap* m = PdfCMap::parse("Adobe-Japan1", text.data(), int32_t(text.size()), nullptr, 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->getWMode(), 1);
  struct Case {
    std::vector<uint8_t> bytes;
    int32_t used;
    uint32_t cid;
  } cases[] = {
      {{0x41}, 1, 34},         {{0x81, 0x40}, 2, 633}, {{0x81, 0x41}, 2, 634},
      {{0x81, 0x50}, 2, 9999}, {{0x81, 0x80}, 2, 696}, {{0x81}, 1, 0},
      {{0xA0, 0x41}, 1, 0},    {{0x05}, 1, 0},
  };
  for (const Case& c : cases) {
    uint32_t cid = 77;
    int32_t used = m->getCID(c.bytes.data(), int32_t(c.bytes.size()), &cid);
    EXPECT_EQ(used, c.used) << int(c.bytes[0]);
    EXPECT_EQ(cid, c.cid) << int(c.bytes[0]);
  }
  m->decRefCnt();

  // Only the last byte runs through a range: 8141..82FF covers 8141..81FF.
  const std::string runs =
      "1 begincodespacerange <8140> <FEFE> endcodespacerange\n"
      "1 begincidrange <8141> <82FF> 100 endcidrange\n"
      "1 begincidrange <8350> <8340> 900 endcidrange\n";
  m = PdfCMap::parse("Adobe-Japan1", runs.data(), int32_t(runs.size()), nullptr, 0);
  ASSERT_NE(m, nullptr);
  struct Run {
    uint8_t b0, b1;
    uint32_t cid;
  } runCases[] = {{0x81, 0x41, 100}, {0x81, 0xFF, 100 + 0xBE}, {0x82, 0x41, 0}, {0x82, 0xFF, 0}, {0x83, 0x45, 0}};
  for (const Run& r : runCases) {
    const uint8_t bytes[2] = {r.b0, r.b1};
    uint32_t cid = 77;
    EXPECT_EQ(m->getCID(bytes, 2, &cid), 2) << int(r.b0) << " " << int(r.b1);
    EXPECT_EQ(cid, r.cid) << int(r.b0) << " " << int(r.b1);
  }
  m->decRefCnt();

  // A CMap that uses itself: the chain already holds its name.
  const std::string self = "/Loop usecmap 1 begincodespacerange <00> <FF> endcodespacerange";
  const char* chain[] = {"Loop"};
  m = PdfCMap::parse("Adobe-Japan1", self.data(), int32_t(self.size()), chain, 1);
  ASSERT_NE(m, nullptr);
  uint32_t cid = 5;
  EXPECT_EQ(m->getCID(reinterpret_cast<const uint8_t*>("A"), 1, &cid), 1);
  EXPECT_EQ(cid, 0u);
  m->decRefCnt();

  // Names that would leave the CMap folder are refused.
  EXPECT_EQ(PdfCMap::makePredefined("Adobe-Japan1", "../../../etc/passwd"), nullptr);
  EXPECT_EQ(PdfCMap::makePredefined("..", "UniJIS-UCS2-H"), nullptr);
  // "Identity" alone is the horizontal identity.
  PdfCMap* plain = PdfCMap::makePredefined("Adobe-Identity", "Identity");
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->isIdentity());
  EXPECT_EQ(plain->getWMode(), 0);
  plain->decRefCnt();
  PdfCMap* id = PdfCMap::makePredefined("Adobe-Japan1", "Identity-V");
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->getWMode(), 1);
  const uint8_t two[] = {0x12, 0x34};
  EXPECT_EQ(id->getCID(two, 2, &cid), 2);
  EXPECT_EQ(cid, 0x1234u);
  id->decRefCnt();
}

TEST_F(PdfFontHeapTest, ReverseMapsRecordEveryCodeUnderItsCID) {
  // <41>..<43> -> 10..12; <8140> -> 11 as well; <42> later taken over by
  // CID 20 (so it is not recorded under 11); a range running past the
  // table stops at its end.
  const std::string text =
      "2 begincodespacerange <00> <80> <8140> <9FFC> endcodespacerange\n"
      "2 begincidrange <41> <43> 10 <8140> <8141> 11 endcidrange\n"
      "1 begincidchar <42> 20 endcidchar\n"
      "1 begincidrange <60> <7F> 28 endcidrange\n";
  PdfCMap* m = PdfCMap::parse("Adobe-Japan1", text.data(), int32_t(text.size()), nullptr, 0);
  ASSERT_NE(m, nullptr);
  struct Case {
    int32_t k;
    uint32_t cid;
    std::vector<uint32_t> row;
  } cases[] = {
      {2, 10, {0x41, 0}},       {2, 11, {0x8140, 0}}, {2, 12, {0x43, 0x8141}},
      {2, 20, {0x42, 0}},       {2, 28, {0x60, 0}},   {2, 29, {0x61, 0}},
      {1, 12, {0x43}},  // one slot: the first code in byte order keeps it
      {2, 5, {0, 0}},
  };
  constexpr uint32_t kLen = 30;
  for (const Case& c : cases) {
    std::vector<uint32_t> table(kLen * uint32_t(c.k), 0);
    m->setReverseMap(table.data(), kLen, c.k);
    std::vector<uint32_t> row(table.begin() + c.cid * c.k, table.begin() + (c.cid + 1) * c.k);
    EXPECT_EQ(row, c.row) << "cid " << c.cid << " k " << c.k;
  }
  // A row that already holds a code keeps it once; a full row stays.
  std::vector<uint32_t> table(kLen * 2, 0);
  table[12 * 2] = 0x43;
  table[10 * 2] = 7, table[10 * 2 + 1] = 8;
  m->setReverseMap(table.data(), kLen, 2);
  EXPECT_EQ(table[12 * 2], 0x43u);
  EXPECT_EQ(table[12 * 2 + 1], 0x8141u);
  EXPECT_EQ(table[10 * 2], 7u);
  EXPECT_EQ(table[10 * 2 + 1], 8u);
  m->decRefCnt();

  // Identity: every code under itself.
  PdfCMap* id = PdfCMap::makePredefined("Adobe-Identity", "Identity-H");
  ASSERT_NE(id, nullptr);
  std::vector<uint32_t> ident(8, 0);
  id->setReverseMap(ident.data(), 8, 1);
  EXPECT_EQ(ident, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  id->decRefCnt();

  // A vertical CMap holds its own codes and those of its parent it does
  // not take over: U+3001 is the vertical comma (CID 7887), U+3042 keeps
  // the horizontal CID 843 through usecmap.
  PdfCMap* v = PdfCMap::makePredefined("Adobe-Japan1", "UniJIS-UCS2-V");
  if (v == nullptr) return;
  std::vector<uint32_t> vt(0x10000, 0);
  v->setReverseMap(vt.data(), 0x10000, 1);
  EXPECT_EQ(vt[7887], 0x3001u);
  EXPECT_EQ(vt[843], 0x3042u);
  EXPECT_EQ(vt[634], 0u);  // CID 634 (the horizontal comma) is taken over
  v->decRefCnt();
}

TEST_F(PdfFontHeapTest, CMapTextCutAnywhereParsesSafely) {
  // Every prefix and a scrambled copy of CMap text, through both parsers.
  const std::string text =
      "/CMapName /T def 1 begincodespacerange <00> <FF> <8140> <FCFC> endcodespacerange\n"
      "2 begincidrange <8140> <817E> 633 <20> <7E> 1 endcidrange 1 begincidchar <41> 7 "
      "endcidchar 2 beginbfchar <0001> <D83DDE00> <02> <0041> endbfchar 1 beginbfrange "
      "<0010> <0020> [<0061> <0062>] endbfrange /Base usecmap %comment\n";
  std::string scrambled = text;
  for (size_t i = 0; i < scrambled.size(); i += 5) scrambled[i] = char("<>[]0%/ "[i % 8]);
  for (const std::string& t : {text, scrambled}) {
    for (size_t n = 0; n <= t.size(); ++n) {
      // A heap copy of exactly n bytes: reads past it show under ASan.
      char* copy = static_cast<char*>(PdfMem::alloc(int64_t(n > 0 ? n : 1)));
      std::memcpy(copy, t.data(), n);
      PdfCMap* m = PdfCMap::parse("Adobe-Japan1", copy, int32_t(n), nullptr, 0);
      ASSERT_NE(m, nullptr);
      uint32_t cid;
      const uint8_t probe[] = {0x81, 0x40, 0x41};
      EXPECT_GE(m->getCID(probe, 3, &cid), 1);
      m->decRefCnt();
      PdfToUnicodeMap* u = PdfToUnicodeMap::parseString(copy, int32_t(n), 16);
      ASSERT_NE(u, nullptr);
      u->decRefCnt();
      PdfMem::free(copy);
    }
  }
}

TEST_F(PdfFontHeapTest, PredefinedCMapsFromTheDataPackage) {
  PdfCMap* m = PdfCMap::makePredefined("Adobe-Japan1", "90ms-RKSJ-H");
  if (m == nullptr) GTEST_SKIP() << "poppler-data not installed";
  // 0x82A0 is hiragana "a" in Shift-JIS (CID 843); 0x41 is the
  // proportional "A" (CID 264).
  const uint8_t a[] = {0x82, 0xA0}, latin[] = {0x41};
  uint32_t cid = 0;
  EXPECT_EQ(m->getCID(a, 2, &cid), 2);
  EXPECT_EQ(cid, 843u);
  EXPECT_EQ(m->getCID(latin, 1, &cid), 1);
  EXPECT_EQ(cid, 264u);
  m->decRefCnt();
  // A font of another collection may name it too.
  m = PdfCMap::makePredefined("Adobe-Identity", "UniJIS-UCS2-H");
  ASSERT_NE(m, nullptr);
  const uint8_t hiraganaA[] = {0x30, 0x42};
  EXPECT_EQ(m->getCID(hiraganaA, 2, &cid), 2);
  EXPECT_EQ(cid, 843u);
  m->decRefCnt();
  // The vertical CMap reaches the horizontal one through usecmap.
  m = PdfCMap::makePredefined("Adobe-Japan1", "90ms-RKSJ-V");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->getWMode(), 1);
  EXPECT_EQ(m->getCID(a, 2, &cid), 2);
  EXPECT_EQ(cid, 843u);
  m->decRefCnt();
}

TEST_F(PdfFontHeapTest, GlyphOutlinesStayWithinTheDocumentBudget) {
  char a[512], b[512];
  ASSERT_TRUE(PdfSettings::stdFontFile(4, a, sizeof(a)));
  ASSERT_TRUE(PdfSettings::stdFontFile(12, b, sizeof(b)));
  PdfFontProgram* pa = PdfFontProgram::fromFile(a);
  PdfFontProgram* pb = PdfFontProgram::fromFile(b);
  if (pa == nullptr || pb == nullptr) {
    delete pa;
    delete pb;
    GTEST_SKIP() << "fonts-urw-base35 not installed";
  }
  PdfGlyphBudget* budget = new PdfGlyphBudget(20000);
  pa->setBudget(budget);
  pb->setBudget(budget);
  int64_t drawn = 0;
  for (int round = 0; round < 3; ++round) {
    for (uint32_t g = 1; g < 300; ++g) {
      PdfFontProgram* p = (g & 1) ? pa : pb;
      if (p->outline(g) != nullptr) ++drawn;
      EXPECT_LE(budget->used(), budget->limit());
      EXPECT_EQ(budget->used(), pa->outlineCacheBytes() + pb->outlineCacheBytes());
    }
  }
  EXPECT_GT(drawn, 500);
  // A cached outline is the same outline as a fresh load.
  const PdfGlyphOutline* o = pa->outline(pa->glyphOfName("a"));
  ASSERT_NE(o, nullptr);
  std::vector<float> first(o->points, o->points + 2 * o->pointCount);
  o = pa->outline(pa->glyphOfName("a"));
  EXPECT_EQ(std::vector<float>(o->points, o->points + 2 * o->pointCount), first);
  // The budget may go first: the programs leave it.
  delete budget;
  EXPECT_NE(pa->outline(5), nullptr);
  delete pa;
  delete pb;
}

// Records every glyph the interpreter hands over.
class GlyphRecorder : public PdfOutputDevice {
 public:
  bool isTopDown() override { return true; }
  bool drawsCharsSeparately() override { return true; }
  bool reservedQueryB() override { return false; }
  void drawGlyph(PdfGfxState* state, float x, float y, float dx, float dy, float ox, float oy,
                 uint32_t code, int32_t nBytes, const uint32_t* u, int32_t un) override {
    char buf[128];
    std::snprintf(buf, sizeof(buf), "%u@%.2f,%.2f+%.2f,%.2f [%s]", code, x, y, dx, dy,
                  Units(u, un).c_str());
    if (!log.empty()) log += " ";
    log += buf;
    if (ox != 0 || oy != 0) {
      std::snprintf(buf, sizeof(buf), "~%.2f,%.2f", ox, oy);
      log += buf;
    }
  }
  std::string log;
};

class PdfFontFileTest : public KrTestHeap {
 protected:
  // One page of 200 x 200 points (identity CTM at 72 dpi, top-down device)
  // whose F1 is the object `font`; extra objects follow from number 6.
  PdfDocument* open(const std::string& content, const std::string& font,
                    const std::vector<std::string>& extra = {}) {
    std::vector<std::string> objects = {font};
    objects.insert(objects.end(), extra.begin(), extra.end());
    return PdfTestTextPage(content, "0 0 200 200", objects, "font");
  }
  std::string glyphs(const std::string& content, const std::string& font,
                     const std::vector<std::string>& extra = {}) {
    PdfDocument* doc = open(content, font, extra);
    if (doc == nullptr) return "(no document)";
    GlyphRecorder dev;
    doc->displayPage(&dev, 1, 72, 72, 0, false, true, false, false, false, false, nullptr, nullptr,
                     nullptr, nullptr);
    delete doc;
    return dev.log;
  }
  // The font F1 of the page, built through the font dictionary (one
  // reference the caller drops), with its document.
  PdfFont* font(PdfDocument** doc, const std::string& fontObj,
                const std::vector<std::string>& extra = {}) {
    *doc = open("", fontObj, extra);
    if (*doc == nullptr) return nullptr;
    PdfXRef* xref = (*doc)->getXRef();
    PdfObject obj;
    PdfRef ref{5, 0};
    PdfObject r;
    r.initRef(5, 0);
    r.fetch(xref, &obj);
    if (!obj.isDict()) {
      obj.free();
      return nullptr;
    }
    PdfFont* f = PdfFont::makeFont(xref, "F1", ref.num, ref.gen, obj.dict);
    obj.free();
    return f;
  }
};

TEST_F(PdfFontFileTest, TextOperatorsPlaceEveryGlyph) {
  const char* helv = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  struct Case {
    const char* name;
    const char* content;
    const char* log;
  } cases[] = {
      {"Tj", "BT /F1 10 Tf 5 7 Td (AB) Tj ET",
       "65@5.00,7.00+6.67,0.00 [0041] 66@11.67,7.00+6.67,0.00 [0042]"},
      // A TJ number of 1000 at size 10 moves the next string 10 units left.
      {"TJ", "BT /F1 10 Tf [(A) 1000 (B)] TJ ET",
       "65@0.00,0.00+6.67,0.00 [0041] 66@-3.33,0.00+6.67,0.00 [0042]"},
      {"Tz 2 percent", "BT /F1 10 Tf 2 Tz (AB) Tj ET",
       "65@0.00,0.00+0.13,0.00 [0041] 66@0.13,0.00+0.13,0.00 [0042]"},
      {"code 0 moves but is not drawn", "BT /F1 10 Tf <0041> Tj ET",
       "65@0.00,0.00+6.67,0.00 [0041]"},
      {"unknown font draws in the serif stand-in", "BT /F9 10 Tf (A) Tj ET", "65@0.00,0.00+7.22,0.00 [0041]"},
      {"quote without font leaves the line", "BT 12 TL (A) ' /F1 10 Tf (B) Tj ET",
       "66@0.00,0.00+6.67,0.00 [0042]"},
      {"double quote sets spacing", "BT /F1 10 Tf 10 TL 2 1 (A ) \" ET",
       "65@0.00,-10.00+7.67,0.00 [0041] 32@7.67,-10.00+5.78,0.00 [0020]"},
      {"rise", "BT /F1 10 Tf 3 Ts (A) Tj ET", "65@0.00,3.00+6.67,0.00 [0041]"},
      {"Tm scales the advance", "BT /F1 10 Tf 2 0 0 2 10 10 Tm (A) Tj ET",
       "65@10.00,10.00+13.34,0.00 [0041]"},
      {"code without Unicode gives the code", "BT /F1 10 Tf <01> Tj ET",
       "1@0.00,0.00+0.00,0.00 [0001]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(glyphs(c.content, helv), c.log) << c.name;
  }
}

TEST_F(PdfFontFileTest, SimpleFontsSettleNamesAndWidths) {
  PdfDocument* doc = nullptr;
  // Widths for 32..126 with only 10 entries: 32..41 set, the rest MissingWidth.
  PdfFont* f = font(&doc,
                    "<< /Type /Font /Subtype /TrueType /BaseFont /Foo /FirstChar 32 /LastChar 126 "
                    "/Widths [500 500 500 500 500 500 500 500 500 500] /FontDescriptor 6 0 R >>",
                    {"<< /Type /FontDescriptor /Flags 32 /MissingWidth 250 /Descent 250 >>"});
  ASSERT_NE(f, nullptr);
  auto* sf = static_cast<PdfSimpleFont*>(f);
  EXPECT_TRUE(f->m_ok);
  EXPECT_FLOAT_EQ(sf->getWidth(41), 0.5f);
  EXPECT_FLOAT_EQ(sf->getWidth(42), 0.25f);
  EXPECT_FLOAT_EQ(f->m_descent, -0.25f);
  EXPECT_TRUE(f->m_flags & kPdfFontFixedPitch);  // all widths equal
  EXPECT_STREQ(sf->getCharName(0x80), "Euro");   // TrueType default: WinAnsi
  f->decRefCnt();
  delete doc;

  f = font(&doc,
           "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences "
           "[65 /A /B 200 /C 300 /D] >> >>");
  ASSERT_NE(f, nullptr);
  sf = static_cast<PdfSimpleFont*>(f);
  EXPECT_STREQ(sf->getCharName(65), "A");
  EXPECT_STREQ(sf->getCharName(66), "B");
  EXPECT_STREQ(sf->getCharName(200), "C");
  EXPECT_STREQ(sf->getCharName(0x27), "quoteright");  // standard encoding underneath
  EXPECT_FLOAT_EQ(sf->getWidth(66), 0.667f);          // built-in Helvetica width
  EXPECT_EQ(f->m_stdFont, 4);
  f->decRefCnt();
  delete doc;

  // A Mac expert base encoding gives small capitals and old-style figures;
  // Differences still win over it.
  f = font(&doc,
           "<< /Type /Font /Subtype /Type1 /BaseFont /Foo /Encoding << /BaseEncoding "
           "/MacExpertEncoding /Differences [97 /a] >> >>");
  ASSERT_NE(f, nullptr);
  sf = static_cast<PdfSimpleFont*>(f);
  EXPECT_STREQ(sf->getCharName(98), "Bsmall");
  EXPECT_STREQ(sf->getCharName(49), "oneoldstyle");
  EXPECT_STREQ(sf->getCharName(97), "a");
  EXPECT_TRUE(sf->m_hasEncoding);
  f->decRefCnt();
  delete doc;

  // Type3: FontMatrix scales the widths; a hex-looking name set resolves gXX.
  f = font(&doc,
           "<< /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FontBBox [0 0 1 1] "
           "/CharProcs << >> /FirstChar 65 /LastChar 66 /Widths [500 500] /Encoding "
           "<< /Differences [65 /g25 /gA1] >> >>");
  ASSERT_NE(f, nullptr);
  sf = static_cast<PdfSimpleFont*>(f);
  EXPECT_FLOAT_EQ(sf->getWidth(65), 5.0f);
  uint32_t code, units[8];
  int32_t nu;
  float dx, dy, ox, oy;
  const uint8_t s[] = {65};
  EXPECT_EQ(f->getNextChar(s, 1, &code, units, 8, &nu, &dx, &dy, &ox, &oy), 1);
  EXPECT_EQ(Units(units, nu), "0025");
  EXPECT_EQ(f->m_type, fontType3);
  f->decRefCnt();
  delete doc;

  // LastChar -1 reads as 255; an Arial without Widths takes the widths of
  // the sans standard font that draws it (Helvetica), not of the serif one
  // its default flags would give.
  f = font(&doc, "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /LastChar -1 >>");
  ASSERT_NE(f, nullptr);
  sf = static_cast<PdfSimpleFont*>(f);
  EXPECT_STREQ(f->m_name->getCString(), "Arial");
  EXPECT_FLOAT_EQ(sf->getWidth(65), 0.667f);
  f->decRefCnt();
  delete doc;
}

// A font that is none of the standard 14 and gives no Widths is spaced by
// the standard font that draws it. Drawn sans but spaced by the serif widths
// of its default flags, "Page1" of an /Arial set its letters onto each other.
TEST_F(PdfFontFileTest, FontsWithoutWidthsAreSpacedByTheFaceThatDrawsThem) {
  struct Case {
    const char* name;
    const char* font;
    int32_t stdFont;  // the standard font drawing it
    float widthOfA;
  } cases[] = {
      {"Arial, default flags", "<< /Type /Font /Subtype /Type1 /BaseFont /Arial >>", 4, 0.667f},
      {"a mono name", "<< /Type /Font /Subtype /TrueType /BaseFont /Consolas >>", 0, 0.6f},
      {"a bold serif name over sans flags",
       "<< /Type /Font /Subtype /TrueType /BaseFont /Georgia-Bold /FontDescriptor 6 0 R >>", 9,
       0.722f},
      {"an unknown name keeps its flags' font",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Foo /FontDescriptor 6 0 R >>", 4, 0.667f},
  };
  const std::string descriptor = "<< /Type /FontDescriptor /Flags 32 >>";
  for (const Case& c : cases) {
    PdfDocument* doc = nullptr;
    PdfFont* f = font(&doc, c.font, {descriptor});
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_EQ(f->m_stdFont, c.stdFont) << c.name;
    EXPECT_FLOAT_EQ(static_cast<PdfSimpleFont*>(f)->getWidth('A'), c.widthOfA) << c.name;
    f->decRefCnt();
    delete doc;
  }
  // The text of the file that showed it: each letter one Helvetica advance
  // after the one before.
  EXPECT_EQ(glyphs("BT /F1 20 Tf (Pag) Tj ET", "<< /Type /Font /Subtype /Type1 /BaseFont /Arial >>"),
            "80@0.00,0.00+13.34,0.00 [0050] 97@13.34,0.00+11.12,0.00 [0061] "
            "103@24.46,0.00+11.12,0.00 [0067]");
}

TEST_F(PdfFontFileTest, ToUnicodeWinsOverGlyphNames) {
  const char* font =
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [1 /fi] >> "
      "/ToUnicode 6 0 R >>";
  std::string cmap = "1 beginbfchar <02> <0041> endbfchar";
  std::string log = glyphs(
      "BT /F1 10 Tf <0102> Tj ET", font,
      {"<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream"});
  EXPECT_EQ(log, "1@0.00,0.00+5.00,0.00 [FB01] 2@5.00,0.00+0.00,0.00 [0041]");
}

TEST_F(PdfFontFileTest, CompositeFontsDecodeThroughTheirCMap) {
  std::string font =
      "<< /Type /Font /Subtype /Type0 /BaseFont /Foo /Encoding /Identity-H "
      "/DescendantFonts [6 0 R] >>";
  std::vector<std::string> extra = {
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Foo /CIDSystemInfo << /Registry (Adobe) "
      "/Ordering (Identity) /Supplement 0 >> /DW 800 /W [1 [500 /x 600] 10 20 300 30 40] >>"};
  EXPECT_EQ(glyphs("BT /F1 10 Tf <0001000200150030> Tj ET", font, extra),
            "1@0.00,0.00+5.00,0.00 [0001] 2@5.00,0.00+6.00,0.00 [0002] "
            "21@11.00,0.00+8.00,0.00 [0015] 48@19.00,0.00+8.00,0.00 [0030]");
  // Word spacing applies to the single byte 0x20 only.
  EXPECT_EQ(glyphs("BT /F1 10 Tf 100 Tw <0020> Tj ET", font, extra),
            "32@0.00,0.00+8.00,0.00 [0020]");
  // Vertical: a CID outside every W2 range gets DW2's height and origin.
  std::string vfont = font;
  vfont.replace(vfont.find("Identity-H"), 10, "Identity-V");
  extra[0].insert(extra[0].size() - 2, " /W2 [10 20 -500 100 700]");
  EXPECT_EQ(glyphs("BT /F1 10 Tf <0005000A> Tj ET", vfont, extra),
            "5@0.00,0.00+0.00,-10.00 [0005]~4.00,8.80 10@0.00,-10.00+0.00,-5.00 [000A]~1.00,7.00");

  PdfDocument* doc = nullptr;
  PdfFont* f = this->font(&doc, font, extra);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->m_ok);
  EXPECT_TRUE(f->isCIDFont());
  f->decRefCnt();
  delete doc;
  // A composite font of a collection that needs a Unicode table it cannot
  // get, or without a usable CMap, is not ok.
  std::string bad = font;
  bad.replace(bad.find("/Identity-H"), 11, "/NoSuchCMap");
  f = this->font(&doc, bad, extra);
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->m_ok);
  f->decRefCnt();
  delete doc;
}

TEST_F(PdfFontFileTest, CollectionTablesGiveUnicodeWithoutToUnicode) {
  if (!std::ifstream("/usr/share/poppler/cidToUnicode/Adobe-Japan1").good())
    GTEST_SKIP() << "poppler-data not installed";
  std::string font =
      "<< /Type /Font /Subtype /Type0 /BaseFont /MSMincho /Encoding /90ms-RKSJ-H "
      "/DescendantFonts [6 0 R] >>";
  std::vector<std::string> extra = {
      "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /MSMincho /CIDSystemInfo << /Registry "
      "(Adobe) /Ordering (Japan1) /Supplement 2 >> /DW 1000 >>"};
  // Shift-JIS 0x82A0 is CID 843, hiragana "a"; 0x41 is the proportional "A".
  EXPECT_EQ(glyphs("BT /F1 10 Tf <82A041> Tj ET", font, extra),
            "843@0.00,0.00+10.00,0.00 [3042] 264@10.00,0.00+10.00,0.00 [0041]");
  // A Japan2 font has no table and no ToUnicode: not usable, whatever its
  // CMap.
  std::string japan2 = extra[0];
  japan2.replace(japan2.find("Japan1"), 6, "Japan2");
  std::string identity = font;
  identity.replace(identity.find("/90ms-RKSJ-H"), 12, "/Identity-H");
  EXPECT_EQ(glyphs("BT /F1 10 Tf <0001> Tj ET", identity, {japan2}), "");
  EXPECT_NE(glyphs("BT /F1 10 Tf <0001> Tj ET", identity, extra), "");
}

TEST_F(PdfFontFileTest, SubstitutesOfCompositeFontsMapCIDsToTheirGlyphs) {
  const char kFace[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  PdfFontProgram* face = PdfFontProgram::fromFile(kFace);
  if (face == nullptr || !std::ifstream("/usr/share/poppler/cidToUnicode/Adobe-Japan1").good())
    GTEST_SKIP() << "wqy-microhei or poppler-data not installed";
  auto type0 = [](const char* encoding) {
    return std::string("<< /Type /Font /Subtype /Type0 /BaseFont /MSGothic /Encoding /") +
           encoding + " /DescendantFonts [6 0 R] >>";
  };
  const std::string japan1 =
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /MSGothic /CIDSystemInfo << /Registry "
      "(Adobe) /Ordering (Japan1) /Supplement 4 >> >>";
  const std::string cmap =
      "2 beginbfchar <0005> <3042> <0007> <0041> endbfchar";
  const std::string identity =
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Foo /CIDSystemInfo << /Registry (Adobe) "
      "/Ordering (Identity) /Supplement 0 >> >>";
  const std::string toUnicode =
      "<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream";
  std::string withToUnicode = type0("Identity-H");
  withToUnicode.insert(withToUnicode.size() - 2, " /ToUnicode 7 0 R");
  const uint32_t kA = face->glyphOfUnicode(0x3042), kComma = face->glyphOfUnicode(0x3001),
                 kSpace = face->glyphOfUnicode(0x20), kLatinA = face->glyphOfUnicode(0x41),
                 kLatinB = face->glyphOfUnicode(0x42);
  ASSERT_NE(kA, 0u);
  struct Case {
    const char* what;
    std::string font;
    std::vector<std::string> extra;
    std::vector<std::pair<uint32_t, uint32_t>> cidToGlyph;
  } cases[] = {
      // Japan1: hiragana "a" (843), the space (1), the comma (634) and the
      // vertical comma only the V CMaps know (7887).
      {"Japan1 horizontal", type0("UniJIS-UCS2-H"), {japan1},
       {{843, kA}, {1, kSpace}, {634, kComma}, {7887, kComma}, {0, 0}}},
      {"Japan1 vertical", type0("UniJIS-UCS2-V"), {japan1}, {{843, kA}, {7887, kComma}}},
      // Other collections: the font's Unicode, else the CID read as one.
      {"Identity with ToUnicode", withToUnicode, {identity, toUnicode},
       {{5, kA}, {7, kLatinA}, {0x42, kLatinB}}},
  };
  for (const Case& c : cases) {
    PdfDocument* doc = nullptr;
    PdfFont* f = this->font(&doc, c.font, c.extra);
    ASSERT_NE(f, nullptr) << c.what;
    ASSERT_TRUE(f->m_ok && f->isCIDFont()) << c.what;
    int32_t len = -1;
    uint16_t* map = static_cast<PdfCIDFont*>(f)->getSubstCIDToGIDMap(face, &len);
    ASSERT_NE(map, nullptr) << c.what;
    EXPECT_EQ(len, 0x10000) << c.what;
    for (const auto& [cid, glyph] : c.cidToGlyph) EXPECT_EQ(map[cid], glyph) << c.what << " cid " << cid;
    PdfMem::free(map);
    f->decRefCnt();
    delete doc;
  }
  // Without any Unicode map there is nothing to map through.
  PdfDocument* doc = nullptr;
  PdfFont* f = this->font(&doc, type0("Identity-H"), {identity});
  ASSERT_NE(f, nullptr);
  int32_t len = -1;
  EXPECT_EQ(static_cast<PdfCIDFont*>(f)->getSubstCIDToGIDMap(face, &len), nullptr);
  EXPECT_EQ(len, 0);
  f->decRefCnt();
  delete doc;
  // A charmap choice: (3, 10) first.
  EXPECT_GE(face->unicodeCmapIndex(), 0);
  EXPECT_EQ(face->lookupCmapAt(face->unicodeCmapIndex(), 0x3042), kA);
  EXPECT_EQ(face->lookupCmapAt(99, 0x3042), 0u);
  delete face;
}

TEST_F(PdfFontFileTest, FontsSharingAToUnicodeStreamParseItOnce) {
  std::string cmap = "1 beginbfchar <0001> <0041> endbfchar";
  PdfDocument* doc = open(
      "",
      "<< /Type /Font /Subtype /Type0 /BaseFont /One /Encoding /Identity-H /DescendantFonts "
      "[6 0 R] /ToUnicode 7 0 R >>",
      {"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /One /CIDSystemInfo << /Registry (Adobe) "
       "/Ordering (Identity) /Supplement 0 >> >>",
       "<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream",
       "<< /Type /Font /Subtype /Type0 /BaseFont /Two /Encoding /Identity-H /DescendantFonts "
       "[6 0 R] /ToUnicode 7 0 R >>"});
  ASSERT_NE(doc, nullptr);
  PdfXRef* xref = doc->getXRef();
  PdfFont* fonts[2] = {};
  for (int k = 0; k < 2; ++k) {
    PdfObject r, d;
    r.initRef(k == 0 ? 5 : 8, 0);
    ASSERT_TRUE(r.fetch(xref, &d)->isDict());
    fonts[k] = PdfFont::makeFont(xref, k == 0 ? "F1" : "F2", k == 0 ? 5 : 8, 0, d.dict);
    d.free();
    ASSERT_NE(fonts[k], nullptr);
  }
  PdfToUnicodeMap* a = fonts[0]->getToUnicode();
  PdfToUnicodeMap* b = fonts[1]->getToUnicode();
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  uint32_t u[8];
  EXPECT_EQ(Units(u, b->mapToUnicode(1, u, 8)), "0041");
  a->decRefCnt();
  b->decRefCnt();
  fonts[0]->decRefCnt();
  fonts[1]->decRefCnt();
  delete doc;
}

TEST_F(PdfFontFileTest, FontDictionariesShareFontsAndSkipNonFonts) {
  PdfDocument* doc = open("", "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
  ASSERT_NE(doc, nullptr);
  PdfXRef* xref = doc->getXRef();
  PdfObject d = PdfTestParse(
      "<< /F1 5 0 R /F2 5 0 R /Bad 12 /F3 << /Subtype /Type1 /BaseFont "
      "/Times-Bold >> >>");
  ASSERT_TRUE(d.isDict());
  d.dict->xref = xref;
  PdfFontDict* fd = new PdfFontDict(xref, nullptr, d.dict);
  PdfFontDict* again = new PdfFontDict(xref, nullptr, d.dict);
  ASSERT_NE(fd->lookup("F1"), nullptr);
  EXPECT_EQ(fd->lookup("F1"), again->lookup("F1"));  // one font per (tag, object)
  EXPECT_NE(fd->lookup("F1"), fd->lookup("F2"));     // another tag, another font
  EXPECT_EQ(fd->lookup("Bad"), nullptr);
  ASSERT_NE(fd->lookup("F3"), nullptr);
  EXPECT_EQ(fd->lookup("F3")->m_idGen, 999999);
  EXPECT_EQ(fd->lookup("F3"), again->lookup("F3"));  // the same contents, the same font
  // Drawn by the built-in standard program.
  EXPECT_EQ(fd->lookup("F1")->m_programKind, kPdfProgramBuiltin);
  delete fd;
  delete again;
  d.free();
  delete doc;
}

// Fonts written in place in their pages' Font dictionaries, under the same
// name and at the same place: each page draws and reads its text with its
// own font, and a page read again finds the font it had.
TEST_F(PdfFontFileTest, FontsWrittenInPlaceAreKnownByTheirContents) {
  struct Case {
    const char* name;
    std::string fonts[2];  // the F1 of pages 1 and 2
    bool shared;
  } cases[] = {
      {"other encoding",
       {"<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding << /Differences [65 /B] >> >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"},
       false},
      {"other face",
       {"<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold >>"},
       false},
      {"other widths",
       {"<< /Type /Font /Subtype /Type1 /BaseFont /Courier /FirstChar 65 /LastChar 65 /Widths [500] >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /FirstChar 65 /LastChar 65 /Widths [900] >>"},
       false},
      {"the same font twice",
       {"<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"},
       true},
  };
  const std::string content = "BT /F1 10 Tf 10 10 Td (A) Tj ET";
  for (const Case& c : cases) {
    PdfTestFile f;
    f.add("<< /Type /Catalog /Pages 2 0 R >>");
    f.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    for (int p = 0; p < 2; ++p) {
      f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R /Resources << /Font "
            "<< /F1 " + c.fonts[p] + " >> >> >>");
    }
    f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    f.finish();
    const std::string path = ::testing::TempDir() + "/font-in-place.pdf";
    std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
    int err = 0;
    PdfDocument* doc = PdfTestOpen(path, nullptr, nullptr, &err);
    ASSERT_NE(doc, nullptr) << c.name;
    ASSERT_TRUE(doc->loadCatalog()) << c.name;
    std::string logs[3];
    for (int round = 0; round < 3; ++round) {
      const int page = round == 1 ? 2 : 1;  // 1, 2, then 1 again
      GlyphRecorder dev;
      doc->displayPage(&dev, page, 72, 72, 0, false, true, false, false, false, false, nullptr,
                       nullptr, nullptr, nullptr);
      logs[round] = dev.log;
    }
    EXPECT_EQ(logs[2], logs[0]) << c.name;
    if (c.shared) {
      EXPECT_EQ(logs[1], logs[0]) << c.name;
    } else {
      EXPECT_NE(logs[1], logs[0]) << c.name;
    }
    if (std::string(c.name) == "other encoding") {
      EXPECT_NE(logs[0].find("[0042]"), std::string::npos) << logs[0];
      EXPECT_NE(logs[1].find("[0041]"), std::string::npos) << logs[1];
    }
    // The pages' fonts stay in the document's cache: one a font, and reading
    // the pages again made no more.
    EXPECT_EQ(PdfFontCache::of(doc->getXRef())->count(), c.shared ? 1 : 2) << c.name;
    delete doc;
  }
}

TEST_F(PdfFontFileTest, EveryFontOfADocumentStaysSharedPastManyFonts) {
  // Seventy font objects, each read through two resource dictionaries: the
  // second gets the very fonts of the first, the earliest ones included.
  const std::string courier = "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>";
  std::vector<std::string> extra(69, courier);
  PdfDocument* doc = open("", courier, extra);
  ASSERT_NE(doc, nullptr);
  PdfXRef* xref = doc->getXRef();
  std::string fonts = "<<";
  for (int i = 0; i < 70; ++i) fonts += " /F" + std::to_string(i) + " " + std::to_string(5 + i) + " 0 R";
  PdfObject d = PdfTestParse(fonts + " >>");
  ASSERT_TRUE(d.isDict());
  d.dict->xref = xref;
  PdfFontDict* first = new PdfFontDict(xref, nullptr, d.dict);
  PdfFontDict* second = new PdfFontDict(xref, nullptr, d.dict);
  for (int i = 0; i < 70; ++i) {
    const std::string tag = "F" + std::to_string(i);
    ASSERT_NE(first->lookup(tag.c_str()), nullptr) << tag;
    EXPECT_EQ(first->lookup(tag.c_str()), second->lookup(tag.c_str())) << tag;
  }
  EXPECT_EQ(PdfFontCache::of(xref)->count(), 70);
  delete first;
  delete second;
  d.free();
  delete doc;
}

// Fonts that bring no program of their own draw with the installed face of
// their standard font: a document with thousands of them holds one copy of
// each face, however many font objects name it.
TEST_F(PdfFontFileTest, FontsOfOneInstalledFaceShareItsProgram) {
  const std::string courier = "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>";
  const std::string times = "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold >>";
  std::vector<std::string> extra;
  for (int i = 1; i < 60; ++i) extra.push_back(i % 3 == 0 ? times : courier);
  PdfDocument* doc = open("", courier, extra);
  ASSERT_NE(doc, nullptr);
  PdfXRef* xref = doc->getXRef();
  std::string fonts = "<<";
  for (int i = 0; i < 60; ++i) fonts += " /F" + std::to_string(i) + " " + std::to_string(5 + i) + " 0 R";
  PdfObject d = PdfTestParse(fonts + " >>");
  ASSERT_TRUE(d.isDict());
  d.dict->xref = xref;
  PdfFontDict* fd = new PdfFontDict(xref, nullptr, d.dict);
  auto program = [&](int i) {
    auto* f = static_cast<PdfSimpleFont*>(fd->lookup(("F" + std::to_string(i)).c_str()));
    return f != nullptr ? f->m_program : nullptr;
  };
  if (program(0) == nullptr) GTEST_SKIP() << "no installed face for Courier";
  for (int i = 1; i < 60; ++i) {
    EXPECT_EQ(program(i), program(i % 3 == 0 ? 3 : 0)) << i;
  }
  EXPECT_NE(program(0), program(3));
  // A font held past its document keeps drawing with the face.
  PdfFont* held = fd->lookup("F0");
  held->incRefCnt();
  const std::string family = program(0)->familyName();
  delete fd;
  d.free();
  delete doc;
  ASSERT_NE(static_cast<PdfSimpleFont*>(held)->m_program, nullptr);
  EXPECT_EQ(static_cast<PdfSimpleFont*>(held)->m_program->familyName(), family);
  EXPECT_NE(static_cast<PdfSimpleFont*>(held)->m_program->outline(1), nullptr);
  held->decRefCnt();
}

// A font drawn by a built-in standard program whose Differences name a
// glyph that program has neither by name nor by its Unicode is drawn by the
// device's font for its name (the configured one, else the host's font)
// when that font draws as much of the font's glyphs as the standard
// program; other encodings keep the standard program, and so does every
// font when the device has no font to give or only one that lacks the
// letters (a CJK host font would leave the whole text undrawn).
TEST_F(PdfFontFileTest, DifferencesNamingAGlyphTheStandardProgramLacksTakeTheDeviceFont) {
  const char sans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::ifstream(sans).good()) GTEST_SKIP() << "fonts-dejavu-core not installed";
  struct Case {
    const char* encoding;
    bool deviceFont;
  } cases[] = {
      {"/WinAnsiEncoding", false},
      {"<< /Differences [65 /B /C 200 /Euro] >>", false},
      {"<< /BaseEncoding /WinAnsiEncoding /Differences [65 /.notdef] >>", false},
      {"<< /Differences [65 /B /g7 /C] >>", true},
      {"<< /BaseEncoding /MacRomanEncoding /Differences [32 /space 40 /Cfoo] >>", true},
      {"<< /Differences [65 /A7] >>", true},
  };
  // The host's font takes the standard program's place only when it has the
  // Latin letters.
  bool hostLatin = false;
  if (PdfSettings::fallbackFont()->path[0] != 0) {
    if (PdfFontProgram* host = PdfFontProgram::fromFile(PdfSettings::fallbackFont()->path)) {
      hostLatin = true;
      for (uint32_t u = 'a'; u <= 'z' && hostLatin; ++u) hostLatin = host->glyphOfUnicode(u) != 0;
      delete host;
    }
  }
  for (bool configured : {true, false}) {
    if (configured) ASSERT_TRUE(PdfSettings::setDisplayFont("Helvetica", sans, false, false));
    for (const Case& c : cases) {
      PdfDocument* doc =
          open("", std::string("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding ") + c.encoding + " >>");
      ASSERT_NE(doc, nullptr);
      PdfXRef* xref = doc->getXRef();
      PdfObject d = PdfTestParse("<< /F1 5 0 R >>");
      d.dict->xref = xref;
      PdfFontDict* fd = new PdfFontDict(xref, nullptr, d.dict);
      auto* f = static_cast<PdfSimpleFont*>(fd->lookup("F1"));
      ASSERT_NE(f, nullptr) << c.encoding;
      ASSERT_NE(f->m_program, nullptr) << c.encoding;
      const bool device = c.deviceFont && (configured || hostLatin);
      EXPECT_EQ(std::strcmp(f->m_program->familyName(), "DejaVu Sans") == 0, configured && c.deviceFont)
          << c.encoding;
      EXPECT_EQ(f->m_stdFont < 0, device) << c.encoding;
      EXPECT_EQ(f->m_programKind, kPdfProgramBuiltin) << c.encoding;
      // Whatever draws the font draws its letters.
      ASSERT_NE(f->m_glyphMap, nullptr) << c.encoding;
      EXPECT_NE(f->m_glyphMap['g'], 0u) << c.encoding << (configured ? " configured" : "");
      delete fd;
      d.free();
      delete doc;
    }
    if (configured) ASSERT_TRUE(PdfSettings::setDisplayFont("Helvetica", nullptr, false, false));
  }
}

}  // namespace

namespace {

// A map of 256 codes whose code 'A' gives `value`.
PdfToUnicodeMap* TaggedMap(uint32_t value, const char* tag, int32_t num) {
  uint32_t values[256] = {};
  values['A'] = value;
  PdfToUnicodeMap* m = PdfToUnicodeMap::makeFrom256(values);
  if (m != nullptr) {
    m->setTag(tag);
    m->m_refNum = num, m->m_refGen = num < 0 ? -1 : 0;
  }
  return m;
}

uint32_t ValueOfA(const PdfToUnicodeMap* m) {
  uint32_t u = 0;
  return m != nullptr && m->mapToUnicode('A', &u, 1) == 1 ? u : 0;
}

TEST_F(PdfFontHeapTest, ToUnicodeCacheKeepsTheMostRecentlyUsedMaps) {
  PdfToUnicodeCache cache(2);
  PdfToUnicodeMap* gb = TaggedMap(1, "Adobe-GB1", 10);
  PdfToUnicodeMap* japan = TaggedMap(2, "Adobe-Japan1", 11);
  PdfToUnicodeMap* untagged = TaggedMap(3, "", 12);
  ASSERT_TRUE(gb != nullptr && japan != nullptr && untagged != nullptr);
  cache.add(gb);
  cache.add(japan);
  cache.add(japan);  // held already: stays once
  EXPECT_EQ(cache.count(), 2);
  // A hit comes back with a reference of its own and moves to the front.
  PdfToUnicodeMap* hit = cache.getByTag("Adobe-GB1");
  EXPECT_EQ(hit, gb);
  hit->decRefCnt();
  EXPECT_EQ(cache.getByTag("Adobe-Korea1"), nullptr);
  EXPECT_EQ(cache.getByTag(""), nullptr);  // untagged maps never match
  // The least recently used (Japan1) drops when a third map comes in.
  cache.add(untagged);
  EXPECT_EQ(cache.getByTag("Adobe-Japan1"), nullptr);
  hit = cache.getByRef(12, 0);
  EXPECT_EQ(hit, untagged);
  EXPECT_EQ(ValueOfA(hit), 3u);
  hit->decRefCnt();
  EXPECT_EQ(cache.getByRef(12, 1), nullptr);
  EXPECT_EQ(cache.getByRef(-1, -1), nullptr);
  // Our own references go; the cache's keep the maps alive.
  gb->decRefCnt(), japan->decRefCnt(), untagged->decRefCnt();
  hit = cache.getByTag("Adobe-GB1");
  EXPECT_EQ(ValueOfA(hit), 1u);
  hit->decRefCnt();
  // A tag longer than the field is cut, not overrun.
  std::string longTag(100, 'x');
  PdfToUnicodeMap* m = TaggedMap(4, longTag.c_str(), -1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(std::strlen(m->tag()), 63u);
  m->decRefCnt();
}

}  // namespace

// The descriptor and Subtype decide the font's type, flags and metrics; a
// misread here picks the wrong program reader or the wrong substitute.
TEST_F(PdfFontFileTest, DescriptorsSettleTypeFlagsAndMetrics) {
  const std::string prog = "not a font program";
  const std::string ff3 = [&](const char* sub) {
    return std::string("<< /Subtype /") + sub + " /Length " + std::to_string(prog.size()) +
           " >>\nstream\n" + prog + "\nendstream";
  }("OpenType");
  struct Case {
    const char* name;
    const char* font;
    std::vector<std::string> extra;
    int32_t type, flags, weight, stretch;
    float descent;
    const char* embName;  // null: none
    bool embedded;
  } cases[] = {
      {"OpenType is no PDF subtype", "<< /Type /Font /Subtype /OpenType /BaseFont /Foo >>", {},
       fontUnknownType, kPdfFontSerif, 0, 0, -0.35f, nullptr, false},
      {"no descriptor: serif plus the name's words",
       "<< /Type /Font /Subtype /TrueType /BaseFont /Foo,BoldItalic >>", {}, fontTrueType,
       kPdfFontSerif | kPdfFontForceBold | kPdfFontItalic, 0, 0, -0.35f, nullptr, false},
      {"Flags replace the name's bits; exact weights only",
       "<< /Type /Font /Subtype /TrueType /BaseFont /Foo-Bold /FontDescriptor 6 0 R >>",
       {"<< /Type /FontDescriptor /Flags 4 /FontWeight 650 /FontStretch /Condensed /Descent 0 "
        "/Fontname /Bar >>"},
       fontTrueType, kPdfFontSymbolic, 0, 3, -0.35f, "Bar", false},
      {"weight 700, positive descent negated",
       "<< /Type /Font /Subtype /TrueType /BaseFont /Foo /FontDescriptor 6 0 R >>",
       {"<< /Type /FontDescriptor /Flags 32 /FontWeight 700 /Descent 250 /FontName /Baz "
        "/FontStretch /Wide >>"},
       fontTrueType, 32, 7, 0, -0.25f, "Baz", false},
      {"Type1 with an OpenType program",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Foo /FontDescriptor 6 0 R >>",
       {"<< /Type /FontDescriptor /Flags 32 /FontFile3 7 0 R >>", ff3}, fontType1COT, 32, 0, 0,
       -0.35f, nullptr, true},
      {"TrueType with an OpenType program",
       "<< /Type /Font /Subtype /TrueType /BaseFont /Foo /FontDescriptor 6 0 R >>",
       {"<< /Type /FontDescriptor /Flags 32 /FontFile3 7 0 R >>", ff3}, fontTrueTypeOT, 32, 0,
       0, -0.35f, nullptr, true},
      {"FontFile2 turns a Type1 into TrueType",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Foo /FontDescriptor 6 0 R >>",
       {"<< /Type /FontDescriptor /Flags 32 /FontFile2 7 0 R >>", ff3}, fontTrueType, 32, 0, 0,
       -0.35f, nullptr, true},
      {"a direct FontFile is no program",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Foo /FontDescriptor 6 0 R >>",
       {"<< /Type /FontDescriptor /Flags 32 /FontFile 5 >>"}, fontType1, 32, 0, 0, -0.35f,
       nullptr, false},
  };
  for (const Case& c : cases) {
    PdfDocument* doc = nullptr;
    PdfFont* f = font(&doc, c.font, c.extra);
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_EQ(f->m_type, c.type) << c.name;
    EXPECT_EQ(f->m_flags & ~kPdfFontFixedPitch, c.flags) << c.name;
    EXPECT_EQ(f->m_weight, c.weight) << c.name;
    EXPECT_EQ(f->m_stretch, c.stretch) << c.name;
    EXPECT_FLOAT_EQ(f->m_descent, c.descent) << c.name;
    if (c.embName == nullptr) {
      EXPECT_EQ(f->m_embFontName, nullptr) << c.name;
    } else {
      ASSERT_NE(f->m_embFontName, nullptr) << c.name;
      EXPECT_STREQ(f->m_embFontName->getCString(), c.embName) << c.name;
    }
    EXPECT_EQ(f->m_embFontNum >= 0, c.embedded) << c.name;
    f->decRefCnt();
    delete doc;
  }
}

// The descendant's CIDToGIDMap, a missing Encoding and vertical ranges: a
// misread map sends every CID to the wrong glyph, a lost range moves the
// glyphs of vertical text.
TEST_F(PdfFontFileTest, CompositeFontsReadGlyphMapsEncodingsAndVerticalRanges) {
  // Two pairs; a byte after them (the end of line the reader may keep) is
  // no entry.
  const std::string gids = std::string("\x00\x07\x01\x02", 4);
  PdfDocument* doc = nullptr;
  PdfFont* f = font(&doc,
                    "<< /Type /Font /Subtype /Type0 /BaseFont /Foo /DescendantFonts [6 0 R] >>",
                    {"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Foo /CIDSystemInfo << "
                     "/Registry (Adobe) /Ordering (WinCharSetFFFF) /Supplement 0 >> "
                     "/CIDToGIDMap 7 0 R >>",
                     "<< /Length 4 >>\nstream\n" + gids + "\nendstream"});
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->m_ok);  // no Encoding: this collection reads Identity-H
  auto* cf = static_cast<PdfCIDFont*>(f);
  EXPECT_EQ(f->getWMode(), 0);
  ASSERT_EQ(cf->m_cidToGIDLen, 2);
  EXPECT_EQ(cf->m_cidToGID[0], 7);
  EXPECT_EQ(cf->m_cidToGID[1], 0x0102);
  f->decRefCnt();
  delete doc;
  // Without Encoding any other collection has no CMap.
  f = font(&doc, "<< /Type /Font /Subtype /Type0 /BaseFont /Foo /DescendantFonts [6 0 R] >>",
           {"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Foo /CIDSystemInfo << /Registry "
            "(Adobe) /Ordering (Identity) /Supplement 0 >> >>"});
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->m_ok);
  f->decRefCnt();
  delete doc;

  std::string vfont =
      "<< /Type /Font /Subtype /Type0 /BaseFont /Foo /Encoding /Identity-V "
      "/DescendantFonts [6 0 R] >>";
  std::vector<std::string> extra = {
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Foo /CIDSystemInfo << /Registry (Adobe) "
      "/Ordering (Identity) /Supplement 0 >> /DW 600 /DW2 [800 -900] "
      "/W2 [30 40 -700 200 600 10 20 -500 100 700 50 [-400 10 20 -300 30 40 -200]] >>"};
  EXPECT_EQ(glyphs("BT /F1 10 Tf <0023001900330034> Tj ET", vfont, extra),
            "35@0.00,0.00+0.00,-7.00 [0023]~2.00,6.00 "
            "25@0.00,-7.00+0.00,-9.00 [0019]~3.00,8.00 "
            "51@0.00,-16.00+0.00,-3.00 [0033]~0.30,0.40 "
            "52@0.00,-19.00+0.00,-9.00 [0034]~3.00,8.00");
}

// The standard 14 fonts' metrics and the encodings by code: text in these
// fonts is laid out with their published widths whatever face draws it.
TEST(PdfGlyphNamesTest, StandardFontMetricsAndEncodingsByCode) {
  struct Width {
    const char* font;
    const char* glyph;
    int32_t width;  // -1: not in the font's table
  } widths[] = {
      {"Helvetica", "space", 278},       {"Helvetica-Bold", "A", 722},
      {"Times-Roman", "a", 444},         {"Times-Bold", "W", 1000},
      {"Times-Italic", "m", 722},        {"Times-BoldItalic", "fi", 556},
      {"Helvetica", "i", 222},           {"Times-Roman", "Euro", 500},
      {"Courier-Oblique", "W", 600},     {"Symbol", "alpha", 631},
      {"Symbol", "bracketleftex", 384},  {"Symbol", "Beta", 667},
      {"ZapfDingbats", "a139", 788},     {"Helvetica-Bold", "dbldaggerumlaut", 556},
      {"Helvetica", "dbldaggerumlaut", -1},
  };
  for (const Width& w : widths) {
    int32_t index = PdfSettings::findStdFont(w.font);
    ASSERT_GE(index, 0) << w.font;
    int32_t got = -1;
    if (!PdfSettings::stdWidth(index, w.glyph, &got)) got = -1;
    EXPECT_EQ(got, w.width) << w.font << " " << w.glyph;
  }
  struct Metrics {
    const char* font;
    int16_t ascent, descent, bbox[4];
  } metrics[] = {
      {"Courier", 629, -157, {-23, -250, 715, 805}},
      {"Helvetica-Bold", 718, -207, {-170, -228, 1003, 962}},
      {"Symbol", 1010, -293, {-180, -293, 1090, 1010}},
      {"Times-Roman", 683, -217, {-168, -218, 1000, 898}},
      {"ZapfDingbats", 820, -143, {-1, -143, 981, 820}},
  };
  for (const Metrics& m : metrics) {
    const PdfStdFontMetrics& f = PdfSettings::stdFont(PdfSettings::findStdFont(m.font));
    EXPECT_EQ(f.ascent, m.ascent) << m.font;
    EXPECT_EQ(f.descent, m.descent) << m.font;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(f.bbox[k], m.bbox[k]) << m.font << " " << k;
  }
  namespace E = PdfBuiltinEncodings;
  struct Known {
    int32_t table, code;
    const char* name;
  } known[] = {
      {E::kWinAnsi, 127, "bullet"}, {E::kWinAnsi, 129, "bullet"}, {E::kWinAnsi, 141, "bullet"},
      {E::kWinAnsi, 143, "bullet"}, {E::kWinAnsi, 144, "bullet"}, {E::kWinAnsi, 157, "bullet"},
      {E::kWinAnsi, 160, "space"},  {E::kWinAnsi, 173, "hyphen"}, {E::kWinAnsi, 128, "Euro"},
      {E::kMacRoman, 240, "apple"}, {E::kMacRoman, 219, "currency"},
      {E::kMacRoman, 173, "notequal"}, {E::kMacRoman, 127, nullptr},
      {E::kSymbol, 97, "alpha"},
  };
  for (const Known& k : known) {
    const char* n = E::name(k.table, k.code);
    if (k.name == nullptr)
      EXPECT_EQ(n, nullptr) << k.table << " " << k.code;
    else
      EXPECT_STREQ(n != nullptr ? n : "(none)", k.name) << k.table << " " << k.code;
  }
}
