// KrCStr: the engine's smallest string, an owned 8-bit NUL-terminated text
// with its length. The host interface hands texts to the engine in it inside
// event records; the sheet and view layers keep names in it.
//
// A holder that never received a text has a null text and length 0; an
// assigned empty C string gives length 0 and a one-byte block holding NUL, a
// different state that equals only another empty text.
#pragma once

#include <cstdint>

class KrCStr {
 public:
  KrCStr() = default;
  explicit KrCStr(const char* text);
  KrCStr(const KrCStr& other);
  ~KrCStr();

  KrCStr& operator=(const char* text);
  KrCStr& operator=(const KrCStr& other);

  // Frees the text block; the holder is null again.
  void clear();
  // Clears, then copies text with its terminator (null leaves it null).
  void assign(const char* text);
  // Clears, then copies count bytes (which may hold NUL) and appends a NUL
  // (null bytes leave it null).
  void assign(const char* bytes, int32_t count);

  // Both null, or both non-null with equal texts (strcmp).
  bool equals(const char* text) const;
  bool equals(const KrCStr& other) const { return equals(other.m_pText); }

  const char* c_str() const { return m_pText; }  // may be null
  int32_t length() const { return m_nLength; }
  // The byte at index as a signed value; 0 for a null text or an index
  // outside 0 .. length - 1.
  int8_t at(int32_t index) const;

 private:
  int32_t m_nLength = 0;
  char* m_pText = nullptr;  // owned, new[]; length + 1 bytes
};
