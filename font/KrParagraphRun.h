// KrParagraphRun: one run of a rich-text paragraph as the text helpers
// (right-to-left reordering, Vietnamese composition, justification) see it:
// UTF-16 characters, optionally one attribute byte per character, two style
// fields and the character style used to measure it. Buffers come from the
// engine heap and are owned by the run.
#pragma once

#include <cstddef>
#include <cstdint>

struct KrParagraphRunStyle {
  int32_t size = 10;
  int32_t scale = 100;
  uint8_t bold = 0;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeout = 0;
  int32_t shadowColor = -1;
  int32_t renderFlag = 0;
  uint16_t faceName[32] = {};
  int32_t faceNameLength = 0;
};

class KrParagraphRun {
 public:
  KrParagraphRun() = default;
  ~KrParagraphRun();
  KrParagraphRun(const KrParagraphRun&) = delete;
  KrParagraphRun& operator=(const KrParagraphRun&) = delete;
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p);

  // Replaces the text; attrs may be null (the run then carries none). False
  // when the heap refuses (the run is left empty).
  bool assign(const uint16_t* units, int32_t count, const uint8_t* attrs);
  // Appends one character (and its attribute byte when the run carries them).
  bool append(uint16_t c, uint8_t attr);
  // Shortens the run (never lengthens).
  void truncate(int32_t n);

  int32_t length() const { return m_nLength; }
  const uint16_t* chars() const { return m_pChars; }
  uint16_t* chars() { return m_pChars; }
  const uint8_t* attrs() const { return m_pAttrs; }
  uint8_t* attrs() { return m_pAttrs; }
  bool hasAttrs() const { return m_bAttrs; }
  void setHasAttrs(bool on) { m_bAttrs = on; }
  uint16_t at(int32_t i) const { return i >= 0 && i < m_nLength ? m_pChars[i] : 0; }

  int32_t styleIndex = 0;
  int32_t style2 = 0;
  KrParagraphRunStyle style;

 private:
  bool reserve(int32_t n);

  uint16_t* m_pChars = nullptr;  // owned
  uint8_t* m_pAttrs = nullptr;   // owned, allocated with the characters
  int32_t m_nLength = 0;
  int32_t m_nCapacity = 0;
  bool m_bAttrs = false;
};
