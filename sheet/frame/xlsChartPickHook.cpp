/*
 * Holds one step for the whole process in an atomic pointer, loaded once per run so the null test
 * and the call use the same value.
 */
#include "sheet/frame/xlsChartPickHook.h"

#include <atomic>

#include "sheet/frame/xlsFrameChartState.h"

namespace {
std::atomic<xlsChartPickStep> g_step{nullptr};
}  // namespace

void xlsSetChartPickStep(xlsChartPickStep step) { g_step.store(step); }

int32_t xlsRunChartPickStep(xlsFrameChartState& state, const xlsRange& picked) {
  const xlsChartPickStep step = g_step.load();
  return step != nullptr && state.isPicking() ? step(state, picked) : 0;
}
