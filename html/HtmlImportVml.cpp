// VML of the element walk (pages saved by word processors): rectangles,
// rounded rectangles, ovals, lines, polylines and shapes of a shape type
// (a preset number, or a path of their own) become drawing frames in the
// text; a group becomes a group frame whose members are placed in its box
// through the group's coordinate space. Text boxes' text is walked after
// their shape.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/context/KrHeap.h"
#include "common/arrays/KrTypedArray.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrPresetGeometry.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeGeometryData.h"
#include "html/HtmlCss.h"
#include "html/HtmlElement.h"
#include "html/HtmlImport.h"
#include "html/HtmlSource.h"
#include "html/HtmlText.h"
#include "html/VmlRecords.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "officex/vml/VmlAppearance.h"
#include "officex/vml/VmlColor.h"

namespace {

int32_t ClampPlace(int64_t v) { return static_cast<int32_t>(std::max<int64_t>(-31680, std::min<int64_t>(v, 63360))); }
int32_t ClampExtent(int64_t v) { return static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(v, 31680))); }

// A VML colour ("#c0504d [3205]", "red"): the colour before any blank.
bool VmlColour(const HtmlElement* e, const char* name, uint32_t* out) {
  std::string v = e->attributeUtf8(name);
  const size_t blank = v.find(' ');
  if (blank != std::string::npos) v.resize(blank);
  return !v.empty() && HtmlParseColourAttribute(v, out);
}

bool VmlFalse(const HtmlElement* e, const char* name) {
  std::string v = e->attributeUtf8(name);
  for (char& c : v) c = HtmlLowerAscii(c);
  return v == "f" || v == "false";
}

// The shape types drawn from their preset number. Text effects (136 to
// 175) need their text path, and the others have no outline here.
bool VmlPresetDrawn(int32_t n) {
  const bool listed = (n >= 1 && n <= 13) || n == 15 || n == 16 || n == 19 || (n >= 21 && n <= 23) ||
                      (n >= 41 && n <= 74) || (n >= 76 && n <= 99) || (n >= 101 && n <= 128) ||
                      (n >= 130 && n <= 135) || (n >= 176 && n <= 188);
  return listed && IsSupportedPresetNumber(n);
}

bool EndsInDigit(const std::string& v) { return !v.empty() && v.back() >= '0' && v.back() <= '9'; }

// The two fields of "a,b" (or "a b").
void Pair(const std::string& text, std::string* a, std::string* b) {
  size_t cut = text.find(',');
  if (cut == std::string::npos) cut = text.find(' ');
  *a = text.substr(0, cut);
  *b = cut == std::string::npos ? std::string() : text.substr(cut + 1);
  auto trim = [](std::string* s) {
    s->erase(0, s->find_first_not_of(" \t\r\n"));
    s->erase(s->find_last_not_of(" \t\r\n") + 1);
  };
  trim(a);
  trim(b);
}

// A plain decimal number (a fraction cut); `unset` when there is none.
int32_t Integer(const std::string& text, int32_t unset) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative || (i < text.size() && text[i] == '+')) ++i;
  int64_t v = 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    if (v < 0x7FFFFFFF) v = v * 10 + (text[i] - '0');
  }
  if (digits == 0) return unset;
  v = std::min<int64_t>(v, 0x7FFFFFFF);
  return static_cast<int32_t>(negative ? -v : v);
}

// The model's hatch pattern of a fill title's index: the titles follow the
// writer's pattern list, whose order is not the model's.
int32_t VmlHatchPatternOf(int32_t titleIndex) {
  static const char* const kPresets[48] = {
      "pct5",       "pct10",      "pct20",      "pct25",     "pct30",     "pct40",     "pct50",    "pct60",
      "pct70",      "pct75",      "pct80",      "pct90",     "ltDnDiag",  "ltUpDiag",  "dkDnDiag", "dkUpDiag",
      "wdDnDiag",   "wdUpDiag",   "ltVert",     "ltHorz",    "narVert",   "narHorz",   "dkVert",   "dkHorz",
      "dashDnDiag", "dashUpDiag", "dashHorz",   "dashVert",  "smConfetti", "lgConfetti", "zigZag", "wave",
      "diagBrick",  "horzBrick",  "weave",      "plaid",     "divot",     "dotGrid",   "dotDmnd",  "shingle",
      "trellis",    "sphere",     "smGrid",     "lgGrid",    "smCheck",   "lgCheck",   "openDmnd", "solidDmnd"};
  return titleIndex >= 0 && titleIndex < 48 ? KrHatchPatternFromPreset(kPresets[titleIndex]) : -1;
}

}  // namespace

