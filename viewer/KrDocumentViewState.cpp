#include "viewer/KrDocumentViewState.h"

#include "viewer/KrStateTable_p.h"

namespace {
KrStateTable<KrDocumentViewState, 8> g_states;
}  // namespace

KrDocumentViewState* KrViewStateOf(const ViewerDocument* document) {
  return g_states.find(document, true);
}

void KrResetViewState(const ViewerDocument* document) {
  if (KrDocumentViewState* state = g_states.find(document, true)) *state = KrDocumentViewState{};
}

void KrForgetViewState(const ViewerDocument* document) { g_states.forget(document); }
