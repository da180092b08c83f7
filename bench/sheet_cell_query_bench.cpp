// The host's cell query (KrGetCellInfo) over workbooks of 10,000 and
// 100,000 cells (500 and 5,000 rows x 20 columns of numbers and texts),
// the cursor on each cell
// in turn, against a direct read of the same cells from the sheet model
// (the cell record, its format and kind, its row's height and its
// column's width).
// The figures: queries and direct reads per second, and their ratio. The
// cursor moves between queries are not timed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "common/context/KrEngineContext.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "storage/KrDecryptContext.h"
#include "tests/sheet/SheetEngineHeap.h"
#include "tests/sheet/XlsxFixture.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/services/KrSheetQueries.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/screen/zoom/ViewerZoom.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kColumns = 20;

std::string SheetData(int32_t kRows) {
  std::string xml = "<sheetData>";
  // Room for 40 characters a cell: texts take up to 48 and numbers about 20, but only 4 of the 20
  // columns hold texts, so the string need not grow.
  xml.reserve(static_cast<size_t>(kRows) * kColumns * 40);
  for (int32_t r = 1; r <= kRows; ++r) {
    xml += "<row r=\"" + std::to_string(r) + "\">";
    for (int32_t c = 0; c < kColumns; ++c) {
      // Columns 0, 5, 10 and 15 hold texts, the other 16 numbers. Row 1 starts with "item 20" (1 *
      // 20 + 0), followed by 38.1 from (31 + 7) % 10000 and column 1.
      if (c % 5 == 0) {
        xml += "<c t=\"inlineStr\"><is><t>item " + std::to_string(r * kColumns + c) + "</t></is></c>";
      } else {
        xml += "<c><v>" + std::to_string((r * 31 + c * 7) % 10000) + "." + std::to_string(c) + "</v></c>";
      }
    }
    xml += "</row>";
  }
  return xml + "</sheetData>";
}

// An engine heap, a viewer document on the workbook, as the host has it
// open.
class OpenWorkbook {
 public:
  // Puts the screen size and the view into the engine context before loading. A failed load or
  // render does not throw: it leaves ok_ false, which the caller has to check.
  explicit OpenWorkbook(int32_t rows) {
    KrEngineContext* ctx = KrGetContext();
    ctx->m_status.nStatus = 1;
    ctx->m_nScreenWidth = ctx->m_nCurScreenWidth = 1080;
    ctx->m_nScreenHeight = ctx->m_nCurScreenHeight = 1920;
    view_ = std::make_unique<KrDocView>();
    view_->m_nResX = view_->m_nResY = 96;
    view_->m_nZoom = 10000;
    ctx->m_pDocument = view_.get();
    XlsxFixture f;
    f.sheets = {SheetData(rows)};
    path_ = "/tmp/bench-cell-query-" + std::to_string(getpid()) + ".xlsx";
    const std::string bytes = f.build();
    // The stream is a temporary, closed at the end of this statement, so the whole workbook is on
    // disk before the next line loads it.
    std::ofstream(path_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ok_ = ViewerLoadSheetDocument(view_.get(), path_.c_str()) == 1;
    int32_t page = 1;
    ok_ = ok_ && ViewerRenderSheetPage(view_.get(), &page) != nullptr;
    view_->m_nViewKind = 2;
    view_->m_nDocumentClass = 2;
    view_->m_bLoaded = 1;
  }
  // The sheet document and the page cache are let go while the view still exists. The context's
  // pointer is cleared before the view is destroyed, so it never points at a dead view.
  ~OpenWorkbook() {
    ViewerReleaseSheetDocument(view_.get());
    ViewerResizePageCache(view_.get(), 0);
    KrDestroyDecryptContext();
    KrGetContext()->m_pDocument = nullptr;
    view_.reset();
    std::remove(path_.c_str());
  }
  bool ok() const { return ok_; }
  xlsFrame* frame() const { return GetSheetFrame(); }

 private:
  // Declared first so that it is built before the other members and the constructor body, and
  // destroyed after them; moving it down would let the view outlive the heap.
  SheetEngineHeap heap_;
  std::unique_ptr<KrDocView> view_;
  std::string path_;
  bool ok_ = false;
};

void BM_CellQueryAgainstDirectRead(benchmark::State& state) {
  const int32_t kRows = static_cast<int32_t>(state.range(0));
  OpenWorkbook book(kRows);
  if (!book.ok() || book.frame() == nullptr || book.frame()->getCurrentSheet() == nullptr) {
    state.SkipWithError("the workbook did not open");
    return;
  }
  xlsFrame* frame = book.frame();
  xlsSheet* sheet = frame->getCurrentSheet();
  xlsSelection* selection = frame->getSelection();
  double querySeconds = 0, directSeconds = 0;
  int64_t queries = 0, reads = 0, checksum = 0;
  for (auto _ : state) {
    for (int32_t r = 0; r < kRows; ++r) {
      for (int32_t c = 0; c < kColumns; ++c) {
        // The cursor moves before the clock is read, which keeps the move out of querySeconds. The
        // benchmark's own milliseconds still include it, so compare the counters and not that
        // column.
        selection->selectCell(r, c);
        KrCellInfo info;
        // Each query has its own pair of clock reads, so their cost is part of the query figure;
        // the direct reads share one pair for the whole pass.
        const auto at = Clock::now();
        const int32_t answer = KrGetCellInfo(&info);
        querySeconds += std::chrono::duration<double>(Clock::now() - at).count();
        checksum += answer + info.tActiveRange.nRow1 + info.tActiveRange.nLeft;
        ++queries;
      }
    }
    const auto at = Clock::now();
    for (int32_t r = 0; r < kRows; ++r) {
      const int32_t height = sheet->getRowHeight(r);
      for (int32_t c = 0; c < kColumns; ++c) {
        const xlsCellRecord* cell = sheet->getCell(r, c);
        // A missing cell adds only its row height and column width. The sum gives every read a
        // use, so that the compiler cannot drop the reads.
        checksum += height + sheet->getColumnWidth(c) + (cell != nullptr ? cell->getFormatIndex() + (cell->getAttributes() & 0xFF) : 0);
        ++reads;
      }
    }
    directSeconds += std::chrono::duration<double>(Clock::now() - at).count();
  }
  benchmark::DoNotOptimize(checksum);
  const double queryRate = querySeconds > 0 ? static_cast<double>(queries) / querySeconds : 0;
  const double directRate = directSeconds > 0 ? static_cast<double>(reads) / directSeconds : 0;
  state.counters["queries_per_s"] = queryRate;
  state.counters["direct_reads_per_s"] = directRate;
  // Above 1 means the direct read is faster: 2,000,000 reads against 500,000 queries a second
  // gives 4. The rate checks keep an unmeasured side from dividing by zero.
  state.counters["direct_over_query"] = queryRate > 0 ? directRate / queryRate : 0;
}
BENCHMARK(BM_CellQueryAgainstDirectRead)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
