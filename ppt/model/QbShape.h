// QbShape: one shape of a slide page record as both presentation readers
// leave it for the page builder: its place in twips (group transforms
// applied), preset and flips, fill, line and text. QbGroup holds members.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/geometry/KrRect.h"
#include "graphics/shape/KrShapeEffects.h"
#include "graphics/shape/KrShapeGeometryData.h"
#include "graphics/shape/KrShapeRecords.h"
#include "ppt/model/SlideEmbeddedObject.h"
#include "ppt/model/SlideHyperlink.h"

struct DmlChartTheme;

struct SlideTable;
class OmmlEquation;
class KwpPenStroke;
class ObjDataBase;

// Colours are 0x00BBGGRR; kQbNoColour marks no colour.
constexpr uint32_t kQbNoColour = 0xFCFCFC;

// One run of text with its resolved character format.
struct SlideTextRun {
  std::u16string text;
  int32_t size = 1800;  // hundredths of a point
  bool bold = false;
  bool italic = false;
  bool underline = false;
  // The underline's kind in the text's codes (1 single, 2 words, 3 double,
  // 4 dotted, 5 dashed, ..., 0 single) and colour (none: the text's).
  int32_t underlineStyle = 0;
  uint32_t underlineColour = kQbNoColour;
  bool strike = false;
  bool doubleStrike = false;  // a strike through of two lines
  int32_t spacing = 0;  // added after each character, hundredths of a point
  bool shadow = false;    // the characters cast a shadow
  bool emboss = false;    // the characters stand out raised
  int32_t caps = 0;      // 0 as typed, 1 all capitals, 2 small capitals
  int32_t baseline = 0;  // thousandths of a percent: > 0 superscript, < 0 subscript
  uint32_t colour = 0x000000;
  uint32_t highlight = kQbNoColour;  // the colour marking the run's text, none when unset
  std::string latinFont;
  std::string eastAsianFont;
  // The face of the run's symbol characters (U+F020..U+F0FF), empty for the
  // run's own face.
  std::string symbolFont;
  // The run's language identifier (a binary presentation's language runs;
  // 0 none) and the mask of the language run it came from.
  uint16_t language = 0;
  uint32_t languageMask = 0;
  bool hyperlink = false;  // the run is a link's text
  // The run is Hebrew or Arabic text: its characters, spaces and
  // punctuation included, run right to left.
  bool rightToLeft = false;
  // The link the run's text belongs to (its action and target), or null;
  // neighbouring runs sharing one link make one document hyperlink.
  std::shared_ptr<const SlideLink> link;
  // An Office Math run (no text): the page builder gives a copy of it to
  // an inline equation frame.
  std::shared_ptr<OmmlEquation> equation;
};

// Appends a run to a paragraph's runs; when the run gives its symbol
// characters (the private-use codes U+F020..U+F0FF a symbol face's
// characters are written with) a face of their own, those characters go in
// runs set in that face and the others keep the run's.
inline void SlidePushSymbolRuns(SlideTextRun run, std::vector<SlideTextRun>* out) {
  auto symbolic = [](char16_t c) { return c >= 0xF020 && c <= 0xF0FF; };
  bool any = false;
  for (char16_t c : run.text) any = any || symbolic(c);
  if (run.symbolFont.empty() || !any) {
    out->push_back(std::move(run));
    return;
  }
  const std::u16string text = std::move(run.text);
  for (size_t at = 0; at < text.size();) {
    const bool sym = symbolic(text[at]);
    size_t end = at;
    while (end < text.size() && symbolic(text[end]) == sym) ++end;
    SlideTextRun piece = run;
    piece.text = text.substr(at, end - at);
    if (sym) piece.latinFont = piece.eastAsianFont = run.symbolFont;
    out->push_back(std::move(piece));
    at = end;
  }
}

