// Shared pieces of the GUI-event handlers: the guards of their common form,
// posting, and bounded text copies between event records and payloads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/context/KrEngineContext.h"
#include "common/context/KrEventQueue.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/state/KrDocView.h"

namespace kr_handlers {

constexpr int32_t kOk = 1;
constexpr int32_t kRefused = -257;
constexpr int32_t kSuspended = -258;
constexpr int32_t kNotReady = -259;
constexpr int32_t kNotQueued = -261;

// The current document (borrowed), or null.
inline KrDocView* Document() {
  KrEngineContext* ctx = KrGetContext();
  return ctx ? ctx->m_pDocument : nullptr;
}

// The engine is ready for document work: a context, not suspended, and a
// current document that has finished loading.
inline bool IsReady() {
  KrEngineContext* ctx = KrGetContext();
  return ctx && !ctx->m_bSuspended && ctx->m_pDocument && ctx->m_pDocument->m_bLoaded;
}

inline bool ThumbnailBusy(const KrEngineContext* ctx) { return ctx->m_ThumbRequest.nState == 2; }

// R: the engine is ready for document work.
inline int32_t GuardReady() { return IsReady() ? kOk : kRefused; }
// RT: ready, and no page thumbnail is being made.
inline int32_t GuardReadyNoThumb() {
  if (!IsReady()) return kRefused;
  return ThumbnailBusy(KrGetContext()) ? kRefused : kOk;
}

// Posts a record built on the caller's stack: 1, or -261 when the queue
// refused it.
inline int32_t Post(const void* record) {
  return KrQueuePost(static_cast<const KrEngineCommand*>(record)) ? kOk : kNotQueued;
}

// A stack record whose 32-bit-target size is Size32, with the header filled.
template <uint32_t Size32>
struct Command {
  static constexpr uint16_t kLength = KrCommandSize(Size32);
  alignas(8) uint8_t bytes[kLength];
  Command(uint16_t code, uint16_t eventType, KrEventProcessFn callback) {
    KrInitCommand(bytes, code, kLength, eventType, callback);
  }
  uint8_t* payload() { return KrPayload(bytes); }
  // Payload field setters, offsets from the start of the payload.
  void u8(size_t offset, uint8_t v) { KrPutU8(payload(), offset, v); }
  void u16(size_t offset, uint16_t v) { KrPutU16(payload(), offset, v); }
  void i32(size_t offset, int32_t v) { KrPutI32(payload(), offset, v); }
  int32_t post() const { return Post(bytes); }
  KrEngineCommand* get() { return reinterpret_cast<KrEngineCommand*>(bytes); }
};

// Copies the NUL-terminated text at `src` (a field of `srcCapacity` bytes,
// read no further) into a zeroed field of `dstCapacity` bytes, cut so that
// the field stays terminated.
inline void CopyText(uint8_t* dst, size_t dstCapacity, const void* src, size_t srcCapacity) {
  if (dstCapacity == 0) return;
  const auto* s = static_cast<const char*>(src);
  size_t n = 0;
  while (n < srcCapacity && s[n] != '\0') ++n;
  if (n > dstCapacity - 1) n = dstCapacity - 1;
  std::memcpy(dst, s, n);
  dst[n] = 0;
}

// Turns backslashes into slashes in a NUL-terminated field.
inline void NormalizeField(uint8_t* field, size_t capacity) {
  for (size_t i = 0; i < capacity && field[i]; ++i) {
    if (field[i] == '\\') field[i] = '/';
  }
}

inline int32_t Ev32(const void* event, size_t offset) { return KrGetI32(event, offset); }
inline uint16_t Ev16(const void* event, size_t offset) { return KrGetU16(event, offset); }
inline uint16_t EvType(const void* event) { return KrGetU16(event, 0); }

}  // namespace kr_handlers
