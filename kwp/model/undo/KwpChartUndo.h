// Undo records of charts in word-processor documents and slides: the
// frame's chart settings (kind 2078, border and plot flags, exchanged) and
// the chart's data (kind 2084, the whole chart-data record: undo lowers the
// frame's data revision and redo raises it; both exchange the saved data
// with the chart's present data).
#pragma once

#include <cstdint>
#include <memory>

#include "kwp/records/KrChartData.h"
#include "kwp/base/KwpObject.h"

class KwpDoc;
class KwpChartFrame;
class KwpUndoEntry;

enum : int32_t {
  kKwpUndoChartSettings = 2078,
  kKwpUndoChartData = 2084,
};

class KwpUndoChartSettings : public KwpObject {
 public:
  int32_t frameId = 0;
  uint16_t border = 0;
  uint16_t frameBorder = 0;
  uint8_t plotVisOnly = 0;
};

class KwpUndoChartData : public KwpObject {
 public:
  int32_t frameId = 0;
  int32_t words[2] = {-1, -1};
  std::unique_ptr<KrChartData> data;  // the data the chart had before
  // The parts the change named (the host's modify mask): the undo puts
  // back those parts alone, so the parts the change left stay as drawn.
  int32_t mask = 0;
};

// Runs a chart record's undo or redo: 1 done, 0 failed (the frame is gone
// or the chart refused the data), -1 for a kind that is not a chart's.
int32_t KwpChartUndoApply(KwpDoc* doc, KwpUndoEntry* entry, bool redo);
