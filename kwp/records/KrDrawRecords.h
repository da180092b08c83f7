// The simple drawing records of a page list: boxes, pictures, basic shapes,
// polygon and path sets, point texts, kind boxes and text boxes. Each reads
// and writes its body in the record stream; the body of every type but 78 and
// 105 begins with the rectangle (x, y, width, height). A value this engine
// only carries (named by width below) is read, kept and written back as it
// came. Text lines are in KrRunList.h, glyph text in KrGlyphText.h, shapes in
// KrShapeObject.h and the cell grid in KrCellGrid.h.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/text/KrString.h"
#include "common/arrays/KrTypedArray.h"
#include "kwp/records/KrDrawRecord.h"

// Type 56: a box that names a document table entry by its style index (a
// picture: the data item that holds the picture's bytes); 65535 none.
// Body: rect, style, [second index (body longer than 18), [two bytes
// (body of 21 bytes or more)]]; written with 22 bytes.
class KrStyledBox : public KrAltRectRecord {
 public:
  static constexpr int32_t kType = 56;
  static constexpr uint16_t kNone = 65535;

  KrStyledBox() { index = kNone; }
  int32_t typeId() const override { return kType; }
  int32_t read(KrIODevice* device, uint32_t length) override;
  int32_t write(KrIODevice* device) const override;
  void serialSize(int64_t* total) const override;

  uint16_t secondIndex = kNone;
  uint8_t bytes[2] = {0, 0};
  // The viewer's working values; not serialised.
  int32_t working[8] = {-1, -1, -1, -1, 0, 0, 0, 0};
};

// Type 98: style and second index (body 20), read by the reader of 56.
class KrIndexedBox : public KrStyledBox {
 public:
  static constexpr int32_t kType = 98;
  int32_t typeId() const override { return kType; }
  int32_t write(KrIODevice* device) const override;
  void serialSize(int64_t* total) const override;
};

// Type 96: two 16-bit values, style, [second index (body of 23 bytes or
// more)]; written with 24 bytes.
class KrValueBox : public KrAltRectRecord {
 public:
  static constexpr int32_t kType = 96;
  static constexpr uint16_t kNone = 65535;

  KrValueBox() { index = kNone; }
  int32_t typeId() const override { return kType; }
  int32_t read(KrIODevice* device, uint32_t length) override;
  int32_t write(KrIODevice* device) const override;
  void serialSize(int64_t* total) const override;

  uint16_t values[2] = {0, 0};
  uint16_t secondIndex = kNone;
  int32_t working[8] = {-1, -1, -1, -1, 0, 0, 0, 0};
};

// Type 79: rect and style (body 18).
class KrBox : public KrDrawRecord {
 public:
  static constexpr int32_t kType = 79;
  KrBox() { index = 65535; }
  int32_t typeId() const override { return kType; }
  int32_t read(KrIODevice* device, uint32_t length) override;
  int32_t write(KrIODevice* device) const override;
  void serialSize(int64_t* total) const override;
};

// Type 57: a line (kind 20: from (x, y) to the point (width, height)), a
// rectangle (kind 1) or an ellipse (any other kind), drawn with the style
// table entry `index`. Body: rect, style, kind, [16-bit value (body longer
// than 19), [fill opacity (body longer than 21)]]; written with 22 bytes.
class KrBasicShape : public KrAltRectRecord {
 public:
  static constexpr int32_t kType = 57;
  static constexpr uint8_t kLine = 20;
  static constexpr uint8_t kRectangle = 1;

  int32_t typeId() const override { return kType; }
  int32_t read(KrIODevice* device, uint32_t length) override;
  int32_t write(KrIODevice* device) const override;
  void serialSize(int64_t* total) const override;

  uint8_t shapeKind = 0;
  uint16_t value = 65535;
  uint8_t opacity = 255;  // the fill's; 255 opaque
};

// Type 64: polygons filled and outlined with the style entry `index`, or a
// step on the page's clip region. Body: rect, style, operation, byte,
// polygon count k, k point counts, the points (two 32-bit values each),
// [opacity (when the body is longer than what precedes it)].
class KrPolygonSet : public KrDrawRecord {
 public:
  static constexpr int32_t kType = 64;
  // Operations.
  static constexpr uint8_t kPaint = 0;
  static constexpr uint8_t kClip = 1;   // adds the polygons to the clip region
  static constexpr uint8_t kPush = 2;   // saves the clip region
  static constexpr uint8_t kPop = 3;    // returns to the one saved last