HtmlVmlPath HtmlVmlScanPath(const std::string& path) {
  HtmlVmlPath out;
  out.curved = true;
  int64_t number = 0;
  bool inNumber = false, haveX = false;
  int32_t x = 0;
  auto value = [&](int32_t v) {
    if (!haveX) {
      x = v;
      haveX = true;
      return;
    }
    haveX = false;
    if (out.points.size() < static_cast<size_t>(HtmlVmlPath::kMaxPoints)) {
      out.points.push_back({x, v});
    } else {
      out.truncated = true;
    }
  };
  auto finish = [&]() {
    if (!inNumber) return;
    inNumber = false;
    const int32_t v = static_cast<int32_t>(std::min<int64_t>(number, 0x7FFFFFFF));
    number = 0;
    value(v);
  };
  auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  char previous = 0;
  for (char c : path) {
    const char before = previous;
    previous = c;
    if (c >= '0' && c <= '9') {
      // Longer numbers saturate at the largest 32-bit value.
      if (number < 0x7FFFFFFF) number = std::min<int64_t>(number * 10 + (c - '0'), 0x7FFFFFFF);
      inNumber = true;
      continue;
    }
    // A value left out between a command and a comma, or between two
    // commas or a comma and the next command, is 0: Word writes its
    // straight connector as "m,l21600,21600e".
    if (!inNumber &&
        ((c == ',' && (before == ',' || isLetter(before))) || (isLetter(c) && before == ','))) {
      value(0);
    }
    finish();
    // "qx" is a quarter ellipse, not a close.
    if ((c == 'x' || c == 'X') && before != 'q' && before != 'Q') out.closed = true;
    if (c == 'l' || c == 'L') out.curved = false;
  }
  finish();
  return out;
}

std::vector<HtmlVmlPath::Point> HtmlVmlArcOutline(const std::string& path, const HtmlVmlPath& scanned,
                                                   bool* closed) {
  std::vector<HtmlVmlPath::Point> out;
  const size_t qx = path.find("qx"), qy = path.find("qy");
  const std::vector<HtmlVmlPath::Point>& p = scanned.points;
  constexpr int kSteps = 16;  // per quarter ellipse
  constexpr double kHalfPi = 1.5707963267948966;
  auto point = [](double x, double y) {
    const double cx = std::max(-2147483647.0, std::min(2147483647.0, std::round(x)));
    const double cy = std::max(-2147483647.0, std::min(2147483647.0, std::round(y)));
    return HtmlVmlPath::Point{static_cast<int32_t>(cx), static_cast<int32_t>(cy)};
  };
  if (qx != std::string::npos || qy != std::string::npos) {
    if (p.size() < 2) return out;
    bool alongX = qy == std::string::npos || (qx != std::string::npos && qx < qy);
    out.push_back(p[0]);
    for (size_t k = 1; k < p.size() && out.size() < static_cast<size_t>(HtmlVmlPath::kMaxPoints); ++k) {
      const double ax = p[k - 1].x, ay = p[k - 1].y, bx = p[k].x, by = p[k].y;
      for (int i = 1; i <= kSteps; ++i) {
        const double t = kHalfPi * i / kSteps;
        // Leaving along x the centre lies straight below or above the start;
        // leaving along y, beside it.
        out.push_back(alongX ? point(ax + (bx - ax) * std::sin(t), by + (ay - by) * std::cos(t))
                             : point(bx + (ax - bx) * std::cos(t), ay + (by - ay) * std::sin(t)));
      }
      alongX = !alongX;
    }
    *closed = scanned.closed;
    return out;
  }
  if (path.find("ar") == std::string::npos || p.size() < 4) return out;
  const double cx = (static_cast<double>(p[0].x) + p[1].x) / 2, cy = (static_cast<double>(p[0].y) + p[1].y) / 2;
  const double rx = std::fabs(static_cast<double>(p[1].x) - p[0].x) / 2;
  const double ry = std::fabs(static_cast<double>(p[1].y) - p[0].y) / 2;
  if (rx < 1 || ry < 1) return out;
  // Angles of the two directions on the ellipse (y grows downwards, so a
  // counter-clockwise turn on the page lowers the angle).
  const double a0 = std::atan2((p[2].y - cy) / ry, (p[2].x - cx) / rx);
  double a1 = std::atan2((p[3].y - cy) / ry, (p[3].x - cx) / rx);
  while (a1 >= a0) a1 -= 4 * kHalfPi;
  const int steps = std::max(2, static_cast<int>(std::ceil((a0 - a1) / kHalfPi * kSteps)));
  out.push_back(point(cx, cy));
  for (int i = 0; i <= steps; ++i) {
    const double a = a0 + (a1 - a0) * i / steps;
    out.push_back(point(cx + rx * std::cos(a), cy + ry * std::sin(a)));
  }
  *closed = true;
  return out;
}

