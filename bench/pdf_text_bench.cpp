// PDF text figures: glyphs drawn per second on dense Latin and CJK pages at
// 150 dpi (display list and drawing into a bitmap), the time to the first
// page of a 200-page text file, the glyph-outline cache's hit rate and the
// engine heap's use at the end of the pages (its high mark). When `mutool` is installed, the same
// pages are drawn by `mutool draw -r 150` and the ratio is reported.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/KrBenchEngine.h"
#include "bench/PdfBenchOpen.h"
#include "common/context/KrFile.h"
#include "common/context/KrHeap.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/base/PdfObject.h"
#include "pdf/font/PdfFontProgram.h"
#include "pdf/parse/PdfDocument.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/render/PdfRenderContext.h"
#include "pdf/render/PdfSkiaOutputDevice.h"
#include "pdf/stream/PdfFileStream.h"
#include "skia/SkiaBitmap.h"
#include "skia/SkiaCanvas.h"

namespace {

// Writes small PDFs to /tmp, draws their pages through the engine and reports the timings as
// Google Benchmark counters. MakeFile builds the bytes, WriteFile stores them, and Draw turns one
// page into a display list and then pixels. GlyphPage opens its document once and times only Draw,
// while BM_FirstPageOf200 times opening, drawing and closing together. Draw also reads
// gOutlinesOnly and raises gHeapMark, which the benchmarks share. The initialiser here runs
// PdfOperatorTable::install() before main, so the operator table is in place before a document is
// opened.
const bool kTablesInstalled = (PdfOperatorTable::install(), true);

// A file of `pages` pages of `lines` x `cols` glyphs in font F1.
std::string MakeFile(int pages, int lines, int cols, bool cjk) {
  // Object numbers are fixed by the order of the add calls: 1 catalog, 2 page tree, 3 content, 4
  // font, 5 resources, then pages from 6. The CJK font and its ToUnicode map follow the pages, so
  // with one page they are 7 and 8. Moving an add call breaks the references written as literals.
  std::string body, text;
  std::vector<long> offsets;
  auto add = [&](const std::string& obj) {
    offsets.push_back(long(body.size()));
    body += std::to_string(offsets.size()) + " 0 obj\n" + obj + "\nendobj\n";
  };
  // With 11 points of leading from y = 800, the 70th line sits at 800 - 69 * 11 = 41, still on the
  // 842-point page.
  std::string content = "BT /F1 9 Tf 11 TL 36 800 Td\n";
  for (int l = 0; l < lines; ++l) {
    if (cjk) {
      content += "<";
      char buf[8];
      for (int c = 0; c < cols; ++c) {
        // Codes run from 0001 to 0BB8 (3000) and then wrap, so a page of 70 x 50 = 3500 glyphs
        // repeats its first 500 codes.
        std::snprintf(buf, sizeof(buf), "%04X", 1 + (l * cols + c) % 3000);
        content += buf;
      }
      content += "> Tj T*\n";
    } else {
      std::string s;
      // Every seventh column is a space and each line starts one letter later. Only letters and
      // spaces occur, so the literal string needs no escapes.
      for (int c = 0; c < cols; ++c) s += char(c % 7 == 6 ? ' ' : 'a' + (l + c) % 26);
      content += "(" + s + ") Tj T*\n";
    }
  }
  content += "ET";
  add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int p = 0; p < pages; ++p) kids += std::to_string(6 + p) + " 0 R ";
  add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  if (cjk) {
    add("<< /Type /Font /Subtype /Type0 /BaseFont /Bench /Encoding /Identity-H "
        "/DescendantFonts [" +
        std::to_string(6 + pages) + " 0 R] /ToUnicode " + std::to_string(7 + pages) + " 0 R >>");
  } else {
    add("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
  }
  add("<< /Font << /F1 4 0 R >> >>");
  // All pages share content stream 3 and resources 5, so a longer file grows by page objects, not
  // by text.
  for (int p = 0; p < pages; ++p)
    add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 3 0 R /Resources 5 0 R >>");
  if (cjk) {
    add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Bench /CIDSystemInfo << /Registry "
        "(Adobe) /Ordering (Identity) /Supplement 0 >> /DW 1000 >>");
    // Maps code 1 to U+4E00 and on in step, up to code 3000 at U+59B7, which covers exactly the
    // codes generated above.
    std::string cmap = "1 beginbfrange <0001> <0BB8> <4E00> endbfrange";
    add("<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream");
  }
  // Offsets were taken within body, so the 9 bytes of the "%PDF-1.4\n" header are added here and
  // to each entry below.
  long xref = long(body.size()) + 9;
  std::string out = "%PDF-1.4\n" + body + "xref\n0 " + std::to_string(offsets.size() + 1) +
                    "\n0000000000 65535 f\r\n";
  for (long off : offsets) {
    char line[32];
    // Each entry must be exactly 20 bytes, since readers may seek straight to entry n: 10 digits,
    // space, 5 digits, space, n, CR LF.
    std::snprintf(line, sizeof(line), "%010ld 00000 n\r\n", off + 9);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
  std::string path = "/tmp/kr-pdf-text-bench-" + name + ".pdf";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the path is handed to a reader.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// The engine heap's use sampled at the end of every page (its high mark).
uint32_t gHeapMark = 0;
bool gOutlinesOnly = false;  // draw every glyph as an outline

// Builds the display list afresh on each call, so both the interpreting of the page and the
// drawing are timed. The bitmap belongs to the caller, and since all pages here have the same
// MediaBox its pixels are allocated once and then reused.
void Draw(PdfDocument* doc, int page, krskia::SkiaBitmap* bm) {
  PdfSkiaOutputDevice dev;
  doc->displayPage(&dev, page, 150, 150, 0, false, true, false, false, false, false, nullptr,
                   nullptr, nullptr, nullptr);
  if (bm->width() != dev.pageWidth())
    bm->allocPixels(krskia::SkiaConfig::rgb565, dev.pageWidth(), dev.pageHeight());
  // Clears what the previous iteration drew into the reused bitmap.
  bm->eraseColor(0xFFFFFFFFu);
  krskia::SkiaCanvas canvas(bm);
  PdfRenderContext ctx;
  ctx.canvas = &canvas;
  ctx.window = krskia::SkiaIRect::make(0, 0, bm->width(), bm->height());
  ctx.noGlyphBitmaps = gOutlinesOnly;
  dev.drawItems(ctx);
  // Sampled while dev is still alive, so anything it holds on the engine heap is counted.
  uint32_t used = KrGetContext()->m_pHeap->inUse;
  if (used > gHeapMark) gHeapMark = used;
}

// Seconds per page of `mutool draw -r 150` over the same file, or 0.
double MutoolSeconds(const std::string& path, int page, int runs) {
  if (std::system("command -v mutool > /dev/null 2>&1") != 0) return 0;
  auto t0 = std::chrono::steady_clock::now();
  std::string cmd = "mutool draw -q -r 150 -o /dev/null " + path + " " + std::to_string(page) +
                    " > /dev/null 2>&1";
  for (int i = 0; i < runs; ++i) {
    // One failed run drops the whole measurement, because a quick failure would pull the average
    // down.
    if (std::system(cmd.c_str()) != 0) return 0;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / runs;
}

void GlyphPage(benchmark::State& state, bool cjk, bool outlines = false) {
  gOutlinesOnly = outlines;
  // Declared before the bitmap and so destroyed after it; the document is deleted by hand further
  // down, also while the heap is up.
  KrBenchHeap heap;
  const int lines = 70, cols = cjk ? 50 : 100;
  std::string path = WriteFile(cjk ? "cjk" : "latin", MakeFile(1, lines, cols, cjk));
  PdfDocument* doc = PdfBenchOpen(path);
  krskia::SkiaBitmap bm;
  // The hit rate comes from the difference of two snapshots, which leaves out lookups made before
  // this run.
  PdfGlyphCacheStats before = PdfGetGlyphCacheStats();
  auto t0 = std::chrono::steady_clock::now();
  int64_t pages = 0;
  for (auto _ : state) {
    Draw(doc, 1, &bm);
    ++pages;
  }
  // Wall time per page, taken by hand to match the clock used for mutool. The guard avoids
  // dividing by zero when no iteration ran.
  double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                double(pages > 0 ? pages : 1);
  PdfGlyphCacheStats after = PdfGetGlyphCacheStats();
  double lookups = double(after.hits - before.hits + after.misses - before.misses);
  // A Latin page counts 70 * 100 = 7000 glyphs, spaces included, and a CJK page 3500.
  state.counters["glyphs/s"] =
      benchmark::Counter(double(pages) * lines * cols, benchmark::Counter::kIsRate);
  state.counters["cache_hit_%"] =
      lookups > 0 ? 100.0 * double(after.hits - before.hits) / lookups : 0;
  state.counters["heap_peak_MB"] = double(gHeapMark) / (1 << 20);
  double mu = MutoolSeconds(path, 1, 5);
  // Below 1 means this engine took less time. The mutool time includes starting the process and
  // opening the file, which ours leaves out here.
  if (mu > 0) state.counters["ratio_vs_mutool"] = ours / mu;
  state.SetLabel(mu > 0 ? "mutool compared" : "mutool not installed");
  delete doc;
  std::remove(path.c_str());
  // BM_FirstPageOf200 calls Draw without setting this flag, so it must not stay on after an
  // outline run.
  gOutlinesOnly = false;
}

void BM_DenseLatinPage(benchmark::State& state) { GlyphPage(state, false); }
void BM_DenseCjkPage(benchmark::State& state) { GlyphPage(state, true); }
// The same pages with every glyph filled as an outline (no glyph bitmaps).
void BM_DenseLatinPageOutlines(benchmark::State& state) { GlyphPage(state, false, true); }
void BM_DenseCjkPageOutlines(benchmark::State& state) { GlyphPage(state, true, true); }

void BM_FirstPageOf200(benchmark::State& state) {
  KrBenchHeap heap;
  std::string path = WriteFile("200", MakeFile(200, 60, 90, false));
  krskia::SkiaBitmap bm;
  auto t0 = std::chrono::steady_clock::now();
  int64_t runs = 0;
  for (auto _ : state) {
    // Opening and deleting belong inside the loop: each iteration starts without a parsed
    // document, as each mutool run does.
    PdfDocument* doc = PdfBenchOpen(path);
    Draw(doc, 1, &bm);
    delete doc;
    ++runs;
  }
  double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                double(runs > 0 ? runs : 1);
  double mu = MutoolSeconds(path, 1, 5);
  if (mu > 0) state.counters["ratio_vs_mutool"] = ours / mu;
  state.SetLabel(mu > 0 ? "mutool compared" : "mutool not installed");
  std::remove(path.c_str());
}

BENCHMARK(BM_DenseLatinPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DenseCjkPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DenseLatinPageOutlines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DenseCjkPageOutlines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPageOf200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
