// OfficeArtReader: the OfficeArt drawing records of a Word 97 document (the
// drawing group with its BLIP store, and one drawing per document part) read
// into shape records with their anchors and property tables. Every record
// starts with a KrRecordHeader; record bodies come from the DOC reader and
// are hostile: each record is checked against its container before it is
// read or descended into, group nesting is capped, and complex property data
// are handed out only when they lie inside their table's data block.
//
//   type    record                     read by
//   F000    drawing group container    readDrawingGroup
//   F001    BLIP store container       readBlipStore
//   F002    drawing container          readDrawing
//   F003    group container            readGroup
//   F004    shape container            readShape
//   F005    solver container           walked, ignored
//   F006    drawing-group header       readDrawingGroup
//   F007    BLIP store entry           readBlipStore (first 36 bytes)
//   F009    group coordinate space     readShape
//   F00A    shape identity and flags   readShape
//   F00B    main property table        readShape
//   F00D    text box reference         readShape
//   F00F    anchor inside a group      readShape
//   F010    anchor in the document     readShape
//   F121/2  second property table      readShape
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "common/text/KrString.h"
#include "common/arrays/KrTypedArray.h"

class KrDib;
class KrPictureFormat;
class KrShape;
class KwpDoc;
class KwpFrame;
class PictureCache;

// One property: identifier word (bits 0-13 the identifier, bit 14 a BLIP
// number, bit 15 a complex-data length) and value.
struct OfficeArtProperty {
  uint16_t id;
  uint32_t value;

  uint16_t number() const { return id & 0x3FFF; }
  bool isBlip() const { return (id & 0x4000) != 0; }
  bool isComplex() const { return (id & 0x8000) != 0; }
};

// The group (0..23) a property identifier belongs to.
int32_t OfficeArtPropertyGroup(uint16_t number);

constexpr int32_t kOfficeArtGroups = 24;

// A free-form stroke of the view: n points (the low 16 bits of each
// coordinate are stored), its switches, its bounds and optionally its own
// segment commands (the low 16 bits of each entry).
struct OfficeArtStroke {
  const int32_t* points = nullptr;  // x, y pairs; borrowed
  int32_t count = 0;
  bool closed = false;
  bool curved = false;
  KrRect bounds{0, 0, 0, 0};
  const uint32_t* commands = nullptr;  // borrowed
  int32_t commandCount = 0;
};

class OfficeArtPropertySet {
 public:
  OfficeArtPropertySet() = default;
  ~OfficeArtPropertySet() = default;
  OfficeArtPropertySet(const OfficeArtPropertySet&) = delete;
  OfficeArtPropertySet& operator=(const OfficeArtPropertySet&) = delete;

  // Reads a property table body of n properties; the bytes after them are
  // the complex data. A count that does not fit reads the properties that
  // do and no complex data.
  bool read(const uint8_t* body, uint32_t length, uint32_t n);
  // Sorts a property into its group; false when memory runs out.
  bool add(const OfficeArtProperty& property);
  // Inserts at an index of a group (past the end: no change).
  bool insert(int32_t group, uint32_t index, const OfficeArtProperty& property);
  // Fills an empty set from a free-form stroke.
  static bool fromFreeform(OfficeArtPropertySet* set, const OfficeArtStroke& stroke);

  const KrTypedArray<OfficeArtProperty>& group(int32_t g) const { return m_groups[g]; }
  // The first property with the identifier, or null.
  const OfficeArtProperty* find(uint16_t number) const;
  // The data of the next complex property, read at the current position,
  // which then advances (the vertices by their array's own length when it
  // matches). Null when the datum does not lie inside the data block; the
  // position then moves past the block's end, so later data are not misread.
  const uint8_t* takeComplex(const OfficeArtProperty& property, uint32_t* size);
  // The complex data of the first complex property with the identifier,
  // found by walking the complex properties in their table order (the
  // position of takeComplex stays); null when there is none or it does not
  // lie inside the data block.
  const uint8_t* complexData(uint16_t number, uint32_t* size) const;

  KrTypedArray<uint8_t> m_complex;
  uint32_t m_nComplexPos = 0;
  uint32_t m_nCount = 0;
  int32_t m_bPictureFill = 0;

