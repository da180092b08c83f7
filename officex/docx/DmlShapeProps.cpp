/*
 * Turns parsed DrawingML shape markup into plain property records, and those records into a
 * KrShape or paragraph settings. Reading and building are separate steps: DmlReadShapeProps fills
 * a DmlShapeProps without touching a shape, and DmlMakeShape later creates the shape from it. The
 * reader works in layers, taking the transform and geometry first, then the theme entries the
 * style references name, then the shape's own values, so a later layer overwrites only what it
 * states. The colour, fill, line and 3-D readers follow the same habit and leave their output
 * alone where the markup is silent. Custom outlines pass through a guide evaluator and a path
 * builder, which scale them into one fixed square coordinate space.
 */
#include "officex/docx/DmlShapeProps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "common/context/KrHeap.h"
#include "graphics/painter/KrPen.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrPresetGeometry.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeRecords.h"
#include "kwp/model/text/KwpParaProps.h"
#include "officex/docx/DmlColor.h"
#include "officex/docx/DmlEffects.h"
#include "officex/docx/DmlTheme.h"
#include "officex/docx/DocxDrawing.h"
#include "platform/BTrace.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kSpace = 21600;  // the custom outline's coordinate space

// A captured node as the element record the colour reader takes.
class NodeElement {
 public:
  // Lays the attributes out flat as name, value, name, value, closed by a null pointer. The record
  // only borrows the node's strings, so the node must outlive it. The array's address is taken
  // after the last push_back because growth can move the array.
  explicit NodeElement(const DocxNode& node) {
    for (const auto& a : node.attributes) {
      m_attrs.push_back(a.first.c_str());
      m_attrs.push_back(a.second.c_str());
    }
    m_attrs.push_back(nullptr);
    m_info.name = node.name.c_str();
    m_info.attributes = m_attrs.data();
    m_info.text = nullptr;
    m_info.textLength = 0;
  }
  const XmlElementInfo* info() const { return &m_info; }

 private:
  std::vector<const char*> m_attrs;
  XmlElementInfo m_info{};
};

// Compares in 64 bits before narrowing, so an oversized file value ends at a bound instead of
// wrapping. Both bounds must themselves fit in int32_t.
int32_t clampInt(int64_t v, int64_t lo, int64_t hi) {
  return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v);
}

// Gives the part after the first colon, "srgbClr" for "a:srgbClr", or the whole name without one.
// The result points into the argument, so it must not be kept longer than that string.
const char* localName(const std::string& qualified) {
  const size_t colon = qualified.find(':');
  return colon == std::string::npos ? qualified.c_str() : qualified.c_str() + colon + 1;
}

// Takes the name without its prefix; the comparison is case-sensitive.
bool isColourName(const char* local) {
  static const char* const kNames[] = {"srgbClr", "schemeClr", "sysClr", "prstClr", "hslClr",
                                       "scrgbClr"};
  for (const char* n : kNames) {
    if (std::strcmp(local, n) == 0) return true;
  }
  return false;
}

// The number of readable stops decides the kind of fill: none gives no fill, one gives a solid
// fill, and two or more give a gradient. The caller has already reset `out`.
void readGradient(const DocxDrawingNode* grad, const DmlTheme* theme, DmlFill* out) {
  const DocxDrawingNode* list = grad->child("a:gsLst");
  std::vector<DmlFill::Stop> stops;
  int32_t firstAlpha = 255;
  if (list != nullptr) {
    for (const auto& gs : list->children) {
      uint32_t c = 0;
      int32_t alpha = 255;
      if (!gs->node.is("a:gs") || !DmlReadColour(gs.get(), theme, &c, &alpha)) continue;
      // The fill holds a single alpha, taken from the first readable stop in document order,
      // before the sort by position.
      if (stops.empty()) firstAlpha = alpha;
      // The position becomes a whole percent: 50000 / 1000 = 50. The clamp to 0..100 also lets
      // DmlMakeShape narrow it to a byte.
      stops.push_back(DmlFill::Stop{clampInt(gs->attrPercent("pos", 0) / 1000, 0, 100), c});
    }
  }
  out->alpha = firstAlpha;
  if (stops.empty()) {
    out->kind = DmlFill::kNone;
    return;
  }
  if (stops.size() == 1) {
    out->kind = DmlFill::kSolid;
    out->colour = stops.front().colour;
    return;
  }
  out->kind = DmlFill::kGradient;
  // The stops in the order of their positions.
  std::stable_sort(stops.begin(), stops.end(),
                   [](const DmlFill::Stop& a, const DmlFill::Stop& b) { return a.position < b.position; });
  // Taken after the sort, so the fill's main colour is that of the lowest position, whichever stop
  // was written first. The stable sort keeps stops at equal positions in written order, which
  // preserves a hard colour edge.
  out->stops = stops;
  out->colour = stops.front().colour;
  out->angle = 90;  // without a:lin: top to bottom
  if (const DocxDrawingNode* lin = grad->child("a:lin")) {
    // 60000ths of a degree become whole degrees: 2700000 gives 45. Any fraction is dropped.
    out->angle = static_cast<int32_t>((lin->attrInt("ang", 0) / 60000) % 360);
  }
  if (const DocxDrawingNode* path = grad->child("a:path")) {
    const char* kind = path->attr("path");
    // An a:path without a usable kind counts as "shape". The linear angle stays set beside it;
    // DmlMakeShape applies the path after the angle.
    out->path = kind != nullptr && *kind != '\0' ? kind : "shape";
    out->hasFillToRect = KrFillFormat::readFillToRect(path->child("a:fillToRect"), out->fillToRect) != nullptr;
  }
}

// --- custom geometry ------------------------------------------------------

class GuideSet {
 public:
  // The width and height are the base of the built-in names. Guides must be defined in document
  // order, because each formula is evaluated at once and sees only the names defined before it.
  GuideSet(double w, double h) : m_w(w), m_h(h) {}

  // Tries a literal number, then a defined guide, then a built-in name; a null, empty or unknown
  // token gives 0. The whole token must parse as a number, otherwise "3cd4" would be read as 3
  // instead of as the built-in angle.
  double operand(const char* token) const {
    if (token == nullptr || *token == '\0') return 0;
    char* end = nullptr;
    const double v = std::strtod(token, &end);
    if (end != token && *end == '\0') return v;
    auto it = m_values.find(token);
    if (it != m_values.end()) return it->second;
    return builtin(token);
  }

