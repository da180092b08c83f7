// Layout of a generated 200-page document with a footnote and a numbered
// list item on every page, against the same text without notes and lists
// (argument 0). The measurer is the fixed-cell stand-in, so the figures
// are those of the typesetter and the note placement, not of fonts.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>

#include "bench/KrBenchEngine.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/styles/KwpNumberingList.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/layout/KwpCharMeasurer.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/layout/KwpNotes.h"

namespace {

constexpr int32_t kPages = 200;
constexpr int32_t kLinesPerPage = 68;  // one-line paragraphs: a page of the plain text

double PeakMiB() {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

KwpLine* paragraph(KwpLinkedText* text, const char* ascii, uint16_t prop, uint16_t para) {
  int32_t n = 0;
  while (ascii[n] != 0) ++n;
  KwpLine* line = new KwpLine();
  KwpItemList* cells = new KwpItemList(n + 1);
  for (int32_t i = 0; i <= n; ++i) {
    cells->cellAt(i)->propIndex = prop;
    cells->cellAt(i)->code = i < n ? static_cast<uint8_t>(ascii[i]) : 10;
  }
  line->setCells(cells);
  line->setFlag(kKwpLineParaPos, 3);
  line->m_nParaIndex = para;
  text->append(line);
  return line;
}

// The body text; with `rich` every page gets a list item (a label cell
// run "n." and a tab, the line numbered) and a footnote reference.
void build(KwpDoc* doc, KwpFrame* body, bool rich) {
  KwpParaProps p;
  p.lineRule = 0;
  p.lineValue = 0;
  uint16_t para = static_cast<uint16_t>(doc->m_paraProps.findOrAdd(p));
  KwpCharProps c;
  c.kind = kKwpCharMark;
  c.kindFlags = KwpNotes::kFootnoteRef;
  uint16_t ref = doc->m_charProps.findOrAdd(c);
  c.kindFlags = KwpNotes::kFootnoteMark;
  uint16_t mark = doc->m_charProps.findOrAdd(c);
  KwpNumbering list;
  list.initBuiltin(KrString("Times New Roman"), 11);
  int32_t numberingId = doc->m_numbering.findOrAdd(list) + 1;
  KwpLinkedText* text = body->linkedText();
  for (int32_t page = 0; page < kPages; ++page) {
    for (int32_t i = 0; i < kLinesPerPage; ++i) {
      KwpLine* l = paragraph(text, "The quick brown fox jumps over the lazy dog again.", 0, para);
      if (!rich || i != 20) continue;
      // "n." and a tab as label cells in front of the text.
      uint16_t label[16];
      int32_t counters[9] = {page + 1};
      int32_t n = list.buildLabel(doc, label, 16, 0, counters, true, true);
      for (int32_t k = 0; k < n && k < l->getCount(); ++k) {
        l->getAt(k)->code = label[k];
        l->getAt(k)->setFlags(8);
      }
      l->getAt(n)->code = 9;
      l->m_nNumberingId = numberingId;
      KwpChar* r = l->getAt(30);
      r->propIndex = ref;
      r->code = 0;
      KwpLinkedText note;
      KwpLine* first = paragraph(&note, "?A footnote of one line.", 0, para);
      first->getAt(0)->propIndex = mark;
      first->m_nGroupRef = 1;
      r->code = static_cast<uint16_t>(KwpNotes::insertFootnote(l, 30, &note));
    }
  }
}

void BM_Layout200Pages(benchmark::State& state) {
  const bool rich = state.range(0) != 0;
  KrBenchHeap heap;
  KrEngineContext* context = KrGetContext();
  context->m_nCurScreenWidth = 800;
  context->m_nCurScreenHeight = 600;
  KwpEnvState* env = new KwpEnvState();
  context->m_pEnvState = env;
  KwpCellMeasurer measurer;
  KwpCharMeasurer::select(&measurer);
  int32_t pages = 0;
  double docMiB = 0;
  for (auto _ : state) {
    state.PauseTiming();
    KwpDoc* doc = new KwpDoc();
    KwpLayoutDocState::reset(doc);
    KwpLayoutEnv::resetCurrent();
    KwpPage* page = doc->getPageAt(1);
    KwpFrame* body = new KwpFrame();
    body->m_nType = kKwpFrameBody;
    body->setContent(body->createContent(kKwpFrameBody));
    body->setId(doc->issueFrameId(), 0);
    body->m_rect = KrRect(1440, 1701, 10466, 15398);
    page->bodyRing()->insertByOrder(body, kKwpOrderAppend);
    body->setPage(page, 0);
    build(doc, body, rich);
    state.ResumeTiming();
    KwpLayout::layoutText(doc, body->linkedText()->first(), nullptr, false, 0, false, false);
    state.PauseTiming();
    pages = doc->getPageCount();
    docMiB = context->m_pHeap->inUse / 1048576.0;
    KwpLayoutDocState::forget(doc);
    delete doc;
    state.ResumeTiming();
  }
  KwpCharMeasurer::select(nullptr);
  context->m_pEnvState = nullptr;
  delete env;
  state.counters["pages"] = pages;
  state.counters["doc_MiB"] = docMiB;
  state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_Layout200Pages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
