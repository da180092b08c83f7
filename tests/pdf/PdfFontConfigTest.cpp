// What a configuration adds to font handling: unicode-to-unicode remaps
// by font name and display fonts by name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "PdfTestOpen.h"
#include "PdfTestPage.h"
#include "common/KrTestHeap.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/base/PdfString.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/font/PdfFont.h"
#include "pdf/font/PdfFontDict.h"
#include "pdf/font/PdfFontList.h"
#include "pdf/font/PdfSettings.h"
#include "pdf/font/PdfToUnicodeMap.h"

namespace {

// Sets entries in PdfSettings, loads small generated PDF documents and checks what their fonts
// then report. A remap entry ties a key to a text file; a font whose name contains the key passes
// its Unicode values through that file. A display font entry ties a name to a font path instead.
// These settings outlast a document, so the fixture clears them after each test. The constant's
// initializer runs PdfOperatorTable::install() during static initialization, ahead of the tests.
const bool kTablesInstalled = (PdfOperatorTable::install(), true);

// The stream is a temporary that closes at the end of its statement, so the text is on disk before
// the path is returned. Binary mode keeps "\r\n" as written. The process id and the tag keep names
// apart; callers add the path to m_files for removal.
std::string TempFile(const char* tag, const std::string& text) {
  std::string path = ::testing::TempDir() + "/remap-" + std::to_string(getpid()) + "-" + tag + ".txt";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Writes a code's Unicode values as hexadecimal text, so one string comparison checks both their
// number and their order: two values read "0066 0069" and an unmapped code gives "".
std::string Units(const PdfToUnicodeMap* m, uint32_t code) {
  uint32_t u[8];
  int32_t n = m->mapToUnicode(code, u, 8);
  std::string s;
  for (int32_t i = 0; i < n; ++i) {
    char b[16];
    std::snprintf(b, sizeof b, "%s%04X", i ? " " : "", u[i]);
    s += b;
  }
  return s;
}

class PdfFontConfigTest : public KrTestHeap {
 protected:
  // Settings are emptied and files removed even when an ASSERT ended the test early. The base
  // class comes last, once the settings have let go of their entries.
  void TearDown() override {
    PdfSettings::clearUnicodeToUnicodeFiles();
    PdfSettings::clearDisplayFonts();
    for (const std::string& f : m_files) std::remove(f.c_str());
    KrTestHeap::TearDown();
  }
  // Makes a one-font document and returns its font, object 5, with a reference the caller drops
  // before deleting *doc. A null result can still leave a document in *doc, which stays the
  // caller's to delete.
  PdfFont* load(PdfDocument** doc, const std::string& fontObj) {
    *doc = PdfTestTextPage("", "0 0 200 100", {fontObj}, "font-config");
    if (*doc == nullptr) return nullptr;
    PdfXRef* xref = (*doc)->getXRef();
    PdfObject r, d;
    r.initRef(5, 0);
    if (!r.fetch(xref, &d)->isDict()) {
      d.free();
      return nullptr;
    }
    PdfFont* f = PdfFont::makeFont(xref, "F1", 5, 0, d.dict);
    d.free();
    return f;
  }
  std::vector<std::string> m_files;
};

TEST_F(PdfFontConfigTest, UnicodeToUnicodeFilesParseLineByLine) {
  // The value 0052 starts 409 characters into its line, after 9 characters of codes and 400
  // spaces, which is beyond what the reader takes from one line.
  std::string longLine = "0050 0051" + std::string(400, ' ') + "0052\n0053 0054\n";
  std::string path = TempFile("parse",
                              "0041 0042\n"
                              "0043\t0044 0045\r\n"
                              "zz 0041\n"        // no hexadecimal code
                              "0046\n"           // no value
                              "46x 0047\n"       // a code that is not hexadecimal throughout
                              "110000 0041\n"    // past the mapped codes
                              "  0048   3042  \n" +
                                  longLine);
  m_files.push_back(path);
  PdfToUnicodeMap* m = PdfToUnicodeMap::readUnicodeToUnicode(path.c_str());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Units(m, 0x41), "0042");
  EXPECT_EQ(Units(m, 0x43), "0044 0045");
  // Two lines bear on 0x46: "0046" has no value, and "46x 0047" would give 0047 here if its code
  // were read only up to the x.
  EXPECT_EQ(Units(m, 0x46), "");
  EXPECT_EQ(Units(m, 0x48), "3042");
  EXPECT_EQ(Units(m, 0x50), "0051");  // the rest of a long line is not read
  EXPECT_EQ(Units(m, 0x53), "0054");  // and the next line still is
  EXPECT_EQ(Units(m, 0x52), "");
  // The tag keeps at most the first 63 characters of the path; substr leaves a shorter path whole.
  EXPECT_STREQ(m->tag(), path.substr(0, 63).c_str());
  m->decRefCnt();
  EXPECT_EQ(PdfToUnicodeMap::readUnicodeToUnicode("/nonexistent/remap.txt"), nullptr);
  EXPECT_EQ(PdfToUnicodeMap::readUnicodeToUnicode(""), nullptr);
  EXPECT_EQ(PdfToUnicodeMap::readUnicodeToUnicode(nullptr), nullptr);
}

TEST_F(PdfFontConfigTest, FontsWhoseNameHoldsAKeyRemapTheirUnicode) {
  std::string path = TempFile("font", "0041 3042\n0043 0066 0069\n");
  m_files.push_back(path);
  char buf[512];
  EXPECT_FALSE(PdfSettings::unicodeToUnicodeFile("OddRemapSans", buf, sizeof buf));
  ASSERT_TRUE(PdfSettings::setUnicodeToUnicodeFile("Remap", path.c_str()));
  // An empty key is refused; as a substring it would match every font name.
  EXPECT_FALSE(PdfSettings::setUnicodeToUnicodeFile("", path.c_str()));
  ASSERT_TRUE(PdfSettings::unicodeToUnicodeFile("OddRemapSans", buf, sizeof buf));
  EXPECT_EQ(std::string(buf), path);
  // A path longer than the buffer gives false instead of a shortened path.
  EXPECT_FALSE(PdfSettings::unicodeToUnicodeFile("OddRemapSans", buf, 4));  // does not fit
  EXPECT_FALSE(PdfSettings::unicodeToUnicodeFile("Other", buf, sizeof buf));

  struct Case {
    const char* name;
    const char* base;
    const char* a;  // code 0x41
    const char* b;  // code 0x42
    const char* c;  // code 0x43
  } cases[] = {
      {"a matching name is remapped", "OddRemapSans", "3042", "", "0066 0069"},
      {"another name keeps its values", "OddSans", "0041", "0042", "0043"},
  };
  for (const Case& c : cases) {
    PdfDocument* doc = nullptr;
    PdfFont* f = load(&doc, std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + c.base +
                                " /Encoding /WinAnsiEncoding >>");
    ASSERT_NE(f, nullptr) << c.name;
    PdfToUnicodeMap* m = f->getToUnicode();
    ASSERT_NE(m, nullptr) << c.name;
    EXPECT_EQ(Units(m, 0x41), c.a) << c.name;
    // The file has no line for 0x42, and a matching simple font then reports nothing for it, while
    // the other font still gives 0042. Composite fonts differ: they keep the old value, as the
    // test at the end of this file shows.
    EXPECT_EQ(Units(m, 0x42), c.b) << c.name;
    EXPECT_EQ(Units(m, 0x43), c.c) << c.name;
    m->decRefCnt();
    f->decRefCnt();
    delete doc;
  }
  // A named file that cannot be read leaves the values alone.
  ASSERT_TRUE(PdfSettings::setUnicodeToUnicodeFile("Remap", "/nonexistent/remap.txt"));
  PdfDocument* doc = nullptr;
  PdfFont* f = load(&doc, "<< /Type /Font /Subtype /Type1 /BaseFont /OddRemapSans >>");
  ASSERT_NE(f, nullptr);
  PdfToUnicodeMap* m = f->getToUnicode();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Units(m, 0x41), "0041");
  m->decRefCnt();
  f->decRefCnt();
  delete doc;
  // Removing the key ends the remap.
  ASSERT_TRUE(PdfSettings::setUnicodeToUnicodeFile("Remap", nullptr));
  EXPECT_FALSE(PdfSettings::unicodeToUnicodeFile("OddRemapSans", buf, sizeof buf));
}

