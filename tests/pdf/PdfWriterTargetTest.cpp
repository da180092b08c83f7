// The drawing half of the writer and the export target: fonts and their
// resources, text runs, pictures, shapes, the face table, fallback and
// glyph-mapped text, and images to PDF. Every file made passes qpdf; its
// text is checked with mutool where MuPDF is installed.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/text/KrString.h"
#include "common/KrTestHeap.h"
#include "common/services/KrUnits.h"
#include "image/KrDib.h"
#include "pdf/base/PdfString.h"
#include "common/services/KrPdfExport.h"
#include "image/KrPixelFormat.h"
#include "pdf/writer/PdfWriterExport.h"
#include "pdf/writer/PdfWriterTarget.h"
#include "pdf/writer/PdfWriter.h"
#include "PdfWrittenFile.h"
#include "KrCorpusFiles.h"

namespace {

class PdfWriterTargetTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    dir = PdfTestScratch("export");
    // Device units are page units.
    KrSetDeviceDpi(200);
  }
  void TearDown() override {
    PdfTestRemoveTree(dir);
    KrTestHeap::TearDown();
  }
  // The uncompressed form of a written file (qpdf --qdf).
  std::string plain(const std::string& path) {
    const std::string out = path + ".qdf";
    std::string log;
    PdfTestRun("qpdf --qdf --object-streams=disable '" + path + "' '" + out + "'", &log);
    return PdfTestReadAll(out);
  }
  // The text mutool extracts, or "" without mutool.
  std::string text(const std::string& path) {
    std::string out;
    if (PdfTestRun("command -v mutool", &out) != 0) return "";
    PdfTestRun("mutool draw -q -F txt -o - '" + path + "' 2>/dev/null", &out);
    return out;
  }
  // Opens a one-page document at `path` (an A4 page, 20-unit black text):
  // false when it cannot.
  static bool openPage(PdfWriterTarget* t, const std::string& path) {
    const int32_t page[4] = {0, 0, 595, 842};
    if (t->beginDocument(path.c_str(), page, 1) != 1 || t->nextPage(page) != 1) return false;
    t->setTextAttributes(20, 0, 0xFFFFFF, 0xFFFFFFFFu, 0, 100, false, false);
    return true;
  }
  // The text pdftotext reads in the file; false without pdftotext.
  static bool readText(const std::string& path, std::string* out) {
    if (PdfTestRun("command -v pdftotext", out) != 0) return false;
    PdfTestRun("pdftotext '" + path + "' -", out);
    return true;
  }
  // The writer's one-page document at `path`, its A4 page begun.
  static ::testing::AssertionResult openWriterPage(PdfWriter* w, const std::string& path) {
    const float box[4] = {0, 0, 595, 842};
    PdfString name(path.c_str());
    if (w->beginDocument(1, box, &name) != kPdfWriteOk || w->newPage(0) != kPdfWriteOk ||
        w->setPageBoxes(0, box) != kPdfWriteOk) {
      return ::testing::AssertionFailure() << "no page at " << path;
    }
    return ::testing::AssertionSuccess();
  }
  static bool hasMutool() {
    std::string out;
    return PdfTestRun("command -v mutool", &out) == 0;
  }
  std::string dir;
};

// How often `what` stands in `file`.
int32_t Occurrences(const std::string& file, const std::string& what) {
  int32_t n = 0;
  for (size_t at = file.find(what); at != std::string::npos; at = file.find(what, at + 1)) ++n;
  return n;
}

std::vector<uint16_t> U16(const char16_t* s) {
  std::vector<uint16_t> out;
  for (; *s != 0; ++s) out.push_back(uint16_t(*s));
  return out;
}

KrString Text(const char16_t* s) {
  std::vector<uint16_t> u = U16(s);
  return KrString(reinterpret_cast<const KrChar*>(u.data()), int32_t(u.size()));
}

TEST_F(PdfWriterTargetTest, FaceNamesChooseTheirTableEntries) {
  struct Row {
    const char16_t* name;
    int32_t index;
  } const rows[] = {
      {u"Arial", 5},          {u"arial narrow", 7},   {u"Times New Roman", 0},
      {u"MS Gothic", 35},     {u"MS Mincho", 36},     {u"Palatino Linotype", 8},
      {u"Calibri", 11},       {u"Courier New", 2},    {u"Tahoma", 4},
      {u"\uAD74\uB9BC", 19},  {u"\uBC14\uD0D5\uCCB4", 31}, {u"\uB9D1\uC740 \uACE0\uB515", 22},
      {u"\uB9D1\uC740 \uACE0\uB515\uCCB4", 22}, {u"\uB9D1\uC740 \uBC14\uD0D5", 0},
      {u"\u5B8B\u4F53", 23},  {u"Frobnicate Sans", 0}, {u"", 0},
  };
  for (const Row& r : rows) {
    std::vector<uint16_t> n = U16(r.name);
    EXPECT_EQ(PdfWriterTarget::fontIndexForFace(n.data(), int32_t(n.size())), r.index)
        << std::string(n.begin(), n.end());
  }
}

TEST_F(PdfWriterTargetTest, StylesNameTheFontsAsReadersKnowThem) {
  PdfWriterTarget t;
  struct Row {
    const char16_t* face;
    bool bold, italic;
    const char* name;
    int32_t flags, angle;
  } const rows[] = {
      {u"Arial", true, true, "Arial,BoldItalic", 32 + 64 + 0x40000, -15},
      {u"Times New Roman", true, false, "Times-Bold", 34 + 0x40000, 0},
      {u"Times New Roman", false, false, "Times-Roman", 34, 0},
      {u"Courier New", true, false, "Courier New-Bold", 35 + 0x40000, 0},
      {u"Tahoma", false, true, "Tahoma,Italic", 32 + 64, -15},
  };
  for (const Row& r : rows) {
    std::vector<uint16_t> n = U16(r.face);
    t.setFontName(n.data(), int32_t(n.size()));
    t.setBold(r.bold);
    t.setItalic(r.italic);
    EXPECT_STREQ(t.primaryFont().name, r.name);
    EXPECT_EQ(t.primaryFont().flags, r.flags) << r.name;
    EXPECT_EQ(t.primaryFont().italicAngle, r.angle) << r.name;
  }
}

