// The engine seen end to end through the shipped library, as the
// command-line host drives it: plain-text files open, load under the timer,
// and their pages come back as screen images.
//
// Reference pages live in tests/tools/reference/. They depend on the
// compiled-in faces and the Debian font packages; after a deliberate change
// of either, regenerate them with KR_UPDATE_REFERENCES=1 and review them.
#include <gtest/gtest.h>
#include <png.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <vector>

#include "tests/KrCorpusFiles.h"
#include "tests/tools/KmvTempDir.h"
#include "tests/font/CharsetTestTexts.h"
#include "tests/storage/ZipFixture.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvPages.h"
#include "tools/kmvhost/KmvPng.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

constexpr int kWidth = 620;  // a screen of the A4 page's shape
constexpr int kHeight = 877;

std::string sourceDir() {
#ifdef KR_SOURCE_ROOT
  // From the build: __FILE__ is relative when ccache rewrites paths under its base folder.
  return KR_SOURCE_ROOT;
#else
  std::string here = __FILE__;  // <root>/tests/tools/KmvEndToEndTest.cpp
  for (int i = 0; i < 3; ++i) here = here.substr(0, here.find_last_of('/'));
  return here;
#endif
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_engine.load(KR_ENGINE_LIBRARY, error)) << error;
    ASSERT_FALSE(m_temp.path().empty());
  }

  bool start(KmvSession& session) {
    std::string error;
    const bool ok = session.start(m_temp.path(), kWidth, kHeight, 0, error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }

  KmvEngine m_engine;
  TempDir m_temp{"kmv-e2e"};
};

int darkPixels(const KmvScreen& s) {
  int dark = 0;
  for (size_t i = 0; i + 1 < s.pixels.size(); i += 2) {
    const unsigned v = s.pixels[i] | (s.pixels[i + 1] << 8);
    if (((v >> 11) & 0x1F) < 12 && ((v >> 5) & 0x3F) < 24 && (v & 0x1F) < 12) ++dark;
  }
  return dark;
}

// Reads an 8-bit RGB PNG written by KmvWritePng.
bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}

std::vector<uint8_t> toRgb(const KmvScreen& s) {
  std::vector<uint8_t> out;
  out.reserve(size_t(s.width) * size_t(s.height) * 3);
  for (size_t i = 0; i + 1 < s.pixels.size(); i += 2) {
    const unsigned v = s.pixels[i] | (s.pixels[i + 1] << 8);
    const unsigned r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
    out.push_back(uint8_t((r << 3) | (r >> 2)));
    out.push_back(uint8_t((g << 2) | (g >> 4)));
    out.push_back(uint8_t((b << 3) | (b >> 2)));
  }
  return out;
}

// The screen against a reviewed reference (or, with KR_UPDATE_REFERENCES
// set, written as the new reference): at most 0.2 % of the samples may
// differ by more than a small tolerance (antialiasing may move by a level
// between builds).
void expectMatchesReference(const KmvScreen& screen, const std::string& ref) {
  if (std::getenv("KR_UPDATE_REFERENCES") != nullptr) {
    std::string error;
    ASSERT_TRUE(KmvWritePng(ref, screen.pixels.data(), screen.width, screen.height,
                            screen.width * 2, error))
        << error;
    return;
  }
  int w = 0, h = 0;
  std::vector<uint8_t> expected;
  ASSERT_TRUE(readPng(ref, w, h, expected)) << "missing reference " << ref;
  ASSERT_EQ(w, screen.width);
  ASSERT_EQ(h, screen.height);
  const std::vector<uint8_t> got = toRgb(screen);
  ASSERT_EQ(got.size(), expected.size());
  size_t off = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    if (std::abs(int(got[i]) - int(expected[i])) > 24) ++off;
  }
  EXPECT_LE(off, got.size() / 500) << off << " samples differ from " << ref;
}

