/*
 * Places a chart's data table and passes the drawing on to the view's table part, which is fetched
 * anew on each call. The view is borrowed and must outlive the item and its clones.
 */
#include "sheet/seams/xlsChartTableItem.h"

xlsObj* xlsChartTableItem::clone(void*) const {
  auto* copy = new xlsChartTableItem(m_pView);
  copy->setBoundsFrom(*this);
  copy->presetX = presetX, copy->presetY = presetY, copy->presetWidth = presetWidth;
  return copy;
}

bool xlsChartTableItem::typeHasTable(int16_t chartType) {
  return chartType != 7 && chartType != 8 && chartType != 9 && chartType != 10 && chartType != 12;
}

void xlsChartTableItem::layout(ChartGraphics* g, int32_t) {
  xlsChartTablePart* part = m_pView != nullptr ? m_pView->tablePart() : nullptr;
  if (part == nullptr) return;
  xlsRect* element = layoutElement();
  part->attach(m_pView, g);
  // Runs before recordElement() so that the part records the element with its preset bounds
  // already applied.
  if (presetWidth != 0 && element != nullptr) element->setBounds(presetX, presetY, presetWidth, element->height);
  part->recordElement(element);
}

void xlsChartTableItem::draw(ChartGraphics* g, int32_t flags) {
  xlsChartTablePart* part = m_pView != nullptr ? m_pView->tablePart() : nullptr;
  if (part != nullptr) part->draw(g, flags, m_pView);
}
