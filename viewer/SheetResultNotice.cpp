#include "viewer/SheetResultNotice.h"

#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/xlsPivotTable.h"
#include "sheet/xlsSheetMemory.h"
#include "viewer/ContinuousNeeds.h"
#include "viewer/KrHostCallPosters.h"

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
}  // namespace

void SheetInstallResultNotice() {
  xlsFormulaManager::setDefaultResultNotice(PostSheetResult, nullptr);
  static xlsSheetMemoryHooks hooks;
  hooks.isDocumentLoading = SheetDocumentLoading;
  hooks.sendResult = PostSheetMemoryResult;
  hooks.resetAutoFilter = xlsFrame::resetAutoFilterOf;
  xlsSheetMemoryManager::setHooks(&hooks);
  shPivotTableEventProcessor::setDefaultNotify(PostPivotNotice);
}