  // Evaluates "op a b c" and keeps it under `name`.
  void define(const char* name, const char* formula) {
    if (name == nullptr || formula == nullptr) return;
    // Once the limit is reached further definitions are dropped, even of a name already held,
    // which bounds the work a file can ask for.
    if (static_cast<int32_t>(m_values.size()) >= DmlShapeProps::kMaxGuides) return;
    char op[8] = {};
    char a[64] = {}, b[64] = {}, c[64] = {};
    // The field widths are one less than the buffers, leaving room for the terminator. Operands
    // the formula leaves out stay empty and evaluate to 0, so "val 50000" has x = 50000 and y = z
    // = 0.
    const int n = std::sscanf(formula, "%7s %63s %63s %63s", op, a, b, c);
    if (n < 1) return;
    const double x = operand(a), y = operand(b), z = operand(c);
    double v = 0;
    // Angles are in 60000ths of a degree, so 180 degrees is 10800000 and 5400000 * toRad is pi /
    // 2.
    const double toRad = kPi / 10800000.0;
    if (std::strcmp(op, "*/") == 0) {
      v = z != 0 ? x * y / z : 0;
    } else if (std::strcmp(op, "+-") == 0) {
      v = x + y - z;
    } else if (std::strcmp(op, "+/") == 0) {
      v = z != 0 ? (x + y) / z : 0;
    } else if (std::strcmp(op, "?:") == 0) {
      // Only a value above zero picks the second operand; zero and negative values pick the third.
      v = x > 0 ? y : z;
    } else if (std::strcmp(op, "abs") == 0) {
      v = std::fabs(x);
    } else if (std::strcmp(op, "at2") == 0) {
      // The x part comes first in the formula, hence the swapped arguments. "at2 1 1" is 45
      // degrees and gives 2700000 after the conversion back.
      v = std::atan2(y, x) / toRad;
    } else if (std::strcmp(op, "cat2") == 0) {
      // Scales x by the cosine of the direction (y, z): "cat2 10 3 4" gives 10 * 3/5 = 6, and the
      // matching "sat2" gives 8.
      v = x * std::cos(std::atan2(z, y));
    } else if (std::strcmp(op, "cos") == 0) {
      v = x * std::cos(y * toRad);
    } else if (std::strcmp(op, "max") == 0) {
      v = x > y ? x : y;
    } else if (std::strcmp(op, "min") == 0) {
      v = x < y ? x : y;
    } else if (std::strcmp(op, "mod") == 0) {
      // This is the length of a three-part vector, not a remainder: "mod 3 4 0" gives 5.
      v = std::sqrt(x * x + y * y + z * z);
    } else if (std::strcmp(op, "pin") == 0) {
      // The operands are lower bound, value, upper bound: "pin 0 70000 50000" gives 50000. The
      // lower bound is tested first.
      v = y < x ? x : y > z ? z : y;
    } else if (std::strcmp(op, "sat2") == 0) {
      v = x * std::sin(std::atan2(z, y));
    } else if (std::strcmp(op, "sin") == 0) {
      v = x * std::sin(y * toRad);
    } else if (std::strcmp(op, "sqrt") == 0) {
      v = x > 0 ? std::sqrt(x) : 0;
    } else if (std::strcmp(op, "tan") == 0) {
      v = x * std::tan(y * toRad);
    } else if (std::strcmp(op, "val") == 0) {
      v = x;
    }
    // Overflow or an undefined result becomes 0 here, so it can't spread through later guides into
    // the outline.
    if (!std::isfinite(v)) v = 0;
    m_values[name] = v;
  }

  // A guide's value by name (the geometry's, else the built-in ones).
  static bool lookup(const void* set, const char* name, double* value) {
    // Callback for ShapeCustomTextRect, so `set` must point to a GuideSet. An unknown name still
    // succeeds, with the value 0 that builtin() gives.
    const GuideSet* g = static_cast<const GuideSet*>(set);
    auto it = g->m_values.find(name);
    *value = it != g->m_values.end() ? it->second : g->builtin(name);
    return true;
  }

 private:
  // Reached only when the geometry has no guide of that name, so a file's own guide hides a
  // built-in one. Lengths derive from the width and height; the "cd" names are fixed angles, for
  // example cd4 = 5400000 for 90 degrees.
  double builtin(const char* t) const {
    const double w = m_w, h = m_h;
    const double ss = w < h ? w : h, ls = w > h ? w : h;
    struct Named {
      const char* name;
      double value;
    };
    const Named table[] = {
        {"w", w},          {"h", h},          {"l", 0},          {"t", 0},
        {"r", w},          {"b", h},          {"hc", w / 2},     {"vc", h / 2},
        {"ss", ss},        {"ls", ls},        {"wd2", w / 2},    {"wd3", w / 3},
        {"wd4", w / 4},    {"wd5", w / 5},    {"wd6", w / 6},    {"wd8", w / 8},
        {"wd10", w / 10},  {"wd12", w / 12},  {"wd32", w / 32},  {"hd2", h / 2},
        {"hd3", h / 3},    {"hd4", h / 4},    {"hd5", h / 5},    {"hd6", h / 6},
        {"hd8", h / 8},    {"hd10", h / 10},  {"hd12", h / 12},  {"hd32", h / 32},
        {"ssd2", ss / 2},  {"ssd4", ss / 4},  {"ssd6", ss / 6},  {"ssd8", ss / 8},
        {"ssd16", ss / 16}, {"ssd32", ss / 32}, {"cd2", 10800000}, {"cd4", 5400000},
        {"cd8", 2700000},  {"3cd4", 16200000}, {"3cd8", 8100000}, {"5cd8", 13500000},
        {"7cd8", 18900000},
    };
    for (const Named& n : table) {
      if (std::strcmp(n.name, t) == 0) return n.value;
    }
    return 0;
  }

  double m_w, m_h;
  // Holds results, not formulas: defining a name again replaces its value but leaves guides
  // already computed from the old one as they were.
  std::map<std::string, double> m_values;
};

// Writes two lists that must stay in step: the segments say what to do, and the vertices are used
// up in the same order, one for a move, one for a line and three for a curve. Callers pass points
// in shape units; the builder tracks the current point and the figure's start in those units and
// scales only what it stores.
class PathBuilder {
 public:
  PathBuilder(DmlGeometry* out, double width, double height) : m_out(out), m_w(width), m_h(height) {}

  // Tested before a drawing step, not before each vertex, so the last curve can pass the limit by
  // two vertices, or by three when it also needs an implied move.
  bool full() const { return m_out->vertices.size() >= static_cast<size_t>(DmlShapeProps::kMaxPathPoints); }

  void command(uint16_t code) {
    // Neighbouring lines or curves share one record with a repeat count, so three lines in a row
    // give one record with count 3. The count is 16 bits wide, and a full record makes the next
    // step start a new one. Other commands get a record each.
    if (!m_out->segments.empty() && m_out->segments.back().command == code &&
        (code == kSegLineTo || code == kSegCurveTo) && m_out->segments.back().count < 0xFFFF) {
      ++m_out->segments.back().count;
      return;
    }
    m_out->segments.push_back(GeometrySegment{code, 1, 0});
  }

  void vertex(double x, double y) {
    GeometryVertex v{};
    v.x.kind = 0;
    v.y.kind = 0;
    // Points may lie left of or above the shape. The cast keeps the bits of the negative
    // coordinate in the unsigned field.
    v.x.value = static_cast<uint32_t>(toSpace(x, m_w));
    v.y.value = static_cast<uint32_t>(toSpace(y, m_h));
    m_out->vertices.push_back(v);
  }

