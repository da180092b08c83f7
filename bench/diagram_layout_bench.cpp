// Diagram layout: every corpus diagram of a known layout read from its four
// parts and laid out into shapes, 1,000 times, against reading the same
// four parts alone (the floor). The parts are taken out of the package
// once, so both figures measure parsing and layout in memory.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "KrBenchEngine.h"
#include "common/context/KrHeap.h"
#include "common/streams/KrMemStream.h"
#include "officex/drawingml/diagram/DgmDiagram.h"
#include "tests/KrCorpusFiles.h"
#include "xml_parser/OoxmlPackage.h"
#include "xml_parser/XmlReader.h"

namespace {

// One row per diagram. A part's path is folder, part name, number and ".xml", so the customGeo row
// reads ppt/diagrams/data10.xml.
struct Corpus {
  const char* file;
  const char* folder;
  int number;
  int64_t width, height;  // EMU
};

const Corpus kCorpus[] = {
    {"docx/shp-inline-shape-access.docx", "word/diagrams/", 1, 2575560, 964504},
    {"pptx/SmartArt.pptx", "ppt/diagrams/", 1, 8128000, 5418667},
    {"pptx/smartart-simple.pptx", "ppt/diagrams/", 1, 1439862, 939800},
    {"pptx/smartart-rotated-text.pptx", "ppt/diagrams/", 1, 1200150, 800100},
    {"pptx/customGeo.pptx", "ppt/diagrams/", 10, 7772400, 4953000},
};

bool parse(const std::string& bytes, XmlHandler* handler) {
  // The stream takes a mutable pointer, so it gets a private copy and the caller's bytes stay the
  // same for the next iteration. Both benchmarks pay for this copy.
  std::string copy = bytes;
  XmlReader context;
  XmlReader::reset(&context);
  KrMemStream stream(reinterpret_cast<uint8_t*>(&copy[0]), static_cast<int32_t>(copy.size()));
  XmlHandlerBinding binding = {handler, 0, 0};
  const bool ok = XmlReader::parse(&stream, &binding, &context);
  // Runs after a failed parse too, which is why the result is kept in ok first.
  XmlReader::release(&context);
  return ok;
}

// The four parts of a corpus diagram (empty when the corpus is missing).
std::vector<std::string> partsOf(const Corpus& c) {
  std::vector<std::string> parts;
  const std::string package = KrReadFile(KrCorpusDir() + "/" + c.file);
  if (package.empty()) return parts;
  OoxmlPackage pkg;
  if (!pkg.openFromMemory(reinterpret_cast<const uint8_t*>(package.data()), static_cast<uint32_t>(package.size())))
    return parts;
  const std::string k = std::to_string(c.number);
  // This order fixes the indexes both benchmarks use: 0 data, 1 layout, 2 quickStyle, 3 colors.
  for (const char* name : {"data", "layout", "quickStyle", "colors"}) {
    uint32_t size = 0;
    uint8_t* bytes = pkg.loadPart((std::string(c.folder) + name + k + ".xml").c_str(), &size);
    // One missing part discards those already read, so callers get either four parts or none.
    if (bytes == nullptr) return {};
    parts.emplace_back(reinterpret_cast<const char*>(bytes), size);
    KrFree(bytes);
  }
  return parts;
}

void ReadParts(benchmark::State& state, const Corpus& c) {
  // Declared first so that it is destroyed last, after the parts and every diagram.
  KrBenchHeap heap;
  const std::vector<std::string> parts = partsOf(c);
  if (parts.size() != 4) {
    state.SkipWithError("corpus missing");
    return;
  }
  for (auto _ : state) {
    // A new diagram each pass keeps state from building up, and puts its construction and
    // destruction into the floor as well.
    DgmDiagram d(c.width, c.height);
    parse(parts[0], d.data());
    parse(parts[1], d.layout());
    parse(parts[2], d.styles());
    parse(parts[3], d.colours());
    benchmark::DoNotOptimize(d.data());
  }
}

void LayOut(benchmark::State& state, const Corpus& c) {
  KrBenchHeap heap;
  const std::vector<std::string> parts = partsOf(c);
  if (parts.size() != 4) {
    state.SkipWithError("corpus missing");
    return;
  }
  size_t shapes = 0;
  for (auto _ : state) {
    DgmDiagram d(c.width, c.height);
    parse(parts[0], d.data());
    parse(parts[1], d.layout());
    parse(parts[2], d.styles());
    parse(parts[3], d.colours());
    // The step ReadParts lacks: the gap between the two timings is essentially the cost of this
    // call.
    d.build(nullptr, nullptr);
    // Overwritten each pass, so the counter reports the shapes of one layout, not a sum over
    // 1,000.
    shapes = d.shapeCount();
    benchmark::DoNotOptimize(d.shapes());
  }
  state.counters["shapes"] = static_cast<double>(shapes);
}

void Register() {
  for (const Corpus& c : kCorpus) {
    const std::string name = std::string(c.file) + "#" + std::to_string(c.number);
    benchmark::RegisterBenchmark(("ReadParts/" + name).c_str(), ReadParts, c)->Iterations(1000)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("LayOut/" + name).c_str(), LayOut, c)->Iterations(1000)->Unit(benchmark::kMicrosecond);
  }
}

// Initialising this constant runs Register before main, so the benchmarks exist when
// BENCHMARK_MAIN looks for them. The comma expression only supplies the value 0.
const int kRegistered = (Register(), 0);

}  // namespace

BENCHMARK_MAIN();
