/*
 * Turns an OfficeArt custom outline into path records, maps those into a target rectangle and
 * paints them. applyRecord copies a sheet object's settings, hands its free-form data to
 * loadGeometry and keeps fill and line as plain parts, which makeFormats later writes into format
 * objects. loadGeometry resolves the vertices, guides included, into paths; buildOutline flattens
 * the paths into device points for draw and boundsInTarget. Adjust values have to be set before
 * loadGeometry runs, because guide values are worked out there and stored as plain numbers.
 */
#include "sheet/paint/xlsFrameObjectB.h"

#include <algorithm>
#include <cmath>

#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrLineFormat.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeGeometryData.h"
#include "graphics/shape/KrShapeGuides.h"
#include "graphics/shape/ShapeGeometryContext.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

// A vertex coordinate: a constant, or the value of the guide it names
// (evaluated by the shape engine's guide formulas, with the shape's adjust
// values and geometry box).
double CoordinateOf(const GeometryOperand& o, ShapeGeometryContext* guides) {
  // Kinds 0 and 3 hold the coordinate itself, read as a signed 32-bit number; kinds 1 and 4 hold a
  // guide reference. Other kinds, or a guide without a context, give 0.
  if (o.kind == 0 || o.kind == 3) return static_cast<double>(static_cast<int32_t>(o.value));
  if ((o.kind == 1 || o.kind == 4) && guides != nullptr) return guideValue(guides, o.value);
  return 0;
}

// How many vertices one item of a command uses.
int32_t VerticesPerItem(uint16_t command) {
  // The count must match how buildOutline consumes entries: a cubic takes three and a quadratic
  // two. Close, end and unknown commands give 0, so loadGeometry uses up no vertices for them.
  switch (command) {
    case kSegLineTo:
    case kSegMoveTo:
    case kSegQuadrantX:
    case kSegQuadrantY:
      return 1;
    case kSegQuadTo:
      return 2;
    case kSegCurveTo:
    case kSegAngleEllipse:
    case kSegAngleEllipseTo:
    case kSegAngleEllipseCw:
    case kSegAngleEllipseToCw:
      return 3;
    case kSegArc:
    case kSegArcTo:
    case kSegClockwiseArc:
    case kSegClockwiseArcTo:
      return 4;
    default:
      return 0;
  }
}

// The path-record command of a geometry command.
uint16_t PathCommandOf(uint16_t command) {
  // Several geometry commands share one record command, since buildOutline draws 11 to 15 as plain
  // lines anyway. Unknown commands become 0, which adds no entries because their vertex count is 0
  // too.
  switch (command) {
    case kSegMoveTo: return 1;
    case kSegLineTo: return 2;
    case kSegClose: return 6;
    case kSegEnd: return 7;
    case kSegCurveTo: return 9;
    case kSegQuadTo: return 10;
    case kSegAngleEllipse:
    case kSegAngleEllipseTo: return 11;
    case kSegArc:
    case kSegArcTo: return 12;
    case kSegClockwiseArc:
    case kSegClockwiseArcTo: return 13;
    case kSegQuadrantX: return 14;
    case kSegQuadrantY: return 15;
    default: return 0;
  }
}

}  // namespace

xlsFrameObjectB xlsFrameObjectB::clone() const {
  xlsFrameObjectB copy(*this);
  copy.anchor = KrRect(0, 0, 1000, 1000);
  return copy;
}

void xlsFrameObjectB::setGeometryFrame(double x0, double y0, double x1, double y1) {
  frame[0] = x0, frame[1] = y0, frame[2] = x1, frame[3] = y1;
}

// The entry limit counts the entries of the stored records together with the new ones. Both limits
// are tested before the append, so a refusal leaves the paths unchanged.
bool xlsFrameObjectB::addPathRecord(const std::vector<PathEntry>& entries, uint8_t kind, uint8_t flag) {
  size_t total = entries.size();
  for (const PathRecord& p : paths) total += p.entries.size();
  if (paths.size() >= kMaxPathRecords || total > kMaxPathEntries) return false;
  paths.push_back(PathRecord{entries, kind, flag});
  return true;
}

bool xlsFrameObjectB::hasClosedPath() const {
  return std::any_of(paths.begin(), paths.end(), [](const PathRecord& p) { return p.kind == 7; });
}

// The range takes in solid, the hatches and 56-60. Gradient 62 and picture 76 lie outside it, so
// draw and paintBackground do no filling for them.
bool xlsFrameObjectB::hasFill(const xlsFillFormat* fill) {
  return fill != nullptr && fill->pattern >= 1 && fill->pattern <= 60 && fill->percentage > 0;
}