  void moveTo(double x, double y) {
    if (full()) return;
    command(kSegMoveTo);
    vertex(x, y);
    m_x = x;
    m_y = y;
    // Remembered because close() returns the current point to here.
    m_startX = x;
    m_startY = y;
    m_open = true;
  }
  void lineTo(double x, double y) {
    if (full()) return;
    // After endFigure(), or at the very start, drawing goes on from the last point, so a move to
    // it is added first. Without it the figure would have no starting vertex.
    if (!m_open) moveTo(m_x, m_y);
    command(kSegLineTo);
    vertex(x, y);
    m_x = x;
    m_y = y;
  }
  void cubicTo(double x1, double y1, double x2, double y2, double x, double y) {
    if (full()) return;
    if (!m_open) moveTo(m_x, m_y);
    // One command for three vertices: both control points, then the end point. Changing their
    // number or order would shift the vertices of every later segment.
    command(kSegCurveTo);
    vertex(x1, y1);
    vertex(x2, y2);
    vertex(x, y);
    m_x = x;
    m_y = y;
  }
  void quadTo(double x1, double y1, double x, double y) {
    // Raises a quadratic curve to a cubic by placing both controls two thirds of the way towards
    // the single one. From (0,0) over (3,3) to (6,0) the controls become (2,2) and (4,2).
    cubicTo(m_x + 2.0 / 3.0 * (x1 - m_x), m_y + 2.0 / 3.0 * (y1 - m_y), x + 2.0 / 3.0 * (x1 - x),
            y + 2.0 / 3.0 * (y1 - y), x, y);
  }
  // An elliptic arc from the current point: radii, start and sweep angles
  // in 60,000ths of a degree, as the eye sees them on the ellipse.
  void arcTo(double wR, double hR, double start, double sweep) {
    // A flat arc draws nothing and leaves the current point where it is.
    if (wR <= 0 || hR <= 0) return;
    const double a0 = parametric(start * kPi / 10800000.0, wR, hR);
    double a1 = parametric((start + sweep) * kPi / 10800000.0, wR, hR);
    double swing = sweep * kPi / 10800000.0;
    // A sweep beyond one turn would only retrace the ellipse, so it's cut to a full turn in its
    // own direction.
    if (swing > 2 * kPi) swing = 2 * kPi;
    if (swing < -2 * kPi) swing = -2 * kPi;
    // The parametric sweep keeps the direction and the whole turns.
    double d = a1 - a0;
    // The angles come from atan2 and have lost whole turns, so the difference can point the wrong
    // way. Start 0 with a sweep of 270 degrees gives an end angle of -90; adding one turn restores
    // 270.
    if (swing >= 0) {
      while (d < 0) d += 2 * kPi;
      // On a full turn both ends coincide and the difference is about 0, which would draw nothing,
      // so the turn is set outright.
      if (swing >= 2 * kPi - 1e-9) d = 2 * kPi;
    } else {
      while (d > 0) d -= 2 * kPi;
      if (swing <= -2 * kPi + 1e-9) d = -2 * kPi;
    }
    // The current point lies on the ellipse at angle a0, so the centre is found by stepping back
    // from it.
    const double cx = m_x - wR * std::cos(a0), cy = m_y - hR * std::sin(a0);
    // Each piece covers at most a quarter turn, so 270 degrees takes three. The small subtraction
    // stops rounding noise from splitting an exact quarter in two. A zero sweep gives no pieces.
    const int pieces = static_cast<int>(std::ceil(std::fabs(d) / (kPi / 2) - 1e-9));
    if (pieces <= 0) return;
    const double step = d / pieces;
    // Handle length, relative to the radius, for a cubic that follows an arc of this step; about
    // 0.5523 for a quarter turn. A backward step makes it negative, so the same formulas below
    // serve both directions.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    double t = a0;
    for (int i = 0; i < pieces; ++i) {
      const double t2 = t + step;
      const double c0 = std::cos(t), s0 = std::sin(t), c1 = std::cos(t2), s1 = std::sin(t2);
      cubicTo(cx + wR * (c0 - k * s0), cy + hR * (s0 + k * c0), cx + wR * (c1 + k * s1),
              cy + hR * (s1 - k * c1), cx + wR * c1, cy + hR * s1);
      t = t2;
    }
    (void)a1;
  }
  void close() {
    if (!m_open) return;
    // The current point returns to the figure's start, but the figure remains open until
    // endFigure(), so several subpaths can share one a:path.
    command(kSegClose);
    m_x = m_startX;
    m_y = m_startY;
  }
  void endFigure() {
    // Writes no end marker at the very start or straight after another one, so an empty path
    // leaves no extra marker behind.
    if (!m_out->segments.empty() && m_out->segments.back().command != kSegEnd) {
      command(kSegEnd);
    }
    m_open = false;
  }

 private:
  // Converts the angle seen from the centre into the ellipse's own parameter. With radii 2 and 1,
  // a visual 45 degrees becomes atan2(2, 1), about 63.4 degrees, whose point has equal x and y. On
  // a circle both angles agree.
  static double parametric(double visual, double wR, double hR) {
    return std::atan2(wR * std::sin(visual), hR * std::cos(visual));
  }
  // Maps the extent onto kSpace, so half the width becomes 10800. The limit of 1e8 either way is
  // applied before rounding so the result fits in int32_t; a zero extent or a non-finite value
  // gives 0.
  static int32_t toSpace(double v, double extent) {
    const double s = extent > 0 ? v / extent * kSpace : 0;
    if (!std::isfinite(s)) return 0;
    return static_cast<int32_t>(std::lround(s < -1e8 ? -1e8 : s > 1e8 ? 1e8 : s));
  }

  DmlGeometry* m_out;
  double m_w, m_h;
  double m_x = 0, m_y = 0, m_startX = 0, m_startY = 0;
  // True between a moveTo and endFigure; while it is false a line or curve must add its own move.
  bool m_open = false;
};

// The colour of the first colour child of `holder` as written: the 3-D
// body's extrusion and contour colours leave the element's transforms out.
bool plainColour(const DocxDrawingNode* holder, const DmlTheme* theme, uint32_t* out) {
  if (holder == nullptr) return false;
  for (const auto& c : holder->children) {
    if (!isColourName(localName(c->node.name))) continue;
    DmlColor dml;
    NodeElement element(c->node);
    // The first colour child decides. If it can't be read the search ends, without trying a later
    // sibling.
    if (!dml.readColour(element.info())) return false;
    return dml.resolve(theme, out);
  }
  return false;
}

}  // namespace

// Applies the child transforms in document order, since each one works on the result of those
// before it. Alpha is kept apart from the colour: `alpha` may be null, and it is written only when
// an alpha child exists, so callers set it to 255 beforehand.
bool DmlReadColourElement(const DocxDrawingNode& c, const DmlTheme* theme, uint32_t* out,
                          int32_t* alpha) {
  if (!isColourName(localName(c.node.name))) return false;
  DmlColor dml;
  NodeElement element(c.node);
  if (!dml.readColour(element.info())) return false;
  for (const auto& t : c.children) {
    if (std::strcmp(localName(t->node.name), "alpha") == 0) {
      // Scales 0..100000 to a byte, rounding down: 50000 gives 127.
      if (alpha != nullptr) *alpha = clampInt(t->attrPercent("val", 100000) * 255 / 100000, 0, 255);
      continue;
    }
    NodeElement te(t->node);
    dml.readTransform(te.info());
  }
  return dml.resolve(theme, out);
}

// Finds the first child with a colour name and lets it decide alone; other children are passed
// over. A null holder simply has no colour.
bool DmlReadColour(const DocxDrawingNode* holder, const DmlTheme* theme, uint32_t* out,
                   int32_t* alpha) {
  if (holder == nullptr) return false;
  for (const auto& c : holder->children) {
    if (!isColourName(localName(c->node.name))) continue;
    return DmlReadColourElement(*c, theme, out, alpha);
  }
  return false;
}

