#include "viewer/sheet/SheetResultNotice.h"

#include "sheet/filter/FilterPopupRecord.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/book/xlsAutoFilter.h"
#include "sheet/book/xlsPivotTable.h"
#include "sheet/book/xlsSheetMemory.h"
#include "viewer/screen/zoom/ContinuousNeeds.h"
#include "viewer/host/KrHostCallPosters.h"

namespace {
void PostSheetResult(int32_t code, void* data) {
  (void)data;
  SheetSendResultToUI(code);
}

// Sheets released under memory pressure: the code with the sheet's index.
void PostSheetMemoryResult(int32_t code, int32_t sheetIndex) { SheetSendResultToUI(code, sheetIndex); }

bool SheetDocumentLoading() { return KrIsDocumentLoading(); }

// A loaded sheet's pivot tables are laid out: the code with the sheet's index.
void PostPivotNotice(const PivotSheetNotice& notice) {
  SheetSendResultToUI(PivotSheetNotice::kCode, notice.sheetIndex);
}
// The autofilter's codes 0-3: a menu opened (1) with its column's index
// within the filter, the others with the number of filter columns (0 once
// the filter is off). The record and ranges are read through the queries.
void PostFilterResult(int32_t code, const xlsAutoFilter* filter) {
  const FilterPopupRecord* popup = filter != nullptr ? filter->popup.get() : nullptr;
  const int32_t value2 =
      popup == nullptr
          ? 0
          : (code == xlsAutoFilter::kResultMenuOpened ? popup->openColumn : popup->columnCount);
  SheetSendResultToUI(code, value2);
}
}  // namespace

void SheetInstallResultNotice() {
  xlsFormulaManager::setDefaultResultNotice(PostSheetResult, nullptr);
  static xlsSheetMemoryHooks hooks;
  hooks.isDocumentLoading = SheetDocumentLoading;
  hooks.sendResult = PostSheetMemoryResult;
  hooks.resetAutoFilter = xlsFrame::resetAutoFilterOf;
  xlsSheetMemoryManager::setHooks(&hooks);
  shPivotTableEventProcessor::setDefaultNotify(PostPivotNotice);
  xlsAutoFilter::setResultNotice(PostFilterResult);
}
