// Recording definitions of the viewer operations under the engine API's view
// entries: every symbol of viewer/engine/KrViewEntryMap.cpp (so that file stays out
// of this binary) and the operations the entries need of code not built yet.
// Each call is logged with its arguments; answers and raises are steerable.
#include "viewer/ViewerEntriesTestSeams.h"

#include <cstdio>
#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "image/KrDib.h"
#include "thread/KrThreadManager.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/state/KrViewEntryNeeds.h"

namespace kr_entrytest {

// The single instance is built on the first call and shared by the tests and the recording
// functions below, so a setting made in one test lasts into the next unless reset() runs between
// them.
EntrySeams& EntrySeams::get() {
  static EntrySeams seams;
  return seams;
}

// Assigning a default-built object restores the header's initial values and empties the log in
// place, so references obtained from get() stay valid.
void EntrySeams::reset() { *this = EntrySeams(); }

// Logs the call and, when asked, raises in the calling thread instead of
// answering.
void Call(const char* name, std::initializer_list<int32_t> args) {
  EntrySeams& s = EntrySeams::get();
  std::string line = name;
  for (int32_t a : args) line += " " + std::to_string(a);
  // The entry is stored before a possible raise, so a raising call still appears in the log.
  // Call("about", {20000, 5, 7}) gives "about 20000 5 7"; an empty list gives the bare name.
  s.calls.push_back(line);
  // Without a context or a thread record the observed values keep what an earlier call left, or -1
  // and 0 after a reset.
  if (KrEngineContext* ctx = KrGetContext()) {
    if (KrThreadState* me = KrGetCurrentThreadRecord(KrContextThreadManager(ctx))) {
      s.slicedDuringCall = me->m_bTimeSliced;
    }
    s.openStateDuringCall = ctx->m_status.nDocumentState;
  }
  // The flag is not cleared here, so every later call raises too until the test turns it off.
  if (s.raise) KibRaise(KrGetContext(), 2);
}

}  // namespace kr_entrytest

using kr_entrytest::Call;
using kr_entrytest::EntrySeams;

// ---- viewer/engine/KrViewEntryMap.cpp's operations.
int32_t ViewerQuickZoom(KrDocView* doc, int32_t zoom) {
  Call("quick", {zoom});
  // The zoom changes only with a nonzero answer, so a test can tell a refused zoom from an applied
  // one by the view itself.
  if (EntrySeams::get().answer) doc->m_nZoom = zoom;
  return EntrySeams::get().answer;
}
int32_t ViewerZoomAbout(KrDocView* doc, int32_t zoom, int32_t x, int32_t y) {
  Call("about", {zoom, x, y});
  if (EntrySeams::get().answer) doc->m_nZoom = zoom;
  return EntrySeams::get().answer;
}
void ViewerScrollBy(int32_t point[2], KrDocView*, int32_t x, int32_t y, int32_t mode,
                    int32_t touch) {
  Call("scrollby", {x, y, mode, touch});
  // Halving makes the applied offset differ from the requested one: 30 gives 15, and -5 gives -2
  // because integer division drops the fraction.
  point[0] = x / 2;  // the applied part of the offset
  point[1] = y / 2;
}
void ViewerScrollDirection(int32_t point[2], KrDocView* doc, uint16_t direction) {
  // The scroll flag is logged as it stands during the call, which shows whether the caller had set
  // it beforehand.
  Call("scrolldir", {direction, doc->m_bScrollFlag});
  point[0] = 0;
  point[1] = 40;
}
int32_t ViewerResize(KrDocView*, int32_t width, int32_t height, int32_t step) {
  Call("resize", {width, height, step});
  return EntrySeams::get().answer;
}
int32_t ViewerResizeOwnPages(KrDocView*, int32_t width, int32_t height, int32_t step) {
  Call("resize-own", {width, height, step});
  return EntrySeams::get().answer;
}
void ViewerZoomToRectOwnPages(KrDocView*, int32_t l, int32_t t, int32_t r, int32_t b) {
  Call("rect-own", {l, t, r, b});
}
void ViewerEmptyHook(KrDocView*, int32_t flag) { Call("hook", {flag}); }
// The sizes are written only on success; a listed page or a failed create returns null and leaves
// them untouched.
KrDib* ViewerRenderThumbnail(KrDocView*, int32_t page, int32_t* width, int32_t* height) {
  Call("thumb", {page});
  EntrySeams& s = EntrySeams::get();
  for (int32_t p : s.pagesWithoutThumbnail) {
    if (p == page) return nullptr;
  }
  auto* image = new KrDib();
  if (image == nullptr || !image->create(8, 6, 16)) {
    delete image;
    return nullptr;
  }
  *width = 8;
  *height = 6;
  // No pointer is kept here, so the caller must free the image.
  return image;
}
int32_t ViewerSlideThumbnail(KrDocView*, const KrEngineCommand* request) {
  Call("slide-thumb", {request->nCode});
  return EntrySeams::get().answer;
}
int32_t ViewerSheetThumbnail(KrDocView*, const KrEngineCommand* request) {
  Call("sheet-thumb", {request->nCode});
  return EntrySeams::get().answer;
}
void ViewerSetPageMode(KrDocView*, int32_t mode, int32_t) { Call("pagemode", {mode}); }

