// DrawingML colours and shape properties of chart elements.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "graphics/shape/KrColorTransform.h"
#include "graphics/shape/KrFillFormat.h"
#include "sheet/chart/reader/ChartAttr.h"
#include "sheet/chart/reader/XlsxChartHandler.h"
#include "sheet/chart/reader/XlsxShapeFormat.h"

namespace {

// Reading states, kept in binding.user2 of each element's frame. A start callback stores the state
// in which the element's children are read, and the end callback looks at the same value to decide
// what to apply. With a solidFill holding a srgbClr, the solidFill frame holds kFillColour and the
// colour's frame kColourMods: the colour's end does nothing, and the solidFill's end applies the
// colour.
enum ShapeMode : uintptr_t {
  kSpPr = 0,
  kLine = 1,
  kFillColour = 2,
  kLineColour = 3,
  kColourMods = 4,
  kSkipped = 5,
  kGradient = 6,        // a gradient fill's children
  kGradientStop = 7,    // one stop's colour
  kGradientPath = 8,    // a path gradient's children
  kPattern = 9,         // a pattern fill's children
  kPatternColour = 10,  // its fgClr or bgClr
};

// Takes exactly six hex digits in either case, without a prefix, and writes *rgb only when all six
// are good. "4F81BD" gives 0x4F81BD.
bool parseHex(const char* v, uint32_t* rgb) {
  if (v == nullptr || std::strlen(v) != 6) return false;
  uint32_t n = 0;
  for (int i = 0; i < 6; ++i) {
    const char c = v[i];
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
    n = (n << 4) | d;
  }
  *rgb = n;
  return true;
}

int32_t percentAttr(const char* const* attributes) {
  const char* v = ChartAttr::find(attributes, "val");
  return v != nullptr ? ChartAttr::atoiLoose(v) : 100000;
}

}  // namespace

// Theme slot of a scheme name, as getThemeColour is asked for it in rgb(). The light colour of
// each pair comes before the dark one, and bg and tx names share the slots of lt and dk. phClr has
// a fixed colour in schemeColour but no slot, so it gives -1 and rgb() keeps that fixed colour.
int32_t ChartColourReader::schemeSlot(const char* name) {
  static const struct {
    const char* name;
    int32_t slot;
  } kSlots[] = {{"lt1", 0},     {"bg1", 0},     {"dk1", 1},     {"tx1", 1},     {"lt2", 2},      {"bg2", 2},
                {"dk2", 3},     {"tx2", 3},     {"accent1", 4}, {"accent2", 5}, {"accent3", 6},  {"accent4", 7},
                {"accent5", 8}, {"accent6", 9}, {"hlink", 10},  {"folHlink", 11}};
  if (name == nullptr) return -1;
  for (const auto& s : kSlots)
    if (std::strcmp(s.name, name) == 0) return s.slot;
  return -1;
}

bool ChartColourReader::schemeColour(const char* name, uint32_t* rgb) {
  // The standard Office theme; the workbook's own theme is not read here.
  static const struct {
    const char* name;
    uint32_t rgb;
  } kScheme[] = {{"dk1", 0x000000},     {"tx1", 0x000000},     {"lt1", 0xFFFFFF},     {"bg1", 0xFFFFFF},
                 {"dk2", 0x1F497D},     {"tx2", 0x1F497D},     {"lt2", 0xEEECE1},     {"bg2", 0xEEECE1},
                 {"accent1", 0x4F81BD}, {"accent2", 0xC0504D}, {"accent3", 0x9BBB59}, {"accent4", 0x8064A2},
                 {"accent5", 0x4BACC6}, {"accent6", 0xF79646}, {"hlink", 0x0000FF},   {"folHlink", 0x800080},
                 {"phClr", 0x4F81BD}};
  if (name == nullptr) return false;
  for (const auto& s : kScheme) {
    if (std::strcmp(s.name, name) == 0) {
      *rgb = s.rgb;
      return true;
    }
  }
  return false;
}