int32_t HtmlConverter::vmlLength(const std::string& value, int axis, bool size) const {
  HtmlCssLength len;
  if (value.empty()) return 0;
  if (!m_vmlGroups.empty() && EndsInDigit(value)) {
    // A bare number inside a group: the group's coordinate space onto its box.
    const VmlGroup& g = m_vmlGroups.back();
    const int64_t v = Integer(value, 0);
    const int64_t extent = axis == 0 ? g.box.right - g.box.left : g.box.bottom - g.box.top;
    const int64_t coord = std::max(1, axis == 0 ? g.coordWidth : g.coordHeight);
    const int64_t origin = axis == 0 ? g.originX : g.originY;
    const int64_t start = axis == 0 ? g.box.left : g.box.top;
    return size ? ClampPlace(v * extent / coord) : ClampPlace(start + (v - origin) * extent / coord);
  }
  if (!HtmlCssParseLength(value, &len) || len.unit != kCssTwips) return 0;
  if (!m_vmlGroups.empty() && !size) {
    const VmlGroup& g = m_vmlGroups.back();
    return ClampPlace(static_cast<int64_t>(axis == 0 ? g.box.left : g.box.top) + len.value);
  }
  return len.value;
}

KrRect HtmlConverter::vmlBox(const HtmlElement* e) const {
  KrRect box(0, 0, 0, 0);
  const std::string from = e->attributeUtf8("from"), to = e->attributeUtf8("to");
  if (!from.empty() || !to.empty()) {
    std::string a, b;
    Pair(from, &a, &b);
    box.left = vmlLength(a, 0, false);
    box.top = vmlLength(b, 1, false);
    Pair(to, &a, &b);
    box.right = vmlLength(a, 0, false);
    box.bottom = vmlLength(b, 1, false);
    return box;
  }
  box.left = vmlLength(HtmlStyleValue(e, "left"), 0, false) + vmlLength(HtmlStyleValue(e, "margin-left"), 0, true);
  box.top = vmlLength(HtmlStyleValue(e, "top"), 1, false) + vmlLength(HtmlStyleValue(e, "margin-top"), 1, true);
  if (m_vmlGroups.empty()) box.left = box.top = 0;  // a shape of the text sits where the text is
  box.right = box.left + vmlLength(HtmlStyleValue(e, "width"), 0, true);
  box.bottom = box.top + vmlLength(HtmlStyleValue(e, "height"), 1, true);
  return box;
}

bool HtmlConverter::floatVmlFrame(KwpFrame* f, const HtmlElement* e) {
  if (HtmlStyleValue(e, "position").compare(0, 8, "absolute") != 0) return false;
  KwpPage* page = currentPage();
  if (page == nullptr) return false;
  const int32_t w = f->m_rect.right - f->m_rect.left, h = f->m_rect.bottom - f->m_rect.top;
  // A line's "from" gives its start, before a "left" of the style; a "top"
  // of the style still wins over it.
  const std::string from = e->attributeUtf8("from");
  std::string fromX, fromY;
  if (!from.empty()) Pair(from, &fromX, &fromY);
  const std::string styleTop = HtmlStyleValue(e, "top");
  const int64_t left = static_cast<int64_t>(vmlLength(!from.empty() ? fromX : HtmlStyleValue(e, "left"), 0, false)) +
                       vmlLength(HtmlStyleValue(e, "margin-left"), 0, true);
  const int64_t top = static_cast<int64_t>(vmlLength(!from.empty() && styleTop.empty() ? fromY : styleTop, 1, false)) +
                      vmlLength(HtmlStyleValue(e, "margin-top"), 1, true);
  // Against the page, its margins, or (the default) the anchor's paragraph.
  const std::string across = HtmlStyleValue(e, "mso-position-horizontal-relative");
  const std::string down = HtmlStyleValue(e, "mso-position-vertical-relative");
  const int32_t x = ClampPlace(left + (across == "page" ? 0 : page->getLeftMargin()));
  const bool paragraph = down != "page" && down != "margin";
  const int32_t y = ClampPlace(top + (down == "page" ? 0 : page->getTopMargin()));
  const KrRect place(x, y, ClampPlace(static_cast<int64_t>(x) + w), ClampPlace(static_cast<int64_t>(y) + h));
  if (f->isGroup()) {
    f->moveTo(place.left, place.top, place.right, place.bottom);  // the members go with it
  } else {
    f->m_rect = place;
  }
  f->m_nHAnchor = 0;
  f->m_nVAnchor = 0;
  f->m_nAnchorOffsetX = f->m_rect.left;
  f->m_nAnchorOffsetY = f->m_rect.top;
  if (paragraph) {
    // Placed down from its paragraph by the word processor's rules, as Word's
    // own files place such shapes: with the follow bit alone the layout kept
    // the shape at the page's top margin plus its offset.
    f->m_nFlags3 = static_cast<uint8_t>(f->m_nFlags3 | 0x60);
    f->m_nParagraphOffsetY = ClampPlace(top);
  }
  // Text goes round (1), above and below (2), or over or under it (3): the
  // shape's w:wrap, none meaning over or under.
  uint8_t wrap = 3;
  for (const HtmlElement* c : e->children()) {
    if (c->name != "w:wrap") continue;
    std::string type = c->attributeUtf8("type");
    for (char& ch : type) ch = HtmlLowerAscii(ch);
    if (type == "square" || type == "tight" || type == "through") wrap = 1;
    if (type == "topandbottom") wrap = 2;
    break;
  }
  f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 & ~0x30) | (wrap << 4));
  const std::string zText = HtmlStyleValue(e, "z-index");
  const int32_t z = static_cast<int32_t>(std::max<int64_t>(-0x7FFFFFFF, std::min<int64_t>(0x7FFFFFFF, Integer(zText, 0))));
  if (z < 0 && wrap == 3) f->m_nFlags0 = static_cast<uint8_t>(f->m_nFlags0 | 0x02);  // behind the text
  // Stacked by z-index among the floating shapes of the page, in page
  // order where equal.
  KwpFrame* above = nullptr;
  for (const auto& placed : m_vmlStack) {
    if (placed.first > z && placed.second->getPage() == page) {
      above = placed.second;
      break;
    }
  }
  if (above != nullptr) {
    m_doc->m_floatFrames.insertBefore(above, f);
  } else {
    m_doc->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
  }
  if (m_vmlStack.size() < 4096) {
    auto at = m_vmlStack.begin();
    while (at != m_vmlStack.end() && at->first <= z) ++at;
    m_vmlStack.insert(at, {z, f});
  }
  return true;
}

