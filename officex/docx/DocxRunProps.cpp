/*
 * Captures the children of a w:rPr as nodes and later writes them onto a character property
 * record. The start callback only stores; apply() first lets the named character style write its
 * properties and then runs applyNode() over the nodes in capture order, so a later node overrides
 * an earlier one and the style. applyNode() is static and leans on the colour, shading, underline
 * and font helpers here, with the theme, fonts and script form coming from the DocxApplyEnv. What
 * no node mentions keeps the value the record already had.
 */
#include "officex/docx/DocxRunProps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/text/KrCString.h"
#include "common/text/KrString.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "officex/docx/DmlColor.h"
#include "officex/docx/DmlTheme.h"
#include "officex/docx/DocxFontEntry.h"
#include "officex/docx/DocxStyles.h"

namespace {

// Clearing matters as much as setting: a node that is off must undo what a style applied before it
// turned on.
void setBit(uint16_t* word, uint16_t bit, bool on) {
  *word = static_cast<uint16_t>(on ? (*word | bit) : (*word & ~bit));
}

void setFlag(uint8_t* byte, uint8_t bit, bool on) {
  *byte = static_cast<uint8_t>(on ? (*byte | bit) : (*byte & ~bit));
}

// The document font-table index of a face name (UTF-8); 0 for an empty name.
// A font of the package's font table takes the face it draws with.
uint16_t fontIndex(const DocxApplyEnv& env, const char* face) {
  KwpDoc* doc = env.doc;
  if (doc == nullptr || face == nullptr || *face == 0) return 0;
  if (env.fonts != nullptr) {
    for (const auto& entry : *env.fonts) {
      // The first entry with the name decides, and the face it draws with is not looked up again.
      if (entry->name == face) {
        face = entry->drawnName();
        break;
      }
    }
  }
  KrString name = KrString::fromCodePage(65001, face);
  uint16_t units[32];
  // At most 31 units are copied, which leaves room for the terminating zero in the buffer of 32: a
  // name of 40 units is cut to its first 31.
  int32_t n = name.length() < 31 ? name.length() : 31;
  for (int32_t i = 0; i < n; ++i) units[i] = name.at(i).ucs;
  units[n] = 0;
  int32_t index = doc->m_fonts.addFontName(units);
  // A negative index, when the table gives no place, falls back to font 0.
  return index >= 0 ? static_cast<uint16_t>(index) : 0;
}

}  // namespace

void DocxRunProps::setAsciiFont(KwpCharProps* props, const DocxApplyEnv& env, const char* face) {
  if (props != nullptr) props->latinFont = fontIndex(env, face);
}

// Searches from the back, in line with apply(), where the last node wins. The last element of that
// name decides even when it lacks the attribute; earlier ones are not asked. w:rStyle is never
// among the nodes, so its value comes from styleId().
const char* DocxRunProps::nodeAttr(const char* element, const char* attribute) const {
  for (auto it = m_nodes.rbegin(); it != m_nodes.rend(); ++it) {
    if (it->is(element)) return it->attr(attribute);
  }
  return nullptr;
}

int32_t DocxRunProps::CallbackStartElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  frame->binding.handler = this;
  frame->flags |= kXmlSkip;  // no child of a run property is read
  // The style is kept apart from the nodes because it has to be applied before them, wherever it
  // stands in the w:rPr. Of several, the last one counts.
  if (std::strcmp(e->name, "w:rStyle") == 0) {
    const char* v = DocxAttr(e, "w:val");
    m_styleId = v != nullptr ? v : "";
    return 1;
  }
  m_nodes.push_back(DocxNode::capture(e));
  // The size is kept here besides its node, so that halfPoints() can answer without applying
  // anything. Nodes that come in through addNode() do not change it.
  if (std::strcmp(e->name, "w:sz") == 0) m_size = DocxMeasure(DocxAttr(e, "w:val"), 2);
  return 1;
}

