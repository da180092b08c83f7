#include "kwp/records/KrShapeObject.h"

#include "common/streams/KrRecordStream.h"

bool KrShapeObject::appendProperty(KrShapeProperty* property) {
  if (property == nullptr) return false;
  if (!properties.append(property)) {
    delete property;
    return false;
  }
  return true;
}

void KrShapeObject::clearProperties() {
  for (uint32_t i = 0; i < properties.count(); ++i) delete *properties.elementAt(i);
  properties.resize(0);
}

int32_t KrShapeObject::read(KrIODevice* device, uint32_t length) {
  KrRecordReader body(device, length);
  body.u16(&index);
  readRect(body);
  body.u8(&bytes[0]);
  body.u8(&bytes[1]);
  body.u16(&value);
  clearProperties();
  if (!body.failed() && length > 22) {
    KrReadRecords(device, length - 22, [&](uint8_t type, uint32_t size) {
      KrShapeProperty* property = KrCreateShapeProperty(type);
      if (property == nullptr) return;
      if (appendProperty(property)) property->read(device, size);
    });
  }
  body.finish();
  return static_cast<int32_t>(length);
}

int32_t KrShapeObject::write(KrIODevice* device) const {
  KrRecordWriter body(device, kType);
  body.u16(index);
  writeRect(body);
  body.u8(bytes[0]);
  body.u8(bytes[1]);
  body.u16(value);
  for (int32_t i = 0; i < propertyCount(); ++i) body.nested(propertyAt(i)->write(device));
  return body.finish();
}

void KrShapeObject::serialSize(int64_t* total) const {
  if (total == nullptr) return;
  int64_t bytes = 22;
  for (int32_t i = 0; i < propertyCount(); ++i) propertyAt(i)->serialSize(&bytes);
  *total += kKrRecordHeaderSize + bytes;
}

bool KrShapeGroup::appendShape(KrShapeObject* shape) {
  if (shape == nullptr) return false;
  if (!shapes.append(shape)) {
    delete shape;
    return false;
  }
  return true;
}

void KrShapeGroup::clearShapes() {
  for (uint32_t i = 0; i < shapes.count(); ++i) delete *shapes.elementAt(i);
  shapes.resize(0);
}

int32_t KrShapeGroup::read(KrIODevice* device, uint32_t length) {
  KrRecordReader body(device, length);
  body.i32(&w);
  body.i32(&h);
  body.u16(&values[0]);
  body.u16(&values[1]);
  clearShapes();
  if (!body.failed() && length > 12) {
    KrReadRecords(device, length - 12, [&](uint8_t, uint32_t size) {
      KrShapeObject* shape = new KrShapeObject();
      if (appendShape(shape)) shape->read(device, size);
    });
  }
  body.finish();
  return static_cast<int32_t>(length);
}

int32_t KrShapeGroup::write(KrIODevice* device) const {
  KrRecordWriter body(device, kType);
  body.i32(w);
  body.i32(h);
  body.u16(values[0]);
  body.u16(values[1]);
  for (int32_t i = 0; i < shapeCount(); ++i) body.nested(shapeAt(i)->write(device));
  return body.finish();
}

void KrShapeGroup::serialSize(int64_t* total) const {
  if (total == nullptr) return;
  int64_t bytes = 12;
  for (int32_t i = 0; i < shapeCount(); ++i) shapeAt(i)->serialSize(&bytes);
  *total += kKrRecordHeaderSize + bytes;
}