// True means the element is a fill, even one that turns out unusable and becomes kNone; false
// leaves `out` untouched. Each recognised kind resets `out` first, so no stops, picture or pattern
// from an earlier layer remain.
bool DmlReadFillElement(const DocxDrawingNode& element, const DmlTheme* theme, DmlFill* out) {
  const DocxDrawingNode* c = &element;
  const char* name = localName(c->node.name);
  if (std::strcmp(name, "noFill") == 0) {
    *out = DmlFill();
    out->kind = DmlFill::kNone;
    return true;
  }
  if (std::strcmp(name, "solidFill") == 0) {
    *out = DmlFill();
    int32_t alpha = 255;
    // A solid fill whose colour can't be read counts as no fill, not as black.
    if (DmlReadColour(c, theme, &out->colour, &alpha)) {
      out->kind = DmlFill::kSolid;
      out->alpha = alpha;
    } else {
      out->kind = DmlFill::kNone;
    }
    return true;
  }
  if (std::strcmp(name, "gradFill") == 0) {
    *out = DmlFill();
    readGradient(c, theme, out);
    return true;
  }
  if (std::strcmp(name, "blipFill") == 0) {
    *out = DmlFill();
    const DocxDrawingNode* blip = c->child("a:blip");
    const char* id = blip != nullptr ? blip->attr("r:embed") : nullptr;
    // Only the relationship id is kept here, and without an embedded picture there is no fill.
    out->kind = id != nullptr ? DmlFill::kPicture : DmlFill::kNone;
    if (id != nullptr) out->pictureId = id;
    return true;
  }
  if (std::strcmp(name, "pattFill") == 0) {
    // Black on white unless the colours say; an unknown pattern shows as
    // its foreground colour.
    *out = DmlFill();
    out->colour = 0;
    int32_t alpha = 255;
    // The results are ignored on purpose, as a pattern may leave out either colour. Only the
    // foreground's alpha is asked for, and it stands for the whole fill.
    DmlReadColour(c->child("a:fgClr"), theme, &out->colour, &alpha);
    DmlReadColour(c->child("a:bgClr"), theme, &out->backColour);
    out->alpha = alpha;
    out->pattern = KrHatchPatternFromPreset(c->attr("prst"));
    out->kind = out->pattern > 0 ? DmlFill::kPattern : DmlFill::kSolid;
    return true;
  }
  return false;
}

// The kind is the one-based place in the list, so "stealth" is 3 and the order of the names must
// stay as it is. Null and unknown types give 0, no arrowhead.
int32_t DmlLineEndKind(const char* type) {
  static const char* const kKinds[] = {"triangle", "arrow", "stealth", "diamond", "oval"};
  if (type == nullptr) return 0;
  for (int32_t i = 0; i < 5; ++i) {
    if (std::strcmp(type, kKinds[i]) == 0) return i + 1;
  }
  return 0;
}

// Packs the two classes into 1..9 as width * 3 + length + 1. Both absent means medium by medium, 1
// * 3 + 1 + 1 = 5; "lg" wide and "sm" long gives 7.
int32_t DmlLineEndSize(const char* width, const char* length) {
  // Classes 0 small, 1 medium, 2 large.
  auto sizeClass = [](const char* v) {
    if (v != nullptr && std::strcmp(v, "sm") == 0) return 0;
    if (v != nullptr && std::strcmp(v, "lg") == 0) return 2;
    return 1;
  };
  return sizeClass(width) * 3 + sizeClass(length) + 1;
}

// Reduces a gradient to a style and variant pair. With path 0 only the angle counts; with paths 1
// and 2 only `fillToRect` does, and it isn't read for any other path.
void DmlGradientStyleOf(int32_t path, int32_t angle, const int32_t fillToRect[4], int32_t* style,
                        int32_t* variant) {
  auto set = [&](int32_t s, int32_t v) {
    *style = s;
    *variant = v;
  };
  if (path == 0) {
    const int32_t a = angle;
    // Exactly 0 has a result of its own and must be tested before the band below 25, which would
    // take it in.
    if (a == 0) return set(1, 1);
    if (a < 25 || (a >= 160 && a <= 204) || a >= 340) return set(2, 3);
    if ((a >= 25 && a <= 69) || (a >= 205 && a <= 249)) return set(3, 3);
    if ((a >= 70 && a <= 114) || (a >= 250 && a <= 294)) return set(1, 4);
    // What remains is 115..159 and 295..339. Like the other bands, these lie half a turn apart:
    // 135 and 315 both give (4, 3).
    return set(4, 3);
  }
  if (path == 1 || path == 2) {
    // From the centre, or from one corner.
    const int32_t l = fillToRect[0], t = fillToRect[1], r = fillToRect[2], b = fillToRect[3];
    auto is = [&](int32_t L, int32_t T, int32_t R, int32_t B) { return l == L && t == T && r == R && b == B; };
    // The four insets meet in a single point: 50 on each side is the centre, and 100 on two
    // adjoining sides is the opposite corner. Any other rectangle gets the general pair (1, 1).
    if (is(50, 50, 50, 50)) return set(6, 1);
    if (is(0, 100, 100, 0)) return set(4, 1);
    if (is(0, 0, 100, 100)) return set(3, 1);
    if (is(100, 100, 0, 0)) return set(3, 2);
    if (is(100, 0, 0, 100)) return set(4, 2);
    return set(1, 1);
  }
  if (path == 3) return set(6, 1);
  set(1, 1);
}

// The first child that is a fill wins, and others such as a:ln are passed over. On false `out` is
// unchanged, which is how a style's fill survives a shape that names none.
bool DmlReadFill(const DocxDrawingNode* holder, const DmlTheme* theme, DmlFill* out) {
  if (holder == nullptr) return false;
  for (const auto& c : holder->children) {
    if (DmlReadFillElement(*c, theme, out)) return true;
  }
  return false;
}

// Picks the pen style from 2 to 14 whose pattern is nearest to the given dash and gap pairs. A
// list of 300000 and 100000 becomes 3 on, 1 off, which the pen's style 4 matches at no cost.
int32_t DmlCustomDashStyle(const std::vector<std::pair<int64_t, int64_t>>& entries) {
  // In line widths; lengths are thousandths of a percent of the width.
  std::vector<double> want;
  bool gaps = false;
  for (const auto& e : entries) {
    // 100000 is one line width. The clamp drops negative lengths and caps the rest at 1000 widths.
    const double d = static_cast<double>(std::clamp<int64_t>(e.first, 0, 100000000)) / 100000.0;
    const double sp = static_cast<double>(std::clamp<int64_t>(e.second, 0, 100000000)) / 100000.0;
    want.push_back(d);
    want.push_back(sp);
    gaps = gaps || sp > 0;
  }
  // Without a single gap, or with no entries at all, the line is solid, style 1.
  if (!gaps) return 1;
  // The pen's own patterns at width 1 with flat caps are in line widths.
  KrPen pen;
  int32_t best = 1;
  double bestCost = 0;
  for (int32_t style = 2; style <= 14; ++style) {
    pen.setPen(static_cast<uint32_t>(style), 1, 0);
    int32_t pairs = 0;
    double* pattern = pen.dashPattern(&pairs, false);
    if (pattern == nullptr) continue;
    const size_t n = static_cast<size_t>(pairs) * 2;
    const size_t common = std::min(n, want.size());
    // A dash more or fewer weighs as much as four widths of difference.
    double cost = 2.0 * static_cast<double>(std::max(n, want.size()) - common);
    for (size_t i = 0; i < common; ++i) cost += std::fabs(pattern[i] - want[i]);
    // The pattern belongs to this loop and must be freed on each round that got one.
    KrFree(pattern);
    // Candidates start at 2, so best == 1 means none has been taken yet. The strict comparison
    // keeps the lower style on a tie.
    if (best == 1 || cost < bestCost) {
      best = style;
      bestCost = cost;
    }
  }
  return best;
}

