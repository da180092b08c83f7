// The engine API's view entries: thin, guarded operations that run one view
// operation of the viewer on the current document and, where the view
// changed, bring it up to date. The command dispatcher, the edit stage, the
// screen-change step and the gesture steps call them.
//
// Guards come first and change nothing when they fail. Each operation runs
// with the calling thread's recovery point armed and a kib_try frame around
// it, so a raise or an exhausted heap ends only the entry, which then gives
// its failure answer.
#include "viewer/engine/KrViewEntries.h"

#include "platform/KrExport.h"

#include <algorithm>
#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrFileSystem.h"
#include "common/services/KrUnits.h"
#include "pdf/PdfViewer.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/jobs/KrJobs.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/engine/KrViewEntriesArmed_p.h"
#include "viewer/engine/KrTouchCentreScope_p.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/screen/zoom/ViewerZoom.h"

using namespace kr_commands;

namespace {

constexpr int32_t kOpening = 4097;
constexpr int32_t kWorking = 4098;
constexpr int32_t kFinished = 4100;

void SetViewBusy(int32_t busy) {
  if (KrCommandState* state = KrCurrentCommandState()) state->nViewBusy = busy;
}

using kr_view_entries::Armed;

KrDocView* OpenDocument() { return KrIsDocumentOpen() ? KrGetDocument() : nullptr; }

KrDocView* OpenUnrestricted() {
  KrDocView* doc = OpenDocument();
  return ViewerDocIsRestricted(doc) ? nullptr : doc;
}

void SetOpenState(int32_t state) {
  if (KrEngineContext* ctx = KrGetContext()) ctx->m_status.nDocumentState = state;
}

void SetViewResult(int32_t value) {
  if (KrCommandState* state = KrCurrentCommandState()) state->nLastZoom = value;
}

void Update(KrDocView* doc) { ViewerUpdateAfterEdit(doc, 1, 0); }

// Copies a host path into `out` (cut to its capacity, zero-terminated) with
// backslashes turned into slashes.
void CopyPath(const char* path, char* out, size_t capacity) {
  out[0] = 0;
  if (path == nullptr) return;
  size_t n = 0;
  while (n + 1 < capacity && path[n] != 0) {
    out[n] = path[n];
    ++n;
  }
  out[n] = 0;
  KrNormalizePath(out);
}

}  // namespace

int32_t KrViewStateBusy() {
  const KrCommandState* state = KrCurrentCommandState();
  return state != nullptr ? state->nViewBusy : 0;
}

// ---- Pen layer.

int32_t KrEraseAllPen() {
  KrDocView* doc = KrGetDocument();
  const int32_t cls = KrGetDocumentClass(doc);
  if (doc == nullptr || (cls != 1 && cls != 3)) return 0;
  int32_t erased = 0;
  if (!Armed([&] {
        erased = ViewerEraseAllPen(doc);
        if (erased) Update(doc);
      })) {
    return 0;
  }
  return erased ? 1 : 0;
}

// The screen-change step: `changed` is the pen layer's mode, the event type
// its value.
int32_t KrSetPenViewMode(int32_t changed, int32_t eventType, KrEngineCommand* record) {
  KrDocView* doc = KrGetDocument();
  const int32_t cls = KrGetDocumentClass(doc);
  if (doc == nullptr || cls < 1 || cls > 4 || cls == 2) return 0;
  return Armed([&] { ViewerSetPenViewMode(doc, changed, record, eventType); }) ? 1 : 0;
}

// ---- View operations of the dispatcher.

int32_t KrReportTextAreas(KrEventProcessFn callback) {
  KrDocView* doc = OpenDocument();
  if (doc == nullptr) return 0;
  return Armed([&] { ViewerReportTextAreas(doc, callback); }) ? 1 : 0;
}

int32_t KrRunViewRequest(int32_t flags, const int32_t values[6], KrEventProcessFn callback) {
  KrDocView* doc = OpenDocument();
  if (doc == nullptr || values == nullptr) return 0;
  // Without a second value the viewer is asked for everything.
  if (values[0] == 0) flags = 65535;
  uint8_t answer = 0;
  if (!Armed([&] {
        answer = ViewerRunViewRequest(doc, static_cast<uint16_t>(flags), values[0], values + 1,
                                      callback);
      })) {
    return 0;
  }
  return answer;
}

