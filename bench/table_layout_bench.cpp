// Tables through layout: paginating a generated table of 8 columns (its
// rows cut over pages into a chain of parts) against the same cell texts
// laid out as one paragraph each, and the relayout and refit of one edited
// cell of such a table, which must not grow with the row count.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/KrBenchEngine.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/layout/KwpCharMeasurer.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpRelayout.h"

namespace {

constexpr int32_t kColumns = 8;
constexpr int32_t kRowHeight = 400;
constexpr int32_t kCellWidth = 1100;

KwpLine* textLine(const std::string& text, uint16_t prop, bool mark) {
  KwpLine* line = new KwpLine();
  int32_t n = static_cast<int32_t>(text.size()) + (mark ? 1 : 0);
  KwpItemList* cells = new KwpItemList(n);
  for (int32_t i = 0; i < n; ++i) {
    cells->cellAt(i)->propIndex = prop;
    cells->cellAt(i)->code = i < static_cast<int32_t>(text.size()) ? text[i] : 10;
  }
  line->setCells(cells);
  line->setFlag(kKwpLineParaPos, 3);
  KwpLineState::setPending(line, true);
  line->m_nTop = kKwpLineUnplaced;
  return line;
}

// A document of one page with its body column, on the process's engine.
class Doc {
 public:
  Doc() {
    KrBenchEngine& e = KrBenchEngine::get(int64_t{512} << 20);
    e.context.m_nCurScreenWidth = 800;
    e.context.m_nCurScreenHeight = 600;
    m_env = new KwpEnvState();
    e.context.m_pEnvState = m_env;
    m_doc = new KwpDoc();
    KwpLayoutDocState::reset(m_doc);
    KwpLayoutEnv::resetCurrent();
    KwpCharMeasurer::select(&m_measurer);
    KwpPage* page = m_doc->getPageAt(1);
    m_body = new KwpFrame();
    m_body->m_nType = kKwpFrameBody;
    m_body->setContent(m_body->createContent(kKwpFrameBody));
    m_body->setId(m_doc->issueFrameId(), 0);
    m_body->m_rect = KrRect(1440, 1701, 10466, 15398);
    page->bodyRing()->insertByOrder(m_body, kKwpOrderAppend);
    m_body->setPage(page, 0);
    KwpCharProps p;
    p.size = p.altSize = 200;
    m_text = static_cast<uint16_t>(m_doc->m_charProps.findOrAdd(p));
    p.kind = kKwpCharObject;
    m_anchor = static_cast<uint16_t>(m_doc->m_charProps.findOrAdd(p));
  }
  ~Doc() {
    KwpCharMeasurer::select(nullptr);
    KwpLayoutDocState::forget(m_doc);
    delete m_doc;
    KrBenchEngine::get(0).context.m_pEnvState = nullptr;
    delete m_env;
  }

  static std::string cellText(int32_t r, int32_t c) {
    return "row " + std::to_string(r) + " col " + std::to_string(c);
  }

  void addParagraphs(int32_t rows) {
    for (int32_t r = 0; r < rows; ++r) {
      for (int32_t c = 0; c < kColumns; ++c)
        m_body->linkedText()->append(textLine(cellText(r, c), m_text, true));
    }
  }

  // An inline table of `rows` rows; each cell's text is one laid-out line.
  KwpFrame* addTable(int32_t rows) {
    KwpFrame* f = m_doc->createFrame(kKwpFrameTable);
    f->setContent(f->createContent(kKwpFrameTable));
    f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x01);
    f->m_rect = KrRect(1440, 0, 1440 + kColumns * kCellWidth, rows * kRowHeight);
    m_doc->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    f->setPage(m_doc->getPageAt(1), 0);
    KwpTable* t = f->table();
    KwpRow* last = nullptr;
    for (int32_t r = 0; r < rows; ++r) {
      KwpRow* row = new KwpRow(t, kColumns);
      for (int32_t c = 0; c < kColumns; ++c) {
        KrRect rect(1440 + c * kCellWidth, r * kRowHeight, 1440 + (c + 1) * kCellWidth,
                    (r + 1) * kRowHeight);
        KwpFrame* cf = row->getCellAt(c)->createFrame(m_doc, m_doc->getPageAt(1), &rect);
        cf->linkedText()->append(textLine(cellText(r, c), m_text, true));
      }
      if (last == nullptr) {
        t->setFirstRow(row);
      } else {
        last->insertAfter(row);
      }
      last = row;
    }
    KwpLine* anchor = new KwpLine();
    KwpItemList* cells = new KwpItemList(2);
    cells->cellAt(0)->propIndex = m_anchor;
    cells->cellAt(0)->code = static_cast<uint16_t>(f->m_nId);
    cells->cellAt(1)->propIndex = m_text;
    cells->cellAt(1)->code = 10;
    anchor->setCells(cells);
    anchor->setFlag(kKwpLineParaPos, 3);
    anchor->setFlag(kKwpLineHasObjects, 1);
    KwpLineState::setPending(anchor, true);
    anchor->m_nTop = kKwpLineUnplaced;
    m_body->linkedText()->append(anchor);
    return f;
  }

