/*
 * Answers the host's C calls about the open PDF document, from text, outline and annotation
 * queries to annotation edits, saving and releasing buffers. The exported entries with work to do
 * run a body inside PdfViewerEntry, which turns a failure into a fixed answer, and take
 * PdfViewerLock there before using the viewer. The viewer is looked up anew on each call and not
 * kept here. PdfViewerGetMarkString and PdfViewerGetHyperLinkInfo take the lock alone and leave
 * failures to their caller's recovery scope. Annotation edits and removals clear the list's valid
 * mark, and the next count request rebuilds the list.
 */
#include "pdf/viewer/PdfViewerHostApi.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "common/context/KrEngineContext.h"
#include "common/text/KrUtf8.h"
#include "pdf/base/PdfMem.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfPageView.h"
#include "pdf/viewer/PdfViewer.h"
#include "pdf/viewer/PdfViewerEntry.h"
#include "pdf/viewer/PdfViewerLock.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/kwp/KrEditorTextQueries.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/host/KrHostMessagePosters.h"

namespace {

// Null without an engine context or a viewer. Call it with PdfViewerLock held and use the result
// only under that lock: closing the viewer takes the same lock to empty the slot and delete the
// object.
PdfViewer* Current() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? static_cast<PdfViewer*>(ctx->m_pPdfEngineState) : nullptr;
}

// The page view of the open document, or null.
PdfPageView* OpenView() {
  PdfViewer* viewer = Current();
  PdfPageView* view = viewer != nullptr ? viewer->pageView() : nullptr;
  // A viewer in the slot does not yet mean an open document: the load puts it there before it
  // opens the file, so the open state is tested as well.
  return view != nullptr && view->isOpen() ? view : nullptr;
}

}  // namespace

KR_EXPORT int32_t KrHasPDFText(void) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    PdfViewerLock lock;
    PdfViewer* viewer = Current();
    // The search ends at the first page with text, so a document without any has all its pages
    // read before the answer is 0.
    return viewer != nullptr && viewer->hasText() ? 1 : 0;
  });
}

KR_EXPORT int32_t KrHasPDFAnnots(void) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    PdfViewerLock lock;
    PdfViewer* viewer = Current();
    return viewer != nullptr && viewer->hasAnnots() ? 1 : 0;
  });
}

KR_EXPORT int32_t KrHasPDFAnnotsForPage(int32_t page) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    PdfViewerLock lock;
    PdfPageView* view = OpenView();
    return view != nullptr && view->hasAnnotsOnPage(page) ? 1 : 0;
  });
}

KR_EXPORT int32_t KrIsPDFUpdated(void) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    PdfViewerLock lock;
    PdfPageView* view = OpenView();
    // A view without a document or a layout answers 0, just as an unchanged document does, so the
    // host cannot tell the two apart by this call.
    if (view == nullptr || view->controller()->getDocument() == nullptr || view->layout() == nullptr)
      return 0;
    return view->backend()->isModified() != 0 ? 1 : 0;
  });
}

KR_EXPORT int32_t KrIsPDFSaveAble(void) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    PdfViewerLock lock;
    PdfPageView* view = OpenView();
    return view != nullptr && view->canSave() ? 1 : 0;
  });
}

KR_EXPORT int32_t KrPDFSaveAnnots(const char* path) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    PdfViewerLock lock;
    PdfPageView* view = OpenView();
    // The whole document is written, not the annotations alone: this is the same call the save
    // hook makes when it is given no page list.
    return view != nullptr && view->saveDocument(path) ? 1 : 0;
  });
}

KR_EXPORT void KrSetPDFAnnotMoveable(uint8_t movable) {
  PdfViewerEntry([&] {
    PdfViewerLock lock;
    PdfPageView* view = OpenView();
    // The setting lives on the open view's controller, so a call made without an open document is
    // dropped and not remembered for the next one.
    if (view != nullptr) view->controller()->annotsMovable = movable != 0 ? 1 : 0;
  });
}

