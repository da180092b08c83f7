/*
 * Copies the attributes of VML appearance elements into text records, and turns single texts into
 * numeric line and fill codes. Each read walks a null-ended list of pointers in which a value
 * follows its name, and passes over names it does not know. A text that keep finds too long ends
 * the read with false; the extrusion reader instead drops the text and goes on. The code functions
 * hold no state, but vmlDashCode takes the result of vmlCapCode, because one dash pattern depends
 * on the line cap.
 */
#include "officex/vml/VmlAppearance.h"

#include <cmath>
#include <cstring>

#include "officex/vml/VmlNumber.h"
#include "platform/BTrace.h"

namespace {

bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Folds ASCII letters only, so the locale has no influence. The loop stops at the end of the
// shorter text, and the final comparison is true only if both ended there: "dash" does not equal
// "dashDot".
bool sameNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return *a == *b;
}

// Keeps `value` when it is at most `limit` characters.
bool keep(const char* name, const char* value, size_t limit, std::string* out) {
  // strlen counts bytes, so a UTF-8 character outside ASCII uses up more than one of the limit. On
  // failure `out` keeps what it held.
  if (std::strlen(value) > limit) {
    BTrace("officex/vml: %s value too long", name);
    return false;
  }
  *out = value;
  return true;
}

bool isTrue(const char* value) { return sameNoCase(value, "t") || sameNoCase(value, "true"); }

}  // namespace

// Attributes read before a failing one stay set, so after false the record may be partly filled. A
// null list counts as an empty one.
bool VmlFillAttrs::read(const char** attributes, bool isExtension) {
  if (!attributes) return true;
  // Names sit at even indexes and a null name ends the list, hence the step of two.
  for (int i = 0; attributes[i]; i += 2) {
    const char* name = attributes[i];
    const char* value = attributes[i + 1];
    bool ok = true;
    // An o:fill writes only the two extension fields, so its `type` does not replace the `type` of
    // a v:fill read into the same record.
    if (isExtension) {
      if (same(name, "v:ext"))
        ok = keep(name, value, 18, &extension);
      else if (same(name, "type"))
        ok = keep(name, value, 16, &extensionType);
    } else if (same(name, "r:id")) {
      ok = keep(name, value, 29, &relationshipId);
    } else if (same(name, "o:title")) {
      ok = keep(name, value, 29, &title);
    } else if (same(name, "color2")) {
      ok = keep(name, value, 49, &color2);
    } else if (same(name, "colors")) {
      // No length limit applies to this list of colours, nor to `opacity` below.
      colors = value;
    } else if (same(name, "type")) {
      ok = keep(name, value, 49, &type);
    } else if (same(name, "rotate")) {
      // A value too long to be a boolean is ignored; the parse goes on.
      if (std::strlen(value) > 5)
        BTrace("officex/vml: rotate value incorrect, ignored");
      else
        rotate = isTrue(value) ? 1 : 0;
    } else if (same(name, "opacity")) {
      opacity = value;
    } else if (same(name, "angle") || same(name, "focussize") || same(name, "focus") ||
               same(name, "method") || same(name, "focusposition")) {
      // The record is made once and shared by the five gradient attributes, whatever their order.
      // A null `gradient` therefore means that none of them was present.
      if (!gradient) gradient.reset(new VmlGradientAttrs());
      if (same(name, "angle"))
        gradient->angle = vmlInt(value);
      else if (same(name, "focussize"))
        gradient->focusSize = vmlInt(value);
      else if (same(name, "focus"))
        gradient->focus = vmlInt(value);
      else if (same(name, "method"))
        ok = keep(name, value, 12, &gradient->method);
      else {
        // The position is "x,y" and either half may be absent. The test for a leading comma
        // matters because vmlInt skips ahead to the first digit: without it ",50" would set focusX
        // to 50 as well as focusY. "25" alone sets focusX and leaves focusY.
        const char* comma = std::strchr(value, ',');
        if (value[0] != ',') gradient->focusX = vmlInt(value);
        if (comma) gradient->focusY = vmlInt(comma + 1);
      }
    }
    if (!ok) return false;
  }
  return true;
}

