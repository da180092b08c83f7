// Opening an OOXML package: a PPTX of 1,000 parts (500 slides, 500 pictures)
// to its entry table and to its main part parsed, and reading every part
// through the package against the ZIP reader's own extraction of the same
// entries. Peak resident memory is reported.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "common/context/KrHeap.h"
#include "tests/storage/ZipFixture.h"
#include "tools/inspect/KrInspectEngine.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

// On Linux ru_maxrss is in kilobytes, so 204800 reads as 200 MiB. It is the high-water mark of the
// whole process and never falls: a benchmark that runs later reports at least the peak of those
// before it.
double PeakMiB() {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// Built on the first call and kept for the whole process, so the benchmarks read the same bytes.
// Each of them calls this before its timed loop, which keeps the building out of the figures.
const std::string& Pptx() {
  static const std::string bytes = [] {
    const std::string ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    zipfx::ZipFixture f;
    f.entries.push_back({"[Content_Types].xml",
                         "<Types><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                         "<Default Extension=\"png\" ContentType=\"image/png\"/></Types>"});
    f.entries.push_back({"_rels/.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + ns +
                                            "officeDocument\" Target=\"ppt/presentation.xml\"/></Relationships>"});
    std::string presentation = "<p:presentation><p:sldIdLst>";
    std::string rels = "<Relationships>";
    // The seed is fixed and runs on from one picture to the next: the pictures differ from each
    // other, yet every run measures the same package.
    uint32_t seed = 5;
    for (int i = 1; i <= 500; ++i) {
      const std::string n = std::to_string(i);
      // Slide ids start at 256, the lowest the format allows: slide 1 gets 256 and slide 500 gets
      // 755. The r:id must match the Id put into the relationships on the next line, or the slide
      // cannot be found from the presentation.
      presentation += "<p:sldId id=\"" + std::to_string(255 + i) + "\" r:id=\"rId" + n + "\"/>";
      rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + ns + "slide\" Target=\"slides/slide" + n + ".xml\"/>";
      std::string slide = "<p:sld><p:cSld><p:spTree>";
      for (int k = 0; k < 20; ++k) slide += "<p:sp><p:txBody><a:p><a:r><a:t>Slide " + n + " text " + std::to_string(k) + "</a:t></a:r></a:p></p:txBody></p:sp>";
      slide += "</p:spTree></p:cSld></p:sld>";
      f.entries.push_back({"ppt/slides/slide" + n + ".xml", slide});
      std::string picture(20000, '\0');
      for (char& c : picture) {
        // Unsigned arithmetic wraps modulo 2^32, as this generator needs. The byte is taken from
        // the top because the low bits of such a sequence repeat after a short period.
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
      }
      zipfx::ZipEntrySpec media;
      media.name = "ppt/media/image" + n + ".png";
      media.data = picture;
      // Method 0 is a stored ZIP entry. Noise like this would hardly shrink anyway, so reading the
      // pictures costs a copy and not an inflate.
      media.method = 0;
      f.entries.push_back(media);
    }
    f.entries.push_back({"ppt/presentation.xml", presentation + "</p:sldIdLst></p:presentation>"});
    f.entries.push_back({"ppt/_rels/presentation.xml.rels", rels + "</Relationships>"});
    return f.build();
  }();
  return bytes;
}

// Answers 0 to every start element and keeps nothing, so the parse is timed without the work of a
// real consumer.
class NoOp : public XmlHandler {
 public:
  int32_t CallbackStartElement(XmlCallbackFrame*) override { return 0; }
};

void BM_PackageOpenToEntryTable(benchmark::State& state) {
  KrInspectEngine engine;
  const std::string& bytes = Pptx();
  for (auto _ : state) {
    // Made inside the loop, so each iteration also pays for tearing the package down.
    OoxmlPackage package;
    if (!package.openFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                                static_cast<uint32_t>(bytes.size()))) {
      state.SkipWithError("open failed");
    }
  }
  state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_PackageOpenToEntryTable)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PackageOpenToMainPartParsed(benchmark::State& state) {
  KrInspectEngine engine;
  const std::string& bytes = Pptx();
  NoOp handler;
  for (auto _ : state) {
    // A new package for each iteration: the time covers opening as well as parsing, and the
    // entry-table benchmark above gives the share of the opening.
    OoxmlPackage package;
    package.openFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                           static_cast<uint32_t>(bytes.size()));
    XmlHandlerBinding binding = {&handler, 0, 0};
    if (!package.readMainDocument(binding, false)) state.SkipWithError("main part not read");
  }
  state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_PackageOpenToMainPartParsed)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PackageReadAllParts(benchmark::State& state) {
  KrInspectEngine engine;
  const std::string& bytes = Pptx();
  // Opened once, ahead of the loop, so that only the loading of parts is timed.
  OoxmlPackage package;
  package.openFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                         static_cast<uint32_t>(bytes.size()));
  int64_t total = 0;
  for (auto _ : state) {
    for (int32_t i = 0; i < package.entryCount(); ++i) {
      uint32_t size = 0;
      uint8_t* part = package.loadEntry(i, &size);
      total += size;
      // The loaded part belongs to the caller. Its allocation and release are therefore part of
      // the measured time, while the ZIP reference below reuses one buffer.
      KrFree(part);
    }
  }
  // The total already runs over all iterations, so it is not multiplied by their count. The
  // pictures alone add 10,000,000 bytes a pass, which would overflow 32 bits after about 430
  // passes; hence the 64-bit sum.
  state.SetBytesProcessed(total);
  state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_PackageReadAllParts)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the ZIP reader extracting the same entries into one buffer.
void BM_ZipExtractAllEntries(benchmark::State& state) {
  KrInspectEngine engine;
  const std::string& bytes = Pptx();
  ZipArchive* zip = ZipOpen(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr);
  // One buffer serves all entries and must hold the largest. That is the presentation's
  // relationships, well below 1 MiB; a fixture with bigger parts needs a bigger buffer.
  std::vector<uint8_t> buffer(1 << 20);
  int64_t total = 0;
  for (auto _ : state) {
    for (int32_t i = 0; i < ZipGetEntryCount(zip); ++i) {
      const uint32_t size = ZipGetEntrySize(zip, i);
      if (size != 0) ZipExtractEntry(nullptr, zip, i, buffer.data(), size, 0, nullptr);
      total += size;
    }
  }
  ZipClose(zip);
  state.SetBytesProcessed(total);
  state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_ZipExtractAllEntries)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
