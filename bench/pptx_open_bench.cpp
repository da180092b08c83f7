// Opening a PPTX deck of 100 slides, each with a title, a body text and a
// picture: the time to the first slide's page and to all slides' pages, and
// the heap's peak; the floor in the same run is inflating and XML-parsing
// the same parts with the package and XML layers alone (the ratio is
// printed as a counter). Also the conversion of one text-heavy slide.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>

#include <cstdio>
#include <string>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "ppt/PptLoadEntry.h"
#include "ppt/PresentationLoader.h"
#include "ppt/pptx/PptxLoader.h"
#include "tests/KrCorpusFiles.h"
#include "tests/officex/DocxTestPackage.h"
#include "tools/inspect/KrInspectEngine.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

// Ends in a slash, so rel() can append a bare type name such as slide.
const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// Begins with a space because it is pasted straight after an element name.
const char* kNs =
    " xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'"
    " xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships'"
    " xmlns:p='http://schemas.openxmlformats.org/presentationml/2006/main'";

// Values go between single quotes without escaping, so they must hold no apostrophe, ampersand or
// angle bracket.
std::string rel(const std::string& id, const char* type, const std::string& target) {
  return "<Relationship Id='" + id + "' Type='" + kRel + type + "' Target='" + target + "'/>";
}
std::string rels(const std::string& body) {
  return "<?xml version='1.0'?><Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>" +
         body + "</Relationships>";
}

// The id also sets the height on the slide: id 2 lies at y = 657200 and id 3 at 757200. The words
// are inserted as raw XML text, so they must need no escaping.
std::string textShape(int id, int lines, const std::string& words) {
  std::string s = "<p:sp><p:nvSpPr><p:cNvPr id='" + std::to_string(id) +
                  "' name='t'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x='457200' y='" +
                  std::to_string(457200 + id * 100000) +
                  "'/><a:ext cx='8229600' cy='4525963'/></a:xfrm><a:prstGeom prst='rect'/>"
                  "<a:solidFill><a:srgbClr val='DDEEFF'/></a:solidFill></p:spPr><p:txBody><a:bodyPr/>";
  for (int i = 0; i < lines; ++i) {
    // Odd lines are bold and even ones are not, so neighbouring paragraphs differ in their run
    // properties.
    s += "<a:p><a:pPr><a:buChar char='&#8226;'/></a:pPr><a:r><a:rPr sz='2000' b='" + std::to_string(i & 1) +
         "'/><a:t>" + words + " " + std::to_string(i) + "</a:t></a:r></a:p>";
  }
  return s + "</p:txBody></p:sp>";
}