// ---- Operations the entries need of code not built yet.
void ViewerFitViewMode(KrDocView* doc) {
  Call("fit", {});
  // The whole flag word is replaced, so bits set before the fit do not survive it.
  doc->m_wFlags = EntrySeams::get().flagsAfterFit;
}
void ViewerFitViewModeAlt(KrDocView* doc, int32_t own) {
  Call("fit-alt", {own});
  doc->m_wFlags = EntrySeams::get().flagsAfterFit;
}
uint8_t ViewerRunViewRequest(KrDocView*, uint16_t flags, int32_t value, const int32_t* five,
                             KrEventProcessFn) {
  // `five` must point to at least five values, as its first and last are read without a null
  // check.
  Call("viewrequest", {flags, value, five[0], five[4]});
  return static_cast<uint8_t>(EntrySeams::get().answer);
}
int32_t ViewerFindWordStep(KrDocView*, uint8_t type, uint8_t value, int32_t a, int32_t b) {
  Call("findword", {type, value, a, b});
  return EntrySeams::get().answer;
}
int32_t ViewerHyperlinkHitTest(KrDocView*, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                               int32_t) {
  Call("link", {x, y});
  return EntrySeams::get().answer;
}
int32_t ViewerSaveImageFile(KrDib*, const char* path, int32_t kind) {
  Call("save", {kind});
  // Call takes integers only, so the path is kept in a list of its own, in call order; a raising
  // save adds none.
  EntrySeams::get().savedPaths.push_back(path);
  return EntrySeams::get().saveAnswer;
}
KrDib* ViewerDrawOverview(KrDocView*, int32_t* width, int32_t* height) {
  Call("overview", {});
  *width = *height = 0;
  return nullptr;
}
int32_t ViewerPrepareCurrentPage(KrDocView*) {
  Call("prepare", {});
  return EntrySeams::get().prepareAnswer;
}
int32_t ViewerRunCommand(KrDocView*, KrEngineCommand* command) {
  Call("run", {command->nCode, command->nLength, command->nEventType});
  return EntrySeams::get().runAnswer;
}
void* ViewerStoredPage(KrDocView*, int32_t page) {
  EntrySeams& s = EntrySeams::get();
  // The record appears only after ViewerLoadPageRecord has run, and only for the configured page,
  // so a caller has to load and then look up again. Lookups are not logged.
  return s.storedLoaded && page == s.storedPage ? s.stored : nullptr;
}
void* ViewerParsedPage(KrDocView*, int32_t) { return nullptr; }
int32_t ViewerLoadPageRecord(KrDocView*, int32_t page) {
  Call("load", {page});
  EntrySeams::get().storedLoaded = true;
  return 1;
}
int32_t ViewerParsePageRecord(KrDocView*, int32_t page) {
  Call("parse", {page});
  return 1;
}
void* ViewerReadStoredPage(KrDocView*, const int32_t* stored) {
  Call("read", {stored[0], stored[1]});
  // With the default record this logs "read 64 128", showing that the caller passed on what
  // ViewerStoredPage gave it. The returned address lies inside the shared instance and must not be
  // freed.
  return &EntrySeams::get().pageObject;
}
