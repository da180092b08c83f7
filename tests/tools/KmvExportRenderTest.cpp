// Exported pages look as the engine's own pages: a page of a document,
// slide and workbook is rendered by the engine and exported to PDF through
// the command-line host, poppler renders the PDF page at the same
// resolution, and kmvcompare's grey RMSE after a small blur (as
// tools/compare.sh measures) must be well below what a blank page scores
// against the engine's page: text drawn elsewhere, lost, or covered by a
// picture brings it near the blank page's figure.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/KrCorpusFiles.h"
#include "tests/tools/KmvHostRun.h"

namespace {

// The export may differ from the engine's page by at most this share of a
// blank page's difference (poppler draws the named faces with its own
// substitutes, and the blur leaves a page of thin glyphs near a blank page
// already; a page whose text is covered or lost scores a blank page's
// figure or more).
constexpr double kShareOfBlank = 0.9;

std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

// The RMSE kmvcompare prints; -1 when it printed none.
double Rmse(const std::string& a, const std::string& b, const std::string& side) {
  const std::string line = Output(quote(KR_KMVCOMPARE) + " " + quote(a) + " " + quote(b) + " " + quote(side));
  const size_t at = line.find("grey RMSE ");
  return at == std::string::npos ? -1 : std::atof(line.c_str() + at + 10);
}

bool PngSize(const std::string& path, int* w, int* h) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  *w = int(image.width), *h = int(image.height);
  png_image_free(&image);
  return true;
}

bool WriteWhite(const std::string& path, int w, int h) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(w), image.height = png_uint_32(h);
  image.format = PNG_FORMAT_GRAY;
  const std::vector<uint8_t> white(size_t(w) * size_t(h), 255);
  return png_image_write_to_file(&image, path.c_str(), 0, white.data(), 0, nullptr) != 0;
}

struct RenderCase {
  const char* file;
  int page;
};

const RenderCase kCases[] = {
    {"docx/IllustrativeCases.docx", 1},        // prose, italics and ruled tables
    {"doc/AIOOB-Tap.doc", 2},
    {"pptx/SampleShow.pptx", 2},               // bullets and an unknown face
    {"ppt/bullets.ppt", 1},
    {"xlsx/SampleSS.xlsx", 1},                 // cells, fills and grid
};

TEST(KmvExportRender, ExportedPagesLookAsTheEnginesPages) {
  if (Output("command -v pdftoppm").empty()) GTEST_SKIP() << "pdftoppm is not installed";
  for (const RenderCase& c : kCases) {
    const std::string source = KrCorpusDir() + "/" + c.file;
    if (KrReadFile(source).empty()) GTEST_SKIP() << "no corpus file " << source;
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string page = std::to_string(c.page);
    std::ofstream(dir.path() + "/steps.kmv")
        << "render engine " << page << "\nexport-pdf out.pdf " << page << "\n";
    const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(source));
    ASSERT_EQ(r.status, 0) << c.file << "\n" << r.err << r.out;
    char name[32];
    std::snprintf(name, sizeof name, "/engine/page-%04d.png", c.page);
    const std::string engine = dir.path() + name;
    int w = 0, h = 0;
    ASSERT_TRUE(PngSize(engine, &w, &h)) << c.file;
    // The exported page at the engine's resolution (the host's 96 dpi).
    Output("pdftoppm -r 96 -singlefile -png " + quote(dir.path() + "/out.pdf") + " " +
           quote(dir.path() + "/export"));
    const std::string blank = dir.path() + "/blank.png";
    ASSERT_TRUE(WriteWhite(blank, w, h));
    const double exported = Rmse(engine, dir.path() + "/export.png", dir.path() + "/side.png");
    const double empty = Rmse(engine, blank, dir.path() + "/side-blank.png");
    ASSERT_GE(exported, 0) << c.file << ": the exported page was not rendered";
    ASSERT_GT(empty, 0) << c.file;
    EXPECT_LE(exported, kShareOfBlank * empty)
        << c.file << " page " << c.page << ": RMSE " << exported << ", a blank page " << empty;
    std::printf("%s page %d: RMSE %.4f (blank page %.4f)\n", c.file, c.page, exported, empty);
  }
}