  void layout(KwpFrame* frame) {
    KwpLayout::layoutText(m_doc, frame->linkedText()->first(), nullptr, false, 0, false, false);
  }

  KwpDoc* m_doc = nullptr;
  KwpEnvState* m_env = nullptr;
  KwpFrame* m_body = nullptr;
  uint16_t m_text = 0, m_anchor = 0;
  KwpCellMeasurer m_measurer;
};

// Lays out the body of a fresh document filled by `fill`, timing the layout
// only.
template <typename Fill>
void timeLayout(benchmark::State& state, Fill fill) {
  const int32_t rows = static_cast<int32_t>(state.range(0));
  int32_t pages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      Doc d;
      fill(d, rows);
      state.ResumeTiming();
      d.layout(d.m_body);
      state.PauseTiming();
      pages = d.m_doc->getPageCount();
    }
    state.ResumeTiming();
  }
  state.counters["pages"] = pages;
}

void BM_TableLayout(benchmark::State& state) {
  timeLayout(state, [](Doc& d, int32_t rows) { d.addTable(rows); });
}
BENCHMARK(BM_TableLayout)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_SameTextAsParagraphs(benchmark::State& state) {
  timeLayout(state, [](Doc& d, int32_t rows) { d.addParagraphs(rows); });
}
BENCHMARK(BM_SameTextAsParagraphs)->Arg(2000)->Unit(benchmark::kMillisecond);

// One cell in the middle row is edited: its text is laid out again and the
// cell refitted with its row (the edit's relayout path).
void BM_EditedCellRefit(benchmark::State& state) {
  const int32_t rows = static_cast<int32_t>(state.range(0));
  Doc d;
  KwpFrame* table = d.addTable(rows);
  d.layout(d.m_body);
  KwpTable* part = table->table();
  int32_t index = rows / 2;
  while (part != nullptr && index >= part->getRowCount()) {
    index -= part->getRowCount();
    part = part->m_pNextPart;
  }
  KwpRow* row = part != nullptr ? part->getRowAt(index) : nullptr;
  KwpFrame* cell = row != nullptr ? row->getCellAt(3)->m_pFrame : nullptr;
  if (cell == nullptr) {
    state.SkipWithError("no cell");
    return;
  }
  KwpLine* line = cell->linkedText()->first();
  // The first refit gives the row the height of its text (and lays the
  // table out again from its anchor); the timed ones find it fitting.
  KwpLineState::setPending(line, true);
  KwpLayout::relayoutEdit(d.m_doc, line, line, 0, 0, 0);
  for (auto _ : state) {
    KwpLineState::setPending(line, true);
    KwpLayout::relayoutEdit(d.m_doc, line, line, 0, 0, 0);
  }
}
BENCHMARK(BM_EditedCellRefit)->Arg(200)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

// A table row command (its undo step and the layout that follows) run with
// the caret `at` rows from the start or from the end of a table of `rows`
// rows broken over pages; `command` answers whether it was done.
template <typename Command>
void RowCommand(benchmark::State& state, const char* counter, Command command) {
  const int32_t rows = static_cast<int32_t>(state.range(0));
  const bool nearEnd = state.range(1) != 0;
  Doc d;
  KwpFrame* table = d.addTable(rows);
  d.layout(d.m_body);
  KwpTableSelection& sel = d.m_doc->m_tableSel;
  sel.setView(&d.m_doc->m_view);
  int32_t done = 0;
  for (auto _ : state) {
    state.PauseTiming();
    KwpTable* first = table->table() != nullptr ? table->table()->firstPart() : nullptr;
    const int32_t total = first != nullptr ? KwpTableSelection::totalRowCount(first) : 0;
    KwpRow* row = first != nullptr ? KwpTableSelection::rowAt(first, nearEnd ? total - 10 : 10) : nullptr;
    if (row == nullptr || row->m_pFirstCell == nullptr) {
      state.SkipWithError("no row");
      return;
    }
    sel.selectTable(row->m_pTable);
    sel.putCaretInCell(row->m_pFirstCell);
    state.ResumeTiming();
    done += command(sel) ? 1 : 0;
  }
  state.counters[counter] = done;
  state.counters["pages"] = d.m_doc->getPageCount();
}

// A row inserted below the caret's row. The time must not grow with the
// rows before the insertion point.
void BM_RowInsert(benchmark::State& state) {
  RowCommand(state, "inserted", [](KwpTableSelection& sel) { return sel.insertRowsOrColumns(3, 1); });
}
BENCHMARK(BM_RowInsert)
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Args({8000, 0})
    ->Args({8000, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The caret's row deleted: the rows before it are not laid out again.
void BM_RowDelete(benchmark::State& state) {
  RowCommand(state, "deleted", [](KwpTableSelection& sel) { return sel.deleteRowsOrColumns(0); });
}
BENCHMARK(BM_RowDelete)
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Args({8000, 0})
    ->Args({8000, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
