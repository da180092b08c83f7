// The container readers against their plain references, same bytes, same
// run: ZIP extraction of a 100 MB deflated entry against a bare zlib inflate
// loop, the open of a 50 MB compound file with 10,000 streams, and XmlReader
// with a no-op handler on a 50 MB document.xml against bare expat. Each
// benchmark reports the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/streams/KrMemStream.h"
#include "storage/KrStorage.h"
#include "storage/ZipArchive.h"
#include "tests/storage/CfbBuilder.h"
#include "tests/storage/ZipFixture.h"
#include "tools/inspect/KrInspectEngine.h"
#include "xml_parser/XmlReader.h"

namespace {

// Linux reports ru_maxrss in KiB, so dividing by 1024 gives MiB. It is a high-water mark for the
// whole process and doesn't fall, so a benchmark's figure includes whatever ran before it; use a
// filter to see one alone.
double PeakMiB() {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// Word-like text: compresses about 3:1, as document parts do.
std::string Words(size_t bytes, uint32_t seed) {
  static const char* const kWords[] = {"the ", "engine ", "reads ", "every ", "part ", "of ",
                                       "a ", "package ", "quickly ", "and ", "safely. ", "\n"};
  std::string out;
  out.reserve(bytes + 16);
  while (out.size() < bytes) {
    // The unsigned arithmetic wraps, and the same seed gives the same text on every run.
    seed = seed * 1664525u + 1013904223u;
    // The word comes from the upper half of the seed, because the low bits of such a generator
    // repeat after few steps. The 12 must equal the number of words.
    out += kWords[(seed >> 16) % 12];
    // About one step in 256 adds a number, which breaks up the repetition of the vocabulary.
    if ((seed & 0xFF) == 7) out += std::to_string(seed);
  }
  // The last append can run past the requested size; this cuts the text to exactly that many
  // bytes.
  out.resize(bytes);
  return out;
}

// One text in two compressed forms, an archive and a bare deflate stream, with its uncompressed
// size for sizing output buffers and computing rates.
struct BigZip {
  std::string archive;
  std::string deflated;  // the entry's raw deflate bytes
  size_t size = 0;
};

// Built on the first call, which the benchmarks make before their timed loops. The text is 100 <<
// 20 = 104,857,600 bytes, and making it counts towards peak memory even though it is freed
// afterwards.
const BigZip& Zip100() {
  static BigZip zip = [] {
    BigZip z;
    zipfx::ZipFixture f;
    f.entries.push_back({"word/document.xml", Words(100u << 20, 1)});
    z.size = f.entries[0].data.size();
    z.archive = f.build();
    z.deflated = zipfx::RawDeflate(f.entries[0].data);
    return z;
  }();
  return zip;
}

void BM_ZipExtract100MB(benchmark::State& state) {
  KrInspectEngine engine;
  const BigZip& zip = Zip100();
  // The vector zeroes its memory here, so the cost of first touching those pages stays out of the
  // timing.
  std::vector<uint8_t> out(zip.size);
  for (auto _ : state) {
    ZipArchive* archive =
        ZipOpen(zip.archive.data(), static_cast<uint32_t>(zip.archive.size()), nullptr);
    // Entry 0 is the only one in the archive. The null test comes first, so extraction is tried
    // only on an archive that opened.
    if (archive == nullptr || !ZipExtractEntry(nullptr, archive, 0, out.data(),
                                               static_cast<uint32_t>(out.size()), 0, nullptr)) {
      state.SkipWithError("extraction failed");
    }
    ZipClose(archive);
    benchmark::DoNotOptimize(out.data());
  }
  // Rates count uncompressed bytes, as in the bare inflate benchmark, so the two can be compared
  // directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * zip.size));
  state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_ZipExtract100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The references: raw inflate of the same bytes, 16 KB of input at a time,
// bare and with the CRC-32 every extraction checks.
template <bool kWithCrc>
void BM_BareInflate100MB(benchmark::State& state) {
  const BigZip& zip = Zip100();
  std::vector<uint8_t> out(zip.size);
  for (auto _ : state) {
    z_stream s = {};
    // Negative window bits select raw deflate, without the zlib header and trailer; the stream was
    // made that way and would otherwise be rejected.
    inflateInit2(&s, -MAX_WBITS);
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    size_t at = 0;
    int rc = Z_OK;
    uLong crc = 0;
    while (rc == Z_OK) {
      // The last piece is shorter than 16,384 bytes, and n is 0 once the input is used up.
      const size_t n = std::min<size_t>(16384, zip.deflated.size() - at);
      s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.deflated.data() + at));
      s.avail_in = static_cast<uInt>(n);
      at += n;
      // Inflate may stop before it has taken the whole piece, so it is called until the piece is
      // gone or the stream ends.
      while (s.avail_in != 0 && rc == Z_OK) {
        Bytef* before = s.next_out;
        rc = inflate(&s, Z_SYNC_FLUSH);
        // Covers just the bytes this call produced, from the saved output position to the new one.
        if (kWithCrc) crc = crc32(crc, before, static_cast<uInt>(s.next_out - before));
      }
      // With no input left the inner loop doesn't run and rc stays Z_OK, so without this break a
      // truncated stream would loop forever.
      if (n == 0) break;
    }
    inflateEnd(&s);
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * zip.size));
  state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK_TEMPLATE(BM_BareInflate100MB, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_BareInflate100MB, true)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CompoundFileOpen10000Streams(benchmark::State& state) {
  KrInspectEngine engine;
  static const std::string file = [] {
    std::vector<std::pair<std::u16string, std::string>> streams;
    // 10,000 streams of 5,200 bytes make 52,000,000 bytes, about 49.6 MiB before the file's own
    // tables. Each is over the format's standard 4,096-byte cutoff for the mini stream.
    const std::string data = Words(5200, 2);
    for (int i = 0; i < 10000; ++i) {
      std::string name = "Stream" + std::to_string(i);
      // Widening char by char is correct because the names are plain ASCII.
      streams.push_back({std::u16string(name.begin(), name.end()), data});
    }
    std::vector<cfb::Entry> entries = cfb::Flat(streams);
    return cfb::Build(entries).bytes;
  }();
  for (auto _ : state) {
    KrStorage* storage = new KrStorage();
    storage->attach(reinterpret_cast<const uint8_t*>(file.data()), static_cast<uint32_t>(file.size()));
    // The count is checked too, so an open that finds only part of the directory is an error and
    // not a good time.
    if (storage->error() != kKrStorageOk || storage->topStreamCount() != 10000) {
      state.SkipWithError("open failed");
    }
    // Freeing the storage is inside the loop, so teardown is part of the figure.
    delete storage;
  }
  state.counters["file_MiB"] = file.size() / 1048576.0;
  state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_CompoundFileOpen10000Streams)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::string& Document50MB() {
  static const std::string xml = [] {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
                      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
    uint32_t seed = 3;
    // Stops at the first paragraph that reaches 50 MiB, so the document ends slightly above it.
    while (out.size() < (50u << 20)) {
      out += "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">";
      // Paragraph text is 60 to 259 bytes long; the first seed, 3, gives 63. The vocabulary has no
      // markup characters, so nothing needs escaping.
      out += Words(60 + (seed % 200), seed);
      seed = seed * 1664525u + 1013904223u;
      out += "</w:t></w:r></w:p>";
    }
    out += "</w:body></w:document>";
    return out;
  }();
  return xml;
}

class NoOp : public XmlHandler {
 public:
  int32_t CallbackStartElement(XmlCallbackFrame*) override { return 0; }
};

void BM_XmlReader50MB(benchmark::State& state) {
  KrInspectEngine engine;
  const std::string& xml = Document50MB();
  NoOp handler;
  for (auto _ : state) {
    XmlReader* context = new XmlReader();
    // Each iteration uses a new reader: reset before the parse, release before the delete.
    XmlReader::reset(context);
    // The cast only satisfies the stream's parameter type. The text is shared by all iterations
    // and by the expat benchmark, so it must not be written to.
    KrMemStream* stream = new KrMemStream(reinterpret_cast<uint8_t*>(const_cast<char*>(xml.data())),
                                          static_cast<int32_t>(xml.size()));
    XmlHandlerBinding binding = {&handler, 0, 0};
    if (!XmlReader::parse(stream, &binding, context)) state.SkipWithError("parse failed");
    delete stream;
    XmlReader::release(context);
    delete context;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
  state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_XmlReader50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The callbacks are empty but still registered, so expat pays for calling them, as XmlReader pays
// for calling its handler.
void XMLCALL BareStart(void*, const char*, const char**) {}
void XMLCALL BareEnd(void*, const char*) {}
void XMLCALL BareText(void*, const char*, int) {}

// The reference: expat with empty callbacks, the same 10,240-byte chunks.
void BM_BareExpat50MB(benchmark::State& state) {
  const std::string& xml = Document50MB();
  for (auto _ : state) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(parser, BareStart, BareEnd);
    XML_SetCharacterDataHandler(parser, BareText);
    size_t at = 0;
    for (;;) {
      const size_t n = std::min<size_t>(10240, xml.size() - at);
      // The full chunk is requested each time, even when less is left; the length passed to the
      // parse call says how much is filled.
      void* buffer = XML_GetBuffer(parser, 10240);
      std::memcpy(buffer, xml.data() + at, n);
      at += n;
      // The zero-length piece after the last data marks the end of input, which lets expat report
      // an unfinished document.
      if (XML_ParseBuffer(parser, static_cast<int>(n), n == 0) == XML_STATUS_ERROR) {
        state.SkipWithError("parse failed");
        // Leaves only the chunk loop, so the parser is still freed below.
        break;
      }
      if (n == 0) break;
    }
    XML_ParserFree(parser);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
  state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_BareExpat50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
