/*
 * Keeps a single slice record, tied to the engine context that began it, and updates that engine's
 * progress value. Beginning a slice overwrites the record, and a check made under another context
 * finds nothing running and returns.
 */
#include "kwp/base/KwpTimeSlice.h"

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "platform/BTime.h"

namespace {

struct SliceState {
  KrEngineContext* context = nullptr;  // the context the slice belongs to
  bool running = false;
  uint32_t startTick = 0;
  uint32_t limitMs = 0;
};

SliceState g_slice;

bool runningHere() { return g_slice.running && g_slice.context == KrGetContext(); }

}  // namespace

void KwpBeginTimeSlice(uint32_t limitMs) {
  g_slice.context = KrGetContext();
  g_slice.running = true;
  g_slice.startTick = BGetTickCount();
  g_slice.limitMs = limitMs;
}

void KwpEndTimeSlice() { g_slice.running = false; }

bool KwpTimeSliceRunning() { return runningHere(); }

void KwpCheckTimeSlice() {
  if (!runningHere()) return;
  if (BGetElapsedTime(g_slice.startTick) <= g_slice.limitMs) return;
  // Spent: the slice ends here, so code that catches the unwind and goes on
  // is not cut again.
  g_slice.running = false;
  KibRaise(g_slice.context, kKwpTimeSliceCode);
}

// A nested suspend finds the flag already off, so only the outermost one turns it back on.
KwpTimeSliceSuspend::KwpTimeSliceSuspend() : m_bWasRunning(runningHere()) {
  if (m_bWasRunning) g_slice.running = false;
}

KwpTimeSliceSuspend::~KwpTimeSliceSuspend() {
  // Start tick and limit were left alone, so suspended time still counts: with a limit of 100 ms,
  // 30 used and 80 suspended, the next check raises.
  if (m_bWasRunning) g_slice.running = true;
}

void KwpAdvanceProgress(int32_t step) {
  KrEngineContext* ctx = KrGetContext();
  // Steps of zero or less are ignored; 95 plus 10 is stored as 100.
  if (ctx == nullptr || step <= 0) return;
  int32_t value = ctx->m_status.nProgress + step;
  ctx->m_status.nProgress = value > 100 ? 100 : value;
}

void KwpSetProgress(int32_t value) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr) return;
  ctx->m_status.nProgress = value < 0 ? 0 : (value > 100 ? 100 : value);
}
