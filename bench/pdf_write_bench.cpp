// PDF writing figures: a 200-page text document exported through the
// export target's drawing operations (time per page, Latin text and text
// with Han runs that take the fallback font); a 50 MB PDF saved with one
// new annotation, whole and appended, against a plain copy of the file,
// with the peak memory of the process while saving; the appearance built
// for one new annotation of each kind and for a text field.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/KrBenchClock.h"
#include "bench/KrBenchEngine.h"
#include "bench/PdfBenchOpen.h"
#include "common/text/KrString.h"
#include "common/services/KrUnits.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/annot/PdfAnnot.h"
#include "pdf/annot/PdfAnnotKinds.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/doc/PdfPage.h"
#include "pdf/writer/PdfWriterTarget.h"
#include "tests/pdf/PdfTestPdf.h"

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

std::string Scratch(const std::string& name) {
  return "/tmp/kr-pdf-write-bench-" + std::to_string(getpid()) + "-" + name;
}

int64_t FileSize(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

KrString Utf16(const std::u16string& s) {
  return KrString(reinterpret_cast<const KrChar*>(s.data()), int32_t(s.size()));
}

// ---- export of a 200-page text document

// Arg 0: Latin lines; 1: every fourth line with a Han run (the fallback
// font in and out).
void BM_ExportTextPages(benchmark::State& state) {
  KrBenchHeap heap;
  KrSetDeviceDpi(200);
  const bool han = state.range(0) == 1;
  constexpr int kPages = 200, kLines = 50;
  const KrString latin =
      Utf16(u"The quick brown fox jumps over the lazy dog, and the dog sleeps on (2024).");
  const KrString mixed = Utf16(u"Mixed line \u4E2D\u6587\u6587\u672C with Han words \u6587\u672C.");
  const std::u16string face = u"Times New Roman";
  const std::string path = Scratch("export.pdf");
  const int32_t rect[4] = {0, 0, 1700, 2200};
  int64_t pages = 0;
  for (auto _ : state) {
    PdfWriterTarget t;
    if (t.beginDocument(path.c_str(), rect, kPages) != 1) {
      state.SkipWithError("the export could not start");
      break;
    }
    for (int p = 0; p < kPages; ++p) {
      t.nextPage(rect);
      t.setTextAttributes(28, 0, 0xFFFFFF, 0xFFFFFFFFu, 0, 100, false, false);
      t.setFontName(reinterpret_cast<const uint16_t*>(face.data()), int32_t(face.size()));
      for (int l = 0; l < kLines; ++l) {
        const int32_t at[2] = {150, 150 + l * 38};
        t.drawText(han && l % 4 == 3 ? mixed : latin, 1400, at, nullptr);
      }
    }
    if (t.endDocument(1) != 1) state.SkipWithError("the export failed");
    pages += kPages;
  }
  std::remove(path.c_str());
  state.SetItemsProcessed(pages);
  state.counters["s_per_page"] =
      benchmark::Counter(double(pages), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                         benchmark::Counter::kIs1000);
}
BENCHMARK(BM_ExportTextPages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- saving a 50 MB document with one new annotation

// 100 pages, each with a content stream of about 500 KB, written to disk a
// page at a time (never held whole).
const std::string& LargeFile() {
  static const std::string path = [] {
    const std::string p = Scratch("large.pdf");
    std::ofstream out(p, std::ios::binary);
    std::vector<long> offsets;
    long pos = 0;
    auto put = [&](const std::string& s) {
      out << s;
      pos += long(s.size());
    };
    auto object = [&](const std::string& body) {
      offsets.push_back(pos);
      put(std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n");
    };
    constexpr int kPages = 100;
    put("%PDF-1.4\n");
    object("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < kPages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>");
    std::string content;
    uint32_t seed = 7;
    for (int i = 0; i < kPages; ++i) {
      object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
             std::to_string(4 + 2 * i) + " 0 R >>");
      content.clear();
      while (content.size() < 500000) {
        seed = seed * 1664525u + 1013904223u;
        content += std::to_string(seed >> 23) + " " + std::to_string((seed >> 13) & 1023) +
                   " m " + std::to_string((seed >> 3) & 511) + " 700 l S\n";
      }
      object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
             "\nendstream");
    }
    const long xref = pos;
    put("xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f\r\n");
    for (long off : offsets) {
      char line[32];
      std::snprintf(line, sizeof line, "%010ld 00000 n\r\n", off);
      put(line);
    }
    put("trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
        " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
    return p;
  }();
  return path;
}

// A plain copy of the file in 64 KiB blocks: the floor of any save.
void BM_PlainCopy(benchmark::State& state) {
  const std::string& in = LargeFile();
  const std::string out = Scratch("copy.pdf");
  std::vector<char> block(1 << 16);
  int64_t bytes = 0;
  for (auto _ : state) {
    FILE* a = std::fopen(in.c_str(), "rb");
    FILE* b = std::fopen(out.c_str(), "wb");
    size_t n;
    while (a != nullptr && b != nullptr && (n = std::fread(block.data(), 1, block.size(), a)) > 0) {
      std::fwrite(block.data(), 1, n, b);
    }
    if (a != nullptr) std::fclose(a);
    if (b != nullptr) std::fclose(b);
    bytes += FileSize(in);
  }
  std::remove(out.c_str());
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

// Arg 1: the whole document written anew (the viewer's save); 2: the new
// objects appended to a copy of the file. Open, one square on page 1, save.
void BM_SaveWithOneAnnotation(benchmark::State& state) {
  KrBenchHeap heap;
  const std::string& in = LargeFile();
  const std::string out = Scratch("saved.pdf");
  const int32_t mode = int32_t(state.range(0));
  const long rssBefore = KrRssNowKiB();
  int64_t bytes = 0;
  for (auto _ : state) {
    PdfDocument* doc = PdfBenchOpen(in);
    if (doc == nullptr || doc->getCatalog() == nullptr) {
      state.SkipWithError("the file did not open");
      delete doc;
      break;
    }
    PdfPage* page = doc->getCatalog()->getPage(1);
    const float rect[4] = {100, 100, 300, 200};
    PdfShapeAnnot* a = PdfShapeAnnot::create(doc->getXRef(), rect, kPdfAnnotSquare,
                                             doc->getCatalog(), 0xFFFF0000u);
    if (a != nullptr && page != nullptr) page->addAnnot(a, doc->getCatalog());
    if (a != nullptr) a->release();
    if (doc->saveAs(out.c_str(), mode) != 0) state.SkipWithError("the save failed");
    delete doc;
    bytes += FileSize(in);
  }
  state.counters["file_MB"] = double(FileSize(in)) / 1e6;
  state.counters["out_MB"] = double(FileSize(out)) / 1e6;
  state.counters["rss_before_MiB"] = double(rssBefore) / 1024;
  state.counters["peak_rss_MiB"] = double(KrPeakRssKiB()) / 1024;
  std::remove(out.c_str());
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_SaveWithOneAnnotation)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// ---- appearances

// A one-page document with a text field widget (object 5).
const std::string& FormFile() {
  static const std::string path = [] {
    const std::string p = Scratch("form.pdf");
    PdfTestFile f;
    f.bytes = "%PDF-1.4\n";
    f.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] /DA (/Helv 0 Tf 0 g) /DR "
          "<< /Font << /Helv 4 0 R >> >> >> >>");
    f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R] >>");
    f.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    f.add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [72 700 372 724] "
          "/V (A value of the field, long enough to be measured) /DA (/Helv 12 Tf 0 0 1 rg) "
          "/MK << /BC [1 0 0] /BG [0.9] >> >>");
    f.finish();
    std::ofstream(p, std::ios::binary) << f.bytes;
    return p;
  }();
  return path;
}