TEST_F(PdfFontConfigTest, DisplayFontsOfTheConfigurationComeFirst) {
  const char* sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // An empty name, a null name and a path of 600 characters are all refused, and nothing is stored
  // for them.
  EXPECT_FALSE(PdfSettings::setDisplayFont("", sans, false, false));
  EXPECT_FALSE(PdfSettings::setDisplayFont(nullptr, sans, false, false));
  EXPECT_FALSE(PdfSettings::setDisplayFont("Long", std::string(600, 'x').c_str(), false, false));
  ASSERT_TRUE(PdfSettings::setDisplayFont("MyOddFont", sans, true, false));
  PdfDocument* doc = nullptr;
  // The entry is stored as "MyOddFont", so the lookup has to pass over the subset prefix "ABCDEF+"
  // to find it.
  PdfFont* f = load(&doc, "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+MyOddFont >>");
  ASSERT_NE(f, nullptr);
  // The entry is borrowed: it carries no reference for the caller to drop.
  const PdfFontListEntry* e = PdfSettings::getDisplayFont(f);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->path, sans);
  EXPECT_TRUE(e->bold());
  EXPECT_EQ(e->sourceKind, PdfFontListEntry::kFile);
  // Replaced and removed entries stay valid for those that hold them.
  ASSERT_TRUE(PdfSettings::setDisplayFont("MyOddFont", "/elsewhere/odd.ttf", false, false));
  EXPECT_STREQ(e->path, sans);
  EXPECT_STREQ(PdfSettings::getDisplayFont(f)->path, "/elsewhere/odd.ttf");
  ASSERT_TRUE(PdfSettings::setDisplayFont("MyOddFont", nullptr, false, false));
  // With its entry removed, the font gets the general fallback, not a null pointer.
  EXPECT_EQ(PdfSettings::getDisplayFont(f), PdfSettings::fallbackFont());
  f->decRefCnt();
  delete doc;
}

