// Shared pieces of the command dispatcher, the job processor and the
// gesture steps: bounded payload reads and the document and engine tests
// they all make.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/context/KrEngineContext.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/state/KrDocumentViewState.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/state/KrDocView.h"

namespace kr_commands {

inline bool IsPdf() { return KrGetFileFormat() == 12 || KrGetHostFormatCode() == 6; }
inline bool IsWorkbook() {
  const int32_t format = KrGetFileFormat();
  return format == 10 || format == 19;
}

// Payload reads that never pass the record's own length: a short record
// reads zeros instead of the bytes behind it.
inline bool Fits(const KrEngineCommand* command, size_t offset, size_t size) {
  return kKrCommandPayloadOffset + offset + size <= command->nLength;
}
inline int32_t Word(const KrEngineCommand* command, int n) {  // payload word n, from 1
  const size_t offset = static_cast<size_t>(n - 1) * 4;
  return Fits(command, offset, 4) ? KrGetI32(KrPayload(command), offset) : 0;
}
inline uint16_t Half(const KrEngineCommand* command, size_t offset = 0) {
  return Fits(command, offset, 2) ? KrGetU16(KrPayload(command), offset) : 0;
}
inline uint8_t Byte(const KrEngineCommand* command, size_t offset) {
  return Fits(command, offset, 1) ? KrGetU8(KrPayload(command), offset) : 0;
}
inline void PutWord(KrEngineCommand* command, int n, int32_t value) {
  const size_t offset = static_cast<size_t>(n - 1) * 4;
  if (Fits(command, offset, 4)) KrPutI32(KrPayload(command), offset, value);
}

inline KrDocumentViewState* ViewOf(const KrDocView* document) {
  return document ? KrViewStateOf(document) : nullptr;
}
inline bool ViewerMode1(const KrDocView* document) {
  const KrDocumentViewState* state = ViewOf(document);
  return state && state->nViewerMode == 1;
}
// Whether progressive loading of the current document still runs.
inline bool IsDocumentLoading() {
  KrEngineContext* ctx = KrGetContext();
  return ctx && ctx->m_pDocument && ctx->m_pDocument->m_bLoading &&
         !ctx->m_pDocument->m_bLoadFinished;
}

// A turn command (code 7): type 30 turns to the payload's angle, 31 by 90
// and 32 by 270 degrees. The turn's answer, -1 when nothing turned.
int32_t TurnByCommand(const KrEngineCommand* command);
// Stops the page worker (slot 1) unless the document is still loading.
void StopSlot1UnlessLoading();

// StartJob, AnswerHost, QueueToViewer, BeginRun and
// UnslicedScope: viewer/jobs/KrJobs.h.

}  // namespace kr_commands
