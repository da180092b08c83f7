/*
 * Turns the host's chart events into queued commands, runs those commands against the open sheet,
 * and answers the host's direct chart queries. KrHandleSheetChart packs an event's values into a
 * command payload, and KrSheetChartCommand reads them back, so the two must agree on codes, sizes
 * and offsets. The queries skip the queue and write straight into the caller's record. The chart
 * window is a session held by the frame's chart state: KrChartViewOpen attaches it, and the calls
 * that use it fetch it through liveSession, which drops it once the chart's model is no longer the
 * same.
 */
#include "viewer/sheet/KrSheetChartEvents.h"
#include "viewer/sheet/KrDocumentCharts.h"

#include <cstring>
#include <memory>

#include "image/KrDib.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/draw/xlsChartFrameCommands.h"
#include "sheet/chart/draw/xlsHostCharts.h"
#include "sheet/chart/view/xlsChartViewSession.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/objects/xlsChartCommands.h"
#include "sheet/book/xlsSheetObj.h"
#include "viewer/screen/commands/KrCommandPosters.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/events/KrGuiEventHandlers_p.h"
#include "viewer/host/KrHostMessagePosters.h"

using namespace kr_handlers;

namespace {

constexpr uint16_t kInsertChart = 790;
constexpr uint16_t kChangeDataRange = 804;
constexpr uint16_t kInsertAllChart = 808;
// The property events and the codes they are queued under.
constexpr uint16_t kTitleInfo = 796, kTitleInfoCode = 794;
// Event types and command codes overlap: 796 is the title event, but also the code under which a
// data label event is queued. A bare number is therefore ambiguous until it is known which of the
// two it is.
constexpr uint16_t kDataLabelInfo = 798, kDataLabelInfoCode = 796;
constexpr uint16_t kAxesInfo = 797, kAxesInfoCode = 795;
constexpr uint16_t kFontInfo = 799, kFontInfoCode = 797;
constexpr size_t kFontRecordSize = 40;  // +2 the face name (32 bytes), +36 the ratio
constexpr uint16_t kStyleInfo = 818;
constexpr uint16_t kDataTable = 819;
constexpr uint16_t kThumbnail = 357;

// A small record copied whole into a command of another code.
template <uint32_t Size32>
int32_t postSmall(const void* event, size_t size, uint16_t code, KrEventProcessFn callback) {
  // The event's own type travels beside the different code, because KrSheetChartCommand checks
  // both before it runs such a command.
  Command<Size32> rec(code, EvType(event), callback);
  // Size32 counts 12 bytes ahead of the payload, so 28 leaves 16, enough for the 10-byte title and
  // 14-byte label records. The assertion proves no more than those 16 bytes; a larger record needs
  // a Size32 of 12 plus its own size, as the axes and font cases pass.
  static_assert(Size32 - 12 >= 16, "the payload holds the record");
  std::memcpy(rec.payload(), event, size);
  return rec.post();
}

// A command of the event's code whose payload is the event's record.
template <uint32_t Size32>
int32_t postRecord(const void* event, size_t size, KrEventProcessFn callback) {
  Command<Size32> rec(EvType(event), EvType(event), callback);
  static_assert(Size32 - 12 >= kSheetChartInfoRecordSize, "the payload holds the record");
  std::memcpy(rec.payload(), event, size);
  return rec.post();
}

size_t payloadSize(const KrEngineCommand* command) {
  // A command no longer than its header gives 0 here; the plain unsigned subtraction would wrap to
  // a huge size and defeat the length checks that rely on it.
  return command->nLength > kKrCommandPayloadOffset ? command->nLength - kKrCommandPayloadOffset : 0;
}

int32_t word(const uint8_t* payload, size_t size, size_t at) {
  // A word that does not fit wholly inside the payload reads as 0. The bytes are joined lowest
  // first, so 2C 01 00 00 gives 300, and the address needs no alignment.
  if (size < at + 4) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(payload[at]) |
                              (static_cast<uint32_t>(payload[at + 1]) << 8) |
                              (static_cast<uint32_t>(payload[at + 2]) << 16) |
                              (static_cast<uint32_t>(payload[at + 3]) << 24));
}

// Each preview goes to the host as it is made.
struct PreviewPost {
  const KrEngineCommand* command;
};