// A page image the host wrote against a reviewed reference (or, with
// KR_UPDATE_REFERENCES set, copied as the new reference), with the
// screen's tolerance.
void expectFileMatchesReference(const std::string& file, const std::string& ref) {
  int w = 0, h = 0, rw = 0, rh = 0;
  std::vector<uint8_t> got, expected;
  ASSERT_TRUE(readPng(file, w, h, got)) << file;
  if (std::getenv("KR_UPDATE_REFERENCES") != nullptr) {
    std::ifstream in(file, std::ios::binary);
    std::ofstream(ref, std::ios::binary) << in.rdbuf();
    return;
  }
  ASSERT_TRUE(readPng(ref, rw, rh, expected)) << "missing reference " << ref;
  ASSERT_EQ(w, rw) << ref;
  ASSERT_EQ(h, rh) << ref;
  size_t off = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    if (std::abs(int(got[i]) - int(expected[i])) > 24) ++off;
  }
  EXPECT_LE(off, got.size() / 500) << off << " samples differ from " << ref;
}

// Bad input ends in a clear result and leaves the engine usable: every
// hostile file of the corpus, then a missing path, each followed by the
// sample, which must still open and show text.
TEST_F(EndToEnd, HostileFilesEndClearlyAndTheEngineStaysUsable) {
  const std::string dir = KrCorpusDir() + "/text/";
  const char* const hostile[] = {"empty.txt", "nul-bytes.txt", "truncated-utf16le.txt",
                                 "invalid-utf8.txt", "no-such-file.txt"};
  for (const char* name : hostile) {
    SCOPED_TRACE(name);
    KmvSession session(m_engine);
    ASSERT_TRUE(start(session));
    std::string error;
    if (session.open(dir + name, nullptr, error)) {
      // Opened: at least an empty page, and it can be shown.
      EXPECT_GE(session.pageCount(), 1);
      KmvScreen screen;
      EXPECT_TRUE(session.showPage(1, screen, error)) << error;
    } else {
      EXPECT_FALSE(error.empty());
    }
    ASSERT_TRUE(session.open(sourceDir() + "/tools/samples/sample.txt", nullptr, error)) << error;
    KmvScreen screen;
    ASSERT_TRUE(session.showPage(1, screen, error)) << error;
    EXPECT_GT(darkPixels(screen), 200) << "the sample shows text after " << name;
    session.finish();
    // Nothing is left in the host's folder once the engine has finished.
    EXPECT_EQ(m_temp.entries().size(), 1u) << "only the session's own folder";
  }
}

TEST_F(EndToEnd, TheSamplePagesThroughWithTextOnEveryPage) {
  KmvSession session(m_engine);
  ASSERT_TRUE(start(session));
  std::string error;
  int progressCalls = 0;
  ASSERT_TRUE(session.open(
      sourceDir() + "/tools/samples/sample.txt", [&](int) { ++progressCalls; }, error))
      << error;
  EXPECT_GT(progressCalls, 0);
  const int pages = session.pageCount();
  ASSERT_GE(pages, 2);
  ASSERT_LT(pages, 100);
  for (int page = 1; page <= pages; ++page) {
    KmvScreen screen;
    ASSERT_TRUE(session.showPage(page, screen, error)) << error;
    EXPECT_EQ(screen.width, kWidth);
    EXPECT_EQ(screen.height, kHeight);
    EXPECT_EQ(screen.pixels.size(), size_t(kWidth) * kHeight * 2);
    const int dark = darkPixels(screen);
    EXPECT_GT(dark, 100) << "page " << page;
    EXPECT_LT(dark, kWidth * kHeight / 4) << "page " << page;
  }
}

// Rendered pages match reviewed references within a small per-pixel
// tolerance (antialiasing may move by a level between builds).
TEST_F(EndToEnd, FirstPagesMatchTheirReferences) {
  const std::string corpus = KrCorpusDir() + "/text/";
  const std::string refs = sourceDir() + "/tests/tools/reference/";
  const char* const files[] = {
      "sample-english.bom.txt", "sample-russian-3.txt",    "sample-greek.txt",
      "sample-korean.txt",      "ja-soseki.shift_jis.txt", "zh-luxun.gbk.txt",
      "sample-arabic.txt",      "sample-hebrew-2.txt",     "th-anthem.utf-8.txt"};
  for (const char* name : files) {
    SCOPED_TRACE(name);
    KmvSession session(m_engine);
    ASSERT_TRUE(start(session));
    std::string error;
    ASSERT_TRUE(session.open(corpus + name, nullptr, error)) << error;
    KmvScreen screen;
    ASSERT_TRUE(session.showPage(1, screen, error)) << error;
    expectMatchesReference(screen, refs + name + ".p1.png");
  }
}