// Looks at the captured nodes only, not at the character style, and the last w:vanish decides: one
// that is on followed by one that is off gives false. applyNode() has no case for it, so a caller
// has to ask here.
bool DocxRunProps::hidden() const {
  bool on = false;
  for (const DocxNode& n : m_nodes) {
    if (n.is("w:vanish")) on = DocxOnOff(n.attr("w:val"));
  }
  return on;
}

bool DocxRunProps::complexScriptText() const {
  bool on = false;
  for (const DocxNode& n : m_nodes) {
    if (n.is("w:cs")) on = DocxOnOff(n.attr("w:val"));
  }
  return on;
}

// The record should already hold the inherited values, since only what the style and the nodes
// name is written. It must not be null, as applyNode() writes through it untested.
void DocxRunProps::apply(KwpCharProps* props, const DocxApplyEnv& env) const {
  if (!m_styleId.empty() && env.styles != nullptr) {
    env.styles->applyRunStyle(m_styleId.c_str(), props, env);
  }
  for (const DocxNode& n : m_nodes) applyNode(n, props, env);
}

// Zero comes back for a null or unlisted value, so the known flag is what tells the caller whether
// to use the result. It is written on each path.
uint16_t DocxRunProps::underlineKind(const char* value, bool* known) {
  static const struct {
    const char* name;
    uint16_t kind;
  } kKinds[] = {{"single", 1},           {"words", 2},         {"double", 3},
                {"dotted", 4},           {"dash", 5},          {"dashLong", 6},
                {"dotDash", 7},          {"dotDotDash", 8},    {"wave", 9},
                {"wavyDouble", 10},      {"thick", 11},        {"dottedHeavy", 12},
                {"dashedHeavy", 13},     {"dotDashHeavy", 14}, {"dashDotHeavy", 14},
                {"dashDotDotHeavy", 15}, {"wavyHeavy", 16},    {"dashLongHeavy", 17}};
  *known = false;
  if (value == nullptr) return 0;
  for (const auto& k : kKinds) {
    if (std::strcmp(k.name, value) == 0) {
      *known = true;
      return k.kind;
    }
  }
  return 0;
}

// On false for a null name or "none" the output is untouched, so callers test the result before
// using the colour.
bool DocxRunProps::highlightColour(const char* name, uint32_t* out) {
  if (name == nullptr || std::strcmp(name, "none") == 0) return false;
  return DmlColor::presetColour(name, out);
}

// Tries the theme colour first, then the value as hexadecimal, then as a preset name. A theme name
// that the theme does not know falls through to the value. Tint and shade change only a theme
// colour, and the output is written only on success.
bool DocxRunProps::resolveColour(const char* value, const char* themeColour, const char* tint,
                                 const char* shade, const DmlTheme* theme, uint32_t* out) {
  uint32_t c = 0;
  bool ok = false;
  if (themeColour != nullptr && theme != nullptr && theme->schemeColour(themeColour, &c)) {
    ok = true;
    // Tint and shade are bytes in hexadecimal: 255 leaves the colour.
    if (shade != nullptr) {
      // The byte becomes thousandths of a percent: "80" is 128, and 128 * 100000 / 255 gives
      // 50196, about half. Clamping first keeps the product within 32 bits. When both are given,
      // the shade is applied before the tint.
      const auto s = static_cast<int32_t>(std::clamp(std::strtol(shade, nullptr, 16), 0L, 255L));
      c = DmlColor::applyShade(c, s * 100000 / 255);
    }
    if (tint != nullptr) {
      const auto t = static_cast<int32_t>(std::clamp(std::strtol(tint, nullptr, 16), 0L, 255L));
      c = DmlColor::applyTint(c, t * 100000 / 255);
    }
  }
  if (!ok) ok = DocxParseHexColour(value, &c);
  if (!ok) ok = DmlColor::presetColour(value, &c);
  if (ok) *out = c;
  return ok;
}

