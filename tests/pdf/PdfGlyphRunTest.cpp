// Glyph runs and the tables of glyph stores: program kinds, the private-use
// rule of one Type 1 family, glyph keys and the run cache of glyph bitmaps.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <iterator>
#include <string>
#include <vector>

#include "PdfTestOpen.h"
#include "PdfTestPage.h"
#include "common/KrTestHeap.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/font/PdfFont.h"
#include "pdf/font/PdfFontDict.h"
#include "pdf/font/PdfFontProgram.h"
#include "pdf/font/PdfSettings.h"
#include "pdf/font/PdfSimpleFont.h"
#include "pdf/font/PdfToUnicodeMap.h"
#include "pdf/render/PdfGlyphBitmapCache.h"
#include "pdf/render/PdfGlyphStore.h"
#include "pdf/render/PdfTextItem.h"
#include "skia/SkiaBitmap.h"

namespace {

// Builds small fonts as text, runs them through the PDF font code and checks which glyph, name or
// Unicode value a code leads to. Type1Program writes a font program with its two layers of
// encryption, load wraps font objects into a one-page document and returns the font, and the tests
// put glyph stores and runs on top of it. The font carries one reference, which a test drops
// before it deletes the document. The initialiser here installs the operator tables before the
// tests run.
const bool kTablesInstalled = (PdfOperatorTable::install(), true);

using Bytes = std::string;

// Type 1 charstring pieces (numbers -107..107 only) and the two ciphers.
Bytes Num(int v) { return Bytes(1, char(v + 139)); }
// Each cipher byte feeds the key for the next, so a text must be encrypted in one pass from its
// first byte. With key 4330 = 0x10EA a leading 'x' (0x78) becomes 0x78 ^ 0x10 = 0x68. The largest
// product, (255 + 65535) * 52845, still fits in 32 bits.
Bytes Encrypt(const Bytes& plain, uint16_t key) {
  Bytes out;
  uint32_t r = key;
  for (unsigned char p : plain) {
    uint8_t c = uint8_t(p ^ (r >> 8));
    r = ((c + r) * 52845u + 22719u) & 0xFFFF;
    out += char(c);
  }
  return out;
}
// A box `w` units wide and tall: hsbw, rmoveto, three rlinetos, closepath,
// endchar.
Bytes Box(int w) {
  // The path draws three sides, right, up and left, and closepath adds the fourth. The advance is
  // 100 whatever w is, and w may be at most 107 because Num puts a number into one byte.
  Bytes cs = Num(0) + Num(100) + char(13) + Num(0) + Num(0) + char(21) + Num(w) + Num(0) +
             char(5) + Num(0) + Num(w) + char(5) + Num(-w) + Num(0) + char(5) + char(9) + char(14);
  // The four leading bytes are filler that a reader drops after decrypting, as /lenIV 4 in the
  // program says.
  return Encrypt(Bytes(4, 'x') + cs, 4330);
}

// A Type 1 program of family `family` with the glyphs .notdef, A (a small
// box) and uniF041 (a large one), in PDF's cleartext-plus-binary form.
Bytes Type1Program(const std::string& family,
                   const std::string& encoding = "/Encoding StandardEncoding def\n") {
  // The clear part has to end with eexec and one newline: the tests take /Length1 as the position
  // of the first eexec plus 6, so the word may not occur earlier, in the family or the encoding.
  Bytes clear = "%!PS-AdobeFont-1.0: " + family + " 001\n/FontName /" + family +
                " def\n/FontInfo 2 dict dup begin\n/FamilyName (" + family +
                ") readonly def\nend readonly def\n/PaintType 0 def\n/FontType 1 def\n"
                "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n/FontBBox {0 0 100 100} "
                "readonly def\n" + encoding + "currentfile eexec\n";
  struct G {
    const char* name;
    int w;
  } glyphs[] = {{".notdef", 10}, {"A", 20}, {"uniF041", 90}};
  Bytes priv =
      "abcd dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}"
      "executeonly def\n/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n"
      "/lenIV 4 def\n/BlueValues [] def\n2 index /CharStrings 3 dict dup begin\n";
  for (const G& g : glyphs) {
    Bytes e = Box(g.w);
    // RD takes a byte count and then raw bytes, so the size is that of the encrypted charstring:
    // 17 bytes of commands and 4 of filler give "/A 21 RD". These bytes are encrypted a second
    // time with the whole private part.
    priv += "/" + std::string(g.name) + " " + std::to_string(e.size()) + " RD " + e + " ND\n";
  }
  priv += "end\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\n"
          "mark currentfile closefile\n";
  // The private part starts with four throwaway bytes. The first, 'a' (0x61), encrypts to 0x61 ^
  // 0xD9 = 0xB8, which is no hex digit, so a reader can tell that the data is binary.
  return clear + Encrypt(priv, 55665) + "\n" + std::string(512, '0') + "\ncleartomark\n";
}

class PdfGlyphRunTest : public KrTestHeap {
 protected:
  // Font object 5 of a one-page file, built and given its program as the
  // font dictionary does (one reference the caller drops).
  PdfFont* load(PdfDocument** doc, const std::string& fontObj,
                const std::vector<std::string>& extra = {}) {
    // Objects are numbered by position: the font is 5 and the extra ones follow as 6, 7 and 8,
    // which references such as "6 0 R" in the tests count on.
    std::vector<std::string> objects = {fontObj};
    objects.insert(objects.end(), extra.begin(), extra.end());
    *doc = PdfTestTextPage("", "0 0 200 100", objects, "glyph-run");
    if (*doc == nullptr) return nullptr;
    PdfXRef* xref = (*doc)->getXRef();
    PdfObject r, d;
    r.initRef(5, 0);
    if (!r.fetch(xref, &d)->isDict()) {
      d.free();
      return nullptr;
    }
    // makeFont works from d's dictionary, so d is freed only after it; the program is loaded in a
    // separate step, for a font that was made.
    PdfFont* f = PdfFont::makeFont(xref, "F1", 5, 0, d.dict);
    d.free();
    if (f != nullptr) PdfFontDict::loadProgram(xref, f);
    return f;
  }
  // The data may hold zero bytes, so /Length comes from size(). The extra text goes inside the
  // dictionary, for entries such as /Length1.
  static std::string Stream(const std::string& bytes, const std::string& extra = "") {
    return "<< /Length " + std::to_string(bytes.size()) + extra + " >>\nstream\n" + bytes +
           "\nendstream";
  }
};

TEST_F(PdfGlyphRunTest, OneType1FamilyKeepsItsGlyphsInThePrivateUseArea) {
  // Both programs hold the same glyphs and differ in the name alone, so a different result can
  // come only from the family rule.
  for (const char* family : {"HYWingding", "OtherDings"}) {
    Bytes program = Type1Program(family);
    PdfDocument* doc = nullptr;
    PdfFont* f = load(&doc,
                      "<< /Type /Font /Subtype /Type1 /BaseFont /" + std::string(family) +
                          " /FirstChar 65 /LastChar 65 /Widths [500] /FontDescriptor 6 0 R >>",
                      {"<< /Type /FontDescriptor /FontName /" + std::string(family) +
                           " /Flags 32 /FontFile 7 0 R >>",
                       Stream(program, " /Length1 " + std::to_string(program.find("eexec") + 6))});
    ASSERT_NE(f, nullptr) << family;
    auto* sf = static_cast<PdfSimpleFont*>(f);
    ASSERT_NE(sf->m_program, nullptr) << family << ": FreeType refused the fixture";
    ASSERT_STREQ(sf->m_program->familyName(), family);
    uint32_t a = sf->m_program->glyphOfName("A");
    uint32_t pua = sf->m_program->glyphOfUnicode(0xF041);
    ASSERT_NE(a, 0u);
    ASSERT_NE(pua, 0u);
    // If the two glyphs were one, the comparisons with pua or a below would pass under either
    // rule.
    ASSERT_NE(a, pua);
    PdfGlyphStore* store = PdfGlyphStore::make(f);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->programKind(), int32_t(fontType1));
    PdfFontProgram* program2 = nullptr;
    uint32_t gid = 0;
    ASSERT_TRUE(store->findGlyph(0x41, 'A', &program2, &gid)) << family;
    // For HYWingding code 0x41 leads to the glyph of 0xF000 + 0x41 = 0xF041, for the other family
    // to the glyph named A.
    EXPECT_EQ(gid, std::string(family) == "HYWingding" ? pua : a) << family;
    // Codes without a name in the encoding keep the font's own table.
    int32_t len = 0;
    const uint32_t* table = store->glyphTable(&len);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(len, 256);
    EXPECT_EQ(table[1], f->m_glyphMap[1]);
    // The typeface store of the same font follows the same rule.
    PdfGlyphStore* face = PdfGlyphStore::typefaceFor(f);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->kind(), PdfGlyphStore::kTypeface);
    EXPECT_EQ(face->mapCode(0x41), std::string(family) == "HYWingding" ? pua : a);
    face->release();
    store->release();
    f->decRefCnt();
    delete doc;
  }
}

