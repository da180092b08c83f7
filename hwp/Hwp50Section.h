// Hwp50SectionReader: the paragraphs of one HWP 5.0 section stream
// ("BodyText/Section%d", inflated), one top-level paragraph at a time, each
// with the controls its text anchors (section and column definitions,
// headers, footers, tables with their cells' paragraphs). Nothing here
// knows the word-processor model: Hwp50Importer places what is read.
//
// A paragraph is its header record (tag 66) and the records one level
// deeper that follow it: text (67), character-shape runs (68), line
// segments (69), range tags (70) and control headers (71), whose own
// children are deeper still. Records the reader does not use are skipped by
// their sizes, never read as the next record. Paragraph lists and tables
// nest at most kHwpNestLimit deep; a deeper list is skipped whole.
#pragma once

#include <cstdint>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "hwp/Hwp50DocInfo.h"
#include "hwp/Hwp50RecordReader.h"

constexpr int32_t kHwpNestLimit = 32;
constexpr uint32_t kHwpCellLimit = 65535;  // cells of all tables of a section

// Control ids: four characters, the first in the top byte.
constexpr uint32_t HwpCtrlId(char a, char b, char c, char d) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) |
         static_cast<uint32_t>(static_cast<uint8_t>(d));
}

struct Hwp50Run {
  uint32_t start = 0;  // HWP position (an extended control counts 8)
  uint32_t charShapeId = 0;
};

// Lengths in twips.
struct Hwp50PageDef {
  int32_t width = 0;
  int32_t height = 0;
  int32_t left = 0;
  int32_t right = 0;
  int32_t top = 0;
  int32_t bottom = 0;
  int32_t header = 0;
  int32_t footer = 0;
  int32_t gutter = 0;
  uint32_t property = 0;  // bit 0 landscape, bits 1-2 binding
  int32_t paperKind = -1;  // given by the file (HWP 3); -1: from the size
};

struct Hwp50ColumnDef {
  uint32_t property = 0;  // bits 2-9 count, bit 12 equal widths
  int32_t gap = 0;        // twips
  // Fractions of 32,768 of the text width; empty with equal widths.
  std::vector<uint32_t> widths;
  std::vector<uint32_t> gaps;
  // The line between columns: its kind (0 none), width code and colour
  // (0x00BBGGRR).
  uint8_t separatorKind = 0;
  uint8_t separatorWidth = 0;
  uint32_t separatorColour = 0;
  int32_t count() const {
    const int32_t n = static_cast<int32_t>((property >> 2) & 0xFF);
    return n < 1 ? 1 : n;
  }
  bool equal() const { return (property & 0x1000) != 0 || widths.empty(); }
};

// How a section's footnotes (or endnotes) are numbered and set off from
// the text. Lengths in twips.
struct Hwp50NoteShape {
  uint32_t property = 0;
  uint16_t userSymbol = 0;
  uint16_t prefix = 0;
  uint16_t suffix = 0;
  uint16_t startNumber = 0;
  int32_t dividerLength = 0;
  int32_t spaceAbove = 0;  // above the divider
  int32_t spaceBelow = 0;  // between the divider and the notes
  int32_t spaceBetween = 0;
  // The divider line: compound kind (1 single, 2-5 the multiple lines; 0
  // as the record left it unsaid), its thickness and colour.
  uint8_t dividerCompound = 0;
  int32_t dividerWidth = 0;
  bool hasColour = false;
  uint32_t dividerColour = 0;
};

// One of a section's three page borders (both, even and odd pages).
struct Hwp50PageBorderFill {
  uint32_t property = 0;
  int32_t spacing[4] = {0, 0, 0, 0};  // left, right, top, bottom, twips
  uint16_t borderFillId = 0;          // 1-based
};