  int32_t typeId() const override { return kType; }
  int32_t read(KrIODevice* device, uint32_t length) override;
  int32_t write(KrIODevice* device) const override;
  void serialSize(int64_t* total) const override;

  uint8_t operation = kPaint;
  uint8_t value = 0;
  uint8_t opacity = 255;
  KrTypedArray<uint16_t> counts;  // points of each polygon
  KrTypedArray<KrPoint> points;   // the polygons one after another
};

// Type 104: a set of paths: rect, style, two bytes, figure count k,
// sub-count m, (m 16-bit values when m > 1), (when k > 0: k point counts,
// the points, one 16-bit value per point), [a last byte].
class KrPathSet : public KrDrawRecord {
 public:
  static constexpr int32_t kType = 104;
  KrPathSet() { index = 65535; }
  int32_t typeId() const override { return kType; }
  int32_t read(KrIODevice* device, uint32_t length) override;
  int32_t write(KrIODevice* device) const override;
  void serialSize(int64_t* total) const override;

  uint8_t bytes[2] = {0, 0};
  KrTypedArray<uint16_t> subValues;  // written when there are more than one
  KrTypedArray<uint16_t> counts;
  KrTypedArray<KrPoint> points;
  KrTypedArray<uint16_t> pointValues;  // one per point
  uint8_t lastByte = 255;
};

// Type 78: a text at a point: x, y (no rectangle), then a short text.
class KrPointText : public KrAltRectRecord {
 public:
  static constexpr int32_t kType = 78;
  int32_t typeId() const override { return kType; }
  int32_t read(KrIODevice* device, uint32_t length) override;
  int32_t write(KrIODevice* device) const override;
  void serialSize(int64_t* total) const override;

  KrString text;
};

// Type 105: one 32-bit value; no rectangle.
class KrValueRecord : public KrDrawRecord {
 public:
  static constexpr int32_t kType = 105;
  int32_t typeId() const override { return kType; }
  int32_t read(KrIODevice* device, uint32_t length) override;
  int32_t write(KrIODevice* device) const override;
  void serialSize(int64_t* total) const override;

  uint32_t value = 0;
};

// The settings of a text box: the extension of a kind-4 KrKindBox, in stream
// order.
struct KrTextBoxFormat {
  int32_t indent = 0;  // first-line indent; negative: hanging
  int32_t leftInset = 144;
  int32_t topInset = 72;
  int32_t rightInset = 144;
  int32_t bottomInset = 72;
  uint8_t alignment = 0;  // 0 left, 1 right, 2 centred, 3 justified
  int32_t lineSpacing = 120;
  int32_t spaceBefore = 0;
  int32_t spaceAfter = 0;
  uint8_t spacingRule = 1;  // 0 at least, 1 per cent of the line, 2 exactly

  static constexpr uint8_t kLeft = 0;
  static constexpr uint8_t kRight = 1;
  static constexpr uint8_t kCentre = 2;
  static constexpr uint8_t kJustify = 3;
};

// Type 108: a kind box: marks where keep blocks (kinds 0 to 3) and text boxes
// (4 opens, 5 closes) begin and end. Body: rect, kind (32 bits), flag, and
// for kind 4 with a non-zero flag the text-box format (34 bytes): 21 or 55.
class KrKindBox : public KrDrawRecord {
 public:
  static constexpr int32_t kType = 108;
  static constexpr int32_t kTextBoxOpen = 4;
  static constexpr int32_t kTextBoxClose = 5;

  KrKindBox() = default;
  ~KrKindBox() override { delete format; }
  int32_t typeId() const override { return kType; }
  int32_t read(KrIODevice* device, uint32_t length) override;
  int32_t write(KrIODevice* device) const override;
  void serialSize(int64_t* total) const override;
  // Gives the box an extension (kind 4, flag 1); false when memory is short.
  bool setFormat(const KrTextBoxFormat& value);

  int32_t kind = 8;
  uint8_t flag = 0;

  struct Extension : KrTextBoxFormat {
    KR_VIEWER_HEAP_NEW
  };
  Extension* format = nullptr;  // owned; written whenever present
};

// Type 109: a text area of the page (a hyperlink the host is told about):
// rect, an 8-bit value, a long text.
class KrTextBoxRecord : public KrDrawRecord {
 public:
  static constexpr int32_t kType = 109;
  int32_t typeId() const override { return kType; }
  int32_t read(KrIODevice* device, uint32_t length) override;
  int32_t write(KrIODevice* device) const override;
  void serialSize(int64_t* total) const override;

  uint8_t value = 0;
  KrString text;
};
