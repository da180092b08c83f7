/*
 * Reads attribute text into numbers, switches and colours, and captures property elements as nodes
 * that outlive the parser's callback. DocxCapturePropertyNode fills a flat node list while
 * elements go by; later the readers ask each node for its attributes and pass the text to the same
 * parsing functions.
 */
#include "officex/docx/DocxXml.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/text/KrCString.h"
#include "common/context/KrHeap.h"

// The array holds name and value by turns and ends at a null name. The result points into the
// element and is not a copy.
const char* DocxAttr(const XmlElementInfo* element, const char* name) {
  if (element == nullptr) return nullptr;
  for (const char** a = element->attributes; a != nullptr && a[0] != nullptr; a += 2) {
    if (std::strcmp(a[0], name) == 0) return a[1];
  }
  return nullptr;
}

// Null counts as on, so a switch element written without its value is set.
bool DocxOnOff(const char* value) {
  if (value == nullptr) return true;
  return std::strcmp(value, "false") != 0 && std::strcmp(value, "off") != 0 &&
         std::strcmp(value, "0") != 0 && std::strcmp(value, "none") != 0;
}

int32_t DocxAttrInt(const XmlElementInfo* element, const char* name, int32_t fallback) {
  const char* v = DocxAttr(element, name);
  return v != nullptr ? KrAtoi(v) : fallback;
}

// The result is in thousandths of a percent: "12.5%" gives 12500, and a number without the sign is
// taken to be in that unit already, its fraction cut off. Text without digits gives the fallback.
int64_t DocxPercent(const char* text, int64_t fallback) {
  if (text == nullptr) return fallback;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // Read by hand, as lengths are: no locale's decimal point.
  double v = 0;
  bool digits = false;
  while (*p >= '0' && *p <= '9') {
    if (v < 1e12) v = v * 10 + (*p - '0');
    ++p;
    digits = true;
  }
  double scale = 0.1;
  if (*p == '.') {
    for (++p; *p >= '0' && *p <= '9'; ++p, scale /= 10) {
      v += (*p - '0') * scale;
      digits = true;
    }
  }
  if (!digits) return fallback;
  if (*p == '%') {
    v *= 1000;
  } else {
    v = static_cast<double>(static_cast<int64_t>(v));
  }
  // The cap keeps the result inside 32 bits, which the cast in DocxAttrPercent needs.
  if (v > 2e9) v = 2e9;
  const int64_t n = static_cast<int64_t>(v + 0.5);
  return negative ? -n : n;
}

int32_t DocxAttrPercent(const XmlElementInfo* element, const char* name, int32_t fallback) {
  return static_cast<int32_t>(DocxPercent(DocxAttr(element, name), fallback));
}

// `perPoint` is the number of target units in a point. With 20 (twips) "1in" gives 72 * 20 = 1440,
// and so does "2.54cm".
int32_t DocxMeasure(const char* text, int32_t perPoint) {
  if (text == nullptr) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // Read by hand: the C library's number reading follows the locale's
  // decimal point.
  double v = 0;
  while (*p >= '0' && *p <= '9' && v < 1e12) v = v * 10 + (*p++ - '0');
  while (*p >= '0' && *p <= '9') ++p;
  if (*p == '.') {
    double scale = 0.1;
    for (++p; *p >= '0' && *p <= '9'; ++p, scale /= 10) v += (*p - '0') * scale;
  }
  static const struct {
    const char* unit;
    double points;
  } kUnits[] = {{"pt", 1.0},          {"in", 72.0}, {"mm", 72.0 / 25.4},
                {"cm", 72.0 / 2.54}, {"pc", 12.0}, {"pi", 12.0}};
  for (const auto& u : kUnits) {
    if (std::strncmp(p, u.unit, 2) != 0) continue;
    // Held inside the integer range; the callers clamp to their own bounds.
    const double n = std::min(v * u.points * perPoint + 0.5, 2.0e9);
    return static_cast<int32_t>(negative ? -n : n);
  }
  // Without a known unit the number is taken to be in the target unit already, and `perPoint`
  // plays no part.
  return KrAtoi(text);
}