// One line of a paragraph as its writer laid it out. Lengths in twips.
struct Hwp50LineSegment {
  uint32_t textStart = 0;  // HWP position of the line's first character
  int32_t top = 0;         // from the top of the body area (of its column)
  int32_t height = 0;
  int32_t textHeight = 0;
  int32_t baseline = 0;
  int32_t spacing = 0;
  int32_t columnStart = 0;  // from the left of the body area
  int32_t width = 0;
  uint32_t flags = 0;
};

struct Hwp50Control;

// A range tag: from `start` up to `end` (HWP positions), kind in the top
// 8 bits of `tag` (1 the runs' own shapes, 2 a shade of the colour in the
// low 24 bits, 0x00BBGGRR).
struct Hwp50RangeTag {
  uint32_t start = 0;
  uint32_t end = 0;
  uint32_t tag = 0;
};

struct Hwp50Paragraph {
  std::u16string text;              // cells as placed (line break 11, tab 9)
  std::vector<uint32_t> positions;  // the HWP position of each unit of text
  std::vector<Hwp50Run> runs;
  std::vector<Hwp50RangeTag> rangeTags;
  uint32_t charCount = 0;
  uint16_t paraShapeId = 0;
  uint8_t styleId = 0;
  uint8_t breakKind = 0;  // bit 0 section, 1 columns, 2 page, 3 column
  // The lines its writer laid out (none when the file has no segments).
  std::vector<Hwp50LineSegment> lines;
  // The height of those lines one after another (text height and spacing
  // each; twips), in lists too.
  int64_t laidHeight = 0;
  int8_t align = -1;      // the model's alignment instead of the shape's (-1: none)
  // The text index at each field end, in order.
  std::vector<uint32_t> fieldEnds;
  // The text indexes, in order, of characters the private-use table gave.
  std::vector<uint32_t> privateUse;
  // The text indexes, in order, of the characters of a generated paragraph
  // number (the outline number of a 3.0 paragraph): they become label cells.
  std::vector<uint32_t> labelUnits;
  // With label units: the number format of the label's list level (-1 an
  // empty level) and the level the paragraph's lines take.
  bool hasOutline = false;
  int16_t outlineFormat = -1;
  uint8_t outlineLineLevel = 0;
  // Extended controls in text order, each with the text index it stands at.
  std::vector<std::unique_ptr<Hwp50Control>> controls;
};

struct Hwp50Cell {
  uint32_t property = 0;
  uint16_t column = 0;
  uint16_t row = 0;
  uint16_t columnSpan = 1;
  uint16_t rowSpan = 1;
  int32_t width = 0;                  // twips
  int32_t height = 0;                 // twips
  uint32_t hwpWidth = 0;              // the width as the file gives it (HWPUNIT)
  int32_t margins[4] = {0, 0, 0, 0};  // left, right, top, bottom, twips
  uint16_t borderFillId = 0;
  std::vector<Hwp50Paragraph> paragraphs;
};

struct Hwp50Table {
  uint32_t property = 0;
  int32_t rows = 0;
  int32_t columns = 0;
  int32_t cellSpacing = 0;            // twips
  int32_t margins[4] = {0, 0, 0, 0};  // left, right, top, bottom, twips
  uint16_t borderFillId = 0;
  // The first zone of cells with a border fill of its own: rows zone[0] to
  // zone[2], cells zone[1] to zone[3] of each row (0-based, inclusive);
  // zoneFillId 0 without a zone.
  uint16_t zone[4] = {0, 0, 0, 0};
  uint16_t zoneFillId = 0;
  int32_t width = 0;  // twips, from the control's object properties
  int32_t height = 0;
  // The room kept around the table (left, right, top, bottom, twips): the
  // control's outer margins, with a caption's room on its side.
  int32_t outerMargins[4] = {0, 0, 0, 0};
  // The caption's side: 0 left, 1 right, 2 top, 3 bottom, -1 no caption.
  int32_t captionSide = -1;
  // Of a top or bottom caption's room, the part its lines fill (320 twips
  // a paragraph); the gap is the rest.
  int32_t captionLineRoom = 0;
  // A top or bottom caption's box: its width (twips, 0 when not given) and
  // whether it spans the table's outer margins too.
  int32_t captionWidth = 0;
  bool captionSpansMargins = false;
  std::vector<Hwp50Cell> cells;
};