// Lays the element over what `out` already holds: an attribute or child that is absent leaves the
// earlier value. DmlReadShapeProps relies on this by reading the theme's line first and the
// shape's a:ln second.
void DmlReadLine(const DocxDrawingNode* ln, const DmlTheme* theme, DmlLine* out) {
  if (ln == nullptr) return;
  out->given = true;
  const int64_t width = ln->attrInt("w", -1);
  // Accepts up to 22 inches (22 * 914400 = 20116800). A missing or out-of-range width keeps the
  // earlier one.
  if (width >= 0 && width <= 20116800) out->width = width;
  DmlFill fill;
  // Without a fill child the visibility stays as it was, while an explicit a:noFill switches an
  // inherited line off.
  if (DmlReadFill(ln, theme, &fill)) {
    // A gradient or patterned line is drawn in its first colour.
    out->visible = fill.kind == DmlFill::kSolid || fill.kind == DmlFill::kGradient ||
                   fill.kind == DmlFill::kPattern;
    if (out->visible) {
      out->colour = fill.colour;
      out->alpha = fill.alpha;
    }
  }
  if (const char* cmpd = ln->attr("cmpd")) {
    static const struct {
      const char* name;
      int32_t kind;
    } kCompounds[] = {{"dbl", 2}, {"thickThin", 3}, {"thinThick", 4}, {"tri", 5}};
    // Starts from the single line, so "sng" or an unknown name also cancels a compound kind taken
    // from the theme.
    out->compound = 1;
    for (const auto& k : kCompounds) {
      if (std::strcmp(cmpd, k.name) == 0) out->compound = k.kind;
    }
  }
  if (const char* cap = ln->attr("cap")) {
    out->cap = std::strcmp(cap, "rnd") == 0 ? 2 : std::strcmp(cap, "sq") == 0 ? 1 : 0;
  }
  if (const DocxDrawingNode* dash = ln->child("a:prstDash")) {
    static const struct {
      const char* name;
      int32_t style;
    } kDashes[] = {{"solid", 1},         {"sysDot", 2},       {"dot", 3},       {"dash", 5},
                   {"sysDash", 4},       {"dashDot", 6},      {"sysDashDot", 6}, {"lgDash", 8},
                   {"lgDashDot", 9},     {"lgDashDotDot", 10}, {"sysDashDotDot", 11}};
    // Without a value the line is solid; a value not in the table is a dash.
    // The short system dash is three widths on, one off (the pen's 4), not
    // the plain dash's four on, three off.
    const char* v = dash->attr("val");
    out->dash = v != nullptr ? 5 : 1;
    for (const auto& d : kDashes) {
      if (v != nullptr && std::strcmp(v, d.name) == 0) out->dash = d.style;
    }
  }
  // A custom dash list counts only when no preset dash is given.
  if (ln->child("a:prstDash") == nullptr) {
    if (const DocxDrawingNode* cust = ln->child("a:custDash")) {
      std::vector<std::pair<int64_t, int64_t>> entries;
      for (const auto& ds : cust->children) {
        if (!ds->node.is("a:ds")) continue;
        // Bounds the list; entries past the limit are ignored and the match is made on those
        // already read.
        if (entries.size() >= kMaxCustomDashes) break;
        entries.emplace_back(ds->attrInt("d", 0), ds->attrInt("sp", 0));
      }
      out->dash = DmlCustomDashStyle(entries);
    }
  }
  // Kind and size are replaced together, so an end element with type "none" or no type removes an
  // arrowhead the theme set.
  if (const DocxDrawingNode* head = ln->child("a:headEnd")) {
    out->headEnd = DmlLineEndKind(head->attr("type"));
    out->headSize = DmlLineEndSize(head->attr("w"), head->attr("len"));
  }
  if (const DocxDrawingNode* tail = ln->child("a:tailEnd")) {
    out->tailEnd = DmlLineEndKind(tail->attr("type"));
    out->tailSize = DmlLineEndSize(tail->attr("w"), tail->attr("len"));
  }
}

// Evaluates the guides, then the text rectangle, then the paths, since the later parts refer to
// guide names. Returns false when no vertex came out; the text rectangle and box may be filled
// even then.
bool DmlBuildCustomGeometry(const DocxDrawingNode& custGeom, double width, double height,
                            DmlGeometry* out) {
  out->vertices.clear();
  out->segments.clear();
  // A missing size counts as 1, which keeps the extents that points are divided by above zero.
  const double w = width > 0 ? width : 1, h = height > 0 ? height : 1;
  GuideSet guides(w, h);
  // Adjust values come before the other guides because those formulas use them by name.
  for (const char* list : {"a:avLst", "a:gdLst"}) {
    const DocxDrawingNode* l = custGeom.child(list);
    if (l == nullptr) continue;
    for (const auto& gd : l->children) {
      if (gd->node.is("a:gd")) guides.define(gd->attr("name"), gd->attr("fmla"));
    }
  }
  out->hasTextRect = false;
  out->boxW = w;
  out->boxH = h;
  if (const DocxDrawingNode* rect = custGeom.child("a:rect")) {
    const char* values[4] = {rect->attr("l"), rect->attr("t"), rect->attr("r"), rect->attr("b")};
    out->hasTextRect = ShapeCustomTextRect(values, w, h, &GuideSet::lookup, &guides, out->textRect);
  }
  const DocxDrawingNode* paths = custGeom.child("a:pathLst");
  if (paths == nullptr) return false;
  PathBuilder builder(out, w, h);
  for (const auto& path : paths->children) {
    if (!path->node.is("a:path")) continue;
    const double pw = static_cast<double>(path->attrInt("w", 0));
    const double ph = static_cast<double>(path->attrInt("h", 0));
    // A path may have a coordinate size of its own. With w = 100 on a shape 914400 wide sx is
    // 9144, so x = 50 lands on 457200. Without it the points are already in shape units.
    const double sx = pw > 0 ? w / pw : 1, sy = ph > 0 ? h / ph : 1;
    const char* fill = path->attr("fill");
    const char* stroke = path->attr("stroke");
    // This marker and the no-fill one below use no vertices; they go in ahead of the path's own
    // drawing commands.
    if (stroke != nullptr && (std::strcmp(stroke, "0") == 0 || std::strcmp(stroke, "false") == 0)) {
      builder.command(kSegNoLine);
    }
    if (fill != nullptr && std::strcmp(fill, "none") == 0) builder.command(kSegNoFill);
    auto pt = [&](const DocxDrawingNode* p, int32_t i, double* x, double* y) {
      int32_t k = 0;
      for (const auto& c : p->children) {
        // Counts only a:pt children, so anything between them doesn't shift the index. With too
        // few points it returns false, and the caller skips the whole command.
        if (!c->node.is("a:pt")) continue;
        if (k++ == i) {
          *x = guides.operand(c->attr("x")) * sx;
          *y = guides.operand(c->attr("y")) * sy;
          return true;
        }
      }
      return false;
    };
    for (const auto& cmd : path->children) {
      // Ends only the reading of this path's commands; endFigure() below still closes the outline
      // properly.
      if (builder.full()) break;
      const char* name = localName(cmd->node.name);
      double x = 0, y = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      if (std::strcmp(name, "moveTo") == 0) {
        if (pt(cmd.get(), 0, &x, &y)) builder.moveTo(x, y);
      } else if (std::strcmp(name, "lnTo") == 0) {
        if (pt(cmd.get(), 0, &x, &y)) builder.lineTo(x, y);
      } else if (std::strcmp(name, "cubicBezTo") == 0) {
        if (pt(cmd.get(), 0, &x1, &y1) && pt(cmd.get(), 1, &x2, &y2) && pt(cmd.get(), 2, &x, &y)) {
          builder.cubicTo(x1, y1, x2, y2, x, y);
        }
      } else if (std::strcmp(name, "quadBezTo") == 0) {
        if (pt(cmd.get(), 0, &x1, &y1) && pt(cmd.get(), 1, &x, &y)) builder.quadTo(x1, y1, x, y);
      } else if (std::strcmp(name, "arcTo") == 0) {
        // The radii are lengths and take the path's scale; the angles are passed on as they are.
        builder.arcTo(guides.operand(cmd->attr("wR")) * sx, guides.operand(cmd->attr("hR")) * sy,
                      guides.operand(cmd->attr("stAng")), guides.operand(cmd->attr("swAng")));
      } else if (std::strcmp(name, "close") == 0) {
        builder.close();
      }
    }
    builder.endFigure();
  }
  // Only markers and ends: nothing to draw.
  return !out->vertices.empty();
}

