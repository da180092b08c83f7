// DocxFramePr: the frame of a paragraph (w:framePr): its size, where it
// stands (anchors, offsets, alignments), how text goes round it and the
// drop-cap and height-rule texts. Paragraphs in a row with equal frame
// properties share one text frame.
#pragma once

#include <cstdint>
#include <string>

#include "xml_parser/XmlReader.h"

struct DocxFramePr {
  // Anchors (w:hAnchor, w:vAnchor).
  enum Anchor : int32_t { kMargin = 0, kPage = 1, kText = 2 };
  // Wrapping (w:wrap).
  enum Wrap : int32_t { kWrapNone = 0, kWrapAround = 1, kWrapNotBeside = 2 };
  // Horizontal alignments (w:xAlign) and vertical ones (w:yAlign).
  enum Align : int32_t {
    kNoAlign = 0,
    kLeft = 1,
    kTop = 2,
    kRight = 3,
    kBottom = 4,
    kCenter = 5,
    kInside = 6,
    kOutside = 7,
    kInline = 8
  };

  int32_t anchorLock = 0;
  int32_t lines = 0;
  int32_t width = 0, height = 0;  // twips; 0 sizes the frame to its text
  int32_t vSpace = 0, hSpace = 0;
  int32_t x = 0, y = 0;
  int32_t hAnchor = kPage, vAnchor = kMargin;
  std::string dropCap;  // "drop", "margin", "none" or empty
  int32_t wrap = kWrapAround;
  int32_t xAlign = kNoAlign, yAlign = kNoAlign;
  std::string heightRule;  // "atLeast", "auto", "exact" or empty

  // Reads the element's attributes. A drop cap or height rule that names
  // nothing known keeps its default (and is traced); the other values are
  // read regardless. False when a value was refused.
  bool read(const XmlElementInfo* element);

  // Whether the paragraph stands in a frame of its own: an inline frame
  // (w:yAlign "inline") and a drop cap of "none" flow with the text.
  bool framed() const;
  // Whether the frame's height is a fixed one (w:hRule "exact").
  bool exactHeight() const { return heightRule == "exact"; }

  bool operator==(const DocxFramePr& o) const;
  bool operator!=(const DocxFramePr& o) const { return !(*this == o); }
};
