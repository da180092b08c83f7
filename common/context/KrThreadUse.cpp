#include "common/context/KrThreadUse.h"

#include "platform/BSettings.h"

bool KrUseThreadsForCores(int32_t cores, int32_t kind, int32_t a, int32_t b, int32_t subKind) {
  if (cores < 2 || kind < 1 || kind > 16) return false;
  // The area in 64 bits: a wide page times a tall one must not wrap negative.
  const int64_t area = static_cast<int64_t>(a) * b;
  switch (kind) {
    case 1:
      return area > 102000;
    case 2:
      return area > 122000;
    case 3:
    case 14:
      return area > 11500;
    case 4:
      return area > 50000;
    case 5:
      return area > 20000;
    case 6:
      return area > 81800;
    case 7:
      switch (subKind) {
        case 0:
          return area > 80000;
        case 1:
          return area > 35000;
        case 2:
          return area > 40000;
        default:
          return false;
      }
    case 8: {
      const uint8_t sub = static_cast<uint8_t>(subKind);
      if (sub == 0 || sub == 6) return area > 10000;
      if (sub == 1) return area > 20000;
      if (sub == 2) return area > 128000;
      if (sub == 3) return area > 100000;
      if (sub == 4) return a > 10000;
      if (sub == 5) return a > 25000;
      if (sub == 7 || sub == 8) return area > 68900;
      if (sub >= 9 && sub <= 12) return area > 90000;
      if (sub >= 13 && sub <= 16) return area > 22500;
      return false;
    }
    case 9:
      return static_cast<int64_t>(a) + b > 23000;
    case 10:
      return area > 160000;
    case 11:
      return subKind == 0 ? (b > 600 && a > 4) : (b > 400 && a > 90);
    case 12:
      switch (subKind) {
        case 0:
        case 1:
        case 5:
          return area > 40000;
        case 2:
          return b > 500 && a > 20;
        case 3:
        case 4:
          return area > 45000;
        default:
          return false;
      }
    case 13:
      return area > 40000;
    case 15:
      return subKind != 1 && b > 8 && a > 17000;
    case 16:
      return area > 100;
    default:
      return false;
  }
}

bool KrUseThreadsFor(int32_t kind, int32_t a, int32_t b, int32_t subKind) {
  return KrUseThreadsForCores(BGetNumOfAvailableCores(), kind, a, b, subKind);
}
