// Opening a generated BIFF8 workbook of 65,536 rows x 30 columns (numbers,
// 50,000 shared strings, many equal cells) in a 4,096-byte-sector compound
// file held in memory: the globals alone, the first sheet read whole, and
// the floor (the Workbook stream's bytes read through the compound-file
// reader alone). Then shared-string lookups from the table read on demand
// against the table read at once. Resident memory is reported as counters.
// Last, the chart substreams of 50 charts read into their models, with the
// formatting records (labels, trendlines, error bars, 3-D view, smoothing,
// data table) and without them.
//
//   bench_xls_open_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "sheet/chart/reader/XlsChartReader.h"
#include "sheet/chart/reader/XlsxChartHandler.h"
#include "sheet/import/XlsCfbFile.h"
#include "sheet/import/XlsImport.h"
#include "sheet/import/xlsBiffBook.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"
#include "bench/KrBenchEngine.h"

namespace {

// An engine context and heap (1 GiB budget) for the whole run.
KrBenchEngine& Engine() { return KrBenchEngine::get(int64_t{1} << 30); }

// Rows run from 0 to 65,535, exactly the range of the 16-bit row field that each cell record
// carries; a larger count would wrap in Put16.
constexpr int kRows = 65536;
constexpr int kColumns = 30;
// Serves both as the count stored in the string table and as the modulus for cell and lookup
// indexes, so an index stays inside the table.
constexpr int kStrings = 50000;

// Appends the low byte first, as BIFF stores numbers. Bits above 16 are dropped, which Put32
// relies on for neither half since it splits the value beforehand.
void Put16(std::vector<uint8_t>* o, uint32_t v) {
  o->push_back(static_cast<uint8_t>(v));
  o->push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>* o, uint32_t v) {
  Put16(o, v & 0xFFFF);
  Put16(o, v >> 16);
}
// Frames a payload as id, length, bytes. The length field is 16 bits, so a caller with more data
// has to split it over several records, as the shared strings are below.
void Record(std::vector<uint8_t>* o, uint16_t id, const std::vector<uint8_t>& d) {
  Put16(o, id);
  Put16(o, static_cast<uint32_t>(d.size()));
  o->insert(o->end(), d.begin(), d.end());
}

// Builds the globals substream (BOF, strings, sheet entry, EOF) and then one worksheet substream.
// The sheet entry must hold the position of the worksheet's BOF, which is known only once the
// globals are complete, so it is patched in afterwards.
std::vector<uint8_t> WorkbookStream() {
  std::vector<uint8_t> s;
  std::vector<uint8_t> bof;
  Put16(&bof, 0x0600);
  Put16(&bof, 5);
  bof.resize(16, 0);
  Record(&s, 0x0809, bof);
  // The shared strings, over CONTINUE records at string boundaries.
  std::vector<std::vector<uint8_t>> pieces(1);
  // The table starts with the number of references from cells, then the number of distinct
  // strings. Columns 0, 3, ... 27 hold strings, 10 of the 30, hence kRows * 10 = 655,360.
  Put32(&pieces[0], kRows * 10);
  Put32(&pieces[0], kStrings);
  for (int i = 0; i < kStrings; ++i) {
    // The modulus is a prime larger than kStrings, so the 50,000 texts are distinct. For example,
    // string 1 is "text 7919" and string 127 is "text 5710" (1,005,713 less 1,000,003).
    const std::string t = "text " + std::to_string(i * 7919 % 1000003);
    // The 3 extra bytes are the 16-bit length and the flag byte. 8,224 is the largest payload of a
    // BIFF8 record; starting a new piece before it overflows keeps each string whole within one
    // record.
    if (pieces.back().size() + t.size() + 3 > 8224) pieces.emplace_back();
    Put16(&pieces.back(), static_cast<uint32_t>(t.size()));
    // Flag 0 means one byte per character, with no formatting runs or phonetic data after the
    // text.
    pieces.back().push_back(0);
    pieces.back().insert(pieces.back().end(), t.begin(), t.end());
  }
  for (size_t i = 0; i < pieces.size(); ++i) Record(&s, i == 0 ? 0x00FC : 0x003C, pieces[i]);
  // Offset of the sheet entry's payload, past its 4-byte record header. It is kept as an offset
  // because the vector reallocates as it grows, which would leave a pointer dangling.
  const size_t bound = s.size() + 4;
  Record(&s, 0x0085, {0, 0, 0, 0, 0, 0, 5, 0, 'S', 'h', 'e', 'e', 't'});
  Record(&s, 0x000A, {});
  // The worksheet's BOF is the next record written, so the current size is its position. The copy
  // below uses the host's byte order and so expects a little-endian machine.
  const uint32_t at = static_cast<uint32_t>(s.size());
  std::memcpy(s.data() + bound, &at, 4);
  // Turns the substream type from 0x0005 (globals) into 0x0010 (worksheet); the rest of the BOF is
  // reused.
  bof[2] = 0x10;
  Record(&s, 0x0809, bof);
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      std::vector<uint8_t> d;
      Put16(&d, static_cast<uint32_t>(r));
      Put16(&d, static_cast<uint32_t>(c));
      Put16(&d, 15);
      if (c % 3 == 0) {
        // Row 1, column 3 refers to string 34. Neighbouring rows are 31 strings apart, so the
        // references sweep the whole table rather than one part of it.
        Put32(&d, static_cast<uint32_t>((r * 31 + c) % kStrings));
        Record(&s, 0x00FD, d);
      } else {
        // Integers as RK numbers: many repeat (equal cells are kept once).
        Put32(&d, (static_cast<uint32_t>((r * c) % 1000) << 2) | 2);
        // The low two bits of an RK value are flags, and the 2 marks an integer: row 3, column 4
        // holds 12, stored as 12 * 4 + 2 = 50.
        Record(&s, 0x027E, d);
      }
    }
  }
  Record(&s, 0x000A, {});
  return s;
}

