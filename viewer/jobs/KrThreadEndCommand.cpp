/*
 * Closes a print or viewer job with one last answer to the host. Each command keeps its own copy
 * of the starting command's header, so run() can still address the answer to the right event and
 * callback once the job's record is gone. The print end puts shared command state back before it
 * posts its page counts; the viewer end changes nothing and only chooses an answer and the route
 * for it.
 */
#include "viewer/jobs/KrThreadEndCommand.h"

#include <algorithm>
#include <cstring>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/services/KrUnits.h"
#include "viewer/screen/commands/KrCommandPosters.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/jobs/KrPrintEndCommand.h"
#include "viewer/jobs/KrViewEndCommand.h"
#include "viewer/state/KrDocView.h"

void* KrThreadEndCommand::operator new(size_t size) noexcept {
  return KrMalloc(static_cast<int32_t>(size));
}

void KrThreadEndCommand::operator delete(void* block) { KrFree(block); }

namespace {

// The length is rewritten because the payload is not copied: the source's length could cover bytes
// that this array does not hold. A null header leaves zeros and that length.
void CopyHeader(uint8_t (&to)[16], const void* header) {
  std::memset(to, 0, sizeof to);
  if (header) std::memcpy(to, header, kKrCommandPayloadOffset);
  // The copy is a command record of its own: a bare header.
  KrPutU16(to, kKrCommandLengthOffset, kKrCommandHeaderSize);
}

}  // namespace

KrPrintEndCommand::KrPrintEndCommand(const void* header, int32_t sizeA, int32_t sizeB,
                                     int32_t engineSetting)
    : m_nSizeA(sizeA), m_nSizeB(sizeB), m_nEngineSetting(engineSetting) {
  CopyHeader(m_header, header);
}

void KrPrintEndCommand::run() {
  KrEngineContext* ctx = KrGetContext();
  KrCommandState* state = KrCommandStateOf(ctx);
  if (!ctx || !state) return;
  for (auto& pair : state->nPrintSize) {
    pair[0] = m_nSizeA;
    pair[1] = m_nSizeB;
  }
  KrSetEngineSetting(m_nEngineSetting);
  if (ctx->m_pDocument) ctx->m_pDocument->m_bPagePrepResult = 0;
  ctx->m_status.nPrintState = 12292;
  const int32_t counter = state->nPrintCounter;
  // Both page bounds are included: pages 3 to 7 give a span of 5, so a counter of 8 posts 5 as the
  // limit beside the raw 8.
  const int32_t span = state->nPrintPages[1] - state->nPrintPages[0] + 1;
  const int32_t limit = std::min(counter, span);
  const int32_t values[5] = {0, 0, 0, 0, 100};
  PostMessage16Ex(reinterpret_cast<const KrEngineCommand*>(m_header), state->nPrintResult, limit,
                  counter, 0, values);
}

KrViewEndCommand::KrViewEndCommand(const void* header, uint8_t kind) : m_nKind(kind) {
  CopyHeader(m_header, header);
}

void KrViewEndCommand::run() {
  KrEngineContext* ctx = KrGetContext();
  const int32_t answer = ctx && ctx->m_bClosePending ? -1 : 48;
  const auto* header = reinterpret_cast<const KrEngineCommand*>(m_header);
  // Kind 2 is answered as an edit result, kinds 1 and 3 as event 261; another kind posts nothing.
  if (m_nKind == 2) {
    int32_t result[4] = {answer, 0, 0, 0};
    PostEditResult(header, result);
  } else if (m_nKind == 1 || m_nKind == 3) {
    PostEngineCall(KrCommandEvent(header), 261, answer, KrCommandCallback(header), nullptr);
  }
}
