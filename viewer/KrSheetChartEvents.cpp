/*
 * Carries chart events from the host to the sheet in two stages. KrHandleSheetChart packs an event
 * into a command with the same code and posts it; when that command runs, KrSheetChartCommand
 * picks the sheet call by code and reports its answer to the host. The chart queries skip the
 * queue and call the sheet directly.
 */
#include "viewer/KrSheetChartEvents.h"

#include <cstring>

#include "sheet/chart/draw/xlsChartFrameCommands.h"
#include "sheet/frame/xlsFrame.h"
#include "viewer/KrCommandPosters.h"
#include "viewer/KrEngineCommand.h"
#include "viewer/KrGuiEventHandlers_p.h"

using namespace kr_handlers;

namespace {

constexpr uint16_t kInsertChart = 790;
constexpr uint16_t kChangeDataRange = 804;
constexpr uint16_t kInsertAllChart = 808;

// A command of the event's code whose payload is the event's record.
template <uint32_t Size32>
int32_t postRecord(const void* event, size_t size, KrEventProcessFn callback) {
  Command<Size32> rec(EvType(event), EvType(event), callback);
  static_assert(Size32 - 12 >= kSheetChartInfoRecordSize, "the payload holds the record");
  // The copy starts at the event's type word, so a field has the same offset in the payload as in
  // the event.
  std::memcpy(rec.payload(), event, size);
  return rec.post();
}

size_t payloadSize(const KrEngineCommand* command) {
  // The length includes the header; a command no longer than that yields 0 instead of a
  // subtraction that wraps round.
  return command->nLength > kKrCommandPayloadOffset ? command->nLength - kKrCommandPayloadOffset : 0;
}

}  // namespace

// Keep this list in step with the switch in KrHandleSheetChart, which answers kNotReady for other
// types.
bool KrIsSheetChartEvent(uint16_t type) {
  return type == kInsertChart || type == kChangeDataRange || type == kInsertAllChart;
}

int32_t KrHandleSheetChart(void* event, KrEventProcessFn callback) {
  switch (EvType(event)) {
    case kInsertChart:
      return postRecord<12 + kSheetChartInfoRecordSize>(event, kSheetChartInfoRecordSize, callback);
    case kInsertAllChart:
      // Only the 348 bytes of the type record are copied, but the command stays at 12 + 352 = 364
      // bytes because postRecord asserts room for the larger record.
      return postRecord<12 + kSheetChartInfoRecordSize>(event, kSheetChartTypeRecordSize, callback);
    case kChangeDataRange: {
      // One byte: 1 cancels the pick, anything else starts it.
      Command<16> rec(kChangeDataRange, kChangeDataRange, callback);
      rec.u8(0, static_cast<uint8_t>(Ev16(event, 2)));
      return rec.post();
    }
    default:
      return kNotReady;
  }
}

int32_t KrSheetChartCommand(KrEngineCommand* command) {
  if (command == nullptr) return 0;
  const uint8_t* payload = KrPayload(command);
  const size_t size = payloadSize(command);
  int32_t answer = 0;
  switch (command->nCode) {
    case kInsertChart:
      answer = SheetInsertChartEvent(payload, size);
      break;
    case kInsertAllChart:
      answer = SheetInsertAllChartEvent(payload, size);
      break;
    case kChangeDataRange:
      // An empty payload counts as 0, which starts the pick.
      answer = SheetChartDataRangeEvent(size >= 1 ? payload[0] : 0);
      break;
    default:
      return 0;
  }
  // The host hears the command's status.
  PostEngineCall5(command, answer, 0);
  // 1 means the command was recognised, even when the sheet call answered 0; that answer goes only
  // to the host.
  return 1;
}

int32_t KrGetChartInfo(void* record) {
  return record != nullptr ? SheetGetChartInfo(static_cast<uint8_t*>(record), kSheetChartInfoRecordSize) : 0;
}

int32_t KrGetChartTypeInfo(void* record) {
  return record != nullptr ? SheetGetChartTypeInfo(static_cast<uint8_t*>(record), kSheetChartTypeRecordSize) : 0;
}

int32_t KrDeleteDataRangeChartObject(void) { return SheetDeleteDataRangeChartObject(); }

int32_t KrIsChartActive(void) {
  xlsFrame* frame = GetSheetFrame();
  return frame != nullptr ? SheetChartIsActive(frame->charts()) : 0;
}
