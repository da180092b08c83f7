// Picture decodes next to the bare library doing the same work in the same
// run: a 24-megapixel JPEG fitted to 1080 x 1920 against libjpeg's own DCT
// scaled decode (what `djpeg -scale` does), on one thread and split over the
// engine's worker, and a 20-megapixel PNG decoded in full against a bare
// libpng row loop. Peak memory is reported as a counter.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "image/ImageStream.h"
#include "image/JpegCodec.h"
#include "image/PngCodec.h"
#include "tests/image/ImageTestUtil.h"

namespace {

// Brings up the context, heap and pools the decoders allocate from. The order of the steps
// matters, since the later ones work on what the earlier ones set up.
struct Engine {
  Engine() {
    // The heap calls below take no context argument, yet m_pHeap of this context is filled in
    // after them, so it has to be the current one first.
    KrSetContext(&context);
    int64_t budget = int64_t{1} << 30;
    KrHeapInit(budget);
    KrHeapCreate();
    KrCreateLargePool();
    KrCreateSmallPool();
    // Raises the limit from the budget of 1,073,741,824 bytes to 2,147,483,647. It must follow the
    // heap's creation, because m_pHeap is dereferenced here.
    context.m_pHeap->limit = INT32_MAX;
  }
  KrEngineContext context;
};

// The first caller pays for the start and later benchmarks share the same heap. Calling it ahead
// of the timing loop keeps the start out of the figures.
Engine& engine() {
  static Engine e;
  return e;
}

// A photo-like test picture: smooth gradients with some texture.
uint8_t Sample(int32_t x, int32_t y, int32_t c) {
  // The mask wraps the sum into a byte. For x = 700, y = 50, c = 0 the terms are 100, 30 and 546,
  // and 676 wraps to 164; for c = 2 they are 300, 10 and 546, which gives 88.
  return static_cast<uint8_t>((x * (c + 1) / 7 + y * (3 - c) / 5 + ((x * y) >> 6)) & 0xFF);
}

// Encoded on first use and then shared, so the JPEG benchmarks read identical bytes. 6000 x 4000
// is the 24.0 million pixels in their rates; change both together.
const std::string& Jpeg24Mp() {
  static std::string bytes = MakeJpeg(6000, 4000, 3, 85);
  return bytes;
}

// libpng's write callback: the io pointer is the std::string given to png_set_write_fn, and the
// file grows there chunk by chunk.
void PngWriteString(png_structp png, png_bytep data, size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), n);
}

const std::string& Png20Mp() {
  static std::string bytes = [] {
    const int32_t w = 5000, h = 4000;
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, PngWriteString, nullptr);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    // One row of 15,000 bytes is refilled for each line, so the raw picture is not held in memory
    // as a whole.
    std::vector<uint8_t> row(size_t(w) * 3);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        for (int32_t k = 0; k < 3; ++k) row[3 * x + k] = Sample(x, y, k);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
  }();
  return bytes;
}