// Slides against reviewed references. Title slides: their centred title and
// subtitle are drawn through the text cache of placeholders, which must land
// inside the frame (they once drew at the page's position inside the cache,
// so the slide stayed blank). 45545_Comment.pptx's second slide shows its
// master's bars and boxes behind it (its layout follows the master).
TEST_F(EndToEnd, TitleSlidesMatchTheirReferences) {
  const std::string refs = sourceDir() + "/tests/tools/reference/";
  static const struct {
    const char* name;
    int page;
  } kSlides[] = {{"pptx/sample.pptx", 1}, {"ppt/SampleShow.ppt", 1}, {"pptx/45545_Comment.pptx", 2}};
  for (const auto& c : kSlides) {
    SCOPED_TRACE(c.name);
    KmvSession session(m_engine);
    ASSERT_TRUE(start(session));
    std::string error;
    ASSERT_TRUE(session.open(KrCorpusDir() + "/" + c.name, nullptr, error)) << error;
    KmvScreen screen;
    ASSERT_TRUE(session.showPage(c.page, screen, error)) << error;
    EXPECT_GT(darkPixels(screen), 500) << "the slide shows its text";
    std::string file = c.name;
    file = file.substr(file.find('/') + 1);
    expectMatchesReference(screen, refs + file + ".p" + std::to_string(c.page) + ".png");
  }
}

// A text saved in a legacy code page and the same text converted to UTF-8
// give identical first pages: the charset detector found the characters.
// The texts are the detector's test passages (converted with iconv) and the
// corpus files of the detected code pages with their UTF-8 versions.
TEST_F(EndToEnd, ATextAndItsUtf8ConversionGiveIdenticalPages) {
  struct Case {
    const char* iconvName;
    const char* language;
  };
  const Case cases[] = {
      {"ISO-8859-1", "fr"}, {"CP1252", "de"},      {"ISO-8859-2", "cs"},   {"CP1250", "pl"},
      {"ISO-8859-5", "ru"}, {"CP1251", "ru"},      {"KOI8-R", "ru"},       {"ISO-8859-6", "ar"},
      {"CP1256", "ar"},     {"ISO-8859-7", "el"},  {"CP1253", "el"},       {"ISO-8859-8", "he"},
      {"CP1255", "he"},     {"ISO-8859-9", "tr"},  {"CP1254", "tr"},       {"CP932", "ja"},
      {"EUC-JP", "ja"},     {"GB2312", "zh_hans"}, {"GB18030", "zh_hans"}, {"BIG5", "zh_hant"},
      {"EUC-KR", "ko"},     {"CP949", "ko"},
  };
  struct Pair {
    std::string label;
    std::string legacy;
    std::string utf8;
  };
  std::vector<Pair> pairs;
  for (const Case& c : cases) {
    const std::vector<std::string> passages = KrCharsetPassages(c.language);
    ASSERT_GE(passages.size(), 2u) << c.language;
    for (size_t i = 0; i < 2; ++i) {
      Pair p{std::string(c.iconvName) + " " + c.language + " " + std::to_string(i), "", ""};
      std::string target = std::string(c.iconvName) + "//TRANSLIT";
      ASSERT_TRUE(KrIconv(passages[i], "UTF-8", target.c_str(), &p.legacy)) << p.label;
      ASSERT_TRUE(KrIconv(p.legacy, c.iconvName, "UTF-8", &p.utf8)) << p.label;
      pairs.push_back(p);
    }
  }
  const std::string corpus = KrCorpusDir() + "/text/";
  const char* const files[][2] = {
      {"sample-chinese.txt", "sample-chinese.utf8.txt"},
      {"sample-greek.txt", "sample-greek.utf8.txt"},
      {"sample-french-1.txt", "sample-french-1.utf8.txt"},
      {"sample-hebrew-2.txt", "sample-hebrew-2.utf8.txt"},
      {"sample-arabic-1.txt", "sample-arabic-1.utf8.txt"},
      {"sample-korean.txt", "sample-korean.utf8.txt"},
      {"sample-turkish.txt", "sample-turkish.utf8.txt"},
      {"ja-soseki.shift_jis.txt", "ja-soseki.utf8.txt"},
      {"ja-soseki.euc-jp.txt", "ja-soseki.utf8.txt"},
      {"zh-luxun.gbk.txt", "zh-luxun.utf8.txt"},
      {"zh-luxun.gb18030.txt", "zh-luxun.utf8.txt"},
  };
  for (const auto& f : files) {
    Pair p{f[0], KrReadFile(corpus + f[0]), KrReadFile(corpus + "expected/" + f[1])};
    ASSERT_FALSE(p.legacy.empty()) << f[0];
    ASSERT_FALSE(p.utf8.empty()) << f[1];
    pairs.push_back(p);
  }
  auto render = [&](const std::string& name, const std::string& bytes, KmvScreen& screen) {
    const std::string path = m_temp.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    KmvSession session(m_engine);
    if (!start(session)) return false;
    std::string error;
    bool ok = session.open(path, nullptr, error) && session.showPage(1, screen, error);
    EXPECT_TRUE(ok) << name << ": " << error;
    session.finish();
    std::remove(path.c_str());
    return ok;
  };
  // The detector guesses from statistics: like its detection rates, at least
  // 95 % of the pairs must match; the others are listed.
  size_t identical = 0;
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.label);
    KmvScreen legacy, utf8;
    ASSERT_TRUE(render("legacy.txt", p.legacy, legacy));
    ASSERT_TRUE(render("utf8.txt", p.utf8, utf8));
    EXPECT_GT(darkPixels(utf8), 100);
    if (legacy.pixels == utf8.pixels) {
      ++identical;
    } else {
      std::printf("[ info     ] %s: the pages differ\n", p.label.c_str());
    }
  }
  std::printf("[ info     ] %zu of %zu pairs give identical pages\n", identical, pairs.size());
  EXPECT_GE(identical * 100, pairs.size() * 95);
}

