#include "viewer/host/KrCStr.h"

#include <cstring>

KrCStr::KrCStr(const char* text) { assign(text); }

KrCStr::KrCStr(const KrCStr& other) { assign(other.m_pText, other.m_nLength); }

KrCStr::~KrCStr() { clear(); }

KrCStr& KrCStr::operator=(const char* text) {
  assign(text);  // safe for the holder's own text: see assign
  return *this;
}

KrCStr& KrCStr::operator=(const KrCStr& other) {
  if (&other != this) assign(other.m_pText, other.m_nLength);
  return *this;
}

void KrCStr::clear() {
  delete[] m_pText;
  m_pText = nullptr;
  m_nLength = 0;
}

void KrCStr::assign(const char* text) {
  if (text == nullptr) {
    clear();
    return;
  }
  assign(text, static_cast<int32_t>(std::strlen(text)));
}

void KrCStr::assign(const char* bytes, int32_t count) {
  // A negative count is no text at all; the source may overlap the block
  // being replaced, so the new block is filled before the old one is freed.
  if (bytes == nullptr || count < 0) {
    clear();
    return;
  }
  char* block = new char[size_t(count) + 1];
  if (count > 0) std::memcpy(block, bytes, size_t(count));
  block[count] = '\0';
  clear();
  m_pText = block;
  m_nLength = count;
}

bool KrCStr::equals(const char* text) const {
  if (m_pText == nullptr || text == nullptr) return m_pText == text;
  return std::strcmp(m_pText, text) == 0;
}

int8_t KrCStr::at(int32_t index) const {
  if (m_pText == nullptr || index < 0 || index >= m_nLength) return 0;
  return static_cast<int8_t>(m_pText[index]);
}