// On Linux ru_maxrss is in KiB, hence the division by 1024. It is the high-water mark of the whole
// process and doesn't fall, so a figure also covers the benchmarks run earlier and the building of
// the test pictures. Filter to one benchmark to compare peaks.
void PeakMemory(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_JpegDecodeFitted(benchmark::State& state) {
  engine();
  const std::string& jpeg = Jpeg24Mp();
  int32_t w = 0, h = 0;
  for (auto _ : state) {
    // The stream is opened anew in each pass, so no read position carries over from the last
    // decode.
    ImageMemStream s;
    s.Open(jpeg.data(), 0, static_cast<int32_t>(jpeg.size()));
    KrBitmapInfoHeader* dib = JpegDecodeOneStream(&s, 1920, 1080, nullptr, 100, nullptr);
    // SkipWithError doesn't leave the loop body, so the next lines still run with a null dib and
    // have to test for it.
    if (!dib) state.SkipWithError("decode failed");
    w = dib ? dib->biWidth : 0;
    h = dib ? dib->biHeight : 0;
    KrFree(dib);
  }
  state.counters["out_w"] = w;
  state.counters["out_h"] = h;
  // The rate divides by CPU time here. Ten passes in two seconds give 240 / 2 = 120.
  state.counters["MP/s"] = benchmark::Counter(24.0 * state.iterations(), benchmark::Counter::kIsRate);
  PeakMemory(state);
}
BENCHMARK(BM_JpegDecodeFitted)->Unit(benchmark::kMillisecond);

// The same decode split over the engine's worker (two threads).
void BM_JpegDecodeFittedTwoThreads(benchmark::State& state) {
  engine();
  const std::string& jpeg = Jpeg24Mp();
  for (auto _ : state) {
    // Two streams over the same bytes: each keeps its own position, so two threads can read
    // without moving each other's.
    ImageMemStream s, second;
    s.Open(jpeg.data(), 0, static_cast<int32_t>(jpeg.size()));
    second.Open(jpeg.data(), 0, static_cast<int32_t>(jpeg.size()));
    KrBitmapInfoHeader* dib = JpegDecodeToDib(&s, &second, 1920, 1080, nullptr, 100, nullptr);
    if (!dib) state.SkipWithError("decode failed");
    KrFree(dib);
  }
  state.counters["MP/s"] = benchmark::Counter(24.0 * state.iterations(), benchmark::Counter::kIsRate);
  PeakMemory(state);
}
// By default the library counts the main thread's CPU time, which would leave out the worker's
// share, so this one is measured by the wall clock.
BENCHMARK(BM_JpegDecodeFittedTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

// The library alone at the same DCT scale into RGB rows (djpeg -scale).
void BM_JpegLibjpegScaled(benchmark::State& state) {
  const std::string& jpeg = Jpeg24Mp();
  for (auto _ : state) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // The error manager must be in place before jpeg_create_decompress, which may already report
    // through it. The standard one ends the process on a fatal error, so there is no failure path
    // below.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
    jpeg_read_header(&cinfo, TRUE);
    // Scale and DCT settings go between jpeg_read_header, which resets them to defaults, and
    // jpeg_start_decompress, which fixes the output size from them. The ratio is 0.32, or 2.56
    // eighths, from which JpegScaleNumFor picks the numerator over 8.
    cinfo.scale_num = static_cast<unsigned>(JpegScaleNumFor(1920.0f / 6000.0f));
    cinfo.scale_denom = 8;
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    // output_width is valid only once decompression has started. The single row is overwritten by
    // each scanline.
    std::vector<uint8_t> row(size_t(cinfo.output_width) * cinfo.output_components);
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW line = row.data();
      jpeg_read_scanlines(&cinfo, &line, 1);
    }
    benchmark::DoNotOptimize(row.data());
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
  }
  state.counters["MP/s"] = benchmark::Counter(24.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_JpegLibjpegScaled)->Unit(benchmark::kMillisecond);

// The size 0 by 0 asks for no fitting, so the work compares with the bare row loop; 5000 x 4000
// pixels are the 20.0 in the rate.
void BM_PngDecode(benchmark::State& state) {
  engine();
  const std::string& png = Png20Mp();
  for (auto _ : state) {
    ImageMemStream s;
    s.Open(png.data(), 0, static_cast<int32_t>(png.size()));
    PngReader reader;
    KrBitmapInfoHeader* dib = PngDecodeToDibOneStream(&reader, &s, 0, 0, nullptr, 100);
    if (!dib) state.SkipWithError("decode failed");
    KrFree(dib);
  }
  state.counters["MP/s"] = benchmark::Counter(20.0 * state.iterations(), benchmark::Counter::kIsRate);
  PeakMemory(state);
}
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMillisecond);

void BM_PngDecodeTwoThreads(benchmark::State& state) {
  engine();
  const std::string& png = Png20Mp();
  for (auto _ : state) {
    ImageMemStream s, second;
    s.Open(png.data(), 0, static_cast<int32_t>(png.size()));
    second.Open(png.data(), 0, static_cast<int32_t>(png.size()));
    PngReader reader;
    KrBitmapInfoHeader* dib = PngDecodeToDib(&reader, &s, &second, 0, 0, nullptr, 100);
    if (!dib) state.SkipWithError("decode failed");
    KrFree(dib);
  }
  state.counters["MP/s"] = benchmark::Counter(20.0 * state.iterations(), benchmark::Counter::kIsRate);
  PeakMemory(state);
}
BENCHMARK(BM_PngDecodeTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

// Read position for PngReadString. It borrows the string, which must outlive the png struct.
struct PngCursor {
  const std::string* bytes;
  size_t pos;
};

// libpng expects exactly n bytes per call, so the position moves by n, and the next call continues
// there.
void PngReadString(png_structp png, png_bytep out, size_t n) {
  auto* c = static_cast<PngCursor*>(png_get_io_ptr(png));
  std::memcpy(out, c->bytes->data() + c->pos, n);
  c->pos += n;
}

void BM_PngBareLibpng(benchmark::State& state) {
  const std::string& png = Png20Mp();
  for (auto _ : state) {
    PngCursor cursor{&png, 0};
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    png_set_read_fn(p, &cursor, PngReadString);
    png_read_info(p, info);
    // Valid only after png_read_info. No transforms are set, so a row is 5000 x 3 = 15,000 bytes.
    std::vector<uint8_t> row(png_get_rowbytes(p, info));
    // One pass over the height is enough because the picture was written without interlacing.
    for (png_uint_32 y = 0; y < png_get_image_height(p, info); ++y) png_read_row(p, row.data(), nullptr);
    benchmark::DoNotOptimize(row.data());
    png_destroy_read_struct(&p, &info, nullptr);
  }
  state.counters["MP/s"] = benchmark::Counter(20.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PngBareLibpng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