// The transform must be read before the geometry, because a custom outline is evaluated for the
// shape's extents. Either pointer may be null, and `out` is reset first.
void DmlReadShapeProps(const DocxDrawingNode* spPr, const DocxDrawingNode* style,
                       const DmlTheme* theme, DmlShapeProps* out) {
  *out = DmlShapeProps();
  if (spPr != nullptr) {
    if (const DocxDrawingNode* xfrm = spPr->child("a:xfrm")) {
      out->hasTransform = true;
      if (const DocxDrawingNode* off = xfrm->child("a:off")) {
        out->offX = off->attrInt("x", 0);
        out->offY = off->attrInt("y", 0);
      }
      if (const DocxDrawingNode* ext = xfrm->child("a:ext")) {
        out->extX = ext->attrInt("cx", 0);
        out->extY = ext->attrInt("cy", 0);
        // A negative or huge extent is treated as no size at all, not clamped to the nearest
        // bound.
        if (out->extX < 0 || out->extX > 0x7FFFFFFFLL * 64) out->extX = 0;
        if (out->extY < 0 || out->extY > 0x7FFFFFFFLL * 64) out->extY = 0;
      }
      // Whole degrees brought into 0..359: -5400000 gives -90, then 270. The added 360 is needed
      // because % keeps the sign.
      out->rotation = static_cast<int32_t>(((xfrm->attrInt("rot", 0) / 60000) % 360 + 360) % 360);
      const char* fh = xfrm->attr("flipH");
      const char* fv = xfrm->attr("flipV");
      out->flipH = fh != nullptr && (std::strcmp(fh, "1") == 0 || std::strcmp(fh, "true") == 0);
      out->flipV = fv != nullptr && (std::strcmp(fv, "1") == 0 || std::strcmp(fv, "true") == 0);
    }
    if (const DocxDrawingNode* geom = spPr->child("a:prstGeom")) {
      const char* prst = geom->attr("prst");
      // A missing name means a rectangle, and an unknown one falls back to preset 1.
      const int32_t number = PresetNumberFromName(prst != nullptr ? prst : "rect");
      out->preset = number > 0 ? number : 1;
      if (const DocxDrawingNode* av = geom->child("a:avLst")) {
        for (const auto& gd : av->children) {
          if (gd->node.is("a:gd")) PresetTakeAdjustGuide(gd->attr("name"), gd->attr("fmla"), &out->adjust);
        }
      }
    } else if (const DocxDrawingNode* cust = spPr->child("a:custGeom")) {
      // Stays false when the outline has nothing to draw, so DmlMakeShape then uses the preset.
      out->custom = DmlBuildCustomGeometry(*cust, static_cast<double>(out->extX),
                                           static_cast<double>(out->extY), &out->geometry);
    }
  }
  // The style's references first (the theme's format scheme entries in the
  // reference's colour); the properties' own values go over them.
  if (style != nullptr) {
    // Index 1000 selects no style, like 0; from 1001 on a fill reference
    // takes the background fills and a line reference the line styles.
    auto referenceIndex = [](const DocxDrawingNode* ref) {
      const int64_t idx = ref->attrInt("idx", 0);
      return idx == 1000 ? 0 : idx;
    };
    if (const DocxDrawingNode* ref = style->child("a:fillRef")) {
      const int64_t idx = referenceIndex(ref);
      uint32_t c = 0;
      const bool coloured = DmlReadColour(ref, theme, &c);
      const DocxDrawingNode* entry = theme != nullptr ? theme->fillStyleFor(idx) : nullptr;
      bool done = false;
      if (entry != nullptr && idx > 0) {
        // While this object lives, the theme's placeholder colour is the reference's colour, so it
        // must stay in scope during the read below.
        const DmlTheme::Placeholder scope(theme, c);
        done = DmlReadFillElement(*entry, theme, &out->fill);
        // A theme's picture names a part of the theme, not of the shape:
        // the reference's colour stands for it.
        if (done && out->fill.kind == DmlFill::kPicture) done = false;
      }
      // A reference that names an entry which can't be used still shows its own colour as a solid
      // fill; index 0 or no colour gives no fill.
      if (!done && idx > 0 && coloured) {
        out->fill.kind = DmlFill::kSolid;
        out->fill.colour = c;
      } else if (!done) {
        out->fill.kind = DmlFill::kNone;
      }
    }
    if (const DocxDrawingNode* ref = style->child("a:lnRef")) {
      // The thousands only tell background entries apart, and lines have no such set: 1002 selects
      // line style 2.
      const int64_t idx = referenceIndex(ref) > 1000 ? referenceIndex(ref) % 1000 : referenceIndex(ref);
      uint32_t c = 0;
      const bool coloured = DmlReadColour(ref, theme, &c);
      out->line.given = true;
      const DocxDrawingNode* entry =
          theme != nullptr && idx > 0 ? theme->formatStyle(DmlTheme::kLineStyles, idx) : nullptr;
      if (entry != nullptr) {
        const DmlTheme::Placeholder scope(theme, c);
        // Set before the entry is read, so an entry without a fill of its own is drawn in the
        // reference's colour, while one with a fill overrides it.
        out->line.visible = coloured;
        out->line.colour = c;
        DmlReadLine(entry, theme, &out->line);
      } else if (idx > 0 && coloured) {
        out->line.visible = true;
        out->line.colour = c;
        out->line.width = idx == 1 ? 9525 : idx == 2 ? 25400 : 38100;
      }
    }
    if (const DocxDrawingNode* ref = style->child("a:effectRef")) {
      uint32_t c = 0;
      DmlReadColour(ref, theme, &c);
      DmlReadEffectStyle(theme, ref->attrInt("idx", 0), c, &out->effects);
    }
  }
  if (spPr != nullptr) {
    DmlReadFill(spPr, theme, &out->fill);
    DmlReadLine(spPr->child("a:ln"), theme, &out->line);
    // The shape's own effect list replaces the style's.
    const DocxDrawingNode* list = spPr->child("a:effectLst");
    if (list == nullptr) list = spPr->child("a:effectDag");
    if (list != nullptr) {
      // Reset before reading, so an empty effect list removes the effects the style gave.
      out->effects = DmlEffects();
      DmlReadEffects(list, theme, false, &out->effects);
    }
    DmlRead3D(spPr, theme, &out->threeD);
  }
}

