/*
 * Two parse handlers pull shapes out of a VML drawing, and both carry their state in the frame's
 * binding. A shape's start callback stores a mark in binding.user1, which the callbacks of the
 * elements inside it then read: the finder stores a fixed number, the collector the address of the
 * entry being filled. Styles go through VmlStylePoints and picture ids through pictureId, and the
 * finder parses the anchor text when that element ends.
 */
#include "officex/vml/VmlShapeFinder.h"

#include <cstdlib>
#include <cstring>

#include "officex/vml/VmlNumber.h"

namespace {

constexpr uintptr_t kInShape = 38;

const char* localOf(const char* qualified) {
  const char* colon = std::strrchr(qualified, ':');
  return colon != nullptr ? colon + 1 : qualified;
}

const char* attribute(const XmlElementInfo* e, const char* qualified) {
  if (e->attributes == nullptr) return nullptr;
  // The attributes are a null-terminated list of name and value pairs, hence the step of two.
  for (int i = 0; e->attributes[i] != nullptr; i += 2) {
    if (std::strcmp(e->attributes[i], qualified) == 0) return e->attributes[i + 1];
  }
  return nullptr;
}

// The picture's relationship id of an imagedata element (o:relid, else
// r:id as some writers give it).
const char* pictureId(const XmlElementInfo* e) {
  if (const char* id = attribute(e, "o:relid")) return id;
  return attribute(e, "r:id");
}

}  // namespace

double VmlStylePoints(const char* style, const char* name, bool marginToo) {
  if (style == nullptr || name == nullptr) return 0;
  const size_t nameLength = std::strlen(name);
  const char* p = style;
  while (*p != '\0') {
    while (*p == ' ' || *p == '\t' || *p == ';') ++p;
    const char* colon = std::strchr(p, ':');
    if (colon == nullptr) break;
    const char* end = std::strchr(colon, ';');
    if (end == nullptr) end = colon + std::strlen(colon);
    size_t length = static_cast<size_t>(colon - p);
    while (length > 0 && (p[length - 1] == ' ' || p[length - 1] == '\t')) --length;
    bool match = length == nameLength && std::strncmp(p, name, length) == 0;
    // With name "left", the key "margin-left" has 4 + 7 = 11 characters and matches here. The
    // first matching declaration wins, so "left:3pt;margin-left:9pt" gives 3.
    if (!match && marginToo && length == nameLength + 7 && std::strncmp(p, "margin-", 7) == 0)
      match = std::strncmp(p + 7, name, nameLength) == 0;
    if (match) {
      std::string value(colon + 1, end);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
      if (value.size() >= 2 && value.compare(value.size() - 2, 2, "pt") == 0) {
        return vmlDecimal(value.c_str());
      }
      // vmlLength's result is taken as twentieths of a point: 1440 becomes 72.
      return vmlLength(value.c_str()) / 20.0;
    }
    p = end;
  }
  return 0;
}

int32_t VmlShapeFinder::CallbackStartElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  const char* local = localOf(e->name);
  frame->binding.handler = this;
  if (frame->binding.user1 != kInShape) {
    if (std::strcmp(local, "xml") == 0) return 1;
    // Once a shape has matched, later ones are skipped, even with the same id.
    if (std::strcmp(local, "shape") == 0 && !m_found) {
      // Every attribute is looked at before deciding: the shape's own
      // style gives its place, whatever the order of its attributes.
      const char* id = attribute(e, "id");
      const char* spid = attribute(e, "o:spid");
      const bool wanted = (id != nullptr && m_wanted == id) || (spid != nullptr && m_wanted == spid);
      if (wanted) {
        m_found = true;
        const char* style = attribute(e, "style");
        m_left = VmlStylePoints(style, "margin-left", false);
        m_top = VmlStylePoints(style, "margin-top", false);
        m_width = VmlStylePoints(style, "width", false);
        m_height = VmlStylePoints(style, "height", false);
        frame->binding.user1 = kInShape;
        return 1;
      }
    }
    frame->flags |= kXmlSkip;
    return 1;
  }
  // Inside the wanted shape.
  if (std::strcmp(local, "imagedata") == 0) {
    if (const char* id = pictureId(e)) {
      // The first picture id stays; a later imagedata does not replace it.
      if (m_relationshipId.empty()) m_relationshipId = id;
    }
    frame->flags |= kXmlSkip;
  } else if (std::strcmp(local, "ClientData") == 0) {
    // Descended into: its Anchor is wanted.
  } else if (std::strcmp(local, "Anchor") == 0) {
    // The text is read at the element's end, in CallbackEndElement.
    frame->flags |= kXmlAlwaysEnd;
  } else {
    frame->flags |= kXmlSkip;
  }
  return 1;
}

