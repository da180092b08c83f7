// KwpTimeSlice: the time budget of long model operations (loading steps).
// A slice starts with a limit in milliseconds; the check, called between
// steps, unwinds to the innermost kib_try frame with kKwpTimeSliceCode once
// the elapsed time (BGetTickCount, so tests drive it with BSetClock) passes
// the limit. Callers keep counters so that the next call resumes where the
// last completed step stopped. Without a running slice the check does
// nothing. One slice per engine context; engine thread only.
#pragma once

#include <cstdint>

// The unwinding code of a spent slice (innermost frame).
constexpr int32_t kKwpTimeSliceCode = 2;

void KwpBeginTimeSlice(uint32_t limitMs);
void KwpEndTimeSlice();
bool KwpTimeSliceRunning();
// Raises kKwpTimeSliceCode when the running slice is spent.
void KwpCheckTimeSlice();

// Ends the running slice for the life of the scope (for example around a
// step that must not be cut) and restores it afterwards.
class KwpTimeSliceSuspend {
 public:
  KwpTimeSliceSuspend();
  ~KwpTimeSliceSuspend();
  KwpTimeSliceSuspend(const KwpTimeSliceSuspend&) = delete;
  KwpTimeSliceSuspend& operator=(const KwpTimeSliceSuspend&) = delete;

 private:
  bool m_bWasRunning;
};

// The engine's progress value: advances by `step`, never past 100.
void KwpAdvanceProgress(int32_t step);
void KwpSetProgress(int32_t value);
