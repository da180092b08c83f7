// The view object holds nothing until the word-processor view exists.
#include "kwp/KwpViewState.h"

#include <new>

#include "common/KrEngineContext.h"

KwpViewState::KwpViewState() = default;
KwpViewState::~KwpViewState() = default;

namespace {

// An existing object is kept; if allocation fails the pointer stays null.
void MakeViewState(KrEngineContext* context) {
  if (context->m_pKwpViewState == nullptr) context->m_pKwpViewState = new (std::nothrow) KwpViewState();
}

void FreeViewState(KrEngineContext* context) {
  delete context->m_pKwpViewState;
  // Cleared so that a second call deletes null harmlessly and MakeViewState can create the object
  // again.
  context->m_pKwpViewState = nullptr;
}

}  // namespace

void KwpViewState::install() { KrSetContextPartHooks(kKrPartKwpViewState, MakeViewState, FreeViewState); }