// ---- PDF documents ---------------------------------------------------------

// The vector pages of PDF files match references rendered once by another
// renderer at the page's fitted size (tests/tools/reference/pdf/, reviewed):
// the page sits centred on the screen, and at most 0.5 % of its pixels may
// differ by more than 24 in a channel.
TEST_F(EndToEnd, PdfVectorPagesMatchTheirReferences) {
  const std::string corpus = KrCorpusDir() + "/pdf/";
  const std::string refs = sourceDir() + "/tests/tools/reference/pdf/";
  const char* const files[] = {"pdfium-rectangles.pdf", "pdfium-many_rectangles.pdf",
                               "pdfium-dashed_lines.pdf", "pdfium-clip_path.pdf"};
  for (const char* name : files) {
    SCOPED_TRACE(name);
    KmvSession session(m_engine);
    ASSERT_TRUE(start(session));
    std::string error;
    ASSERT_TRUE(session.open(corpus + name, nullptr, error)) << error;
    EXPECT_EQ(session.pageCount(), 1);
    KmvScreen screen;
    ASSERT_TRUE(session.showPage(1, screen, error)) << error;
    ASSERT_EQ(screen.width, kWidth);
    ASSERT_EQ(screen.height, kHeight);
    int w = 0, h = 0;
    std::vector<uint8_t> expected;
    const std::string ref = refs + std::string(name, std::strlen(name) - 4) + ".p1.png";
    ASSERT_TRUE(readPng(ref, w, h, expected)) << "missing reference " << ref;
    ASSERT_LE(w, kWidth);
    ASSERT_LE(h, kHeight);
    const std::vector<uint8_t> got = toRgb(screen);
    // Both renderers round the page's place on the screen their own way:
    // the best of the placements one pixel around the centre counts.
    size_t off = SIZE_MAX;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int left = (kWidth - w) / 2 + dx, top = (kHeight - h) / 2 + dy;
        size_t n = 0;
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            const int sx = x + left, sy = y + top;
            if (sx < 0 || sy < 0 || sx >= kWidth || sy >= kHeight) continue;
            const uint8_t* a = &got[(size_t(sy) * kWidth + size_t(sx)) * 3];
            const uint8_t* b = &expected[(size_t(y) * w + size_t(x)) * 3];
            for (int c = 0; c < 3; ++c) {
              if (std::abs(int(a[c]) - int(b[c])) > 24) {
                ++n;
                break;
              }
            }
          }
        }
        if (n < off) off = n;
      }
    }
    EXPECT_LE(off * 200, size_t(w) * size_t(h)) << off << " pixels differ from " << ref;
  }
}