// A version-4 compound file (4,096-byte sectors) holding one stream.
std::vector<uint8_t> CompoundFile(const std::vector<uint8_t>& stream) {
  // The header also fills a whole sector in this version, so sector n begins at byte (n + 1) *
  // 4096.
  const uint32_t kSector = 4096;
  const uint32_t data = static_cast<uint32_t>((stream.size() + kSector - 1) / kSector);
  // A table sector holds 1,024 entries of 4 bytes, and the table must cover the data, the
  // directory and its own sectors. With 1,022 data sectors one is enough (1,022 + 1 + 1 = 1,024);
  // with 1,023 a second is needed.
  uint32_t fat = 1;
  while (fat * 1024 < data + 1 + fat) ++fat;
  // Sector order is the stream from 0, then one directory sector, then the allocation table.
  const uint32_t dir = data;
  std::vector<uint8_t> f(static_cast<size_t>(kSector) * (1 + data + 1 + fat), 0);
  uint8_t* h = f.data();
  const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(h, sig, 8);
  auto w16 = [](uint8_t* p, uint32_t v) { p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8); };
  auto w32 = [&](uint8_t* p, uint32_t v) { w16(p, v & 0xFFFF), w16(p + 2, v >> 16); };
  // Minor and major version, the little-endian mark, then sector sizes as powers of two: 12 gives
  // 4,096 bytes and 6 gives 64-byte mini sectors.
  w16(h + 24, 0x3E), w16(h + 26, 4), w16(h + 28, 0xFFFE), w16(h + 30, 12), w16(h + 32, 6);
  // One directory sector, the table's sector count, the directory's position and the mini-stream
  // cutoff. Streams shorter than 4,096 bytes belong in the mini stream, which is not built here,
  // so the input must be at least that long.
  w32(h + 40, 1), w32(h + 44, fat), w32(h + 48, dir), w32(h + 56, 4096);
  w32(h + 60, 0xFFFFFFFE), w32(h + 68, 0xFFFFFFFE);
  // The header has room for 109 table sector numbers and no extension chain is written, which
  // limits the stream to what 109 table sectors can map. Unused slots are marked free.
  for (uint32_t i = 0; i < 109; ++i) w32(h + 76 + 4 * i, i < fat ? data + 1 + i : 0xFFFFFFFF);
  std::memcpy(f.data() + kSector, stream.data(), stream.size());
  uint8_t* d = f.data() + static_cast<size_t>(kSector) * (1 + dir);
  // The sector has 32 directory entries of 128 bytes. Left, right and child links are set to
  // "none", because a zero would point at entry 0, the root.
  for (uint32_t e = 0; e < 32; ++e) w32(d + e * 128 + 68, 0xFFFFFFFF), w32(d + e * 128 + 72, 0xFFFFFFFF),
                                    w32(d + e * 128 + 76, 0xFFFFFFFF);
  // Writes the name as UTF-16 and its length in bytes including the terminator: "Workbook" gives 2
  // * (8 + 1) = 18. The terminator itself comes from the zero-filled buffer.
  auto name = [&](uint8_t* e, const char* n) {
    size_t i = 0;
    for (; n[i] != 0; ++i) w16(e + 2 * i, static_cast<uint8_t>(n[i]));
    w16(e + 64, static_cast<uint32_t>(2 * (i + 1)));
  };
  name(d, "Root Entry");
  d[66] = 5;
  // The root's child is entry 1, the Workbook stream; without this link a lookup by name would not
  // reach it.
  w32(d + 76, 1);
  w32(d + 116, 0xFFFFFFFE);
  name(d + 128, "Workbook");
  d[128 + 66] = 2;
  w32(d + 128 + 116, 0);
  w32(d + 128 + 120, static_cast<uint32_t>(stream.size()));
  uint8_t* t = f.data() + static_cast<size_t>(kSector) * (2 + dir);
  for (uint32_t i = 0; i < fat * 1024; ++i) {
    uint32_t v = 0xFFFFFFFF;
    // Each data sector points to the next and the last ends the chain. With 3 data sectors and one
    // table sector the entries are 1, 2, end, end (directory), table sector, then free.
    if (i < data) v = i + 1 == data ? 0xFFFFFFFE : i + 1;
    if (i == dir) v = 0xFFFFFFFE;
    if (i > dir && i <= dir + fat) v = 0xFFFFFFFD;
    w32(t + 4 * i, v);
  }
  return f;
}

