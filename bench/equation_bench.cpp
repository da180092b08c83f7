// Equations: the corpus equations read, measured and drawn at 96 dpi
// (equations per second), against a floor of drawing the same runs' text
// plainly through the same font context and painter.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "KrBenchEngine.h"
#include "common/streams/KrMemStream.h"
#include "equation/OmmlEquation.h"
#include "font/FontEngine.h"
#include "font/FontEngineHandle.h"
#include "font/KrFontContext.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "storage/ZipArchive.h"
#include "xml_parser/XmlReader.h"

namespace {

std::string readFile(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return "";
  std::string out;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

// Each m:oMathPara or m:oMath start that reaches this handler adds an equation, which is handed
// the start frame; an end goes to the newest equation only if that one claims the frame through
// ownsEnd.
class Host : public XmlHandler {
 public:
  int32_t CallbackStartElement(XmlCallbackFrame* f) override {
    const std::string name = f->element->name;
    if (name == "m:oMathPara" || name == "m:oMath") {
      equations.push_back(std::make_unique<OmmlEquation>(15));
      equations.back()->startElement(f);
    }
    return 1;
  }
  int32_t CallbackEndElement(XmlCallbackFrame* f) override {
    // The empty check must come first: ends of other elements can arrive before any equation
    // exists, when back() would be undefined.
    if (!equations.empty() && equations.back()->ownsEnd(f)) equations.back()->endElement(f);
    return 1;
  }
  std::vector<std::unique_ptr<OmmlEquation>> equations;
};

// Files are read and unzipped here once, so the benchmarks start from XML already in memory and
// disk time stays out of their loops.
struct Bench {
  Bench() {
    KrBenchHeapUp(context, int64_t{256} << 20);
    handle = FontEngine::Get();
    dib = std::make_unique<KrDib>();
    dib->create(1024, 512, 16);
    painter = std::make_unique<KrPainter>();
    painter->begin(dib.get());
    const char* env = std::getenv("KR_CORPUS_DIR");
    const std::string dir = std::string(env != nullptr ? env : "../shared/corpus") + "/equations/";
    std::istringstream manifest(readFile(dir + "MANIFEST.tsv"));
    std::string line;
    while (std::getline(manifest, line)) {
      const std::string name = line.substr(0, line.find('\t'));
      // The length test keeps size() - 5 from wrapping and asks for at least one character before
      // the extension: "a.docx" has 6 and passes, ".docx" has 5 and is skipped.
      if (name.size() < 6 || name.compare(name.size() - 5, 5, ".docx") != 0) continue;
      const std::string bytes = readFile(dir + name);
      // The archive is given a pointer into bytes, which outlives it: ZipClose runs before this
      // iteration's string is destroyed.
      ZipArchive* zip = ZipOpen(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr);
      if (zip == nullptr) continue;
      for (int32_t i = 0; i < ZipGetEntryCount(zip); ++i) {
        ZipEntryInfo info;
        if (!ZipGetEntryInfo(zip, &info, i) || std::string(info.name) != "word/document.xml") {
          continue;
        }
        std::string part(info.uncompressedSize, '\0');
        if (!part.empty() && ZipExtractEntry(nullptr, zip, i, reinterpret_cast<uint8_t*>(&part[0]),
                                             info.uncompressedSize, 0, nullptr)) {
          parts.push_back(part);
        }
      }
      ZipClose(zip);
    }
  }
  // Reads every part: the equations of all of them.
  void read(Host* host) {
    for (std::string& part : parts) {
      XmlReader* reader = new XmlReader();
      XmlReader::reset(reader);
      KrMemStream stream(reinterpret_cast<uint8_t*>(&part[0]), static_cast<int32_t>(part.size()));
      XmlHandlerBinding binding = {host, 0, 0};
      XmlReader::parse(&stream, &binding, reader);
      // The stream is a local on the stack, so the reader's pointer to it is cleared before
      // release and delete can reach it.
      reader->stream = nullptr;
      XmlReader::release(reader);
      delete reader;
    }
  }
  KrEngineContext context;
  FontEngineHandle* handle = nullptr;
  std::unique_ptr<KrDib> dib;
  std::unique_ptr<KrPainter> painter;
  std::vector<std::string> parts;
};

Bench& Get() {
  static Bench* bench = new Bench();
  return *bench;
}

// Walks the tree parent first, children in order, so runs come out in tree order. The pointers are
// borrowed: the equations must outlive the list.
void collectRuns(const MathNode* n, std::vector<const MathNode*>* out) {
  if (n == nullptr) return;
  if (n->m_nKind == MT_TEXTRUN || n->m_nKind == MT_EQRUN) out->push_back(n);
  for (const MathNode* c : n->m_children) collectRuns(c, out);
}

void BM_ReadMeasureDraw(benchmark::State& state) {
  Bench& b = Get();
  int64_t equations = 0;
  MathDevice device;
  for (auto _ : state) {
    // Building and destroying the host inside the loop puts parsing and freeing in the measured
    // time along with drawing.
    Host host;
    b.read(&host);
    for (auto& eq : host.equations) {
      // Equations without a root are neither drawn nor counted.
      if (eq->root() == nullptr) continue;
      eq->draw(b.painter.get(), device, KrRect(20, 20, 20 + eq->width(), 20 + eq->height()));
      ++equations;
    }
  }
  state.SetItemsProcessed(equations);
}
BENCHMARK(BM_ReadMeasureDraw)->Unit(benchmark::kMillisecond);

// The floor: the same runs' texts drawn as plain strings.
void BM_PlainRunsFloor(benchmark::State& state) {
  Bench& b = Get();
  Host host;
  // Parsed once before the loop, so only drawing is timed; host must stay alive because runs
  // points into its trees.
  b.read(&host);
  std::vector<const MathNode*> runs;
  for (auto& eq : host.equations) collectRuns(eq->root(), &runs);
  KrFontContext ctx;
  ctx.setDeviceScale(0, 10000, 96, 96);
  ctx.setFaceName(kMathFaceName, kMathFaceNameLength);
  ctx.setSize(13, 1000);
  int64_t equations = 0;
  for (auto _ : state) {
    KrFontContext* old = b.painter->selectFont(&ctx);
    for (const MathNode* r : runs) b.painter->drawText(&r->m_text, 20, 20, 0);
    if (old != nullptr) b.painter->selectFont(old);
    // Counts equations, not runs, to give the rate the same unit as BM_ReadMeasureDraw: 40
    // equations holding 100 runs add 40 per iteration.
    equations += static_cast<int64_t>(host.equations.size());
  }
  state.SetItemsProcessed(equations);
}
BENCHMARK(BM_PlainRunsFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