 private:
  KrTypedArray<OfficeArtProperty> m_groups[kOfficeArtGroups];
  KrTypedArray<OfficeArtProperty> m_complexOrder;  // the complex ones, in table order
};

// The stored FBSE body (its first 36 bytes).
struct OfficeArtBlipEntry {
  uint8_t btWin32;
  uint8_t btMacOS;
  uint8_t uid[16];
  uint16_t tag;
  uint32_t size;
  uint32_t refCount;
  uint32_t foDelay;
  uint8_t unused1;
  uint8_t nameLength;
  uint8_t unused2;
  uint8_t unused3;
};
static_assert(sizeof(OfficeArtBlipEntry) == 36, "FBSE layout");

struct OfficeArtIdCluster {
  uint32_t drawingId;
  uint32_t currentShapeId;
};

class OfficeArtShape {
 public:
  OfficeArtShape() = default;
  ~OfficeArtShape();
  OfficeArtShape(const OfficeArtShape&) = delete;
  OfficeArtShape& operator=(const OfficeArtShape&) = delete;

  bool isGroup() const { return (flags & 0x1) != 0; }
  bool isChild() const { return (flags & 0x2) != 0; }
  bool isPatriarch() const { return (flags & 0x4) != 0; }

  uint32_t spid = 0;
  uint32_t flags = 0;
  int32_t shapeType = -1;
  KrRect childAnchor{0, 0, 0, 0};
  KrRect groupSpace{0, 0, 0, 0};           // the coordinate space of a group shape
  OfficeArtPropertySet* props = nullptr;   // owned
  OfficeArtPropertySet* props2 = nullptr;  // owned
  KrTypedArray<OfficeArtShape*> children;  // owned records
  uint32_t clientAnchor = 0;
  uint32_t clientTextbox = 0;
  uint8_t flag1 = 0;
  uint8_t flag1280 = 0;
  uint8_t posH = 0;
  uint8_t posRelH = 2;
  uint8_t posV = 0;
  uint8_t posRelV = 2;
  uint8_t isPicture = 0;
};

// A stream that holds BLIP records: its bytes, the read position and which
// stream of the document it is (1 "WordDocument", 2 "Data", 3 "Pictures",
// 0 another).
struct OfficeArtStream {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  uint32_t position = 0;
  int32_t kind = 0;
};

// What one conversion carries over to the frame besides the format.
struct OfficeArtConversion {
  int32_t wrap[4] = {0, 0, 0, 0};  // left, top, right, bottom (twips)
  bool hasWrap = false;
  uint8_t lockA = 0;        // behind the text
  uint8_t hasLink = 0;
  uint8_t flagC = 0;        // the frame stands in its line
  uint8_t pictureFill = 0;  // the main set declares a texture or picture fill
  uint8_t isPicture = 0;
  uint8_t flagD = 0;        // hidden
  uint8_t flagE = 1;
  uint8_t flag1280 = 0;
  KrString link;            // the shape's hyperlink target
};

// The text of a text-effect property group when the format draws no text
// effect itself.
struct OfficeArtGeometryText {
  uint8_t bold = 0;
  uint8_t italic = 0;
  uint8_t shadow = 0;
  uint8_t flag4 = 0;
  uint8_t align = 0;
  KrString text;
  int32_t size = 0;
  uint32_t fillColor = 0;
  KrString font;
  bool given = false;
};

// The hatch pattern number of a picture file of a pattern fill (8 x 8
// pixels), or 1 when it is none of them.
int32_t OfficeArtPatternFromFile(const uint8_t* file, uint32_t size);
void OfficeArtReleaseImage(KrDib* image);

class OfficeArtReader {
 public:
  // Groups nested deeper than this are skipped.
  static constexpr int32_t kMaxGroupDepth = 64;

  OfficeArtReader() = default;
  virtual ~OfficeArtReader();
  OfficeArtReader(const OfficeArtReader&) = delete;
  OfficeArtReader& operator=(const OfficeArtReader&) = delete;