bool xlsFrameObjectB::loadGeometry(const KrOfficeArtFreeFormData& data) {
  std::vector<GeometryVertex> vertices;
  std::vector<GeometrySegment> segments;
  std::vector<GeometryGuide> guides;
  // Decoding goes into locals first, so refused data leaves the geometry box and the old paths as
  // they were.
  if (!KrOfficeArtDecodeFreeForm(data, &vertices, &segments, &guides)) return false;
  geometry[0] = data.geometry[0];
  geometry[1] = data.geometry[1];
  // The data gives left, top, right and bottom; the members keep origin and size. The absolute
  // value keeps the size from going negative when the edges come in reverse order.
  geometry[2] = std::abs(data.geometry[2] - data.geometry[0]);
  geometry[3] = std::abs(data.geometry[3] - data.geometry[1]);
  ShapeGeometryData table;
  for (const GeometryGuide& g : guides)
    if (!table.guides.append(g)) break;
  table.coordX = geometry[0];
  table.coordY = geometry[1];
  table.coordWidth = geometry[2];
  table.coordHeight = geometry[3];
  ShapeGeometryContext context(nullptr, KrRect(geometry[0], geometry[1], geometry[0] + geometry[2],
                                               geometry[1] + geometry[3]));
  // The context points at the local table, so guide values have to be taken before this method
  // returns; CoordinateOf does that in the loop below.
  context.geometry = &table;
  for (int32_t i = 0; i < 2; ++i) {
    // An adjust value left at kNoAdjust is not marked as given, so the context can tell it from a
    // real 0.
    if (adjust[i] == kNoAdjust) continue;
    context.adjust[i] = adjust[i];
    context.given[i] = 1;
  }
  std::vector<PathRecord> made;
  PathRecord current;
  // The vertex index v runs on across the segments, because the commands share one vertex list and
  // take from it in order. total caps the entries made from vertices.
  size_t v = 0, total = 0;
  // Stores the figure collected so far under the given kind and starts a new one. Empty figures
  // are dropped, and so are figures past kMaxPathRecords, but current is reset either way.
  auto flush = [&](uint8_t kind) {
    if (!current.entries.empty() && made.size() < kMaxPathRecords) {
      current.kind = kind;
      made.push_back(std::move(current));
    }
    current = PathRecord();
  };
  for (const GeometrySegment& s : segments) {
    const uint16_t command = PathCommandOf(s.command);
    if (s.command == kSegClose) {
      // The close entry carries no point. Kind 7 is what hasClosedPath and buildOutline look for
      // to treat the record as closed.
      current.entries.push_back(PathEntry{0, 0, 6});
      flush(7);
      continue;
    }
    if (s.command == kSegEnd) {
      // current.kind is still 0 here, so an end without a close before it leaves an open figure.
      flush(current.kind);
      continue;
    }
    const int32_t per = VerticesPerItem(s.command);
    // A count of 0 is taken as one item. A curve command with count 2 uses 2 x 3 = 6 vertices; the
    // loops stop early when the vertices run out.
    for (uint32_t item = 0; item < std::max<uint32_t>(s.count, 1) && per > 0; ++item) {
      for (int32_t k = 0; k < per && v < vertices.size() && total < kMaxPathEntries; ++k, ++v, ++total) {
        // A further move-to closes off the open record as kind 0, so a move-to with count 2 starts
        // two records.
        if (s.command == kSegMoveTo && k == 0 && !current.entries.empty()) flush(0);
        current.entries.push_back(PathEntry{CoordinateOf(vertices[v].x, &context), CoordinateOf(vertices[v].y, &context),
                                            command});
      }
    }
  }
  // Points after the last close or end still form an open figure. The old paths are replaced only
  // now, when the new set is complete.
  flush(0);
  paths = std::move(made);
  return true;
}

