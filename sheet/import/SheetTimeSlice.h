// The time-slice cadence of the sheet readers' long loops: the check is made
// before item n (from 1) when n is a multiple of the interval, which starts at
// 3 and doubles at each check up to `most` (with 50: checks before 3, 6, 12,
// 24, 48, 50, 100, 150, ...), so that small inputs pay nearly nothing. The
// check itself is the containers' hook (KrContainerTimeCheck), which hands the
// engine over when the running slice is spent.
#pragma once

#include <algorithm>
#include <cstdint>

class SheetTimeSlicePeriod {
 public:
  explicit SheetTimeSlicePeriod(int64_t most) : m_nMost(most) {}
  bool checkBefore(int64_t n) {
    if (n < 2 || n % m_nInterval != 0) return false;
    m_nInterval = std::min<int64_t>(m_nInterval * 2, m_nMost);
    return true;
  }
  int64_t interval() const { return m_nInterval; }

 private:
  int64_t m_nInterval = 3;
  int64_t m_nMost;
};