int32_t DocxAttrTwips(const XmlElementInfo* element, const char* name, int32_t fallback) {
  const char* v = DocxAttr(element, name);
  return v != nullptr ? DocxMeasure(v, 20) : fallback;
}

const char* DocxLocalName(const char* qualified) {
  if (qualified == nullptr) return "";
  const char* colon = std::strrchr(qualified, ':');
  return colon != nullptr ? colon + 1 : qualified;
}

bool DocxParseHexColour(const char* text, uint32_t* out) {
  if (text == nullptr || std::strlen(text) != 6) return false;
  uint32_t v = 0;
  for (int i = 0; i < 6; ++i) {
    char c = text[i];
    uint32_t d;
    if (c >= '0' && c <= '9') {
      d = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      d = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      d = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return false;
    }
    // The digits arrive red first, but the result has red in its low byte: "FF8000" is read as
    // 0xFF8000 and stored as 0x0080FF.
    v = (v << 4) | d;
  }
  *out = ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
  return true;
}

bool DocxEnterChild(XmlCallbackFrame* frame, std::initializer_list<DocxChildState> children) {
  for (const DocxChildState& c : children) {
    if (std::strcmp(frame->element->name, c.name) == 0) {
      frame->binding.user1 = c.state;
      return true;
    }
  }
  // A child that is not listed is flagged to be skipped, and the binding's state stays as it was.
  frame->flags |= kXmlSkip;
  return false;
}

bool DupCString(const char* text, char** out) {
  if (text == nullptr || out == nullptr) return false;
  size_t n = std::strlen(text) + 1;
  // The copy comes from the Kr heap, so it has to be released with KrFree. On failure `*out` is
  // left unchanged.
  char* block = static_cast<char*>(KrMalloc(static_cast<int32_t>(n)));
  if (block == nullptr) return false;
  std::memcpy(block, text, n);
  *out = block;
  return true;
}

DocxAuxRecord::~DocxAuxRecord() { KrFree(m_pData); }

bool AttrToInt(const char* text, int32_t* out) {
  if (text == nullptr || out == nullptr) return false;
  *out = static_cast<int32_t>(std::strtol(text, nullptr, 10));
  return true;
}

DocxNode DocxNode::capture(const XmlElementInfo* element) {
  DocxNode node;
  node.name = element->name != nullptr ? element->name : "";
  for (const char** a = element->attributes; a != nullptr && a[0] != nullptr; a += 2) {
    // A null value is stored as an empty string, so a null from attr means that the attribute is
    // absent.
    node.attributes.emplace_back(a[0], a[1] != nullptr ? a[1] : "");
  }
  return node;
}

// The pointer belongs to the node's own string and is valid only while the node lives unchanged.
const char* DocxNode::attr(const char* qualified) const {
  for (const auto& a : attributes) {
    if (a.first == qualified) return a.second.c_str();
  }
  return nullptr;
}

void DocxCapturePropertyNode(XmlCallbackFrame* frame, std::vector<DocxNode>* list) {
  const char* name = frame->element->name;
  // At 256 nodes further ones are dropped, which bounds the memory a damaged file can take; the
  // skip decision below is still made.
  if (list != nullptr && list->size() < 256) list->push_back(DocxNode::capture(frame->element));
  // These four containers are not skipped, so their children are captured right after them in the
  // same list. walkNodes relies on that order to tell a border from a margin.
  if (std::strcmp(name, "w:tblBorders") != 0 && std::strcmp(name, "w:tcBorders") != 0 &&
      std::strcmp(name, "w:tblCellMar") != 0 && std::strcmp(name, "w:tcMar") != 0) {
    frame->flags |= kXmlSkip;
  }
}
