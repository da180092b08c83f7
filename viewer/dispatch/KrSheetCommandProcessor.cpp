// The edit stage of the queued commands of an open workbook: the command
// goes through the workbook entry to the sheet event switch under the
// thread's recovery point, then the processor answers the host, repaints
// or starts a job as the command asks.
#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrHeap.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandPosters.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/sheet/KrSheetChartEvents.h"
#include "viewer/jobs/KrJobs.h"
#include "viewer/dispatch/KrWorkbookEntry.h"
#include "viewer/sheet/ViewerSheetEvents.h"

using namespace kr_commands;

namespace {

// What a command asks of the processor besides the call.
struct Preparation {
  bool listed = false;
  bool startJob = false;       // a job runs after a successful call
  bool repaintByJob = false;   // the job repaints instead of the processor
  bool extras = false;         // the edit commands' extras record
};

bool InRange(uint16_t code, uint16_t first, uint16_t last) { return code >= first && code <= last; }

Preparation PrepareFor(uint16_t code) {
  Preparation p;
  switch (code) {
    case 17: case 30: case 61: case 62: case 64:
    case 256: case 257:
    case 261: case 288: case 289: case 294: case 296: case 297: case 299:
    case 302: case 303: case 340: case 353: case 357: case 512: case 545:
    case 1023: case 1026: case 1280:
      p.listed = true;
      break;
    case 258:
    case 260:
      p.listed = p.startJob = p.repaintByJob = true;
      break;
    case 285: case 286: case 287: case 336: case 337: case 338: case 360:
      p.listed = p.extras = true;
      break;
    case 352:
      p.listed = p.startJob = true;
      break;
    case 773:
      p.listed = p.repaintByJob = true;
      break;
    default:
      p.listed = InRange(code, 263, 284) || InRange(code, 305, 308) || InRange(code, 323, 326) ||
                 InRange(code, 768, 772) || InRange(code, 774, 804) || InRange(code, 806, 809) ||
                 InRange(code, 818, 824) || InRange(code, 1283, 1286);
      break;
  }
  return p;
}

// The extras record of the edit commands (16 bytes on 32-bit targets; the
// two buffer addresses of 285 and 286 take pointer-sized slots from byte 8
// here): its 16-bit field at 2 holds 2; 287 and 336-338 carry payload words
// 3 and 4 at bytes 8 and 12.
constexpr size_t kExtrasBuffersAt = 8;
constexpr size_t kExtrasSize = kExtrasBuffersAt + 2 * sizeof(void*);

void* MakeExtras(const KrEngineCommand* command) {
  auto* extras = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(kExtrasSize)));
  if (extras == nullptr) return nullptr;
  std::memset(extras, 0, kExtrasSize);
  KrPutU16(extras, 2, 2);
  const uint16_t code = command->nCode;
  if (code == 287 || (code >= 336 && code <= 338)) {
    KrPutI32(extras, 8, Word(command, 3));
    KrPutI32(extras, 12, Word(command, 4));
  }
  return extras;
}

void FreeExtras(const KrEngineCommand* command, void* extras) {
  if (extras == nullptr) return;
  const uint16_t code = command->nCode;
  if (code == 285 || code == 286) {
    void* buffers[2];
    std::memcpy(buffers, static_cast<uint8_t*>(extras) + kExtrasBuffersAt, sizeof buffers);
    for (void* b : buffers)
      if (b != nullptr) KrFree(b);
  }
  KrFree(extras);
}

}  // namespace

int32_t ProcessSheetCommand(KrEngineCommand* command) {
  if (command == nullptr) return 0;
  // The chart commands run and answer the host on their own road.
  if (KrSheetChartCommand(command) != 0) return 1;
  const uint16_t code = command->nCode;
  const Preparation prep = PrepareFor(code);
  if (!prep.listed) return 0;
  KrDocView* document = KrGetDocument();
  if (document != nullptr) {
    if (code == 256 || code == 257) document->m_bSheetViewMode = 1;
    if (code == 258 || code == 260) document->m_bSheetViewMode = 0;
  }
  KrSheetEditResult result = {{0, 0, 0}, nullptr};
  // An extras record that cannot be had: the command goes on without it.
  if (prep.extras) result.extras = MakeExtras(command);
  if (code == 545) KrMakePageThumbnail(command);

  int32_t answer = 0;
  const int32_t raised = KrWithRecoveryPoint([&] { answer = KrWorkbookFrameEntry(command, &result); });
  PostEditResult(command, &result);
  if (raised == 0 && answer != 0) {
    if (answer == 3 && code == 284) PostEngineCall(284, 318, 0, command->pfnCallback, nullptr);
    if (code != 1023) {
      if (!prep.startJob && !prep.repaintByJob) {
        if (document != nullptr && answer != 64) ViewerRepaint(document);
        PostEngineCall5(command, 0, 0);
      } else {
        KrStartJobThread(command);
      }
      if (result.words[0] == 2) PostMessage2048(command, 1);
    }
  }
  FreeExtras(command, result.extras);
  return answer;
}