// Reduces pattern, pattern colour and fill to a single colour. White, 0xFFFFFF, doubles as "no
// shading": applyNode() switches the background off when it gets it.
uint32_t DocxRunProps::shadingColour(const char* pattern, const char* colour, const char* fill) {
  uint32_t base = 0xFFFFFF;
  const bool colourAuto = colour == nullptr || std::strcmp(colour, "auto") == 0;
  if (!colourAuto) DocxParseHexColour(colour, &base);
  if (pattern == nullptr) return base;
  if (std::strcmp(pattern, "clear") == 0) {
    // A clear shading shows only its fill: without one it shades nothing
    // (its pattern colour, black from some writers, would hide the text).
    if (fill == nullptr) return 0xFFFFFF;
    const bool fillAuto = std::strcmp(fill, "auto") == 0;
    if (colourAuto && fillAuto) return base;
    uint32_t f = 0;
    if (fillAuto || std::strcmp(fill, "black") == 0) return 0;
    return DocxParseHexColour(fill, &f) ? f : 0;
  }
  // Percent patterns become a grey only when the pattern colour is automatic; with a colour of its
  // own, the shading is that colour in full, whatever the percentage.
  if (std::strncmp(pattern, "pct", 3) == 0 && colourAuto) {
    int32_t n = KrAtoi(pattern + 3);
    static const int32_t kSteps[] = {5,  10, 12, 15, 20, 25, 30, 35, 37, 40, 45, 50,
                                     55, 60, 62, 65, 70, 75, 80, 85, 87, 90, 95};
    // Only the listed steps give a grey. Another number, such as pct11, drops out of the loop and
    // returns white.
    for (int32_t s : kSteps) {
      if (s != n) continue;
      // The share of white in thousandths, scaled to a byte with rounding: pct25 gives 750, then
      // (255 * 750 + 500) / 1000 = 191, so the colour is 0xBFBFBF.
      int32_t thousandths = 1000 - 10 * n;
      // These four names stand for a half percent more: pct12 is 12.5, which leaves 875
      // thousandths and the grey 223.
      if (n == 12 || n == 37 || n == 62 || n == 87) thousandths -= 5;
      uint32_t g = static_cast<uint32_t>((255 * thousandths + 500) / 1000);
      return g | (g << 8) | (g << 16);
    }
  }
  return base;
}