// Picks the scene (camera and light) and the body (depth, contour and bevels) out of the holder's
// children, in whatever order they come. Lengths are held to 0..22 inches here because DmlApply3D
// narrows them to 32 bits without a check.
void DmlRead3D(const DocxDrawingNode* holder, const DmlTheme* theme, Dml3D* out) {
  if (holder == nullptr) return;
  auto length = [](const DocxDrawingNode* n, const char* name, int64_t fallback) {
    const int64_t v = n->attrInt(name, fallback);
    return v < 0 ? 0 : v > 20116800 ? 20116800 : v;  // at most 22 inches
  };
  auto degrees = [](const DocxDrawingNode* n, const char* name) {
    // Drops whole turns but keeps the sign and the fraction: 1230000 gives 20.5 degrees.
    const int64_t v = n->attrInt(name, 0) % 21600000;
    return static_cast<double>(v) / 60000.0;
  };
  for (const auto& c : holder->children) {
    const char* name = localName(c->node.name);
    if (std::strcmp(name, "scene3d") == 0) {
      out->scene = true;
      for (const auto& k : c->children) {
        const char* kn = localName(k->node.name);
        if (std::strcmp(kn, "camera") == 0) {
          out->camera = ShapeCameraFromName(k->attr("prst"));
          const int64_t fov = k->attrInt("fov", 0);
          // 2700000 gives 45 degrees. Zero, negative or missing values leave the field unset, so
          // the view keeps its own.
          if (fov > 0) out->fieldOfView = clampInt(fov / 60000, 1, 179);
          for (const auto& r : k->children) {
            if (std::strcmp(localName(r->node.name), "rot") != 0) continue;
            out->hasRotation = true;
            out->latitude = degrees(r.get(), "lat");
            out->longitude = degrees(r.get(), "lon");
            out->revolution = degrees(r.get(), "rev");
          }
        } else if (std::strcmp(kn, "lightRig") == 0) {
          out->lightRig = ShapeLightRigFromName(k->attr("rig"));
          static const char* const kDirections[] = {"b", "bl", "br", "l", "r", "t", "tl", "tr"};
          const char* dir = k->attr("dir");
          // The direction is the one-based place in the list above, 6 for "t"; a missing or
          // unknown one gives 0.
          out->lightDirection = 0;
          for (int32_t i = 0; dir != nullptr && i < 8; ++i) {
            if (std::strcmp(dir, kDirections[i]) == 0) out->lightDirection = i + 1;
          }
          for (const auto& r : k->children) {
            if (std::strcmp(localName(r->node.name), "rot") != 0) continue;
            out->hasLightRotation = true;
            out->lightLatitude = degrees(r.get(), "lat");
            out->lightLongitude = degrees(r.get(), "lon");
            out->lightRevolution = degrees(r.get(), "rev");
          }
        }
      }
    } else if (std::strcmp(name, "sp3d") == 0) {
      const DocxDrawingNode* sp = c.get();
      out->shape = true;
      out->depth = length(sp, "extrusionH", 0);
      // Unlike the other lengths the distance may be negative, so it's bounded on both sides.
      out->z = sp->attrInt("z", 0) < -20116800 ? -20116800 : std::min<int64_t>(sp->attrInt("z", 0), 20116800);
      out->contourWidth = length(sp, "contourW", 0);
      if (const char* m = sp->attr("prstMaterial")) {
        // Files spell "plastic" in lower case; the material list has it with a capital.
        out->material = ShapeMaterialFromName(std::strcmp(m, "plastic") == 0 ? "Plastic" : m);
      }
      for (const auto& k : sp->children) {
        const char* kn = localName(k->node.name);
        Dml3D::Bevel* bevel = std::strcmp(kn, "bevelT") == 0   ? &out->top
                              : std::strcmp(kn, "bevelB") == 0 ? &out->bottom
                                                               : nullptr;
        if (bevel != nullptr) {
          bevel->given = true;
          // A bevel that leaves out a size gets 76200 EMU, which is 6 points.
          bevel->width = length(k.get(), "w", 76200);
          bevel->height = length(k.get(), "h", 76200);
          const char* prst = k->attr("prst");
          bevel->preset = ShapeBevelFromName(prst != nullptr ? prst : "circle");
        } else if (std::strcmp(kn, "extrusionClr") == 0) {
          out->hasExtrusionColour = plainColour(k.get(), theme, &out->extrusionColour);
        } else if (std::strcmp(kn, "contourClr") == 0) {
          out->hasContourColour = plainColour(k.get(), theme, &out->contourColour);
        }
      }
    }
  }
}

// Does nothing for a body that wouldn't show. Records already on the shape are reused, and values
// the markup didn't give are mostly left as the record has them.
void DmlApply3D(const Dml3D& d, KrShape* shape) {
  if (shape == nullptr || !d.shows()) return;
  if (shape->m_pExtrusion == nullptr) shape->m_pExtrusion = new ShapeExtrusion;
  if (shape->m_pExtrusionView == nullptr) shape->m_pExtrusionView = new ShapeExtrusionView;
  ShapeExtrusion& e = *shape->m_pExtrusion;
  e.m_nFlags |= kExtrusionOn;
  auto fit = [](int64_t v) { return static_cast<int32_t>(v); };  // bounded by the reader
  e.m_nBackDepth = fit(d.depth);
  e.m_nForeDepth = 0;
  e.m_nZ = fit(d.z);
  e.m_nContourWidth = fit(d.contourWidth);
  e.m_nMaterial = d.material;
  if (d.top.given) {
    e.m_nBevelTopPreset = d.top.preset;
    e.m_nBevelTopWidth = fit(d.top.width);
    e.m_nBevelTopHeight = fit(d.top.height);
  }
  if (d.bottom.given) {
    e.m_nBevelBottomPreset = d.bottom.preset;
    e.m_nBevelBottomWidth = fit(d.bottom.width);
    e.m_nBevelBottomHeight = fit(d.bottom.height);
  }
  if (d.hasExtrusionColour) {
    e.m_nExtrusionColor = static_cast<int32_t>(d.extrusionColour);
    e.m_nFlags |= 2u | (2u << 16);
  }
  if (d.hasContourColour) e.m_nContourColor = static_cast<int32_t>(d.contourColour);
  ShapeExtrusionView& v = *shape->m_pExtrusionView;
  // A body without a known camera is seen from the front.
  v.m_nCamera = d.camera > 0 ? d.camera : ShapeCameraFromName("orthographicFront");
  if (d.hasRotation) {
    // The model turns the other way about the horizontal axis and in the
    // picture plane: latitude and revolution come in negated, as presentations
    // bring them in.
    v.m_dRotationX = -d.latitude;
    v.m_dRotationY = d.longitude;
    v.m_dRotationZ = -d.revolution;
  }
  if (d.fieldOfView > 0) v.m_nFieldOfView = d.fieldOfView;
  if (d.lightRig > 0) v.m_nLightRig = d.lightRig;
  // Zero is let through here, unlike the tests above, because the reader stores 0 for a light
  // without a known direction.
  if (d.lightDirection >= 0) v.m_nLightDirection = d.lightDirection;
  if (d.hasLightRotation) {
    // The light's angles change sign in the same way as the camera's, so both turn together.
    v.m_dLightRotX = -d.lightLatitude;
    v.m_dLightRotY = d.lightLongitude;
    v.m_dLightRotZ = -d.lightRevolution;
  }
  shape->ensureExtrusion();
}

void DmlTextRectInsets(const DmlGeometry& geometry, int32_t widthTwips, int32_t heightTwips, int32_t out[4]) {
  // Cleared first, so a geometry without a text rectangle gives no insets.
  for (int i = 0; i < 4; ++i) out[i] = 0;
  if (geometry.hasTextRect) {
    // The rectangle is in the units of the box the outline was built for, so that box goes along
    // to scale it to the size in twips.
    ShapeTextRectInsets(geometry.textRect, geometry.boxW, geometry.boxH, widthTwips, heightTwips, out);
  }
}

