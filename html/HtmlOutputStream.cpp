/*
 * Builds HTML output as UTF-16 text and formats the start and end tags that go into it. An emitter
 * passes the stream's paragraphOpen flag to a format function, which reads and updates it and
 * returns the tag as 8-bit text; writeText then widens that text into the buffer. Because the flag
 * carries over from one tag to the next, tags must be emitted in document order.
 */
#include "html/HtmlOutputStream.h"

#include <cstring>

#include "html/HtmlElement.h"
#include "html/HtmlText.h"

void HtmlOutputStream::append(const char16_t* units, size_t count) {
  if (m_units.size() + count > m_units.capacity()) {
    // Grown in whole steps.
    const size_t need = m_units.size() + count;
    // Rounds up to a multiple of 1,024: 1,000 units plus 100 make 1,100, so 2,048 are reserved.
    m_units.reserve((need + kStep - 1) / kStep * kStep);
  }
  m_units.append(units, count);
}

void HtmlOutputStream::writeText(const char* text) {
  if (text == nullptr) return;
  const size_t n = std::strlen(text);
  bool ascii = true;
  for (size_t i = 0; i < n && ascii; ++i) ascii = static_cast<unsigned char>(text[i]) < 0x80;
  // ASCII bytes equal their UTF-16 units, so they are widened one by one; a single byte of 0x80 or
  // more sends the whole text through the decoder.
  if (ascii) {
    if (m_units.size() + n > m_units.capacity()) m_units.reserve((m_units.size() + n + kStep - 1) / kStep * kStep);
    for (size_t i = 0; i < n; ++i) m_units.push_back(static_cast<char16_t>(text[i]));
    return;
  }
  std::u16string wide;
  HtmlUtf8Decode(reinterpret_cast<const uint8_t*>(text), static_cast<int32_t>(n), &wide);
  append(wide.data(), wide.size());
}

void HtmlOutputStream::writeText(const std::string& text) { writeText(text.c_str()); }

void HtmlOutputStream::writeWide(const char16_t* text) {
  if (text == nullptr) return;
  size_t n = 0;
  while (text[n] != 0) ++n;
  append(text, n);
}

std::u16string HtmlOutputStream::take() {
  std::u16string out;
  // The swap moves the text out and leaves the buffer empty for further writing; paragraphOpen
  // keeps its value.
  out.swap(m_units);
  m_units.reserve(kStep);
  return out;
}

std::string HtmlFormatStartTag(const char* name, const char* attributes, bool closing, bool* paragraphOpen) {
  bool scratch = false;
  bool& open = paragraphOpen != nullptr ? *paragraphOpen : scratch;
  std::string s;
  // Cleared before the break test, so a table starts a new line even inside a paragraph.
  if (std::strcmp(name, "table") == 0) open = false;
  if (!open && std::strcmp(name, "html") != 0) s += "\r\n";
  // Set after the test: the p tag itself can still get its line break, while the tags that follow
  // it do not.
  if (std::strcmp(name, "p") == 0) open = true;
  s += closing ? "</" : "<";
  s += name;
  if (attributes != nullptr && *attributes != 0) {
    if (*attributes != ' ') s += ' ';
    s += attributes;
  }
  s += '>';
  return s;
}

std::string HtmlFormatStartTag(int16_t tag, const char* attributes, bool closing, bool* paragraphOpen) {
  return HtmlFormatStartTag(HtmlTagInfoOf(tag).name, attributes, closing, paragraphOpen);
}

std::string HtmlFormatEndTag(const char* name, bool* paragraphOpen) {
  bool scratch = false;
  bool& open = paragraphOpen != nullptr ? *paragraphOpen : scratch;
  std::string s;
  const bool row = std::strcmp(name, "tr") == 0 || std::strcmp(name, "td") == 0;
  if (!open && !row && std::strcmp(name, "script") != 0) s += "\r\n";
  // Cleared only after the break test, so the paragraph's end tag stays on its line and later tags
  // can break again.
  if (std::strcmp(name, "p") == 0) open = false;
  s += "</";
  s += name;
  s += '>';
  return s;
}

std::string HtmlFormatEndTag(int16_t tag, bool* paragraphOpen) {
  return HtmlFormatEndTag(HtmlTagInfoOf(tag).name, paragraphOpen);
}

void HtmlEmitStartTag(HtmlOutputStream* stream, int16_t tag, const char* attributes) {
  stream->writeText(HtmlFormatStartTag(tag, attributes, false, &stream->paragraphOpen));
}

void HtmlEmitStartTag(HtmlOutputStream* stream, int16_t tag, const std::string& attributes) {
  HtmlEmitStartTag(stream, tag, attributes.c_str());
}

void HtmlEmitClosingStartTag(HtmlOutputStream* stream, int16_t tag, const char* attributes) {
  stream->writeText(HtmlFormatStartTag(tag, attributes, true, &stream->paragraphOpen));
}

void HtmlEmitEndTag(HtmlOutputStream* stream, int16_t tag) {
  stream->writeText(HtmlFormatEndTag(tag, &stream->paragraphOpen));
}

void HtmlEmitStartTag(HtmlOutputStream* stream, const char* tagName, const std::string& attributes) {
  stream->writeText(HtmlFormatStartTag(tagName, attributes.c_str(), false, &stream->paragraphOpen));
}

void HtmlEmitEndTag(HtmlOutputStream* stream, const char* tagName) {
  stream->writeText(HtmlFormatEndTag(tagName, &stream->paragraphOpen));
}

void HtmlEmitClosingStartTag(HtmlOutputStream* stream, const char* tagName, const char* attributes) {
  stream->writeText(HtmlFormatStartTag(tagName, attributes, true, &stream->paragraphOpen));
}
