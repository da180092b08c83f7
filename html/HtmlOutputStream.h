// HtmlOutputStream: the sink the HTML writers append to, a growing buffer
// of UTF-16 code units (no byte-order mark). The tag emitters format start
// and end tags with the writer's line-break rule: a tag starts a new line
// unless a paragraph is open, so a paragraph's runs stay on its line.
#pragma once

#include <cstdint>
#include <string>

class HtmlOutputStream {
 public:
  HtmlOutputStream() { m_units.reserve(kStep); }
  HtmlOutputStream(const HtmlOutputStream&) = delete;
  HtmlOutputStream& operator=(const HtmlOutputStream&) = delete;

  // 8-bit text (UTF-8; ASCII for markup), converted to UTF-16.
  void writeText(const char* text);
  void writeText(const std::string& text);
  // UTF-16 text, up to its terminator.
  void writeWide(const char16_t* text);
  void writeWide(const std::u16string& text) { append(text.data(), text.size()); }

  // The text written so far; the writers may also append to it directly.
  std::u16string& units() { return m_units; }
  const std::u16string& units() const { return m_units; }
  std::u16string take();

  // Set between a p start tag and its end tag (and cleared by a table
  // start tag): no line break goes before tags written meanwhile.
  bool paragraphOpen = false;

 private:
  static constexpr size_t kStep = 1024;
  void append(const char16_t* units, size_t count);
  std::u16string m_units;
};

// The start tag of `tag` (an HtmlTagId) or, with `closing`, "</name>"
// written in start-tag form. `attributes` (may be null) follow the name
// after one space. `paragraphOpen` is the line-break state (see above).
std::string HtmlFormatStartTag(int16_t tag, const char* attributes, bool closing, bool* paragraphOpen);
std::string HtmlFormatStartTag(const char* tagName, const char* attributes, bool closing, bool* paragraphOpen);
// The end tag: on a new line unless a paragraph is open or the tag is a
// table row, cell or script.
std::string HtmlFormatEndTag(int16_t tag, bool* paragraphOpen);
std::string HtmlFormatEndTag(const char* tagName, bool* paragraphOpen);

void HtmlEmitStartTag(HtmlOutputStream* stream, int16_t tag, const char* attributes);
void HtmlEmitStartTag(HtmlOutputStream* stream, int16_t tag, const std::string& attributes);
void HtmlEmitClosingStartTag(HtmlOutputStream* stream, int16_t tag, const char* attributes);
void HtmlEmitEndTag(HtmlOutputStream* stream, int16_t tag);
// The same for tags outside the tag table ("v:shape", "o:p"), by name.
void HtmlEmitStartTag(HtmlOutputStream* stream, const char* tagName, const std::string& attributes);
void HtmlEmitEndTag(HtmlOutputStream* stream, const char* tagName);
void HtmlEmitClosingStartTag(HtmlOutputStream* stream, const char* tagName, const char* attributes);