int32_t VmlShapeFinder::CallbackEndElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  if (frame->binding.user1 == kInShape && std::strcmp(localOf(e->name), "Anchor") == 0)
    readAnchor(e->text);
  return 1;
}

// The text "1, 15, 2, 10, 3, 31, 6, 4" gives columns 1 to 3, rows 2 to 6 and the offsets left 15,
// top 10, right 31, bottom 4. Characters other than digits and commas are passed over, and missing
// values stay 0.
void VmlShapeFinder::readAnchor(const char* text) {
  int32_t values[8] = {};
  int32_t count = 0;
  int64_t number = 0;
  bool digits = false;
  auto store = [&]() {
    // Values past the eighth are counted but dropped, so the array is not overrun.
    if (count < 8) values[count] = static_cast<int32_t>(number);
    ++count;
    number = 0;
    digits = false;
  };
  for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    if (*p >= '0' && *p <= '9') {
      // Below 214748364 another digit still fits an int32_t (at most 2147483639); from there on a
      // further digit pins the number at 2147483647.
      if (number < 0x7FFFFFFF / 10) {
        number = number * 10 + (*p - '0');
      } else {
        number = 0x7FFFFFFF;
      }
      digits = true;
    } else if (*p == ',') {
      store();
    }
  }
  // The last value has no comma after it, so it is stored here; a trailing comma adds nothing.
  if (digits) store();
  m_firstColumn = values[0];
  m_leftOffset = static_cast<uint16_t>(values[1]);
  m_firstRow = values[2];
  m_topOffset = static_cast<uint16_t>(values[3]);
  m_lastColumn = values[4];
  m_rightOffset = static_cast<uint16_t>(values[5]);
  m_lastRow = values[6];
  m_bottomOffset = static_cast<uint16_t>(values[7]);
}

int32_t VmlShapeCollector::CallbackStartElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  const char* local = localOf(e->name);
  frame->binding.handler = this;
  if (auto* entry = reinterpret_cast<VmlShapeEntry*>(frame->binding.user1)) {
    // Inside a shape: its picture; other elements are passed through.
    if (std::strcmp(local, "imagedata") == 0) {
      if (const char* id = pictureId(e)) entry->relationshipId = id;
      frame->flags |= kXmlSkip;
    }
    return 1;
  }
  if (std::strcmp(local, "xml") == 0) return 1;
  if (std::strcmp(local, "shape") != 0 || m_entries.size() >= kMaxShapes) {
    frame->flags |= kXmlSkip;
    return 1;
  }
  auto entry = std::make_unique<VmlShapeEntry>();
  if (const char* id = attribute(e, "id")) entry->id = id;
  const char* style = attribute(e, "style");
  entry->left = VmlStylePoints(style, "left", true);
  entry->top = VmlStylePoints(style, "top", true);
  entry->width = VmlStylePoints(style, "width", false);
  entry->height = VmlStylePoints(style, "height", false);
  // The entry lives on the heap under a unique_ptr, so the address kept in user1 stays good when
  // the vector takes it over and grows.
  frame->binding = XmlHandlerBinding{this, reinterpret_cast<uintptr_t>(entry.get()), 0};
  m_entries.push_back(std::move(entry));
  return 1;
}
