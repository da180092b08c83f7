// A drawing shape of a sheet whose outline is OfficeArt custom geometry:
// the geometry read from the shape's properties (geometry box, vertices,
// path commands, guides), turned into path records, mapped into a target
// rectangle and drawn with the shape's fill and line formats.
//
// Path-record commands: 1 move to, 2 line to, 6 close the figure, 7 end of
// the path, 9 cubic curve (the point and the next two), 10 quadratic curve
// (the point and the next one), 11-15 point runs drawn as lines; 3, 4, 5
// and 8 are skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/geometry/KrRect.h"
#include "common/text/KrString.h"
#include "graphics/shape/KrOfficeArtFreeForm.h"
#include "sheet/paint/xlsFillDrawing.h"

class KrPainter;
class xlsFillFormat;
class xlsLineFormat;
class xlsSheetObj;

class xlsFrameObjectB {
 public:
  static constexpr int32_t kNoAdjust = static_cast<int32_t>(0x80000000u);
  static constexpr size_t kMaxPathEntries = 1 << 16;
  static constexpr size_t kMaxPathRecords = 4096;

  struct PathEntry {
    double x = 0, y = 0;
    uint16_t command = 0;
  };
  struct PathRecord {
    std::vector<PathEntry> entries;
    uint8_t kind = 0;  // 7: a closed outline
    uint8_t flag = 0;
  };

  xlsFrameObjectB() = default;
  // A copy with the geometry, paths and settings, its anchor back at 0, 0, 1000, 1000.
  xlsFrameObjectB clone() const;

  // The fill and line parts taken from a drawing object (colours 0x00BBGGRR
  // marked direct, as the sheet's formats hold them).
  struct Parts {
    int32_t fillPattern = 1;  // 0 none, 1 solid, 2-54 patterns, 62 gradient, 76 picture
    int32_t fillFore = 0x2000000 | 0xFFFFFF;
    int32_t fillBack = 0x2000000 | 0xFFFFFF;
    int32_t fillPicture = 0;
    int16_t lineStyle = 1;  // the pen's styles; 255 none
    int32_t lineColour = 0x2000000;
    int32_t lineWeight = 40;  // twips
  };
  // A line that gives no width of its own is this wide (25,400 EMU).
  static constexpr int32_t kDefaultLineTwips = 40;

  // Takes from a sheet drawing object: its cell anchor (first column, first
  // row, last column, last row), the fill and line of its shape, its name
  // and description, the rotation (modulo 360), the flips, the text
  // settings, the embedded-object reference, and the free-form geometry it
  // was read with (the outline's path records). Answers whether the object
  // had a shape to take the formats from.
  bool applyRecord(const xlsSheetObj& record);
  // Fill and line formats of the parts, for paintBackground and draw.
  void makeFormats(xlsFillFormat* fill, xlsLineFormat* line) const;

  // The geometry's coordinate origin and extent.
  void setGeometryFrame(double x0, double y0, double x1, double y1);
  // Appends a path record; false past the bounds above.
  bool addPathRecord(const std::vector<PathEntry>& entries, uint8_t kind, uint8_t flag);
  bool hasClosedPath() const;
  // The fill names a solid or pattern fill in a visible colour.
  static bool hasFill(const xlsFillFormat* fill);
  // Takes the geometry box, vertices, commands and guides of the shape's
  // properties and makes its path records; false (nothing changed) when
  // the vertices are missing or refused. Vertices that name guides are
  // placed at the guide's value (the adjust values given above feed the
  // guides).
  bool loadGeometry(const KrOfficeArtFreeFormData& data);

  // The outline mapped into the target rectangle (turned by the rotation
  // about the rectangle's centre): one item per figure.
  std::vector<xlsShapePathItem> buildOutline(const KrRect& target) const;
  // The bounding box of the outline in the target rectangle (empty without points).
  KrRect boundsInTarget(const KrRect& target) const;
  // Fills the rectangle with the fill and, when the line shows, strokes
  // it one unit inside.
  void paintBackground(KrPainter* painter, const KrRect& rect, const xlsFillFormat* fill, xlsLineFormat* line,
                       int32_t dpi, const std::function<uint32_t(int32_t)>& colourOf) const;
  // Fills the closed figures (shade modes 3-6 scale the colour to 107,
  // 113, 80 and 60 %) and strokes the outline.
  void draw(KrPainter* painter, const KrRect& target, const xlsFillFormat* fill, xlsLineFormat* line,
            int32_t shadeMode, int32_t dpi, const std::function<uint32_t(int32_t)>& colourOf) const;

  KrRect anchor{0, 0, 1000, 1000};
  double frame[4] = {0.0, 0.0, 1000.0, 1000.0};
  int32_t geometry[4] = {0, 0, 21600, 21600};  // left, top, width, height
  int32_t adjust[2] = {kNoAdjust, kNoAdjust};
  double scaleX = 1.0, scaleY = 1.0;
  int32_t rotation = 0;  // degrees, 0-359
  std::vector<PathRecord> paths;
  Parts parts;
  KrString name, description;
  uint8_t flipH = 0, flipV = 0;
  int32_t textInsets[4] = {144, 72, 144, 72};  // twips: left, top, right, bottom
  uint8_t textAnchor = 0, textWrap = 1, textVertical = 0;
  uint8_t embedded = 0;       // the object shows an embedded object
  std::string embeddedPart;   // its package part or storage
};