// A later page of an export keeps all of its tables' cells: the redraw
// region the screen left after the first page (in the screen's pixels)
// cut off the cells past its right edge, so the third column of the third
// slide's table was missing from the PDF.
TEST(KmvExportRender, LaterPagesExportEveryCellOfTheirTables) {
  if (Output("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext is not installed";
  const std::string source = KrCorpusDir() + "/pptx/python-pptx-tbl-cell.pptx";
  if (KrReadFile(source).empty()) GTEST_SKIP() << "no corpus file " << source;
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::ofstream(dir.path() + "/steps.kmv") << "export-pdf out.pdf\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(source));
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  std::string words;
  for (char c : Output("pdftotext -f 3 -l 3 " + quote(dir.path() + "/out.pdf") + " -")) {
    if (c != ' ' && c != '\n' && c != '\f') words += c;
  }
  EXPECT_EQ(words, "abcdefghi");
}

// Right-to-left text reads back as it is written: whole words in their
// order, Arabic as its letters. Hebrew came out one letter a piece with
// stray breaks, and Arabic as presentation forms with its word spaces lost.
TEST(KmvExportRender, RightToLeftWordsReadBackAsWritten) {
  if (Output("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext is not installed";
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string hebrew = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d \xd7\x98\xd7\x95\xd7\x91";
  const std::string arabic =
      "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd8\xa8\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85";
  std::ofstream(dir.path() + "/rtl.html")
      << "<html><head><meta charset=utf-8></head><body dir=rtl>"
      << "<p style='font-family:Arial;font-size:20pt'>" << hebrew << "</p>"
      << "<p style='font-family:Arial;font-size:20pt'>" << arabic << "</p></body></html>";
  std::ofstream(dir.path() + "/steps.kmv") << "export-pdf out.pdf\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv rtl.html");
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  for (const char* mode : {"", "-raw "}) {
    std::string text = Output("pdftotext " + std::string(mode) + "-enc UTF-8 " + quote(dir.path() + "/out.pdf") + " -");
    // Without the direction marks the reader adds, and with the line breaks
    // of the raw mode as spaces.
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text.compare(i, 2, "\xe2\x80") == 0 && i + 2 < text.size() &&
          static_cast<unsigned char>(text[i + 2]) >= 0xAA && static_cast<unsigned char>(text[i + 2]) <= 0xAE) {
        i += 2;
        continue;
      }
      plain += text[i] == '\n' ? ' ' : text[i];
    }
    EXPECT_NE(plain.find(hebrew), std::string::npos) << mode << plain;
    EXPECT_NE(plain.find(arabic), std::string::npos) << mode << plain;
  }
}

// Every row of a table reaches the exported pages. The export paints each
// page into a picture taller than the host's screen, and from the second
// page on the redraw area the screen paint left behind cut the cells below
// the screen's height: the lower rows of every page after the first were
// missing from the PDF.
TEST(KmvExportRender, TableRowsBelowTheScreensHeightAreExported) {
  if (Output("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext is not installed";
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  constexpr int kRows = 120;  // three pages, the second one full
  {
    std::ofstream rtf(dir.path() + "/rows.rtf");
    rtf << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\n";
    for (int i = 1; i <= kRows; ++i) {
      rtf << "\\trowd\\cellx2000\\cellx6000 \\pard\\intbl Row" << i << "\\cell \\pard\\intbl Text"
          << i << "\\cell\\row\n";
    }
    rtf << "\\pard\\par}";
  }
  std::ofstream(dir.path() + "/steps.kmv") << "export-pdf out.pdf\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv rows.rtf");
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  std::string text = " " + Output("pdftotext " + quote(dir.path() + "/out.pdf") + " -");
  for (char& c : text) {
    if (c == '\n' || c == '\f') c = ' ';
  }
  std::string missing;
  for (int i = 1; i <= kRows; ++i) {
    for (const char* word : {" Row", " Text"}) {
      const std::string cell = word + std::to_string(i) + " ";
      if (text.find(cell) == std::string::npos) missing += cell;
    }
  }
  EXPECT_TRUE(missing.empty()) << "cells missing from the PDF:" << missing;
}

}  // namespace
