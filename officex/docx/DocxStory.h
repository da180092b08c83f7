// DocxStory: the text of a text box (w:txbxContent), read by a converter of
// its own while the drawing or VML shape that holds it is read, into lines
// the shape's frame takes over once it is built.
#pragma once

#include <memory>

#include "kwp/KwpLinkedText.h"
#include "xml_parser/XmlReader.h"

struct DocxStory {
  std::unique_ptr<KwpLinkedText> text;
  std::unique_ptr<XmlHandler> reader;  // the converter reading into `text`
  XmlHandlerBinding binding{};         // what w:txbxContent is bound to
};

// Implemented by the converter: a story reader for a text box met inside a
// drawing; null when none may be opened (nested too deep, failed).
class DocxStoryOpener {
 public:
  virtual ~DocxStoryOpener() = default;
  virtual std::unique_ptr<DocxStory> openStory() = 0;
};
