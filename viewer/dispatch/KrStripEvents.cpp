#include "viewer/dispatch/KrStripEvents.h"

#include "common/context/KrEngineContext.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandPosters.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/screen/zoom/ContinuousNeeds.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"

using namespace kr_commands;

namespace {

constexpr uint16_t kZoomToRect = 15;
constexpr uint16_t kSearchStop = 51;
constexpr uint16_t kThumbnails = 54;

bool IsViewModeType(uint16_t type) { return (type >= 16 && type <= 20) || type == 29; }

// A screen change keeps the host's screen mode (the record's 16-bit mode
// and its last argument) as every screen change does; a changed mode
// resets the view.
void TakeScreenMode(KrEngineContext* ctx, KrDocView* doc, const KrEngineCommand* record) {
  KrCommandState* state = KrCommandStateOf(ctx);
  if (state == nullptr) return;
  state->nScreenMode = Half(record, 12);
  const auto last = static_cast<uint8_t>(Half(record, 14));
  const bool changed = state->nScreenModeByte != last;
  state->nScreenModeByte = last;
  if (changed) ViewerResetView(doc);
}

}  // namespace

ContinuousLayout* KrStripOf(KrDocView* doc) {
  if (doc == nullptr || doc->m_pLayout == nullptr || doc->m_pLayout->mode != 1) return nullptr;
  if (doc->m_nViewKind != 0 || !doc->m_bLoaded || ViewerMode1(doc) || IsPdf()) return nullptr;
  return doc->m_pLayout;
}

bool KrRouteToStrip(KrEngineContext* ctx, KrDocView* doc, KrEngineCommand* command) {
  ContinuousLayout* strip = KrStripOf(doc);
  if (strip == nullptr || ctx == nullptr || command == nullptr) return false;
  const uint16_t type = command->nEventType;
  switch (command->nCode) {
    case 3: {
      // A page move: the page arrives at the top of the strip with the
      // pages around it, and the host hears the page shown (the rendering
      // after the command loads and draws them).
      const int32_t page = Word(command, 1);
      const int32_t count = KrGetPageCount();
      if (page < 1 || page > count) return false;
      strip->onPageArrivedEvent(command);
      PostPageChanged(command, doc->m_nCurPage, count);
      PostViewMessage(command, doc->m_nZoom, 0, 0, 0);
      return true;
    }
    case 5:
      // The zoom to a rectangle and the fitting view modes; a zoom to a
      // value keeps the zoom rules' own path.
      if (type != kZoomToRect && !IsViewModeType(type)) return false;
      strip->onViewMode(command);
      return true;
    case 7:
      strip->onRotatePage(command);
      return true;
    case 8:
      TakeScreenMode(ctx, doc, command);
      strip->onChangeScreen(command);
      return true;
    case 17:
      // A redraw for changed content (the search's marks went, the
      // thumbnail strip ended): the pages are read again and every tile is
      // drawn anew. Other redraws leave the strip as it is.
      if (type != kSearchStop && type != kThumbnails) return false;
      if (ctx->m_ThumbRequest.nState == 2) ctx->m_ThumbRequest.nState = 0;
      strip->invalidateForEvent(command);
      strip->onDocumentChanged(command, true);
      return true;
    case 23:
      strip->onZoom(command);
      return true;
    case 24:
      strip->onScroll(command);
      return true;
    default:
      return false;
  }
}