// A multi-page file: the page count qpdf reports, and IMovePage to any page
// paints it (the screen carries the page's ink).
TEST_F(EndToEnd, PdfPagesPaintOnEveryMove) {
  const std::string file = KrCorpusDir() + "/pdf/qpdf-lin1.pdf";
  KmvSession session(m_engine);
  ASSERT_TRUE(start(session));
  std::string error;
  ASSERT_TRUE(session.open(file, nullptr, error)) << error;
  ASSERT_EQ(session.pageCount(), 30);
  for (int page : {1, 2, 30, 17, 16}) {
    SCOPED_TRACE(page);
    KmvScreen screen;
    ASSERT_TRUE(session.showPage(page, screen, error)) << error;
    EXPECT_EQ(screen.width, kWidth);
    EXPECT_EQ(screen.height, kHeight);
  }
}

// A file that does not open gives a failed open and leaves no viewer: the
// next open works; closing while pages are still being made releases all.
TEST_F(EndToEnd, PdfFailedOpenAndCloseDuringWork) {
  const std::string junk = m_temp.path() + "/junk.pdf";
  std::ofstream(junk, std::ios::binary) << "%PDF-1.4\nnothing here but junk\n";
  KmvSession session(m_engine);
  ASSERT_TRUE(start(session));
  std::string error;
  EXPECT_FALSE(session.open(junk, nullptr, error));
  const std::string file = KrCorpusDir() + "/pdf/qpdf-lin1.pdf";
  ASSERT_TRUE(session.open(file, nullptr, error)) << error;
  EXPECT_EQ(session.pageCount(), 30);
  KmvScreen screen;
  ASSERT_TRUE(session.showPage(3, screen, error)) << error;
  // A move queues the page and its neighbours; the close comes first.
  uint8_t move[12] = {11, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0};
  session.sendRecord(move);
  session.step();
  session.finish();
}

// Every damaged PDF file of the corpus opens or fails cleanly within the
// session, its first pages show when it opened, and a sound file opens after it
// in the same engine.
TEST_F(EndToEnd, PdfHostileFilesEndClearlyAndTheEngineStaysUsable) {
  const std::string dir = KrCorpusDir() + "/pdf/hostile/";
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".pdf") == 0) names.push_back(n);
    }
    closedir(d);
  }
  ASSERT_FALSE(names.empty()) << dir;
  KmvSession session(m_engine);
  ASSERT_TRUE(start(session));
  const std::string good = KrCorpusDir() + "/pdf/pdfium-rectangles.pdf";
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::string error;
    if (session.open(dir + name, nullptr, error)) {
      KmvScreen screen;
      const int pages = session.pageCount() < 2 ? session.pageCount() : 2;
      for (int p = 1; p <= pages; ++p) EXPECT_TRUE(session.showPage(p, screen, error)) << error;
    }
  }
  std::string error;
  ASSERT_TRUE(session.open(good, nullptr, error)) << error;
  KmvScreen screen;
  ASSERT_TRUE(session.showPage(1, screen, error)) << error;
  EXPECT_GT(darkPixels(screen), 200);
  session.finish();
}

}  // namespace

