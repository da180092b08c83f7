// KrShapeObject (record type 101): a drawing record with a shape kind (its
// 16-bit index; a preset-shape number) and an open list of property records.
// KrShapeGroup (type 102): a list of shape objects. Both own what they hold.
#pragma once

#include <cstdint>

#include "common/arrays/KrTypedArray.h"
#include "kwp/records/KrDrawRecord.h"
#include "kwp/records/KrShapeProperty.h"

class KrShapeObject : public KrAltRectRecord {
 public:
  static constexpr int32_t kType = 101;

  KrShapeObject() { index = 65535; }
  ~KrShapeObject() override { clearProperties(); }

  int32_t typeId() const override { return kType; }
  // Body: shape kind, rect, two bytes, a 16-bit value, then the properties
  // until the body's end (unknown property types are passed over).
  int32_t read(KrIODevice* device, uint32_t length) override;
  int32_t write(KrIODevice* device) const override;
  void serialSize(int64_t* total) const override;

  uint16_t shapeKind() const { return index; }
  int32_t propertyCount() const { return static_cast<int32_t>(properties.count()); }
  KrShapeProperty* propertyAt(int32_t i) const {
    return i >= 0 && i < propertyCount() ? *properties.elementAt(static_cast<uint32_t>(i)) : nullptr;
  }
  // Takes the property; false (deleted) when the list cannot grow.
  bool appendProperty(KrShapeProperty* property);
  void clearProperties();

  uint8_t bytes[2] = {0, 0};
  uint16_t value = 65535;
  KrTypedArray<KrShapeProperty*> properties;  // owned
};

class KrShapeGroup : public KrDrawRecord {
 public:
  static constexpr int32_t kType = 102;

  ~KrShapeGroup() override { clearShapes(); }

  int32_t typeId() const override { return kType; }
  // Body: width, height, two 16-bit values, then the shapes: every child
  // record is read as a shape object whatever its header type.
  int32_t read(KrIODevice* device, uint32_t length) override;
  int32_t write(KrIODevice* device) const override;
  void serialSize(int64_t* total) const override;

  int32_t shapeCount() const { return static_cast<int32_t>(shapes.count()); }
  KrShapeObject* shapeAt(int32_t i) const {
    return i >= 0 && i < shapeCount() ? *shapes.elementAt(static_cast<uint32_t>(i)) : nullptr;
  }
  bool appendShape(KrShapeObject* shape);
  void clearShapes();

  uint16_t values[2] = {0, 0};
  KrTypedArray<KrShapeObject*> shapes;  // owned
};