void HtmlConverter::placeVmlFrame(KwpFrame* f, const HtmlStyle& s, const HtmlElement* e) {
  f->ensureStamp();
  if (!m_vmlGroups.empty()) {
    VmlGroup& g = m_vmlGroups.back();
    g.frame->memberList()->insertByOrder(f, kKwpOrderAppend);
    ++g.members;
    return;
  }
  if (e != nullptr && floatVmlFrame(f, e)) {
    // Anchored at this point of the text, placed by its own position.
    if (f->m_nId > 0 && f->m_nId <= 0xFFFF) anchorFrame(f, s);
    return;
  }
  // In the text: the frame's own place is its anchor.
  const int32_t w = f->m_rect.right - f->m_rect.left, h = f->m_rect.bottom - f->m_rect.top;
  f->m_rect = KrRect(0, 0, w, h);
  f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x01);
  m_doc->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
  if (f->m_nId <= 0 || f->m_nId > 0xFFFF) return;
  if (m_frameWidths.size() < 65536) {
    m_frameWidths[f->m_nId] = w;
    m_frameHeights[f->m_nId] = h;
  }
  anchorFrame(f, s);
}

KwpFrame* HtmlConverter::newVmlFrame(uint8_t type, const KrRect& box) {
  KwpPage* page = currentPage();
  if (page == nullptr) return nullptr;
  KwpFrame* f = m_doc->createFrame(type);
  f->m_rect = box;
  f->setPage(page, 0);
  f->m_nCreationPage = page->m_nPageNumber;
  f->m_nOrderKey = page->nextOrderKey();
  return f;
}