TEST_F(PdfGlyphRunTest, ProgramKindsFollowTheProgramThatDrawsTheFont) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  std::string ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (ttf.size() < 4096) GTEST_SKIP() << "DejaVuSans.ttf not installed";
  // The descendant font is object 8, so a case that uses cid must pass three extra objects; the
  // one without a program puts an empty dictionary at 7 to keep the numbering.
  const std::string cid =
      "<< /Type /Font /Subtype /Type0 /BaseFont /Cid /Encoding /Identity-H /DescendantFonts "
      "[8 0 R] >>";
  struct Case {
    const char* name;
    std::string font;
    std::vector<std::string> extra;
    int32_t kind;
  } cases[] = {
      {"standard font without a program: its Type 1 file",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", {}, fontType1},
      {"embedded TrueType", "<< /Type /Font /Subtype /TrueType /BaseFont /Sans /FontDescriptor 6 0 R >>",
       {"<< /Type /FontDescriptor /FontName /Sans /Flags 32 /FontFile2 7 0 R >>", Stream(ttf)},
       fontTrueType},
      {"embedded CID TrueType", cid,
       {"<< /Type /FontDescriptor /FontName /Sans /Flags 32 /FontFile2 7 0 R >>", Stream(ttf),
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Sans /FontDescriptor 6 0 R "
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
        "/CIDToGIDMap /Identity >>"},
       fontCIDType2},
      {"CID font without a program: an installed face", cid,
       {"<< /Type /FontDescriptor /FontName /Cid /Flags 4 >>", "<< >>",
        "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Cid /FontDescriptor 6 0 R "
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> >>"},
       fontCIDType2},
      {"Type 3: no program",
       "<< /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FontBBox [0 0 1 1] "
       "/CharProcs << >> /FirstChar 65 /LastChar 65 /Widths [1] >>",
       {}, -1},
  };
  for (const Case& c : cases) {
    PdfDocument* doc = nullptr;
    PdfFont* f = load(&doc, c.font, c.extra);
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_EQ(PdfGlyphStore::programKindOf(f), c.kind) << c.name;
    PdfGlyphStore* store = PdfGlyphStore::make(f);
    if (c.kind >= 0 && store != nullptr) EXPECT_EQ(store->programKind(), c.kind) << c.name;
    if (store != nullptr) store->release();
    f->decRefCnt();
    delete doc;
  }
  EXPECT_EQ(PdfGlyphStore::programKindOf(nullptr), -1);
}

TEST_F(PdfGlyphRunTest, RunsShareTheirFontsStoreAndKeyGlyphsBySize) {
  PdfDocument* doc = nullptr;
  PdfFont* f = load(&doc, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold >>");
  ASSERT_NE(f, nullptr);
  PdfGlyphStoreList list;
  PdfGlyphRun a, b;
  a.font = b.font = f;
  PdfGlyphStore* s = list.glyphStoreFor(&a);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(list.glyphStoreFor(&b), s);
  // glyphStoreFor writes the store into the run as well, and the second run of the same font adds
  // no entry to the list.
  EXPECT_EQ(a.store, s);
  EXPECT_EQ(list.size(), 1);
  EXPECT_EQ(list.glyphStoreFor(nullptr), nullptr);

  // Style bits from the descriptor flags and the two caller flags.
  struct Bits {
    int32_t flags;
    bool callerA, callerB;
    uint32_t bits;
  } bits[] = {
      {0, false, false, 0},
      {kPdfFontForceBold, false, false, PdfGlyphRun::kForceBold},
      {kPdfFontItalic | kPdfFontSerif, true, false,
       PdfGlyphRun::kItalic | PdfGlyphRun::kSerif | PdfGlyphRun::kCallerA},
      {kPdfFontFixedPitch, false, true, PdfGlyphRun::kFixedPitch | PdfGlyphRun::kCallerB},
  };
  for (const Bits& k : bits)
    EXPECT_EQ(PdfGlyphRun::styleBits(k.flags, k.callerA, k.callerB), k.bits) << k.flags;

  // Sizes key by hundredths, truncated; the code, the style and the matrix
  // tell glyphs apart.
  a.flags = PdfGlyphRun::styleBits(f->m_flags, true, false);
  // 12.005 * 100 is 1200.5 and is cut to 1200, the same as for 12.0, while 12.5 gives 1250.
  EXPECT_EQ(a.glyphKey(65, 12.0f), a.glyphKey(65, 12.005f));
  EXPECT_NE(a.glyphKey(65, 12.0f), a.glyphKey(65, 12.5f));
  EXPECT_NE(a.glyphKey(65, 12.0f), a.glyphKey(66, 12.0f));
  // b differs from a in one thing at a time, so its flags are put back before the matrix changes.
  // This step needs a font without the italic flag, or the OR would change nothing.
  b.flags = a.flags | PdfGlyphRun::kItalic;
  EXPECT_NE(a.glyphKey(65, 12.0f), b.glyphKey(65, 12.0f));
  b.flags = a.flags;
  b.matrix[1] = 0.5f;
  EXPECT_NE(a.glyphKey(65, 12.0f), b.glyphKey(65, 12.0f));

  // A text item made from a run keeps it and draws with its store.
  a.size = 14;
  a.matrix[0] = a.matrix[3] = 14;
  a.originX = 10, a.originY = 20;
  PdfTextItem item(a, 0, 0);
  EXPECT_EQ(item.store(), s);
  EXPECT_EQ(item.deviceSize(), 14.0f);
  EXPECT_EQ(item.glyphRun().originX, 10.0f);
  EXPECT_EQ(item.faceFor(), nullptr);  // no glyphs yet
  ASSERT_TRUE(item.addGlyph('A', 'A', 10, 20));
  EXPECT_NE(item.faceFor(), nullptr);
  list.clear();
  f->decRefCnt();
  delete doc;
}

TEST_F(PdfGlyphRunTest, RunCacheSlotsFollowThePixelSizeAndTheBitmapCache) {
  PdfGlyphRunCache run;
  PdfGlyphBitmapCache cache;
  const double m[4] = {12, 0, 0, 12};
  PdfGlyphBitmapCache::Key k = PdfGlyphBitmapCache::makeKey(65, 'A', m, 0);
  auto* mask = new krskia::SkiaBitmap();
  ASSERT_TRUE(mask->allocPixels(krskia::SkiaConfig::a8, 4, 4));
  ASSERT_TRUE(cache.add(k, mask, 1, -3));
  PdfGlyphBitmap g{nullptr, 0, 0};
  EXPECT_TRUE(run.usePixelSize(12));
  // The bitmap cache already holds k, yet run misses: it answers from its own slots, which a
  // caller fills with keep after finding the glyph in the cache.
  EXPECT_FALSE(run.find(cache, k, &g));
  ASSERT_TRUE(cache.find(k, &g));
  run.keep(cache, k, g);
  PdfGlyphBitmap h{nullptr, 0, 0};
  ASSERT_TRUE(run.find(cache, k, &h));
  EXPECT_EQ(h.mask, mask);
  EXPECT_EQ(h.left, 1);
  EXPECT_EQ(h.top, -3);
  EXPECT_EQ(run.hits(), 1);
  // Another phase of the same code is another key.
  PdfGlyphBitmapCache::Key other = PdfGlyphBitmapCache::makeKey(65, 'A', m, 0.5);
  // Both keys have code 65, so matching the code alone would give the mask of the wrong phase.
  EXPECT_FALSE(run.find(cache, other, &h));
  // The same size keeps the slots; another empties them.
  EXPECT_FALSE(run.usePixelSize(12));
  EXPECT_TRUE(run.find(cache, k, &h));
  EXPECT_TRUE(run.usePixelSize(13));
  EXPECT_FALSE(run.find(cache, k, &h));
  // A cleared bitmap cache freed the mask: the slot no longer answers.
  run.keep(cache, k, g);
  // find is given the bitmap cache, so it can notice this; a slot that still answered would hand
  // out a freed mask.
  cache.clear();
  EXPECT_FALSE(run.find(cache, k, &h));
  // Codes past 255 have no slot.
  PdfGlyphBitmapCache::Key wide = PdfGlyphBitmapCache::makeKey(0x4E2D, 0x4E2D, m, 0);
  // 0x4E2D is 20013. keep drops such a key without an error, so these glyphs have to be looked up
  // in the bitmap cache.
  run.keep(cache, wide, g);
  EXPECT_FALSE(run.find(cache, wide, &h));
}

}  // namespace

// A Type 1 program's own encoding names only the codes it lists: the others
// have no glyph name and no Unicode (the standard names would give them
// text the font never draws), while a bare CFF program's gaps take the
// standard names.
TEST_F(PdfGlyphRunTest, Type1ProgramEncodingsLeaveUnlistedCodesUnnamed) {
  // The loop gives all 256 codes .notdef, then 65 alone gets a name. The font dictionary below has
  // no /Encoding, so these names decide.
  Bytes program = Type1Program(
      "OwnCodes", "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n"
                  "dup 65 /A put\nreadonly def\n");
  PdfDocument* doc = nullptr;
  PdfFont* f = load(&doc,
                    "<< /Type /Font /Subtype /Type1 /BaseFont /OwnCodes /FirstChar 65 /LastChar 66 "
                    "/Widths [500 500] /FontDescriptor 6 0 R >>",
                    {"<< /Type /FontDescriptor /FontName /OwnCodes /Flags 4 /FontFile 7 0 R >>",
                     Stream(program, " /Length1 " + std::to_string(program.find("eexec") + 6))});
  ASSERT_NE(f, nullptr);
  auto* sf = static_cast<PdfSimpleFont*>(f);
  ASSERT_NE(sf->m_program, nullptr) << "FreeType refused the fixture";
  EXPECT_STREQ(sf->getCharName(65), "A");
  EXPECT_EQ(sf->getCharName(66), nullptr);
  // 0x27 is quoteright in StandardEncoding, so a fallback to the standard names would show here.
  EXPECT_EQ(sf->getCharName(0x27), nullptr);
  PdfToUnicodeMap* map = f->getToUnicode();
  ASSERT_NE(map, nullptr);
  uint32_t u[8];
  EXPECT_EQ(map->mapToUnicode(65, u, 8), 1);
  EXPECT_EQ(map->mapToUnicode(66, u, 8), 0);
  map->decRefCnt();
  f->decRefCnt();
  delete doc;
}

// A Type 1 font without a program of its own whose file lies in the host's
// font folders is named by that file's encoding, as an embedded one would be.
TEST_F(PdfGlyphRunTest, AFontFileInTheFontFoldersGivesItsEncoding) {
  std::string dir = ::testing::TempDir() + "/pdf-extenc-" + std::to_string(getpid());
  mkdir(dir.c_str(), 0700);
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // font is loaded.
  std::ofstream(dir + "/ExtCodes.pfa", std::ios::binary)
      << Type1Program("ExtCodes", "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n"
                                  "dup 66 /A put\nreadonly def\n");
  PdfSettings::setFontDirs(dir.c_str());
  PdfDocument* doc = nullptr;
  // With no descriptor and no /FontFile, the name is the link to the file: /ExtCodes and
  // ExtCodes.pfa.
  PdfFont* f = load(&doc, "<< /Type /Font /Subtype /Type1 /BaseFont /ExtCodes /FirstChar 65 "
                          "/LastChar 66 /Widths [500 500] >>");
  // The setting outlives the test. It is reset before the first assertion, since a failed ASSERT
  // returns at once and would leave the folder set for later tests.
  PdfSettings::setFontDirs(nullptr);
  ASSERT_NE(f, nullptr);
  auto* sf = static_cast<PdfSimpleFont*>(f);
  ASSERT_NE(f->m_extFontFile, nullptr);
  ASSERT_NE(sf->m_program, nullptr) << "FreeType refused the fixture";
  EXPECT_STREQ(sf->m_program->familyName(), "ExtCodes");
  EXPECT_STREQ(sf->getCharName(66), "A");
  // The file gives the name A to 66 and not to the usual 65, so names taken from StandardEncoding
  // would show as A here and B above.
  EXPECT_EQ(sf->getCharName(65), nullptr);
  PdfToUnicodeMap* map = f->getToUnicode();
  ASSERT_NE(map, nullptr);
  uint32_t u[8];
  ASSERT_EQ(map->mapToUnicode(66, u, 8), 1);
  EXPECT_EQ(u[0], 0x41u);
  map->decRefCnt();
  EXPECT_EQ(f->m_glyphMap != nullptr ? f->m_glyphMap[66] : 0u, sf->m_program->glyphOfName("A"));
  f->decRefCnt();
  delete doc;
  // rmdir removes only an empty folder, so the file goes first.
  std::remove((dir + "/ExtCodes.pfa").c_str());
  rmdir(dir.c_str());
}
