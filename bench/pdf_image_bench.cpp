// PDF picture figures: MB/s of the DCT decoder beside libjpeg's own decode
// of the same data (the floor), pages per second of a page carrying a large
// JPEG image and of a fax-coded scan page at 150 dpi, the time of a
// shading-heavy page, and the process's peak resident memory. Pages are
// made here (the corpus has no scanned files); `mutool draw -r 150` runs
// on the same files when it is installed. A CMYK photograph page is drawn
// with colour management on and off, and the ratio of the two is printed.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

// clang-format off
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/KrBenchEngine.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/base/PdfMem.h"
#include "pdf/gfx/PdfColorTransform.h"
#include "pdf/stream/PdfDCTStream.h"
#include "pdf/stream/PdfMemStream.h"
#include "pdf/viewer/PdfPageView.h"

namespace {

// The comma expression runs install() while the statics are initialised, so the operator tables
// stand before main() starts any benchmark.
const bool kTablesInstalled = (PdfOperatorTable::install(), true);

KrBenchEngine& Engine() { return KrBenchEngine::get(int64_t{512} << 20); }

// Encodes a made-up w x h picture at quality 85; comps is 3 for RGB or 4 for CMYK. The pixels are
// plain functions of x and y, so each run measures the same data. libjpeg's standard error manager
// ends the process on a fatal error, so no failure comes back to the caller.
std::string MakeJpeg(int w, int h, int comps = 3) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  // With a null buffer and size 0, jpeg_mem_dest allocates and grows the buffer itself, and this
  // function has to free() it.
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = comps;
  c.in_color_space = comps == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 85, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(size_t(w) * comps);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      row[size_t(x) * comps] = JSAMPLE((x * 7 + y) & 255);
      row[size_t(x) * comps + 1] = JSAMPLE((x ^ y) & 255);
      row[size_t(x) * comps + 2] = JSAMPLE((y * 3) & 255);
      if (comps == 4) row[size_t(x) * comps + 3] = JSAMPLE((x + y) / 64 & 63);
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  // The final pointer and size reach mem and size only here, so the copy into out has to follow;
  // destroying the compressor does not release mem.
  jpeg_finish_compress(&c);
  std::string out(reinterpret_cast<char*>(mem), size);
  jpeg_destroy_compress(&c);
  free(mem);
  return out;
}

// Encoded once, on the first call. The benchmarks call it ahead of their loops, which keeps the
// encoding out of the measured time.
const std::string& Jpeg() {
  static const std::string j = MakeJpeg(2048, 2048);
  return j;
}