// The workbook is built on the first call and shared by later ones. Engine() runs first, so
// benchmarks that fetch their input here have the context and heap in place.
const std::vector<uint8_t>& File() {
  Engine();
  static const std::vector<uint8_t> file = CompoundFile(WorkbookStream());
  return file;
}

// Reads the second field of statm, the resident pages, and scales it by the page size. Gives 0 if
// the file can't be opened or parsed.
double RssMiB() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Source, reader and stream are made anew in each iteration, so opening the container counts
// towards the floor along with copying the bytes.
void BM_StreamFloor(benchmark::State& state) {
  const std::vector<uint8_t>& file = File();
  for (auto _ : state) {
    XlsMemorySource src(file.data(), file.size());
    XlsCfbFile cfb(&src);
    std::unique_ptr<XlsCfbStream> stream(cfb.openStream("Workbook"));
    std::vector<uint8_t> bytes;
    if (stream == nullptr || !stream->readAll(&bytes)) state.SkipWithError("stream");
    benchmark::DoNotOptimize(bytes.data());
  }
  // Decimal megabytes of the whole compound file, unlike the memory counters below, which are in
  // units of 1,048,576 bytes.
  state.counters["MB"] = static_cast<double>(File().size()) / 1e6;
}
BENCHMARK(BM_StreamFloor)->Unit(benchmark::kMillisecond);

// The book is constructed and destroyed within the iteration, so its teardown is part of the time.
void BM_OpenGlobals(benchmark::State& state) {
  for (auto _ : state) {
    xlsBiffBook book(nullptr);
    int32_t status = 0;
    if (book.openBytes(File().data(), File().size(), &status) != 1) state.SkipWithError("open");
  }
}
BENCHMARK(BM_OpenGlobals)->Unit(benchmark::kMillisecond);