KR_EXPORT int32_t KrSelectPdfObject(uint8_t code) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    PdfViewerLock lock;
    PdfPageView* view = OpenView();
    // The answer is selectionCommand's own value, not reduced to 0 or 1 as in the neighbouring
    // entries.
    return view != nullptr ? view->selectionCommand(code) : 0;
  });
}

KR_EXPORT int32_t KrGetPDFAnnotRectForView(int32_t page, float left, float top, float right,
                                           float bottom, int32_t mode, int32_t* outLeft,
                                           int32_t* outTop, int32_t* outRight, int32_t* outBottom) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    PdfViewerLock lock;
    PdfPageView* view = OpenView();
    if (view == nullptr) return 0;
    const float rect[4] = {left, top, right, bottom};
    float mapped[4];
    // Only the first rectangle of the range reaches the host.
    if (view->getTextRectsForArea(page, rect, 1, mode, mapped, 1) < 1) return 0;
    // The casts cut the fraction towards zero, so an edge at 10.9 becomes 10. A null pointer skips
    // its edge, and when no rectangle is found none of the four is written.
    if (outLeft != nullptr) *outLeft = static_cast<int32_t>(mapped[0]);
    if (outTop != nullptr) *outTop = static_cast<int32_t>(mapped[1]);
    if (outRight != nullptr) *outRight = static_cast<int32_t>(mapped[2]);
    if (outBottom != nullptr) *outBottom = static_cast<int32_t>(mapped[3]);
    return 1;
  });
}

KR_EXPORT int32_t KrGetPDFAnnotRectForView_EX(const void* request, int32_t* x, int32_t* y,
                                              int32_t* width, int32_t* height) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    PdfViewerLock lock;
    PdfPageView* view = OpenView();
    if (view == nullptr || request == nullptr) return 0;
    const auto* r = static_cast<const KrPdfAnnotRectRequest*>(request);
    const PdfAnnotRectRequest asked = {r->page, r->rects, r->count, r->mode, r->kind};
    float out[4];
    // The first rectangle of the request's in view pixels.
    if (view->getAnnotRectsForView(asked, out, 1) < 1) return 0;
    if (x != nullptr) *x = static_cast<int32_t>(out[0]);
    if (y != nullptr) *y = static_cast<int32_t>(out[1]);
    // The size is taken from the uncut edges and cut afterwards: edges 10.6 and 20.4 give x 10 and
    // width 9 (from 9.8), where subtracting the cut edges would give 10.
    if (width != nullptr) *width = static_cast<int32_t>(out[2] - out[0]);
    if (height != nullptr) *height = static_cast<int32_t>(out[3] - out[1]);
    return 1;
  });
}

KR_EXPORT int32_t KrGetPDFTOCCount(int32_t parent) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    PdfViewerLock lock;
    PdfViewer* viewer = Current();
    return viewer != nullptr ? viewer->tocCount(parent) : 0;
  });
}

KR_EXPORT int32_t KrGetPDFTOCList(int32_t parent, void* entries) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    PdfViewerLock lock;
    PdfViewer* viewer = Current();
    // No room is passed along, so the host must size `entries` beforehand by KrGetPDFTOCCount for
    // the same parent.
    return viewer != nullptr ? viewer->tocList(parent, static_cast<KrPdfTocEntry*>(entries)) : 0;
  });
}

namespace {

// The count of the annotation list (built when not current) posted to the
// host as message 1555 through `callback`; the post's result.
int32_t PostAnnotCount(PdfViewer* viewer, KrEventProcessFn callback) {
  // A failed build leaves the list empty, and the post below still goes out, with a count of 0.
  if (!viewer->annotCacheValid() && viewer->buildAnnotCache()) {
    // Only a complete list is current; one cut short by memory is built
    // again on the next call.
    viewer->markAnnotsValid();
  }
  KrEngineCommand command = {};
  command.nCode = 1555;
  command.nLength = 12;
  command.nEventType = 0;
  command.pfnCallback = callback;
  // The number itself travels in the pointer argument of the post; it is not the address of
  // anything and must not be dereferenced.
  const intptr_t count = viewer->annots().count();
  PdfViewerHostCall host;
  return PostCommandResult(&command, reinterpret_cast<void*>(count));
}

}  // namespace