// The deck, written once to a temporary file.
const std::string& DeckPath() {
  // The deck is written on the first call, so callers ask for the path before their timing loop.
  // ReadPartsAlone repeats the part names and the count of 100 used here and has to change with
  // them.
  static const std::string path = [] {
    const std::string png = KrReadFile(KrCorpusDir() + "/images/basn2c08.png");
    DocxTestEntries e;
    e.push_back({"[Content_Types].xml",
                 "<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
                 "<Default Extension='xml' ContentType='application/xml'/>"
                 "<Default Extension='png' ContentType='image/png'/></Types>"});
    e.push_back({"_rels/.rels", rels(rel("rId1", "officeDocument", "ppt/presentation.xml"))});
    // rId1 is taken by the master, so slide i gets rId(i + 1): slide 1 is rId2 and slide 100 is
    // rId101. The list of ids and the relationships must agree on this.
    std::string ids, presRels = rel("rId1", "slideMaster", "slideMasters/slideMaster1.xml");
    for (int i = 1; i <= 100; ++i) {
      const std::string n = std::to_string(i);
      // Slide ids start at 256, the lowest value the format allows, and run to 355 here.
      ids += "<p:sldId id='" + std::to_string(255 + i) + "' r:id='rId" + std::to_string(i + 1) + "'/>";
      presRels += rel("rId" + std::to_string(i + 1), "slide", "slides/slide" + n + ".xml");
      std::string slide = std::string("<p:sld") + kNs + "><p:cSld><p:spTree>" + textShape(2, 1, "Title of slide " + n) +
                          textShape(3, 8, "Body text of the slide that wraps across the box") +
                          "<p:pic><p:nvPicPr><p:cNvPr id='4' name='p'/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
                          "<p:blipFill><a:blip r:embed='rId2'/></p:blipFill><p:spPr><a:xfrm><a:off x='6000000' y='4000000'/>"
                          "<a:ext cx='2000000' cy='2000000'/></a:xfrm><a:prstGeom prst='rect'/></p:spPr></p:pic>"
                          "</p:spTree></p:cSld></p:sld>";
      e.push_back({"ppt/slides/slide" + n + ".xml", slide});
      // The picture in the slide's XML asks for rId2, so the image must keep that id in this list.
      e.push_back({"ppt/slides/_rels/slide" + n + ".xml.rels",
                   rels(rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
                        rel("rId2", "image", "../media/image" + n + ".png"))});
      // Each slide has its own copy of the image as a separate part, so loading the deck reads 100
      // media parts and not one shared part.
      e.push_back({"ppt/media/image" + n + ".png", png});
    }
    // Written after the loop because ids and presRels are complete only then.
    e.push_back({"ppt/presentation.xml", std::string("<p:presentation") + kNs +
                                             "><p:sldMasterIdLst><p:sldMasterId id='2147483648' r:id='rId1'/>"
                                             "</p:sldMasterIdLst><p:sldIdLst>" + ids +
                                             "</p:sldIdLst><p:sldSz cx='9144000' cy='6858000'/></p:presentation>"});
    e.push_back({"ppt/_rels/presentation.xml.rels", rels(presRels)});
    e.push_back({"ppt/slideLayouts/slideLayout1.xml",
                 std::string("<p:sldLayout") + kNs + "><p:cSld><p:spTree/></p:cSld></p:sldLayout>"});
    e.push_back({"ppt/slideLayouts/_rels/slideLayout1.xml.rels",
                 rels(rel("rId1", "slideMaster", "../slideMasters/slideMaster1.xml"))});
    e.push_back({"ppt/slideMasters/slideMaster1.xml",
                 std::string("<p:sldMaster") + kNs +
                     "><p:cSld><p:spTree/></p:cSld><p:clrMap bg1='lt1' tx1='dk1' bg2='lt2' tx2='dk2'/></p:sldMaster>"});
    const std::string bytes = DocxStoredZip(e);
    // The process id keeps two runs at the same time from writing to one file.
    std::string out = "/tmp/kr-pptx-bench-" + std::to_string(getpid()) + ".pptx";
    FILE* f = std::fopen(out.c_str(), "wb");
    // If the file can't be created, the path is still returned, and the benchmarks then report
    // that the open failed.
    if (f != nullptr) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    std::atexit([] { std::remove(DeckPath().c_str()); });
    return out;
  }();
  return path;
}

// A started engine with an environment and a document.
struct Engine {
  KrInspectEngine engine;
  KwpEnvState* env = new KwpEnvState();
  KwpDoc* doc;
  // The environment is hooked into the context before the document is made, and the destructor
  // undoes this in reverse.
  Engine() {
    KrGetContext()->m_nCurScreenWidth = 800;
    KrGetContext()->m_nCurScreenHeight = 600;
    KrGetContext()->m_pEnvState = env;
    doc = new KwpDoc();
    // openFile is handed just a path and numbers, no reader, so this has to come before the first
    // deck is opened.
    PptInstallReader();
  }
  ~Engine() {
    delete doc;
    KrGetContext()->m_pEnvState = nullptr;
    delete env;
  }
};