// Arrow texts may have 9 bytes and the style names 29; colour and opacity are taken at any length.
bool VmlStrokeAttrs::read(const char** attributes) {
  if (!attributes) return true;
  for (int i = 0; attributes[i]; i += 2) {
    const char* name = attributes[i];
    const char* value = attributes[i + 1];
    bool ok = true;
    // The number in `weight` is taken as points, 20 twips each, and vmlClamp drops the fraction:
    // "0.75pt" gives 15.
    if (same(name, "color"))
      color = value;
    else if (same(name, "opacity"))
      opacity = value;
    else if (same(name, "weight"))
      weight = vmlClamp(vmlDecimal(value) * 20.0);
    else if (same(name, "dashstyle"))
      ok = keep(name, value, 29, &dashStyle);
    else if (same(name, "linestyle"))
      ok = keep(name, value, 29, &lineStyle);
    else if (same(name, "endcap"))
      ok = keep(name, value, 29, &endCap);
    else if (same(name, "joinstyle"))
      ok = keep(name, value, 29, &joinStyle);
    else if (same(name, "startarrow"))
      ok = keep(name, value, 9, &startArrow);
    else if (same(name, "startarrowwidth"))
      ok = keep(name, value, 9, &startArrowWidth);
    else if (same(name, "startarrowlength"))
      ok = keep(name, value, 9, &startArrowLength);
    else if (same(name, "endarrow"))
      ok = keep(name, value, 9, &endArrow);
    else if (same(name, "endarrowwidth"))
      ok = keep(name, value, 9, &endArrowWidth);
    else if (same(name, "endarrowlength"))
      ok = keep(name, value, 9, &endArrowLength);
    if (!ok) return false;
  }
  return true;
}

// Only `type` and `color` are bounded and can make this return false. The offsets, matrix, origin
// and opacity are stored unparsed, at any length.
bool VmlShadowAttrs::read(const char** attributes) {
  if (!attributes) return true;
  for (int i = 0; attributes[i]; i += 2) {
    const char* name = attributes[i];
    const char* value = attributes[i + 1];
    bool ok = true;
    if (same(name, "type"))
      ok = keep(name, value, 29, &type);
    else if (same(name, "color"))
      ok = keep(name, value, 49, &color);
    else if (same(name, "offset"))
      offset = value;
    else if (same(name, "offset2"))
      offset2 = value;
    else if (same(name, "matrix"))
      matrix = value;
    else if (same(name, "origin"))
      origin = value;
    else if (same(name, "opacity"))
      opacity = value;
    else if (same(name, "on"))
      on = same(value, "t") || same(value, "true") ? 1 : 0;
    if (!ok) return false;
  }
  return true;
}

// Picks the target string by name and assigns it in one place after the chain, so that a single
// length test covers every text field.
void VmlExtrusionAttrs::read(const char** attributes) {
  if (!attributes) return;
  for (int i = 0; attributes[i]; i += 2) {
    const char* name = attributes[i];
    const char* value = attributes[i + 1];
    // Values past a short length mean nothing here: they are dropped.
    std::string* slot = nullptr;
    if (same(name, "on")) {
      on = same(value, "t") || same(value, "true") ? 1 : 0;
    } else if (same(name, "backdepth")) {
      slot = &backDepth;
    } else if (same(name, "foredepth")) {
      slot = &foreDepth;
    } else if (same(name, "rotationangle")) {
      slot = &rotationAngle;
    } else if (same(name, "color")) {
      slot = &color;
    } else if (same(name, "skewangle")) {
      slot = &skewAngle;
    } else if (same(name, "skewamt")) {
      slot = &skewAmount;
    } else if (same(name, "type")) {
      slot = &type;
    } else if (same(name, "viewpoint")) {
      slot = &viewpoint;
    } else if (same(name, "viewpointorigin")) {
      slot = &viewpointOrigin;
    } else if (same(name, "specularity")) {
      slot = &specularity;
    } else if (same(name, "diffusity")) {
      slot = &diffusity;
    } else if (same(name, "metal")) {
      slot = &metal;
    } else if (same(name, "brightness")) {
      slot = &brightness;
    } else if (same(name, "lightlevel")) {
      slot = &lightLevel;
    } else if (same(name, "lightlevel2")) {
      slot = &lightLevel2;
    } else if (same(name, "lightposition")) {
      slot = &lightPosition;
    } else if (same(name, "lightposition2")) {
      slot = &lightPosition2;
    } else if (same(name, "render")) {
      slot = &render;
    }
    // `slot` is still null for "on" and for unknown names. A value over 64 bytes leaves the field
    // as it was and the loop continues.
    if (slot != nullptr && std::strlen(value) <= 64) *slot = value;
  }
}

// Works from a table instead of a chain of comparisons: a new text attribute needs a member and a
// table row. No length is checked, so the result is true for every list.
bool VmlImageData::read(const char** attributes) {
  if (!attributes) return true;
  struct Field {
    const char* name;
    std::string VmlImageData::*field;
  };
  static const Field kFields[] = {
      {"r:id", &VmlImageData::relationshipId},   {"o:title", &VmlImageData::title},
      {"croptop", &VmlImageData::cropTop},       {"cropbottom", &VmlImageData::cropBottom},
      {"cropleft", &VmlImageData::cropLeft},     {"cropright", &VmlImageData::cropRight},
      {"blacklevel", &VmlImageData::blackLevel}, {"gain", &VmlImageData::gain},
      {"grayscale", &VmlImageData::grayscale},   {"bilevel", &VmlImageData::bilevel},
  };
  for (int i = 0; attributes[i]; i += 2) {
    for (const Field& f : kFields) {
      // The member pointer selects the string inside this record. If a name comes twice, the later
      // value wins.
      if (same(attributes[i], f.name)) this->*f.field = attributes[i + 1];
    }
  }
  return true;
}

