// Printing to PNG files and the engine info file at close.
//
// Pages printed to PNG per second: a generated 12-page text document printed
// at 100 dpi (826 x 1169 pixels a page) through the print job, beside
// libpng's own encode of the same pixels into memory (the floor of any PNG
// print); the counter "ratio" is the print's time over libpng's.
// The info-file save: the place of the open document written into an info
// file that already holds 99 records (the close-time save rewrites the whole
// file of 132,019 bytes).
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/KrBenchEngine.h"
#include "common/context/KrEventQueue.h"
#include "font/FontEngine.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "platform/BSettings.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/state/KrEngineTempFolder.h"
#include "viewer/screen/files/ViewerInfoFile.h"

namespace {

int32_t Quiet(void*, intptr_t, void*) { return 1; }

// One engine with a loaded text document and its view, for the process.
class PrintEngine {
 public:
  PrintEngine() : m_heap(int64_t{512} << 20) {
    KrEngineContext* ctx = KrGetContext();
    ctx->m_nCurScreenWidth = ctx->m_nScreenWidth = 480;
    ctx->m_nCurScreenHeight = ctx->m_nScreenHeight = 800;
    ctx->m_nResolution = ctx->m_nDeviceResolution = 96;
    ctx->m_status.nStatus = 1;
    m_font = FontEngine::Get();
    m_dir = "/tmp/print-bench-" + std::to_string(getpid());
    std::system(("mkdir -p '" + m_dir + "/out'").c_str());
    impNativeSetTempPathUtf8((m_dir + "/").c_str());
    impNativeSetBookMarkPathUtf8((m_dir + "/").c_str());
    m_env = new KwpEnvState();
    ctx->m_pEnvState = m_env;
    m_doc = new KwpDoc();
    const std::string text = m_dir + "/doc.txt";
    {
      std::ofstream out(text, std::ios::binary);
      for (int i = 0; i < 600; ++i) {
        out << "Paragraph " << i
            << " of the printed document: a line of ordinary words long enough to wrap on the "
               "page, with numbers 1234567890 and punctuation.\r\n";
      }
    }
    m_doc->openFile(nullptr, text.c_str(), 7, 1);
    for (int32_t guard = 0, next = 1; !m_doc->isLoaded() && guard < 100000; ++guard) {
      if (m_doc->continueLoading(++next) != 1) break;
    }
    std::strncpy(ctx->m_docOptions.szPath, text.c_str(), sizeof ctx->m_docOptions.szPath - 1);
    KrSetFileFormat(4);
    KrSetPageCount(m_doc->getPageCount());
    m_view = new KrDocView();
    m_view->m_nResX = m_view->m_nResY = 96;
    m_view->m_nZoom = 10000;
    m_view->m_nViewKind = 1;
    m_view->m_nCurPage = 1;
    m_view->m_nDocumentClass = 1;
    m_view->m_bLoaded = 1;
    ctx->m_pDocument = m_view;
  }
  ~PrintEngine() {
    KrGetContext()->m_pDocument = nullptr;
    delete m_view;
    delete m_doc;
    KrGetContext()->m_pEnvState = nullptr;
    delete m_env;
    KrCleanEngineTempFolder();
    if (m_font != nullptr) FontEngine::Release(m_font);
    std::system(("rm -rf '" + m_dir + "'").c_str());
  }
  static PrintEngine& get() {
    static PrintEngine engine;
    return engine;
  }

  int32_t pages() const { return m_doc->getPageCount(); }
  const std::string& dir() const { return m_dir; }
  KrDocView* view() { return m_view; }

  // Prints every page at quality code 2 (100 dpi) as PNG files.
  bool print() {
    const size_t settings = kKrPrintJobTextOffset + sizeof(void*);
    std::vector<uint8_t> record(settings + 24, 0);
    KrInitCommand(record.data(), 16, static_cast<uint16_t>(record.size()), 40, &Quiet);
    uint8_t* payload = KrPayload(record.data());
    const std::string out = m_dir + "/out";
    std::memcpy(payload + 12, out.data(), out.size());
    KrPutI32(payload, 1036, 2);
    KrPutI32(payload, 1040, 2);
    KrRequestPrintOutput(0, 0, 2);
    return KrPrintJob(reinterpret_cast<KrEngineCommand*>(record.data())) == 1;
  }

 private:
  KrBenchHeap m_heap;
  FontEngineHandle* m_font = nullptr;
  std::string m_dir;
  KwpEnvState* m_env = nullptr;
  KwpDoc* m_doc = nullptr;
  KrDocView* m_view = nullptr;
};

// A printed page's pixels as 8-bit RGB, read back with libpng.
bool ReadRgb(const std::string& path, std::vector<uint8_t>* rgb, png_uint_32* w, png_uint_32* h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  rgb->resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr)) return false;
  *w = image.width;
  *h = image.height;
  return true;
}

// libpng's encode of the same pixels into memory (the floor).
size_t LibpngEncode(const std::vector<uint8_t>& rgb, png_uint_32 w, png_uint_32 h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr);
  std::vector<uint8_t> bytes(size);
  png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr);
  return size;
}

void BM_PrintPagesToPng(benchmark::State& state) {
  PrintEngine& e = PrintEngine::get();
  double seconds = 0;
  int64_t pages = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!e.print()) state.SkipWithError("the print job failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    pages += e.pages();
  }
  // The floor: libpng alone over the printed pages' pixels.
  std::vector<std::vector<uint8_t>> pixels;
  png_uint_32 w = 0, h = 0;
  for (int32_t p = 1; p <= e.pages(); ++p) {
    char name[64];
    std::snprintf(name, sizeof name, "/out/printimg_%04d.png", p);
    std::vector<uint8_t> rgb;
    if (ReadRgb(e.dir() + name, &rgb, &w, &h)) pixels.push_back(std::move(rgb));
  }
  const auto start = std::chrono::steady_clock::now();
  size_t bytes = 0;
  for (const std::vector<uint8_t>& rgb : pixels) bytes += LibpngEncode(rgb, w, h);
  const double floor =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  benchmark::DoNotOptimize(bytes);
  state.counters["pages/s"] = seconds > 0 ? static_cast<double>(pages) / seconds : 0;
  state.counters["libpng pages/s"] = floor > 0 ? static_cast<double>(pixels.size()) / floor : 0;
  // Seconds a page printed over seconds a page encoded by libpng alone.
  const double printed = pages > 0 ? seconds / static_cast<double>(pages) : 0;
  const double encoded = pixels.empty() ? 0 : floor / static_cast<double>(pixels.size());
  state.counters["ratio"] = encoded > 0 ? printed / encoded : 0;
}
BENCHMARK(BM_PrintPagesToPng)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_InfoFileSaveAtClose(benchmark::State& state) {
  PrintEngine& e = PrintEngine::get();
  // 99 other documents before this one.
  std::string bytes("Gintrex_info_file");
  bytes.resize(19, '\0');
  for (int i = 0; i < 99; ++i) {
    std::string r(1320, '\0');
    const std::string path = "/documents/earlier-" + std::to_string(i) + ".docx";
    r.replace(0, path.size(), path);
    r.replace(1049, 7, "<LABEL>");
    r.replace(1312, 8, "</LABEL>");
    bytes += r;
  }
  const std::string info = e.dir() + "/keloinfo.dat";
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(info, std::ios::binary) << bytes;
    state.ResumeTiming();
    if (ViewerSaveBookmarkInfo(e.view(), 1) != 1)
      state.SkipWithError("the info file was not written");
  }
}
BENCHMARK(BM_InfoFileSaveAtClose)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