int32_t KrRunPointRequest(const int32_t values[8], KrEventProcessFn callback) {
  KrDocView* doc = OpenDocument();
  if (doc == nullptr || values == nullptr) return 0;
  uint8_t answer = 0;
  if (!Armed([&] { answer = ViewerRunPointRequest(doc, values, callback); })) return 0;
  return answer;
}

// Event 106's record request: the viewer takes it and answers 0 (nothing
// was run); what the request asks of the view is not defined for this
// viewer, so it changes nothing.
uint8_t ViewerRunRecordRequest(KrDocView*, KrEngineCommand*) { return 0; }

int32_t KrRunRecordRequest(KrEngineCommand* command) {
  KrDocView* doc = OpenDocument();
  if (doc == nullptr || command == nullptr) return 0;
  uint8_t answer = 0;
  if (!Armed([&] { answer = ViewerRunRecordRequest(doc, command); })) return 0;
  return answer;
}

int32_t KrRunLassoPath(KrEngineCommand* command) {
  KrDocView* doc = OpenDocument();
  if (doc == nullptr || command == nullptr) return 0;
  int32_t selected = 0;
  if (!Armed([&] {
        selected = ViewerLassoPath(doc, command);
        if (selected) Update(doc);
      })) {
    return 0;
  }
  return selected ? 1 : 0;
}

// Block: +0 mode, +4 result, +8 text (1,024 bytes), +1032 entry count,
// +1036 the entry's value.
int32_t KrRunMatchList(KrEngineCommand* command, void* block1040) {
  KrEngineContext* ctx = KrGetContext();
  if (command == nullptr || block1040 == nullptr || ctx == nullptr || ctx->m_bSuspended) return 0;
  KrDocView* doc = KrGetDocument();
  if (doc == nullptr || !doc->m_bLoaded || ViewerDocIsRestricted(doc)) return 0;
  uint8_t* block = static_cast<uint8_t*>(block1040);
  auto put = [block](size_t offset, int32_t v) { KrPutI32(block, offset, v); };
  put(1032, 0);
  const int32_t mode = Half(command, 0);
  put(0, mode);
  if (mode == 0 || mode > 4) return 1;
  const int32_t n = Half(command, 2);
  Armed([&] {
    void* holder = ViewerMatchListHolder();
    switch (mode) {
      case 1:
        if (holder != nullptr) {
          put(4, ViewerMatchListSearch(holder, command));
          put(1032, ViewerMatchListCount(holder));
          Update(doc);
        }
        break;
      case 2: {
        const int32_t count = holder ? ViewerMatchListCount(holder) : 0;
        if (n < count && ViewerMatchListSelect(holder, doc, n)) {
          put(4, n);
          Update(doc);
        } else {
          put(4, -1);
        }
        put(1032, count);
        break;
      }
      case 3: {
        put(4, n);
        const int32_t count = holder ? ViewerMatchListCount(holder) : 0;
        char* text = reinterpret_cast<char*>(block + 8);
        int32_t value = 0;
        if (n < count && ViewerMatchListText(holder, n, text, 1024, &value)) {
          text[1023] = 0;
          put(1036, value);
        } else {
          put(4, -1);
        }
        put(1032, count);
        break;
      }
      case 4:
        if (holder != nullptr) ViewerMatchListClear(holder);
        put(4, -1);
        put(1032, 0);
        Update(doc);
        break;
      default:
        break;
    }
  });
  // A raise answers as the modes do: the block holds what was stored.
  return 1;
}

int32_t KrChangeScreenSize(int32_t width, int32_t height, int32_t step, int32_t) {
  KrDocView* doc = KrGetDocument();
  if (doc == nullptr || KrGetContext() == nullptr || ViewerDocIsRestricted(doc)) return 0;
  int32_t changed = 0;
  if (!Armed([&] {
        changed = ViewerMode1(doc) ? ViewerResizeOwnPages(doc, width, height, step)
                                   : ViewerResize(doc, width, height, step);
      })) {
    return 0;
  }
  return changed ? 1 : 0;
}

int32_t KrZoomToRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  KrDocView* doc = OpenUnrestricted();
  if (doc == nullptr) return 0;
  // Corners in any order, clipped to the screen.
  const int32_t sw = KrGetScreenWidth(), sh = KrGetScreenHeight();
  const int32_t l = std::clamp(std::min(left, right), 0, std::max(sw, 0));
  const int32_t r = std::clamp(std::max(left, right), 0, std::max(sw, 0));
  const int32_t t = std::clamp(std::min(top, bottom), 0, std::max(sh, 0));
  const int32_t b = std::clamp(std::max(top, bottom), 0, std::max(sh, 0));
  Armed([&] {
    if (ViewerMode1(doc)) {
      ViewerZoomToRectOwnPages(doc, l, t, r, b);
    } else {
      ViewerZoomToRect(doc, l, t, r, b);
    }
  });
  return 1;  // a raise answers 1 as well
}

