// Fonts without a usable program: the substitution list (compiled-in faces
// by family and style, installed files by the engine face's file), the
// display font of a PDF font, external font files in the font folders, and
// substitutes that lack the asked-for bold or italic.
#include <gtest/gtest.h>
#include <sys/stat.h>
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
#include "pdf/font/PdfFontProgram.h"
#include "pdf/font/PdfSettings.h"
#include "pdf/font/PdfSimpleFont.h"
#include "pdf/render/PdfGlyphStore.h"
#include "pdf/render/PdfRenderContext.h"
#include "pdf/render/PdfSkiaOutputDevice.h"
#include "pdf/render/PdfTextItem.h"
#include "skia/SkiaBitmap.h"

using namespace krskia;

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

TEST(PdfFontListTest, NamesFindTheirEntries) {
  const char* installed[] = {"/fonts/a.ttf", "/fonts/b.ttf"};
  PdfFontList list(installed, 2, true);
  EXPECT_EQ(list.lastInstalled(), 7);  // four styles of each installed file
  EXPECT_EQ(list.lastIndex(), list.size() - 1);
  struct Case {
    const char* name;
    const char* facePath;
    const char* entry;  // null: no entry
    int32_t style;
    int32_t source;
  } cases[] = {
      {"Arial,BoldItalic", nullptr, "Arial", 3, PdfFontListEntry::kMemory},
      {"TimesNewRomanPS-BoldItalicMT", nullptr, "TimesRoman", 3, PdfFontListEntry::kMemory},
      {"Times-Roman", nullptr, "TimesRoman", 0, PdfFontListEntry::kMemory},
      {"AngsanaNew-Bold", nullptr, "TimesRoman", 1, PdfFontListEntry::kMemory},
      {"Tahoma,Italic", nullptr, "Tahoma", 2, PdfFontListEntry::kMemory},
      {"Wingdings", nullptr, "Wingdings", 0, PdfFontListEntry::kMemory},
      {"Helvetica", nullptr, nullptr, 0, 0},
      // Installed entries answer only through the engine face's file.
      {"Helvetica", "/fonts/b.ttf", "BaseFont_1", 0, PdfFontListEntry::kFile},
      {"Helvetica-Bold", "/fonts/a.ttf", "BaseFont_0", 1, PdfFontListEntry::kFile},
      {"Helvetica", "/fonts/c.ttf", nullptr, 0, 0},
      {"BaseFont_0", nullptr, nullptr, 0, 0},
      {"", nullptr, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    const PdfFontListEntry* e = list.find(c.name, c.facePath);
    if (c.entry == nullptr) {
      EXPECT_EQ(e, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_STREQ(e->name, c.entry) << c.name;
    EXPECT_EQ(e->style, c.style) << c.name;
    EXPECT_EQ(e->sourceKind, c.source) << c.name;
    if (c.source == PdfFontListEntry::kMemory) {
      EXPECT_NE(e->data, nullptr) << c.name;
      EXPECT_GT(e->size, 0) << c.name;
    }
  }
  // The serif face brings real style variants; the others share one face.
  const PdfFontListEntry* serif = list.find("TimesRoman", nullptr);
  const PdfFontListEntry* serifBold = list.find("TimesRoman,Bold", nullptr);
  const PdfFontListEntry* sans = list.find("Tahoma", nullptr);
  const PdfFontListEntry* sansBold = list.find("Tahoma-Bold", nullptr);
  ASSERT_TRUE(serif && serifBold && sans && sansBold);
  EXPECT_NE(serif->data, serifBold->data);
  EXPECT_EQ(sans->data, sansBold->data);
}

TEST(PdfFontListTest, ListsWithoutInstalledFontsAndDuplicates) {
  PdfFontList none(nullptr, 0, true);
  EXPECT_EQ(none.lastInstalled(), -1);
  ASSERT_NE(none.find("Courier", nullptr), nullptr);
  EXPECT_STREQ(none.find("Courier", nullptr)->name, "Courier");
  // Entries equal in name and style are dropped.
  PdfFontListEntry again = none.entry(0);
  int32_t n = none.size();
  EXPECT_FALSE(none.addUnique(again));
  EXPECT_EQ(none.size(), n);
  again.style = (again.style + 1) & 3;
  EXPECT_FALSE(none.addUnique(again));  // all four styles are there
  // An installed font without a file is skipped.
  const char* holes[] = {"", nullptr, "/fonts/x.ttf"};
  PdfFontList some(holes, 3, false);
  EXPECT_EQ(some.size(), 4);
  EXPECT_STREQ(some.entry(0).name, "BaseFont_2");
  EXPECT_EQ(some.find("Arial", nullptr), nullptr);
}

// A folder of the test's own (the process id keeps parallel runs apart).
std::string TempFolder(const char* tag) {
  std::string d = ::testing::TempDir() + "/pdf-subst-" + std::to_string(getpid()) + "-" + tag;
  mkdir(d.c_str(), 0700);
  return d;
}

void Touch(const std::string& path) { std::ofstream(path, std::ios::binary) << "x"; }

class PdfFontSubstTest : public KrTestHeap {
 protected:
  void TearDown() override {
    PdfSettings::setFontDirs(nullptr);
    PdfSettings::setStdFontDir(nullptr);
    KrTestHeap::TearDown();
  }
  // The simple font of a one-font file, built and given its program as the
  // font dictionary does (one reference the caller drops).
  PdfFont* load(PdfDocument** doc, const std::string& fontObj) {
    *doc = PdfTestTextPage("", "0 0 200 100", {fontObj}, "font-subst");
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
    if (f != nullptr) PdfFontDict::loadProgram(xref, f);
    return f;
  }
};

TEST_F(PdfFontSubstTest, ExternalFilesAreFoundByNameInFolderOrder) {
  std::string a = TempFolder("a"), b = TempFolder("b");
  Touch(b + "/Foo.pfa");
  Touch(a + "/Foo.ps");
  Touch(b + "/Bar.ttc");
  Touch(a + "/Bar.pfb");
  PdfSettings::setFontDirs((a + ":" + b).c_str());
  struct Case {
    const char* name;  // as the file writes it
    const char* subtype;
    std::string found;  // empty: none
  } cases[] = {
      {"Foo", "Type1", a + "/Foo.ps"},  // A before B, whatever the extension
      {"Bar", "TrueType", b + "/Bar.ttc"},
      {"Bar", "Type1", a + "/Bar.pfb"},
      {"Foo", "TrueType", ""},
      {"Foo", "Type3", ""},  // only Type 1 and TrueType are searched
      // Names from the file stay one component of the folder.
      {"#2E#2E#2Fb#2FFoo", "Type1", ""},
      {"b#2FFoo", "Type1", ""},
      {".Foo", "Type1", ""},
  };
  for (const Case& c : cases) {
    PdfDocument* doc = nullptr;
    PdfFont* f = load(&doc, std::string("<< /Type /Font /Subtype /") + c.subtype + " /BaseFont /" +
                                c.name + " /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << >> >>");
    ASSERT_NE(f, nullptr) << c.name;
    bool found = f->findExtFontFile();
    EXPECT_EQ(found, !c.found.empty()) << c.name;
    if (found) {
      EXPECT_EQ(std::string(f->m_extFontFile->getCString()), c.found) << c.name;
    }
    f->decRefCnt();
    delete doc;
  }
  PdfSettings::setFontDirs(nullptr);
  PdfDocument* doc = nullptr;
  PdfFont* f = load(&doc, "<< /Type /Font /Subtype /Type1 /BaseFont /Foo >>");
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->findExtFontFile());  // no folders, no search
  f->decRefCnt();
  delete doc;
  for (const char* p : {"/Foo.pfa", "/Bar.ttc"}) std::remove((b + p).c_str());
  for (const char* p : {"/Foo.ps", "/Bar.pfb"}) std::remove((a + p).c_str());
  rmdir(a.c_str());
  rmdir(b.c_str());
}

TEST_F(PdfFontSubstTest, FontsWithoutProgramTakeTheirDisplayFont) {
  struct Case {
    const char* base;
    bool listFace;   // drawn by a compiled-in face (else a standard font)
    bool forceBold;  // the entry's bold reached the font
    uint32_t code;   // a code that must have a glyph
  } cases[] = {
      {"Tahoma", true, false, 'A'},
      {"Tahoma,Bold", true, true, 'A'},
      {"Verdana-BoldItalic", true, true, 'g'},
      {"Wingdings", true, false, 0x41},       // symbol faces keep glyphs at 0xF000 + code
      {"ABCDEF+Calibri", false, false, 'A'},  // no entry: the standard substitute
      {"Helvetica", false, false, 'A'},
  };
  for (const Case& c : cases) {
    PdfDocument* doc = nullptr;
    PdfFont* f = load(&doc, std::string("<< /Type /Font /Subtype /TrueType /BaseFont /") + c.base +
                                " /FirstChar 65 /LastChar 66 /Widths [600 600] >>");
    ASSERT_NE(f, nullptr) << c.base;
    auto* sf = static_cast<PdfSimpleFont*>(f);
    ASSERT_NE(sf->m_program, nullptr) << c.base;
    EXPECT_EQ(f->m_programKind, kPdfProgramBuiltin) << c.base;
    // Standard fonts are Type 1 files with glyph names; the compiled-in
    // faces are TrueType without them.
    EXPECT_EQ(!sf->m_program->hasGlyphNames(), c.listFace) << c.base;
    EXPECT_EQ((f->m_flags & kPdfFontForceBold) != 0, c.forceBold) << c.base;
    ASSERT_NE(f->m_glyphMap, nullptr) << c.base;
    EXPECT_NE(f->m_glyphMap[c.code], 0u) << c.base;
    f->decRefCnt();
    delete doc;
  }
}

TEST_F(PdfFontSubstTest, TrueTypeGlyphMapsAreSharedByProgramAndEncoding) {
  PdfSettings::clearGlyphMaps();
  struct Case {
    const char* dict;
    int32_t held;   // cache slots in use afterwards
    uint32_t code;  // draws the glyph of 'B'
  } cases[] = {
      {"<< /Type /Font /Subtype /TrueType /BaseFont /Tahoma /Encoding /WinAnsiEncoding >>", 1, 'B'},
      // The same font in another document: the cached map, nothing added.
      {"<< /Type /Font /Subtype /TrueType /BaseFont /Tahoma /Encoding /WinAnsiEncoding >>", 1, 'B'},
      // Another encoding is another map.
      {"<< /Type /Font /Subtype /TrueType /BaseFont /Tahoma /Encoding << /BaseEncoding "
       "/WinAnsiEncoding /Differences [65 /B] >> >>",
       2, 'A'},
      // Another program too (same encoding).
      {"<< /Type /Font /Subtype /TrueType /BaseFont /Verdana /Encoding /WinAnsiEncoding >>", 3,
       'B'},
      // Type 1 fonts keep their maps to themselves.
      {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", 3, 'B'},
  };
  uint32_t tahomaB = 0;
  for (const Case& c : cases) {
    PdfDocument* doc = nullptr;
    PdfFont* f = load(&doc, c.dict);
    ASSERT_NE(f, nullptr) << c.dict;
    ASSERT_NE(f->m_glyphMap, nullptr) << c.dict;
    EXPECT_EQ(PdfSettings::glyphMapsHeld(), c.held) << c.dict;
    uint32_t g = f->m_glyphMap[c.code];
    EXPECT_NE(g, 0u) << c.dict;
    if (tahomaB == 0) tahomaB = g;
    if (std::string(c.dict).find("Tahoma") != std::string::npos) EXPECT_EQ(g, tahomaB) << c.dict;
    f->decRefCnt();
    delete doc;
  }
  PdfSettings::clearGlyphMaps();
}

TEST_F(PdfFontSubstTest, StandardFontsWithoutTheirFilesTakeCompiledInFaces) {
  // Where the standard fonts' files are missing, their family's compiled-in
  // face draws them (bold and italic reach the glyph run).
  PdfSettings::setStdFontDir("/nonexistent-pdf-font-folder");
  struct Case {
    const char* base;
    bool drawn;
    bool bold, italic;
    uint32_t code;
  } cases[] = {
      {"Helvetica", true, false, false, 'A'},
      {"Times-Bold", true, true, false, 'g'},  // the serif face has its bold
      {"Courier-Oblique", true, false, true, 'x'},
      {"Helvetica-BoldOblique", true, true, true, 'A'},
      {"Symbol", true, false, false, 0x61},  // alpha
      {"ZapfDingbats", false, false, false, 0x61},
  };
  for (const Case& c : cases) {
    PdfDocument* doc = nullptr;
    PdfFont* f =
        load(&doc, std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + c.base + " >>");
    ASSERT_NE(f, nullptr) << c.base;
    auto* sf = static_cast<PdfSimpleFont*>(f);
    EXPECT_EQ(sf->m_program != nullptr, c.drawn) << c.base;
    if (sf->m_program != nullptr) {
      EXPECT_FALSE(sf->m_program->hasGlyphNames()) << c.base << ": a compiled-in face";
      EXPECT_EQ((f->m_flags & kPdfFontForceBold) != 0, c.bold) << c.base;
      EXPECT_EQ((f->m_flags & kPdfFontItalic) != 0, c.italic) << c.base;
      ASSERT_NE(f->m_glyphMap, nullptr) << c.base;
      EXPECT_NE(f->m_glyphMap[c.code], 0u) << c.base;
    }
    f->decRefCnt();
    delete doc;
  }
}

// Dark pixels and the rightmost ink column of a page's text at 72 dpi.
struct Ink {
  int64_t count = 0;
  int32_t right = -1;
};

Ink PageInk(PdfDocument* doc, bool* fakeBold, bool* fakeItalic) {
  Ink ink;
  PdfSkiaOutputDevice dev;
  doc->displayPage(&dev, 1, 72, 72, 0, false, true, false, false, false, false, nullptr, nullptr,
                   nullptr, nullptr);
  SkiaBitmap bm;
  if (!bm.allocPixels(SkiaConfig::argb8888, 200, 60)) return ink;
  bm.eraseColor(0xFFFFFFFFu);
  SkiaCanvas canvas(&bm);
  PdfRenderContext ctx;
  ctx.canvas = &canvas;
  ctx.zoomNum = ctx.zoomDen = 1;
  ctx.window = SkiaIRect::make(0, 0, 200, 60);
  for (int32_t i = 0; i < dev.itemCount(); ++i) {
    dev.item(i)->draw(ctx);
    if (dev.item(i)->kind() == 2) {
      const PdfGlyphStore* s = static_cast<const PdfTextItem*>(dev.item(i))->store();
      *fakeBold = s->fakeBold(), *fakeItalic = s->fakeItalic();
    }
  }
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 200; ++x)
      if ((bm.getColor(x, y) & 0xFF) < 128) ++ink.count, ink.right = std::max(ink.right, x);
  return ink;
}

TEST_F(PdfFontSubstTest, SubstitutesLackingTheStyleAreEmboldenedOrSlanted) {
  struct Case {
    const char* base;
    int32_t flags;
    bool bold, italic;
  } cases[] = {
      {"Tahoma", 32, false, false},
      {"Tahoma,Bold", 32, true, false},
      {"Tahoma", 32 | 64, false, true},            // the descriptor's italic flag
      {"Times-Bold", 32 | 0x40000, false, false},  // the standard face is bold itself
  };
  Ink plain;
  for (const Case& c : cases) {
    std::string font = std::string("<< /Type /Font /Subtype /TrueType /BaseFont /") + c.base +
                       " /FirstChar 72 /LastChar 72 /Widths [700] /FontDescriptor 6 0 R >>";
    std::string desc = std::string("<< /Type /FontDescriptor /FontName /") + c.base + " /Flags " +
                       std::to_string(c.flags) +
                       " /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 900 /Descent -200 "
                       "/CapHeight 700 /StemV 80 >>";
    PdfDocument* doc = PdfTestTextPage("BT /F1 40 Tf 10 20 Td (HHHH) Tj ET", "0 0 200 60",
                                       {font, desc}, "font-style");
    ASSERT_NE(doc, nullptr) << c.base;
    bool bold = false, italic = false;
    Ink ink = PageInk(doc, &bold, &italic);
    delete doc;
    EXPECT_EQ(bold, c.bold) << c.base;
    EXPECT_EQ(italic, c.italic) << c.base;
    ASSERT_GT(ink.count, 0) << c.base;
    if (std::string(c.base) == "Tahoma" && !c.italic) {
      plain = ink;
    } else if (c.bold) {
      EXPECT_GT(ink.count, plain.count * 11 / 10) << c.base << ": thicker stems";
    } else if (c.italic) {
      EXPECT_GT(ink.right, plain.right + 3) << c.base << ": the tops lean right";
      EXPECT_NEAR(double(ink.count), double(plain.count), plain.count * 0.2) << c.base;
    }
  }
}

}  // namespace
