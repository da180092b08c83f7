#include "viewer/SheetResultNotice.h"

#include "sheet/formula/xlsFormulaManager.h"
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
}  // namespace

void SheetInstallResultNotice() {
  xlsFormulaManager::setDefaultResultNotice(PostSheetResult, nullptr);
  static xlsSheetMemoryHooks hooks;
  hooks.isDocumentLoading = SheetDocumentLoading;
  hooks.sendResult = PostSheetMemoryResult;
  xlsSheetMemoryManager::setHooks(&hooks);
}
