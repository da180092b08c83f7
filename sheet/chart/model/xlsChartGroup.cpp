/*
 * Checks and stores a group's overlap, then passes the change to its chart model; without a model
 * the value is stored and nobody is told.
 */
#include "sheet/chart/model/xlsChartGroup.h"

#include "sheet/chart/model/xlsChart.h"
#include "sheet/chart/model/xlsChartModel.h"

bool xlsChartGroup::setOverlap(xlsChart* group, int32_t overlap, int32_t notify) {
  if (group == nullptr || overlap < -100 || overlap > 100 || group->overlap == overlap) return false;
  group->overlap = overlap;
  xlsChartModel* model = group->model();
  if (model != nullptr) {
    model->changeHook(overlap);
    model->markDirty();
    if (notify != 0) model->notifyListeners();
  }
  return true;
}
