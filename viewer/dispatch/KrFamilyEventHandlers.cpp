#include "viewer/dispatch/KrFamilyEventHandlers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/context/KrEventQueue.h"
#include "pdf/PdfViewer.h"
#include "thread/KrThreadManager.h"
#include "kwp/records/KrChartData.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/events/KrGuiEventHandlers_p.h"
#include "viewer/host/KrHostCall.h"
#include "viewer/sheet/KrSheetEventRecords.h"

using namespace kr_handlers;

namespace {

enum class Guard : uint8_t {
  kNone,
  kReady,            // R
  kReadyNoThumb,     // RT
  kNotSuspended,     // S
  kReadyThenClear,   // R, then the queue is emptied
};

enum class Copy : uint8_t {
  kEvent,     // the event record from its first byte (the sheet and chart
              // commands read the event's own offsets)
  kArguments, // the event's 32-bit arguments from +4 (payload word n is the
              // event's word n)
  kNothing,   // no payload
  kCellEdit,  // the cell text cut to 93 bytes on a character
  kTextBox,   // the text only when the event's text flag is set
  kPath,      // a file path, backslashes turned into slashes
  kChartData, // the event record with its counts cut to 20
  kPenMode,   // the pen tool (+2) and its flag (+4), 16 bits each, as two words
  kPenPoints, // the arguments from +4 with the point count cut to 100
  kLassoPath, // the arguments from +4 with the point count cut to 50
};

// One event type: the command it posts (its 32-bit-target length), the
// size of the event record the host builds (what is copied), the guard,
// whether the answer is 1 whatever the queue says, and what is copied.
struct Row {
  uint16_t type;
  uint16_t code;
  uint16_t length32;
  uint16_t eventSize;
  Guard guard;
  bool alwaysOne;
  Copy copy;
};

constexpr Row kRows[] = {
    // Sheet events.
    {768, 768, 24, 12, Guard::kNone, false, Copy::kEvent},
    {769, 769, 24, 8, Guard::kNone, false, Copy::kEvent},
    {770, 770, 32, 24, Guard::kNone, false, Copy::kEvent},
    {806, 806, 32, 24, Guard::kNone, false, Copy::kEvent},
    {771, 771, 16, 8, Guard::kNone, false, Copy::kEvent},
    {772, 772, 12, 8, Guard::kNone, false, Copy::kNothing},
    {773, 773, 120, 106, Guard::kNone, false, Copy::kCellEdit},
    {774, 774, 12, 8, Guard::kNone, false, Copy::kNothing},
    {775, 775, 12, 8, Guard::kNone, false, Copy::kNothing},
    {776, 776, 12, 8, Guard::kNone, false, Copy::kNothing},
    {777, 777, 16, 8, Guard::kNone, false, Copy::kEvent},
    {778, 778, 16, 8, Guard::kNone, false, Copy::kEvent},
    {779, 779, 16, 8, Guard::kNone, false, Copy::kEvent},
    {780, 780, 16, 8, Guard::kNone, false, Copy::kEvent},
    {781, 781, 16, 8, Guard::kNone, false, Copy::kEvent},
    {782, 782, 16, 8, Guard::kNone, false, Copy::kEvent},
    {783, 783, 16, 8, Guard::kNone, false, Copy::kEvent},
    {784, 784, 12, 8, Guard::kNone, false, Copy::kNothing},
    {785, 785, 12, 8, Guard::kNone, false, Copy::kNothing},
    {786, 786, 12, 8, Guard::kNone, false, Copy::kNothing},
    {787, 787, 28, 16, Guard::kNone, false, Copy::kEvent},
    {788, 788, 12, 8, Guard::kNone, false, Copy::kNothing},
    {789, 789, 768, 8, Guard::kReadyNoThumb, false, Copy::kEvent},
    {791, 791, 12, 8, Guard::kNone, false, Copy::kNothing},
    {792, 792, 16, 8, Guard::kNone, false, Copy::kEvent},
    {793, 793, 768, 8, Guard::kReadyNoThumb, false, Copy::kEvent},
    {794, 798, 24, 24, Guard::kNone, false, Copy::kEvent},
    {795, 799, 24, sizeof(KrSheetFilterCommandEvent), Guard::kNone, false, Copy::kEvent},
    {800, 800, 1552, 1542, Guard::kReadyNoThumb, false, Copy::kEvent},
    {801, 801, 12, 8, Guard::kReadyNoThumb, false, Copy::kNothing},
    {802, 802, 12, 8, Guard::kReadyNoThumb, false, Copy::kNothing},
    {803, 803, 12, 8, Guard::kReadyNoThumb, false, Copy::kNothing},
    {807, 807, 16, 8, Guard::kNone, false, Copy::kEvent},
    {809, 809, 232, 220, Guard::kNone, false, Copy::kEvent},
    {816, 816, 1100, 1088, Guard::kReadyThenClear, false, Copy::kPath},
    {817, 817, 1100, 1088, Guard::kReadyThenClear, false, Copy::kPath},
    {820, 821, 184, 172, Guard::kNone, false, Copy::kEvent},
    {841, 820, 40, 32, Guard::kReadyNoThumb, false, Copy::kEvent},
    {848, 822, 1040, 1032, Guard::kNone, false, Copy::kTextBox},
    {849, 823, 4180, 4168, Guard::kNone, false, Copy::kEvent},
    {850, 824, 24, 12, Guard::kNone, false, Copy::kEvent},
    // Charts of word-processor documents and slides.
    {543, 543, 14680, kKrChartDataEventSize, Guard::kNone, true, Copy::kChartData},
    {576, 576, 12, 8, Guard::kNone, true, Copy::kNothing},
    // PDF navigation.
    {1538, 54, 24, 16, Guard::kNotSuspended, false, Copy::kArguments},
    {1539, 55, 24, 16, Guard::kNotSuspended, false, Copy::kArguments},
    {1540, 53, 20, 8, Guard::kReady, false, Copy::kArguments},
    {1542, 1538, 48, 40, Guard::kReady, false, Copy::kArguments},
    {1543, 1539, 16, 8, Guard::kNotSuspended, false, Copy::kArguments},
    {1544, 1540, 16, 8, Guard::kReady, false, Copy::kArguments},
    {1555, 1555, 12, 8, Guard::kReady, false, Copy::kNothing},
    // The pen of word-processor pages and slides (a PDF's pen mode is its
    // viewer's edit tool).
    {1280, 1280, 20, 8, Guard::kReady, false, Copy::kPenMode},
    {1281, 1281, 12, 8, Guard::kReady, false, Copy::kNothing},
    {1283, 1283, 16, 8, Guard::kReady, false, Copy::kArguments},
    {1284, 1284, 16, 8, Guard::kReady, false, Copy::kArguments},
    {1285, 1285, 16, 8, Guard::kReady, false, Copy::kArguments},
    {1286, 1286, 16, 8, Guard::kReady, false, Copy::kArguments},
    {1287, 1287, 16, 8, Guard::kReady, false, Copy::kArguments},
    {1291, 1291, 1616, 1608, Guard::kReady, false, Copy::kPenPoints},
    // The marking commands and the marking test at a point.
    {1282, 1282, 12, 8, Guard::kReady, false, Copy::kNothing},
    {1288, 1288, 16, 12, Guard::kReady, false, Copy::kArguments},
    {1289, 1289, 16, 8, Guard::kReady, false, Copy::kArguments},
    {1290, 1290, 12, 8, Guard::kReady, false, Copy::kNothing},
    {1292, 1292, 12, 8, Guard::kReady, false, Copy::kNothing},
    // Requests of the engine's own senders: the viewer mode (56), the text
    // areas (59), a record request (106), the pen display (108), the lasso
    // path (110: 50 points, two arrays of 50 values, the count), command 65
    // (112) and the cell-format preview (359).
    {56, 27, 16, 8, Guard::kReady, false, Copy::kArguments},
    {59, 28, 16, 8, Guard::kReady, false, Copy::kArguments},
    {106, 59, 28, 20, Guard::kReady, false, Copy::kArguments},
    {108, 61, 16, 8, Guard::kReady, false, Copy::kArguments},
    {110, 63, 836, 808, Guard::kReady, false, Copy::kLassoPath},
    {112, 65, 12, 8, Guard::kReady, false, Copy::kNothing},
    {359, 359, 88, 80, Guard::kNone, false, Copy::kArguments},
};

const Row* RowOf(uint16_t type) {
  // A PDF's pen mode is its viewer's edit tool; the other pen events queue
  // as they do for every document.
  if (type == 1280 && (KrGetFileFormat() == 12 || KrGetHostFormatCode() == 6)) return nullptr;
  for (const Row& row : kRows)
    if (row.type == type) return &row;
  return nullptr;
}

// The 32-bit-target length: the row's, or more when the whole event would
// not fit its payload (the payload keeps the event's own offsets).
uint32_t Length32(const Row& row) {
  const uint32_t copied = row.copy == Copy::kNothing ? 0u : row.eventSize;
  return std::max<uint32_t>(row.length32, 12u + copied);
}

int32_t GuardOf(Guard guard) {
  switch (guard) {
    case Guard::kReady:
    case Guard::kReadyThenClear:
      return GuardReady();
    case Guard::kReadyNoThumb:
      return GuardReadyNoThumb();
    case Guard::kNotSuspended: {
      const KrEngineContext* ctx = KrGetContext();
      return ctx != nullptr && ctx->m_bSuspended ? kSuspended : kOk;
    }
    default:
      return kOk;
  }
}

// Cuts a NUL-terminated text field to `limit` bytes on a UTF-8 character.
void CutText(uint8_t* field, size_t capacity, size_t limit) {
  size_t n = 0;
  while (n < capacity && field[n] != 0) ++n;
  if (n <= limit) {
    if (n == capacity) field[capacity - 1] = 0;
    return;
  }
  size_t cut = limit;
  while (cut > 0 && (field[cut] & 0xC0) == 0x80) --cut;
  std::memset(field + cut, 0, capacity - cut);
}

int32_t HandleRow(const Row& row, void* event, KrEventProcessFn callback) {
  if (const int32_t guard = GuardOf(row.guard); guard != kOk) return guard;
  if (row.guard == Guard::kReadyThenClear) KrQueueClear();
  // The path job works on the current document: no worker thread may go
  // on with it meanwhile (unless the request comes from one of them).
  if (row.type == 816 && KrIsOnHostSide()) {
    for (int slot = 0; slot < 3; ++slot) KrStopWorkerThread(slot, 3);
  }
  // Showing an annotation is told to the viewer at once.
  if (row.type == 1544) PdfViewerQuery(21, Ev32(event, 4), 0, -1, nullptr);
  const uint16_t length = KrCommandSize(Length32(row));
  std::vector<uint8_t> record(length, 0);
  KrInitCommand(record.data(), row.code, length, row.type, callback);
  uint8_t* payload = KrPayload(record.data());
  const size_t room = length - kKrCommandPayloadOffset;
  if (row.copy == Copy::kPenMode) {
    KrPutI32(payload, 0, KrGetU16(event, 2));
    KrPutI32(payload, 4, KrGetU16(event, 4));
  } else if (row.copy == Copy::kArguments || row.copy == Copy::kPenPoints || row.copy == Copy::kLassoPath) {
    if (row.eventSize > 4) std::memcpy(payload, static_cast<const uint8_t*>(event) + 4, std::min<size_t>(row.eventSize - 4, room));
  } else if (row.copy != Copy::kNothing) {
    std::memcpy(payload, event, std::min<size_t>(row.eventSize, room));
  }
  switch (row.copy) {
    case Copy::kCellEdit:
      CutText(payload + 4, 94, 93);
      break;
    case Copy::kTextBox:
      // +2 the text (1,024 bytes), +1028 the flag that says it is given.
      if (KrGetI32(payload, 1028) == 0) std::memset(payload + 2, 0, 1024);
      CutText(payload + 2, 1024, 1023);
      break;
    case Copy::kPath:
      CutText(payload + 4, 1024, 1023);
      NormalizeField(payload + 4, 1024);
      break;
    case Copy::kChartData: {
      // The counts of the chart-data record (+8 on): at most 20 each.
      uint8_t* data = payload + kKrChartDataEventDataAt;
      for (size_t at : {kKrChartDataItemCountAt, kKrChartDataSeriesCountAt}) {
        const uint16_t n = KrGetU16(data, at);
        if (n > kKrChartDataMaxCount) KrPutU16(data, at, kKrChartDataMaxCount);
      }
      break;
    }
    case Copy::kPenPoints: {
      // x, y, pressure and time: 100 values each, then the count.
      const int32_t n = KrGetI32(payload, 1600);
      KrPutI32(payload, 1600, std::clamp(n, 0, 100));
      break;
    }
    case Copy::kLassoPath: {
      const int32_t n = KrGetI32(payload, 800);
      KrPutI32(payload, 800, std::clamp(n, 0, 50));
      break;
    }
    default:
      break;
  }
  const int32_t posted = Post(record.data());
  return row.alwaysOne ? kOk : posted;
}

int32_t Handle(void* event, KrEventProcessFn callback) {
  const Row* row = RowOf(EvType(event));
  return row != nullptr ? HandleRow(*row, event, callback) : kNotQueued;
}

}  // namespace

KrFamilyHandler KrFamilyHandlerOf(uint16_t type) { return RowOf(type) != nullptr ? &Handle : nullptr; }

bool KrFamilyCommandOf(uint16_t type, uint16_t* code, uint16_t* length) {
  const Row* row = RowOf(type);
  if (row == nullptr) return false;
  if (code != nullptr) *code = row->code;
  if (length != nullptr) *length = KrCommandSize(Length32(*row));
  return true;
}

// The annotation count job (command 1555): the PDF viewer builds its list
// and tells the command's host the count.
int32_t KrGetPdfAnnotationCount(KrEngineCommand* command) { return PdfViewerRunCommand(command); }
