/*
 * Reads the document settings into independent fields, so the order of the elements does not
 * matter and an absent one leaves its default. Elements are skipped unless a branch needs their
 * children: the root and compat stay with this handler, and the math properties go to mathPr.
 */
#include "officex/docx/DocxSettings.h"

#include <cstring>

#include "common/text/KrCString.h"
#include "officex/docx/DmlTheme.h"
#include "officex/docx/DocxXml.h"

int32_t DocxSettings::CallbackStartElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  const char* name = e->name;
  frame->binding.handler = this;
  const char* local = DocxLocalName(name);
  // 50 is the mark the compat branch at the end leaves in user1 for its children.
  if (frame->binding.user1 == 50) {
    // Inside compat: the settings are read by attribute name, whatever
    // their order.
    frame->flags |= kXmlSkip;
    if (std::strcmp(local, "doNotExpandShiftReturn") == 0) {
      doNotExpandShiftReturn = DocxOnOff(DocxAttr(e, "w:val"));
    } else if (std::strcmp(local, "compatSetting") == 0) {
      const char* n = DocxAttr(e, "w:name");
      const char* v = DocxAttr(e, "w:val");
      if (n != nullptr && v != nullptr && std::strcmp(n, "compatibilityMode") == 0) {
        compatibilityMode = KrAtoi(v);
      }
    }
    return 1;
  }
  if (std::strcmp(name, "w:settings") == 0) return 1;
  if (std::strcmp(name, "m:mathPr") == 0) {
    // Must return before the skip flag is set below, or the children would not reach the math
    // reader.
    mathPr.bind(frame);
    return 1;
  }
  frame->flags |= kXmlSkip;
  if (std::strcmp(name, "w:defaultTabStop") == 0) {
    int32_t v = DocxAttrInt(e, "w:val", kDefaultTabStop);
    // An interval outside 1 to 31679 is ignored and the earlier one stays.
    if (v > 0 && v < 31680) defaultTabStop = v;
  } else if (std::strcmp(name, "w:evenAndOddHeaders") == 0) {
    evenAndOddHeaders = DocxOnOff(DocxAttr(e, "w:val"));
  } else if (std::strcmp(name, "w:displayBackgroundShape") == 0) {
    displayBackgroundShape = DocxOnOff(DocxAttr(e, "w:val"));
  } else if (std::strcmp(name, "w:gutterAtTop") == 0) {
    gutterAtTop = DocxOnOff(DocxAttr(e, "w:val"));
  } else if (std::strcmp(name, "w:themeFontLang") == 0) {
    const char* v = DocxAttr(e, "w:val");
    const char* ea = DocxAttr(e, "w:eastAsia");
    themeLatinLanguage = v != nullptr ? v : "";
    themeEastAsianLanguage = ea != nullptr ? ea : "";
  } else if (std::strcmp(name, "w:clrSchemeMapping") == 0) {
    static const char* const kKeys[kMapEntries] = {
        "w:t1",      "w:bg1",     "w:t2",      "w:bg2",        "w:accent1",
        "w:accent2", "w:accent3", "w:accent4", "w:accent5",    "w:accent6",
        "w:hyperlink", "w:followedHyperlink"};
    // The position in kKeys is the index in colourMap, so the two orders must change together. A
    // missing attribute keeps its entry, at first -1.
    for (int32_t i = 0; i < kMapEntries; ++i) {
      const char* v = DocxAttr(e, kKeys[i]);
      if (v == nullptr) continue;
      // A value that names no theme colour stands for light 1.
      const int32_t slot = DmlTheme::slotOf(v);
      colourMap[i] = slot >= 0 ? slot : DmlTheme::kLt1;
    }
  } else if (std::strcmp(name, "w:documentProtection") == 0) {
    const char* edit = DocxAttr(e, "w:edit");
    readOnlyProtection = edit != nullptr && std::strcmp(edit, "readOnly") == 0;
  } else if (std::strcmp(name, "w:writeProtection") == 0) {
    // Attributes lie as name and value pairs ended by a null name, hence the step of two. The salt
    // is matched by local name, so its prefix does not matter.
    for (const char** a = e->attributes; a != nullptr && a[0] != nullptr; a += 2) {
      if (std::strcmp(DocxLocalName(a[0]), "salt") == 0) writeProtectionPassword = true;
    }
    const char* recommended = DocxAttr(e, "w:recommended");
    readOnlyRecommended = recommended != nullptr && std::strcmp(recommended, "1") == 0;
  } else if (std::strcmp(local, "compat") == 0) {
    frame->flags &= static_cast<uint8_t>(~kXmlSkip);
    frame->binding.user1 = 50;
  }
  return 1;
}