void postPreview(void* context, int32_t index, int32_t, std::unique_ptr<KrDib> image) {
  const auto* post = static_cast<const PreviewPost*>(context);
  // The image belongs to this call and is freed when it returns, after PostChartPreview was given
  // a plain pointer to it. An index without an image is skipped.
  if (post == nullptr || !image) return;
  PostChartPreview(post->command->nEventType, post->command->pfnCallback, index, image.get());
}

// The previews of the selected chart of the open workbook: 1 sent, else 0.
int32_t renderPreviews(const KrEngineCommand* command, int32_t count, int32_t width,
                       int32_t height) {
  xlsFrame* frame = GetSheetFrame();
  if (frame == nullptr) return 0;
  // The context given to the renderer is this local, so postPreview may use it only while the
  // render call is running.
  PreviewPost post{command};
  return SheetChartRenderStylePreviews(frame->charts(), count, width, height, &postPreview, &post);
}

}  // namespace

bool KrIsSheetChartEvent(uint16_t type) {
  // These are event types, not queue codes, so 794 and 795 are refused. The list matches the cases
  // of KrHandleSheetChart; a new event has to be added in both places.
  return type == kInsertChart || type == kChangeDataRange || type == kInsertAllChart ||
         type == kTitleInfo || type == kDataLabelInfo || type == kAxesInfo || type == kFontInfo ||
         type == kStyleInfo || type == kDataTable || type == kThumbnail;
}