// The result tells whether the element is a colour element, not whether its value could be read. A
// srgbClr with a bad val still returns true, so the caller moves on to the modifier state, but
// has_ is not set and rgb_ does not get a value from it.
bool ChartColourReader::start(const char* local, const char* const* attributes) {
  uint32_t rgb = 0;
  bool ok = false;
  int32_t scheme = -1;
  if (std::strcmp(local, "srgbClr") == 0) {
    ok = parseHex(ChartAttr::find(attributes, "val"), &rgb);
  } else if (std::strcmp(local, "schemeClr") == 0) {
    const char* name = ChartAttr::find(attributes, "val");
    ok = schemeColour(name, &rgb);
    scheme = schemeSlot(name);
  } else if (std::strcmp(local, "sysClr") == 0) {
    // The stored lastClr wins; the system name in val is consulted only when lastClr is missing or
    // malformed, and only for window and windowText.
    ok = parseHex(ChartAttr::find(attributes, "lastClr"), &rgb);
    if (!ok) {
      const char* v = ChartAttr::find(attributes, "val");
      if (v != nullptr && std::strcmp(v, "window") == 0) rgb = 0xFFFFFF, ok = true;
      if (v != nullptr && std::strcmp(v, "windowText") == 0) rgb = 0x000000, ok = true;
    }
  } else if (std::strcmp(local, "prstClr") == 0) {
    static const struct {
      const char* name;
      uint32_t rgb;
    } kPreset[] = {{"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0xFF0000},
                   {"green", 0x008000}, {"blue", 0x0000FF},  {"yellow", 0xFFFF00}};
    const char* v = ChartAttr::find(attributes, "val");
    for (const auto& p : kPreset)
      if (v != nullptr && std::strcmp(v, p.name) == 0) rgb = p.rgb, ok = true;
  } else if (std::strcmp(local, "scrgbClr") == 0) {
    ok = true;
    const auto part = [&](const char* n) {
      const int32_t v = ChartAttr::atoiLoose(ChartAttr::find(attributes, n));
      // Parts are in 1/100000 of full strength and are clamped after rounding: 50000 gives 127.5,
      // rounded to 128, and 120000 gives 306, cut to 255.
      const int32_t c = static_cast<int32_t>(std::lround(v / 100000.0 * 255));
      return static_cast<uint32_t>(c < 0 ? 0 : c > 255 ? 255 : c);
    };
    rgb = (part("r") << 16) | (part("g") << 8) | part("b");
  } else {
    return false;
  }
  // Reached only for colour elements. The return for an unknown element comes earlier, so such an
  // element leaves the colour held so far untouched.
  clear();
  if (ok) {
    has_ = true;
    rgb_ = rgb;
    scheme_ = scheme;
  }
  return true;
}

// Collects the modifiers in document order; nothing is computed until rgb() runs through them.
// Names outside the table, modifiers without a val and those beyond kMaxMods are dropped.
void ChartColourReader::modifier(const char* local, const char* const* attributes) {
  static const struct {
    const char* name;
    ModKind kind;
  } kMods[] = {{"lumMod", kLumMod}, {"lumOff", kLumOff}, {"shade", kShade}, {"tint", kTint}, {"satMod", kSatMod}};
  for (const auto& m : kMods) {
    if (std::strcmp(local, m.name) != 0) continue;
    const char* v = ChartAttr::find(attributes, "val");
    if (v == nullptr || count_ >= kMaxMods) return;
    mods_[count_++] = Mod{m.kind, ChartAttr::atoiLoose(v)};
    return;
  }
}

// Gives the final colour as 0xRRGGBB. For a scheme colour the owner's theme is asked first;
// without a chart, an owner or an answer from it, the fixed colour found by start() serves. The
// modifiers are applied to a copy, so repeated calls do not add up.
uint32_t ChartColourReader::rgb(const xlsChartModel* chart) const {
  uint32_t c = rgb_;
  uint32_t themed = 0;
  if (scheme_ >= 0 && chart != nullptr && chart->getOwner() != nullptr &&
      chart->getOwner()->getThemeColour(scheme_, &themed))
    c = themed & 0xFFFFFF;
  // The drawing colour transforms work on 0x00BBGGRR.
  uint32_t bgr = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  // The order of the modifiers matters, as each works on the result of the one before. lumMod and
  // lumOff go through the same function in separate calls, with 0 for the part not given: lumMod
  // 75000 passes (75000, 0).
  for (int32_t i = 0; i < count_; ++i) {
    const Mod& m = mods_[i];
    switch (m.kind) {
      case kLumMod: bgr = ColorApplyLumMod(bgr, m.value, 0); break;
      case kLumOff: bgr = ColorApplyLumMod(bgr, 0, m.value); break;
      case kShade: bgr = ColorApplyTintShade(bgr, 0, m.value); break;
      case kTint: bgr = ColorApplyTintShade(bgr, m.value, 0); break;
      case kSatMod: bgr = ColorApplySatMod(bgr, m.value); break;
    }
  }
  // Swaps red and blue back, so 0x00BD814F leaves as 0x4F81BD.
  return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

// ---- spPr -------------------------------------------------------------------------

int32_t ChartShapeProps::CallbackStartElement(XmlCallbackFrame* frame) {
  const char* local = ChartAttr::localName(frame->element->name);
  const char* const* attributes = frame->element->attributes;
  // The state left by the parent element's start callback; a branch that changes binding.user2
  // sets it for this element's own children and end.
  const uintptr_t mode = frame->binding.user2;
  switch (mode) {
    case kSpPr:
      if (std::strcmp(local, "solidFill") == 0) {
        frame->binding.user2 = kFillColour;
        // The end callback does the applying, so it is asked for explicitly. colour_ is shared by
        // fills, lines, gradient stops and patterns, which is why each of them clears it on entry.
        frame->flags |= kXmlAlwaysEnd;
        colour_.clear();
        sawFill_ = true;
      } else if (std::strcmp(local, "noFill") == 0) {
        sawFill_ = true;
        if (fill_ != nullptr) fill_->setPattern(0);
      } else if (std::strcmp(local, "gradFill") == 0) {
        // The stops at both ends and the direction (a fill that cannot
        // show a gradient takes the first stop).
        frame->binding.user2 = kGradient;
        frame->flags |= kXmlAlwaysEnd;
        // Starts from a fresh record, so that stops, angle or focus of an earlier gradient cannot
        // leak into this one.
        gradient_ = Gradient();
        sawFill_ = true;
      } else if (std::strcmp(local, "pattFill") == 0) {
        frame->binding.user2 = kPattern;
        frame->flags |= kXmlAlwaysEnd;
        pattern_ = Pattern();
        // An unknown preset reads as code 0, as the fragment reader takes it.
        pattern_.code = std::max(0, KrHatchPatternFromPreset(ChartAttr::find(attributes, "prst")));
        sawFill_ = true;
      } else if (std::strcmp(local, "ln") == 0) {
        frame->binding.user2 = kLine;
        const char* w = ChartAttr::find(attributes, "w");
        // Set before the children of ln are read, since the dash and colour steps use it to decide
        // whether the weight is automatic.
        sawLineWidth_ = w != nullptr;
        if (w != nullptr && line_ != nullptr) {
          const int32_t emu = ChartAttr::atoiLoose(w);
          // Converts EMU to twentieths of a point, 635 EMU each, rounding to nearest: 9525 gives
          // (9525 + 317) / 635 = 15. The 64-bit sum cannot overflow and a negative width counts as
          // 0. A width also turns a hidden line into style 1; a noFill child read afterwards hides
          // it again.
          line_->set(line_->style == kChartNoLine ? 1 : line_->style, line_->color,
                     static_cast<int32_t>((static_cast<int64_t>(emu < 0 ? 0 : emu) + 317) / 635), 0);
        }
      } else {
        frame->flags |= kXmlSkip;
      }
      return 1;
    case kLine:
      if (std::strcmp(local, "solidFill") == 0) {
        frame->binding.user2 = kLineColour;
        frame->flags |= kXmlAlwaysEnd;
        colour_.clear();
      } else if (std::strcmp(local, "noFill") == 0) {
        if (line_ != nullptr) line_->setStyle(kChartNoLine);
        sawLineStyle_ = true;
      } else if (std::strcmp(local, "prstDash") == 0) {
        const char* v = ChartAttr::find(attributes, "val");
        // A dash read after noFill is ignored, otherwise it would bring the hidden line back.
        if (v != nullptr && line_ != nullptr && line_->style != kChartNoLine) {
          sawLineStyle_ = true;
          int32_t style = XlsxDashNameToLineStyle(v);
          // Fragments from binary records ask for this through useBinaryDashes(); elsewhere the
          // style found by name stands.
          if (binaryDashes_ && std::strcmp(v, "sysDash") == 0) style = 5;
          line_->set(static_cast<int16_t>(style), line_->color, line_->weight, 0);
          if (!sawLineWidth_) line_->weightAuto = 1;
        }
      } else {
        frame->flags |= kXmlSkip;
      }
      return 1;
    case kFillColour:
    case kLineColour:
      if (colour_.start(local, attributes)) {
        frame->binding.user2 = kColourMods;
      } else if (std::strcmp(local, "gsLst") == 0 || std::strcmp(local, "gs") == 0 ||
                 std::strcmp(local, "fgClr") == 0) {
        // Into the gradient's stops and the pattern's foreground; only the
        // first colour counts.
        if (colour_.has()) frame->flags |= kXmlSkip;
      } else {
        frame->flags |= kXmlSkip;
      }
      return 1;
    case kColourMods:
      // The colour's children only add to the modifier list here; the base colour was stored by
      // start() when the state changed.
      colour_.modifier(local, attributes);
      frame->flags |= kXmlSkip;
      return 1;
    case kPattern:
      if (std::strcmp(local, "fgClr") == 0 || std::strcmp(local, "bgClr") == 0) {
        frame->binding.user2 = kPatternColour;
        // Remembers which of the two colours this is, 1 for fgClr and 2 for bgClr; the end
        // callback reads it to choose the target.
        frame->binding.user1 = local[0] == 'f' ? 1 : 2;
        frame->flags |= kXmlAlwaysEnd;
        colour_.clear();
      } else {
        frame->flags |= kXmlSkip;
      }
      return 1;
    case kPatternColour:
      if (colour_.start(local, attributes)) {
        frame->binding.user2 = kColourMods;
      } else {
        frame->flags |= kXmlSkip;
      }
      return 1;
    case kGradient:
      // Leaves the state at kGradient, so the gs children of the list arrive in this same case.
      if (std::strcmp(local, "gsLst") == 0) return 1;
      if (std::strcmp(local, "gs") == 0) {
        frame->binding.user2 = kGradientStop;
        frame->flags |= kXmlAlwaysEnd;
        const char* pos = ChartAttr::find(attributes, "pos");
        // A stop without a position counts as lying at 0.
        stopPosition_ = pos != nullptr ? ChartAttr::atoiLoose(pos) : 0;
        colour_.clear();
        return 1;
      }
      if (std::strcmp(local, "lin") == 0) {
        const char* ang = ChartAttr::find(attributes, "ang");
        // Angles come in 1/60000 degree and are brought into 0 to 359, negative ones too: 5400000
        // gives 90, and -2700000 gives -45, then 315.
        gradient_.angle = ang != nullptr ? ((ChartAttr::atoiLoose(ang) / 60000) % 360 + 360) % 360 : 0;
        gradient_.linear = true;
      } else if (std::strcmp(local, "path") == 0) {
        const char* kind = ChartAttr::find(attributes, "path");
        // Only "rect" gives kind 1; any other path, or none named, is treated as a circle.
        gradient_.path = kind != nullptr && std::strcmp(kind, "rect") == 0 ? 1 : 2;
        // Without a focus rectangle the gradient runs from the centre.
        for (int32_t& f : gradient_.focus) f = 50000;
        frame->binding.user2 = kGradientPath;
        return 1;
      }
      frame->flags |= kXmlSkip;
      return 1;
    case kGradientPath:
      if (std::strcmp(local, "fillToRect") == 0) {
        const char* const names[4] = {"l", "t", "r", "b"};
        for (int i = 0; i < 4; ++i) {
          const char* v = ChartAttr::find(attributes, names[i]);
          // Sides are kept in the order left, top, right, bottom. A side missing from a given
          // fillToRect is 0, whereas a missing fillToRect leaves all four at 50000.
          gradient_.focus[i] = v != nullptr ? std::max(-100000, std::min(100000, ChartAttr::atoiLoose(v))) : 0;
        }
      }
      frame->flags |= kXmlSkip;
      return 1;
    case kGradientStop:
      if (colour_.start(local, attributes)) {
        frame->binding.user2 = kColourMods;
      } else {
        frame->flags |= kXmlSkip;
      }
      return 1;
    default:
      frame->flags |= kXmlSkip;
      return 0;
  }
}

int32_t ChartShapeProps::CallbackEndElement(XmlCallbackFrame* frame) {
  const uintptr_t mode = frame->binding.user2;
  if (mode == kFillColour || mode == kLineColour) {
    // Tells applyColour() where the colour goes: 1 the fill, 2 the line.
    target_ = mode == kFillColour ? 1 : 2;
    applyColour();
  } else if (mode == kGradientStop) {
    if (colour_.has() && chart_ != nullptr) {
      const uint32_t rgb = colour_.rgb(chart_);
      // Keeps just the two outermost stops, whatever order they come in. Stops at 0, 50000 and
      // 100000 leave the first and third; the middle one is only counted. Among equal positions
      // the earlier stop stays first and the later one becomes last, so two stops at the same
      // place still give two ends.
      if (gradient_.stops == 0 || stopPosition_ < gradient_.firstPosition) {
        gradient_.first = rgb;
        gradient_.firstPosition = stopPosition_;
      }
      if (gradient_.stops == 0 || stopPosition_ >= gradient_.lastPosition) {
        gradient_.last = rgb;
        gradient_.lastPosition = stopPosition_;
      }
      ++gradient_.stops;
    }
    colour_.clear();
  } else if (mode == kGradient) {
    // Waits for the end of the gradient, because the direction may follow the list of stops.
    applyGradient();
  } else if (mode == kPatternColour) {
    if (colour_.has() && chart_ != nullptr) {
      const int32_t index = chart_->colorIndexOf(colour_.rgb(chart_));
      (frame->binding.user1 == 1 ? pattern_.fg : pattern_.bg) = index;
    }
    colour_.clear();
  } else if (mode == kPattern) {
    applyPattern();
  }
  return 0;
}

// A hatch as the chart's painters take it: the pattern's own colour (fgClr)
// is the fill's back colour, its ground (bgClr) the fore colour, and the
// preset's code one higher is the fill kind. A colour the pattern does not
// give is left as it was; without either colour nothing changes.
void ChartShapeProps::applyPattern() {
  if (fill_ == nullptr || (pattern_.fg < 0 && pattern_.bg < 0)) return;
  if (pattern_.fg >= 0) fill_->setBackColor(pattern_.fg);
  if (pattern_.bg >= 0) fill_->setForeColor(pattern_.bg);
  // The code is at least 0, so the kind is at least 1 and cannot become the 0 that noFill sets.
  fill_->setPattern(pattern_.code + 1);
  fill_->setAutoFlags(0);
}

// Works in two steps: the fill is first made plain in the first stop's colour, then turned into a
// gradient if there is enough to show. With no readable stop the fill is left alone.
void ChartShapeProps::applyGradient() {
  if (gradient_.stops == 0 || chart_ == nullptr || fill_ == nullptr) return;
  const int32_t first = chart_->colorIndexOf(gradient_.first);
  fill_->set(1, first, first, 0);
  fill_->setAutoFlags(0);
  // The plain fill stays when there is a single stop, neither a lin nor a path, or the same colour
  // at both ends.
  if (gradient_.stops < 2 || (!gradient_.linear && gradient_.path == 0) || gradient_.first == gradient_.last) return;
  // A gradient between its end stops: pattern 70 with the linear angle, or
  // the path's kind (5 rect, 8 circle) and focus.
  fill_->set(kChartGradientPattern, first, chart_->colorIndexOf(gradient_.last), 0);
  fill_->setAutoFlags(0);
  fill_->extra[0] = gradient_.linear ? gradient_.angle : 0;
  fill_->param1 = gradient_.path == 1 ? 5 : gradient_.path == 2 ? 8 : 0;
  // The focus list is filled for path gradients only; clearing it first keeps a linear one from
  // inheriting an old focus.
  fill_->list1.clear();
  if (gradient_.path != 0) fill_->list1.assign(gradient_.focus, gradient_.focus + 4);
  fill_->flag1 = 1;
}

// Puts the collected colour on the fill or the line as a colour index of the chart. If no colour
// was read, both keep what they had.
void ChartShapeProps::applyColour() {
  if (!colour_.has() || chart_ == nullptr) return;
  const int32_t index = chart_->colorIndexOf(colour_.rgb(chart_));
  if (target_ == 1 && fill_ != nullptr) {
    fill_->set(1, index, index, 0);
    fill_->setAutoFlags(0);
  } else if (target_ == 2 && line_ != nullptr) {
    // A line given a colour must be visible, so no line and style 0 become style 1, while a dash
    // set earlier is kept. A weight of 0 becomes 15, that is 0.75 point.
    line_->set(line_->style == kChartNoLine || line_->style == 0 ? 1 : line_->style, index,
               line_->weight > 0 ? line_->weight : 15, 0);
    // As in the dash step, a line whose ln gave no width is marked as having an automatic weight,
    // even though a number was just stored.
    if (!sawLineWidth_) line_->weightAuto = 1;
  }
  colour_.clear();
}