struct SlideParagraph {
  std::vector<SlideTextRun> runs;
  int32_t align = 0;        // 0 left, 1 right, 2 centre, 3 justified, 6 distributed
  bool rightToLeft = false;  // the paragraph reads right to left
  int32_t level = 0;
  int32_t leftMargin = 0;   // twips
  int32_t indent = 0;       // twips (first line, relative)
  int32_t lineSpacing = 0;  // percent × 1000 (0: single), or
  int32_t lineSpacingPoints = 0;  // hundredths of a point when exact
  int32_t spaceBefore = 0;  // twips
  int32_t spaceAfter = 0;
  // Space given in percent of a line (× 1000; -1 none), turned into twips
  // once the paragraph's largest size is known.
  int32_t spaceBeforePercent = -1;
  int32_t spaceAfterPercent = -1;
  std::u16string bullet;    // the bullet's text (a character or a number)
  // The bullet is the paragraph's number: it takes the first run's bold,
  // italic and underline, which a bullet character does not.
  bool bulletNumbered = false;
  // A number's format code (1 "1.", 2 "1)", 3 "I.", 4 "A.", 5 "a)", 6 "a.",
  // 7 "i.", 8 circled, 9-11 CJK numerals), 0 for none.
  int32_t numberFormat = 0;
  uint32_t bulletColour = kQbNoColour;
  int32_t bulletSize = 0;   // hundredths of a point, 0: the first run's
  std::string bulletFont;
  SlideTextRun endRun;      // the paragraph mark's format
  // Tab stops (twips from the text's left edge; kind 0 left, 1 centre,
  // 2 right, 3 decimal) and the default tab distance (twips, 0: the
  // document's).
  struct TabStop {
    int32_t position;
    int32_t kind;
  };
  std::vector<TabStop> tabStops;
  int32_t defaultTab = 0;
  // Line breaking: Latin words and East Asian text kept whole at a line's
  // end, and punctuation hung past the margin.
  bool latinLineBreak = true;
  bool eastAsianLineBreak = true;
  bool hangingPunctuation = false;
};

struct QbFill {
  int32_t kind = 0;  // 0 none, 1 solid, 2 pattern, 3 gradient, 4 picture
  uint32_t colour = kQbNoColour;
  uint32_t colour2 = kQbNoColour;
  int32_t angle = 0;  // gradient angle, degrees
  struct Stop {
    int32_t position;  // 0..100
    uint32_t colour;
    int32_t alpha = 255;  // 0 clear .. 255 opaque
  };
  std::vector<Stop> stops;  // gradient stops in order
  int32_t alpha = 255;
  std::string pictureTarget;  // the package part of a picture fill
  bool tile = false;          // the picture repeats at its own size
  int32_t tileScaleX = 100;   // a tile's size in percent of the picture's, across
  int32_t tileScaleY = 100;   // and down
  // A picture fill's crop: left, top, right, bottom in thousandths of a
  // percent of the picture (negative values add room).
  int32_t crop[4] = {0, 0, 0, 0};
  // A pattern fill: the hatch pattern 1 to 54, drawn in colour on colour2.
  int32_t pattern = 0;
  // A binary presentation's background gradient: its style (1 horizontal,
  // 2 vertical, 3 diagonal up, 4 diagonal down, 5 from a corner, 6 from the
  // centre) and variant 1 to 4; style 0 draws along the angle.
  int32_t gradientStyle = 0;
  int32_t gradientVariant = 0;
  // A gradient along a path instead of a line: 1 circles, 2 rectangles
  // (the shape's own outline drawn as its box), growing from the focus, a
  // point in percent of the box (50, 50 its centre).
  int32_t path = 0;
  // A DrawingML line's angle scaled with the box (lin scaled): its eight
  // compass angles run corner to corner.
  bool scaled = false;
  int32_t focusX = 50;
  int32_t focusY = 50;
};

// The size class of an arrowhead from its width and length classes (0 narrow
// or short, 1 medium, 2 wide or long; -1 not given).
inline int32_t QbArrowheadSize(int32_t width, int32_t length) {
  const bool wMid = width == 1 || width == -1, lMid = length == 1 || length == -1;
  if (width == 0 && (length == 0 || lMid || length == 2)) return length == 0 ? 1 : length == 2 ? 3 : 2;
  if (width == 2 && (length == 0 || lMid || length == 2)) return length == 0 ? 7 : length == 2 ? 9 : 8;
  if (wMid && length == 0) return 4;
  if (wMid && length == 2) return 6;
  if (wMid && lMid) return length == width ? 5 : 1;
  return 1;
}

struct QbLine {
  bool visible = false;
  uint32_t colour = 0x000000;
  int32_t width = 12700;  // EMU
  int32_t dash = 0;       // 0 solid, else the pen's dash style (2..14)
  // Arrowheads in the drawing records' kinds (0 none, 1 triangle,
  // 2 stealth, 3 diamond, 4 oval, 5 open arrow) and their size classes,
  // (width class - 1) * 3 + length class (1 narrow-short ... 9 wide-long).
  int32_t headEnd = 0;
  int32_t tailEnd = 0;
  int32_t headSize = 5;
  int32_t tailSize = 5;
  int32_t compound = 1;   // 1 single, 2 double, 3 thick-thin, 4 thin-thick, 5 triple
  int32_t alpha = 255;
  // End caps and joins in the drawing records' codes (-1: not given):
  // cap 0 round, 1 square, 2 flat; join 0 bevel, 1 miter, 2 round.
  int32_t cap = -1;
  int32_t join = -1;
  // A patterned line: the hatch pattern 1 to 54 in the line colour on
  // patternBack (0 none).
  int32_t pattern = 0;
  uint32_t patternBack = 0xFFFFFF;
};

