// The handler the XLSX style reader gives the alignment and protection
// elements of a cell format: made on first use, bound to its owner (the
// cell-format reader, which keeps and releases it) and installed as the
// handler of the element being read, so that it and its children go to it.
#pragma once

#include <memory>

#include "xml_parser/XmlReader.h"

class xlsCellFormat;

// What the alignment handler asks of the reader that owns it.
class XlsxAlignmentOwner {
 public:
  virtual ~XlsxAlignmentOwner() = default;
  // The cell format being read, or null outside one.
  virtual xlsCellFormat* alignmentTarget() = 0;
};

class XlsxAlignmentHandler : public XmlHandler {
 public:
  explicit XlsxAlignmentHandler(XlsxAlignmentOwner* owner) : owner_(owner) {}
  // "alignment": horizontal and vertical alignment, wrapping, rotation
  // (0-180 or 255), indent (0-250) and reading order (1 or 2), each other
  // value as if absent; "protection": locked and hidden. Nothing inside
  // either element is read.
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;
  XlsxAlignmentOwner* owner() const { return owner_; }

  // The owner's handler (made in `slot` when it is empty) installed for
  // the element of `frame`, the element's start handed to it; answers it.
  static XlsxAlignmentHandler* install(std::unique_ptr<XlsxAlignmentHandler>* slot, XlsxAlignmentOwner* owner,
                                       XmlCallbackFrame* frame);

 private:
  XlsxAlignmentOwner* owner_;  // borrowed: the owner keeps this handler
};