// "flat", an unknown name and null all give 0.
int32_t vmlCapCode(const char* endCap) {
  if (!endCap) return 0;
  if (sameNoCase(endCap, "square")) return 1;
  if (sameNoCase(endCap, "round")) return 2;
  return 0;
}

// Names are compared whole and without case, so the order of the table does not matter. Several
// names share a code, such as "dash" and "shortDash" with 5. "solid" is not listed and reaches the
// final 1, as does any other unknown text.
int32_t vmlDashCode(const char* dashStyle, int32_t cap) {
  if (!dashStyle || !*dashStyle) return 1;
  struct Dash {
    const char* name;
    int32_t code;
  };
  static constexpr Dash kDashes[] = {
      {"longDashDotDot", 10},
      {"longDashDot", 9},
      {"dashDot", 6},
      {"longDash", 8},
      {"dash", 5},
      {"shortDash", 5},
      {"shortDot", 2},
      {"shortDashDot", 6},
      {"shortDashDotDot", 11},
      {"dot", 2},
  };
  // The dot pattern is the one style that looks at the cap: a flat cap (0) gives 3, a square or
  // round one gives 2.
  if (same(dashStyle, "1 1")) return cap != 0 ? 2 : 3;
  for (const Dash& d : kDashes) {
    if (sameNoCase(dashStyle, d.name)) return d.code;
  }
  return 1;
}

// Unlike the dash names, these must match in case. "single" and unknown names give 1.
int32_t vmlCompoundStyle(const char* lineStyle) {
  if (!lineStyle) return 1;
  if (same(lineStyle, "thinThin")) return 2;
  if (same(lineStyle, "thinThick")) return 4;
  if (same(lineStyle, "thickThin")) return 3;
  if (same(lineStyle, "thickBetweenThin")) return 5;
  return 1;
}

// The code is the table index plus one, so the order of kKinds is part of the result: "classic" is
// at index 2 and gives 3. "none" is not in the table and gives 0.
int32_t vmlArrowKind(const char* kind) {
  if (!kind) return 0;
  static constexpr const char* kKinds[] = {"block", "open", "classic", "diamond", "oval"};
  for (int i = 0; i < 5; ++i) {
    if (same(kind, kKinds[i])) return i + 1;
  }
  return 0;
}

int32_t vmlArrowSize(const char* width, const char* length) {
  // Width picks the row and length the column of a 3 by 3 grid numbered from 1. Null or an
  // unlisted word means the middle, so no texts at all give 1 * 3 + 1 + 1 = 5, and "wide" with
  // "short" gives 2 * 3 + 0 + 1 = 7.
  const int32_t row = width && same(width, "narrow") ? 0 : width && same(width, "wide") ? 2 : 1;
  const int32_t column = length && same(length, "short")  ? 0
                         : length && same(length, "long") ? 2
                                                          : 1;
  return row * 3 + column + 1;
}

int32_t vmlFillAlpha(const char* opacity) {
  // The early return also guarantees a last character for the test of the "f" suffix below.
  if (!opacity || !*opacity) return 255;
  double fraction;
  const size_t length = std::strlen(opacity);
  // A fraction (".5", and "0.5" as other writers put it, which read as
  // fully transparent), or 1/65536ths with an "f".
  if (opacity[length - 1] == 'f')
    fraction = vmlInt(opacity) / 65536.0;
  else
    fraction = vmlDecimal(opacity);
  // Both notations meet here: "32768f" and ".5" are each 0.5, and 127.5 rounds to 128. The limits
  // are applied while the value is still a double, so a huge number is never cast out of range.
  const double alpha = std::round(fraction * 255.0);
  return alpha < 0 ? 0 : alpha > 255 ? 255 : static_cast<int32_t>(alpha);
}

// The angle picks the column and the focus the row of a table holding each code from 0 to 15 once.
int32_t vmlGradientStyle(int32_t focus, int32_t angle, int32_t current) {
  int32_t column;
  switch (angle) {
    case 0:
      column = 0;
      break;
    case -45:
      column = 1;
      break;
    case -90:
      column = 2;
      break;
    case -135:
      column = 3;
      break;
    default:
      return current;
  }
  static constexpr int32_t kStyles[4][4] = {
      {6, 15, 5, 13}, {2, 10, 0, 8}, {7, 14, 4, 12}, {3, 11, 1, 9}};
  // Only 50 and 100 have rows of their own; any other focus except 0, negative ones included,
  // takes row 2. Focus 100 with angle -90 is row 1, column 2, which gives 0.
  const int32_t row = focus == 50 ? 0 : focus == 100 ? 1 : focus != 0 ? 2 : 3;
  return kStyles[row][column];
}