// The common block of an object control (tables, drawing objects).
// Lengths in twips.
struct Hwp50ObjectPlacement {
  // bit 0 as a character; bits 3-4 vertical reference (0 paper, 1 page,
  // 2 paragraph); 5-7 vertical alignment; 8-9 horizontal reference (0 paper,
  // 1 page, 2 column, 3 paragraph); 10-12 horizontal alignment; 21-23 wrap.
  uint32_t property = 0;
  int32_t vOffset = 0;
  int32_t hOffset = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t zOrder = 0;
  int32_t margins[4] = {0, 0, 0, 0};  // left, right, top, bottom
  bool asCharacter() const { return (property & 1) != 0; }
  uint32_t vRelative() const { return (property >> 3) & 3; }
  uint32_t vAlign() const { return (property >> 5) & 7; }
  uint32_t hRelative() const { return (property >> 8) & 3; }
  uint32_t hAlign() const { return (property >> 10) & 7; }
  uint32_t wrap() const { return (property >> 21) & 7; }
};

// A picture drawing object ("$pic" with its picture record), or an
// embedded OLE object ("$ole" with its OLE record: a frame of its size).
struct Hwp50Picture {
  bool ole = false;
  uint16_t binId = 0;  // 1-based binary-data item
  // The picture's own extent and the part of it shown, in its units.
  int32_t imageRight = 0;
  int32_t imageBottom = 0;
  // The size of the picture as its file has it, the units of the crop
  // (0 where the record does not say; the extent above stands for it).
  int32_t originalWidth = 0;
  int32_t originalHeight = 0;
  int32_t crop[4] = {0, 0, 0, 0};  // left, top, right, bottom
  int32_t innerMargins[4] = {0, 0, 0, 0};  // left, right, top, bottom, twips
  uint32_t borderColour = 0;  // 0x00BBGGRR
  int32_t borderWidth = 0;    // twips; 0 without a border
  uint32_t borderKind = 0;    // line type, 0 none
  uint8_t borderTransparency = 0;  // 0 opaque .. 255
  int8_t brightness = 0;
  int8_t contrast = 0;
  uint8_t effect = 0;  // 0 as is, 1 grey scale, 2 black and white
  int32_t rotation = 0;  // degrees, clockwise
  uint32_t flips = 0;    // bit 0 horizontal, bit 1 vertical
  // Picture effects as stored (lengths in points, angles in degrees,
  // transparencies 0..1); `effects` bit 0 shadow, 1 glow, 3 reflection.
  uint32_t effects = 0;
  struct Shadow {
    int32_t style = 0;  // 0 outer, 1 inner
    float transparency = 0, blur = 0, direction = 0, distance = 0;
    int32_t alignment = 0;
    float skewX = 0, skewY = 0, scaleX = 1, scaleY = 1;
    int32_t rotateWithShape = 0;
    uint32_t colour = 0;  // 0x00BBGGRR as stored
  } shadow;
  struct Glow {
    float transparency = 0, radius = 0;
    uint32_t colour = 0;
  } glow;
  struct Reflection {
    int32_t alignment = 0;
    float radius = 0, direction = 0, distance = 0, skewX = 0, skewY = 0, scaleX = 1, scaleY = 1;
    int32_t rotateWithShape = 0;
    float startTransparency = 0, startPosition = 0, endTransparency = 0, endPosition = 0;
    float offsetDirection = 0;
  } reflection;
  // HWP 3.0: the name of the embedded picture that brings the image (its
  // data follows the body), empty for other pictures.
  std::string embeddedName;
  // The shape component's fill type and shadow (kind 0 none, colour
  // 0x00BBGGRR, transparency 0..255): a picture with a fill takes the
  // shadow like a drawn shape.
  uint32_t componentFill = 0;
  uint16_t componentShadow = 0;
  uint32_t componentShadowColour = 0;
  uint8_t componentShadowTransparency = 0;
  // HWP 3.0 linked picture files: the file's path.
  std::u16string linkedPath;
  // HWP 3.0 OLE objects: the object's storage in the document's compound
  // file (5.0 objects are named by their item).
  std::string objectName;
};

