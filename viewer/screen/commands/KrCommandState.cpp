/*
 * Holds the command records in one file-wide table; the current-context lookup uses the same
 * creating call, so even a read can add a record.
 */
#include "viewer/screen/commands/KrCommandState.h"

#include "common/context/KrEngineContext.h"
#include "viewer/state/KrStateTable_p.h"

namespace {
KrStateTable<KrCommandState, 8> g_states;
}  // namespace

KrCommandState* KrCommandStateOf(const KrEngineContext* context) {
  return g_states.find(context, true);
}

KrCommandState* KrCurrentCommandState() { return KrCommandStateOf(KrGetContext()); }

void KrForgetCommandState(const KrEngineContext* context) { g_states.forget(context); }