KR_EXPORT int32_t KrEditPDFAnnotation(const void* record) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    PdfViewerLock lock;
    PdfViewer* viewer = Current();
    PdfPageView* view = OpenView();
    if (viewer == nullptr || view == nullptr || record == nullptr) return 0;
    const auto* r = static_cast<const KrPdfAnnotEditRecord*>(record);
    // The record has two text fields: where pointers are 4 bytes wide the address is held as an
    // integer in text32, otherwise `text` is the pointer itself.
    const char* text = sizeof(void*) == 4 ? reinterpret_cast<const char*>(uintptr_t(r->text32))
                                          : r->text;
    int32_t page = 0, num = 0, gen = 0;
    // Handles count from 1, and 0 names the annotation the editor made or moved last; a handle
    // that matches nothing ends the call before the list is invalidated.
    if (!viewer->annotObject(r->nFirst, &page, &num, &gen)) return 0;
    const bool done = view->editAnnotText(page, num, gen, r->nThird, text);
    // Cleared even when the edit reports failure, so the next count is made from a fresh list and
    // not from one read before the attempt.
    viewer->invalidateAnnots();
    return done ? 1 : 0;
  });
}

KR_EXPORT int32_t KrRemovePDFAnnotation(int32_t handle) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    PdfViewerLock lock;
    PdfViewer* viewer = Current();
    PdfPageView* view = OpenView();
    if (viewer == nullptr || view == nullptr) return 0;
    int32_t page = 0, num = 0, gen = 0;
    if (!viewer->annotObject(handle, &page, &num, &gen)) return 0;
    const bool done = view->removeAnnot(page, num, gen);
    // As after an edit, the list is given up whatever the result, since it may still hold the
    // removed annotation.
    viewer->invalidateAnnots();
    return done ? 1 : 0;
  });
}

KR_EXPORT int32_t KrGetPDFAnnotCount(void) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    PdfViewerLock lock;
    PdfViewer* viewer = Current();
    if (viewer == nullptr) return 0;
    // What returns here is the result of the post; the host gets the count itself through the
    // callback.
    return PostAnnotCount(viewer, viewer->callback());
  });
}

KR_EXPORT int32_t KrGetPDFAnnotListItem(int32_t index, void* record) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    PdfViewerLock lock;
    PdfViewer* viewer = Current();
    if (viewer == nullptr || record == nullptr) return 0;
    // `index` starts at 0, unlike the handles of the edit and remove calls, where 0 has a meaning
    // of its own.
    return viewer->annotRecord(index, static_cast<KrPdfAnnotRecord*>(record)) ? 1 : 0;
  });
}

KR_EXPORT const char* KrGetPropString(const char* key) {
  return PdfViewerEntry(static_cast<const char*>(""), [&]() -> const char* {
    PdfViewerLock lock;
    PdfViewer* viewer = Current();
    // The host only borrows this string: the viewer owns it and replaces it on the next call, so
    // it must be copied to be kept and never passed to KrReleaseData.
    return viewer != nullptr ? viewer->propString(key) : "";
  });
}

