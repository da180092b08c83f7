#include "viewer/SheetResultNotice.h"

#include "sheet/formula/xlsFormulaManager.h"
#include "viewer/KrHostCallPosters.h"

namespace {
void PostSheetResult(int32_t code, void* data) {
  (void)data;
  SheetSendResultToUI(code);
}
}  // namespace

void SheetInstallResultNotice() {
  xlsFormulaManager::setDefaultResultNotice(PostSheetResult, nullptr);
}