std::vector<xlsShapePathItem> xlsFrameObjectB::buildOutline(const KrRect& target) const {
  std::vector<xlsShapePathItem> out;
  // An empty extent falls back to 21600, which keeps the divisions in map from dividing by zero.
  const double gw = geometry[2] > 0 ? geometry[2] : 21600, gh = geometry[3] > 0 ? geometry[3] : 21600;
  const double w = target.right - target.left, h = target.bottom - target.top;
  // The double modulo brings negative angles into 0-359 before the change to radians: -90 becomes
  // 270.
  const double turn = ((rotation % 360) + 360) % 360 * 3.14159265358979 / 180.0;
  const double cosA = std::cos(turn), sinA = std::sin(turn);
  const double mx = (target.left + target.right) / 2.0, my = (target.top + target.bottom) / 2.0;
  // Scales from the geometry box to the target, then turns about the target's centre. With a box 0
  // to 21600 and a target 0 to 200, x = 10800 lands on 100. Since y grows downward, a positive
  // rotation turns clockwise. Rounding comes last, so that no error is added before the turn.
  auto map = [&](double x, double y) {
    double px = target.left + (x - geometry[0]) * w / gw, py = target.top + (y - geometry[1]) * h / gh;
    if (turn != 0) {
      const double dx = px - mx, dy = py - my;
      px = mx + dx * cosA - dy * sinA;
      py = my + dx * sinA + dy * cosA;
    }
    return KrPoint(static_cast<int32_t>(std::lround(px)), static_cast<int32_t>(std::lround(py)));
  };
  for (const PathRecord& p : paths) {
    xlsShapePathItem item;
    item.closed = p.kind == 7;
    double cx = 0, cy = 0;
    const std::vector<PathEntry>& e = p.entries;
    for (size_t i = 0; i < e.size(); ++i) {
      const uint16_t c = e[i].command;
      // A record without a leading move-to takes its first drawable entry as the start point and
      // then also handles that entry by its command. Close and end entries before the first point
      // are skipped, as there is nothing to close.
      if (c == 1 || item.points.empty()) {
        if (c == 6 || c == 7) continue;
        // A move-to inside a record ends the figure so far as an item of its own.
        if (c == 1 && !item.points.empty()) {
          out.push_back(item);
          item.points.clear();
        }
        cx = e[i].x, cy = e[i].y;
        item.points.push_back(map(cx, cy));
        if (c == 1) continue;
      }
      if (c == 2 || (c >= 11 && c <= 15)) {
        cx = e[i].x, cy = e[i].y;
        item.points.push_back(map(cx, cy));
      } else if (c == 9 && i + 2 < e.size()) {
        // Flattened into eight steps.
        for (int32_t k = 1; k <= 8; ++k) {
          // cx, cy is the curve's start in geometry units. It is not emitted again, as it is
          // already in the list; at k = 8, t is 1 and the point is the curve's end.
          const double t = k / 8.0, u = 1 - t;
          const double x = u * u * u * cx + 3 * u * u * t * e[i].x + 3 * u * t * t * e[i + 1].x + t * t * t * e[i + 2].x;
          const double y = u * u * u * cy + 3 * u * u * t * e[i].y + 3 * u * t * t * e[i + 1].y + t * t * t * e[i + 2].y;
          item.points.push_back(map(x, y));
        }
        // The end point becomes the start of the next piece, and the two further entries of this
        // curve are stepped over.
        cx = e[i + 2].x, cy = e[i + 2].y;
        i += 2;
      } else if (c == 10 && i + 1 < e.size()) {
        for (int32_t k = 1; k <= 8; ++k) {
          const double t = k / 8.0, u = 1 - t;
          // For one coordinate with start 0, control 100 and end 200, the step t = 0.5 gives 0 +
          // 50 + 50 = 100.
          const double x = u * u * cx + 2 * u * t * e[i].x + t * t * e[i + 1].x;
          const double y = u * u * cy + 2 * u * t * e[i].y + t * t * e[i + 1].y;
          item.points.push_back(map(x, y));
        }
        cx = e[i + 1].x, cy = e[i + 1].y;
        i += 1;
      } else if (c == 6) {
        item.closed = true;
      } else if (c == 7) {
        break;
      }
    }
    if (!item.points.empty()) out.push_back(item);
  }
  return out;
}

KrRect xlsFrameObjectB::boundsInTarget(const KrRect& target) const {
  KrRect box;
  bool any = false;
  for (const xlsShapePathItem& item : buildOutline(target)) {
    for (const KrPoint& p : item.points) {
      if (!any) {
        // The first point seeds the box; starting from zeros would pull the box to the origin. The
        // right and bottom edges are the largest point coordinates themselves, not one past them.
        box = KrRect(p.x, p.y, p.x, p.y);
        any = true;
      }
      box.left = std::min(box.left, p.x), box.top = std::min(box.top, p.y);
      box.right = std::max(box.right, p.x), box.bottom = std::max(box.bottom, p.y);
    }
  }
  return box;
}

void xlsFrameObjectB::paintBackground(KrPainter* painter, const KrRect& rect, const xlsFillFormat* fill,
                                      xlsLineFormat* line, int32_t dpi,
                                      const std::function<uint32_t(int32_t)>& colourOf) const {
  if (painter == nullptr) return;
  // The fill goes first, so that the border drawn afterwards stays on top of it.
  if (hasFill(fill)) FillShape(fill, painter, rect.left, rect.top, rect.right, rect.bottom, 0, colourOf);
  if (line != nullptr && line->style != 255) {
    xlsShapePathItem box;
    box.closed = true;
    box.points = {KrPoint(rect.left + 1, rect.top + 1), KrPoint(rect.right - 1, rect.top + 1),
                  KrPoint(rect.right - 1, rect.bottom - 1), KrPoint(rect.left + 1, rect.bottom - 1)};
    StrokeShapeOutline(line, painter, {box}, dpi, colourOf);
  }
}