bool HtmlConverter::vmlShape(const HtmlElement* e, const HtmlStyle& s) {
  const std::string& name = e->name;
  if (name == "v:shapetype") {
    const std::string id = e->attributeUtf8("id");
    if (!id.empty() && m_shapeTypes.size() < 4096) m_shapeTypes.emplace(id, e);
    return true;  // a definition: nothing of it shows
  }
  int32_t preset = -1;  // 0: an outline of its own
  const HtmlElement* type = nullptr;
  if (name == "v:rect") {
    preset = 1;
  } else if (name == "v:roundrect") {
    preset = 2;
  } else if (name == "v:oval") {
    preset = 3;
  } else if (name == "v:line") {
    preset = 20;
  } else if (name == "v:polyline") {
    preset = 0;
  } else if (name == "v:shape") {
    std::string ref = e->attributeUtf8("type");
    if (!ref.empty() && ref[0] == '#') ref.erase(0, 1);
    const auto found = m_shapeTypes.find(ref);
    type = found != m_shapeTypes.end() ? found->second : nullptr;
    const std::string own = e->attributeUtf8("o:spt");
    const int32_t spt = !own.empty() ? Integer(own, -1) : type != nullptr ? Integer(type->attributeUtf8("o:spt"), -1) : -1;
    const bool path = e->attribute("path") != nullptr || (type != nullptr && type->attribute("path") != nullptr);
    if (spt == 75 || (spt < 0 && !path)) return false;  // a picture frame, or nothing to draw
    if (spt == 202 || spt == 1) {
      preset = 1;
    } else if (spt > 0 && VmlPresetDrawn(spt)) {
      preset = spt;
    } else if (path) {
      preset = 0;  // no preset, or one the shape engine does not draw: its outline
    } else {
      return true;  // a preset the shape engine does not draw
    }
  } else {
    return false;
  }
  if (s.hidden) return true;

  KrRect box = vmlBox(e);
  std::vector<KrPoint> points;  // twips, relative to the box
  bool closed = false;
  int32_t spaceW = 0, spaceH = 0;
  if (name == "v:polyline") {
    // "x1,y1 x2,y2 ...": lengths; the box is their bounds.
    const std::string text = e->attributeUtf8("points");
    std::vector<int32_t> values;
    size_t i = 0;
    while (i < text.size() && values.size() < 2 * static_cast<size_t>(HtmlVmlPath::kMaxPoints)) {
      while (i < text.size() && (text[i] == ',' || text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
      size_t j = i;
      while (j < text.size() && text[j] != ',' && text[j] != ' ' && text[j] != '\t' && text[j] != '\r' && text[j] != '\n') ++j;
      if (j > i) values.push_back(vmlLength(text.substr(i, j - i), values.size() % 2 == 0 ? 0 : 1, false));
      i = j;
    }
    if (values.size() < 4) return true;
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (size_t k = 0; k + 1 < values.size(); k += 2) {
      minX = std::min(minX, values[k]), maxX = std::max(maxX, values[k]);
      minY = std::min(minY, values[k + 1]), maxY = std::max(maxY, values[k + 1]);
    }
    for (size_t k = 0; k + 1 < values.size(); k += 2) points.push_back(KrPoint(values[k] - minX, values[k + 1] - minY));
    box = KrRect(minX, minY, maxX, maxY);
    spaceW = std::max(1, maxX - minX);
    spaceH = std::max(1, maxY - minY);
  } else if (preset == 0) {
    std::string path = e->attributeUtf8("path");
    if (path.empty() && type != nullptr) path = type->attributeUtf8("path");
    const HtmlVmlPath scanned = HtmlVmlScanPath(path);
    if (scanned.points.size() < 2) return true;
    closed = scanned.closed;
    std::vector<HtmlVmlPath::Point> arc = HtmlVmlArcOutline(path, scanned, &closed);
    for (const HtmlVmlPath::Point& p : arc.empty() ? scanned.points : arc) points.push_back(KrPoint(p.x, p.y));
    // The points lie in the shape's coordinate space (21600 square unless
    // given), drawn into its box.
    std::string a, b;
    std::string coords = e->attributeUtf8("coordsize");
    if (coords.empty() && type != nullptr) coords = type->attributeUtf8("coordsize");
    Pair(coords, &a, &b);
    spaceW = std::max(1, Integer(a, 21600));
    spaceH = std::max(1, Integer(b, 21600));
  }
  const bool flipX = box.right < box.left, flipY = box.bottom < box.top;
  if (flipX) std::swap(box.left, box.right);
  if (flipY) std::swap(box.top, box.bottom);
  box.right = box.left + ClampExtent(box.right - box.left);
  box.bottom = box.top + ClampExtent(box.bottom - box.top);
  if (preset != 20 && preset != 0 && box.right - box.left <= 1 && box.bottom - box.top <= 1) return true;
  const int32_t width = box.right - box.left, height = box.bottom - box.top;

  // A shape that holds a text box is a text box frame: the text goes in.
  bool textBox = false;
  for (const HtmlElement* c : e->children()) textBox = textBox || c->name == "v:textbox";
  if (preset == 20 || name == "v:polyline") textBox = false;
  KwpFrame* f = newVmlFrame(textBox ? kKwpFrameTextBox : kKwpFramePicture, box);
  if (f == nullptr) return true;
  if (textBox) {
    try {
      f->setContent(f->createContent(kKwpFrameTextBox));
    } catch (const std::bad_alloc&) {
      delete f;
      return true;
    }
    if (f->linkedText() == nullptr) {
      delete f;
      return true;
    }
    // VML's own insets: 0.1 in at the sides, 0.05 in above and below.
    static const int32_t kInsets[4] = {144, 72, 144, 72};
    for (int k = 0; k < 4; ++k) f->m_textInsets[k] = kInsets[k];
  }
  KrShape* shape = KrShape::create(preset, KrRect(0, 0, width, height));
  if (shape != nullptr && preset == 0 && !customOutline(shape, points, closed, spaceW, spaceH)) {
    shape->clearCustomProps();
    delete shape;
    shape = KrShape::create(1, KrRect(0, 0, width, height));
  }
  if (shape != nullptr) {
    if (preset == 20) {
      shape->m_bFlipH = flipX ? 1 : 0;
      shape->m_bFlipV = flipY ? 1 : 0;
    }
    const std::string flip = HtmlStyleValue(e, "flip");
    if (flip.find('x') != std::string::npos) shape->m_bFlipH = shape->m_bFlipH != 0 ? 0 : 1;
    if (flip.find('y') != std::string::npos) shape->m_bFlipV = shape->m_bFlipV != 0 ? 0 : 1;
    const int32_t rotation = Integer(HtmlStyleValue(e, "rotation"), 0);
    if (rotation != 0) shape->m_nRotation = ((rotation % 360) + 360) % 360;
    if (preset == 2) {
      // arcsize: the corner's share of the shorter side ("0.2" or "20%").
      const std::string arc = e->attributeUtf8("arcsize");
      if (!arc.empty()) {
        // A full share (1) rounds the whole half of the shorter side.
        double fraction = std::strtod(arc.c_str(), nullptr);
        if (arc.back() == '%') fraction /= 100.0;
        if (arc.back() == 'f') fraction /= 65536.0;
        const double share = fraction * 50000.0;
        ShapeAdjustValues adjust{};
        adjust.value[0] = share > 0 ? static_cast<int32_t>(std::min(share, 50000.0)) : 0;
        adjust.given[0] = 1;
        shape->setAdjustValues(adjust);
      }
    } else if (type != nullptr || e->attribute("adj") != nullptr) {
      std::string adj = e->attributeUtf8("adj");
      if (adj.empty() && type != nullptr) adj = type->attributeUtf8("adj");
      size_t at = 0;
      for (int32_t k = 0; k < 10 && at <= adj.size() && !adj.empty(); ++k) {
        size_t end = adj.find(',', at);
        if (end == std::string::npos) end = adj.size();
        const int32_t v = Integer(adj.substr(at, end - at), INT32_MIN);
        if (v != INT32_MIN) shape->setAdjustValue(k, v);
        at = end + 1;
      }
    }
    // VML's own defaults: a white fill and a black line of 0.75 pt; lines
    // and polylines are not filled.
    uint32_t fill = 0xFFFFFF, line = 0;
    VmlColour(e, "fillcolor", &fill);
    VmlColour(e, "strokecolor", &line);
    const bool open = preset == 20 || (name == "v:polyline" && e->attribute("fillcolor") == nullptr) ||
                      (preset == 0 && name != "v:polyline" && !closed);
    if (VmlFalse(e, "filled") || open) {
      shape->m_fill.reset(kFillNone);
    } else {
      KrFillFormat solid(kFillSolid);
      solid.setColor(fill);
      shape->setFill(solid);
    }
    if (VmlFalse(e, "stroked")) {
      shape->m_line.m_nStyle = 0;
    } else {
      shape->m_line.m_crColor = line;
      HtmlCssLength w;
      const std::string weight = e->attributeUtf8("strokeweight");
      shape->m_line.m_nWidth = !weight.empty() && HtmlCssParseLength(weight, &w) && w.unit == kCssTwips
                                   ? std::max(1, std::min(w.value, 1440))
                                   : 15;
    }
    f->setShapeFormat(shape);
  }
  m_vmlLastElement = e;
  m_vmlLastFrame = f;
  placeVmlFrame(f, s, e);
  return true;
}

void HtmlConverter::vmlAppearance(const HtmlElement* e) {
  if (e->parent() != m_vmlLastElement || m_vmlLastFrame == nullptr) return;
  auto* shape = dynamic_cast<KrShape*>(m_vmlLastFrame->shapeFormat());
  if (shape == nullptr) return;
  if (e->name == "v:stroke") {
    const std::string dash = e->attributeUtf8("dashstyle"), compound = e->attributeUtf8("linestyle");
    if (shape->m_line.m_nStyle == 0) return;  // no line to shape
    if (!dash.empty()) {
      const int32_t code = vmlDashCode(dash.c_str(), vmlCapCode(e->attributeUtf8("endcap").c_str()));
      shape->m_line.m_nStyle = static_cast<uint8_t>(code >= 1 && code <= 14 ? code : 1);
    }
    if (!compound.empty()) {
      const int32_t code = vmlCompoundStyle(compound.c_str());
      shape->m_line.m_nCompound = static_cast<uint8_t>(code >= 1 && code <= 5 ? code : 1);
    }
    // The arrowheads of their kinds (block, open, classic, diamond, oval)
    // and sizes: the writer's own size code for both ends ("k:arrowsize":
    // the width, narrow 0 to wide 2, plus three times the length, short 0
    // to long 2), else VML's widths and lengths, medium when not given.
    // Without a size an arrowhead has no extent and is not drawn.
    const int32_t head = vmlArrowKind(e->attributeUtf8("startarrow").c_str());
    const int32_t tail = vmlArrowKind(e->attributeUtf8("endarrow").c_str());
    if (head != 0 || tail != 0) {
      shape->m_line.setEndKinds(head, tail);
      const std::string code = e->attributeUtf8("k:arrowsize");
      const int32_t given = code.empty() ? -1 : Integer(code, -1);
      int32_t startSize = 0, endSize = 0;
      if (given >= 0 && given <= 8) {
        startSize = endSize = (given % 3) * 3 + given / 3 + 1;
      } else {
        startSize = vmlArrowSize(e->attributeUtf8("startarrowwidth").c_str(),
                                 e->attributeUtf8("startarrowlength").c_str());
        endSize = vmlArrowSize(e->attributeUtf8("endarrowwidth").c_str(), e->attributeUtf8("endarrowlength").c_str());
      }
      if (head != 0) shape->m_line.setStartSize(startSize);
      if (tail != 0) shape->m_line.setEndSize(endSize);
    }
    uint32_t colour = 0;
    if (VmlColour(e, "color", &colour)) shape->m_line.m_crColor = colour;
    return;
  }
  if (e->name == "v:shadow") {
    std::string on = e->attributeUtf8("on");
    for (char& c : on) c = HtmlLowerAscii(c);
    if (on != "t" && on != "true") return;
    KrShadowFormat shadow;
    shadow.m_nShadowType = 0;
    shadow.reset(kFillSolid);
    uint32_t colour = 0;
    VmlColour(e, "color", &colour);
    shadow.m_crColor = colour;
    // The offset pair in twips; 2 pt each way is the default pair.
    std::string a, b;
    Pair(e->attributeUtf8("offset"), &a, &b);
    HtmlCssLength x, y;
    const int32_t dx = HtmlCssParseLength(a, &x) && x.unit == kCssTwips ? std::max(-1440, std::min(x.value, 1440)) : 40;
    const int32_t dy = HtmlCssParseLength(b, &y) && y.unit == kCssTwips ? std::max(-1440, std::min(y.value, 1440)) : 40;
    if (dx != 40 || dy != 40) {
      shadow.m_nOffsetX = dx;
      shadow.m_nOffsetY = dy;
    }
    shape->setShadow(shadow);
    return;
  }
  if (e->name == "v:fill") {
    if (shape->m_fill.m_nType == kFillNone || VmlFalse(e, "on")) return;
    std::string type = e->attributeUtf8("type");
    for (char& c : type) c = HtmlLowerAscii(c);
    const uint32_t base = shape->m_fill.m_crColor;
    uint32_t colour = base;
    VmlColour(e, "color", &colour);
    if (type == "gradient" || type == "gradientradial") {
      // Two colours, the angle running anticlockwise from the bottom.
      const std::string second = e->attributeUtf8("color2");
      const uint32_t colour2 = second.empty() ? 0xFFFFFF : VmlParseRelativeColor(second.c_str(), colour);
      shape->m_fill.reset(kFillGradient);
      shape->m_fill.addGradientStop(0, colour, 0, 0);
      shape->m_fill.addGradientStop(100, colour2, 0, 0);
      shape->m_fill.m_nGradientStyle = 60;
      const int32_t angle = Integer(e->attributeUtf8("angle"), 0);
      shape->m_fill.m_nAngle = ((90 - angle) % 360 + 360) % 360;
      // A gradient of the writer's own style number, or of an angle and
      // focus that one of the styles draws (two-way from the middle at a
      // focus of 50 percent); any other angle keeps its direction.
      const VmlFillRecord record = VmlRecordReader::readFill(*e);
      if (e->attribute("k:gradid") != nullptr ? record.gradientStyle >= 0 && record.gradientStyle <= 15
                                              : VmlGradientStyleOf(record.angle, record.focus) >= 0) {
        shape->m_fill.m_nGradientStyle = record.gradientStyle;
        shape->m_fill.m_nAngle = 0;
      }
      shape->m_fill.m_crColor = colour;
      shape->m_fill.m_crBackColor = colour2;
    } else if (const int32_t hatch = type == "pattern" ? VmlHatchPatternOf(VmlRecordReader::readFill(*e).patternIndex) : -1;
               hatch > 0) {
      // The titled pattern in the fill colour over color2.
      KrFillFormat pattern(kFillPattern);
      pattern.setColor(colour);
      pattern.setPattern(hatch);
      const std::string second = e->attributeUtf8("color2");
      pattern.setBackColor(second.empty() ? shape->m_fill.m_crBackColor : VmlParseRelativeColor(second.c_str(), colour));
      shape->setFill(pattern);
    } else if (colour != base) {
      KrFillFormat solid(kFillSolid);
      solid.setColor(colour);
      shape->setFill(solid);
    }
    const std::string opacity = e->attributeUtf8("opacity");
    if (!opacity.empty()) shape->m_fill.m_nAlpha = vmlFillAlpha(opacity.c_str());
  }
}

bool HtmlConverter::beginVmlText(const HtmlElement* e, Frame* f) {
  if (e->parent() != m_vmlLastElement || m_vmlLastFrame == nullptr || m_vmlLastFrame->linkedText() == nullptr ||
      m_vmlTexts.size() >= 8 || e->style == nullptr) {
    return false;
  }
  endParagraph();
  auto text = std::make_unique<VmlText>();
  text->frame = m_vmlLastFrame;
  const int32_t width = m_vmlLastFrame->m_rect.right - m_vmlLastFrame->m_rect.left - 288;
  enterContext(&text->saved, &text->lines, e->style.get(), std::max(width, 144));
  m_vmlTexts.push_back(std::move(text));
  f->vmlText = true;
  return true;
}

void HtmlConverter::endVmlText() {
  if (m_vmlTexts.empty()) return;
  endParagraph();
  std::unique_ptr<VmlText> text = std::move(m_vmlTexts.back());
  m_vmlTexts.pop_back();
  leaveContext(text->saved);
  KwpLinkedText* linked = text->frame->linkedText();
  if (m_failed || linked == nullptr) return;
  for (KwpLine* line : text->lines) linked->append(line);
  text->lines.clear();
}

HtmlConverter::VmlText::~VmlText() {
  for (KwpLine* line : lines) delete line;
}

bool HtmlConverter::customOutline(KrShape* shape, const std::vector<KrPoint>& points, bool closed, int32_t width,
                                  int32_t height) {
  auto* rect = static_cast<int32_t*>(KrMalloc(16));
  if (rect == nullptr) return false;
  rect[0] = 0;
  rect[1] = 0;
  rect[2] = width;
  rect[3] = height;
  if (!shape->addCustomProp(1, rect)) return false;
  auto* vertices = new KrTypedArray<GeometryVertex>();
  for (const KrPoint& p : points) {
    GeometryVertex v{};
    v.x.value = static_cast<uint32_t>(std::max(0, p.x));
    v.y.value = static_cast<uint32_t>(std::max(0, p.y));
    vertices->append(v);
  }
  auto* segments = new KrTypedArray<GeometrySegment>();
  segments->append(GeometrySegment{kSegMoveTo, 1, 0});
  // Segment counts are 16-bit: long runs take several records.
  for (size_t left = points.size() - 1; left > 0;) {
    const uint16_t n = static_cast<uint16_t>(std::min<size_t>(left, 0xFFFF));
    segments->append(GeometrySegment{kSegLineTo, n, 0});
    left -= n;
  }
  if (closed) segments->append(GeometrySegment{kSegClose, 1, 0});
  segments->append(GeometrySegment{kSegEnd, 0, 0});
  // The shape owns each list it is handed, also one it refuses.
  const bool kept = shape->addCustomProp(3, vertices);
  return shape->addCustomProp(4, segments) && kept;
}

bool HtmlConverter::beginVmlGroup(const HtmlElement* e, const HtmlStyle& s, Frame* f) {
  if (s.hidden || m_vmlGroups.size() >= static_cast<size_t>(kMaxVmlGroupDepth)) return false;
  KrRect box = vmlBox(e);
  box.right = box.left + ClampExtent(box.right - box.left);
  box.bottom = box.top + ClampExtent(box.bottom - box.top);
  KwpPage* page = currentPage();
  if (page == nullptr) return false;
  KwpFrame* g = newVmlFrame(kKwpFrameGroup, box);
  if (g == nullptr) return false;
  KwpFrameList* members = nullptr;
  try {
    members = new KwpFrameList();
  } catch (const std::bad_alloc&) {
    delete g;
    return false;
  }
  g->setContent(members);
  members->setPage(page, g, 0);
  VmlGroup group;
  group.frame = g;
  group.box = box;
  std::string a, b;
  Pair(e->attributeUtf8("coordorigin"), &a, &b);
  group.originX = Integer(a, 0);
  group.originY = Integer(b, 0);
  const std::string size = e->attributeUtf8("coordsize");
  if (!size.empty()) {
    Pair(size, &a, &b);
    group.coordWidth = std::max(1, Integer(a, 1000));
    group.coordHeight = std::max(1, Integer(b, 1000));
  }
  m_vmlGroups.push_back(group);
  f->vmlGroup = true;
  return true;
}

void HtmlConverter::endVmlGroup(const HtmlStyle& s, const HtmlElement* e) {
  if (m_vmlGroups.empty()) return;
  const VmlGroup g = m_vmlGroups.back();
  m_vmlGroups.pop_back();
  if (g.members == 0) {
    delete g.frame;
    return;
  }
  placeVmlFrame(g.frame, s, e);
}

HtmlConverter::~HtmlConverter() {
  // Groups a stopped walk left open were never placed.
  for (VmlGroup& g : m_vmlGroups) delete g.frame;
}