int32_t KrSetViewFreeze(int32_t eventType) {
  KrDocView* doc = KrGetDocument();
  if (doc == nullptr || ViewerDocIsRestricted(doc)) return 0;
  doc->m_bViewFreeze = static_cast<uint8_t>(eventType);
  if (eventType != 0) {
    doc->m_nFreezeRotation = doc->m_nRotation;
    doc->m_nFreezeZoom = static_cast<uint16_t>(doc->m_nZoom);
    doc->m_nFreezeScrollX = doc->m_nScrollX;
    doc->m_nFreezeScrollY = doc->m_nScrollY;
    // The continuous layout neither composes nor relayouts while frozen.
    doc->m_bHold = 1;
    return 1;
  }
  const bool changed = doc->m_nFreezeRotation != doc->m_nRotation ||
                       doc->m_nFreezeZoom != static_cast<uint16_t>(doc->m_nZoom) ||
                       doc->m_nFreezeScrollX != doc->m_nScrollX ||
                       doc->m_nFreezeScrollY != doc->m_nScrollY;
  doc->m_nRotation = doc->m_nFreezeRotation;
  // A zoom is never 0: a thaw without a freeze keeps the zoom it has.
  if (doc->m_nFreezeZoom != 0) doc->m_nZoom = doc->m_nFreezeZoom;
  doc->m_nScrollX = doc->m_nFreezeScrollX;
  doc->m_nScrollY = doc->m_nFreezeScrollY;
  doc->m_bHold = 0;
  if (doc->m_pLayout != nullptr) {
    doc->m_pLayout->screenRect = KrRect(0, 0, KrGetRotatedScreenWidth(doc->m_nRotation),
                                        KrGetRotatedScreenHeight(doc->m_nRotation));
  }
  doc->m_nScrollAnchor[0] = doc->m_nScrollAnchor[1] = -1;
  if (changed) ViewerEmptyHook(doc, 1);
  return 1;
}

int32_t KrHyperlinkHitTest(int32_t x, int32_t y) {
  KrDocView* doc = OpenUnrestricted();
  if (doc == nullptr) return 0;
  int32_t hit = 0;
  if (!Armed([&] {
        hit = ViewerHyperlinkHitTest(doc, x, y, 0, 0, 0, 0);
        if (hit) ViewerEmptyHook(doc, 1);
      })) {
    return 0;
  }
  return hit ? 1 : 0;
}

int32_t KrSetHyperlinkMode(int32_t typeLow, int32_t flag) {
  KrDocView* doc = OpenUnrestricted();
  if (doc == nullptr) return 0;
  doc->m_hyperlinkMode[0] = static_cast<uint8_t>(typeLow);
  doc->m_hyperlinkMode[1] = static_cast<uint8_t>(flag);
  ViewerEmptyHook(doc, 1);
  return 0;
}

int32_t KrFindWordStep(int32_t type, int32_t half, int32_t a, int32_t b) {
  KrDocView* doc = OpenUnrestricted();
  if (doc == nullptr) return 0;
  if (type == 2) return 1;
  int32_t step = 0;
  if (!Armed([&] {
        step =
            ViewerFindWordStep(doc, static_cast<uint8_t>(type), static_cast<uint8_t>(half), a, b);
      })) {
    return 0;
  }
  return step;
}

namespace {

// The two view-mode operations: the view flag word afterwards tells whether
// the view changed its mode (2) or not (1).
template <typename Operation>
int32_t RunViewMode(Operation operation, uint16_t changedA, uint16_t changedB) {
  KrDocView* doc = OpenUnrestricted();
  if (doc == nullptr || doc->m_bViewFreeze != 0) return 0;
  SetViewBusy(1);
  const bool done = Armed([&] { operation(doc); });
  SetViewBusy(0);
  if (!done) return 0;
  return doc->m_wFlags == changedA || doc->m_wFlags == changedB ? 2 : 1;
}

}  // namespace

int32_t KrFitViewMode() {
  return RunViewMode([](KrDocView* doc) { ViewerFitViewMode(doc); }, 22, 6);
}

