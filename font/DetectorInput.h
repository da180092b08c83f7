// DetectorInput: the bytes one detection works on. The raw bytes stay the
// caller's; the first 8,192 of them (or their markup-stripped form) are
// copied into the working buffer, with a count of every byte value.
#pragma once

#include <cstddef>
#include <cstdint>

struct DetectorInput {
  static constexpr int32_t kWorkingSize = 8192;

  // Both buffers come from the engine heap; ok() is false when either failed.
  DetectorInput();
  ~DetectorInput();
  DetectorInput(const DetectorInput&) = delete;
  DetectorInput& operator=(const DetectorInput&) = delete;
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p);

  bool ok() const { return working != nullptr && byteCounts != nullptr; }

  uint8_t* working = nullptr;      // owned, kWorkingSize bytes
  int32_t workingLength = 0;       // valid bytes in working
  uint16_t* byteCounts = nullptr;  // owned, 256 counters
  uint8_t hasC1 = 0;               // a byte 0x80..0x9F occurs in working
  const uint8_t* raw = nullptr;    // borrowed
  int32_t rawLength = 0;
};
