#include "common/KrSetErrorCode.h"

#include "common/KrEngineContext.h"
#include "platform/BTrace.h"

// The word-processor document model registers no result word yet; until it
// does, only the context's status word is kept.
int32_t* KrCurrentDocumentResultWord() { return nullptr; }

int32_t KrSetErrorCode(int32_t code) {
  if (int32_t* word = KrCurrentDocumentResultWord()) {
    if (*word == 1) *word = code;
  }
  if (KrEngineContext* ctx = KrGetContext()) {
    if (ctx->m_status.nStatus == 1) ctx->m_status.nStatus = code;
  }
  BTrace("%s[%d] %s", "common/krcommon", __LINE__, "KrSetErrorCode");
  return 0;
}
