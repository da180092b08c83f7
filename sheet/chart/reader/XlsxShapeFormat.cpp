/*
 * Turns DrawingML line and fill fragments into the chart model's line and fill formats.
 * XlsxApplyShapeFormat passes the ln child to XlsxConvertLine and the first fill child it finds to
 * ConvertFill, which sends gradients on to XlsxConvertGradientFill. Small lookup functions map
 * preset names to codes, while ColourOf resolves a colour element that PaletteIndex then turns
 * into a palette index. A colour that is absent or can't be read leaves the format's earlier
 * colour in place, so the result is merged over what the format held before.
 */
#include "sheet/chart/reader/XlsxShapeFormat.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/reader/ChartAttr.h"
#include "sheet/chart/reader/ChartPartRecords.h"
#include "sheet/chart/reader/XlsxChartHandler.h"
#include "sheet/base/xlsLineEnds.h"
#include "sheet/base/xlsPalette.h"

namespace {

// A null `a` matches nothing, so the result of Attr can be passed in unchecked; `b` has to be
// non-null.
bool Is(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

const char* Local(const ChartXmlFragment* f) { return ChartAttr::localName(f->name.c_str()); }

// The attribute of that local name, or null.
const char* Attr(const ChartXmlFragment* f, const char* name) {
  // Names and values alternate, and the i + 1 bound drops a trailing name without a value. The
  // pointer returned belongs to the fragment's own string, so it is valid while the fragment stays
  // unchanged.
  for (size_t i = 0; i + 1 < f->attributes.size(); i += 2) {
    if (Is(ChartAttr::localName(f->attributes[i].c_str()), name))
      return f->attributes[i + 1].c_str();
  }
  return nullptr;
}

// Lays the attributes out as the pointer array that ChartColourReader takes. The pointers are
// borrowed from `f`, and the vector has to outlive the use of its data().
std::vector<const char*> AttrList(const ChartXmlFragment* f) {
  std::vector<const char*> list;
  for (const std::string& a : f->attributes) list.push_back(a.c_str());
  // Two nulls, so that a scan in steps of two still meets a null name if the count of strings is
  // odd.
  list.push_back(nullptr);
  list.push_back(nullptr);
  return list;
}

// The colour of the first colour element among the children of `holder`,
// with its modifiers.
bool ColourOf(const ChartXmlFragment* holder, uint32_t* rgb, const xlsChartModel* chart) {
  // Callers pass the result of child() straight in, so a missing holder simply means no colour. On
  // false, *rgb is left untouched.
  if (holder == nullptr) return false;
  for (const auto& c : holder->children) {
    ChartColourReader reader;
    const std::vector<const char*> attributes = AttrList(c.get());
    // A child the reader does not accept is passed over; the first accepted one decides the
    // result.
    if (!reader.start(Local(c.get()), attributes.data())) continue;
    for (const auto& m : c->children) {
      const std::vector<const char*> ma = AttrList(m.get());
      reader.modifier(Local(m.get()), ma.data());
    }
    // No later sibling is tried once a colour element was accepted but gave no colour.
    if (!reader.has()) return false;
    *rgb = reader.rgb(chart);
    return true;
  }
  return false;
}

// The stops of a gradient in document order.
std::vector<const ChartXmlFragment*> StopsOf(const ChartXmlFragment* gradFill) {
  std::vector<const ChartXmlFragment*> stops;
  // Without a gsLst the list stays empty, so callers check before taking a stop. The stops still
  // belong to `gradFill`.
  if (const ChartXmlFragment* list = gradFill->child("gsLst")) {
    for (const auto& c : list->children)
      if (Is(Local(c.get()), "gs")) stops.push_back(c.get());
  }
  return stops;
}

// Without a chart there is no palette to search and any colour becomes index 0.
int32_t PaletteIndex(xlsChartModel* chart, uint32_t rgb) {
  return chart != nullptr ? chart->colorIndexOf(rgb) : 0;
}

// The DrawingML pattern numbers of the preset names.
int32_t PatternNumber(const char* name) {
  // Some names share a number: "ltHorz" and "horz" are both 16, "smGrid" and "cross" both 20. The
  // numbers also have gaps, so a position in the table can't stand in for the number.
  static const struct {
    const char* name;
    int32_t number;
  } kPatterns[] = {{"pct5", 1},        {"pct10", 2},     {"pct20", 3},       {"pct25", 4},
                   {"pct30", 5},       {"pct40", 6},     {"pct50", 7},       {"pct70", 8},
                   {"dkHorz", 10},     {"dkVert", 11},   {"wdDnDiag", 12},   {"wdUpDiag", 13},
                   {"smCheck", 14},    {"trellis", 15},  {"ltHorz", 16},     {"ltVert", 17},
                   {"ltDnDiag", 18},   {"ltUpDiag", 19}, {"smGrid", 20},     {"pct60", 26},
                   {"pct75", 27},      {"pct80", 28},    {"pct90", 29},      {"lgCheck", 30},
                   {"lgGrid", 31},     {"dotGrid", 32},  {"horzBrick", 33},  {"diagBrick", 34},
                   {"narVert", 35},    {"narHorz", 36},  {"dashVert", 37},   {"dashHorz", 38},
                   {"dkDnDiag", 39},   {"dkUpDiag", 40}, {"dashDnDiag", 41}, {"dashUpDiag", 42},
                   {"solidDmnd", 43},  {"openDmnd", 44}, {"dotDmnd", 45},    {"lgConfetti", 46},
                   {"smConfetti", 47}, {"zigZag", 48},   {"divot", 49},      {"wave", 50},
                   {"shingle", 51},    {"weave", 52},    {"plaid", 53},      {"sphere", 54},
                   {"horz", 16},       {"vert", 17},     {"dnDiag", 18},     {"upDiag", 19},
                   {"cross", 20},      {"diagCross", 20}};
  for (const auto& p : kPatterns) {
    if (Is(name, p.name)) return p.number;
  }
  // Also the answer for a null name, when the prst attribute is absent.
  return 0;
}

// Dash presets: 1 dash, 2 dashDot, 3 dot, 4 lgDash, 5 lgDashDot,
// 6 lgDashDotDot, 7 solid, 8 sysDash, 9 sysDashDot, 10 sysDashDotDot,
// 11 sysDot; 0 for none.
int32_t DashPreset(const char* name) {
  static const char* const kNames[] = {"dash",       "dashDot",       "dot",   "lgDash",
                                       "lgDashDot",  "lgDashDotDot",  "solid", "sysDash",
                                       "sysDashDot", "sysDashDotDot", "sysDot"};
  for (int32_t i = 0; i < 11; ++i) {
    // The code is the position plus one: "lgDash" at index 3 gives 4. The order of kNames must
    // therefore match both kStyles tables.
    if (Is(name, kNames[i])) return i + 1;
  }
  return 0;
}

// The line style of a chart element. It differs from XlsxDashToLineStyle for three presets: 8, 9
// and 10 give 8, 9 and 9 here but 4, 6 and 11 there.
int32_t ChartDashStyle(int32_t dash) {
  static const int32_t kStyles[12] = {1, 5, 6, 2, 8, 9, 10, 1, 8, 9, 9, 2};
  return dash >= 1 && dash <= 11 ? kStyles[dash] : 1;
}

// A line end's classes: 0 large, 1 medium (also when absent), 2 small.
int32_t EndClass(const char* v) { return Is(v, "lg") ? 0 : Is(v, "sm") ? 2 : 1; }

// Line end types: 1 arrow, 2 diamond, 3 oval, 4 stealth, 5 triangle.
int32_t EndType(const char* v) {
  return Is(v, "arrow")      ? 1
         : Is(v, "diamond")  ? 2
         : Is(v, "oval")     ? 3
         : Is(v, "stealth")  ? 4
         : Is(v, "triangle") ? 5
                             : 0;
}

// The chart's end kind and size code of a headEnd or tailEnd.
void ChartEnd(const ChartXmlFragment* end, int32_t* kind, int32_t* size) {
  // Indexed by EndType's code, so "triangle" (5) gives kind 1 and an unknown type gives 0. The
  // size runs from 0 to 8: w "lg" with len "sm" is 3 * 2 + 0 = 6, and both absent is 4.
  static const int32_t kKinds[6] = {0, 2, 4, 5, 3, 1};
  *kind = kKinds[EndType(Attr(end, "type"))];
  // Small 0, medium 1, large 2.
  const int32_t w = 2 - EndClass(Attr(end, "w")), l = 2 - EndClass(Attr(end, "len"));
  *size = 3 * w + l;
}

// The fill-to rectangle's variant of a path gradient.
int32_t PathVariant(const ChartXmlFragment* path) {
  const ChartXmlFragment* to = path != nullptr ? path->child("fillToRect") : nullptr;
  const auto edge = [&](const char* name) {
    const char* v = to != nullptr ? Attr(to, name) : nullptr;
    // Whole percent, so -100000 becomes -100; a missing edge or rectangle counts as 0.
    return v != nullptr ? std::atoi(v) / 1000 : 0;
  };
  const int32_t l = edge("l"), t = edge("t"), r = edge("r");
  // The corners are tested before the single edges, as l == -100 alone would also match the top
  // left corner. With l at -100000 and t at 0 the result is 1.
  if (l == -100 && t == -100) return 2;
  if (l == -100) return 1;
  if (r == -100 && t == -100) return 4;
  if (r == -100) return 3;
  return 5;
}

}  // namespace

int32_t XlsxDashToLineStyle(int32_t dash) {
  static const int32_t kStyles[12] = {1, 5, 6, 2, 8, 9, 10, 1, 4, 6, 11, 2};
  return dash >= 1 && dash <= 11 ? kStyles[dash] : 1;
}

int32_t XlsxDashNameToLineStyle(const char* name) {
  return XlsxDashToLineStyle(name != nullptr ? DashPreset(name) : 0);
}

// Classes count downwards from large, the code upwards: width 0 and length 2 give 3 * 2 + 0 + 1 =
// 7. Any other class counts as medium. The result is one higher than ChartEnd's size for the same
// classes.
int32_t XlsxLineEndSize(int32_t width, int32_t length) {
  const auto scaled = [](int32_t c) { return c == 0 ? 2 : c == 2 ? 0 : 1; };
  return 3 * scaled(width) + scaled(length) + 1;
}

void XlsxConvertLine(xlsChartModel* chart, xlsLineFormat* line, const ChartXmlFragment* ln) {
  if (line == nullptr || ln == nullptr) return;
  // Weight, colour and line ends keep their earlier values for an invisible line.
  if (ln->child("noFill") != nullptr) {
    line->setStyle(kChartNoLine);
    return;
  }
  if (const ChartXmlFragment* pattern = ln->child("pattFill")) {
    // pct50, pct75 and pct25 have line styles of their own; another preset leaves the style as it
    // was. A dash preset is not read for a pattern line.
    switch (PatternNumber(Attr(pattern, "prst"))) {
      case 7:
        line->setStyle(16);
        break;
      case 27:
        line->setStyle(15);
        break;
      case 4:
        line->setStyle(17);
        break;
      default:
        break;
    }
  } else {
    const ChartXmlFragment* dash = ln->child("prstDash");
    line->setStyle(
        static_cast<int16_t>(ChartDashStyle(dash != nullptr ? DashPreset(Attr(dash, "val")) : 0)));
  }
  if (const char* w = Attr(ln, "w")) {
    // 635 EMU make a twip, and adding 317 rounds to the nearest: 12700 gives 13017 / 635 = 20. The
    // cap keeps that addition from overflowing where long has 32 bits. A negative width is
    // ignored.
    const long emu = std::strtol(w, nullptr, 10);
    if (emu >= 0)
      line->setWeight(static_cast<int32_t>((std::min<long>(emu, 0x7FFFFFFF - 317) + 317) / 635));
  }
  uint32_t rgb = 0;
  bool coloured = ColourOf(ln->child("solidFill"), &rgb, chart);
  // A line holds one colour, so a gradient is reduced to its first stop.
  if (!coloured) {
    if (const ChartXmlFragment* gradient = ln->child("gradFill")) {
      const std::vector<const ChartXmlFragment*> stops = StopsOf(gradient);
      coloured = !stops.empty() && ColourOf(stops.front(), &rgb, chart);
    }
  }
  if (coloured) {
    // The automatic flags are cleared only together with a real colour; otherwise the line stays
    // as automatic as it was.
    line->color = PaletteIndex(chart, rgb);
    line->colorAuto = 0;
    line->automatic = 0;
  }
  const ChartXmlFragment* head = ln->child("headEnd");
  const ChartXmlFragment* tail = ln->child("tailEnd");
  if (head != nullptr || tail != nullptr) {
    // Made only when an end is given. A side without its element keeps what xlsLineEnds starts
    // with.
    auto* ends = new xlsLineEnds();
    int32_t kind = 0, size = 0;
    if (head != nullptr) {
      ChartEnd(head, &kind, &size);
      ends->startKind = kind;
      ends->setSize(true, size);
    }
    if (tail != nullptr) {
      ChartEnd(tail, &kind, &size);
      ends->endKind = kind;
      ends->setSize(false, size);
    }
    line->setLineEnds(ends);
  }
}

void XlsxConvertGradientFill(xlsChartModel* chart, xlsFillFormat* fill,
                             const ChartXmlFragment* gradFill) {
  if (fill == nullptr || gradFill == nullptr) return;
  const std::vector<const ChartXmlFragment*> stops = StopsOf(gradFill);
  uint32_t rgb = 0;
  // The fill holds two colours, so stops after the second and the positions of all stops are not
  // used.
  if (!stops.empty() && ColourOf(stops[0], &rgb, chart)) fill->setForeColor(PaletteIndex(chart, rgb));
  if (stops.size() > 1 && ColourOf(stops[1], &rgb, chart)) fill->setBackColor(PaletteIndex(chart, rgb));
  fill->setPattern(kChartGradientPattern);
  // 9 and 9 remain for a linear gradient whose angle is not in kLinear, such as 30 degrees.
  int32_t style = 9, variant = 9, angle = 0;
  fill->list1.clear();
  if (const ChartXmlFragment* path = gradFill->child("path")) {
    // The focus rectangle (1/1000 % of the box from each edge).
    const ChartXmlFragment* to = path->child("fillToRect");
    for (const char* name : {"l", "t", "r", "b"}) {
      const char* v = to != nullptr ? Attr(to, name) : nullptr;
      // Without a focus rectangle the gradient runs from the centre.
      const int32_t edge = to == nullptr ? 50000 : v != nullptr ? std::atoi(v) : 0;
      // Pushed in the order l, t, r, b. The list was cleared above, so a second conversion doesn't
      // append; it stays empty for a linear gradient.
      fill->list1.push_back(std::max(-100000, std::min(100000, edge)));
    }
    const char* kind = Attr(path, "path");
    if (Is(kind, "rect")) {
      style = 5, variant = PathVariant(path);
    } else if (Is(kind, "circle")) {
      style = 8, variant = PathVariant(path);
    } else {  // shape
      style = 8, variant = 5;
    }
  } else {
    const ChartXmlFragment* lin = gradFill->child("lin");
    const char* ang = lin != nullptr ? Attr(lin, "ang") : nullptr;
    // Angles come in 1/60000 degree: 2700000 gives 45. The division drops fractions, so 2730000
    // gives 45 too.
    angle = ang != nullptr ? static_cast<int32_t>(std::strtol(ang, nullptr, 10) / 60000) : 0;
    static const struct {
      int32_t angle, style, variant;
    } kLinear[] = {{0, 2, 1},  {180, 2, 2}, {90, 1, 1},  {270, 1, 2},
                   {45, 3, 1}, {225, 3, 2}, {135, 4, 1}, {315, 4, 2}};
    for (const auto& k : kLinear) {
      if (k.angle == angle) style = k.style, variant = k.variant;
    }
  }
  fill->param1 = style;
  fill->param2 = variant;
  fill->extra[0] = angle;
  fill->flag1 = 1;
  const char* rotate = Attr(gradFill, "rotWithShape");
  fill->flag2 = Is(rotate, "1") || Is(rotate, "true") ? 1 : 0;
}

namespace {

// XlsxConvertFill; true when a pattern fill set its pattern code.
bool ConvertFill(xlsChartModel* chart, xlsFillFormat* fill, const ChartXmlFragment* element) {
  // The result matters to XlsxApplyShapeFormat, which raises the code only after true.
  if (fill == nullptr || element == nullptr) return false;
  const char* local = Local(element);
  uint32_t rgb = 0;
  if (Is(local, "noFill")) {
    fill->setPattern(0);
  } else if (Is(local, "solidFill")) {
    // The fill turns solid even when its colour can't be read, and then shows the colour it
    // already had.
    if (ColourOf(element, &rgb, chart)) fill->setForeColor(PaletteIndex(chart, rgb));
    fill->setPattern(1);
  } else if (Is(local, "gradFill")) {
    XlsxConvertGradientFill(chart, fill, element);
  } else if (Is(local, "pattFill")) {
    // The foreground colour is the back colour, the background the fore.
    uint32_t fg = 0, bg = 0;
    const bool hasFg = ColourOf(element->child("fgClr"), &fg, chart);
    const bool hasBg = ColourOf(element->child("bgClr"), &bg, chart);
    if (hasFg) fill->setBackColor(PaletteIndex(chart, fg));
    if (hasBg) fill->setForeColor(PaletteIndex(chart, bg));
    // With neither colour the fill is left wholly unchanged, its pattern included.
    if (!hasFg && !hasBg) return false;
    fill->setPattern(PatternNumber(Attr(element, "prst")));
    return true;
  }
  return false;
}

}  // namespace

void XlsxConvertFill(xlsChartModel* chart, xlsFillFormat* fill, const ChartXmlFragment* element) {
  // The answer is dropped, so the pattern code stays unraised: "pct20" gives 3 here and 4 through
  // XlsxApplyShapeFormat.
  ConvertFill(chart, fill, element);
}

void XlsxApplyShapeFormat(const ChartXmlFragment* spPr, xlsChartModel* chart, xlsFillFormat* fill,
                          xlsLineFormat* line) {
  if (spPr == nullptr) return;
  XlsxConvertLine(chart, line, spPr->child("ln"));
  // Tried in this order, not in document order. A blipFill changes nothing, but being listed it
  // ends the search, so noFill is not looked at.
  for (const char* name : {"solidFill", "gradFill", "pattFill", "blipFill"}) {
    const ChartXmlFragment* element = spPr->child(name);
    if (element == nullptr) continue;
    // A pattern's code is one higher in a chart element's fill.
    if (ConvertFill(chart, fill, element)) fill->setPattern(fill->pattern + 1);
    return;
  }
  // Reached when none of the four is present. Without a noFill either, the fill keeps its values.
  if (fill != nullptr && spPr->child("noFill") != nullptr) fill->setPattern(0);
}
