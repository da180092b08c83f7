// The queued command record: what a GUI-event handler posts to the event
// queue and the command dispatcher runs. A header, then the command's
// payload; the queue keeps a copy of exactly `nLength` bytes, so a record
// holds no pointers into the poster's memory.
//
//   +0  u16 command code
//   +2  u16 total length in bytes, header included
//   +4  u16 originating GUI-event type (65535 for the timer's own refresh)
//   +6  u16 zero
//   +8  the host's event-process callback (pointer-sized)
//   then the payload (kKrCommandPayloadOffset: 12 on 32-bit targets, 16 here)
//
// Record sizes are written as their 32-bit-target sizes (12 for the bare
// header) and widened by KrCommandSize; payload fields are addressed from the
// start of the payload, so one layout serves every target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "viewer/host/KrHostMessage.h"

struct KrEngineCommand {
  uint16_t nCode;
  uint16_t nLength;
  uint16_t nEventType;
  uint16_t nReserved;
  KrEventProcessFn pfnCallback;
};
static_assert(offsetof(KrEngineCommand, pfnCallback) == kKrCommandCallbackOffset,
              "the callback follows the four 16-bit fields");
static_assert(sizeof(KrEngineCommand) == kKrCommandPayloadOffset, "the payload follows the header");

constexpr uint16_t kKrTimerRefreshType = 65535;

// The size of a record whose 32-bit-target size is `size32` (header of 12
// bytes included).
constexpr uint16_t KrCommandSize(uint32_t size32) {
  return static_cast<uint16_t>(size32 - 12 + kKrCommandPayloadOffset);
}
constexpr uint16_t kKrCommandHeaderSize = KrCommandSize(12);

// Zeroes `length` bytes at `record` and fills the header.
void KrInitCommand(void* record, uint16_t code, uint16_t length, uint16_t eventType,
                   KrEventProcessFn callback);

// Payload fields at byte offsets from the start of the payload.
inline uint8_t* KrPayload(void* record) {
  return static_cast<uint8_t*>(record) + kKrCommandPayloadOffset;
}
inline const uint8_t* KrPayload(const void* record) {
  return static_cast<const uint8_t*>(record) + kKrCommandPayloadOffset;
}

// Little helpers for fields at byte offsets of byte images (event records
// and payloads).
inline void KrPutU8(void* base, size_t offset, uint8_t value) {
  static_cast<uint8_t*>(base)[offset] = value;
}
inline void KrPutU16(void* base, size_t offset, uint16_t value) {
  std::memcpy(static_cast<uint8_t*>(base) + offset, &value, sizeof value);
}
inline void KrPutI32(void* base, size_t offset, int32_t value) {
  std::memcpy(static_cast<uint8_t*>(base) + offset, &value, sizeof value);
}
inline void KrPutPtr(void* base, size_t offset, const void* value) {
  std::memcpy(static_cast<uint8_t*>(base) + offset, &value, sizeof value);
}
inline void* KrGetPtr(const void* base, size_t offset) {
  void* value;
  std::memcpy(&value, static_cast<const uint8_t*>(base) + offset, sizeof value);
  return value;
}
inline uint8_t KrGetU8(const void* base, size_t offset) {
  return static_cast<const uint8_t*>(base)[offset];
}
inline uint16_t KrGetU16(const void* base, size_t offset) {
  uint16_t value;
  std::memcpy(&value, static_cast<const uint8_t*>(base) + offset, sizeof value);
  return value;
}
inline int16_t KrGetI16(const void* base, size_t offset) {
  return static_cast<int16_t>(KrGetU16(base, offset));
}
inline int32_t KrGetI32(const void* base, size_t offset) {
  int32_t value;
  std::memcpy(&value, static_cast<const uint8_t*>(base) + offset, sizeof value);
  return value;
}