int32_t PdfViewerGetMarkString(char* buffer, int32_t size) {
  PdfViewerLock lock;
  if (buffer == nullptr || size < 1) return 0;
  // Terminated before anything is looked up, so each later return of 0 leaves an empty string in
  // the buffer.
  buffer[0] = 0;
  PdfPageView* view = OpenView();
  if (view == nullptr || view->controller() == nullptr) return 0;
  const KrString text = view->controller()->getSelectedText();
  if (text.length() <= 0) return 0;
  std::string utf8;
  KrAppendUtf16AsUtf8(&utf8, reinterpret_cast<const uint16_t*>(text.unicode()),
                      static_cast<size_t>(text.length()));
  size_t n = utf8.size();
  // One byte is kept for the terminator. With size 6 and "abcdé" (6 bytes, the last two being é),
  // n drops to 5, byte 5 is a continuation byte, and n steps back to 4, so "abcd" is copied whole.
  if (n > size_t(size) - 1) {
    n = size_t(size) - 1;
    // Back to the start of the character that would be cut.
    while (n > 0 && (static_cast<uint8_t>(utf8[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(buffer, utf8.data(), n);
  buffer[n] = 0;
  // 0 also when not even the first character fits: "é" with size 2 is cut back to n = 0.
  return n > 0 ? 1 : 0;
}

int32_t PdfViewerGetHyperLinkInfo(int32_t* use, char* text, char* target, uint8_t* redraw,
                                  int32_t* autoLink) {
  PdfViewerLock lock;
  (void)redraw;
  PdfPageView* view = OpenView();
  if (view == nullptr || view->controller() == nullptr || text == nullptr || target == nullptr) {
    return 0;
  }
  int32_t word = 0;
  // The link word goes to a local first, so `use` and `autoLink` keep their old values when the
  // selection holds no link.
  if (!view->controller()->findLinkInSelection(text, target, &word)) return 0;
  if (use != nullptr) *use = 1;
  if (autoLink != nullptr) *autoLink = word;
  return 1;
}

KR_EXPORT char* KrGetPDFText(int32_t page) {
  return PdfViewerEntry(static_cast<char*>(nullptr), [&]() -> char* {
    PdfViewerLock lock;
    PdfViewer* viewer = Current();
    // Each call makes a new buffer that the host has to release. A page without text still gives a
    // buffer, holding just the terminator, so null means no open document or a failure.
    return viewer != nullptr && viewer->pageView()->isOpen() ? viewer->pageTextBuffer(page) : nullptr;
  });
}

KR_EXPORT int32_t KrGetScrollInfo_Pdf(int32_t* out) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    PdfViewerLock lock;
    PdfViewer* viewer = Current();
    if (viewer == nullptr || out == nullptr) return 0;
    // Goes through the same numbered commands as the event core's queries; -1 marks the third
    // argument as unused, and `out` is the record the command works on.
    return viewer->command(17, 0, 0, -1, out);
  });
}

KR_EXPORT int32_t KrApplyPDFSlideAnnotation(void) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    PdfViewerLock lock;
    PdfViewer* viewer = Current();
    return viewer != nullptr ? viewer->command(46, 0, 0, -1, nullptr) : 0;
  });
}

KR_EXPORT void KrReleaseData(void* block, int32_t flag) {
  PdfViewerEntry([&] {
    PdfViewerLock lock;
    // Only flag 0 frees; with another flag the block stays allocated. The block must come from the
    // PdfMem heap, since it is handed straight to that heap's free.
    if (block != nullptr && flag == 0) PdfMem::free(block);
  });
}

// The annotation-edit and pen setters of the host's PDF calls do nothing in
// this engine (the viewer's own annotation store and pen do that work); the
// pen mode answers 0 and the remove-all 0.
KR_EXPORT void KrCreatePDFAnnotation(void*, void*, int32_t, int32_t, int32_t, int32_t, int32_t) {}
KR_EXPORT void KrCreatePDFStickyNote(int32_t, int32_t) {}
KR_EXPORT void KrCreatePDFStickyNote_ex(int32_t, int32_t) {}
KR_EXPORT void KrPDFPenDraw(void*, void*, int32_t, int32_t) {}
KR_EXPORT void KrPDFSetPenMode(int32_t) {}
KR_EXPORT void KrPDFPenColor(int32_t) {}
KR_EXPORT void KrPDFFillColor(int32_t) {}
KR_EXPORT void KrPDFPenSize(int32_t) {}
KR_EXPORT void KrPDFPenTransparenc(int32_t) {}
KR_EXPORT int32_t KrRemoveAllPDFAnnotation(void) { return 0; }
KR_EXPORT void KrCreateFontInfo(void*) {}
KR_EXPORT int32_t KrPDFGetPenMode(void) { return 0; }
