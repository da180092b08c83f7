// KwpCaret: the caret and the selection. The caret code fills this in; the
// document resets it and places it at the start of a new document.
#pragma once

#include <cstdint>

class KwpLine;

class KwpCaret {
 public:
  KwpCaret() = default;
  ~KwpCaret() = default;
  KwpCaret(const KwpCaret&) = delete;
  KwpCaret& operator=(const KwpCaret&) = delete;

  void reset() {
    m_pLine = nullptr;
    m_nOffset = 0;
  }
  void placeAt(KwpLine* line, int32_t offset) {
    m_pLine = line;
    m_nOffset = offset;
  }
  KwpLine* line() const { return m_pLine; }
  int32_t offset() const { return m_nOffset; }

 private:
  KwpLine* m_pLine = nullptr;  // borrowed
  int32_t m_nOffset = 0;
};