KrShape* DmlMakeShape(const DmlShapeProps& props) {
  // An outline without vertices falls back to the preset, so the shape isn't left without any
  // geometry.
  const bool custom = props.custom && !props.geometry.vertices.empty();
  KrShape* shape = KrShape::create(custom ? 0 : props.preset, KrRect());
  if (shape == nullptr) return nullptr;
  shape->m_bOoxmlSource = 1;
  if (custom) {
    // Room for four int32_t: the outline's coordinate square, which must match the kSpace that
    // PathBuilder scaled the vertices to.
    auto* rect = static_cast<int32_t*>(KrMalloc(16));
    bool ok = rect != nullptr;
    if (ok) {
      rect[0] = 0;
      rect[1] = 0;
      rect[2] = kSpace;
      rect[3] = kSpace;
      ok = shape->addCustomProp(1, rect);
    }
    if (ok) {
      auto* vertices = new KrTypedArray<GeometryVertex>();
      for (const GeometryVertex& v : props.geometry.vertices) vertices->append(v);
      ok = shape->addCustomProp(3, vertices);
    }
    if (ok) {
      auto* segments = new KrTypedArray<GeometrySegment>();
      for (const GeometrySegment& s : props.geometry.segments) segments->append(s);
      ok = shape->addCustomProp(4, segments);
    }
    // The square, the vertices and the segments depend on each other. If one can't be stored, all
    // are removed rather than leaving segments without their points.
    if (!ok) {
      BTrace("docx: custom outline not kept");
      shape->clearCustomProps();
    }
  }
  shape->m_nRotation = props.rotation;
  shape->m_bFlipH = props.flipH ? 1 : 0;
  shape->m_bFlipV = props.flipV ? 1 : 0;
  if (!custom) {
    bool given = false;
    for (uint8_t g : props.adjust.given) given = given || g != 0;
    // Set only when the file gave at least one value, so otherwise the preset keeps its own. A
    // custom outline has its adjust values worked into the vertices already.
    if (given) shape->setAdjustValues(props.adjust);
  }
  const DmlFill& fill = props.fill;
  if (fill.kind == DmlFill::kGradient && fill.stops.size() >= 2) {
    shape->m_fill.reset(kFillGradient);
    for (const DmlFill::Stop& stop : fill.stops) {
      shape->m_fill.addGradientStop(static_cast<uint8_t>(stop.position), stop.colour, 0, 0);
    }
    shape->m_fill.m_nGradientStyle = 60;
    shape->m_fill.m_nAngle = fill.angle;
    if (!fill.path.empty()) shape->m_fill.setPathGradient(fill.path.c_str(), fill.hasFillToRect ? fill.fillToRect : nullptr);
    shape->m_fill.m_crColor = fill.stops.front().colour;
    shape->m_fill.m_crBackColor = fill.stops.back().colour;
  } else if (fill.kind == DmlFill::kSolid) {
    shape->m_fill.reset(kFillSolid);
    shape->m_fill.setColor(fill.colour);
    shape->m_fill.m_nAlpha = fill.alpha;
  } else if (fill.kind == DmlFill::kPattern) {
    shape->m_fill.reset(kFillPattern);
    shape->m_fill.setPattern(fill.pattern);
    shape->m_fill.setColor(fill.colour);
    shape->m_fill.setBackColor(fill.backColour);
    shape->m_fill.m_nAlpha = fill.alpha;
  } else {
    // A picture fill also ends here; its id remains in props.fill.
    shape->m_fill.reset(kFillNone);
  }
  const DmlLine& line = props.line;
  if (line.visible) {
    // 1..14 is the range the line reader and the dash matching produce; anything else is drawn
    // solid. Style 0 is used below for no line.
    shape->m_line.m_nStyle = static_cast<uint8_t>(line.dash >= 1 && line.dash <= 14 ? line.dash : 1);
    shape->m_line.m_crColor = line.colour;
    // 635 EMU make a twip, so 9525 gives 15. Thinner lines would round down to 0 and are raised to
    // 1 twip.
    const int64_t twips = line.width * 1440 / 914400;
    shape->m_line.m_nWidth = twips < 1 ? 1 : static_cast<int32_t>(twips);
    shape->m_line.m_bHasWidth = 1;
    shape->m_line.m_nAlpha = clampInt(line.alpha, 0, 255);
    shape->m_line.m_nCompound =
        static_cast<uint8_t>(line.compound >= 1 && line.compound <= 5 ? line.compound : 1);
    shape->m_line.m_nCap = static_cast<uint16_t>(line.cap >= 0 && line.cap <= 2 ? line.cap : 0);
    if (line.headEnd != 0 || line.tailEnd != 0) {
      shape->m_line.setEndKinds(line.headEnd, line.tailEnd);
      shape->m_line.setStartSize(line.headSize);
      shape->m_line.setEndSize(line.tailSize);
    }
  } else {
    shape->m_line.m_nStyle = 0;
  }
  DmlApplyEffects(props.effects, shape);
  DmlApply3D(props.threeD, shape);
  return shape;
}

// Changes only the settings the element gives with a usable value; the others keep what the
// paragraph already had. Space before and after is taken in points only, so a percentage there is
// passed over.
void DmlApplyParagraphSpacing(const DocxDrawingNode& pPr, KwpParaProps* pp) {
  // Points in hundredths; lengths in EMU.
  auto points = [](const DocxDrawingNode* holder, int32_t* out) {
    const DocxDrawingNode* pts = holder != nullptr ? holder->child("a:spcPts") : nullptr;
    if (pts == nullptr) return false;
    const int64_t v = pts->attrInt("val", -1);
    // The limit is 1584 points, or 31680 twips. A value of 1200 is 12 points and gives 240 twips.
    if (v < 0 || v > 158400) return false;
    *out = static_cast<int32_t>(v * 20 / 100);
    return true;
  };
  auto emu = [](int64_t v) {
    // Adds half a unit in the direction of the sign, so the division rounds to the nearest twip
    // for hanging indents too: 457200 gives 720. The result is held to 22 inches either way.
    const int64_t t = (v >= 0 ? v * 1440 + 457200 : v * 1440 - 457200) / 914400;
    return static_cast<int32_t>(t < -31680 ? -31680 : t > 31680 ? 31680 : t);
  };
  int32_t twips = 0;
  if (points(pPr.child("a:spcBef"), &twips)) pp->spaceBefore = twips;
  if (points(pPr.child("a:spcAft"), &twips)) pp->spaceAfter = twips;
  if (const DocxDrawingNode* ln = pPr.child("a:lnSpc")) {
    if (points(ln, &twips)) {
      pp->lineRule = 2;  // exact
      pp->lineValue = twips;
    } else if (const DocxDrawingNode* pct = ln->child("a:spcPct")) {
      const int64_t v = pct->attrPercent("val", -1);
      if (v > 0 && v <= 1000000) {
        // In thousandths of a percent of single lines.
        const double single = pp->lineRule == 1 && pp->lineValue > 0 ? pp->lineValue : 100.0;
        // The percentage scales a multiple the paragraph already has: 120 with val 90000 gives
        // 108. Under any other rule it starts from 100, so the base must be worked out before the
        // rule is overwritten.
        pp->lineRule = 1;
        pp->lineValue = single * static_cast<double>(v) / 100000.0;
      }
    }
  }
  const bool hasMargin = pPr.attr("marL") != nullptr;
  const bool hasIndent = pPr.attr("indent") != nullptr;
  if (hasMargin || hasIndent) {
    // The markup measures the margin to the body text, while the model stores the start of a
    // hanging first line. With a left indent of 360 and a first line of -360 the margin is 720.
    // Both old values must be read before either is replaced below.
    const int32_t margin =
        hasMargin ? emu(pPr.attrInt("marL", 0)) : pp->leftIndent - std::min(0, pp->firstIndent);
    const int32_t indent = hasIndent ? emu(pPr.attrInt("indent", 0)) : pp->firstIndent;
    // The model's start is the first line's when it hangs.
    pp->firstIndent = indent;
    // The reverse step: margin 720 with indent -360 stores 360. A positive indent leaves the
    // margin as it is.
    pp->leftIndent = margin + std::min(0, indent);
  }
  if (pPr.attr("marR") != nullptr) pp->rightIndent = emu(pPr.attrInt("marR", 0));
}
