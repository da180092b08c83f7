/*
 * Swaps a chart frame's present settings or data with those kept in an undo record, so one routine
 * serves both directions and running it again brings the former state back. The entry's kind
 * selects the record type, the frame is looked up by id on each run, and one of two exchange
 * helpers does the swap and marks the frame's cache dirty.
 */
#include "kwp/model/undo/KwpChartUndo.h"

#include <cstring>

#include "kwp/model/frames/KwpChartFrame.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/undo/KwpUndoManager.h"

namespace {

KwpChartFrame* ChartById(KwpDoc* doc, int32_t id) {
  for (KwpChartFrame* chart : KwpChartFramesOf(doc))
    if (chart->m_nId == id) return chart;
  return nullptr;
}

// The frame's flags and the record's trade places.
int32_t ExchangeSettings(KwpChartFrame* chart, KwpUndoChartSettings* record) {
  std::swap(chart->m_nBorder, record->border);
  std::swap(chart->m_nFrameBorder, record->frameBorder);
  std::swap(chart->m_bPlotVisOnly, record->plotVisOnly);
  chart->markCacheDirty();
  return 1;
}

// The chart takes the saved data; the record keeps what it had.
int32_t ExchangeData(KwpChartFrame* chart, KwpUndoChartData* record, bool redo) {
  const KwpChartHooks* hooks = KwpChartFrame::chartHooks();
  if (record->data == nullptr || hooks == nullptr || hooks->setData == nullptr || chart->ensureChart() == nullptr)
    return 0;
  // The present data is read out before setData replaces it, and the record takes it only after
  // setData succeeds. A failure at either call leaves the record with its saved data.
  std::unique_ptr<KrChartData> present(new KrChartData());
  if (!chart->getChartData(present.get())) return 0;
  // The parts the change named; a record without them puts back every
  // part (type, titles, legend and data).
  constexpr int32_t kWhole = 0x0001 | 0x0004 | 0x0008 | 0x0010 | 0x0020 | 0x0200;
  if (!hooks->setData(chart->chart(), record->data.get(), record->mask != 0 ? record->mask : kWhole)) return 0;
  record->data = std::move(present);
  chart->stepDataRevision(redo ? 1 : -1);
  chart->markCacheDirty();
  return 1;
}

}  // namespace

int32_t KwpChartUndoApply(KwpDoc* doc, KwpUndoEntry* entry, bool redo) {
  if (entry == nullptr) return 0;
  // The kind is judged before the document and the record, so a foreign entry answers -1 even when
  // those are null, and the casts below meet chart kinds only.
  if (entry->kind != kKwpUndoChartSettings && entry->kind != kKwpUndoChartData) return -1;
  if (doc == nullptr || entry->record == nullptr) return 0;
  if (entry->kind == kKwpUndoChartSettings) {
    auto* record = static_cast<KwpUndoChartSettings*>(entry->record);
    KwpChartFrame* chart = ChartById(doc, record->frameId);
    return chart != nullptr ? ExchangeSettings(chart, record) : 0;
  }
  auto* record = static_cast<KwpUndoChartData*>(entry->record);
  KwpChartFrame* chart = ChartById(doc, record->frameId);
  return chart != nullptr ? ExchangeData(chart, record, redo) : 0;
}