void xlsFrameObjectB::draw(KrPainter* painter, const KrRect& target, const xlsFillFormat* fill, xlsLineFormat* line,
                           int32_t shadeMode, int32_t dpi, const std::function<uint32_t(int32_t)>& colourOf) const {
  if (painter == nullptr) return;
  const std::vector<xlsShapePathItem> outline = buildOutline(target);
  if (hasFill(fill)) FillPathItems(fill, painter, outline, shadeMode, colourOf);
  if (line != nullptr) StrokeShapeOutline(line, painter, outline, dpi, colourOf);
}

// Drawing objects.

bool xlsFrameObjectB::applyRecord(const xlsSheetObj& record) {
  anchor = KrRect(record.anchor.col1, record.anchor.row1, record.anchor.col2, record.anchor.row2);
  name = record.name;
  description = record.description;
  rotation = ((record.getRotation() % 360) + 360) % 360;
  flipH = record.isFlippedH() ? 1 : 0;
  flipV = record.isFlippedV() ? 1 : 0;
  for (int k = 0; k < 4; ++k) textInsets[k] = record.text.insets[k];
  textAnchor = record.text.anchor;
  textWrap = record.text.wrap;
  textVertical = record.text.vertical;
  embedded = record.oleFlag;
  embeddedPart = record.embedded.part;
  // data only borrows the record's arrays, so it must not be kept beyond this call. loadGeometry
  // reads the adjust values as they stand now.
  if (record.freeForm != nullptr) {
    const xlsFreeFormGeometry& g = *record.freeForm;
    KrOfficeArtFreeFormData data;
    data.vertices = g.vertices.data();
    data.verticesSize = g.vertices.size();
    data.segments = g.segments.data();
    data.segmentsSize = g.segments.size();
    data.guides = g.guides.data();
    data.guidesSize = g.guides.size();
    for (int k = 0; k < 4; ++k) data.geometry[k] = g.box[k];
    loadGeometry(data);  // refused vertices leave the outline as it was
  }
  const KrShape* shape = record.shape();
  // The anchor, texts, rotation and geometry are already taken when this answers false; the fill
  // and line parts keep their earlier values.
  if (shape == nullptr) return false;
  // The shape's colours are 0x00BBGGRR; the sheet's formats mark them direct.
  auto direct = [](uint32_t c) { return static_cast<int32_t>(0x2000000u | (c & 0xFFFFFFu)); };
  const KrFillFormat& f = shape->m_fill;
  parts.fillFore = direct(f.m_crColor);
  parts.fillBack = direct(f.m_crBackColor);
  parts.fillPicture = 0;
  switch (f.m_nType) {
    case kFillNone: parts.fillPattern = 0; break;
    case kFillSolid: parts.fillPattern = 1; break;
    // Pattern numbers outside 2-54 fall back to a solid fill.
    case kFillPattern: parts.fillPattern = f.m_nPattern >= 2 && f.m_nPattern <= 54 ? f.m_nPattern : 1; break;
    case kFillGradient: parts.fillPattern = 62; break;
    case kFillPicture:
      parts.fillPattern = 76;
      parts.fillPicture = f.m_pPicture != nullptr ? static_cast<int32_t>(f.m_pPicture->m_nPictureId) : 0;
      break;
    default: parts.fillPattern = 1; break;
  }
  const KrLineFormat& l = shape->m_line;
  // Style 0 of the shape means no line and becomes 255, the value the stroking code skips.
  parts.lineStyle = l.m_nStyle == 0 ? 255 : l.m_nStyle;
  parts.lineColour = direct(l.m_crColor);
  // A negative width counts as 0, which StrokeShapeOutline still draws at least a pixel wide.
  parts.lineWeight = l.m_bHasWidth != 0 ? std::max(0, l.m_nWidth) : kDefaultLineTwips;
  return true;
}

void xlsFrameObjectB::makeFormats(xlsFillFormat* fill, xlsLineFormat* line) const {
  if (fill != nullptr) {
    // Either pointer may be null, so a caller can ask for just one of the formats.
    fill->set(parts.fillPattern, parts.fillFore, parts.fillBack, 0);
    fill->pictureId = parts.fillPicture;
  }
  if (line != nullptr) line->set(parts.lineStyle, parts.lineColour, parts.lineWeight, 0);
}
