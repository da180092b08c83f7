// DocxFontEntry: one w:font of the font table part: its name, character
// set, PANOSE text and pitch-and-family byte.
#pragma once

#include <cstdint>
#include <string>

#include "xml_parser/XmlReader.h"

class DocxFontEntry : public XmlHandler {
 public:
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;

  std::string name;
  uint8_t charSet = 129;
  std::string panose;
  uint8_t pitchAndFamily = 0;  // family (KrFontGeneric) << 4 | pitch
  uint8_t reserved = 0;

  // The face text in this font draws with: the name, or where the family
  // is not drawn here, the standard face of its generic family. Worked out
  // on first use, while the font engine runs.
  const char* drawnName() const;

 private:
  mutable std::string drawn;  // empty: the name itself
  mutable uint8_t drawnState = 0;
};
