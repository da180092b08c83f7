/*
 * Copies the outlined formula ranges kept in the engine context into a flat array of 32-bit words
 * for the host, and answers how many ranges there are.
 */
#include "viewer/sheet/KrFormulaRanges.h"

#include "common/context/KrEngineContext.h"
#include "common/records/KrFormulaRangeRects.h"

int32_t KrGetFormulaRangeRects(int32_t* words, int32_t maxEntries) {
  const KrEngineContext* context = KrGetContext();
  if (context == nullptr) return 0;
  const KrFormulaRangeRects& record = context->m_formulaRangeRects;
  for (int32_t i = 0; words != nullptr && i < maxEntries && i < record.count; ++i) {
    const KrFormulaRangeRects::Entry* e = record.at(i);
    int32_t* out = words + static_cast<int64_t>(i) * kKrFormulaRangeWords;
    const int32_t values[kKrFormulaRangeWords] = {
        e->area.left,    e->area.top,      e->area.right,
        e->area.bottom,  e->handle.left,   e->handle.top,
        e->handle.right, e->handle.bottom, static_cast<int32_t>(e->color)};
    for (int32_t k = 0; k < kKrFormulaRangeWords; ++k) out[k] = values[k];
  }
  // The full count is returned even when maxEntries cut the copy short: with 5 ranges and room for
  // 2, two are written and 5 is answered.
  return record.count;
}
