/*
 * Lookup and reset share one creating find on a static table, so either may add a record; with
 * none available, reset does nothing.
 */
#include "viewer/KrDocumentViewState.h"

#include "viewer/KrStateTable_p.h"

namespace {
KrStateTable<KrDocumentViewState, 8> g_states;
}  // namespace

KrDocumentViewState* KrViewStateOf(const KrDocView* document) {
  return g_states.find(document, true);
}

void KrResetViewState(const KrDocView* document) {
  if (KrDocumentViewState* state = g_states.find(document, true)) *state = KrDocumentViewState{};
}

void KrForgetViewState(const KrDocView* document) { g_states.forget(document); }
