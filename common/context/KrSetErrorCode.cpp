/*
 * Keeps the first failure code in two separate status words, the document's through an installed
 * hook and the context's directly.
 */
#include "common/context/KrSetErrorCode.h"

#include "common/context/KrEngineContext.h"
#include "platform/BTrace.h"

namespace {
// Installed by the word-processor document model (it lives above this folder).
int32_t* (*g_resultWordHook)() = nullptr;
}  // namespace

void KrSetDocumentResultWordHook(int32_t* (*hook)()) { g_resultWordHook = hook; }

int32_t* KrCurrentDocumentResultWord() {
  return g_resultWordHook != nullptr ? g_resultWordHook() : nullptr;
}

int32_t KrSetErrorCode(int32_t code) {
  if (int32_t* word = KrCurrentDocumentResultWord()) {
    // After codes 5 and then 7 the word still holds 5; each word is tested on its own, so the two
    // can differ.
    if (*word == 1) *word = code;
  }
  if (KrEngineContext* ctx = KrGetContext()) {
    if (ctx->m_status.nStatus == 1) ctx->m_status.nStatus = code;
  }
  BTrace("%s[%d] %s", "common/krcommon", __LINE__, "KrSetErrorCode");
  return 0;
}