  // 1 when the records fill the body exactly, else 0.
  int32_t readDrawingGroup(const uint8_t* body, uint32_t length);
  int32_t readBlipStore(const uint8_t* body, uint32_t length);
  // 1, or 0 when a record does not fit or a shape cannot be read.
  virtual int32_t readDrawing(const uint8_t* body, uint32_t length);
  virtual int32_t readGroup(const uint8_t* body, uint32_t length, OfficeArtShape* parent);
  // The shape record made from the body (listed where it belongs), or null.
  virtual OfficeArtShape* readShape(const uint8_t* body, uint32_t length, OfficeArtShape* parent);

  // The BLIP entry of a BLIP number (1-based), or null.
  const OfficeArtBlipEntry* blip(uint32_t number) const;

  // Conversion of a shape's properties into a frame and its shape format
  // (the frame's format is made when a group frame has none). The stream
  // holds the document's BLIPs, or is null.
  void convertShape(KwpFrame* frame, const OfficeArtShape* shape, OfficeArtStream* stream);
  // The current set's groups in their fixed order onto the format.
  void applyProperties(KrShape* format, OfficeArtStream* stream, KwpFrame* frame);
  // Passes the complex data of a property (the current set's position
  // moves past it).
  void skipComplex(const OfficeArtProperty& property, int32_t elementSize, uint32_t count);
  static int32_t pick(int32_t ignored, int32_t a, int32_t selector, int32_t b) {
    (void)ignored;
    return selector == 1 ? a : b;
  }
  // The geometry group (custom outlines, adjust values).
  void applyGeometry(KrShape* format);
  // The picture group: crop, colour adjustments and the picture of the
  // BLIP store the shape shows.
  void applyBlip(KrShape* format, OfficeArtStream* stream);
  // The colour adjustments of a picture from the picture booleans (0x13F),
  // the brightness (0x109) and the contrast (0x108, when given) as stored.
  static void setPictureColour(KrPictureFormat* target, uint32_t booleans, uint32_t brightness,
                               bool contrastGiven, uint32_t contrast);
  // Lists the picture of a BLIP store entry (0-based) in the document's
  // picture cache for the fill's picture (toFill) or the shape's own;
  // answers 1.
  int32_t registerPicture(KrShape* format, uint32_t entry, OfficeArtStream* stream, bool toFill);
  // The picture file of a store entry: with a format, the bytes are only
  // found and handed back for listing (decoded when first drawn); without
  // one they are loaded into a new image (null when that fails).
  KrDib* loadBlip(KrShape* format, uint32_t entry, OfficeArtStream* stream, bool inlineBlip,
                  uint32_t transparent, bool toFill, uint8_t** file = nullptr,
                  uint32_t* fileSize = nullptr);
  // One BLIP record at the stream's position into an image as its encoded
  // bytes; 1 on success (the position moves past the record).
  int32_t readBlipInto(KrDib* image, OfficeArtStream* stream, const OfficeArtBlipEntry* entry);
  // length / 2 UTF-16 units at the current set's complex position become
  // the picture target's name.
  void setPictureName(KrShape* format, const uint8_t* data, uint32_t length, bool toFill);

  // The conversion and text records of the last conversion.
  OfficeArtConversion m_conversion;
  OfficeArtGeometryText m_geometryText;
  // Where registered pictures are listed (null: none are).
  PictureCache* m_pPictures = nullptr;
  // The document a shape's hyperlink field goes to (null: none is made).
  KwpDoc* m_pDoc = nullptr;
  // The set whose groups are being applied.
  OfficeArtPropertySet* m_pSet = nullptr;

  uint32_t m_nSpidMax = 0;
  uint32_t m_nIdClusters = 0;
  uint32_t m_nShapesSaved = 0;
  uint32_t m_nDrawingsSaved = 0;
  KrTypedArray<OfficeArtIdCluster> m_clusters;
  KrTypedArray<OfficeArtBlipEntry> m_blips;
  KrTypedArray<OfficeArtShape*> m_shapes;   // owned; used while no drawing list exists
  KrTypedArray<OfficeArtShape*> m_drawing;  // owned
  bool m_bHasDrawingList = false;
  OfficeArtShape* m_pCurrent = nullptr;  // borrowed: the shape being read
  int32_t m_nDocKind = 3;
  int32_t m_bHasPictureFill = 0;
  int32_t m_nReserved = -1;
  KrRect m_groupRect{0, 0, 0, 0};

 private:
  int32_t m_nDepth = 0;  // group containers being read
};