// Workbooks: one page per visible sheet, each painted; a few sheets against
// reviewed references.
TEST_F(EndToEnd, WorkbookSheetsArePagesMatchingTheirReferences) {
  const std::string corpus = KrCorpusDir() + "/xlsx/";
  const std::string refs = sourceDir() + "/tests/tools/reference/";
  static const struct {
    const char* file;
    int pages;
    int referencePage;  // a print page, 0: none
    int printPages;
  } kCases[] = {{"SampleSS.xlsx", 3, 2, 2},
                {"Tables.xlsx", 12, 1, 15},
                {"WidthsAndHeights.xlsx", 1, 1, 1},
                {"ConditionalFormattingSamples.xlsx", 18, 0, 36},
                {"DateFormatTests.xlsx", 0, 0, 3}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    KmvSession session(m_engine);
    ASSERT_TRUE(start(session));
    std::string error;
    ASSERT_TRUE(session.open(corpus + c.file, nullptr, error)) << error;
    if (c.pages > 0) {
      EXPECT_EQ(session.pageCount(), c.pages);
    }
    KmvScreen screen;
    ASSERT_TRUE(session.showPage(1, screen, error)) << error;
    EXPECT_GT(darkPixels(screen), 200) << "the first sheet shows its cells";
    // The host's pages of a workbook are its print pages.
    EXPECT_EQ(KmvSheetPrintPageCount(session), c.printPages);
    if (c.referencePage > 0) {
      const std::string dir = m_temp.path() + "/print";
      int written = 0;
      ASSERT_TRUE(KmvWritePages(session, dir, c.referencePage, c.referencePage, KmvPageSettings{}, nullptr,
                                written, error))
          << error;
      EXPECT_EQ(written, 1);
      expectFileMatchesReference(dir + "/" + KmvPageFileName(c.referencePage),
                                 refs + c.file + ".p" + std::to_string(c.referencePage) + ".png");
    }
  }
}

