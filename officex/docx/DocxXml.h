// Small helpers shared by the DOCX element handlers: attribute lookup,
// on/off values, names without their prefix, lengths and colours.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "xml_parser/XmlReader.h"

// The value of the attribute named exactly `name`, or null.
const char* DocxAttr(const XmlElementInfo* element, const char* name);
// ST_OnOff: "false", "off", "0" (and "none", which run properties write)
// are off; any other value and a missing value are on.
bool DocxOnOff(const char* value);
// The integer of an attribute (the lenient reader: 0 without digits), or
// `fallback` when the attribute is missing.
int32_t DocxAttrInt(const XmlElementInfo* element, const char* name, int32_t fallback);
// A length attribute: an integer of the attribute's own unit, or a number
// with a unit (pt, in, mm, cm, pc, pi), as Strict files write them,
// converted at `perPoint` units to the point (20 for twips, 2 for
// half-points) and rounded; 0 without digits.
int32_t DocxMeasure(const char* text, int32_t perPoint);
// A DrawingML percentage in thousandths of a per cent: an integer as it
// stands, or a number with a per-cent sign ("50%", "12.5%") as Strict files
// write them; `fallback` without digits or for a missing value.
int64_t DocxPercent(const char* text, int64_t fallback);
int32_t DocxAttrPercent(const XmlElementInfo* element, const char* name, int32_t fallback);
// The twips of a length attribute, or `fallback` when it is missing.
int32_t DocxAttrTwips(const XmlElementInfo* element, const char* name, int32_t fallback);
// "w:p" -> "p".
const char* DocxLocalName(const char* qualified);
// "RRGGBB" (hexadecimal) as 0x00BBGGRR; false for anything else ("auto").
bool DocxParseHexColour(const char* text, uint32_t* out);

// A child element the handler descends into, with the state it takes.
struct DocxChildState {
  const char* name;
  uintptr_t state;
};
// Gives the element the state of its name among `children`; any other
// element is skipped with its subtree. True when the name matched.
bool DocxEnterChild(XmlCallbackFrame* frame, std::initializer_list<DocxChildState> children);

// Copies the text with its terminating zero into a new engine-heap block
// (the caller frees it); false for null text, `out` then unchanged.
bool DupCString(const char* text, char** out);
// The decimal value of the text; false for null text, `out` then unchanged.
bool AttrToInt(const char* text, int32_t* out);

// A small record the run reader keeps: an index (-1 none), an owned
// engine-heap byte buffer (freed with the record), two flag bytes and a
// word.
class DocxAuxRecord {
 public:
  DocxAuxRecord() = default;
  virtual ~DocxAuxRecord();
  DocxAuxRecord(const DocxAuxRecord&) = delete;
  DocxAuxRecord& operator=(const DocxAuxRecord&) = delete;

  int32_t m_nIndex = -1;
  uint8_t* m_pData = nullptr;  // owned
  uint8_t m_nFlag0 = 0, m_nFlag1 = 0;
  int32_t m_nWord = 0;
};

// One captured element: its qualified name and its attributes, kept for
// interpretation when the properties are applied.
struct DocxNode {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;

  static DocxNode capture(const XmlElementInfo* element);
  const char* attr(const char* qualified) const;
  bool is(const char* qualified) const { return name == qualified; }
};

// Captures a table, row or cell property element into `list` (at most 256
// nodes; null: nothing kept). Borders, margins and row exceptions are kept
// as their children's nodes too; any other element's subtree is skipped.
void DocxCapturePropertyNode(XmlCallbackFrame* frame, std::vector<DocxNode>* list);
