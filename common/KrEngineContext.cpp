/*
 * Keeps one unguarded pointer for the whole process; setting it frees nothing.
 */
#include "common/KrEngineContext.h"

namespace {
KrEngineContext* g_pKrContext = nullptr;
}

KrEngineContext* KrGetContext() { return g_pKrContext; }
void KrSetContext(KrEngineContext* ctx) { g_pKrContext = ctx; }
