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
  // Zero-terminated UTF-16 text in the component's 8-bit form (UTF-8, each
  // unit on its own); null or empty text gives the empty string.
  explicit RcString(const char16_t* text);
  friend RcString operator+(const RcString& a, const RcString& b);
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

  // Inspection. Positions are byte indices; -1 is "not found".
  bool isEmpty() const { return empty(); }
  char getAt(int32_t i) const { return at(i); }
  int32_t compare(const char* text) const;
  // The difference of the first differing bytes, ASCII letters as lower case.
  int32_t compareNoCase(const char* text) const;
  int32_t findChar(char c, int32_t start = 0) const;
  int32_t reverseFind(char c) const;
  int32_t findOneOf(const char* set) const;
  // An empty text is found at `start`; -1 for a null text or a start
  // outside the string.
  int32_t find(const char* text, int32_t start = 0) const;

  // Substrings, their arguments clamped; the whole text shares this one.
  RcString left(int32_t count) const;
  RcString right(int32_t count) const;
  RcString mid(int32_t first, int32_t count) const;
  RcString midFrom(int32_t first) const { return mid(first, length() - first); }

  // Changes in place (a shared text is copied first).
  void assign(const char* text);
  // The UTF-8 form of zero-terminated UTF-16 text; null makes it empty.
  void assignWideUtf8(const char16_t* text);
  void appendString(const RcString& other);
  void appendChar(char c) { append(&c, 1); }
  void setAt(int32_t i, char c);
  // ASCII letters lower-cased; double-byte characters (a byte above 128
  // and a non-zero byte) stay whole.
  void convertCase();
  // Answers the new length.
  int32_t insertChar(int32_t index, char c);
  void remove(int32_t index, int32_t count);
  int32_t replaceChar(char from, char to);
  // Every occurrence of `from`, left to right without overlap; answers how
  // many. An empty `from` replaces nothing.
  int32_t replace(const char* from, const char* to);
  void trimLeft();
  void trimRight();
  void trimLeftChar(char c);
  void trimRightChar(char c);
  void trimLeftSet(const char* set);
  void trimRightSet(const char* set);

  // Direct writing: a private text of at least `capacity` bytes (text and
  // length kept) whose bytes the caller writes, then releaseBuffer with the
  // new length (-1: up to the first 0 byte). Null when the capacity is
  // negative or too large.
  char* getBuffer(int32_t capacity);
  void releaseBuffer(int32_t length);
  char* getBufferSetLength(int32_t length);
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
  // A private text of the same bytes (capacity at least `capacity`).
  void makePrivate(int32_t capacity);
  template <typename Keep>
  void trimLeftWhile(Keep keep);
  template <typename Keep>
  void trimRightWhile(Keep keep);
  Data* m_data = nullptr;
};

// ASCII-only case folding, shared by every name comparison of the reader.
inline char HtmlLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
inline char16_t HtmlLowerAscii16(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}
bool HtmlEqualsNoCase(const char* a, const char* b);

RcString operator+(const RcString& a, const RcString& b);
RcString operator+(const RcString& a, const char* b);
RcString operator+(const char* a, const RcString& b);
RcString operator+(const RcString& a, char b);
RcString operator+(char a, const RcString& b);