// A drawing shape: "$rec", "$ell", "$lin" with their line and fill,
// "$pic" and "$ole" inside groups, or a group ("$con") of such shapes.
// Sizes and offsets are as stored (HWP units): the frames are computed
// from them with the matrices.
struct Hwp50Shape {
  uint32_t kind = 0;  // the component id
  int32_t xOffset = 0;
  int32_t yOffset = 0;
  uint32_t originalWidth = 0;
  uint32_t originalHeight = 0;
  uint32_t flips = 0;  // bit 0 horizontal, bit 1 vertical
  // Per nesting level, a scale then a rotation matrix (m00 m01 m02 m10 m11
  // m12 each), the shape's own last.
  std::vector<std::array<double, 12>> matrices;
  uint32_t lineColour = 0;     // 0x00BBGGRR
  int32_t lineWidth = 0;       // twips
  uint32_t lineProperty = 0;   // bits 0-5 line type (0 none)
  uint32_t fillType = 0;       // bit 0 colour or pattern
  uint32_t backColour = 0xFFFFFFFFu;
  uint32_t patternColour = 0;
  int32_t patternType = -1;    // 0-5 hatches, else none
  Hwp50Gradient gradient;      // fill bit 2
  uint8_t curvature = 0;       // rectangles: corner curvature in percent
  bool arc = false;            // ellipses drawn as arcs
  bool reversed = false;       // lines: from the right or bottom end
  int32_t ends[4] = {0, 0, 0, 0};  // lines: start x, y, end x, y
  // Polygons and curves: the points in the shape's own box (pathWidth by
  // pathHeight, in the units of the points), and for each point after the
  // first whether a curve leads to it (empty: straight lines).
  std::vector<std::array<int32_t, 2>> points;
  std::vector<uint8_t> curved;
  int32_t pathWidth = 0;
  int32_t pathHeight = 0;
  bool closedPath = false;
  int32_t rotation = 0;  // degrees, clockwise
  // Line ends as the shape format's kinds and sizes (0: none).
  int32_t startArrow = 0;
  int32_t endArrow = 0;
  int32_t startArrowSize = 1;
  int32_t endArrowSize = 1;
  // The model's line style word, (compound << 8) | dash; -1 from the line
  // type in lineProperty.
  int32_t lineStyle = -1;
  // HWP 3.0: the frame in twips against the drawing's corner, used instead
  // of the matrices.
  bool hasRect = false;
  int32_t rect[4] = {0, 0, 0, 0};  // left, top, right, bottom
  bool textCentred = false;        // text of the box centred vertically
  // A picture fill: its binary-data item (0 none) and adjustments; an
  // HWP 3.0 picture fill names a linked file instead.
  uint16_t fillBinId = 0;
  std::u16string fillLinkedPath;
  int8_t fillBrightness = 0;
  int8_t fillContrast = 0;
  uint8_t fillEffect = 0;
  // Transparencies 0..255 of the fill, the picture fill, the line and
  // the shadow.
  uint8_t fillTransparency = 0;
  uint8_t imageTransparency = 0;
  uint8_t lineTransparency = 0;
  uint8_t shadowTransparency = 0;
  std::u16string link;  // the hyperlink command the shape carries
  uint16_t shadowKind = 0;  // 0 none, 1-14 the shadow presets
  uint32_t shadowColour = 0;  // 0x00BBGGRR
  bool textBox = false;
  // Read from a file of the first HWP 5.0 versions (5.0.0.0, 5.0.0.3 to
  // 5.0.0.6), whose pictures and text boxes stored their size before the
  // rotation of their own level was applied.
  bool earlySize = false;
  uint32_t textProperty = 0;   // bits 5-6 vertical alignment
  int32_t textMargins[4] = {0, 0, 0, 0};  // left, right, top, bottom, twips
  std::vector<struct Hwp50Paragraph> text;  // a text box's paragraphs
  std::unique_ptr<struct Hwp50Picture> picture;  // "$pic", "$ole"
  std::vector<std::unique_ptr<Hwp50Shape>> children;  // "$con"
  bool complete = false;       // its kind record was read (groups: a member)
  bool isGroup() const;
};

