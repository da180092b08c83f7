#include "viewer/events/KrCheckEventAllowed.h"

#include <initializer_list>

#include "common/context/KrEngineContext.h"
#include "viewer/events/KrGuiEventType.h"
#include "viewer/state/KrDocView.h"

namespace {

bool OneOf(uint16_t type, std::initializer_list<uint16_t> types) {
  for (uint16_t t : types) {
    if (t == type) return true;
  }
  return false;
}

}  // namespace

int32_t KrCheckEventAllowed(uint16_t type) {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx) return -256;
  if (ctx->m_bSuspended) {
    if (!OneOf(type, {KR_GUIEVENT_CLOSE, KR_GUIEVENT_RESUME, KR_GUIEVENT_FINALIZE})) return -258;
  } else if (!ctx->m_bStarted) {
    if (type != KR_GUIEVENT_INITIALIZE && type != KR_GUIEVENT_MACRO) return -256;
  }
  if (ctx->m_nViewLock == 1 && ((type >= 29 && type <= 32) || (type >= 38 && type <= 43))) {
    return -260;
  }
  if (OneOf(type, {KR_GUIEVENT_FINALIZE, KR_GUIEVENT_CLOSE, KR_GUIEVENT_TIMER, KR_GUIEVENT_SUSPEND,
                   KR_GUIEVENT_RESUME, KR_GUIEVENT_CANCEL})) {
    return 1;
  }
  const KrDocView* doc = ctx->m_pDocument;
  if (doc && ViewerDocIsRestricted(doc)) {
    // The focus reading mode takes its own commands (562) too.
    const bool viewEvent = (type >= 5 && type <= 11) || OneOf(type, {33, 39, 44, 50, 562});
    return viewEvent ? 1 : -257;
  }
  if (doc && doc->m_bRefuseScreen == 1 && OneOf(type, {33, 44, 50})) return -259;
  if (!doc || KrGetDocumentClass(doc) == 0) return 1;
  if (ctx->m_status.nActivity == 16385 || ctx->m_status.nActivity == 16386) return -261;
  if (KrGetDocumentClass(doc) == 2 &&
      OneOf(type, {20, 29, 30, 31, 32, 38, 39, 52, 53, 54, 56, 57})) {
    return -259;
  }
  return 1;
}