TEST_F(PdfWriterTargetTest, TextInEveryScriptReachesTheFileAndReadsBack) {
  const std::string path = dir + "/scripts.pdf";
  PdfWriterTarget t;
  const int32_t page[4] = {0, 0, 612, 792};
  ASSERT_EQ(t.beginDocument(path.c_str(), page, 2), 1);
  ASSERT_EQ(t.nextPage(page), 1);
  t.setTextAttributes(12, 0, 0xFFFFFF, 0xFFFFFFFFu, 0, 100, false, false);
  std::vector<uint16_t> arial = U16(u"Arial");
  t.setFontName(arial.data(), int32_t(arial.size()));
  const int32_t p1[2] = {72, 72}, p2[2] = {72, 100}, p3[2] = {72, 128}, p4[2] = {300, 156},
                p5[2] = {72, 184};
  EXPECT_EQ(t.drawText(Text(u"Hello (world) \\ 2024"), 200, p1, nullptr), 1);
  EXPECT_EQ(t.drawText(Text(u"\u041F\u0440\u0438\u0432\u0435\u0442"), 80, p2, nullptr), 1);
  // Cyrillic is glyph-mapped in the face: a CJK fallback font's full-width
  // advances split its words for a reader.
  EXPECT_EQ(t.secondaryIndex(), -1);
  EXPECT_EQ(t.drawText(Text(u"\u4E2D\u6587\u6587\u672C"), 60, p3, nullptr), 1);
  EXPECT_EQ(t.secondaryIndex(), 23);  // Han: SimSun
  // Arabic is glyph-mapped in Arial: buffered, then written as one run.
  EXPECT_EQ(t.drawText(Text(u"\uFE8D\uFEDF\uFECC\uFEAE\uFE91\uFEF4\uFE94"), 70, p4, nullptr), 1);
  EXPECT_EQ(t.drawText(Text(u"\u0141\u00F3d\u017A"), 40, p5, nullptr), 1);  // Polish
  ASSERT_EQ(t.nextPage(nullptr), 1);
  EXPECT_EQ(t.drawText(Text(u"Second page"), 100, p1, nullptr), 1);
  ASSERT_EQ(t.endDocument(1), 1);
  ASSERT_TRUE(PdfQpdfChecks(path));
  EXPECT_EQ(PdfQpdfPages(path), 2);
  const std::string file = plain(path);
  EXPECT_NE(file.find("/BaseFont /Arial"), std::string::npos);
  EXPECT_NE(file.find("/Encoding /UniGB-UTF16-H"), std::string::npos);
  EXPECT_NE(file.find("/ToUnicode"), std::string::npos);  // the glyph-mapped fonts
  EXPECT_NE(file.find("(Hello \\(world\\) \\\\ 2024)"), std::string::npos);
  if (!hasMutool()) GTEST_SKIP() << "mutool is not installed: the text is not read back";
  const std::string words = text(path);
  EXPECT_NE(words.find("Hello (world) \\ 2024"), std::string::npos) << words;
  EXPECT_NE(words.find("\u041F\u0440\u0438\u0432\u0435\u0442"), std::string::npos) << words;
  EXPECT_NE(words.find("\u4E2D\u6587\u6587\u672C"), std::string::npos) << words;
  EXPECT_NE(words.find("Second page"), std::string::npos) << words;
  EXPECT_NE(words.find("\u0141"), std::string::npos) << words;
}

// A run that starts in the face's encoding and goes on in Cyrillic or Greek
// is glyph-mapped whole (its letters came out as '?'), and the face's own
// characters among glyph-mapped ones go by their encoding's names (a bare
// "1" or "(" as a name drew nothing).
TEST_F(PdfWriterTargetTest, RunsThatGoOnInCyrillicOrGreekKeepEveryLetter) {
  const std::string path = dir + "/mixed.pdf";
  PdfWriterTarget t;
  const int32_t page[4] = {0, 0, 612, 792};
  ASSERT_EQ(t.beginDocument(path.c_str(), page, 1), 1);
  ASSERT_EQ(t.nextPage(page), 1);
  t.setTextAttributes(12, 0, 0xFFFFFF, 0xFFFFFFFFu, 0, 100, false, false);
  std::vector<uint16_t> arial = U16(u"Arial");
  t.setFontName(arial.data(), int32_t(arial.size()));
  const char16_t* const runs[] = {u"1482.250.\u0412", u"(\u0434\u043B\u044F", u"(\u03A9mega)",
                                  u"plain"};
  int32_t y = 72;
  for (const char16_t* r : runs) {
    const int32_t at[2] = {72, y};
    EXPECT_EQ(t.drawText(Text(r), 100, at, nullptr), 1);
    y += 28;
  }
  ASSERT_EQ(t.endDocument(1), 1);
  ASSERT_TRUE(PdfQpdfChecks(path));
  const std::string file = plain(path);
  for (const char* name : {"/one", "/period", "/parenleft", "/parenright"})
    EXPECT_NE(file.find(name), std::string::npos) << name;
  EXPECT_EQ(file.find("/#28"), std::string::npos);
  // A run in the encoding alone is written in it as before.
  EXPECT_NE(file.find("(plain)"), std::string::npos);
  if (!hasMutool()) GTEST_SKIP() << "mutool is not installed: the text is not read back";
  const std::string words = text(path);
  EXPECT_EQ(words.find('?'), std::string::npos) << words;
  EXPECT_NE(words.find("1482.250.\u0412"), std::string::npos) << words;
  EXPECT_NE(words.find("(\u0434\u043B\u044F"), std::string::npos) << words;
  EXPECT_NE(words.find("(\u03A9mega)"), std::string::npos) << words;
  EXPECT_NE(words.find("plain"), std::string::npos) << words;
}