int32_t KrHandleSheetChart(void* event, KrEventProcessFn callback) {
  switch (EvType(event)) {
    case kInsertChart:
      return postRecord<12 + kSheetChartInfoRecordSize>(event, kSheetChartInfoRecordSize, callback);
    case kInsertAllChart:
      // The shorter type record (348 bytes) travels in a command sized for the 352-byte record,
      // which satisfies the size assertion in postRecord.
      return postRecord<12 + kSheetChartInfoRecordSize>(event, kSheetChartTypeRecordSize, callback);
    case kChangeDataRange: {
      // One byte: 1 cancels the pick, anything else starts it.
      Command<16> rec(kChangeDataRange, kChangeDataRange, callback);
      rec.u8(0, static_cast<uint8_t>(Ev16(event, 2)));
      return rec.post();
    }
    case kTitleInfo:
      return postSmall<28>(event, kSheetChartTitleRecordSize, kTitleInfoCode, callback);
    case kDataLabelInfo:
      return postSmall<28>(event, kSheetChartLabelRecordSize, kDataLabelInfoCode, callback);
    case kAxesInfo:
      return postSmall<12 + kSheetChartAxesRecordSize>(event, kSheetChartAxesRecordSize, kAxesInfoCode, callback);
    case kFontInfo:
      return postSmall<12 + kFontRecordSize>(event, kFontRecordSize, kFontInfoCode, callback);
    case kStyleInfo: {
      // The style options word (the host's effect bits).
      Command<16> rec(kStyleInfo, kStyleInfo, callback);
      // The style word lies at offset 4 of the event, while the data-range and data-table values
      // are read at offset 2.
      rec.u16(0, Ev16(event, 4));
      return rec.post();
    }
    case kDataTable: {
      Command<16> rec(kDataTable, kDataTable, callback);
      rec.u8(0, static_cast<uint8_t>(Ev16(event, 2)));
      return rec.post();
    }
    case kThumbnail: {
      // Count, width and height.
      Command<24> rec(kThumbnail, kThumbnail, callback);
      const auto* bytes = static_cast<const uint8_t*>(event);
      // The words at event offsets 4, 8 and 12 move to payload offsets 0, 4 and 8. The 16 is the
      // length the event is taken to have, not a measured one, so the caller must supply that many
      // bytes.
      for (size_t i = 0; i < 3; ++i) rec.i32(i * 4, word(bytes, 16, 4 + i * 4));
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
      // A payload without its byte counts as 0, which starts the pick and does not cancel it.
      answer = SheetChartDataRangeEvent(size >= 1 ? payload[0] : 0);
      break;
    case kTitleInfoCode:
      // The code alone does not identify the command, so one with another event type is declined:
      // the host gets no answer and the caller sees 0.
      if (command->nEventType != kTitleInfo) return 0;
      answer = SheetChartTitleEvent(payload, size);
      break;
    case kDataLabelInfoCode:
      if (command->nEventType != kDataLabelInfo) return 0;
      answer = SheetChartDataLabelEvent(payload, size);
      break;
    case kAxesInfoCode:
      if (command->nEventType != kAxesInfo) return 0;
      answer = SheetChartAxesEvent(payload, size);
      break;
    case kFontInfoCode: {
      if (command->nEventType != kFontInfo) return 0;
      float ratio = 1.0f;
      // The ratio is copied bytewise because the payload need not be aligned for a float. A record
      // shorter than 40 bytes never reaches the sheet and is answered with 0.
      if (size >= kFontRecordSize) std::memcpy(&ratio, payload + 36, sizeof ratio);
      answer = size >= kFontRecordSize ? SheetChartFontEvent(reinterpret_cast<const char*>(payload + 2), 32, ratio) : 0;
      break;
    }
    case kStyleInfo:
      // The low byte comes first: 34 12 gives 0x1234. A payload under two bytes gives style word
      // 0, and the event still runs.
      answer = SheetChartStyleEvent(size >= 2 ? static_cast<uint16_t>(payload[0] | (payload[1] << 8)) : 0);
      break;
    case kDataTable:
      answer = SheetChartDataTableEvent(size >= 1 ? payload[0] : 0);
      break;
    case kThumbnail:
      answer = size >= 12 ? renderPreviews(command, word(payload, size, 0), word(payload, size, 4),
                                           word(payload, size, 8))
                          : 0;
      break;
    default:
      return 0;
  }
  // The host hears the command's status.
  PostEngineCall5(command, answer, 0);
  // This 1 means the command was recognised, not that it succeeded; success or failure went to the
  // host in the answer.
  return 1;
}

int32_t KrGetChartInfo(void* record) {
  // The record comes without a length, so the caller must provide the full 352 bytes; only null is
  // caught.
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

int32_t KrGetChartTitleInfo(void* record) {
  return record != nullptr ? SheetGetChartTitleInfo(static_cast<uint8_t*>(record), kSheetChartTitleRecordSize) : 0;
}

namespace {

// The class of the open document (0 when the engine is not ready).
int32_t ReadyClass() { return KrIsDocumentOpen() ? KrGetDocumentClass(KrGetDocument()) : 0; }
// Classes 1 and 3 are served by the KrDocumentChart queries; the label and font queries send class
// 2 to the sheet.
bool IsDocumentChartClass(int32_t cls) { return cls == 1 || cls == 3; }
int32_t Bool(int32_t v) { return v != 0 ? 1 : 0; }
// Keeps only the low eight bits, so -1 becomes 255 and 256 becomes 0, whereas Bool turns both into
// 1.
int32_t Byte(int32_t v) { return static_cast<uint8_t>(v); }

}  // namespace

// The chart queries ask the chart of a word-processor document or a slide
// (through the viewer) or the workbook's selected chart.
int32_t KrGetChartDataLabelInfo(void* record) {
  if (!KrIsDocumentOpen() || record == nullptr) return 0;
  const int32_t cls = ReadyClass();
  if (IsDocumentChartClass(cls)) return Byte(KrDocumentChartDataLabelInfo(static_cast<uint8_t*>(record)));
  // Class 0, which ReadyClass gives when no document is open, also ends here.
  if (cls != 2) return 0;
  return Bool(SheetGetChartDataLabelInfo(static_cast<uint8_t*>(record), kSheetChartLabelRecordSize));
}

int32_t KrGetChartAxesInfo(void* record) {
  if (!KrIsDocumentOpen() || record == nullptr) return 0;
  if (IsDocumentChartClass(ReadyClass())) return Byte(KrDocumentChartAxesInfo(static_cast<uint8_t*>(record)));
  // Every class other than 1 and 3 reaches the sheet query here, unlike the label and font
  // queries, which stop unless the class is 2.
  return Bool(SheetGetChartAxesInfo(static_cast<uint8_t*>(record), kSheetChartAxesRecordSize));
}

int32_t KrGetChartStyleInfo(void* record) {
  return record != nullptr ? SheetGetChartStyleInfo(static_cast<uint8_t*>(record), kSheetChartStyleRecordSize) : 0;
}

int32_t KrGetChartFontInfo(void* record) {
  if (!KrIsDocumentOpen() || record == nullptr) return 0;
  const int32_t cls = ReadyClass();
  auto* font = static_cast<SheetChartFontRecord*>(record);
  if (IsDocumentChartClass(cls)) return Byte(KrDocumentChartFontInfo(font));
  if (cls != 2) return 0;
  return Bool(SheetGetChartFontInfo(font));
}

int32_t KrGetDatatableInfo(void* record) {
  return record != nullptr ? SheetGetDatatableInfo(static_cast<uint8_t*>(record), kSheetChartDataTableRecordSize)
                           : 0;
}

// ---- the chart window --------------------------------------------------------------

namespace {

void releaseSession(void* session, bool chartAlive) {
  auto* s = static_cast<xlsChartViewSession*>(session);
  // A chart made again or taken away is not touched any more.
  if (!chartAlive) s->abandonChart();
  delete s;
}

// The open window while its chart is still the one it was opened on;
// otherwise the window closes.
xlsChartViewSession* liveSession() {
  xlsFrame* frame = GetSheetFrame();
  if (frame == nullptr) return nullptr;
  xlsFrameChartState& state = frame->charts();
  auto* session = static_cast<xlsChartViewSession*>(state.viewSession());
  if (session == nullptr) return nullptr;
  xlsChartFrame* chart = state.viewSessionChart();
  auto* drawing = chart != nullptr ? static_cast<xlsChartDrawing*>(chart->drawing) : nullptr;
  // The frame can remain while its drawing or model is replaced, so finding a frame is not enough:
  // its present model must be the very one the session was opened on.
  if (drawing == nullptr || drawing->model() != session->chart()) {
    // The local session pointer must not be used after this call, hence the null answer.
    state.attachViewSession(nullptr, nullptr, nullptr);  // released as gone
    return nullptr;
  }
  return session;
}

}  // namespace

int32_t KrChartViewOpen(int32_t width, int32_t height) {
  xlsFrame* frame = GetSheetFrame();
  size_t bytes = 0;
  if (frame == nullptr || !SheetChartImageBytes(width, height, &bytes)) return 0;
  xlsFrameChartState& state = frame->charts();
  xlsChartFrame* chart = state.singleSelectedChart();
  xlsChartDrawing* drawing = SheetChartDrawingOfFrame(chart);
  // Leaving before attachViewSession means a failed open does not disturb a window that is already
  // attached.
  if (drawing == nullptr) return 0;
  // The chart state keeps the session as an untyped pointer, so it is given releaseSession to
  // delete it with the right type, and the frame by which liveSession later finds the chart.
  state.attachViewSession(new xlsChartViewSession(drawing->model(), width, height), releaseSession, chart);
  return 1;
}

int32_t KrChartViewPointer(int32_t step, int32_t x, int32_t y) {
  // The session is looked up afresh on every call because the chart may have gone since the last
  // one; the pointer must not be kept between calls.
  xlsChartViewSession* session = liveSession();
  return session != nullptr ? session->pointer(step, x, y) : 0;
}

int32_t KrChartViewKey(int32_t key) {
  xlsChartViewSession* session = liveSession();
  return session != nullptr ? session->key(key) : 0;
}

int32_t KrChartViewUndo(void) {
  xlsChartViewSession* session = liveSession();
  // The && binds tighter than the ?:, so undo runs only with a live session, and 0 covers both no
  // window and nothing to undo.
  return session != nullptr && session->undo() ? 1 : 0;
}

int32_t KrChartViewRedo(void) {
  xlsChartViewSession* session = liveSession();
  return session != nullptr && session->redo() ? 1 : 0;
}

int32_t KrChartViewSelectedKind(void) {
  xlsChartViewSession* session = liveSession();
  return session != nullptr ? session->view()->getSelection()->getSelectedKind() : 0;
}

int32_t KrChartViewElementRect(int32_t kind, int32_t* rect) {
  xlsChartViewSession* session = liveSession();
  if (session == nullptr || rect == nullptr) return 0;
  const xlsRect r = session->elementRect(kind);
  // An empty rectangle counts as no element: 0 is answered and the caller's array stays as it was.
  if (r.width <= 0 || r.height <= 0) return 0;
  rect[0] = r.x, rect[1] = r.y, rect[2] = r.width, rect[3] = r.height;
  return 1;
}

int32_t KrChartViewModelPosition(int32_t kind, int32_t* position) {
  xlsChartViewSession* session = liveSession();
  // The tests run left to right, so modelPosition never sees a null position.
  return session != nullptr && position != nullptr && session->modelPosition(kind, position) ? 1 : 0;
}

void KrChartViewClose(void) {
  // Closing does not go through liveSession and passes no word on whether the chart still exists;
  // the chart state supplies that flag to releaseSession.
  if (xlsFrame* frame = GetSheetFrame()) frame->charts().attachViewSession(nullptr, nullptr, nullptr);
}
