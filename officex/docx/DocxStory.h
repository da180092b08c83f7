// DocxStory: the text of a text box (w:txbxContent), read by a converter of
// its own while the drawing or VML shape that holds it is read, into lines
// the shape's frame takes over once it is built.
#pragma once

#include <memory>

#include "kwp/model/text/KwpLinkedText.h"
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

// Lets a note, header or footer part be read by the converter that owns
// the story: it stands for the part's elements and hands every element's
// start and end to the owner's element handling.
class DocxStoryHandler : public XmlHandler {
 public:
  explicit DocxStoryHandler(XmlHandler* owner) : m_owner(owner) {}

  int32_t CallbackStartElement(XmlCallbackFrame* frame) override {
    frame->binding.handler = this;
    return m_owner != nullptr ? m_owner->CallbackStartElement(frame) : 1;
  }
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override {
    return m_owner != nullptr ? m_owner->CallbackEndElement(frame) : 1;
  }

 private:
  XmlHandler* m_owner;  // borrowed
};