int32_t KrFitViewModeAlt() {
  return RunViewMode([](KrDocView* doc) { ViewerFitViewModeAlt(doc, ViewerMode1(doc) ? 1 : 0); },
                     18, 2);
}

int32_t KrSetZoom(int32_t mode, int32_t value, int32_t zoom, int32_t x, int32_t y) {
  KrDocView* doc = OpenUnrestricted();
  if (doc == nullptr) return 0;
  KrEngineContext* ctx = KrGetContext();
  // An unset maximum (0) sets no limit.
  const int32_t maximum = ctx->m_nZoomMax;
  int32_t target = zoom;
  if (maximum > 0 && zoom > maximum) {
    if (doc->m_nZoom == maximum) return 0;
    target = maximum;
  }
  SetOpenState(kOpening);
  int32_t answer = 0;
  {
    UnslicedScope unsliced;
    const bool done = Armed([&] {
      SetOpenState(kWorking);
      if (mode == 1) {
        // A pinch step keeps its focus in place as the end step does, or the
        // end step, at the zoom reached, has nothing left to place.
        kr_view_entries::TouchCentreScope touch(doc, x, y);
        answer = ViewerQuickZoom(doc, value);
      } else if (mode == 2) {
        answer = ViewerZoomAbout(doc, target, x, y);
      }
    });
    if (!done) answer = 0;
  }
  SetViewResult(answer ? doc->m_nZoom : 0);
  SetOpenState(kFinished);
  return answer;
}

int32_t KrScrollView(int32_t kind, int32_t direction, int32_t flag, int32_t x, int32_t y,
                     int32_t out[2]) {
  KrDocView* doc = OpenUnrestricted();
  if (doc == nullptr) return 0;
  KrStopFlaggedJob();
  UnslicedScope unsliced;
  int32_t point[2] = {0, 0};
  SetOpenState(kOpening);
  if (IsPdf()) {
    PdfViewerQuery(8, 27, 0, -1, nullptr);
    PdfViewerQuery(12, x, y, -1, nullptr);
    kind = 0;
  }
  const bool done = Armed([&] {
    SetOpenState(kWorking);
    if (kind == 2 || kind == 3) {
      ViewerScrollBy(point, doc, x, y, kind == 3 ? 1 : 0, 1);
    } else if (kind == 1) {
      doc->m_bScrollFlag = static_cast<uint8_t>(flag);
      ViewerScrollDirection(point, doc, static_cast<uint16_t>(direction));
      doc->m_bScrollFlag = 0;
    }
  });
  doc->m_bScrollFlag = 0;
  if (out != nullptr) {
    out[0] = point[0];
    out[1] = point[1];
  }
  SetOpenState(kFinished);
  if (!done) return 0;
  SetViewResult(1);
  return 1;
}

// ---- Screen capture.

int32_t KrSaveScreenCapture(const char* path, int32_t* width, int32_t* height) {
  KrDocView* doc = OpenDocument();
  if (doc == nullptr || path == nullptr) return 0;
  char normalised[kKrPathSize];
  CopyPath(path, normalised, sizeof normalised);
  int32_t result = 0;
  if (!Armed([&] { result = ViewerSaveScreenImage(doc, normalised, width, height); })) return 0;
  return result;
}

KR_EXPORT int32_t KrSaveScreenCaptureEx(const char* path, int32_t kind, int32_t left, int32_t top,
                                        int32_t right, int32_t bottom) {
  KrDocView* doc = OpenDocument();
  if (doc == nullptr || path == nullptr) return 0;
  char normalised[kKrPathSize];
  CopyPath(path, normalised, sizeof normalised);
  int32_t result = 0;
  UnslicedScope unsliced;
  if (!Armed([&] {
        result = ViewerSaveScreenImageRect(doc, normalised, kind, left, top, right, bottom);
      })) {
    return 0;
  }
  return result;
}

// ---- Draw-screen metrics.

int32_t KrGetDrawScreenPageSize(int32_t* width, int32_t* height) {
  KrDocView* doc = OpenDocument();
  if (doc == nullptr || KrGetDocumentClass(doc) != 3) return 0;
  KrPoint size(0, 0);
  int32_t ok = 0;
  if (!Armed([&] { ok = ViewerGetPenPageSize(doc, &size); }) || !ok) return 0;
  if (width) *width = size.x;
  if (height) *height = size.y;
  return 1;
}

