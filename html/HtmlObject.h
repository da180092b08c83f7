// HtmlObjectElement: a tag the converter keeps whole instead of showing it
// (applet, audio, embed, object, video; map and script; and a few
// containers the converter treats as structure only). It keeps the tag
// name, the attributes as written, a size in pixels and the raw content,
// so that the export can write the tag back. On import an embedded object
// becomes a plug-in frame of the document (a control frame whose content
// carries the same data).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "html/RcString.h"

class HtmlElement;
class HtmlOutputStream;
class KwpHtmlControl;

// The kinds a plug-in frame records.
enum : uint16_t { kHtmlObjectElement = 0, kHtmlObjectContainerStart = 2, kHtmlObjectContainerEnd = 3 };

class HtmlObjectElement {
 public:
  // Attributes past this count are dropped.
  static constexpr size_t kMaxAttributes = 256;
  // Attribute text and content longer than this are cut.
  static constexpr int32_t kMaxText = 1 << 20;

  // The defaults of the tag (a lower-case name): size and container kind.
  explicit HtmlObjectElement(const char* tagName);

  // Whether the tag is kept as an object element.
  static bool isObjectTag(const char* tagName);
  // Whether the tag is an embedded object that becomes a plug-in frame.
  static bool isEmbeddedTag(const char* tagName);

  // Splits raw attribute text (`src="a.swf" width=200 controls`) into
  // name and value pairs; embedded objects also take their width and height.
  void readAttributeText(const char* text);
  // The pairs of a parsed element (UTF-8), and its size as above.
  void readElement(const HtmlElement* element);
  // The pairs and content of a plug-in frame's data.
  void readControl(const KwpHtmlControl& control);
  // The first value of `name` (letter case ignored) without surrounding
  // double quotes; empty when absent.
  RcString getAttribute(const char* name) const;
  // The attribute text for writing: each pair after a blank, and the size
  // when the pairs do not give it and it is not the tag's default.
  RcString attributeText() const;
  // The element as markup: a container's start or end tag, or the start
  // tag, the content and the end tag.
  void write(std::u16string* out) const;
  // The same through the tag emitters into the writer's stream.
  void write(HtmlOutputStream* stream) const;

  std::vector<RcString> attrNames, attrValues;
  RcString tagName;
  int32_t width = 1, height = 1;  // pixels; negative: percent
  RcString content;
  bool isContainer = false, isEndMarker = false;

 private:
  void add(const char* name, int32_t nameLength, const char* value, int32_t valueLength);
  void readSize();
  bool sized() const;
};
