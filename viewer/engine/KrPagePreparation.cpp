// The current-page preparation of the page thread.
#include "common/context/KrEngineContext.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/state/KrViewEntryNeeds.h"

namespace {

constexpr uint16_t kRedrawPageBitmap = 522;
constexpr int32_t kPagePrepared = 2;

}  // namespace

// The current page's list is read when the view does not hold it yet
// (viewer files); 2 once the view has its page, 0 when it has none.
int32_t ViewerPrepareCurrentPage(KrDocView* document) {
  if (document == nullptr || document->m_nCurPage < 1) return 0;
  int32_t page = document->m_nCurPage;
  if (document->m_pPageRecord == nullptr && ViewerRenderPage(document, &page, 0, 0) == nullptr) {
    return 0;
  }
  return document->m_pPageRecord != nullptr ? kPagePrepared : 0;
}

// The page thread hands the view the redraw of its page bitmap; no other
// command reaches the view this way.
int32_t ViewerRunCommand(KrDocView* document, KrEngineCommand* command) {
  if (document == nullptr || command == nullptr) return 0;
  if (command->nCode != kRedrawPageBitmap) return 0;
  return RedrawPageBitmap_KWP(document) != 0 ? kPagePrepared : 0;
}