// A shadow as the drawing records describe one: type -1 none, 0 offset,
// 1 double, 2 rich, 3 shape, 4 drawing, 5 emboss or engrave, 6 a DrawingML
// outer shadow (drawn as its effect record). Offsets in EMU, opacity,
// scales and origins 16.16.
struct QbShadow {
  int32_t type = -1;
  uint32_t colour = 0x808080;
  int32_t opacity = 0x10000;
  int32_t offsetX = 25400, offsetY = 25400;
  int32_t secondX = 0, secondY = 0;
  int32_t scaleXToX = 0x10000, scaleYToX = 0, scaleXToY = 0, scaleYToY = 0x10000;
  int32_t originX = 0, originY = 0;
};

// The DrawingML effects of a shape, each present when its flag is set
// (records in the shape format's units: thousandths of a twip, 1/60000
// degree, 1/100000 scales, alpha bytes).
struct QbEffects {
  bool hasGlow = false, hasOuter = false, hasInner = false, hasReflection = false, hasSoftEdge = false;
  KrGlowEffect glow{};
  KrOuterShadowEffect outer{};
  KrInnerShadowEffect inner{};
  KrReflectionEffect reflection{};
  KrSoftEdgeEffect softEdge{};
  bool any() const { return hasGlow || hasOuter || hasInner || hasReflection || hasSoftEdge; }
};

// A binary presentation's per-shape animation information (the shape's
// AnimationInfoAtom), as the file gives it.
struct SlideAnimationInfo {
  uint32_t dimColour = 0;
  uint16_t flags = 0;
  uint32_t soundIdRef = 0;
  uint32_t delayTime = 0;
  uint16_t orderId = 0;
  uint16_t slideCount = 0;
  uint8_t buildType = 0;
  uint8_t effect = 0;
  uint8_t effectDirection = 0;
  uint8_t afterEffect = 0;
  uint8_t subEffect = 0;
  uint8_t oleVerb = 0;
};

class QbShape {
 public:
  enum Kind : uint8_t { kShape = 1, kPicture = 2, kGraphicFrame = 3, kConnector = 4, kGroup = 5, kObject = 6 };

  QbShape() = default;
  virtual ~QbShape() = default;
  QbShape(const QbShape&) = delete;
  QbShape& operator=(const QbShape&) = delete;

