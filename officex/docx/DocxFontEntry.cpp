#include "officex/docx/DocxFontEntry.h"

#include <cstdio>
#include <cstring>

#include "officex/docx/DocxXml.h"

int32_t DocxFontEntry::CallbackStartElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  const char* name = e->name;
  const char* v = DocxAttr(e, "w:val");
  frame->binding.handler = this;
  frame->flags |= kXmlSkip;
  if (v == nullptr) return 1;
  if (std::strcmp(name, "w:panose1") == 0) {
    panose = v;
  } else if (std::strcmp(name, "w:charset") == 0) {
    unsigned int value = 0;
    charSet = std::sscanf(v, "%x", &value) == 1 ? static_cast<uint8_t>(value & 0xFF) : 0xFF;
  } else if (std::strcmp(name, "w:family") == 0) {
    if (std::strcmp(v, "roman") == 0) pitchAndFamily = 0x10;
    if (std::strcmp(v, "swiss") == 0) pitchAndFamily = 0x20;
    if (std::strcmp(v, "modern") == 0) pitchAndFamily = 0x30;
    if (std::strcmp(v, "script") == 0) pitchAndFamily = 0x40;
  } else if (std::strcmp(name, "w:pitch") == 0) {
    if (std::strcmp(v, "fixed") == 0) pitchAndFamily = 1;
    if (std::strcmp(v, "variable") == 0) pitchAndFamily = 2;
  }
  return 1;
}
