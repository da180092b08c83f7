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
  uint8_t pitchAndFamily = 0;
  uint8_t reserved = 0;
};
