// Pivot cache records read with the workbook: a workbook whose one cache
// holds 200,000 records of five values (two shared-item indexes, a number,
// a text and a boolean), opened and read from memory; the floor parses the
// same records part with expat and empty handlers. Records per second are
// reported as counters.
//
//   bench_pivot_cache_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <expat.h>

#include <memory>
#include <string>

#include "bench/KrBenchEngine.h"
#include "common/context/KrEngineContext.h"
#include "sheet/import/XlsxPivotCaches.h"
#include "tests/sheet/XlsxFixture.h"

namespace {

KrBenchEngine& Engine() { return KrBenchEngine::get(int64_t{1} << 30); }

// The number of records. The definition's range A1:E200001 is spelled out by hand as this plus a
// header row, so the two must change together.
constexpr int32_t kRecords = 200000;
constexpr const char* kNs = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

// Both benchmarks use this one string, so the expat floor parses the very bytes packed into the
// workbook. Record 8, for example, has the indexes 1 and 2, the number 8.25, the text "item 8" and
// the boolean 0.
const std::string& RecordsPart() {
  static const std::string part = [] {
    std::string s = std::string("<pivotCacheRecords ") + kNs + " count=\"" + std::to_string(kRecords) + "\">";
    for (int32_t i = 0; i < kRecords; ++i) {
      s += "<r><x v=\"" + std::to_string(i % 7) + "\"/><x v=\"" + std::to_string(i % 3) + "\"/><n v=\"" +
           std::to_string(i) + ".25\"/><s v=\"item " + std::to_string(i % 100) + "\"/><b v=\"" +
           std::to_string(i & 1) + "\"/></r>";
    }
    return s + "</pivotCacheRecords>";
  }();
  return part;
}

// Builds the package once. The reader gets to the records by a chain of ids: cache 1 in the
// workbook names rP, rP leads to the definition, and the definition's rId1 leads to the records
// part. A broken link anywhere would leave the records unread.
const std::string& Package() {
  static const std::string bytes = [] {
    XlsxFixture f;
    f.afterSheets = "<pivotCaches><pivotCache cacheId=\"1\" r:id=\"rP\"/></pivotCaches>";
    f.workbookRels = std::string("<Relationship Id=\"rP\" Type=\"") + kRel +
                     "pivotCacheDefinition\" Target=\"pivotCache/pivotCacheDefinition1.xml\"/>";
    std::string fields;
    // Seven shared items per field cover the indexes the records use, at most 6 for A and 2 for B.
    for (const char* name : {"A", "B"}) {
      fields += std::string("<cacheField name=\"") + name + "\"><sharedItems>";
      for (int i = 0; i < 7; ++i) fields += "<s v=\"" + std::string(name) + std::to_string(i) + "\"/>";
      fields += "</sharedItems></cacheField>";
    }
    // These three have no shared items, because their values stand in the records themselves. With
    // A and B they make the count of 5 and match the order of values in a record.
    fields += "<cacheField name=\"N\"/><cacheField name=\"S\"/><cacheField name=\"B\"/>";
    f.parts.push_back({"xl/pivotCache/pivotCacheDefinition1.xml",
                       std::string("<pivotCacheDefinition ") + kNs +
                           " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                           "r:id=\"rId1\"><cacheSource type=\"worksheet\"><worksheetSource ref=\"A1:E200001\" "
                           "sheet=\"Data\"/></cacheSource><cacheFields count=\"5\">" +
                           fields + "</cacheFields></pivotCacheDefinition>"});
    f.parts.push_back({"xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels",
                       std::string("<Relationships><Relationship Id=\"rId1\" Type=\"") + kRel +
                           "pivotCacheRecords\" Target=\"pivotCacheRecords1.xml\"/></Relationships>"});
    f.parts.push_back({"xl/pivotCache/pivotCacheRecords1.xml", RecordsPart()});
    return f.build();
  }();
  return bytes;
}

void BM_PivotCacheRead(benchmark::State& state) {
  Engine();
  const std::string& bytes = Package();
  int64_t records = 0;
  for (auto _ : state) {
    // Created inside the loop, so the timing covers opening, reading and releasing the workbook.
    OpenBook book;
    // ReadWorkbook is reached only when the open succeeded.
    if (!book.open(bytes) || book.book->ReadWorkbook() != 1) {
      state.SkipWithError("the workbook did not open");
      return;
    }
    // Counts what was really loaded, so a partial read would show up as a lower rate instead of
    // passing as full speed.
    records += book.book->pivotCaches().getAt(0)->recordCount();
  }
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PivotCacheRead)->Unit(benchmark::kMillisecond);

// Empty on purpose: with handlers set, expat still has to split out names and attributes for each
// element, which is the cost the floor should contain.
void XMLCALL Start(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL End(void*, const XML_Char*) {}

void BM_ExpatFloor(benchmark::State& state) {
  const std::string& part = RecordsPart();
  for (auto _ : state) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(parser, Start, End);
    // The part goes in as one final buffer, so an unclosed element also counts as an error.
    if (XML_Parse(parser, part.data(), static_cast<int>(part.size()), XML_TRUE) != XML_STATUS_OK)
      state.SkipWithError("expat refused the part");
    XML_ParserFree(parser);
  }
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(kRecords) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExpatFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