// The frame rectangle of a shape in twips, in the coordinates of the
// top-level shape's parent: its corners through its matrices (the shape's
// own first), centred on them at its original size times its last scale,
// moved by its offsets.
void Hwp50ShapeRect(const Hwp50Shape& shape, int32_t* left, int32_t* top, int32_t* right,
                    int32_t* bottom);

// The values of a section definition after its property: the column gap,
// the vertical and horizontal grids (twips), the default tab stop (as
// stored, divided by 10), the numbering's paragraph shape, then what longer
// records carry (read to keep in step, not used).
struct Hwp50SectionValues {
  int32_t columnGap = 0;
  int32_t verticalGrid = 0;
  int32_t horizontalGrid = 0;
  uint32_t defaultTabStop = 0;
  uint16_t numberingParaShape = 0;
  uint16_t further[4] = {};
  uint32_t tail32[2] = {};
  uint16_t tail16 = 0;
};

struct Hwp50Control {
  uint32_t id = 0;
  uint32_t anchor = 0;  // index into the paragraph's text
  uint32_t property = 0;
  uint16_t dash = 0;                          // "pgnp": the character either side of the number
  std::unique_ptr<Hwp50PageDef> pageDef;      // "secd"
  Hwp50SectionValues sectionValues;           // "secd"
  // "secd": the footnote shape, then the endnote shape; the page borders.
  std::vector<Hwp50NoteShape> noteShapes;
  std::vector<Hwp50PageBorderFill> pageBorderFills;
  // "secd": the paragraphs of each master page, in the file's order.
  std::vector<std::vector<Hwp50Paragraph>> masterPages;
  std::unique_ptr<Hwp50ColumnDef> columnDef;  // "cold"
  // "head", "foot" and notes; the text of drawing objects ("gso ") and of
  // captions (a shape takes it as its own text; what no drawn object takes
  // follows the paragraph).
  std::vector<Hwp50Paragraph> list;
  std::u16string script;              // "eqed": the equation's script; "%hlk": the link command
  // "%hlk" of an HWP 3.0 button: the text is the link, its target comes
  // after the body.
  bool laterTarget = false;
  // "bokm": its name record was read (the name, in `script`, may be empty).
  bool named = false;
  // "%%me": the memo's id (its text comes in a memo list); `script` holds
  // the author.
  uint32_t memoId = 0;
  // "nwno": the number the pages start again from (`property` the kind:
  // 0 page numbers); "atno": the number it shows.
  uint16_t number = 0;
  // "atno": the user's character and the characters before and after the
  // number.
  uint16_t numberUser = 0, numberPrefix = 0, numberSuffix = 0;
  std::unique_ptr<Hwp50Table> table;  // "tbl "
  Hwp50ObjectPlacement placement;     // "tbl ", "gso ", "eqed"
  // "eqed": the size of its characters (twips, 0 unknown) and their colour.
  int32_t equationSize = 0;
  uint32_t equationColour = 0;
  // "eqed": its script is longer than an equation may be (or than its
  // record): the equation is left out.
  bool scriptRefused = false;
  std::unique_ptr<Hwp50Picture> picture;  // "gso " holding a picture
  std::unique_ptr<Hwp50Shape> shape;      // "gso " holding a drawing shape
  // "gso ": the caption's side (0 left, 1 right, 2 top, 3 bottom; -1 no
  // caption), width and gap in twips. Its text is in `list`.
  int32_t captionSide = -1;
  int32_t captionWidth = 0;
  int32_t captionGap = 0;
  // Set once the shape took the list as its text, so that it does not also
  // follow the paragraph.
  mutable bool textPlaced = false;
};