// Glyph-mapped letters buffered in a face of the document's own keep that
// face's name when the next face is named before they are written.
TEST_F(PdfWriterTargetTest, BufferedGlyphsKeepTheirFaceAcrossAFaceChange) {
  const std::string path = dir + "/named.pdf";
  PdfWriterTarget t;
  ASSERT_TRUE(openPage(&t, path));
  std::vector<uint16_t> own = U16(u"Roboto Condensed"), times = U16(u"Times New Roman");
  t.setFontName(own.data(), int32_t(own.size()));
  const int32_t first[2] = {72, 100}, second[2] = {160, 100};
  ASSERT_EQ(t.drawText(Text(u"Second"), 100, first, nullptr), 1);
  ASSERT_EQ(t.drawText(Text(u"\u0440\u043E"), 30, second, nullptr), 1);
  t.setFontName(times.data(), int32_t(times.size()));
  const int32_t third[2] = {72, 200};
  ASSERT_EQ(t.drawText(Text(u"\u0434\u043B\u044F"), 30, third, nullptr), 1);
  // A face named as a standard font gives glyph-mapped text a name of its
  // own: readers take a standard font in that font's encoding.
  std::vector<uint16_t> symbol = U16(u"Symbol");
  t.setFontName(symbol.data(), int32_t(symbol.size()));
  const int32_t fourth[2] = {72, 300};
  ASSERT_EQ(t.drawText(Text(u"\uF0B7"), 20, fourth, nullptr), 1);
  t.setFontName(times.data(), int32_t(times.size()));
  ASSERT_EQ(t.endDocument(1), 1);
  EXPECT_EQ(plain(path).find("/BaseFont /Symbol"), std::string::npos);
  ASSERT_TRUE(PdfQpdfChecks(path));
  if (!hasMutool()) GTEST_SKIP() << "mutool is not installed: the fonts are not read back";
  std::string out;
  PdfTestRun("mutool draw -q -F stext -o - '" + path + "' 2>/dev/null", &out);
  // Each font element of the structured text, with the characters it holds.
  std::string fonts;
  for (size_t at = out.find("<font name=\""); at != std::string::npos;
       at = out.find("<font name=\"", at + 1)) {
    const size_t end = out.find('"', at + 12);
    fonts += out.substr(at + 12, end - at - 12);
    const size_t close = out.find("</font>", at);
    for (size_t c = out.find("c=\"", at); c != std::string::npos && c < close;
         c = out.find("c=\"", c + 1)) {
      fonts += ' ';
      fonts += out.substr(c + 3, out.find('"', c + 3) - c - 3);
    }
    fonts += '\n';
  }
  EXPECT_NE(fonts.find("RobotoCondensed &#x440; &#x43e;"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("TimesNewRoman &#x434;"), std::string::npos) << fonts;
}

// The non-breaking and the Unicode hyphen have no code in the faces'
// encoding: drawn by a fallback font they split the date they joined and
// read back as another character.
TEST_F(PdfWriterTargetTest, NonBreakingHyphensReadAsHyphensInTheirWord) {
  const std::string path = dir + "/hyphens.pdf";
  PdfWriterTarget t;
  ASSERT_TRUE(openPage(&t, path));
  std::vector<uint16_t> times = U16(u"Times New Roman");
  t.setFontName(times.data(), int32_t(times.size()));
  const int32_t at[2] = {72, 72};
  EXPECT_EQ(t.drawText(Text(u"2020\u201103\u201023"), 110, at, nullptr), 1);
  ASSERT_EQ(t.endDocument(1), 1);
  ASSERT_TRUE(PdfQpdfChecks(path));
  EXPECT_EQ(plain(path).find("/CIDFontType2"), std::string::npos) << "no fallback font";
  std::string words;
  if (!readText(path, &words)) GTEST_SKIP() << "pdftotext is not installed";
  EXPECT_NE(words.find("2020-03-23"), std::string::npos) << words;
}

// A dash the page sets wider than the font's width (its ink rounded out to
// whole pixels) is drawn stretched to that advance: a gap after it read as
// a word break, in the standard faces whose widths cannot be changed.
TEST_F(PdfWriterTargetTest, ADashDrawnAloneFillsThePagesAdvance) {
  const std::string path = dir + "/dash.pdf";
  PdfWriterTarget t;
  ASSERT_TRUE(openPage(&t, path));
  t.setTextAttributes(8, 0, 0xFFFFFF, 0xFFFFFFFFu, 0, 100, false, false);
  std::vector<uint16_t> times = U16(u"Times New Roman");
  t.setFontName(times.data(), int32_t(times.size()));
  struct Glyph {
    char16_t c;
    int32_t x, advance;
  } const glyphs[] = {{u'e', 72, 4}, {u'\u2014', 76, 9}, {u'S', 85, 4},
                      {u'a', 89, 4}, {u'\u2013', 93, 4}, {u'b', 97, 4}};
  for (const Glyph& g : glyphs) {
    const char16_t one[2] = {g.c, 0};
    const int32_t at[2] = {g.x, 100};
    ASSERT_EQ(t.drawText(Text(one), g.advance, at, nullptr), 1);
  }
  ASSERT_EQ(t.endDocument(1), 1);
  ASSERT_TRUE(PdfQpdfChecks(path));
  const std::string file = plain(path);
  // The em dash, 8 of 8 points wide, takes 9; the en dash keeps its 4.
  EXPECT_NE(file.find("112 Tz\n[<97>] TJ"), std::string::npos) << file;
  EXPECT_EQ(file.find("Tz\n[<96>]"), std::string::npos) << file;
  std::string words;
  if (!readText(path, &words)) GTEST_SKIP() << "pdftotext is not installed";
  EXPECT_NE(words.find("e\u2014Sa\u2013b"), std::string::npos) << words;
}

// The writer keeps a page's content stream, media box and font name for the
// runs of that page: pages of other sizes, and a font that changes between
// runs, must still place and name each page's text by its own.
TEST_F(PdfWriterTargetTest, EachPageOfADocumentOfMixedSizesPlacesItsTextByItsOwnBox) {
  const std::string path = dir + "/mixed-sizes.pdf";
  PdfWriterTarget t;
  const int32_t portrait[4] = {0, 0, 612, 792}, landscape[4] = {0, 0, 792, 612};
  ASSERT_EQ(t.beginDocument(path.c_str(), portrait, 3), 1);
  std::vector<uint16_t> arial = U16(u"Arial"), courier = U16(u"Courier New");
  const int32_t at[2] = {72, 72}, below[2] = {72, 100};
  const int32_t* boxes[3] = {portrait, landscape, portrait};
  const char16_t* words[3] = {u"First", u"Second", u"Third"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(t.nextPage(boxes[i]), 1);
    t.setTextAttributes(12, 0, 0xFFFFFF, 0xFFFFFFFFu, 0, 100, false, false);
    t.setFontName(arial.data(), int32_t(arial.size()));
    EXPECT_EQ(t.drawText(Text(words[i]), 60, at, nullptr), 1);
    t.setFontName(courier.data(), int32_t(courier.size()));
    EXPECT_EQ(t.drawText(Text(u"mono"), 40, below, nullptr), 1);
  }
  ASSERT_EQ(t.endDocument(1), 1);
  ASSERT_TRUE(PdfQpdfChecks(path));
  EXPECT_EQ(PdfQpdfPages(path), 3);
  const std::string file = plain(path);
  // Each page's runs from its own top: 792 - 72 on the portrait pages, 612 - 72
  // on the landscape one; each page names both of its fonts.
  const size_t second = file.find("(Second)"), third = file.find("(Third)");
  ASSERT_NE(second, std::string::npos);
  ASSERT_NE(third, std::string::npos);
  const size_t first = file.find("(First)");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(file.rfind("1 0 0 1 72 720 Tm", first), std::string::npos);
  EXPECT_NE(file.substr(first, second - first).find("1 0 0 1 72 692 Tm"), std::string::npos);
  EXPECT_NE(file.substr(first, second - first).find("1 0 0 1 72 540 Tm"), std::string::npos);
  EXPECT_NE(file.substr(second, third - second).find("1 0 0 1 72 512 Tm"), std::string::npos);
  EXPECT_NE(file.substr(second, third - second).find("1 0 0 1 72 720 Tm"), std::string::npos);
  EXPECT_NE(file.substr(third).find("1 0 0 1 72 692 Tm"), std::string::npos);
  if (!hasMutool()) GTEST_SKIP() << "mutool is not installed: the text is not read back";
  const std::string read = text(path);
  for (const char* w : {"First", "Second", "Third", "mono"}) EXPECT_NE(read.find(w), std::string::npos) << read;
}

TEST_F(PdfWriterTargetTest, ABatchOfMoreThan255GlyphsGoesOnInAFurtherFont) {
  const std::string path = dir + "/many-glyphs.pdf";
  PdfWriterTarget t;
  const int32_t page[4] = {0, 0, 612, 792};
  ASSERT_EQ(t.beginDocument(path.c_str(), page, 1), 1);
  ASSERT_EQ(t.nextPage(page), 1);
  t.setTextAttributes(10, 0, 0xFFFFFF, 0xFFFFFFFFu, 0, 100, false, false);
  // 300 distinct extended Latin letters (U+0100 to U+022B), in lines.
  std::u16string all;
  for (char16_t c = 0x100; c < 0x100 + 300; ++c) all.push_back(c);
  for (int line = 0; line < 10; ++line) {
    const std::u16string piece = all.substr(size_t(line) * 30, 30);
    const int32_t at[2] = {20, 40 + 20 * line};
    EXPECT_EQ(t.drawText(Text(piece.c_str()), 300, at, nullptr), 1);
  }
  ASSERT_EQ(t.endDocument(1), 1);
  ASSERT_TRUE(PdfQpdfChecks(path));
  const std::string file = plain(path);
  int fonts = 0;
  for (size_t at = 0; (at = file.find("/BaseFont /TimesNewRoman", at)) != std::string::npos; ++at) {
    ++fonts;
  }
  EXPECT_GE(fonts, 2);  // 255 glyphs in the first batch, the rest in another
}

TEST_F(PdfWriterTargetTest, ShapesAndPicturesOnAPage) {
  const std::string path = dir + "/shapes.pdf";
  PdfWriterTarget t;
  const int32_t page[4] = {0, 0, 595, 842};
  ASSERT_EQ(t.beginDocument(path.c_str(), page, 1), 1);
  ASSERT_EQ(t.nextPage(page), 1);
  t.beginShape();
  t.setPen(2, 0x0000FF, 5);
  const int32_t a[2] = {10, 10}, b[2] = {200, 100};
  t.moveTo(a);
  t.lineTo(b);
  t.setAlpha(128, 64);
  const int32_t r[4] = {0, 0, 100, 50};
  t.fillRect(r, 0x00FF00);
  t.endShape();
  ASSERT_EQ(t.endDocument(1), 1);
  ASSERT_TRUE(PdfQpdfChecks(path));
  const std::string file = plain(path);
  EXPECT_NE(file.find("[4 2] 0 d"), std::string::npos);
  EXPECT_NE(file.find("1.0000 0.0000 0.0000 RG"), std::string::npos);
  // The rectangle at the top-left corner, 50 high, has its bottom at 792.
  EXPECT_NE(file.find("0.0000 792.0000 100.0000 50.0000 re B"), std::string::npos);
  EXPECT_NE(file.find("/CA 0.50196"), std::string::npos);
  EXPECT_NE(file.find("/FXE1 gs"), std::string::npos);
}

// A clip saves the state and cuts what follows to its rectangle up to its
// end: the text object before it is closed (no save may stand inside one),
// the scale set inside is written again after (the restore took it back),
// and a clip still open at the page's end is ended with the page.
TEST_F(PdfWriterTargetTest, AClipCutsWhatFollowsUntilItsEndOrThePagesEnd) {
  const std::string path = dir + "/clip.pdf";
  PdfWriterTarget t;
  const int32_t page[4] = {0, 0, 595, 842};
  ASSERT_EQ(t.beginDocument(path.c_str(), page, 2), 1);
  ASSERT_EQ(t.nextPage(page), 1);
  t.setTextAttributes(20, 0, 0xFFFFFF, 0xFFFFFFFFu, 0, 100, false, false);
  std::vector<uint16_t> arial = U16(u"Arial");
  t.setFontName(arial.data(), int32_t(arial.size()));
  const int32_t before[2] = {72, 100}, inside[2] = {72, 130}, after[2] = {200, 130};
  ASSERT_EQ(t.drawText(Text(u"before"), 0, before, nullptr), 1);
  const int32_t cell[4] = {70, 110, 120, 135};
  t.beginClip(cell);
  t.setTextScale(80);
  ASSERT_EQ(t.drawText(Text(u"inside"), 0, inside, nullptr), 1);
  t.endClip();
  ASSERT_EQ(t.drawText(Text(u"after"), 0, after, nullptr), 1);
  // The second page's clip is still open when the page ends.
  ASSERT_EQ(t.nextPage(page), 1);
  t.beginClip(cell);
  ASSERT_EQ(t.drawText(Text(u"open"), 0, inside, nullptr), 1);
  ASSERT_EQ(t.endDocument(1), 1);
  ASSERT_TRUE(PdfQpdfChecks(path));
  const std::string file = plain(path);
  // The cell's box, 25 high with its top at 110, has its bottom at 707.
  const size_t clip = file.find("q 70.0000 707.0000 50.0000 25.0000 re W n\n");
  ASSERT_NE(clip, std::string::npos) << file;
  EXPECT_LT(file.find("(before)] TJ\nET\n EMC \nq "), clip) << file;
  const size_t in = file.find("(inside)", clip), restore = file.find("Q ", clip);
  ASSERT_NE(in, std::string::npos);
  ASSERT_NE(restore, std::string::npos);
  EXPECT_LT(in, restore) << file;
  const size_t out = file.find("(after)", restore);
  ASSERT_NE(out, std::string::npos) << file;
  EXPECT_NE(file.substr(restore, out - restore).find("80 Tz"), std::string::npos) << file;
  const size_t second = file.find("q 70.0000 707.0000", clip + 1);
  ASSERT_NE(second, std::string::npos) << file;
  const size_t open = file.find("(open)] TJ\nET\n EMC \nQ ", second);
  EXPECT_NE(open, std::string::npos) << file;
}

// The painters hand over one glyph at a time and draw no spaces: a line's
// glyphs must still become one text object a reader takes as words.
TEST_F(PdfWriterTargetTest, TheGlyphsOfALineJoinOneTextObjectWithSpacesAtWordGaps) {
  const std::string path = dir + "/line.pdf";
  PdfWriterTarget t;
  const int32_t page[4] = {0, 0, 595, 842};
  ASSERT_EQ(t.beginDocument(path.c_str(), page, 1), 1);
  ASSERT_EQ(t.nextPage(page), 1);
  t.setTextAttributes(20, 0, 0xFFFFFF, 0xFFFFFFFFu, 0, 100, false, false);
  std::vector<uint16_t> arial = U16(u"Arial");
  t.setFontName(arial.data(), int32_t(arial.size()));
  struct Glyph {
    char16_t c;
    int32_t x, y, advance;
  } const glyphs[] = {
      // "Text" with a little kerning, a word gap, "runs" (advances of 20 pt
      // Arial, rounded), then "again" on the next line.
      {u'T', 72, 100, 12}, {u'e', 83, 100, 11}, {u'x', 94, 100, 10}, {u't', 104, 100, 6},
      {u'r', 116, 100, 7}, {u'u', 123, 100, 11}, {u'n', 134, 100, 11}, {u's', 145, 100, 10},
      {u'a', 72, 130, 11}, {u'g', 83, 130, 11}, {u'a', 94, 130, 11}, {u'i', 105, 130, 4},
      {u'n', 109, 130, 11},
  };
  for (const Glyph& g : glyphs) {
    const char16_t one[2] = {g.c, 0};
    const int32_t at[2] = {g.x, g.y};
    ASSERT_EQ(t.drawText(Text(one), g.advance, at, nullptr), 1);
  }
  ASSERT_EQ(t.endDocument(1), 1);
  ASSERT_TRUE(PdfQpdfChecks(path));
  const std::string file = plain(path);
  auto count = [&](const std::string& what) { return Occurrences(file, what); };
  EXPECT_EQ(count("BT\n"), 2) << file;
  EXPECT_EQ(count(" BDC"), 2) << file;
  EXPECT_EQ(count("] TJ"), 2) << file;
  // One array a line: glyph strings, numbers where a glyph is moved by
  // more than a hundredth of the em, a space glyph at the word gap.
  EXPECT_NE(file.find("[(T)50(ext )-22(runs)] TJ"), std::string::npos) << file;
  EXPECT_NE(file.find("[(again)] TJ"), std::string::npos) << file;
  EXPECT_NE(file.find("1 0 0 1 72 742 Tm"), std::string::npos) << file;
  // A glyph drawn alone gives its advance as its width: 'T' is 12 pt of
  // 20, 600 thousandths, where it is code 84 of the widths from 32.
  const size_t widths = file.find("/Widths");
  ASSERT_NE(widths, std::string::npos);
  std::string list = file.substr(widths, file.find(']', widths) - widths);
  for (char& c : list) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::vector<std::string> items;
  size_t from = list.find('[') + 1;
  while (from < list.size()) {
    while (from < list.size() && list[from] == ' ') ++from;
    const size_t end = list.find(' ', from);
    if (from < list.size()) items.push_back(list.substr(from, end - from));
    from = end == std::string::npos ? list.size() : end;
  }
  ASSERT_GT(items.size(), size_t(84 - 32));
  EXPECT_EQ(items[84 - 32], "600") << list;
  std::string out;
  if (PdfTestRun("command -v pdftotext", &out) != 0) GTEST_SKIP() << "pdftotext is not installed";
  PdfTestRun("pdftotext '" + path + "' -", &out);
  EXPECT_NE(out.find("Text runs\nagain"), std::string::npos) << out;
}

// Half-width katakana and characters beyond U+FFFF (a surrogate pair) reach
// the file as drawn glyphs and as text: the Japanese collection has the
// katakana at half the em (the Korean one has none, and a full em stood
// each one over the next), and the pair is one four-byte code of a UTF-16
// CMap whose text a span carries (a two-byte ToUnicode map cannot).
TEST_F(PdfWriterTargetTest, HalfWidthKatakanaAndCharactersBeyondTheBasicPlaneReachTheText) {
  struct Case {
    const char16_t* face;
    int32_t secondary;  // the fallback entry taken, -1 none
  } const cases[] = {
      {u"Arial", 30},         // Latin: the Japanese fallback
      {u"\uAD74\uB9BC", 30},  // Gulim, Korean: the Japanese fallback
      {u"MS PGothic", -1},    // Japanese, UTF-16: its own
  };
  const std::string path = dir + "/kana.pdf";
  PdfWriterTarget t;
  ASSERT_TRUE(openPage(&t, path));
  int32_t y = 100;
  for (const Case& c : cases) {
    std::vector<uint16_t> face = U16(c.face);
    t.setFontName(face.data(), int32_t(face.size()));
    // One katakana at a time, half an em apart, as the painters hand them.
    const char16_t kana[] = u"\uFF8A\uFF9D\uFF76\uFF78";
    for (int32_t i = 0; i < 4; ++i) {
      const char16_t one[2] = {kana[i], 0};
      const int32_t at[2] = {72 + 10 * i, y};
      ASSERT_EQ(t.drawText(Text(one), 10, at, nullptr), 1) << i;
    }
    EXPECT_EQ(t.secondaryIndex(), c.secondary);
    const int32_t at[2] = {72, y + 30};
    ASSERT_EQ(t.drawText(Text(u"\U00020B9F"), 20, at, nullptr), 1);
    EXPECT_EQ(t.secondaryIndex(), c.secondary);
    y += 80;
  }
  ASSERT_EQ(t.endDocument(1), 1);
  ASSERT_TRUE(PdfQpdfChecks(path));
  // The file with each run of white space one space.
  std::string file;
  for (const char ch : plain(path)) {
    const bool white = ch == ' ' || ch == '\n' || ch == '\r';
    if (!white || (!file.empty() && file.back() != ' ')) file += white ? ' ' : ch;
  }
  EXPECT_NE(file.find("/Encoding /UniJIS-UTF16-H"), std::string::npos);
  EXPECT_NE(file.find(" 327 389 500 ]"), std::string::npos) << file;  // the katakana's widths
  EXPECT_NE(file.find("/ActualText <feffd842df9f>"), std::string::npos) << file;
  EXPECT_EQ(file.find("uniD842"), std::string::npos);  // no half of a pair glyph-mapped
  std::string out;
  if (!readText(path, &out)) GTEST_SKIP() << "pdftotext is not installed";
  const std::string kana = "\uFF8A\uFF9D\uFF76\uFF78\n", pair = "\U00020B9F\n";
  size_t from = 0;
  for (const Case& c : cases) {
    const size_t k = out.find(kana, from);
    ASSERT_NE(k, std::string::npos) << std::string(c.face[0] == u'A' ? "Arial" : "") << "\n" << out;
    const size_t p = out.find(pair, k);
    ASSERT_NE(p, std::string::npos) << out;
    from = p + pair.size();
  }
}

// A symbol face's bullets read as the face's own characters (the private
// area from U+F020), not as the letters of their codes ("l" for a bullet),
// and Wingdings draws with the face the engine draws it with on screen,
// embedded once for all its styles (a reader without Wingdings drew "l").
TEST_F(PdfWriterTargetTest, SymbolFaceBulletsReadAsTheFacesCharacters) {
  const std::string path = dir + "/bullets.pdf";
  PdfWriterTarget t;
  ASSERT_TRUE(openPage(&t, path));
  struct Case {
    const char16_t* face;
    bool bold;
  } const cases[] = {{u"Wingdings", false}, {u"Wingdings", true}, {u"Webdings", false}};
  int32_t y = 100;
  for (const Case& c : cases) {
    std::vector<uint16_t> face = U16(c.face);
    t.setFontName(face.data(), int32_t(face.size()));
    t.setBold(c.bold);
    const int32_t at[2] = {72, y};
    ASSERT_EQ(t.drawText(Text(u"l"), 15, at, nullptr), 1);  // the painters hand the code
    y += 40;
  }
  ASSERT_EQ(t.endDocument(1), 1);
  ASSERT_TRUE(PdfQpdfChecks(path));
  const std::string file = plain(path);
  const size_t program = file.find("/FontFile2");
  EXPECT_NE(program, std::string::npos);
  EXPECT_NE(file.find("/FontFile2", program + 1), std::string::npos);  // regular and bold
  EXPECT_EQ(file.find("/Length1"), file.rfind("/Length1"));            // one program
  std::string out;
  if (!readText(path, &out)) GTEST_SKIP() << "pdftotext is not installed";
  EXPECT_EQ(out.find('l'), std::string::npos) << out;
  size_t from = 0;
  for (const Case& c : cases) {
    const size_t at = out.find("\uF06C\n", from);
    ASSERT_NE(at, std::string::npos) << (c.bold ? "bold " : "") << out;
    from = at + 1;
  }
}

// Text a few device units high: the slide painter hands over a 3-point
// caption one glyph at a time, each at its position rounded to the unit
// (half a point here) with its advance rounded down to it, a sizeable part
// of the em (the glyphs of two lines of a corpus deck's caption). The words
// still read as words: taken as widths, the advances set the reader's pen
// off the letters, and the rounding gaps became spaces ("T hi s f il e").
TEST_F(PdfWriterTargetTest, TextAFewDeviceUnitsHighKeepsItsWordsWhole) {
  struct Glyph {
    char16_t c;
    int32_t x, advance;
  };
  struct Line {
    int32_t y;
    std::vector<Glyph> glyphs;
    const char* text;
  } const lines[] = {
      {54,
       {{u'T', 164, 2}, {u'h', 167, 3}, {u'i', 170, 1}, {u's', 172, 2}, {u'f', 175, 1},
        {u'i', 177, 1}, {u'l', 178, 1}, {u'e', 180, 3}, {u'c', 184, 2}, {u'o', 187, 3},
        {u'n', 190, 3}, {u't', 193, 2}, {u'a', 195, 2}, {u'i', 198, 1}, {u'n', 199, 3},
        {u's', 202, 2}, {u'a', 206, 2}, {u'S', 210, 2}, {u'm', 212, 4}, {u'a', 217, 2},
        {u'r', 220, 2}, {u't', 222, 2}, {u'A', 224, 3}, {u'r', 227, 2}, {u't', 230, 2},
        {u'd', 233, 3}, {u'i', 236, 1}, {u'a', 237, 2}, {u'g', 240, 2}, {u'r', 243, 2},
        {u'a', 245, 2}, {u'm', 248, 4}},
       "This file contains a SmartArt diagram\n"},
      {68,
       {{u'T', 164, 2},
        {u'e', 167, 3},
        {u's', 170, 2},
        {u't', 173, 2},
        {u'i', 175, 1},
        {u'n', 176, 3},
        {u'g', 179, 2},
        {u':', 182, 1}},
       "Testing:\n"},
  };
  const std::string path = dir + "/small.pdf";
  PdfWriterTarget t;
  t.setResolution(400);  // a device unit is half a page unit
  const int32_t page[4] = {0, 0, 360, 270};
  ASSERT_EQ(t.beginDocument(path.c_str(), page, 1), 1);
  ASSERT_EQ(t.nextPage(nullptr), 1);
  t.setTextAttributes(6, 0, 0xFFFFFF, 0xFFFFFFFFu, 0, 100, false, false);
  std::vector<uint16_t> calibri = U16(u"Calibri");
  t.setFontName(calibri.data(), int32_t(calibri.size()));
  for (const Line& line : lines) {
    for (const Glyph& g : line.glyphs) {
      const char16_t one[2] = {g.c, 0};
      const int32_t at[2] = {g.x, line.y};
      ASSERT_EQ(t.drawText(Text(one), g.advance, at, nullptr), 1);
    }
  }
  ASSERT_EQ(t.endDocument(1), 1);
  ASSERT_TRUE(PdfQpdfChecks(path));
  std::string out;
  if (!readText(path, &out)) GTEST_SKIP() << "pdftotext is not installed";
  for (const Line& line : lines) EXPECT_NE(out.find(line.text), std::string::npos) << out;
}

// Graphics states and pictures used again are written once for the whole
// document.
TEST_F(PdfWriterTargetTest, RepeatedStatesAndPicturesAreWrittenOnce) {
  const std::string path = dir + "/repeated.pdf";
  PdfWriterTarget t;
  const int32_t page[4] = {0, 0, 595, 842};
  ASSERT_EQ(t.beginDocument(path.c_str(), page, 2), 1);
  KrDib picture;
  ASSERT_TRUE(picture.create(8, 8, 24));
  picture.fill(0x3366CC, 255);
  for (int32_t p = 0; p < 2; ++p) {
    ASSERT_EQ(t.nextPage(page), 1);
    for (int32_t i = 0; i < 2; ++i) {
      t.beginShape();
      t.setAlpha(128, 64);
      const int32_t r[4] = {10, 10 + 60 * i, 100, 50 + 60 * i};
      t.fillRect(r, 0x00FF00);
      t.endShape();
      const int32_t at[4] = {200, 10 + 60 * i, 240, 50 + 60 * i};
      EXPECT_EQ(t.drawImage(&picture, at, 0, nullptr), 1);
    }
  }
  ASSERT_EQ(t.endDocument(1), 1);
  ASSERT_TRUE(PdfQpdfChecks(path));
  const std::string file = plain(path);
  auto count = [&](const std::string& what) { return Occurrences(file, what); };
  EXPECT_EQ(count("/CA 0.50196"), 1) << file;
  EXPECT_EQ(count("/Subtype /Image"), 1) << file;
  EXPECT_EQ(count(" Do "), 4) << file;
}

// Among many pictures, each is found again by its bytes and its form alone:
// pictures of the same pixels in another shape are pictures of their own.
// The pictures are 16-bit with an alpha plane, written as they are.
TEST_F(PdfWriterTargetTest, PicturesAmongManyAreEachWrittenOnce) {
  const std::string path = dir + "/many.pdf";
  PdfWriterTarget t;
  const int32_t page[4] = {0, 0, 595, 842};
  ASSERT_EQ(t.beginDocument(path.c_str(), page, 1), 1);
  ASSERT_EQ(t.nextPage(page), 1);
  constexpr int32_t kPictures = 150;
  std::vector<std::unique_ptr<KrDib>> pictures;
  for (int32_t i = 0; i < kPictures; ++i) {
    pictures.push_back(std::make_unique<KrDib>());
    // Sizes that leave every remainder of the hash's eight-byte words, and
    // two shapes (4 x 6, 6 x 4) of the same 24 pixels.
    const int32_t w = i == 0 ? 4 : i == 1 ? 6 : 3 + i % 7;
    const int32_t h = i == 0 ? 6 : i == 1 ? 4 : 2 + i % 5;
    KrDib& p = *pictures.back();
    ASSERT_TRUE(p.create(w, h, 16));
    // Colours apart in 565: red from the low five bits, green above.
    const uint32_t colour = i <= 1 ? 0x0000F8u : uint32_t((i % 32) * 8 | (i / 32 * 32) << 8);
    p.fill(colour, 255);
    ASSERT_EQ(p.createMask(nullptr, 0), 1);
    std::memset(p.maskBits(), 255, size_t(w) * h);
    p.maskBits()[0] = 0;
  }
  for (int32_t pass = 0; pass < 2; ++pass) {
    for (int32_t i = 0; i < kPictures; ++i) {
      const int32_t at[4] = {i % 15 * 30, i / 15 * 30, i % 15 * 30 + 20, i / 15 * 30 + 20};
      ASSERT_EQ(t.drawImage(pictures[i].get(), at, 0, nullptr), 1) << i;
    }
  }
  ASSERT_EQ(t.endDocument(1), 1);
  ASSERT_TRUE(PdfQpdfChecks(path));
  const std::string file = plain(path);
  EXPECT_EQ(Occurrences(file, "/ColorSpace /DeviceRGB"), kPictures);
  EXPECT_EQ(Occurrences(file, " Do "), 2 * kPictures);
}

// The raster layer hands its cuts over as red-first colour of three bytes
// with the alpha plane: the file is the one its 16-bit form gives.
TEST_F(PdfWriterTargetTest, AColourPictureWithAPlaneIsWrittenAsItsSixteenBitForm) {
  const int32_t page[4] = {0, 0, 595, 842};
  std::string files[2];
  for (int32_t form = 0; form < 2; ++form) {
    const std::string path = dir + "/form" + std::to_string(form) + ".pdf";
    PdfWriterTarget t;
    ASSERT_EQ(t.beginDocument(path.c_str(), page, 1), 1);
    ASSERT_EQ(t.nextPage(page), 1);
    for (int32_t i = 0; i < 6; ++i) {
      const int32_t w = 5 + 7 * i, h = 3 + 2 * i;
      KrDib wide;
      ASSERT_TRUE(wide.create(w, h, 16));
      for (int32_t y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(wide.bits() + y * wide.bytesPerLine(8));
        for (int32_t x = 0; x < w; ++x) row[x] = static_cast<uint16_t>((x * 2311 + y * 97 + i) * 40503u);
      }
      ASSERT_EQ(wide.createMask(nullptr, 0), 1);
      for (int32_t k = 0; k < w * h; ++k) wide.maskBits()[k] = k % 3 == 0 ? 0 : 255;
      KrDib colour;
      if (form == 1) {
        ASSERT_TRUE(colour.create(w, h, 24));
        for (int32_t y = 0; y < h; ++y) {
          const auto* from = reinterpret_cast<const uint16_t*>(wide.bits() + y * wide.bytesPerLine(8));
          for (int32_t x = 0; x < w; ++x) {
            Rgb565ToRgb888(colour.bits() + y * colour.bytesPerLine(8) + 3 * x, from + x);
          }
        }
        ASSERT_EQ(colour.createMask(wide.maskBits(), 0), 1);
      }
      const int32_t at[4] = {20 * i, 30, 20 * i + w, 30 + h};
      ASSERT_EQ(t.drawImage(form == 0 ? &wide : &colour, at, 0, nullptr), 1) << i;
    }
    ASSERT_EQ(t.endDocument(1), 1);
    ASSERT_TRUE(PdfQpdfChecks(path));
    files[form] = PdfTestReadAll(path);
  }
  EXPECT_GT(Occurrences(files[0], "/SMask"), 0);
  EXPECT_TRUE(files[0] == files[1]);
}

TEST_F(PdfWriterTargetTest, FontsAreSharedAndRenamedPerPage) {
  const std::string path = dir + "/fonts.pdf";
  PdfWriter w;
  const float box[4] = {0, 0, 595, 842};
  PdfString name(path.c_str());
  ASSERT_EQ(w.beginDocument(2, box, &name), kPdfWriteOk);
  PdfFontRecord f = {};
  std::strcpy(f.name, "Helvetica");
  std::strcpy(f.encoding, "WinAnsiEncoding");
  const PdfTextRun run = {12, 0, 0, 0xFFFFFFFFu, 0, 100};
  const PdfTextRun narrow = {12, 0, 0, 0xFFFFFFFFu, 0, 80};
  const uint16_t hi[3] = {'H', '\r', 'i'};
  const float at[2] = {72, 72};
  for (int32_t p = 0; p < 2; ++p) {
    ASSERT_EQ(w.newPage(p), kPdfWriteOk);
    ASSERT_EQ(w.setPageBoxes(p, box), kPdfWriteOk);
    ASSERT_EQ(w.setFont(&f), kPdfWriteOk);
    ASSERT_EQ(w.drawTextRun(&narrow, 0, hi, 3, at, nullptr), kPdfWriteOk);
    ASSERT_EQ(w.drawTextRun(&run, 0, hi, 3, at, nullptr), kPdfWriteOk);
    ASSERT_EQ(w.finishPage(p), kPdfWriteOk);
  }
  EXPECT_EQ(w.fontCount(), 1);
  // A custom encoding of three glyphs: Differences, widths and a CMap.
  ASSERT_EQ(w.newPage(0), kPdfWriteOk);
  const PdfGlyphEntry glyphs[3] = {{0x41, 600, "A"}, {0x142, 500, "lslash"}, {0x627, 300, "alef"}};
  PdfFontRecord custom = f;
  std::strcpy(custom.name, "TimesNewRoman");
  custom.encodingFlags = 1;
  custom.glyphCount = 3, custom.firstCode = 1, custom.lastCode = 3;
  custom.glyphs = glyphs;
  ASSERT_EQ(w.setFont(&custom), kPdfWriteOk);
  EXPECT_TRUE(w.twoByteText());
  EXPECT_EQ(w.drawTextRun(nullptr, 0, hi, 3, at, nullptr), kPdfWriteArgument);
  ASSERT_EQ(w.endDocument(1), kPdfWriteOk);
  ASSERT_TRUE(PdfQpdfChecks(path));
  const std::string raw = PdfTestReadAll(path);
  EXPECT_NE(raw.find("/Differences [1 /A /lslash /alef ]"), std::string::npos);
  EXPECT_NE(raw.find("/FirstChar 1 /LastChar 3 /Widths [600 500 300 ]"), std::string::npos);
  const std::string file = plain(path);
  EXPECT_NE(file.find("/FXF1 12 Tf"), std::string::npos);
  EXPECT_EQ(file.find("/FXF2"), std::string::npos);  // one name a page
  EXPECT_NE(file.find("80 Tz"), std::string::npos);
  EXPECT_NE(file.find("100 Tz"), std::string::npos);
  EXPECT_NE(file.find("[(H\\ri)] TJ"), std::string::npos);
  EXPECT_NE(file.find("3 beginbfrange"), std::string::npos);
  EXPECT_NE(file.find("<03> <03> <0627>"), std::string::npos);
}

// The writer finds a record's font through an index; a plain scan of the
// fonts made before, comparing what a reader would see (name, encoding and,
// for a custom encoding too long to share, its glyph names), must give the
// same fonts.
TEST_F(PdfWriterTargetTest, FontsFoundByTheirIndexAreTheFontsAScanFinds) {
  struct Row {
    const char* name;
    const char* encoding;
    bool standard;   // a standard face: found by its name alone
    int32_t glyphs;  // 0: a named encoding; n: custom, n glyphs from `first`
    int32_t first;
    int32_t kind;
  } const rows[] = {
      {"Helvetica", "WinAnsiEncoding", true, 0, 0, 4},
      {"Helvetica", "MacRomanEncoding", true, 0, 0, 4},  // the first Helvetica
      {"Arial", "WinAnsiEncoding", false, 0, 0, 4},
      {"Arial", "MacRomanEncoding", false, 0, 0, 4},  // a font of its own
      {"Arial", "WinAnsiEncoding", false, 0, 0, 4},   // the first Arial again
      {"Gulim", "UniKS-UTF16-H", false, 0, 0, 6},
      {"Gulim", "UniKS-UTF16-H", false, 0, 0, 6},
      {"TimesNewRoman", "WinAnsiEncoding", false, 0, 0, 4},
      // Custom encodings too long to share a font: found by their glyphs.
      {"TimesNewRoman", "WinAnsiEncoding", false, 200, 0, 4},
      {"TimesNewRoman", "WinAnsiEncoding", false, 201, 0, 4},
      {"TimesNewRoman", "WinAnsiEncoding", false, 200, 1, 4},
      {"TimesNewRoman", "MacRomanEncoding", false, 200, 0, 4},
      {"TimesNewRoman", "WinAnsiEncoding", false, 200, 0, 4},
      {"TimesNewRoman,Bold", "WinAnsiEncoding", false, 200, 0, 4},
  };
  const std::string path = dir + "/font-index.pdf";
  PdfWriter w;
  ASSERT_TRUE(openWriterPage(&w, path));
  std::vector<PdfGlyphEntry> pool;
  for (int32_t g = 0; g < 300; ++g) pool.push_back({uint16_t(0x400 + g), 500, nullptr});
  struct Asked {
    std::string name, encoding;
    bool standard;
    int32_t glyphs, first;
    int32_t font;
  };
  std::vector<Asked> made;
  auto ask = [&](const Row& r, int32_t serial) {
    PdfFontRecord f = {};
    std::snprintf(f.name, sizeof f.name, "%s", r.name);
    std::snprintf(f.encoding, sizeof f.encoding, "%s", r.encoding);
    f.kind = uint8_t(r.kind);
    if (r.glyphs > 0) {
      f.encodingFlags = 1;
      f.glyphCount = r.glyphs, f.firstCode = 1, f.lastCode = r.glyphs;
      f.glyphs = pool.data() + r.first;
    }
    EXPECT_EQ(w.setFont(&f), kPdfWriteOk);
    const Asked a{r.name, r.encoding, r.standard, r.glyphs, r.first, w.currentFont()};
    // The plain scan: the first font made for what a reader would see alike.
    int32_t expected = 0;
    for (const Asked& m : made) {
      const bool same =
          m.name == a.name &&
          (a.standard || (m.encoding == a.encoding && m.glyphs == a.glyphs && m.first == a.first));
      if (same) {
        expected = m.font;
        break;
      }
    }
    if (expected != 0) {
      EXPECT_EQ(a.font, expected) << r.name << " " << r.encoding << " " << serial;
    } else {
      for (const Asked& m : made) EXPECT_NE(a.font, m.font) << r.name << " " << serial;
      made.push_back(a);
    }
  };
  for (int32_t i = 0; i < int32_t(std::size(rows)); ++i) ask(rows[i], i);
  // Enough fonts that the index grows several times, asked again in turn.
  for (int32_t round = 0; round < 2; ++round) {
    for (int32_t serial = 0; serial < 300; ++serial) {
      const std::string face = "Face" + std::to_string(serial);
      const Row r = {face.c_str(), "WinAnsiEncoding", false, 0, 0, 4};
      ask(r, serial);
    }
  }
  ASSERT_EQ(w.endDocument(1), kPdfWriteOk);
  EXPECT_TRUE(PdfQpdfChecks(path));
}

// The glyph-mapped text of one face shares a font, whatever batches of
// glyphs it comes in, instead of a font a batch: the glyph numbers of each
// batch take the shared font's codes, a glyph drawn alone keeps the
// page's advance as it did in a font of its own, and a full font makes
// way for the next.
TEST_F(PdfWriterTargetTest, GlyphBatchesOfOneFaceShareAFont) {
  const std::string path = dir + "/shared-glyphs.pdf";
  PdfWriter w;
  ASSERT_TRUE(openWriterPage(&w, path));
  const PdfTextRun run = {12, 0, 0, 0xFFFFFFFFu, 0, 100};
  // Each batch: its characters in the order its glyph numbers give them.
  struct Batch {
    const char16_t* text;
    const char* face;
  } const batches[] = {
      {u"жить", "TimesNewRoman"}, {u"быть", "TimesNewRoman"},  // shares two glyphs
      {u"жить", "TimesNewRoman"}, {u"быть", "TimesNewRoman,Bold"}, {u"łódź", "TimesNewRoman"},
  };
  std::vector<std::vector<PdfGlyphEntry>> lists;
  std::string expected;
  float y = 60;
  auto draw = [&](const std::u16string& text, const char* face, float advance) {
    std::vector<PdfGlyphEntry> list;
    std::vector<uint16_t> numbers;
    for (char16_t c : text) {
      int32_t g = 0;
      while (g < int32_t(list.size()) && list[g].unicode != c) ++g;
      if (g == int32_t(list.size())) list.push_back({uint16_t(c), 480, nullptr});
      numbers.push_back(uint16_t(g));
    }
    lists.push_back(list);
    PdfFontRecord f = {};
    std::snprintf(f.name, sizeof f.name, "%s", face);
    std::strcpy(f.encoding, "WinAnsiEncoding");
    f.kind = 4;
    f.encodingFlags = 1;
    f.glyphCount = int32_t(list.size()), f.firstCode = 1, f.lastCode = f.glyphCount;
    f.glyphs = lists.back().data();
    ASSERT_EQ(w.setFont(&f), kPdfWriteOk);
    const float at[2] = {72, y};
    y += 20;
    ASSERT_EQ(w.drawTextRun(&run, 1, numbers.data(), int32_t(numbers.size()), at, nullptr, advance),
              kPdfWriteOk);
  };
  for (const Batch& b : batches) draw(b.text, b.face, -1);
  EXPECT_EQ(w.fontCount(), 2);  // one font a face
  // A lone glyph at two advances in two selections: two codes of it.
  draw(u"ж", "TimesNewRoman", 7.2f);
  draw(u"ж", "TimesNewRoman", 8.4f);
  EXPECT_EQ(w.fontCount(), 2);
  // More glyphs than a font holds: further fonts of the face.
  for (int32_t start = 0; start < 400; start += 40) {
    std::u16string text;
    for (int32_t i = 0; i < 40; ++i) text.push_back(char16_t(0x100 + start + i));
    draw(text, "TimesNewRoman", -1);
  }
  EXPECT_GE(w.fontCount(), 3);
  EXPECT_LE(w.fontCount(), 4);
  ASSERT_EQ(w.finishPage(0), kPdfWriteOk);
  ASSERT_EQ(w.endDocument(1), kPdfWriteOk);
  ASSERT_TRUE(PdfQpdfChecks(path));
  std::string read;
  if (readText(path, &read)) {
    std::u16string all;
    for (const Batch& b : batches) all += std::u16string(b.text) + u"\n";
    all += u"ж\nж\n";
    for (int32_t start = 0; start < 400; start += 40) {
      for (int32_t i = 0; i < 40; ++i) all.push_back(char16_t(0x100 + start + i));
      all += u"\n";
    }
    std::string utf8;
    for (char16_t c : all) {
      if (c < 0x80) {
        utf8 += char(c);
      } else if (c < 0x800) {
        utf8 += char(0xC0 | (c >> 6)), utf8 += char(0x80 | (c & 0x3F));
      } else {
        utf8 += char(0xE0 | (c >> 12)), utf8 += char(0x80 | ((c >> 6) & 0x3F));
        utf8 += char(0x80 | (c & 0x3F));
      }
    }
    std::string lines;
    for (char c : read) {
      if (c != '\f') lines += c;
    }
    while (lines.find("\n\n") != std::string::npos) lines.replace(lines.find("\n\n"), 2, "\n");
    EXPECT_EQ(lines, utf8);
  }
  const std::string file = plain(path);
  // The glyph drawn in batches and alone at two advances: three codes of
  // it in the face's Differences, at its width and the two advances (600
  // and 700 thousandths of 12 units).
  const size_t diffs = file.find("/Differences");
  ASSERT_NE(diffs, std::string::npos);
  const std::string list = file.substr(diffs, file.find("]", diffs) - diffs);
  size_t names = 0;
  for (size_t at = list.find("/uni0436"); at != std::string::npos;
       at = list.find("/uni0436", at + 1)) {
    ++names;
  }
  EXPECT_EQ(names, 3u) << list;
  EXPECT_NE(file.find(" 600\n"), std::string::npos);
  EXPECT_NE(file.find(" 700\n"), std::string::npos);
}

TEST_F(PdfWriterTargetTest, PicturesBecomePagesOfTheirOwnSize) {
  const std::string images = KrCorpusDir() + "/images/";
  const std::vector<std::string> files = {
      images + "cat.jpg",       images + "pillow-pil_sample_cmyk.jpg", images + "basn0g01.png",
      images + "tbrn2c08.png",  images + "tp0n3p08.png",               images + "V5_24_Bit.bmp",
      images + "interlaced.gif", images + "hostile/Bad_height.bmp",    dir + "/missing.png"};
  std::vector<const char*> paths;
  for (const std::string& f : files) paths.push_back(f.c_str());
  const std::string out = dir + "/pictures.PDF";
  ASSERT_EQ(KrRunImagesToPdfJob(out.c_str(), int32_t(paths.size()), paths.data()), 1);
  EXPECT_FALSE(PdfTestExists(out + ".qpk"));
  EXPECT_EQ(KrGetContext()->m_status.nActivity, 16388);
  EXPECT_EQ(KrGetContext()->m_status.nProgress, 100);
  ASSERT_TRUE(PdfQpdfChecks(out));
  EXPECT_EQ(PdfQpdfPages(out), int(files.size()));
  const std::string file = plain(out);
  EXPECT_NE(file.find("/ColorSpace /DeviceCMYK"), std::string::npos);
  EXPECT_NE(file.find("/SMask"), std::string::npos);  // the transparency chunk
  EXPECT_NE(file.find("/DCTDecode"), std::string::npos);
  // Not a PDF name: nothing written, the job done.
  const std::string wrong = dir + "/pictures.png";
  EXPECT_EQ(KrRunImagesToPdfJob(wrong.c_str(), 1, paths.data()), 0);
  EXPECT_FALSE(PdfTestExists(wrong));
  EXPECT_EQ(KrGetContext()->m_status.nActivity, 16388);
}

// The engine's export forwarders make the writer's target once it is
// installed: the raster device's document record, pages, shapes, an ellipse
// and text runs reach the file, and the end writes it and lets the target go.
TEST_F(PdfWriterTargetTest, TheExportForwardersReachTheWriter) {
  PdfInstallWriterExportTarget();
  const std::string path = dir + "/forwarded.pdf";
  const KrPdfExportDocumentInfo info{1700, 2200, 2};
  ASSERT_EQ(KrPdfExportBeginDocument(path.c_str(), &info, 2), 1);
  ASSERT_NE(KrPdfExportCurrentTarget(), nullptr);
  ASSERT_EQ(KrPdfExportStartPage(1700, 2200), 1);
  KrPdfExportBeginObject();
  KrPdfExportSetStroke(2, 0x0000FF, 0);
  KrPdfExportSetFillColor(0x00FF00);
  KrPdfExportRectangle(100, 100, 300, 200, true);
  KrPdfExportEndObject();
  KrPdfExportBeginObject();
  KrPdfExportSetStroke(1, 0, 0);
  KrPdfExportEllipse(400, 100, 600, 300, false);
  KrPdfExportEndObject();
  const KrPdfFontState state{24, 0, 0xFFFFFF, 400, 360, 0, 0, 0};
  const std::vector<uint16_t> face = U16(u"Arial");
  KrPdfExportSetFontName(face.data(), int32_t(face.size()));
  KrPdfExportSetFontState(state);
  const std::vector<uint16_t> hello = U16(u"Hello export");
  EXPECT_EQ(KrPdfExportDrawTextRun(hello.data(), int32_t(hello.size()), 100, 400, 300, 1.0f), 1);
  KrPdfExportFinishPage();
  ASSERT_EQ(KrPdfExportStartPage(1700, 2200), 1);
  const std::vector<uint16_t> two = U16(u"Page two");
  EXPECT_EQ(KrPdfExportDrawTextRun(two.data(), int32_t(two.size()), 100, 400, 300, 1.0f), 1);
  KrPdfExportFinishPage();
  EXPECT_EQ(KrPdfExportEndDocument(1), 1);
  EXPECT_EQ(KrPdfExportCurrentTarget(), nullptr);
  KrSetPdfExportTargetFactory(nullptr);
  ASSERT_TRUE(PdfQpdfChecks(path));
  EXPECT_EQ(PdfQpdfPages(path), 2);
  const std::string file = plain(path);
  const size_t box = file.find("/MediaBox [");
  ASSERT_NE(box, std::string::npos);
  const std::string boxText = file.substr(box, 80);
  EXPECT_NE(boxText.find("1700"), std::string::npos) << boxText;
  EXPECT_NE(boxText.find("2200"), std::string::npos) << boxText;
  EXPECT_NE(file.find("(Hello export)"), std::string::npos);
  EXPECT_NE(file.find("/BaseFont /Arial"), std::string::npos);
  EXPECT_NE(file.find(" re B"), std::string::npos);
  EXPECT_NE(file.find(" c\n"), std::string::npos);  // the ellipse's curves
  // Without the factory nothing is made and nothing written.
  EXPECT_EQ(KrPdfExportBeginDocument((dir + "/none.pdf").c_str(), &info, 1), 0);
  EXPECT_FALSE(PdfTestExists(dir + "/none.pdf"));
}

}  // namespace
