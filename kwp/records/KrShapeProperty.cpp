#include "kwp/records/KrShapeProperty.h"

#include <cstring>

#include "common/context/KrHeap.h"
#include "common/streams/KrRecordStream.h"

namespace {

constexpr uint32_t kOnes = 0xFFFFFFFFu;

// The fields of a fixed-width property: widths in bytes (0 ends the list)
// and the default of each; `reserved` bytes follow the fields.
struct FieldLayout {
  uint8_t widths[KrShapeFieldProperty::kMaxFields + 1];
  uint32_t defaults[KrShapeFieldProperty::kMaxFields];
  uint8_t reserved;
};

const FieldLayout* LayoutOf(uint16_t type) {
  static const FieldLayout k2{{2}, {0}, 0};
  static const FieldLayout k22{{2, 2}, {0, 0}, 0};
  static const FieldLayout k4ones{{4}, {kOnes}, 0};
  static const FieldLayout k5{{4, 2, 2, 4, 4, 4, 4, 4, 4, 2, 2, 2, 2, 4, 1, 1, 1, 1, 1, 1},
                              {0, 65535, 0, 0, kOnes, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
                              8};
  static const FieldLayout k11{{1, 1}, {0, 0}, 0};
  static const FieldLayout k7{{1, 1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, 1},
                              {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255},
                              0};
  static const FieldLayout k14{{1, 4}, {0, 0}, 0};
  static const FieldLayout k2ones{{2}, {65535}, 0};
  static const FieldLayout k1ones{{1}, {255}, 0};
  static const FieldLayout k1one{{1}, {1}, 0};
  static const FieldLayout k2one{{2}, {1}, 0};
  static const FieldLayout k142{{1, 4, 2}, {1, 0, 0}, 0};
  switch (type) {
    case 0:
    case 1:
    case 23:
    case 24:
      return &k2;
    case 2:
      return &k22;
    case 3:
    case 4:
    case 13:
    case 14:
      return &k4ones;
    case 5:
      return &k5;
    case 6:
    case 16:
    case 17:
      return &k11;
    case 7:
      return &k7;
    case 8:
      return &k14;
    case 9:
    case 21:
      return &k2ones;
    case 10:
      return &k1ones;
    case 11:
    case 12:
      return &k1one;
    case 15:
      return &k2one;
    case 22:
      return &k142;
    default:
      return nullptr;
  }
}

void Add(int64_t* total, int64_t bytes) {
  if (total != nullptr) *total += kKrRecordHeaderSize + bytes;
}

template <typename E, typename ReadOne>
bool ReadEntries(KrRecordReader& body, KrCustomGeometry::Entries<E>** out, uint32_t entryBytes,
                 ReadOne readOne) {
  uint32_t n = 0;
  if (!body.u32(&n) || !body.has(static_cast<uint64_t>(n) * entryBytes)) return false;
  auto* part = new KrCustomGeometry::Entries<E>();
  if (part == nullptr) return false;
  if (!part->entries.resize(static_cast<uint32_t>(n * sizeof(E)))) {
    delete part;
    return false;
  }
  for (uint32_t i = 0; i < n; ++i) readOne(part->entries.elementAt(i));
  delete *out;
  *out = part;
  return true;
}

}  // namespace

// ---- fixed-width fields

KrShapeFieldProperty::KrShapeFieldProperty(uint16_t type) : KrShapeProperty(type) {
  std::memset(m_values, 0, sizeof m_values);
  if (const FieldLayout* layout = LayoutOf(type)) {
    std::memcpy(m_values, layout->defaults, sizeof m_values);
  }
}

int32_t KrShapeFieldProperty::fieldCount() const {
  const FieldLayout* layout = LayoutOf(propertyType);
  int32_t n = 0;
  while (layout != nullptr && n < kMaxFields && layout->widths[n] != 0) ++n;
  return n;
}

int32_t KrShapeFieldProperty::read(KrIODevice* device, uint32_t length) {
  KrRecordReader body(device, length);
  const FieldLayout* layout = LayoutOf(propertyType);
  const int32_t n = fieldCount();
  for (int32_t i = 0; i < n && body.left() >= layout->widths[i]; ++i) {
    switch (layout->widths[i]) {
      case 1: {
        uint8_t v = 0;
        if (body.u8(&v)) m_values[i] = v;
        break;
      }
      case 2: {
        uint16_t v = 0;
        if (body.u16(&v)) m_values[i] = v;
        break;
      }
      default:
        body.u32(&m_values[i]);
        break;
    }
  }
  const int32_t understood = static_cast<int32_t>(body.consumed());
  body.finish();
  return understood;
}

int32_t KrShapeFieldProperty::write(KrIODevice* device) const {
  KrRecordWriter body(device, static_cast<uint8_t>(propertyType));
  const FieldLayout* layout = LayoutOf(propertyType);
  const int32_t n = fieldCount();
  for (int32_t i = 0; i < n; ++i) {
    switch (layout->widths[i]) {
      case 1:
        body.u8(static_cast<uint8_t>(m_values[i]));
        break;
      case 2:
        body.u16(static_cast<uint16_t>(m_values[i]));
        break;
      default:
        body.u32(m_values[i]);
        break;
    }
  }
  for (int32_t i = 0; layout != nullptr && i < layout->reserved; ++i) body.u8(0);
  return body.finish();
}

void KrShapeFieldProperty::serialSize(int64_t* total) const {
  const FieldLayout* layout = LayoutOf(propertyType);
  int64_t bytes = 0;
  const int32_t n = fieldCount();
  for (int32_t i = 0; i < n; ++i) bytes += layout->widths[i];
  if (layout != nullptr) bytes += layout->reserved;
  Add(total, bytes);
}

// ---- 18

int32_t KrShapePointsProperty::read(KrIODevice* device, uint32_t length) {
  KrRecordReader body(device, length);
  body.u8(&kind);
  uint16_t n = 0;
  body.u16(&n);
  if (n > 0 && body.has(8 * static_cast<uint64_t>(n)) && points.resize(8u * n)) {
    for (uint32_t i = 0; i < n; ++i) {
      body.i32(&points.elementAt(i)->x);
      body.i32(&points.elementAt(i)->y);
    }
  } else if (n > 0) {
    body.skip(body.left());
  }
  body.u32(&value);
  return body.finish();
}

int32_t KrShapePointsProperty::write(KrIODevice* device) const {
  KrRecordWriter body(device, 18);
  const uint32_t n = points.count() > 0xFFFF ? 0xFFFF : points.count();
  body.u8(kind);
  body.u16(static_cast<uint16_t>(n));
  for (uint32_t i = 0; i < n; ++i) {
    body.i32(points.elementAt(i)->x);
    body.i32(points.elementAt(i)->y);
  }
  body.u32(value);
  return body.finish();
}

void KrShapePointsProperty::serialSize(int64_t* total) const {
  const int64_t n = points.count() > 0xFFFF ? 0xFFFF : points.count();
  Add(total, 7 + 8 * n);
}

// ---- 19

int32_t KrShapeTextProperty::read(KrIODevice* device, uint32_t length) {
  KrRecordReader body(device, length);
  body.u16(&value1);
  body.name(faceName);
  body.u16(&value2);
  for (uint8_t& b : bytes) body.u8(&b);
  body.u32(&value3);
  uint16_t n = 0;
  if (body.u16(&n) && n > 0) body.units(&units, n);
  body.u8(&lastByte);
  return body.finish();
}

int32_t KrShapeTextProperty::write(KrIODevice* device) const {
  KrRecordWriter body(device, 19);
  const uint32_t n = units.count() > 0xFFFF ? 0xFFFF : units.count();
  body.u16(value1);
  body.name(faceName);
  body.u16(value2);
  for (uint8_t b : bytes) body.u8(b);
  body.u32(value3);
  body.u16(static_cast<uint16_t>(n));
  body.units(units, n);
  body.u8(lastByte);
  return body.finish();
}

void KrShapeTextProperty::serialSize(int64_t* total) const {
  const int64_t n = units.count() > 0xFFFF ? 0xFFFF : units.count();
  Add(total, 79 + 2 * n);
}

// ---- 20

int32_t KrShapeValuesProperty::read(KrIODevice* device, uint32_t length) {
  KrRecordReader body(device, length);
  uint16_t n = 0;
  body.u16(&n);
  if (n > 0 && body.has(4 * static_cast<uint64_t>(n)) && values.resize(4u * n)) {
    for (uint32_t i = 0; i < n; ++i) body.u32(values.elementAt(i));
  }
  return body.finish();
}

int32_t KrShapeValuesProperty::write(KrIODevice* device) const {
  KrRecordWriter body(device, 20);
  const uint32_t n = values.count() > 0xFFFF ? 0xFFFF : values.count();
  body.u16(static_cast<uint16_t>(n));
  for (uint32_t i = 0; i < n; ++i) body.u32(*values.elementAt(i));
  return body.finish();
}

void KrShapeValuesProperty::serialSize(int64_t* total) const {
  const int64_t n = values.count() > 0xFFFF ? 0xFFFF : values.count();
  Add(total, 2 + 4 * n);
}

// ---- 25

KrCustomGeometry::~KrCustomGeometry() { freeParts(); }

void KrCustomGeometry::freeParts() {
  if (m_bOwnsParts) {
    delete part0;
    delete part1;
    delete part2;
    delete part3;
    delete part6;
  }
  part0 = nullptr;
  part1 = nullptr;
  part2 = nullptr;
  part3 = nullptr;
  part6 = nullptr;
  KrFree(part4);
  KrFree(part5);
  part4 = part5 = nullptr;
}

void KrCustomGeometry::setParts(const PartRef* refs, int32_t count, bool owns) {
  freeParts();
  m_bOwnsParts = owns;
  for (int32_t i = 0; refs != nullptr && i < count; ++i) {
    void* part = refs[i].part;
    switch (refs[i].kind) {
      case 1:
        part0 = static_cast<Rect*>(part);
        break;
      case 2:
        part1 = static_cast<Entries<Entry1>*>(part);
        break;
      case 3:
        part2 = static_cast<Entries<Entry2>*>(part);
        break;
      case 4:
        part3 = static_cast<Entries<Entry3>*>(part);
        break;
      case 5:
      case 6: {
        uint32_t** slot = refs[i].kind == 5 ? &part4 : &part5;
        if (part == nullptr) break;
        if (*slot == nullptr) *slot = static_cast<uint32_t*>(KrMalloc(4));
        if (*slot != nullptr) **slot = *static_cast<const uint32_t*>(part);
        break;
      }
      case 7:
        part6 = static_cast<Entries<uint32_t>*>(part);
        break;
      default:
        break;
    }
  }
}

int32_t KrCustomGeometry::read(KrIODevice* device, uint32_t length) {
  // What a geometry read builds is its own.
  freeParts();
  m_bOwnsParts = true;
  KrReadRecords(device, length, [&](uint8_t part, uint32_t size) {
    KrRecordReader body(device, size);
    switch (part) {
      case 0:
        if (body.has(16)) {
          auto* rect = new Rect();
          if (rect == nullptr) break;
          for (int32_t& v : rect->values) body.i32(&v);
          delete part0;
          part0 = rect;
        }
        break;
      case 1:
        ReadEntries(body, &part1, 8, [&](Entry1* e) {
          for (uint16_t& v : e->v) body.u16(&v);
        });
        break;
      case 2:
        ReadEntries(body, &part2, 12, [&](Entry2* e) {
          body.u16(&e->a);
          body.u32(&e->b);
          body.u16(&e->c);
          body.u32(&e->d);
        });
        break;
      case 3:
        ReadEntries(body, &part3, 4, [&](Entry3* e) {
          e->v[2] = 0;
          body.u16(&e->v[0]);
          body.u16(&e->v[1]);
        });
        break;
      case 4:
      case 5: {
        uint32_t v = 0;
        if (!body.u32(&v)) break;
        uint32_t** slot = part == 4 ? &part4 : &part5;
        if (*slot == nullptr) *slot = static_cast<uint32_t*>(KrMalloc(4));
        if (*slot != nullptr) **slot = v;
        break;
      }
      case 6:
        ReadEntries(body, &part6, 4, [&](uint32_t* e) { body.u32(e); });
        break;
      default:
        break;
    }
  });
  // The parts' walk has positioned the device at the body's end.
  return static_cast<int32_t>(length);
}

int64_t KrCustomGeometry::partsSize() const {
  int64_t bytes = 0;
  if (part0 != nullptr) bytes += 4 + 16;
  if (part1 != nullptr) bytes += 4 + 4 + 8 * static_cast<int64_t>(part1->entries.count());
  if (part2 != nullptr) bytes += 4 + 4 + 12 * static_cast<int64_t>(part2->entries.count());
  if (part3 != nullptr) bytes += 4 + 4 + 4 * static_cast<int64_t>(part3->entries.count());
  if (part4 != nullptr) bytes += 4 + 4;
  if (part5 != nullptr) bytes += 4 + 4;
  if (part6 != nullptr) bytes += 4 + 4 + 4 * static_cast<int64_t>(part6->entries.count());
  return bytes;
}

int32_t KrCustomGeometry::write(KrIODevice* device) const {
  KrRecordWriter outer(device, 25);
  if (part0 != nullptr) {
    KrRecordWriter body(device, 0);
    for (int32_t v : part0->values) body.i32(v);
    outer.nested(body.finish());
  }
  if (part1 != nullptr) {
    KrRecordWriter body(device, 1);
    body.u32(part1->entries.count());
    for (uint32_t i = 0; i < part1->entries.count(); ++i) {
      for (uint16_t v : part1->entries.elementAt(i)->v) body.u16(v);
    }
    outer.nested(body.finish());
  }
  if (part2 != nullptr) {
    KrRecordWriter body(device, 2);
    body.u32(part2->entries.count());
    for (uint32_t i = 0; i < part2->entries.count(); ++i) {
      const Entry2* e = part2->entries.elementAt(i);
      body.u16(e->a);
      body.u32(e->b);
      body.u16(e->c);
      body.u32(e->d);
    }
    outer.nested(body.finish());
  }
  if (part3 != nullptr) {
    KrRecordWriter body(device, 3);
    body.u32(part3->entries.count());
    for (uint32_t i = 0; i < part3->entries.count(); ++i) {
      body.u16(part3->entries.elementAt(i)->v[0]);
      body.u16(part3->entries.elementAt(i)->v[1]);
    }
    outer.nested(body.finish());
  }
  for (int32_t k = 4; k <= 5; ++k) {
    const uint32_t* value = k == 4 ? part4 : part5;
    if (value == nullptr) continue;
    KrRecordWriter body(device, static_cast<uint8_t>(k));
    body.u32(*value);
    outer.nested(body.finish());
  }
  if (part6 != nullptr) {
    KrRecordWriter body(device, 6);
    body.u32(part6->entries.count());
    for (uint32_t i = 0; i < part6->entries.count(); ++i) body.u32(*part6->entries.elementAt(i));
    outer.nested(body.finish());
  }
  return outer.finish();
}

void KrCustomGeometry::serialSize(int64_t* total) const { Add(total, partsSize()); }

KrShapeProperty* KrCreateShapeProperty(int32_t type) {
  switch (type) {
    case 18:
      return new KrShapePointsProperty();
    case 19:
      return new KrShapeTextProperty();
    case 20:
      return new KrShapeValuesProperty();
    case 25:
      return new KrCustomGeometry();
    default:
      if (type >= 0 && type <= 24) return new KrShapeFieldProperty(static_cast<uint16_t>(type));
      return nullptr;
  }
}
