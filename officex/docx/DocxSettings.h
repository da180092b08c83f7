// DocxSettings: what the reader keeps of word/settings.xml: the default tab
// stop, odd-and-even headers, the gutter position, the theme-font languages,
// the colour-scheme mapping, the compatibility mode and the math settings.
#pragma once

#include <cstdint>
#include <string>

#include "equation/OmmlEquation.h"
#include "xml_parser/XmlReader.h"

class DocxSettings : public XmlHandler {
 public:
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;

  // Every quarter inch unless the settings give the interval.
  static constexpr int32_t kDefaultTabStop = 360;
  int32_t defaultTabStop = kDefaultTabStop;
  bool evenAndOddHeaders = false;
  bool gutterAtTop = false;
  std::string themeLatinLanguage;
  std::string themeEastAsianLanguage;
  // Theme slots (DmlTheme) of text1, background1, text2, background2,
  // accent1..accent6, hyperlink and followedHyperlink; -1 unset.
  static constexpr int32_t kMapEntries = 12;
  int32_t colourMap[kMapEntries] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t compatibilityMode = 0;
  // w:documentProtection w:edit="readOnly".
  bool readOnlyProtection = false;
  // w:writeProtection: with a password (a salt), recommended read-only.
  bool writeProtectionPassword = false;
  bool readOnlyRecommended = false;
  // w:displayBackgroundShape: the page background's fill shows.
  bool displayBackgroundShape = false;
  // w:doNotExpandShiftReturn: justified lines ended by a manual line break
  // are not spread.
  bool doNotExpandShiftReturn = false;
  // m:mathPr, kept beside the document (the equations do not read it).
  OmmlMathPrReader mathPr;
};
