// What the event-posting I* functions share: the record is built in the
// caller's storage, cleared for its whole size, filled, and handed to the
// dispatcher with the host's event-process callback on the host's thread.
#pragma once

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "interface/KrJniCheck_p.h"
#include "interface/implementNative.h"
#include "interface/nativeImgUtil.h"
#include "viewer/events/KrGUIEvent.h"

// An argument value outside the host interface: answered without posting,
// so that no record of type 0 (start-up) ever leaves a cleared record.
constexpr jint kKrEventRefused = -259;

template <typename Record>
inline void KrClearEvent(Record& record, uint16_t type) {
  std::memset(&record, 0, sizeof record);
  record.type = type;
}

template <typename Record>
inline jint KrPostEvent(Record& record) {
  return KrSetGUIEvent(&record, BEventProcess);
}

// Copies a host string as UTF-8 into a text field: at most capacity - 1
// bytes and a terminator; a null string leaves the field as it is (zero).
template <size_t N>
inline void KrCopyHostText(JNIEnv* env, char (&field)[N], jstring text) {
  CopyJstring2Utf8(env, field, text, static_cast<int32_t>(N));
}

// Clears memory the compiler may not skip (secrets on the stack).
inline void KrWipeMemory(void* memory, size_t size) {
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(memory);
  for (size_t i = 0; i < size; ++i) bytes[i] = 0;
}

inline int32_t KrFlag(jint value) { return value != 0 ? 1 : 0; }

// A GUI-event record of N bytes built field by field at its byte offsets
// (little-endian, as the engine reads it); bytes not set are 0.
template <size_t N>
struct KrEventBytes {
  alignas(8) uint8_t bytes[N];
  explicit KrEventBytes(uint16_t type) {
    std::memset(bytes, 0, N);
    u16(0, type);
  }
  void u8(size_t at, uint32_t v) { bytes[at] = static_cast<uint8_t>(v); }
  void u16(size_t at, uint32_t v) {
    const uint16_t x = static_cast<uint16_t>(v);
    std::memcpy(bytes + at, &x, 2);
  }
  void i32(size_t at, int32_t v) { std::memcpy(bytes + at, &v, 4); }
  void ptr(size_t at, const void* p) { std::memcpy(bytes + at, &p, sizeof p); }
  char* text(size_t at) { return reinterpret_cast<char*>(bytes + at); }
  jint post() { return KrSetGUIEvent(bytes, BEventProcess); }
};

// A C-heap copy (malloc) of a host string's UTF-8 bytes with a terminator,
// two bytes longer than the text; null for no string or no memory.
inline char* KrHeapCopyUtf8(JNIEnv* env, jstring text) {
  if (env == nullptr || text == nullptr) return nullptr;
  jsize length = env->GetStringUTFLength(text);
  if (KrJniClearException(env) || length < 0) return nullptr;
  char* copy = static_cast<char*>(std::malloc(size_t(length) + 2));
  if (copy == nullptr) return nullptr;
  const char* chars = env->GetStringUTFChars(text, nullptr);
  if (chars == nullptr) {
    KrJniClearException(env);
    std::free(copy);
    return nullptr;
  }
  std::memcpy(copy, chars, size_t(length));
  copy[length] = '\0';
  env->ReleaseStringUTFChars(text, chars);
  return copy;
}