// On Linux ru_maxrss is in KiB. The mark belongs to the process and doesn't fall, so it includes
// whatever ran before.
double PeakRssMiB() {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// Divides bytes by 1,048,576 and gives 0 when there is no heap.
double HeapInUseMiB() {
  const KrHeap* h = KrGetContext()->m_pHeap;
  return h != nullptr ? h->inUse / 1048576.0 : 0.0;
}

// Stores nothing and answers 1 to each start element, so one instance can serve the parts one
// after another.
class NoOp : public XmlHandler {
 public:
  int32_t CallbackStartElement(XmlCallbackFrame*) override { return 1; }
};

// The package and XML layers alone: every part the deck's pages need
// inflated and parsed with a handler that keeps nothing.
bool ReadPartsAlone(const std::string& path) {
  // The handler outlives the reads below, which matters because the binding holds just its
  // address.
  NoOp handler;
  OoxmlPackage package;
  if (!package.open(KrString(path.c_str()))) return false;
  XmlHandlerBinding binding = {&handler, 0, 0};
  package.readPart("ppt/presentation.xml", binding, false);
  package.readPart("ppt/slideLayouts/slideLayout1.xml", binding, false);
  package.readPart("ppt/slideMasters/slideMaster1.xml", binding, false);
  for (int i = 1; i <= 100; ++i) {
    package.readPart(("ppt/slides/slide" + std::to_string(i) + ".xml").c_str(), binding, false);
    uint32_t size = 0;
    // The image bytes are fetched but not decoded. The buffer belongs to the caller, so it is
    // freed at once to keep the heap from growing over 100 images.
    KrFree(package.loadPart(("ppt/media/image" + std::to_string(i) + ".png").c_str(), &size));
  }
  return true;
}

// The path is fetched ahead of the loop, so building and writing the deck is not timed.
void BM_PptxPartsFloor(benchmark::State& state) {
  Engine e;
  const std::string& path = DeckPath();
  for (auto _ : state) {
    if (!ReadPartsAlone(path)) state.SkipWithError("open failed");
  }
}
BENCHMARK(BM_PptxPartsFloor)->Unit(benchmark::kMillisecond)->UseRealTime();


// Measures the floor once, then opens the deck until the wanted number of pages exists. The loads
// are clocked by hand so they can be set against that floor within the same run.
void openDeck(benchmark::State& state, int32_t pages) {
  using Clock = std::chrono::steady_clock;
  Engine e;
  const std::string& path = DeckPath();
  const auto f0 = Clock::now();
  // Reads the whole deck whatever pages is, so the ratio for the first slide alone can come out
  // below 1.
  ReadPartsAlone(path);
  const double floor = std::chrono::duration<double>(Clock::now() - f0).count();
  double loads = 0.0;
  int64_t runs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // SkipWithError marks the run but doesn't leave the body, so the lines below still run after a
    // failed open.
    if (e.doc->openFile(nullptr, path.c_str(), 7, pages) != 1) state.SkipWithError("open failed");
    // openFile may return with fewer pages than asked. The loop then requests the next one, count
    // + 1, until the document is complete or has enough; any result other than 1 ends it, so a
    // page that can't be loaded doesn't keep it spinning.
    while (!e.doc->isLoaded() && e.doc->getPageCount() < pages) {
      if (e.doc->continueLoading(e.doc->getPageCount() + 1) != 1) break;
    }
    loads += std::chrono::duration<double>(Clock::now() - t0).count();
    ++runs;
  }
  // The document from the last pass is still open here, so the heap figure includes its pages.
  state.counters["pages"] = e.doc->getPageCount();
  state.counters["heap_in_use_MiB"] = HeapInUseMiB();
  state.counters["peak_rss_MiB"] = PeakRssMiB();
  // Against the whole deck's parts read by the package and XML layers alone.
  if (runs > 0 && floor > 0) state.counters["x_floor"] = loads / runs / floor;
}

void BM_PptxFirstSlide(benchmark::State& state) { openDeck(state, 1); }
BENCHMARK(BM_PptxFirstSlide)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PptxAllSlides(benchmark::State& state) { openDeck(state, 100); }
BENCHMARK(BM_PptxAllSlides)->Unit(benchmark::kMillisecond)->UseRealTime();

// One text-heavy slide: its record read and its page built.
void BM_PptxTextSlideConversion(benchmark::State& state) {
  Engine e;
  // Opened once outside the loop, so the figure leaves out opening the package and covers the
  // slide's record and its page.
  PptxLoader reader;
  if (reader.open(DeckPath().c_str()) != 1) {
    state.SkipWithError("open failed");
    return;
  }
  for (auto _ : state) {
    // Clearing and starting a new document gives each pass a fresh first page, so content doesn't
    // pile up on it. Both calls are part of the timed work.
    e.doc->clear(true);
    e.doc->newDocument(nullptr, kKwpDocPptx, 7);
    // The same slide is read again in each pass, so the passes do equal work.
    auto record = reader.loadSlide(7, nullptr, nullptr);
    PresentationLoader::buildPage(e.doc, *record, e.doc->m_pages.getAt(1), &e.doc->m_floatFrames, nullptr);
  }
}
BENCHMARK(BM_PptxTextSlideConversion)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
