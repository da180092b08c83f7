// HtmlTokenizer: reads a page's UTF-16 text into tree-builder calls: text
// with character references decoded, start tags with attributes, end tags,
// raw contents (script, style, title, textarea), comments and conditional
// comments. No input stops it: what is not markup is text, and malformed
// constructs are skipped.
#pragma once

#include <cstdint>
#include <string>

class HtmlTreeBuilder;

// How the text of a conditional comment ("if !supportLists", "endif") acts.
enum HtmlCondition : uint8_t {
  kHtmlConditionShown,    // its content is ordinary content
  kHtmlConditionHidden,   // its content is dropped
  kHtmlConditionEnd,      // "endif"
  kHtmlConditionUnknown,  // a comment
};
HtmlCondition HtmlConditionKind(const char16_t* text, size_t length);

class HtmlTokenizer {
 public:
  // Attribute values are cut at this many units (style attributes at
  // kMaxStyleValue, as Office pages put long declaration lists there, and
  // the point lists and paths of drawings at kMaxPathValue).
  static constexpr size_t kMaxValue = 1024;
  static constexpr size_t kMaxStyleValue = 32768;
  static constexpr size_t kMaxPathValue = 1 << 20;
  // A picture's source, which can hold the picture itself as base64 text.
  static constexpr size_t kMaxSourceValue = 8 << 20;

  explicit HtmlTokenizer(HtmlTreeBuilder* builder) : m_builder(builder) {}
  // Reads the whole text; `progress` (may be null) is called now and then.
  void run(const std::u16string& page, void (*progress)(void*), void* data);

 private:
  size_t tag(size_t at);
  size_t comment(size_t at);
  size_t bang(size_t at);
  size_t rawContent(size_t at, const std::string& name, std::u16string* content);
  void flushText();

  HtmlTreeBuilder* m_builder;  // borrowed
  const std::u16string* m_page = nullptr;
  std::u16string m_text;  // pending text
};