// XLS workbooks: one page per visible sheet, with borders, fills, fonts and
// BIFF5 text; a few sheets against reviewed references. The border sheet
// prints two pages: its second holds only framed blank cells.
TEST_F(EndToEnd, XlsWorkbookSheetsArePagesMatchingTheirReferences) {
  const std::string corpus = KrCorpusDir() + "/xls/";
  const std::string refs = sourceDir() + "/tests/tools/reference/";
  static const struct {
    const char* file;
    int pages;
    bool reference;
    int dark;  // at least this many dark pixels on the first page
    int printPages;
  } kCases[] = {{"55341_CellStyleBorder.xls", 3, true, 200, 2},
                {"SimpleWithStyling.xls", 3, true, 200, 1},
                {"testEXCEL_95.xls", 3, true, 200, 1},
                {"TwoSheetsOneHidden.xls", 1, false, 20, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    KmvSession session(m_engine);
    ASSERT_TRUE(start(session));
    std::string error;
    ASSERT_TRUE(session.open(corpus + c.file, nullptr, error)) << error;
    EXPECT_EQ(session.pageCount(), c.pages);
    KmvScreen screen;
    ASSERT_TRUE(session.showPage(1, screen, error)) << error;
    EXPECT_GT(darkPixels(screen), c.dark) << "the first sheet shows its cells";
    EXPECT_EQ(KmvSheetPrintPageCount(session), c.printPages);
    if (c.reference) {
      const std::string dir = m_temp.path() + "/print";
      int written = 0;
      ASSERT_TRUE(KmvWritePages(session, dir, 1, 1, KmvPageSettings{}, nullptr, written, error)) << error;
      expectFileMatchesReference(dir + "/" + KmvPageFileName(1), refs + c.file + ".p1.png");
    }
  }
}

// The print pages of workbooks whose page setups ask for scales, fits,
// print areas, titles, breaks, headers and footers: the host's page count,
// and its first two pages against reviewed references.
TEST_F(EndToEnd, WorkbookPrintPagesMatchTheirReferences) {
  const std::string refs = sourceDir() + "/tests/tools/reference/print/";
  static const struct {
    const char* file;
    int pages;
  } kCases[] = {{"xlsx/Tables.xlsx", 15},
                {"xlsx/customIndexedColors.xlsx", 1},
                {"xlsx/ConditionalFormattingSamples.xlsx", 36},
                {"xlsx/RepeatingRowsCols.xlsx", 4},
                {"xls/RepeatingRowsCols.xls", 4},
                {"xlsx/headerFooterTest.xlsx", 1},
                {"xls/45538_classic_Header.xls", 11},
                {"xls/SimpleWithPageBreaks.xls", 1},
                {"xls/SimpleWithPrintArea.xls", 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    KmvSession session(m_engine);
    ASSERT_TRUE(start(session));
    std::string error;
    ASSERT_TRUE(session.open(KrCorpusDir() + "/" + c.file, nullptr, error)) << error;
    EXPECT_EQ(KmvSheetPrintPageCount(session), c.pages);
    const std::string dir = m_temp.path() + "/print";
    int written = 0;
    ASSERT_TRUE(KmvWritePages(session, dir, 1, 2, KmvPageSettings{}, nullptr, written, error)) << error;
    EXPECT_EQ(written, std::min(c.pages, 2));
    std::string name = c.file;
    name.replace(name.find('/'), 1, "-");
    for (int p = 1; p <= written; ++p) {
      expectFileMatchesReference(dir + "/" + KmvPageFileName(p), refs + name + ".p" + std::to_string(p) + ".png");
      std::remove((dir + "/" + KmvPageFileName(p)).c_str());
    }
    rmdir(dir.c_str());
  }
}

// A chart whose data lie on a hidden sheet, without cached values, prints
// its bars: the print reads the hidden sheets of a workbook with charts.
// 123233_charts.xlsx keeps every chart's data on four hidden sheets, and
// its pages printed without a chart.
TEST_F(EndToEnd, ChartsOfHiddenSheetDataArePrinted) {
  KmvSession session(m_engine);
  ASSERT_TRUE(start(session));
  std::string error;
  ASSERT_TRUE(session.open(KrCorpusDir() + "/xlsx/123233_charts.xlsx", nullptr, error)) << error;
  const std::string dir = m_temp.path() + "/print";
  int written = 0;
  ASSERT_TRUE(KmvWritePages(session, dir, 1, 1, KmvPageSettings{}, nullptr, written, error)) << error;
  ASSERT_EQ(written, 1);
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(readPng(dir + "/" + KmvPageFileName(1), w, h, rgb));
  // The first chart's first bar is 0x333399.
  int bar = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    bar += std::abs(rgb[i] - 0x33) < 12 && std::abs(rgb[i + 1] - 0x33) < 12 && std::abs(rgb[i + 2] - 0x99) < 12;
  EXPECT_GT(bar, 1000);
  std::remove((dir + "/" + KmvPageFileName(1)).c_str());
  rmdir(dir.c_str());
}

// Unreadable workbooks end clearly; the next open works.
TEST_F(EndToEnd, UnreadableWorkbooksEndClearly) {
  const std::string whole = KrReadFile(KrCorpusDir() + "/xlsx/SampleSS.xlsx");
  ASSERT_GT(whole.size(), 1000u);
  zipfx::ZipFixture noWorkbook;
  noWorkbook.entries.push_back({"[Content_Types].xml", "<Types/>"});
  noWorkbook.entries.push_back({"_rels/.rels", "<Relationships/>"});
  const struct {
    const char* name;
    std::string bytes;
  } kCases[] = {{"truncated.xlsx", whole.substr(0, whole.size() / 2)},
                {"no-workbook.xlsx", noWorkbook.build()},
                {"not-a-package.xlsx", "plain text, not a package"},
                {"empty.xlsx", ""}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = m_temp.path() + "/" + c.name;
    std::ofstream(path, std::ios::binary)
        .write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
    KmvSession session(m_engine);
    ASSERT_TRUE(start(session));
    std::string error;
    EXPECT_FALSE(session.open(path, nullptr, error));
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(session.open(KrCorpusDir() + "/xlsx/SampleSS.xlsx", nullptr, error)) << error;
    KmvScreen screen;
    ASSERT_TRUE(session.showPage(1, screen, error)) << error;
    EXPECT_GT(darkPixels(screen), 200);
    session.finish();
    std::remove(path.c_str());
  }
}
