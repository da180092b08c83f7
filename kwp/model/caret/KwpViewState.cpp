// The view object holds nothing until the word-processor view exists; its
// end empties the clipboard slot.
#include "kwp/model/caret/KwpViewState.h"

#include <new>

#include "common/context/KrEngineContext.h"
#include "kwp/model/caret/KwpClipBlock.h"

KwpViewState::KwpViewState() = default;
// The engine's clipboard block ends with the context that made it.
KwpViewState::~KwpViewState() { KwpClipBlock::setCurrent(nullptr); }

namespace {

KwpObjectFeedback g_looseFeedback;
KwpPendingRects g_looseRects;

void MakeViewState(KrEngineContext* context) {
  if (context->m_pKwpViewState == nullptr) context->m_pKwpViewState = new (std::nothrow) KwpViewState();
}

void FreeViewState(KrEngineContext* context) {
  delete context->m_pKwpViewState;
  context->m_pKwpViewState = nullptr;
}

}  // namespace

void KwpViewState::install() { KrSetContextPartHooks(kKrPartKwpViewState, MakeViewState, FreeViewState); }

KwpObjectFeedback* KwpCurrentObjectFeedback() {
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr && ctx->m_pKwpViewState != nullptr) return &ctx->m_pKwpViewState->feedback;
  return &g_looseFeedback;
}

KwpPendingRects* KwpCurrentPendingRects() {
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr && ctx->m_pKwpViewState != nullptr) return &ctx->m_pKwpViewState->pendingRects;
  return &g_looseRects;
}
