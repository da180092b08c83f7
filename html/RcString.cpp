#include "html/RcString.h"

#include <cstdlib>
#include <cstring>
#include <new>

bool HtmlEqualsNoCase(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (HtmlLowerAscii(*a) != HtmlLowerAscii(*b)) return false;
  }
  return *a == *b;
}

RcString::Data* RcString::allocate(int32_t capacity) {
  Data* d = static_cast<Data*>(std::malloc(sizeof(Data) + static_cast<size_t>(capacity)));
  if (d == nullptr) throw std::bad_alloc();
  d->refs = 1;
  d->length = 0;
  d->capacity = capacity;
  d->chars[0] = 0;
  return d;
}

RcString::RcString(const char* text) : RcString(text, text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0) {}

RcString::RcString(const char* text, int32_t length) {
  if (text != nullptr && length > 0) append(text, length);
}

RcString::RcString(const RcString& other) : m_data(other.m_data) {
  if (m_data != nullptr) ++m_data->refs;
}

RcString& RcString::operator=(const RcString& other) {
  if (other.m_data != nullptr) ++other.m_data->refs;
  release();
  m_data = other.m_data;
  return *this;
}

RcString::~RcString() { release(); }

void RcString::release() {
  if (m_data != nullptr && --m_data->refs == 0) std::free(m_data);
  m_data = nullptr;
}

void RcString::clear() { release(); }

void RcString::append(const char* text, int32_t n) {
  if (text == nullptr || n <= 0) return;
  const int32_t old = length();
  const int64_t need = static_cast<int64_t>(old) + n;
  if (need > 0x3FFFFFF0) throw std::bad_alloc();
  if (m_data == nullptr || m_data->refs > 1 || need > m_data->capacity) {
    int64_t capacity = m_data != nullptr && m_data->refs == 1 ? m_data->capacity * 2 : 0;
    if (capacity < need) capacity = need;
    if (capacity < 15) capacity = 15;
    Data* d = allocate(static_cast<int32_t>(capacity));
    if (old > 0) std::memcpy(d->chars, m_data->chars, static_cast<size_t>(old));
    d->length = old;
    release();
    m_data = d;
  }
  std::memcpy(m_data->chars + old, text, static_cast<size_t>(n));
  m_data->length = static_cast<int32_t>(need);
  m_data->chars[need] = 0;
}

bool RcString::equals(const char* text) const { return std::strcmp(c_str(), text != nullptr ? text : "") == 0; }

bool RcString::equalsNoCase(const char* text) const { return HtmlEqualsNoCase(c_str(), text != nullptr ? text : ""); }