  uint8_t kind = kShape;
  int32_t id = 0;
  std::string name;
  KrRect rect;             // twips on the page
  int32_t rotation = 0;    // degrees, clockwise
  bool flipH = false;
  bool flipV = false;
  int32_t preset = 1;      // the engine's shape number
  // The adjust values given: those whose bit is set in the mask. DrawingML
  // values (gd fmla "val n") sit in the slot their guide name says; a
  // binary presentation's shape has a shape type of the drawing records as
  // its preset and its values in that type's own units.
  int32_t adjust[10] = {};
  bool legacyGeometry = false;
  uint16_t adjustMask = 0;
  QbFill fill;
  // A binary presentation's shape filled with the background its page
  // shows (fill type 9): the page's own, else its master's; the fill above
  // stands in on a page without one.
  bool fillsWithBackground = false;
  QbLine line;
  QbShadow shadow;
  QbEffects effects;
  bool hidden = false;
  // WordArt text style from the shape's text properties: bold, italic,
  // underline, strike-through, and the text booleans' bits 12 to 14 all set
  // (kept for the text effect).
  // The WordArt's own shape type (136 to 175: its warp), 0 for none.
  struct WordArtStyle {
    bool bold = false, italic = false, underline = false, strike = false, useBits = false;
    int32_t textEffect = 0;
  } wordArt;
  // The frame is made a highlighted frame (a DrawingML line with an end cap
  // the reader does not know).
  bool highlight = false;
  // The click action of the shape, or null.
  std::shared_ptr<const SlideLink> clickLink;
  // A binary shape's animation information, or null.
  std::unique_ptr<SlideAnimationInfo> animationInfo;
  // The placeholder type of the shape, 0 for none: a binary presentation's
  // placement type (12 the body of a notes page; the PPTX reader gives a
  // notes body 12 too) or, with placeholderFromPptx, the PPTX reader's
  // number of its `p:ph` type (SlidePlaceholder.h); placeholderVertical for
  // a `p:ph` of vertical orientation.
  int32_t placeholder = 0;
  bool placeholderFromPptx = false;
  bool placeholderVertical = false;
  // Text.
  std::vector<SlideParagraph> paragraphs;
  int32_t insets[4] = {144, 72, 144, 72};  // left, top, right, bottom, twips
  int32_t anchor = 0;                      // 0 top, 1 middle, 2 bottom
  bool wrap = true;
  bool growsWithText = false;  // the box fits its text (spAutoFit)
  // The text is set in a box of its own (a diagram drawing's txXfrm), not
  // in the outline's text rectangle.
  bool ownTextBox = false;
  bool vertical = false;
  // Pictures.
  std::string pictureTarget;  // the image part in the package
  // A binary presentation's picture, read when the page is built (shared
  // with the reader's list of them; it outlives the reader), or null.
  std::shared_ptr<ObjDataBase> deferredPicture;
  // The picture's source rectangle: thousandths of a percent cut from each
  // side (left, top, right, bottom).
  int32_t crop[4] = {};
  // The picture's adjustments: brightness and contrast in percent (-100 to
  // 100), its colour mode (1 normal, 2 grey scale, 3 black and white,
  // 4 washed out) and its transparent colour.
  int32_t pictureBrightness = 0;
  int32_t pictureContrast = 0;
  int32_t pictureColourMode = 1;
  uint32_t pictureTransparent = kQbNoColour;
  // A picture recoloured between two colours: 1 black stays black and
  // white becomes the duotone colour, 2 white stays white and black
  // becomes it; 0 none.
  int32_t pictureDuotoneMode = 0;
  uint32_t pictureDuotone = kQbNoColour;
  // The picture's opacity, 0 clear to 255 opaque (a faded overlay).
  int32_t pictureAlpha = 255;
  // Normal autofit: the text's font scale (thousandths of a percent).
  int32_t fontScale = 100000;
  // A custom outline (preset 0): its coordinate space (left, top, right,
  // bottom), guides, vertices and segment commands.
  bool customGeometry = false;
  int32_t geometryRect[4] = {0, 0, 21600, 21600};
  std::vector<GeometryGuide> guides;
  std::vector<GeometryVertex> vertices;
  std::vector<GeometrySegment> segments;
  // What the custom outline's own text rectangle (a:rect) lies inside the
  // shape's box on each side (left, top, right, bottom, twips): added to
  // the text insets, so the text is set in that rectangle.
  int32_t textRectInsets[4] = {0, 0, 0, 0};
  // The connection limits of a binary presentation's freeform (xLimo and
  // yLimo, in its coordinate space), each with its given flag.
  int32_t limo[2] = {0, 0};
  bool limoGiven[2] = {false, false};
  // A chart graphic frame: the chart part of the package and the
  // relationship id that names it (the chart is drawn by the chart code).
  std::string chartPart;
  std::string chartRelId;
  // The theme the chart is drawn with (the slide master's), carried into
  // the chart part's bytes; null when the presentation has none.
  std::shared_ptr<const DmlChartTheme> chartTheme;
  // A table: a graphic frame's, or a binary presentation's table group
  // (SlideTable.h). The page builder makes a table frame of it.
  std::shared_ptr<SlideTable> table;
  // 3-D: the extruded body, how it is seen and lit, and a perspective
  // transform of the flat shape, each present when the shape's records
  // give one. The page builder hands the body and its view to the shape
  // format; the perspective record is kept for the shape's readers.
  std::unique_ptr<ShapeExtrusion> extrusion;
  std::unique_ptr<ShapeExtrusionView> extrusionView;
  std::unique_ptr<ShapePerspective> perspective;
  // A media link of a picture: 1 audio, 2 QuickTime, 3 video (0 none), and
  // its target: a part of the package, or an address outside it
  // (mediaExternal; never opened by the reader).
  // A slide object made for other content (kind kObject): its object type
  // (29 an equation), flag byte and content (the equation it shows).
  int32_t objectType = 0;
  uint8_t objectFlags = 0;
  std::shared_ptr<OmmlEquation> equation;
  // A pen drawing's strokes (borrowed from the reader, which outlives the
  // page records), or null.
  const KwpPenStroke* ink = nullptr;
  int32_t mediaKind = 0;
  std::string mediaTarget;
  bool mediaExternal = false;
  // The object the shape embeds (its frame holds the object's record, its
  // picture the object's preview), or null.
  std::shared_ptr<const SlideEmbeddedObject> embedded;
};

class QbGroup : public QbShape {
 public:
  QbGroup() { kind = kGroup; }
  std::vector<std::unique_ptr<QbShape>> members;
};
