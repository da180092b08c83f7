/*
 * Supplies link-time defaults for operations that other viewer areas may define. Each body is
 * weak, so a strong definition of the same function wins and callers need no test for which one
 * they got. Most defaults answer null, 0 or false and change nothing. The screen mode and
 * keep-zoom flag instead go through the shared properties, and teardown still releases the view
 * record.
 */
#include "viewer/screen/extent/RecordNeeds.h"

#include "viewer/state/KrDocView.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/screen/extent/ViewerDocView.h"
#include "viewer/screen/cache/ViewerPageFrame.h"
#include "viewer/screen/cache/ViewerProperties.h"
#include "viewer/screen/cache/ViewerShapePainter.h"

// A strong definition must match the parameter types too: a different list makes an overload, and
// calls stay here without a link error.
#define KR_RECORD_WEAK __attribute__((weak))

KR_RECORD_WEAK ContinuousLayout* ViewerNewContinuousLayout(KrDocView*, KrEngineContext*) {
  return nullptr;
}
// Nothing to free, as the default creator allocates nothing; a strong creator needs a strong
// version of this, or its layouts leak.
KR_RECORD_WEAK void ViewerDeleteContinuousLayout(ContinuousLayout*) {}
KR_RECORD_WEAK int32_t ViewerLayoutMode(KrDocView*) { return 0; }
KR_RECORD_WEAK KrPoint ViewerLayoutMoveTest(KrDocView*, int32_t, int32_t) { return KrPoint(0, 0); }
// Leaves the rect and record unwritten, so they mean something only after a non-zero page number.
KR_RECORD_WEAK int32_t ViewerLayoutPageAt(KrDocView*, int32_t, int32_t, KrRect*, void**, int32_t) {
  return 0;
}
KR_RECORD_WEAK int32_t ViewerGetPageBoxExtent(KrDocView*) { return 0; }
KR_RECORD_WEAK void* ViewerLayoutPageRecord(KrDocView*, int32_t) { return nullptr; }
KR_RECORD_WEAK void ViewerSetPageEntrySize(KrDocView*, const void*, int32_t, int32_t) {}
KR_RECORD_WEAK void ViewerLayoutClearMarks(KrDocView*) {}

KR_RECORD_WEAK void ViewerBuildFontList(KrDocView*) {}
KR_RECORD_WEAK void ViewerFreeFontList(KrDocView*) {}
// Until the full teardown exists, at least what the record itself owns goes.
KR_RECORD_WEAK void ViewerTeardownView(KrDocView* view) { ViewerReleaseViewRecord(view); }

KR_RECORD_WEAK void FocusResetState(KrDocView*) {}
KR_RECORD_WEAK void FocusDrawMarker(KrDocView*) {}
KR_RECORD_WEAK void ReadingViewCommand_KWP(KrDocView*, int32_t, int32_t) {}

// The word-processor view's page and document sizes, its page moves and its
// margins, until the word-processor screen provides them.
KR_RECORD_WEAK int32_t GetDocHeightPx_KWP(KrDocView*, int32_t) { return 0; }
KR_RECORD_WEAK int32_t GetDocWidthPx_KWP(KrDocView*, int32_t) { return 0; }
KR_RECORD_WEAK int32_t GetPageHeightPx_KWP(KrDocView*, int32_t) { return 0; }
KR_RECORD_WEAK int32_t GetPageWidthPx_KWP(KrDocView*, int32_t) { return 0; }
KR_RECORD_WEAK int32_t GetPageCount_KWP() { return 0; }
KR_RECORD_WEAK void ClampToTopLeftMargin_KWP(KrDocView*, int32_t*, int32_t*) {}
KR_RECORD_WEAK void PublishDocExtent_KWP() {}
KR_RECORD_WEAK int32_t GoToPage_KWP(KrDocView*, int32_t) { return 0; }
// Counted in hundredths of a percent, 10000 is 100 percent; a 0 here would be no usable zoom.
KR_RECORD_WEAK int32_t GetFitZoom_KWP(KrDocView*, int32_t) { return 10000; }

// The page cache and the page renderer, until the view painting provides them.
KR_RECORD_WEAK void PageCache::freePage(KrDocView*, int32_t, int32_t) {}
KR_RECORD_WEAK void* ViewerRenderPage(KrDocView*, int32_t*, int32_t, int32_t) { return nullptr; }

// The registry of per-page object lists, until the page frame provides it.
KR_RECORD_WEAK KrObjectList* ViewerFindObjectList(KrDocView*, int32_t) { return nullptr; }
// The list is not kept, so the default ViewerFindObjectList still answers null afterwards.
KR_RECORD_WEAK int32_t ViewerAddObjectList(KrDocView*, KrObjectList*) { return 0; }

KR_RECORD_WEAK bool FocusGetBand(KrDocView*, KrDib**, int32_t*, int32_t*) { return false; }
KR_RECORD_WEAK void ViewerFreeObjectLists(KrDocView*) {}
KR_RECORD_WEAK void ViewerFreeClipStack(KrDocView*) {}

KR_RECORD_WEAK int32_t ViewerKwpScreenMode() { return ViewerGetProperties()->nKwpScreenMode; }
// Writes the field ViewerKwpScreenMode reads; replace both together, or the mode set and the mode
// read can differ.
KR_RECORD_WEAK void ViewerKwpSetScreenMode(int32_t mode) {
  ViewerGetProperties()->nKwpScreenMode = mode;
}
KR_RECORD_WEAK int8_t ViewerGetKeepZoomFlag() {
  return static_cast<int8_t>(ViewerGetProperties()->bKeepZoom);
}