// Measures the decoder over a memory stream, with the throughput in decoded bytes: a whole 2048 x
// 2048 RGB picture counts 2048 * 2048 * 3 = 12,582,912 per iteration. Making the copy is part of
// each iteration, whereas BM_LibjpegDecode reads the shared string in place.
void BM_DctStreamDecode(benchmark::State& state) {
  Engine();
  const std::string& j = Jpeg();
  std::vector<char> row(2048 * 3);
  int64_t bytes = 0;
  for (auto _ : state) {
    char* copy = static_cast<char*>(PdfMem::alloc(int64_t(j.size())));
    std::memcpy(copy, j.data(), j.size());
    PdfObject none;
    PdfMemStream* mem = new PdfMemStream(copy, 0, int64_t(j.size()), &none);
    mem->setNeedFree(true);
    PdfDCTStream s(mem);
    s.reset();
    int n;
    while ((n = s.getBlock(row.data(), int(row.size()))) > 0) bytes += n;
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_DctStreamDecode)->Unit(benchmark::kMillisecond);

// libjpeg alone with the decoder's settings: the floor.
void BM_LibjpegDecode(benchmark::State& state) {
  const std::string& j = Jpeg();
  std::vector<JSAMPLE> row(2048 * 3);
  int64_t bytes = 0;
  for (auto _ : state) {
    jpeg_decompress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(j.data()), j.size());
    jpeg_read_header(&c, TRUE);
    // jpeg_read_header fills in the default decoding parameters, so these overrides have to come
    // after it, and before jpeg_start_decompress, which acts on them.
    c.dct_method = JDCT_IFAST;
    c.do_fancy_upsampling = FALSE;
    c.do_block_smoothing = FALSE;
    jpeg_start_decompress(&c);
    while (c.output_scanline < c.output_height) {
      JSAMPROW r = row.data();
      jpeg_read_scanlines(&c, &r, 1);
      bytes += int64_t(c.output_width) * c.output_components;
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_LibjpegDecode)->Unit(benchmark::kMillisecond);

// A one-page file of 612 x 792 points with `content` and `objects` from 5 on
// (XObject X1 is object 5), written under /tmp with the process id.
std::string WritePage(const std::string& tag, const std::string& content,
                      const std::vector<std::string>& objects, const std::string& resources) {
  std::string body = "%PDF-1.4\n";
  std::vector<size_t> offs;
  // Numbers objects by the order of the calls: the offset is pushed first, so offs.size() is
  // already the new object's number. The references written below (2 0 R, 3 0 R, 4 0 R) hold only
  // while catalog, page tree, page and content are added in this order. The first offset is 9,
  // just after the header line.
  auto add = [&](const std::string& obj) {
    offs.push_back(body.size());
    body += std::to_string(offs.size()) + " 0 obj\n" + obj + "\nendobj\n";
  };
  add("<< /Type /Catalog /Pages 2 0 R >>");
  add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources " +
      resources + " >>");
  add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  for (const std::string& o : objects) add(o);
  size_t xref = body.size();
  // One more than the objects, because entry 0 heads the free list: five objects give "0 6" here
  // and /Size 6 in the trailer.
  body += "xref\n0 " + std::to_string(offs.size() + 1) + "\n0000000000 65535 f\r\n";
  for (size_t o : offs) {
    char line[32];
    // PDF fixes an xref entry at 20 bytes: 10 digits, a space, 5 digits, a space, the letter and a
    // two-byte line end.
    std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", o);
    body += line;
  }
  body += "trailer\n<< /Size " + std::to_string(offs.size() + 1) +
          " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  std::string path = "/tmp/pdf_image_bench-" + std::to_string(getpid()) + "-" + tag + ".pdf";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // its path is returned.
  std::ofstream(path, std::ios::binary) << body;
  return path;
}

const std::string& JpegPage() {
  static const std::string p = WritePage(
      "jpeg", "q 612 0 0 792 0 0 cm /X1 Do Q",
      {"<< /Type /XObject /Subtype /Image /Width 2048 /Height 2048 /ColorSpace /DeviceRGB "
       "/BitsPerComponent 8 /Filter /DCTDecode /Length " +
       std::to_string(Jpeg().size()) + " >>\nstream\n" + Jpeg() + "\nendstream"},
      "<< /XObject << /X1 5 0 R >> >>");
  return p;
}

const std::string& CmykJpegPage() {
  static const std::string p = [] {
    const std::string j = MakeJpeg(2048, 2048, 4);
    return WritePage(
        "cmyk", "q 612 0 0 792 0 0 cm /X1 Do Q",
        {"<< /Type /XObject /Subtype /Image /Width 2048 /Height 2048 /ColorSpace /DeviceCMYK "
         "/BitsPerComponent 8 /Filter /DCTDecode /Length " +
         std::to_string(j.size()) + " >>\nstream\n" + j + "\nendstream"},
        "<< /XObject << /X1 5 0 R >> >>");
  }();
  return p;
}

// A fax page: 2480 x 3508 (A4 at 300 dpi), every row the same pattern of
// black and white runs, coded one-dimensionally.
const std::string& FaxPage() {
  static const std::string p = [] {
    // Row: white 32, then (black 4, white 28) repeated, the last white run
    // 44 long: 32 + 76 * 32 + 16. Runs alternate, so the row's end is one
    // white run, not two.
    std::string bits;
    auto put = [&](const char* code) { bits += code; };
    // Rows have no end-of-line codes or byte alignment between them: each takes 8 + 76 * 3 + 75 *
    // 7 + 8 = 769 bits and the next starts on the following bit.
    for (int y = 0; y < 3508; ++y) {
      put("00011011");  // white 32
      for (int k = 0; k < 76; ++k) {
        put("011");                                // black 4
        put(k < 75 ? "0011000" : "00101101");      // white 28, the last 44
      }
    }
    std::string bytes;
    int n = 0, v = 0;
    for (char c : bits) {
      v = (v << 1) | (c == '1');
      if (++n == 8) {
        bytes.push_back(char(v));
        n = v = 0;
      }
    }
    // Pads the last byte with zero bits: 3508 rows of 769 bits are 2,697,652, which leaves 4 bits
    // over, shifted up by 4.
    if (n > 0) bytes.push_back(char(v << (8 - n)));
    return WritePage("fax", "q 612 0 0 792 0 0 cm /X1 Do Q",
                     {"<< /Type /XObject /Subtype /Image /Width 2480 /Height 3508 /ImageMask true "
                      "/Filter /CCITTFaxDecode /DecodeParms << /K 0 /Columns 2480 /Rows 3508 "
                      "/EndOfBlock false >> /Length " +
                      std::to_string(bytes.size()) + " >>\nstream\n" + bytes + "\nendstream"},
                     "<< /XObject << /X1 5 0 R >> >>");
  }();
  return p;
}

// An axial and a radial shading, then a function-based one inside a 400 x 500 clip. Object 5 is
// here the function of the third, not an image; it leaves x, y and x * y as the colour, so (0.5,
// 0.5) gives 0.5 0.5 0.25.
const std::string& ShadingPage() {
  static const std::string p = WritePage(
      "shading",
      "/S1 sh /S2 sh q 100 100 400 500 re W n /S3 sh Q",
      {"<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Length 15 >>\nstream\n"
       "{ 2 copy mul }\nendstream"},
      "<< /Shading << /S1 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 612 792] "
      "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> "
      "/S2 << /ShadingType 3 /ColorSpace /DeviceRGB /Coords [300 400 0 300 400 300] /Function "
      "<< /FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [0 1 1] /N 2 >> >> "
      "/S3 << /ShadingType 1 /ColorSpace /DeviceRGB /Matrix [600 0 0 800 0 0] /Function 5 0 R "
      ">> >> >>");
  return p;
}

// Steps a new view until page 1 is ready or no work is left. Returns the pages painted, 0 when the
// file does not open, so that a failed open adds nothing to the callers' rate. Opening is part of
// the time they measure.
int PaintFirst(const std::string& path) {
  Engine();
  PdfPageView view(1275, 1650);  // 8.5 x 11 in at 150 dpi
  if (!view.open(path.c_str(), nullptr, 1)) return 0;
  view.gotoPage(1);
  while (!view.isPageReady(1) && view.hasPendingWork()) view.step();
  int32_t w = 0, h = 0;
  benchmark::DoNotOptimize(view.screenImage(&w, &h));
  return 1;
}

// Takes the page as a function, so its file is made when the benchmark runs and ahead of the timed
// loop, not at registration.
void BM_Page(benchmark::State& state, const std::string& (*page)()) {
  const std::string& path = page();
  int64_t pages = 0;
  for (auto _ : state) pages += PaintFirst(path);
  state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_Page, jpeg_image, JpegPage)->Unit(benchmark::kMillisecond);

// The CMYK photograph: arg 1 converts through the standard CMYK profile,
// arg 0 by the ink formula.
void BM_CmykPage(benchmark::State& state) {
  // The switch is static and outlives this benchmark, so it goes back on after the loop; the pages
  // measured later would otherwise run with whatever the last argument left.
  PdfColorTransform::setEnabled(state.range(0) != 0);
  const std::string& path = CmykJpegPage();
  int64_t pages = 0;
  for (auto _ : state) pages += PaintFirst(path);
  PdfColorTransform::setEnabled(true);
  state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CmykPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Both ways in one run, alternating, best of five each: the ratio
// managed / unmanaged.
void CompareColourManagement() {
  const std::string& path = CmykJpegPage();
  double best[2] = {1e9, 1e9};
  for (int round = 0; round < 10; ++round) {
    // Even rounds fill best[0] with management off, odd rounds best[1] with it on. Alternating
    // spreads slow changes of the machine's speed over both, and the minimum drops a slow first
    // round.
    const int on = round & 1;
    PdfColorTransform::setEnabled(on != 0);
    auto t0 = std::chrono::steady_clock::now();
    PaintFirst(path);
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (t < best[on]) best[on] = t;
  }
  PdfColorTransform::setEnabled(true);
  std::printf("CMYK page: managed %.1f ms, unmanaged %.1f ms, ratio %.2f%s\n", best[1] * 1e3,
              best[0] * 1e3, best[1] / best[0],
              PdfColorTransform::standardCMYK() == nullptr ? " (no standard CMYK profile)" : "");
}
BENCHMARK_CAPTURE(BM_Page, fax_scan, FaxPage)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Page, shadings, ShadingPage)->Unit(benchmark::kMillisecond);

void CompareWithMutool() {
  if (std::system("command -v mutool >/dev/null 2>&1") != 0) {
    std::printf("mutool is not installed: no comparison\n");
    return;
  }
  // Building this list calls the three page functions, so the files exist before the first clock
  // reading.
  for (const std::string* path : {&JpegPage(), &FaxPage(), &ShadingPage()}) {
    const std::string command = "mutool draw -q -r 150 -o /dev/null '" + *path + "' 1";
    auto t0 = std::chrono::steady_clock::now();
    PaintFirst(*path);
    double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    t0 = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) continue;
    double theirs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%s: engine %.1f ms, mutool %.1f ms, ratio %.2f\n", path->c_str(), ours * 1e3,
                theirs * 1e3, theirs > 0 ? ours / theirs : 0.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  CompareColourManagement();
  CompareWithMutool();
  for (const std::string* path : {&JpegPage(), &FaxPage(), &ShadingPage(), &CmykJpegPage()}) {
    std::remove(path->c_str());
  }
  rusage usage{};
  // RUSAGE_SELF leaves out the mutool children, and the peak covers the whole run, page making
  // included.
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory: %ld KiB\n", usage.ru_maxrss);
  benchmark::Shutdown();
  return 0;
}
