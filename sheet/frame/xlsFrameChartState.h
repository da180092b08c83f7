// What the sheet frame keeps for the host's chart commands between a request
// and its build: the chart request, the drawing objects selected on the
// current sheet, the chart whose data range is being picked, and the edit
// records the chart commands made. The chart code does the work on the
// chart model; this is the frame's side of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sheet/ranges/xlsRange.h"

class xlsSheet;
class xlsSheetObj;
class xlsChartFrame;

// The host's chart request (the insert and insert-all events).
struct xlsChartRequest {
  int16_t kind = 0;           // host chart type of the single-chart insert
  xlsRange dataRange;         // source cells
  uint16_t seriesIn = 1;      // 1 series in columns, else in rows
  std::string title, xAxisTitle, yAxisTitle;  // UTF-8
  uint16_t legend = 0;        // host legend code 0-5
  uint16_t dimension = 0;     // 1 three-dimensional
  uint8_t percent = 0, stacked = 0, clustered = 0;
  uint8_t allowEmptyRange = 0;
  uint8_t plotVisibleOnly = 1;
  uint16_t style = 2;
  // The insert-all request: main type, subtype, and the pair before.
  int16_t newType = -1, newSubtype = 0, oldType = -1, oldSubtype = 0;
};

// An edit a chart command recorded: its flags, action code and the chart
// frame's identifier on its sheet.
struct xlsChartEditRecord {
  uint32_t flags = 0;
  int32_t action = 0;
  uint32_t objectId = 0;
  uint8_t modifiedBefore = 0;  // the document's modified flag when recorded
  // What the frame's history took for the record (null: nothing), and the
  // frame's modified flag then.
  void* historyEntry = nullptr;
  uint8_t frameModifiedBefore = 0;
};

// Where the chart commands' records join the frame's undo history: `record`
// answers the entry it added (null for none) and the frame's modified flag
// before it; `retract` takes that entry out again and gives the flag back.
struct xlsChartEditSink {
  void* context = nullptr;
  void* (*record)(void* context, uint32_t flags, int32_t action, uint32_t objectId, uint8_t* modifiedBefore) = nullptr;
  void (*retract)(void* context, void* entry, uint8_t modifiedBefore) = nullptr;
};

class xlsFrameChartState {
 public:
  xlsFrameChartState() = default;
  xlsFrameChartState(const xlsFrameChartState&) = delete;
  xlsFrameChartState& operator=(const xlsFrameChartState&) = delete;
  xlsChartRequest request;

  // The drawing objects selected on `sheet` (by identifier, so that an
  // object taken off the sheet is no longer found). Selecting on another
  // sheet drops the earlier selection.
  void selectObject(xlsSheet* sheet, const xlsSheetObj* object);
  void clearSelection();
  int32_t selectedCount() const;
  // The selected object at `i` when it is still on its sheet, else null.
  xlsSheetObj* selectedAt(int32_t i) const;
  // The single selected chart frame: null unless exactly one object is
  // selected and it is a chart.
  xlsChartFrame* singleSelectedChart() const;
  xlsSheet* selectionSheet() const { return m_pSheet; }

  // The chart whose data range is being picked (by identifier on its
  // sheet), or null when no pick runs.
  void setEditChart(xlsChartFrame* frame);
  xlsChartFrame* editChart() const;
  bool isPicking() const { return m_nEditId != 0; }
  uint8_t recordPending = 0;
  // The chart's range before the pick and its orientation.
  xlsRange rangeBeforePick;
  uint16_t seriesInBeforePick = 1;

  // Edit records, oldest first (bounded: the oldest go past the limit).
  static constexpr size_t kMaxEdits = 1024;
  void recordEdit(uint32_t flags, int32_t action, uint32_t objectId);
  // Takes the last record back (a cancelled pick): false when there is none.
  bool retractLastEdit();
  const std::vector<xlsChartEditRecord>& edits() const { return m_edits; }
  // The frame's history hears every record and retraction (kept by reset).
  void setEditSink(const xlsChartEditSink& sink) { m_sink = sink; }
  // The document's modified flag the records save and a retraction restores.
  uint8_t modified = 0;

  // The host's chart window on the selected chart (the chart code's
  // object, released through `release` when another replaces it or the
  // state is reset), and the chart it was opened on.
  // `release` hears whether the chart is still the one the window was
  // opened on (its chart object not made again or taken away).
  void attachViewSession(void* session, void (*release)(void*, bool chartAlive), xlsChartFrame* chart);
  void* viewSession() const { return m_pSession; }
  // The chart the window was opened on while it is still on its sheet.
  xlsChartFrame* viewSessionChart() const;

  void reset();
  ~xlsFrameChartState() { attachViewSession(nullptr, nullptr, nullptr); }

 private:
  xlsSheet* m_pSheet = nullptr;  // borrowed: a sheet of the frame's book
  std::vector<uint32_t> m_selected;
  xlsSheet* m_pEditSheet = nullptr;
  uint32_t m_nEditId = 0;
  std::vector<xlsChartEditRecord> m_edits;
  xlsChartEditSink m_sink;
  void* m_pSession = nullptr;
  void (*m_pReleaseSession)(void*, bool) = nullptr;
  xlsSheet* m_pSessionSheet = nullptr;
  const void* m_pSessionDrawing = nullptr;
  uint32_t m_nSessionId = 0;
};
