// The chart reader has no tags to register yet.
#include "sheet/ChartTagTable.h"

#include <new>

#include "common/KrEngineContext.h"

ChartTagTable::ChartTagTable(KrEngineContext*) {}

// Registered as a part hook by install. An existing table is refilled in place, so pointers to it
// stay valid; a failed allocation leaves the pointer null.
void ChartTagTable::init(KrEngineContext* context) {
  if (context->m_pChartTagTable == nullptr) {
    context->m_pChartTagTable = new (std::nothrow) ChartTagTable(context);
  } else {
    *context->m_pChartTagTable = ChartTagTable(context);
  }
}

void ChartTagTable::release(KrEngineContext* context) {
  delete context->m_pChartTagTable;
  // Without this, a later init would assign through the freed pointer.
  context->m_pChartTagTable = nullptr;
}

void ChartTagTable::install() {
  KrSetContextPartHooks(kKrPartChartTags, &ChartTagTable::init, &ChartTagTable::release);
}