// Writes one property element onto the record; a name without a branch here changes nothing.
// Toggles both set and clear, so the order of the calls decides the outcome.
void DocxRunProps::applyNode(const DocxNode& node, KwpCharProps* p, const DocxApplyEnv& env) {
  const char* name = node.name.c_str();
  const char* val = node.attr("w:val");
  const bool on = DocxOnOff(val);
  // Complex-script text has sizes, weights, slants and a face of its own.
  const bool cs = env.complexScript;
  if (std::strcmp(name, cs ? "w:bCs" : "w:b") == 0) {
    setBit(&p->style, kKwpStyleBold, on);
  } else if (std::strcmp(name, cs ? "w:iCs" : "w:i") == 0) {
    setBit(&p->style, kKwpStyleItalic, on);
  } else if (std::strcmp(name, "w:caps") == 0) {
    setFlag(&p->extFlags, kKwpExtAllCaps, on);
  } else if (std::strcmp(name, "w:smallCaps") == 0) {
    // The size stays: measuring and drawing make the lower-case letters
    // capitals of 0.8 of it (halving it as well drew them at 0.4, and the
    // capitals at half their size).
    setFlag(&p->extFlags, kKwpExtSmallCaps, on);
  } else if (std::strcmp(name, "w:strike") == 0 || std::strcmp(name, "w:dstrike") == 0) {
    setBit(&p->style, kKwpStyleStrike, on);
    // The third character tells the two names apart: 'd' in w:dstrike, 's' in w:strike. They share
    // one style bit, so the later of the two settles both the bit and the kind.
    p->strikeKind = on && name[2] == 'd' ? 1 : 0;
  } else if (std::strcmp(name, "w:emboss") == 0) {
    setBit(&p->style, kKwpStyleEmbossed, on);
  } else if (std::strcmp(name, "w:imprint") == 0) {
    setBit(&p->style, kKwpStyleEngraved, on);
  } else if (std::strcmp(name, "w:outline") == 0) {
    setBit(&p->style, kKwpStyleOutline, on);
  } else if (std::strcmp(name, "w:shadow") == 0) {
    setBit(&p->style, kKwpStyleShadow, on);
  } else if (std::strcmp(name, "w:rtl") == 0) {
    setFlag(&p->extFlags, kKwpExtRightToLeft, on);
  } else if (std::strcmp(name, "w:em") == 0) {
    if (val != nullptr) {
      setFlag(&p->extFlags2, kKwpExt2Emphasis, on);
      // Only the start of the value is compared; one that begins with neither word leaves the kind
      // as it was.
      if (std::strncmp(val, "dot", 3) == 0) p->emphasisKind = 0;
      if (std::strncmp(val, "comma", 5) == 0) p->emphasisKind = 1;
    }
  } else if (std::strcmp(name, "w:color") == 0) {
    // "auto" can come with a theme colour. The text then takes the theme's colour, but neither the
    // automatic flag nor the colour-given flag is set.
    const bool automatic = val != nullptr && std::strcmp(val, "auto") == 0;
    uint32_t c = 0;
    bool given = false;
    if (resolveColour(val, node.attr("w:themeColor"), node.attr("w:themeTint"),
                      node.attr("w:themeShade"), env.theme, &c)) {
      p->textColour = c;
      given = !automatic;
    } else if (automatic) {
      p->textColour = 0;
    }
    setFlag(&p->extFlags, kKwpExtAutoColour, automatic && node.attr("w:themeColor") == nullptr);
    // A value that is neither automatic nor resolvable leaves this flag and the text colour as
    // they were.
    if (given || automatic) setFlag(&p->extFlags, kKwpExtColourGiven, given);
  } else if (std::strcmp(name, "w:highlight") == 0) {
    uint32_t c = 0;
    if (highlightColour(val, &c)) {
      p->backColour = c;
      p->hasBackColour = 1;
    }
  } else if (std::strcmp(name, "w:shd") == 0) {
    const char* fill = node.attr("w:fill");
    uint32_t c = 0;
    // A theme fill resolves through the theme.
    if (node.attr("w:themeFill") != nullptr &&
        resolveColour(fill, node.attr("w:themeFill"), node.attr("w:themeFillTint"),
                      node.attr("w:themeFillShade"), env.theme, &c)) {
      p->backColour = c;
    } else {
      p->backColour = shadingColour(val, node.attr("w:color"), fill);
    }
    // A white result turns the background off, so a white fill also removes shading that a style
    // put there. w:highlight writes the same two fields, and the later element wins.
    p->hasBackColour = p->backColour != 0xFFFFFF ? 1 : 0;
  } else if (std::strcmp(name, cs ? "w:szCs" : "w:sz") == 0) {
    // Half-points times ten are twips: "24" becomes 240, which is 12 points. The product is taken
    // in 64 bits so that a huge value cannot wrap before the range test.
    int64_t size = int64_t{DocxMeasure(val, 2)} * 10;
    // A size that is zero, negative or too large for the 16-bit field becomes 200, which is 10
    // points.
    if (size <= 0 || size > 65535) size = 200;
    p->size = p->altSize = static_cast<uint16_t>(size);
  } else if (std::strcmp(name, "w:position") == 0) {
    // Raised (positive) or lowered text, in half-points; kept in twips.
    p->signedAttr = static_cast<int16_t>(std::clamp(int64_t{DocxMeasure(val, 2)} * 10,
                                                    int64_t{-31680}, int64_t{31680}));
  } else if (std::strcmp(name, "w:spacing") == 0) {
    p->spacing = DocxMeasure(val, 20);
    // The flag records that spacing was stated, so a given 0 differs from none at all.
    p->extFlags |= kKwpExtSpacingGiven;
  } else if (std::strcmp(name, "w:w") == 0) {
    int32_t w = KrAtoi(val != nullptr ? val : "");
    // A percentage outside 1 to 600 is ignored, and both scale fields keep their earlier value.
    if (w > 0 && w <= 600)
      p->widthScale = static_cast<int16_t>(w), p->widthScale2 = static_cast<uint16_t>(w);
  } else if (std::strcmp(name, "w:fitText") == 0) {
    p->extFlags |= kKwpExtFitText;
    p->fitTextWidth = KrAtoi(val != nullptr ? val : "");
    const char* id = node.attr("w:id");
    p->fitTextId = KrAtoi(id != nullptr ? id : "");
  } else if (std::strcmp(name, "w:u") == 0) {
    if (val != nullptr) {
      bool known = false;
      uint16_t kind = underlineKind(val, &known);
      // "none" taken last wins over a style's underline, a link's too.
      if (!DocxOnOff(val)) {
        // Style and colour go back to plain values too, so that nothing of an inherited underline
        // is left behind.
        p->underlineStyle = 1;
        p->underlineColour = 0xFFFFFFFF;
        setBit(&p->style, kKwpStyleUnderline, false);
        setFlag(&p->extFlags2, kKwpExt2NoUnderline, true);
      } else {
        setBit(&p->style, kKwpStyleUnderline, true);
        setFlag(&p->extFlags2, kKwpExt2NoUnderline, false);
        // An unlisted kind still underlines, with the style the record already had.
        if (known) p->underlineStyle = kind;
      }
    }
    uint32_t c = 0;
    const char* colour = node.attr("w:color");
    // The theme colour is looked at only when w:color is present, and it is taken without tint or
    // shade.
    if (colour != nullptr &&
        resolveColour(colour, node.attr("w:themeColor"), nullptr, nullptr, env.theme, &c)) {
      p->underlineColour = c;
    }
  } else if (std::strcmp(name, "w:vertAlign") == 0) {
    if (val != nullptr && std::strcmp(val, "superscript") == 0) p->style |= kKwpStyleSuperscript;
    if (val != nullptr && std::strcmp(val, "subscript") == 0) p->style |= kKwpStyleSubscript;
  } else if (std::strcmp(name, "w:rFonts") == 0 && cs) {
    const char* face = node.attr("w:cs");
    const char* theme = node.attr("w:cstheme");
    // The theme face goes before the plain w:cs face, which is used only when the theme yields no
    // name. Either one lands in the Latin slot.
    if (theme != nullptr && env.theme != nullptr) {
      const std::string themed = env.theme->fontFor(theme, env.latinLanguage, env.eastAsianLanguage);
      if (!themed.empty()) {
        p->latinFont = fontIndex(env, themed.c_str());
        return;
      }
    }
    if (face != nullptr && *face != 0) p->latinFont = fontIndex(env, face);
  } else if (std::strcmp(name, "w:rFonts") == 0) {
    bool eastAsiaSeen = false;
    // Attributes are taken in the order they were captured, so where two of them write the same
    // slot the later one generally stays.
    for (const auto& a : node.attributes) {
      const char* an = a.first.c_str();
      const char* av = a.second.c_str();
      if (std::strcmp(an, "w:ascii") == 0) {
        p->latinFont = fontIndex(env, av);
      } else if (std::strcmp(an, "w:eastAsia") == 0) {
        eastAsiaSeen = true;
        p->eastAsianFont = fontIndex(env, av);
      } else if (std::strcmp(an, "w:hAnsi") == 0) {
        if (!eastAsiaSeen) p->eastAsianFont = fontIndex(env, av);
      } else if (env.theme != nullptr &&
                 (std::strcmp(an, "w:asciiTheme") == 0 || std::strcmp(an, "w:eastAsiaTheme") == 0 ||
                  std::strcmp(an, "w:hAnsiTheme") == 0)) {
        std::string face = env.theme->fontFor(av, env.latinLanguage, env.eastAsianLanguage);
        // Without a face from the theme, the slot keeps what it had.
        if (face.empty()) continue;
        uint16_t index = fontIndex(env, face.c_str());
        // Of the three names let in above, only w:asciiTheme has an 'a' after the prefix; the
        // other two go to the East Asian slot.
        if (an[2] == 'a') {
          p->latinFont = index;
        } else {
          p->eastAsianFont = index;
        }
      }
    }
  }
}
