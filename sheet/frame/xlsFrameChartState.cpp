/*
 * Holds the selection, the chart being picked and the view session each as a sheet pointer with
 * object identifiers, and looks the objects up again at every use, so one that has left its sheet
 * reads as null. The sheet pointers are followed without a check that the sheet still exists, so
 * the state must be cleared before a sheet is destroyed. Edit records form a bounded stack, each
 * carrying the modified flag that a retraction puts back, and are passed on to the sink when one
 * is set.
 */
#include "sheet/frame/xlsFrameChartState.h"

#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

namespace {
// Identifier 0 means no object, which is how a cleared edit chart or session finds nothing.
xlsSheetObj* findOn(xlsSheet* sheet, uint32_t id) {
  if (sheet == nullptr || id == 0 || sheet->getObjects() == nullptr) return nullptr;
  return sheet->getObjects()->findById(id);
}
}  // namespace

void xlsFrameChartState::selectObject(xlsSheet* sheet, const xlsSheetObj* object) {
  if (sheet != m_pSheet) m_selected.clear();
  m_pSheet = sheet;
  if (object == nullptr || object->getId() == 0) return;
  for (uint32_t id : m_selected)
    if (id == object->getId()) return;
  m_selected.push_back(object->getId());
}

void xlsFrameChartState::clearSelection() {
  m_selected.clear();
  m_pSheet = nullptr;
}

// Counts the objects still found, not the stored identifiers: with 4, 7 and 9 selected and 7 gone
// from the sheet it gives 2, and selectedAt(1) answers 9.
int32_t xlsFrameChartState::selectedCount() const {
  int32_t n = 0;
  for (uint32_t id : m_selected)
    if (findOn(m_pSheet, id) != nullptr) ++n;
  return n;
}

xlsSheetObj* xlsFrameChartState::selectedAt(int32_t i) const {
  for (uint32_t id : m_selected) {
    xlsSheetObj* object = findOn(m_pSheet, id);
    if (object == nullptr) continue;
    if (i-- == 0) return object;
  }
  return nullptr;
}

xlsChartFrame* xlsFrameChartState::singleSelectedChart() const {
  if (selectedCount() != 1) return nullptr;
  xlsSheetObj* object = selectedAt(0);
  return object != nullptr && object->isChart() ? static_cast<xlsChartFrame*>(object) : nullptr;
}

void xlsFrameChartState::setEditChart(xlsChartFrame* frame) {
  m_pEditSheet = frame != nullptr ? frame->getSheet() : nullptr;
  m_nEditId = frame != nullptr ? frame->getId() : 0;
}

xlsChartFrame* xlsFrameChartState::editChart() const {
  xlsSheetObj* object = findOn(m_pEditSheet, m_nEditId);
  return object != nullptr && object->isChart() ? static_cast<xlsChartFrame*>(object) : nullptr;
}

void xlsFrameChartState::recordEdit(uint32_t flags, int32_t action, uint32_t objectId) {
  // Dropping the oldest record does not call the sink, so its history entry stays.
  if (m_edits.size() >= kMaxEdits) m_edits.erase(m_edits.begin());
  xlsChartEditRecord record;
  record.flags = flags;
  record.action = action;
  record.objectId = objectId;
  // Saved before the flag is raised: two edits on an unmodified document store 0 and 1, so
  // retracting both ends at 0.
  record.modifiedBefore = modified;
  if (m_sink.record != nullptr)
    record.historyEntry = m_sink.record(m_sink.context, flags, action, objectId, &record.frameModifiedBefore);
  m_edits.push_back(record);
  modified = 1;
}

bool xlsFrameChartState::retractLastEdit() {
  if (m_edits.empty()) return false;
  // A copy, because pop_back destroys the element before the sink is called.
  const xlsChartEditRecord last = m_edits.back();
  modified = last.modifiedBefore;
  m_edits.pop_back();
  if (m_sink.retract != nullptr && last.historyEntry != nullptr)
    m_sink.retract(m_sink.context, last.historyEntry, last.frameModifiedBefore);
  return true;
}

void xlsFrameChartState::attachViewSession(void* session, void (*release)(void*, bool), xlsChartFrame* chart) {
  // Must run before the fields below are overwritten, since viewSessionChart reads the old ones.
  // Attaching the same session again only renews its chart.
  if (m_pSession != nullptr && m_pReleaseSession != nullptr && m_pSession != session) {
    const xlsChartFrame* was = viewSessionChart();
    m_pReleaseSession(m_pSession, was != nullptr && was->drawing == m_pSessionDrawing);
  }
  m_pSession = session;
  m_pReleaseSession = session != nullptr ? release : nullptr;
  m_pSessionSheet = session != nullptr && chart != nullptr ? chart->getSheet() : nullptr;
  m_nSessionId = session != nullptr && chart != nullptr ? chart->getId() : 0;
  m_pSessionDrawing = session != nullptr && chart != nullptr ? chart->drawing : nullptr;
}

xlsChartFrame* xlsFrameChartState::viewSessionChart() const {
  xlsSheetObj* object = findOn(m_pSessionSheet, m_nSessionId);
  return object != nullptr && object->isChart() ? static_cast<xlsChartFrame*>(object) : nullptr;
}

void xlsFrameChartState::reset() {
  // The session goes first, while its chart can still be looked up.
  attachViewSession(nullptr, nullptr, nullptr);
  request = xlsChartRequest();
  clearSelection();
  setEditChart(nullptr);
  recordPending = 0;
  m_edits.clear();
  modified = 0;
}
