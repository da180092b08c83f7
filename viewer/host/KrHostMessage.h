// The record the engine hands to the host's event-process callback to tell it
// what happened, and the fields of a queued command that its answers read.
//
// On 32-bit ARM the record is four 32-bit words; the payload word holds a
// pointer (or a plain value), so it is pointer-sized here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The host's event-process callback (the host binding's type): called with
// the record's address and two further values the host may ignore.
typedef int32_t (*KrEventProcessFn)(void* message, intptr_t value, void* data);

struct KrHostMessage {
  int32_t nEvent;  // the GUI event the message answers (0: none)
  int32_t nCode;   // message code
  int32_t nValue;  // often 0
  void* pPayload;  // message-specific block, or a plain value
};
static_assert(offsetof(KrHostMessage, nCode) == 4, "message code is word 1");
static_assert(offsetof(KrHostMessage, nValue) == 8, "value is word 2");
static_assert(offsetof(KrHostMessage, pPayload) == (sizeof(void*) == 4 ? 12 : 16),
              "payload is word 3, pointer-sized");

// A queued command record (KrEngineCommand) as the answers read it: 16-bit
// command code, 16-bit total length, 16-bit originating event type, 16 zero
// bits, the host callback (pointer-sized), then the payload.
constexpr size_t kKrCommandCodeOffset = 0;
constexpr size_t kKrCommandLengthOffset = 2;
constexpr size_t kKrCommandEventOffset = 4;
constexpr size_t kKrCommandCallbackOffset = 8;
constexpr size_t kKrCommandPayloadOffset = kKrCommandCallbackOffset + sizeof(void*);

inline uint16_t KrCommandU16(const void* command, size_t offset) {
  uint16_t value;
  std::memcpy(&value, static_cast<const uint8_t*>(command) + offset, sizeof value);
  return value;
}
inline uint16_t KrCommandCode(const void* command) {
  return KrCommandU16(command, kKrCommandCodeOffset);
}
inline uint16_t KrCommandLength(const void* command) {
  return KrCommandU16(command, kKrCommandLengthOffset);
}
inline uint16_t KrCommandEvent(const void* command) {
  return KrCommandU16(command, kKrCommandEventOffset);
}
inline KrEventProcessFn KrCommandCallback(const void* command) {
  KrEventProcessFn callback;
  std::memcpy(&callback, static_cast<const uint8_t*>(command) + kKrCommandCallbackOffset,
              sizeof callback);
  return callback;
}
