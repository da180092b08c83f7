/*
 * Keeps what VML attributes say about one shape and turns it into numbers. An attribute is tried
 * against the shared names first and then against those of the shape's kind, so a name may count
 * for one kind and be ignored for another. Reading replaces only the fields an attribute names,
 * which lets a shape be read over the values of its type. The type number, the shape id and the
 * encoded formulas are worked out from the stored text on request. mapIntoGroup changes the shape
 * in place and relies on the style and coordinates having been read.
 */
#include "officex/vml/DocxShape.h"

#include <cstring>

#include "officex/vml/VmlNumber.h"
#include "platform/BTrace.h"

namespace {

// At most this many adjust values (the format keeps ten; extra ones are
// read and dropped, never grown without bound).
constexpr size_t kMaxAdjust = 10;
// Counts single values, not points: 131,072 values make 65,536 x/y pairs.
constexpr size_t kMaxPolylineValues = 2 * 65536;

// A VML boolean ("t", "true", "f", ...): false when the value is too long
// to be one (then traced and ignored).
bool readBool(const char* name, const char* value, uint8_t* out) {
  const size_t length = std::strlen(value);
  if (length > 5) {
    BTrace("officex/vml: %s value too long, ignored", name);
    return false;
  }
  // Room for five characters, the length of "false", plus the zero that ends the string. The
  // length test above keeps the loop inside it.
  char lower[6] = {};
  for (size_t i = 0; i < length; ++i) {
    const char c = value[i];
    lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  *out = (std::strcmp(lower, "t") == 0 || std::strcmp(lower, "true") == 0) ? 1 : 0;
  return true;
}

// A short text field: longer than 29 characters is ignored.
void readShortText(const char* name, const char* value, std::string* out) {
  if (std::strlen(value) > 29) {
    BTrace("officex/vml: %s value too long, ignored", name);
    return;
  }
  *out = value;
}

// Text of `offset` characters or fewer has no number part and gives -1, which also keeps the
// pointer inside the string.
int32_t integerFrom(const std::string& text, size_t offset) {
  if (text.size() <= offset) return -1;
  return vmlInt(text.c_str() + offset);
}

// Works in double so that the product cannot overflow 32 bits. With origin 0, size 1000 and extent
// 2880, the value 500 becomes 1440. The size must not be 0; mapIntoGroup checks that before
// calling.
int32_t scaled(int32_t value, int32_t origin, int32_t size, int32_t extent) {
  return vmlClamp((static_cast<double>(value) - origin) * extent / size);
}

}  // namespace

// The stroke attributes and the v:stroke child both go through here, so they fill one record
// whichever comes first.
VmlStrokeAttrs* DocxShape::stroke() {
  if (!m_stroke) m_stroke.reset(new VmlStrokeAttrs());
  return m_stroke.get();
}

bool DocxShape::kindOf(const char* element, Kind* kind) {
  struct Name {
    const char* name;
    Kind kind;
  };
  // A shape type has the same kind as v:shape because it later turns into the shape that uses it.
  // Code that has to tell them apart compares the element name.
  static constexpr Name kNames[] = {
      {"v:rect", kRect},        {"v:roundrect", kRect},    {"v:oval", kOval},
      {"v:line", kLine},        {"v:polyline", kPolyline}, {"v:shape", kCustom},
      {"v:shapetype", kCustom}, {"v:group", kGroup},
  };
  for (const Name& n : kNames) {
    if (std::strcmp(element, n.name) == 0) {
      *kind = n.kind;
      return true;
    }
  }
  return false;
}

// Empty items still count as positions. "10,,30" read over {1, 2} gives {10, 2, 30}; read into an
// empty list it gives {10, 0, 30}, the gap being filled with 0.
void vmlReadAdjustValues(const char* value, std::vector<int32_t>* adjust) {
  size_t index = 0;
  const char* p = value;
  while (index < kMaxAdjust) {
    const char* end = std::strchr(p, ',');
    const size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
    std::string item(p, length);
    if (item.find_first_not_of(" \t") != std::string::npos) {
      const int32_t v = vmlInt(item.c_str());
      if (index < adjust->size())
        (*adjust)[index] = v;
      else {
        while (adjust->size() < index) adjust->push_back(0);
        adjust->push_back(v);
      }
    }
    ++index;
    if (!end) break;
    p = end + 1;
  }
}

// The return value tells readAttribute whether to go on to the names that depend on the kind. A
// boolean that is too long is still consumed and leaves the field as it was.
int32_t DocxShape::readSharedAttribute(const char* name, const char* value) {
  if (std::strcmp(name, "o:allowoverlap") == 0) {
    readBool(name, value, &m_allowOverlap);
  } else if (std::strcmp(name, "adj") == 0) {
    vmlReadAdjustValues(value, &m_adjust);
  } else if (std::strcmp(name, "fillcolor") == 0) {
    m_fillColor = value;
  } else if (std::strcmp(name, "filled") == 0) {
    readBool(name, value, &m_filled);
  } else if (std::strcmp(name, "href") == 0) {
    m_href = value;
  } else if (std::strcmp(name, "id") == 0) {
    m_id = value;
  } else if (std::strcmp(name, "o:allowincell") == 0) {
    readBool(name, value, &m_allowInCell);
    return 2;
  } else if (std::strcmp(name, "o:spid") == 0) {
    m_spid = value;
  } else if (std::strcmp(name, "style") == 0) {
    // A new style replaces the old one as a whole: nothing of a style inherited from the shape
    // type remains once the shape has its own.
    m_style.reset(new DocxShapeStyle());
    m_style->parse(value);
  } else if (std::strcmp(name, "stroked") == 0) {
    readBool(name, value, &m_stroked);
  } else if (std::strcmp(name, "strokecolor") == 0) {
    stroke()->color = value;
  } else if (std::strcmp(name, "strokeweight") == 0) {
    // Stored in twentieths of a point, so a weight of 0.75 becomes 15.
    stroke()->weight = vmlClamp(vmlDecimal(value) * 20.0);
  } else {
    return 2;
  }
  return 1;
}

// A part that is left out keeps its old value: "2000" sets only the first number and ",500" only
// the second. `lengths` selects parsing with units over plain integers.
void DocxShape::readPair(const char* value, int32_t* first, int32_t* second, bool lengths) {
  const char* comma = std::strchr(value, ',');
  const std::string a(value, comma ? static_cast<size_t>(comma - value) : std::strlen(value));
  if (!a.empty()) *first = lengths ? vmlLength(a.c_str()) : vmlInt(a.c_str());
  if (comma) *second = lengths ? vmlLength(comma + 1) : vmlInt(comma + 1);
}

void DocxShape::readAttribute(const char* name, const char* value) {
  if (!name || !value) return;
  if (readSharedAttribute(name, value) == 1) return;
  const bool coords = m_kind == kGroup || m_kind == kCustom;
  if (coords && std::strcmp(name, "coordsize") == 0) {
    readPair(value, &m_coordWidth, &m_coordHeight, false);
  } else if (coords && std::strcmp(name, "coordorigin") == 0) {
    readPair(value, &m_originX, &m_originY, false);
  } else if (m_kind == kPolyline && std::strcmp(name, "coordsize") == 0) {
    readPair(value, &m_coordWidth, &m_coordHeight, false);
  } else if (m_kind == kGroup && std::strcmp(name, "editas") == 0) {
    readShortText(name, value, &m_editAs);
  } else if ((m_kind == kRect || m_kind == kOval) && std::strcmp(name, "arcsize") == 0) {
    // A fraction of the shorter side ("0.2", "13107f") or a percentage ("20%").
    const double fraction = std::strchr(value, '%') != nullptr ? vmlDecimal(value) / 100.0 : vmlFraction(value);
    // "20%" and "0.2" both become the fraction 0.2 and are stored as 20000.
    m_arcSize = vmlClamp(fraction * 100000.0);
    // v:rect and v:roundrect share one kind, so this flag is what records that a corner size was
    // given, even a size of 0.
    m_hasArcSize = 1;
  } else if (m_kind == kRect && std::strcmp(name, "o:hr") == 0) {
    readBool(name, value, &m_horizontalRule);
  } else if (m_kind == kRect && std::strcmp(name, "o:hrpct") == 0) {
    m_rulePercent = vmlInt(value);
  } else if (m_kind == kRect && std::strcmp(name, "o:hralign") == 0) {
    m_ruleAlign = std::strcmp(value, "center") == 0 ? 1 : std::strcmp(value, "right") == 0 ? 2 : 0;
  } else if ((m_kind == kRect || m_kind == kOval) && std::strcmp(name, "alt") == 0) {
    // The character after the prefix must be a space or the end, so "PenDrawing" does not match.
    // "PenDraw 12" passes "12" on as the index; the length test below keeps the bare word from
    // being read past its end, and it gets 0.
    if (std::strncmp(value, "PenDraw", 7) == 0 && (value[7] == 0 || value[7] == ' ')) {
      m_penDrawing = value;
      m_penDrawingIndex = std::strlen(value) > 8 ? vmlInt(value + 8) : 0;
    }
  } else if (m_kind == kLine && std::strcmp(name, "from") == 0) {
    readPair(value, &m_fromX, &m_fromY, true);
  } else if (m_kind == kLine && std::strcmp(name, "to") == 0) {
    readPair(value, &m_toX, &m_toY, true);
  } else if (m_kind == kPolyline && std::strcmp(name, "points") == 0) {
    // Tested before the list is cleared, so a value without a comma leaves points read earlier in
    // place.
    if (!std::strchr(value, ',')) {
      BTrace("officex/vml: points without a pair, ignored");
      return;
    }
    m_points.clear();
    const char* p = value;
    // Coordinates are stored flat in file order, x and y in turn. Values beyond the bound are
    // dropped and those already read are kept.
    while (m_points.size() < kMaxPolylineValues) {
      const char* end = std::strchr(p, ',');
      const std::string item(p, end ? static_cast<size_t>(end - p) : std::strlen(p));
      m_points.push_back(vmlLength(item.c_str()));
      if (!end) break;
      p = end + 1;
    }
  } else if (m_kind == kCustom && std::strcmp(name, "o:bordertopcolor") == 0) {
    m_borderTopColor = value;
  } else if (m_kind == kCustom && std::strcmp(name, "o:ole") == 0) {
    // The presence of the attribute is what counts; its value is not looked at.
    m_ole = 1;
  } else if (m_kind == kCustom && std::strcmp(name, "path") == 0) {
    m_path = value;
  } else if (m_kind == kCustom && std::strcmp(name, "type") == 0) {
    readShortText(name, value, &m_type);
  }
}

void DocxShape::readAttributes(const char** attributes) {
  if (!attributes) return;
  for (int i = 0; attributes[i]; i += 2) readAttribute(attributes[i], attributes[i + 1]);
}

void DocxShape::addFormula(const char* eqn) {
  // Formulas taken over from a shape type are already in the list. They count towards the bound
  // and keep the lowest indexes.
  if (m_formulas.size() >= static_cast<size_t>(kVmlMaxFormulas)) {
    BTrace("officex/vml: more than %d formulas, the rest ignored", kVmlMaxFormulas);
    return;
  }
  VmlFormulaText text;
  // A bad record still takes its place, so later @n references keep their meaning.
  if (!text.parse(eqn)) BTrace("officex/vml: eqn value incorrect, ignored");
  m_formulas.push_back(text);
}

int32_t DocxShape::shapeType() const {
  // A `type` text of eight characters or fewer counts as having no type, so a path or formulas can
  // still turn the result into 0.
  int32_t type = m_type.empty() ? -1 : integerFrom(m_type, 8);
  if (type == -1 && (!m_path.empty() || !m_formulas.empty())) type = 0;
  return type;
}

int32_t DocxShape::shapeId() const {
  // An o:spid decides alone: if it is too short the result is -1 and id is not tried.
  // "_x0000_s1026" leaves "1026" to be read as the number.
  if (!m_spid.empty()) return integerFrom(m_spid, 8);
  return integerFrom(m_id, 8);
}

std::vector<VmlFormula> DocxShape::encodedFormulas() const {
  std::vector<VmlFormula> out;
  out.reserve(m_formulas.size());
  for (const VmlFormulaText& text : m_formulas) out.push_back(vmlEncodeFormula(text));
  return out;
}

// Take a group with margin 100, left 0, width 2000 and a coordinate space 1000 wide from origin 0.
// A child at left 250 with width 500 moves to 100 + 500 = 600 and becomes 1000 wide. Without a
// style on both sides nothing changes.
void DocxShape::mapIntoGroup(const DocxShape& group) {
  if (!m_style || !group.m_style) return;
  // An empty coordinate space gives no mapping (it would divide by zero).
  if (group.m_coordWidth <= 0 || group.m_coordHeight <= 0) return;
  const DocxShapeStyle& g = *group.m_style;
  DocxShapeStyle& s = *m_style;
  const int32_t cw = group.m_coordWidth, ch = group.m_coordHeight;
  // A point of the group's coordinate space in the group's box.
  auto mapX = [&](int32_t x) {
    return vmlClamp(static_cast<double>(g.marginLeft) + g.left +
                    scaled(x, group.m_originX, cw, g.width));
  };
  auto mapY = [&](int32_t y) {
    return vmlClamp(static_cast<double>(g.marginTop) + g.top +
                    scaled(y, group.m_originY, ch, g.height));
  };
  s.left = mapX(s.left);
  s.top = mapY(s.top);
  // Sizes are scaled only; the origin and the group's position apply to points.
  const int32_t w = scaled(s.width, 0, cw, g.width);
  const int32_t h = scaled(s.height, 0, ch, g.height);
  // A result of 0 or less, as from a group without a width, keeps the child's own size.
  if (w > 0) s.width = w;
  if (h > 0) s.height = h;
  // A line's end points are held outside the style, so they need the same mapping to stay with the
  // box.
  if (m_kind == kLine) {
    m_fromX = mapX(m_fromX);
    m_fromY = mapY(m_fromY);
    m_toX = mapX(m_toX);
    m_toY = mapY(m_toY);
  }
}
