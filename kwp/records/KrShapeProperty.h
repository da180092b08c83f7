// The property records of a shape object (KrShapeObject, record type 101):
// colours, widths, flags, a text label, point lists and a custom geometry,
// each a complete record (header and body) whose type is the property type.
// The engine stores, reads and writes them; it draws nothing from them.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "common/arrays/KrTypedArray.h"
#include "common/geometry/KrPoint.h"
#include "kwp/records/KrViewerHeapNew.h"

class KrIODevice;
class KrRecordReader;

class KrShapeProperty {
 public:
  KR_VIEWER_HEAP_NEW

  explicit KrShapeProperty(uint16_t type) : propertyType(type) {}
  virtual ~KrShapeProperty() = default;
  KrShapeProperty(const KrShapeProperty&) = delete;
  KrShapeProperty& operator=(const KrShapeProperty&) = delete;

  // The body of `length` bytes; answers the bytes understood.
  virtual int32_t read(KrIODevice* device, uint32_t length) = 0;
  // Header and body; the bytes written.
  virtual int32_t write(KrIODevice* device) const = 0;
  // Adds the serialised size, header included.
  virtual void serialSize(int64_t* total) const = 0;

  uint16_t propertyType;
};

// A property of fixed-width fields (every type but 18, 19, 20 and 25). The
// fields are held as 32-bit values in stream order; a field the body does not
// hold keeps its default.
class KrShapeFieldProperty : public KrShapeProperty {
 public:
  static constexpr int32_t kMaxFields = 20;

  explicit KrShapeFieldProperty(uint16_t type);
  int32_t read(KrIODevice* device, uint32_t length) override;
  int32_t write(KrIODevice* device) const override;
  void serialSize(int64_t* total) const override;

  int32_t fieldCount() const;
  uint32_t field(int32_t i) const { return i >= 0 && i < kMaxFields ? m_values[i] : 0; }
  void setField(int32_t i, uint32_t v) {
    if (i >= 0 && i < kMaxFields) m_values[i] = v;
  }

 private:
  uint32_t m_values[kMaxFields];
};

// Type 18: a byte, a point list and a 32-bit value.
class KrShapePointsProperty : public KrShapeProperty {
 public:
  KrShapePointsProperty() : KrShapeProperty(18) {}
  int32_t read(KrIODevice* device, uint32_t length) override;
  int32_t write(KrIODevice* device) const override;
  void serialSize(int64_t* total) const override;

  uint8_t kind = 0;
  KrTypedArray<KrPoint> points;
  uint32_t value = 0;
};

// Type 19: a text label with its font.
class KrShapeTextProperty : public KrShapeProperty {
 public:
  KrShapeTextProperty() : KrShapeProperty(19) {}
  int32_t read(KrIODevice* device, uint32_t length) override;
  int32_t write(KrIODevice* device) const override;
  void serialSize(int64_t* total) const override;

  uint16_t value1 = 0;
  uint16_t faceName[32] = {};
  uint16_t value2 = 0;
  uint8_t bytes[4] = {0, 0, 0, 0};
  uint32_t value3 = 0;
  KrTypedArray<uint16_t> units;
  uint8_t lastByte = 0;
};

// Type 20: a list of 32-bit values.
class KrShapeValuesProperty : public KrShapeProperty {
 public:
  KrShapeValuesProperty() : KrShapeProperty(20) {}
  int32_t read(KrIODevice* device, uint32_t length) override;
  int32_t write(KrIODevice* device) const override;
  void serialSize(int64_t* total) const override;

  KrTypedArray<uint32_t> values;
};

// Type 25: a custom geometry, a sequence of parts (records whose type is the
// part number), each present at most once and written in the order 0 to 6.
class KrCustomGeometry : public KrShapeProperty {
 public:
  struct Rect {
    KR_VIEWER_HEAP_NEW
    int32_t values[4] = {0, 0, 0, 0};
  };
  struct Entry1 {
    uint16_t v[4];
  };
  struct Entry2 {  // 16-bit, 32-bit, 16-bit, 32-bit
    uint16_t a;
    uint32_t b;
    uint16_t c;
    uint32_t d;
  };
  struct Entry3 {  // the first two are stored
    uint16_t v[3];
  };
  template <typename E>
  struct Entries {
    KR_VIEWER_HEAP_NEW
    KrTypedArray<E> entries;
  };
  // One (kind, part) pair of setParts: kind 1 part 0 (Rect), 2 part 1, 3
  // part 2, 4 part 3, 7 part 6 (the Entries objects), 5 and 6 a 32-bit value
  // (copied) for parts 4 and 5.
  struct PartRef {
    int32_t kind;
    void* part;
  };

  KrCustomGeometry() : KrShapeProperty(25) {}
  ~KrCustomGeometry() override;
  int32_t read(KrIODevice* device, uint32_t length) override;
  int32_t write(KrIODevice* device) const override;
  void serialSize(int64_t* total) const override;
  // Sets the parts the pairs name; with `owns` the geometry deletes parts 0
  // to 3 and 6 when destroyed (parts 4 and 5 are always its own copies).
  void setParts(const PartRef* refs, int32_t count, bool owns = true);
  int64_t partsSize() const;

  Rect* part0 = nullptr;
  Entries<Entry1>* part1 = nullptr;
  Entries<Entry2>* part2 = nullptr;
  Entries<Entry3>* part3 = nullptr;
  uint32_t* part4 = nullptr;  // owned
  uint32_t* part5 = nullptr;  // owned
  Entries<uint32_t>* part6 = nullptr;

 private:
  void freeParts();
  bool m_bOwnsParts = true;
};

// A new default property of type 0 to 25; null for any other type.
KrShapeProperty* KrCreateShapeProperty(int32_t type);