class Hwp50SectionReader {
 public:
  // The stream is borrowed; it must outlive the reader.
  Hwp50SectionReader(const uint8_t* bytes, uint32_t size) : m_reader(bytes, size) {}
  // The number of character shapes DocInfo gave: a run naming one past
  // them marks the section damaged. Not set, any id is taken.
  void setCharShapeCount(uint32_t count) {
    m_charShapes = count;
    m_charShapesKnown = true;
  }
  // The FileHeader's version word (0xMMnnPPrr): the first versions size
  // their pictures and text boxes their own way.
  void setVersion(uint32_t version) { m_version = version; }

  // The next top-level paragraph; false at the end of the stream or at a
  // record that cannot be read (error() tells which).
  bool next(Hwp50Paragraph* out);
  // 0, or the failure that ended the stream early (-4, -1).
  int32_t error() const { return m_error != 0 ? m_error : m_reader.error(); }
  uint32_t position() const { return m_reader.position(); }
  // The memos read since the last call: each memo's id and its text (its
  // paragraphs one a line).
  std::vector<std::pair<uint32_t, std::u16string>> takeMemos() {
    std::vector<std::pair<uint32_t, std::u16string>> out;
    out.swap(m_memos);
    return out;
  }
  // The master page some writers put after the section's last paragraph
  // (a list of the body's size hanging below it) rather than in the
  // section's definition; empty where none was read since the last call.
  std::vector<Hwp50Paragraph> takeTrailingMaster() {
    std::vector<Hwp50Paragraph> out;
    out.swap(m_trailingMaster);
    return out;
  }

 private:
  bool readParagraph(const Hwp50RecordHeader& header, int32_t depth, Hwp50Paragraph* out);
  // A memo list record (its data given) and the paragraphs after it; false
  // when the stream cannot be read on.
  bool readMemo(const uint8_t* data, uint32_t size);
  void readText(const uint8_t* data, uint32_t size, Hwp50Paragraph* p);
  void readControl(const Hwp50RecordHeader& header, int32_t depth, Hwp50Control* c);
  void readList(uint32_t level, int32_t depth, std::vector<Hwp50Paragraph>* out);
  void readTable(const Hwp50RecordHeader& header, int32_t depth, Hwp50Control* c);
  // The paragraphs of every list below the control, in stream order.
  void readObjectText(const Hwp50RecordHeader& header, int32_t depth, Hwp50Control* c);
  // The picture of a "gso " control's shape record (level + 1) and its
  // picture or OLE record (level + 2).
  void readPictureRecord(const uint8_t* data, uint32_t size, Hwp50Picture* picture);
  void readOleRecord(const uint8_t* data, uint32_t size, Hwp50Picture* picture);
  // A shape component record (`child`: inside a group, without the second
  // id) into `shape`; false when it cannot be read.
  bool readShapeComponent(const uint8_t* data, uint32_t size, bool child, Hwp50Shape* shape);
  // The kind record of a shape (rectangle, ellipse, line, picture, OLE).
  void readShapeKind(const Hwp50RecordHeader& h, const uint8_t* data, Hwp50Shape* shape);
  // Skips every record deeper than `level`.
  void skipDeeper(uint32_t level);
  // Takes the next record; its data becomes `*data`.
  bool take(Hwp50RecordHeader* header, const uint8_t** data);

  Hwp50RecordReader m_reader;
  uint32_t m_cells = 0;
  int32_t m_error = 0;
  std::vector<std::pair<uint32_t, std::u16string>> m_memos;
  std::vector<Hwp50Paragraph> m_trailingMaster;
  bool m_trailingMasterRead = false;
  uint32_t m_charShapes = 0;
  uint32_t m_version = 0;
  bool m_charShapesKnown = false;
};