// Arg: 0 highlight, 1 sticky note, 2 free text, 3 text field (built again
// from its field). The new annotations are objects of the document's
// table, so the document is opened afresh every 2,000 of them.
void BM_AppearancePerAnnotation(benchmark::State& state) {
  KrBenchHeap heap;
  const int kind = int(state.range(0));
  PdfDocument* doc = PdfBenchOpen(FormFile());
  PdfPageAnnots* list = nullptr;
  auto reopen = [&] {
    delete list;
    list = nullptr;
    delete doc;
    doc = PdfBenchOpen(FormFile());
    if (doc != nullptr && doc->getCatalog() != nullptr) {
      PdfPage* page = doc->getCatalog()->getPage(1);
      if (page != nullptr) {
        list = new PdfPageAnnots(doc->getXRef(), doc->getCatalog(), page->getAnnotsNF());
      }
    }
  };
  reopen();
  if (list == nullptr || list->getCount() != 1) {
    state.SkipWithError("the form did not open");
    delete list;
    delete doc;
    return;
  }
  const float rect[4] = {72, 600, 372, 624};
  const float quad[8] = {72, 624, 372, 624, 72, 600, 372, 600};
  int made = 0;
  for (auto _ : state) {
    if (++made % 2000 == 0) {
      state.PauseTiming();
      reopen();
      state.ResumeTiming();
    }
    PdfXRef* xref = doc->getXRef();
    PdfCatalog* cat = doc->getCatalog();
    switch (kind) {
      case 0: {
        PdfTextMarkupAnnot* a =
            PdfTextMarkupAnnot::create(xref, rect, kPdfAnnotHighlight, quad, 1, cat);
        if (a != nullptr) {
          a->setColor(0xFFFFFF00u);
          benchmark::DoNotOptimize(a->buildAppearance());
          a->release();
        }
        break;
      }
      case 1: {
        PdfTextAnnot* a = PdfTextAnnot::createStickyNote(xref, rect, cat, 0xFFFFFF00u);
        if (a != nullptr) a->release();
        break;
      }
      case 2: {
        PdfFreeTextAnnot* a =
            PdfFreeTextAnnot::create(xref, rect, "A text box\nof two lines", 0xFF000000u, cat);
        if (a != nullptr) a->release();
        break;
      }
      default:
        static_cast<PdfWidgetAnnot*>(list->get(0))->generateAppearance();
        break;
    }
  }
  delete list;
  delete doc;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppearancePerAnnotation)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

struct Cleanup {
  ~Cleanup() {
    std::remove(Scratch("large.pdf").c_str());
    std::remove(Scratch("form.pdf").c_str());
  }
} gCleanup;

}  // namespace

BENCHMARK_MAIN();
