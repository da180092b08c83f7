// Clears the calling thread's time-slice check byte for the duration of a
// fill, so that no time-slice interruption lands in the middle of it, and
// sets it back to 1 on every exit when it was set on entry. The engine's
// mode flag 0x4000 keeps fills time-sliced: the byte is then left alone.
#pragma once

#include <cstdint>

struct KrThreadState;

class KrTimeSliceGuard {
 public:
  KrTimeSliceGuard();
  ~KrTimeSliceGuard();
  KrTimeSliceGuard(const KrTimeSliceGuard&) = delete;
  KrTimeSliceGuard& operator=(const KrTimeSliceGuard&) = delete;

 private:
  KrThreadState* m_pState = nullptr;  // borrowed: the calling thread's record
  uint8_t m_nSaved = 0;
};