TEST_F(PdfFontConfigTest, CompositeFontsRemapTheirUnicodeWithoutTouchingSharedMaps) {
  std::string path = TempFile("cid", "0041 3042\n0043 0066 0069\n");
  m_files.push_back(path);
  ASSERT_TRUE(PdfSettings::setUnicodeToUnicodeFile("Remap", path.c_str()));
  // Maps CIDs 1, 2 and 3 to A, B and C. The remap file has lines for A and C only, so CID 2 shows
  // what happens to a value it lacks.
  std::string cmap =
      "3 beginbfchar <0001> <0041> <0002> <0042> <0003> <0043> endbfchar";
  // The /ToUnicode reference is fixed at object 7, so the CMap stream has to stay third in the
  // list below.
  auto type0 = [](const char* name, int desc, bool toUnicode) {
    return std::string("<< /Type /Font /Subtype /Type0 /BaseFont /") + name +
           " /Encoding /Identity-H /DescendantFonts [" + std::to_string(desc) + " 0 R]" +
           (toUnicode ? " /ToUnicode 7 0 R" : "") + " >>";
  };
  // An object's number is 5 plus its place in this list. Inserting one shifts those after it, and
  // the references to 6, 7 and 11 and the nums array must follow.
  PdfDocument* doc = PdfTestTextPage(
      "", "0 0 200 100",
      {type0("CidRemapSans", 6, true),  // 5
       "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Cid /CIDSystemInfo << /Registry "
       "(Adobe) /Ordering (Identity) /Supplement 0 >> >>",  // 6
       "<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream",  // 7
       type0("CidSans", 6, true),                 // 8: the same ToUnicode stream
       type0("BareRemapSans", 6, false),          // 9: no Unicode but the remap
       type0("JapanRemapMincho", 11, false),      // 10
       "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Mincho /CIDSystemInfo << /Registry "
       "(Adobe) /Ordering (Japan1) /Supplement 2 >> >>",  // 11
       type0("JapanMincho", 11, false)},          // 12: the collection's table, unremapped
      "font-config");
  ASSERT_NE(doc, nullptr);
  PdfXRef* xref = doc->getXRef();
  // Every font is made before any is read, so that maps the document's
  // fonts share are all alive at once.
  const int nums[] = {5, 8, 9, 10, 12};
  PdfFont* fonts[5] = {};
  for (int i = 0; i < 5; ++i) {
    PdfObject r, d;
    r.initRef(nums[i], 0);
    ASSERT_TRUE(r.fetch(xref, &d)->isDict());
    fonts[i] = PdfFont::makeFont(xref, "F1", nums[i], 0, d.dict);
    d.free();
    ASSERT_NE(fonts[i], nullptr);
    ASSERT_TRUE(fonts[i]->m_ok) << nums[i];
  }
  struct Case {
    // An index into fonts and nums, not an object number: font 3 is object 10. For it, CID 34 is
    // 0041 in the collection's table and the remap turns that into 3042. Font 2 has no table, so
    // the CID itself is looked up, and 0x41 gives 3042 directly.
    int font;
    uint32_t cid;
    const char* units;
    const char* why;
  } cases[] = {
      {0, 1, "3042", "a remapped first value"},
      {0, 2, "0042", "a CID the remap has nothing for keeps its value"},
      {0, 3, "0066 0069", "a remap to two values"},
      {0, 4, "", "an unmapped CID stays unmapped"},
      {1, 1, "0041", "a font sharing the ToUnicode stream is not remapped"},
      {1, 3, "0043", "a font sharing the ToUnicode stream is not remapped"},
      {2, 0x41, "3042", "without a Unicode map the remap is the map"},
      {2, 0x43, "0066 0069", "without a Unicode map the remap is the map"},
      {2, 0x42, "", "without a Unicode map the remap is the map"},
      {3, 34, "3042", "the collection's A, remapped"},
      {3, 35, "0042", "the collection's B, which the remap lacks, is kept"},
      {3, 36, "0066 0069", "the collection's C, remapped to two values"},
      {4, 34, "0041", "the collection's table itself is not remapped"},
  };
  // Fonts 0 and 1 share stream 7, and fonts 3 and 4 share the Japan1 table. A remap written into a
  // shared map would show as 3042 instead of 0041 for font 1, CID 1, or font 4, CID 34.
  for (const Case& c : cases) {
    PdfToUnicodeMap* m = fonts[c.font]->getToUnicode();
    ASSERT_NE(m, nullptr) << c.why;
    EXPECT_EQ(Units(m, c.cid), c.units) << c.why << " (font " << nums[c.font] << ", CID " << c.cid
                                        << ")";
    m->decRefCnt();
  }
  // And the text of a string decodes through the remapped map.
  uint32_t code, u[8];
  int32_t n = 0;
  float dx, dy, ox, oy;
  const uint8_t s[] = {0, 1};
  // Identity-H reads two bytes as one code, so 00 01 is code 1 and 2 bytes are used. The code's
  // value 0041 then becomes 3042 through the remap.
  EXPECT_EQ(fonts[0]->getNextChar(s, 2, &code, u, 8, &n, &dx, &dy, &ox, &oy), 2);
  EXPECT_EQ(code, 1u);
  // Stops the test here if no value was stored, since u is not initialized and u[0] would mean
  // nothing.
  ASSERT_EQ(n, 1);
  EXPECT_EQ(u[0], 0x3042u);
  for (PdfFont* f : fonts) f->decRefCnt();
  delete doc;
}

}  // namespace
