// Saving documents as web archives: a generated page of about 100 pages of
// paragraphs and a page with a 1,000-row table are opened through the HTML
// reader and written as .mht; the time and the output rate in MB/s stand
// against the same run's floor, the document's plain text written as UTF-8.
// Then the time to the first page of a 200-row table page next to a page of
// paragraphs of the same size. The measurer is the fixed-cell stand-in, so
// layout figures do not depend on fonts.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/KrBenchEngine.h"
#include "common/context/KrEngineContext.h"
#include "html/HtmlElement.h"
#include "html/HtmlExport.h"
#include "html/HtmlSource.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/layout/KwpCharMeasurer.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLayoutEnv.h"

namespace {

class Engine {
 public:
  Engine() : m_heap(int64_t{1} << 30) {
    KrEngineContext* context = KrGetContext();
    context->m_nCurScreenWidth = 800;
    context->m_nCurScreenHeight = 600;
    m_env = new KwpEnvState();
    context->m_pEnvState = m_env;
    KwpCharMeasurer::select(&m_measurer);
    HtmlInstallReader();
  }
  ~Engine() {
    KwpCharMeasurer::select(nullptr);
    KrGetContext()->m_pEnvState = nullptr;
    delete m_env;
  }

 private:
  KrBenchHeap m_heap;
  KwpEnvState* m_env;
  KwpCellMeasurer m_measurer;
};

std::string Paragraphs(int count) {
  std::string page = "<html><body>";
  for (int i = 0; i < count; ++i) {
    page += "<p>Paragraph " + std::to_string(i) +
            " of the generated document, with <b>bold</b> and <i>italic</i> runs &amp; an entity, long "
            "enough to wrap over a second line of the page.</p>";
  }
  return page + "</body></html>";
}

std::string Table(int rows) {
  std::string page = "<html><body><table border=1>";
  for (int r = 0; r < rows; ++r) {
    page += "<tr><td>row " + std::to_string(r) + "</td><td>second cell</td><td bgcolor=#eeeeee>third</td>"
            "<td>a fourth cell with more words</td></tr>";
  }
  return page + "</table></body></html>";
}

std::string WritePage(const std::string& name, const std::string& page) {
  const std::string path = "/tmp/html-export-bench-" + std::to_string(getpid()) + "-" + name + ".htm";
  std::ofstream(path, std::ios::binary) << page;
  return path;
}

KwpDoc* OpenWhole(const std::string& path) {
  KwpDoc* doc = new KwpDoc();
  KwpLayoutDocState::reset(doc);
  KwpLayoutEnv::resetCurrent();
  if (doc->openFile(nullptr, path.c_str(), 7, 1) != 1) {
    delete doc;
    return nullptr;
  }
  for (int i = 0; i < 10000 && !doc->isLoaded(); ++i) doc->continueLoading(doc->getPageCount() + 1);
  return doc;
}

void Close(KwpDoc* doc) {
  KwpLayoutDocState::forget(doc);
  delete doc;
}

// The floor: the body's text as UTF-8 into a file.
size_t PlainText(KwpDoc* doc, const std::string& target) {
  std::u16string text;
  for (KwpLine* l = doc->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const uint16_t c = l->getAt(i)->code;
      text.push_back(c == 10 ? u'\n' : static_cast<char16_t>(c));
    }
  }
  // Table cells hold their text in frames of their own.
  for (KwpFrame* f = doc->m_floatFrames.first(); f != nullptr; f = doc->m_floatFrames.next(f)) {
    if (f->m_nType != kKwpFrameTable || f->table() == nullptr) continue;
    for (KwpRow* r = f->table()->getRowAt(0); r != nullptr; r = r->next()) {
      for (int32_t i = 0; i < r->getCellCount(); ++i) {
        KwpCell* c = r->getCellAt(i);
        KwpLinkedText* t = c != nullptr && c->m_pFrame != nullptr ? c->m_pFrame->linkedText() : nullptr;
        for (KwpLine* l = t != nullptr ? t->first() : nullptr; l != nullptr; l = t->nextInList(l)) {
          for (int32_t k = 0; k < l->getCount(); ++k) {
            const uint16_t code = l->getAt(k)->code;
            text.push_back(code == 10 ? u'\n' : static_cast<char16_t>(code));
          }
        }
      }
    }
  }
  const std::string bytes = HtmlToUtf8(text);
  FILE* f = std::fopen(target.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return bytes.size();
}

// Argument 0: the 100-page document; 1: the 1,000-row table. Argument 1:
// 0 the archive, 1 the plain-text floor.
void BM_HtmlExport(benchmark::State& state) {
  Engine engine;
  const std::string path = state.range(0) == 0 ? WritePage("paragraphs", Paragraphs(1700))
                                                : WritePage("table", Table(1000));
  KwpDoc* doc = OpenWhole(path);
  if (doc == nullptr) {
    state.SkipWithError("the page did not open");
    return;
  }
  const std::string target = path + ".out";
  size_t bytes = 0;
  for (auto _ : state) {
    if (state.range(1) == 0) {
      if (HtmlExporter::exportToTempFile(target.c_str(), doc, nullptr) != 1) {
        state.SkipWithError("the save failed");
        break;
      }
      FILE* f = std::fopen(target.c_str(), "rb");
      if (f != nullptr) {
        std::fseek(f, 0, SEEK_END);
        bytes = static_cast<size_t>(std::ftell(f));
        std::fclose(f);
      }
    } else {
      bytes = PlainText(doc, target);
    }
  }
  state.counters["pages"] = doc->getPageCount();
  state.counters["out_MB"] = bytes / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  Close(doc);
  std::remove(target.c_str());
  std::remove(path.c_str());
}
BENCHMARK(BM_HtmlExport)
    ->ArgNames({"table", "floor"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The first page of a 200-row table page (argument 1) and of a page of
// paragraphs of the same size (argument 0).
void BM_HtmlFirstPage(benchmark::State& state) {
  Engine engine;
  const std::string table = Table(200);
  std::string paragraphs = "<html><body>";
  for (int i = 0; paragraphs.size() < table.size(); ++i) {
    paragraphs += "<p>row " + std::to_string(i) + " second cell third a fourth cell with more words</p>";
  }
  paragraphs += "</body></html>";
  const std::string path = WritePage(state.range(0) ? "first-table" : "first-paragraphs",
                                     state.range(0) ? table : paragraphs);
  for (auto _ : state) {
    KwpDoc* doc = new KwpDoc();
    KwpLayoutDocState::reset(doc);
    KwpLayoutEnv::resetCurrent();
    if (doc->openFile(nullptr, path.c_str(), 7, 1) != 1) state.SkipWithError("the page did not open");
    state.PauseTiming();
    Close(doc);
    state.ResumeTiming();
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_HtmlFirstPage)->ArgName("table")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
