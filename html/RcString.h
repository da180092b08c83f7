// RcString: the HTML reader's 8-bit string. Copies share one reference-counted
// buffer; a change to a shared buffer first makes the string its own copy.
// Bytes are kept as given (UTF-8 or a page's code page); comparisons without
// letter case fold ASCII A-Z only.
#pragma once

#include <cstdint>

class RcString {
 public:
  RcString() = default;
  RcString(const char* text);  // NOLINT: implicit from literals
  RcString(const char* text, int32_t length);
  RcString(const RcString& other);
  RcString& operator=(const RcString& other);
  ~RcString();

  const char* c_str() const { return m_data != nullptr ? m_data->chars : ""; }
  int32_t length() const { return m_data != nullptr ? m_data->length : 0; }
  bool empty() const { return length() == 0; }
  char at(int32_t i) const { return i >= 0 && i < length() ? m_data->chars[i] : 0; }

  void clear();
  void append(const char* text, int32_t length);
  void append(char c) { append(&c, 1); }
  bool equals(const char* text) const;
  bool equalsNoCase(const char* text) const;
  // The number of strings sharing this buffer (0 for an empty string).
  int32_t shareCount() const { return m_data != nullptr ? m_data->refs : 0; }

 private:
  struct Data {
    int32_t refs;
    int32_t length;
    int32_t capacity;
    char chars[1];
  };
  static Data* allocate(int32_t capacity);
  void release();
  Data* m_data = nullptr;
};

// ASCII-only case folding, shared by every name comparison of the reader.
inline char HtmlLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
inline char16_t HtmlLowerAscii16(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}
bool HtmlEqualsNoCase(const char* a, const char* b);
