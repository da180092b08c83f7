#include "kwp/layout/KwpTableCode.h"

namespace {

KwpTableCode* g_pInstalled = nullptr;

}  // namespace

KwpTableCode& KwpTableCode::current() {
  // The default holds no state; one per process is enough.
  static KwpTableCode fallback;
  return g_pInstalled != nullptr ? *g_pInstalled : fallback;
}

void KwpTableCode::install(KwpTableCode* code) { g_pInstalled = code; }
