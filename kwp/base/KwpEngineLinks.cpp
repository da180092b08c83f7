/*
 * Connects the document model to the engine: notices leave through file-wide hooks, where the last
 * one set replaces the one before, while locale, screen size and save type are asked for afresh on
 * each call.
 */
#include "kwp/base/KwpEngineLinks.h"

#include "common/context/KrEngineContext.h"
#include "platform/BSettings.h"

namespace {
KwpCoreNotifyFn g_coreNotify = nullptr;
KwpHostNotifyFn g_hostNotify = nullptr;
// Its pointers start null, so test one before calling it.
KwpViewerZoomHooks g_viewerZoom;
}  // namespace

void KwpSetViewerZoomHooks(const KwpViewerZoomHooks& hooks) { g_viewerZoom = hooks; }
const KwpViewerZoomHooks& KwpViewerZoom() { return g_viewerZoom; }

void KwpSetCoreNotify(KwpCoreNotifyFn hook) { g_coreNotify = hook; }

void KwpPostCoreNotify(int32_t code) {
  if (g_coreNotify != nullptr) g_coreNotify(code);
}

int32_t KwpSystemLocale() { return static_cast<int32_t>(BGetLocale()); }

int32_t KwpScreenWidth() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? ctx->m_nCurScreenWidth : 0;
}

int32_t KwpScreenHeight() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? ctx->m_nCurScreenHeight : 0;
}

int32_t KwpRequestedDocType() {
  const KrEngineContext* ctx = KrGetContext();
  // Checking the state first keeps a type left in the context from being reported when no save is
  // requested.
  if (ctx == nullptr || ctx->m_saveRequest.nState != kKrSaveRequested) return 0;
  return ctx->m_saveRequest.nDocType;
}

void KwpSetHostNotify(KwpHostNotifyFn hook) { g_hostNotify = hook; }

void KwpNotifyHost(int32_t code, int32_t value) {
  if (g_hostNotify != nullptr) g_hostNotify(code, value);
}
