// The inline screen capture of event 1569: the record carries the path from
// byte 2 (up to byte 1028) and receives the saved image's width at byte 1028
// and its height at byte 1032.
#include "viewer/engine/KrScreenCapture.h"

#include <cstring>

#include "viewer/state/KrEngineCommand.h"
#include "viewer/engine/KrViewEntries.h"

namespace {
constexpr size_t kPathOffset = 2;
constexpr size_t kWidthOffset = 1028;
constexpr size_t kHeightOffset = 1032;
}  // namespace

int32_t KrSaveScreenCapture(void* record) {
  if (record == nullptr) return 0;
  uint8_t* bytes = static_cast<uint8_t*>(record);
  // The path field may lack its terminator: it is read no further than its end.
  char path[kWidthOffset - kPathOffset + 1];
  std::memcpy(path, bytes + kPathOffset, sizeof path - 1);
  path[sizeof path - 1] = 0;
  int32_t width = 0;
  int32_t height = 0;
  const int32_t result = KrSaveScreenCapture(path, &width, &height);
  KrPutI32(bytes, kWidthOffset, width);
  KrPutI32(bytes, kHeightOffset, height);
  return result;
}