void BM_OpenAndFirstSheet(benchmark::State& state) {
  double before = 0, after = 0;
  for (auto _ : state) {
    before = RssMiB();
    xlsBiffBook book(nullptr);
    int32_t status = 0;
    if (book.openBytes(File().data(), File().size(), &status) != 1 || book.readSheet(0, &status) != 1)
      state.SkipWithError("read");
    // Sampled while the book is still alive, so the sheet's cells are included. The counters
    // report the last iteration's samples.
    after = RssMiB();
  }
  state.counters["cells"] = static_cast<double>(kRows) * kColumns;
  state.counters["sheet_MiB"] = after - before;
  state.counters["rss_MiB"] = after;
}
BENCHMARK(BM_OpenAndFirstSheet)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same lookups run for both modes; only the limit differs, 1,001 being below the 50,000
// strings and 1 << 30 far above. The "lazy" counter shows which mode the reader really chose. The
// reader keeps using the book and the stream, so they are declared before it and destroyed after
// it.
void Lookups(benchmark::State& state, uint32_t eagerLimit) {
  xlsBook book(nullptr, false, false);
  book.clear();
  XlsMemorySource src(File().data(), File().size());
  XlsCfbFile cfb(&src);
  std::unique_ptr<XlsCfbStream> stream(cfb.openStream("Workbook"));
  XlsImport reader(&book, stream.get(), true);
  // Must come before the globals are read, since the string table is among them.
  reader.setEagerStringLimit(eagerLimit);
  int32_t status = 0;
  if (reader.readWorkbookGlobals(&status) <= 0) state.SkipWithError("globals");
  uint32_t i = 0;
  for (auto _ : state) {
    // 7,919 shares no factor with 50,000, so the walk 7919, 15838, ... 47514, 5433 visits every
    // string before repeating, and successive lookups land far apart.
    KrString s = reader.getSstString((i += 7919) % kStrings, nullptr);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["lazy"] = reader.isLazySst() ? 1 : 0;
}
void BM_LazyLookup(benchmark::State& state) { Lookups(state, 1001); }
void BM_EagerLookup(benchmark::State& state) { Lookups(state, 1u << 30); }
BENCHMARK(BM_LazyLookup);
BENCHMARK(BM_EagerLookup);

// A line chart of 4 series of 20 cached values; `formatted` adds, by
// series, smoothing, a gel-frame fill, a legend exception, labels on the
// series and on every point, a trendline and error bars both ways, and to
// the chart a 3-D view, a data table, a legend placed by hand with its
// border and text properties, and a token record with the chart style.
xlsChartStream ChartStream(bool formatted) {
  xlsChartStream c;
  // Records 0x1033 and 0x1034 open and close a block belonging to the record before them. They
  // must stay balanced, or later records would attach to the wrong parent.
  auto rec = [&c](uint16_t id, const std::vector<uint8_t>& d) { c.add(id, d.data(), d.size()); };
  auto words = [](std::initializer_list<uint32_t> list) {
    std::vector<uint8_t> d;
    for (uint32_t w : list) Put16(&d, w);
    return d;
  };
  auto number = [](uint32_t row, uint32_t col, double v) {
    std::vector<uint8_t> d;
    Put16(&d, row);
    Put16(&d, col);
    Put16(&d, 15);
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof v);
    for (int i = 0; i < 8; ++i) d.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    return d;
  };
  constexpr int kSeries = 4, kPoints = 20;
  rec(0x1033, {});
  // Trendlines and error bars are stored as extra series without points of their own. Record
  // 0x104A ties each to its parent, numbered from 1, which is why the calling loop runs from 1 to
  // kSeries.
  auto auxiliary = [&](uint16_t parent, uint16_t id, std::vector<uint8_t> body) {
    rec(0x1003, words({1, 1, 0, 0, 1, 0}));
    rec(0x1033, {});
    rec(0x1006, words({0xFFFF, 0, 0, 0}));
    rec(0x1033, {});
    rec(0x1007, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0x4D, 0});
    rec(0x1034, {});
    rec(0x104A, words({parent}));
    rec(id, body);
    rec(0x1034, {});
  };
  for (int s = 0; s < kSeries; ++s) {
    rec(0x1003, words({1, 1, kPoints, kPoints, 1, 0}));
    rec(0x1033, {});
    // 0xFFFF in the point field addresses the whole series; the per-point records further down put
    // the point's index there.
    rec(0x1006, words({0xFFFF, 0, static_cast<uint32_t>(s), 0}));
    rec(0x1033, {});
    rec(0x1007, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0x4D, 0});
    if (formatted) {
      rec(0x105D, words({1}));
      rec(0x100C, words({0x41}));
      // A drawing property table: version 3 with 4 properties, then a length of 24 bytes. Each
      // property is a 16-bit id and a 32-bit value, low half first, so 4 * 6 = 24. Adding one
      // means changing both the count and the length.
      std::vector<uint8_t> gel = words({3 | (4 << 4), 0xF00B, 24, 0});
      for (uint32_t w : {0x180u, 7u, 0u, 0x181u, 0x00FFu, 0u, 0x183u, 0u, 0x00FFu, 0x18Bu, 0u, 0u}) Put16(&gel, w);
      rec(0x1066, gel);
    }
    rec(0x1034, {});
    if (formatted) {
      for (int p = 0; p < kPoints; ++p) {
        rec(0x1006, words({static_cast<uint32_t>(p), static_cast<uint32_t>(p), static_cast<uint32_t>(s), 0}));
        rec(0x1033, {});
        rec(0x100C, words({0x10}));
        rec(0x1034, {});
      }
    }
    rec(0x1045, words({0}));
    // The flag is set for the last of the four series alone, so the reader meets both values.
    if (formatted) rec(0x1043, words({0xFFFF, s == 3 ? 1u : 0u}));
    rec(0x1034, {});
  }
  if (formatted) {
    for (int s = 1; s <= kSeries; ++s) {
      std::vector<uint8_t> trend = {0, 2};
      trend.resize(28, 0);
      auxiliary(static_cast<uint16_t>(s), 0x104B, trend);
      for (uint8_t direction : {3, 4}) {
        std::vector<uint8_t> bars = {direction, 2, 1, 1};
        bars.resize(14, 0);
        auxiliary(static_cast<uint16_t>(s), 0x105B, bars);
      }
    }
  }
  rec(0x1041, words({0, 0, 0, 0, 0, 0, 0, 0, 0}));
  rec(0x1033, {});
  // The two values are appended after the 16 zero bytes, giving a 20-byte payload.
  std::vector<uint8_t> format(16, 0);
  Put16(&format, 0);
  Put16(&format, 0);
  rec(0x1014, format);
  rec(0x1033, {});
  rec(0x1018, words({0}));
  if (formatted) rec(0x103A, words({30, 20, 40, 120, 150, 150, 3}));
  rec(0x1034, {});
  rec(0x1034, {});
  if (formatted) {
    rec(0x1063, words({0x0F}));
    rec(0x1033, {});
    std::vector<uint8_t> legend(20, 0);
    rec(0x1015, legend);
    rec(0x1034, {});
    std::vector<uint8_t> own(16, 0);
    own.push_back(3), own.push_back(1), own.push_back(0x1F), own.push_back(0);
    rec(0x1015, own);
    rec(0x1033, {});
    rec(0x104F, words({5, 2, 3200, 0, 1400, 0, 90, 0, 60, 0}));
    // The payload's first word repeats the record id, as it does for 0x08A5 and 0x089E below. The
    // four doubles that follow are appended low byte first.
    std::vector<uint8_t> layout = words({0x089D, 0, 0, 0, 0, 0, 0, 0, 6, 2, 2, 0, 0});
    for (double v : {0.7, 0.3, 0.25, 0.4}) {
      uint64_t bits = 0;
      std::memcpy(&bits, &v, sizeof v);
      for (int i = 0; i < 8; ++i) layout.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    rec(0x089D, layout);
    std::vector<uint8_t> text = {0, 0, 1, 0, 0, 0, 0, 0};
    text.resize(32, 0);
    rec(0x1025, text);
    rec(0x1033, {});
    std::vector<uint8_t> props = words({0x08A5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0});
    props.resize(props.size() + 4, 0);
    rec(0x08A5, props);
    rec(0x1034, {});
    rec(0x1032, words({0, 3}));
    rec(0x1033, {});
    rec(0x1007, {0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0});
    rec(0x1034, {});
    rec(0x1034, {});
    std::vector<uint8_t> tokens = words({0x089E, 0, 0, 0, 0, 0, 12, 0, 0, 0x0C, 0, 0x03, 26, 0});
    rec(0x089E, tokens);
  }
  rec(0x1065, words({1}));
  for (int s = 0; s < kSeries; ++s) {
    // The row is the point and the column the series, so point 2 of series 1 is 2 * 1.5 + 1 = 4.
    // These 80 cached values follow the series blocks but sit inside the outermost block.
    for (int p = 0; p < kPoints; ++p) rec(0x0203, number(static_cast<uint32_t>(p), static_cast<uint32_t>(s), p * 1.5 + s));
  }
  rec(0x1034, {});
  rec(0x000A, {});
  return c;
}

// The stream is built once, outside the timing, and read 50 times per iteration, each time into a
// new model. Divide the reported time by 50 for the cost of one chart. Engine() is called here
// because this path does not go through File().
void Charts(benchmark::State& state, bool formatted) {
  Engine();
  constexpr int kCharts = 50;
  const xlsChartStream stream = ChartStream(formatted);
  for (auto _ : state) {
    for (int i = 0; i < kCharts; ++i) {
      ChartReaderModel model;
      xlsChartReader reader(&model, &stream, true);
      benchmark::DoNotOptimize(reader.read());
    }
  }
  state.counters["bytes_per_chart"] = static_cast<double>(stream.records.size());
}
void BM_ChartsPlain(benchmark::State& state) { Charts(state, false); }
void BM_ChartsFormatted(benchmark::State& state) { Charts(state, true); }
BENCHMARK(BM_ChartsPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartsFormatted)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
