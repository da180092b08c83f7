/*
 * Records shapes as two parallel arrays, a kind byte and a payload pointer at the same index. An
 * adder allocates a payload, fills it and hands it to append, which owns it from then on, also
 * when it fails. The kind decides the payload's struct, so freeing and cloning both branch on it:
 * flat records are one block, while point arrays and poly-polygons own further blocks. A new kind
 * must therefore be made known to the helpers that sort kinds, or cloning it fails and its inner
 * blocks leak.
 */
#include "graphics/geometry/GfxObjList.h"

#include <cstring>
#include <new>

#include "common/context/KrHeap.h"

namespace {

// No constructor runs, so T must be a plain struct and the caller has to fill it before use.
template <class T>
T* newRecord() {
  return static_cast<T*>(KrMalloc(static_cast<int32_t>(sizeof(T))));
}

bool isPointArrayKind(GfxObjKind kind) {
  return kind == kGfxPolyline || kind == kGfxPolylineTo || kind == kGfxPolygon ||
         kind == kGfxPolyBezier || kind == kGfxPolyBezierTo;
}

// Only for payloads without pointers, which clone may copy byte for byte. 0 means the kind is not
// flat or not known, and clone then fails.
size_t flatSize(GfxObjKind kind) {
  switch (kind) {
    case kGfxMoveTo:
    case kGfxLineTo:
      return sizeof(GfxPathPoint);
    case kGfxRectangle:
    case kGfxEllipse:
      return sizeof(GfxRectEntry);
    case kGfxRoundRect:
      return sizeof(GfxRoundRectEntry);
    case kGfxArc:
      return sizeof(GfxArcEntry);
    case kGfxCloseFigure:
      return sizeof(GfxCloseEntry);
    default:
      return 0;
  }
}

}  // namespace

void* GfxObjList::operator new(size_t size) {
  void* p = KrMalloc(static_cast<int32_t>(size));
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void GfxObjList::operator delete(void* p) { KrFree(p); }

GfxObjList::GfxObjList() = default;

GfxObjList::~GfxObjList() { clear(); }

// Copies the points of all parts as one run: counts {3, 4} copy 7 points. Each failure frees what
// was allocated before it, so the caller gets a complete record or null.
GfxPolyPolygon* GfxPolyPolygon::create(const KrPoint* points, const uint16_t* counts,
                                       int32_t parts) {
  auto* record = newRecord<GfxPolyPolygon>();
  if (record == nullptr) return nullptr;
  // 64-bit, so that adding up the 16-bit counts cannot overflow before the size check.
  int64_t sum = 0;
  for (int32_t i = 0; i < parts; ++i) sum += counts[i];
  // At most 65535 x parts points; refuse what does not fit a 31-bit block.
  if (sum * static_cast<int64_t>(sizeof(KrPoint)) > INT32_MAX ||
      static_cast<int64_t>(parts) * 2 > INT32_MAX) {
    KrFree(record);
    return nullptr;
  }
  KrPoint* block = nullptr;
  if (sum > 0) {
    block = static_cast<KrPoint*>(KrMalloc(static_cast<int32_t>(sum * sizeof(KrPoint))));
    if (block == nullptr) {
      KrFree(record);
      return nullptr;
    }
  }
  uint16_t* countBlock = nullptr;
  if (parts > 0) {
    countBlock = static_cast<uint16_t*>(KrMalloc(parts * 2));
    if (countBlock == nullptr) {
      KrFree(block);
      KrFree(record);
      return nullptr;
    }
    std::memcpy(countBlock, counts, static_cast<size_t>(parts) * 2);
  }
  if (sum > 0) std::memcpy(block, points, static_cast<size_t>(sum) * sizeof(KrPoint));
  record->points = block;
  record->counts = countBlock;
  record->parts = parts > 0 ? parts : 0;
  return record;
}

// Null for an empty or negative count, a block over INT32_MAX bytes or a refused allocation;
// points itself is not tested here.
GfxPointArray* GfxObjList::copyPoints(const KrPoint* points, int32_t count) {
  if (count <= 0 || static_cast<int64_t>(count) * sizeof(KrPoint) > INT32_MAX) return nullptr;
  auto* record = newRecord<GfxPointArray>();
  if (record == nullptr) return nullptr;
  auto* block = static_cast<KrPoint*>(KrMalloc(count * static_cast<int32_t>(sizeof(KrPoint))));
  if (block == nullptr) {
    KrFree(record);
    return nullptr;
  }
  std::memcpy(block, points, static_cast<size_t>(count) * sizeof(KrPoint));
  record->count = count;
  record->points = block;
  return record;
}

void GfxObjList::freePayload(GfxObjKind kind, void* payload) {
  if (payload == nullptr) return;
  // Inner blocks go first, because their addresses are read from the payload.
  if (isPointArrayKind(kind)) {
    KrFree(static_cast<GfxPointArray*>(payload)->points);
  } else if (kind == kGfxPolyPolygon) {
    auto* pp = static_cast<GfxPolyPolygon*>(payload);
    KrFree(pp->counts);
    KrFree(pp->points);
  }
  KrFree(payload);
}

void GfxObjList::clear() {
  // The payloads are freed while count, kinds and entries still agree; freePayload needs the kind.
  for (int32_t i = 0; i < m_nCount; ++i) freePayload(kind(i), *m_entries.elementAt(i));
  m_nCount = 0;
  m_kinds.resize(0);
  m_entries.resize(0);
}

bool GfxObjList::append(GfxObjKind k, void* payload) {
  // Grow both arrays before counting the entry, so that a refused growth
  // leaves the list as it was.
  if (!m_kinds.append(static_cast<uint8_t>(k))) {
    freePayload(k, payload);
    return false;
  }
  if (!m_entries.append(payload)) {
    // Takes the kind back, or later kinds would sit one index past their payloads.
    m_kinds.resize(m_kinds.size() - 1);
    freePayload(k, payload);
    return false;
  }
  ++m_nCount;
  return true;
}

bool GfxObjList::addPoint(double x, double y, int8_t move) {
  auto* p = newRecord<GfxPathPoint>();
  if (p == nullptr) return false;
  p->x = x;
  p->y = y;
  return append(move != 0 ? kGfxMoveTo : kGfxLineTo, p);
}

bool GfxObjList::addItem16a(int32_t l, int32_t t, int32_t r, int32_t b) {
  auto* e = newRecord<GfxRectEntry>();
  if (e == nullptr) return false;
  *e = {l, t, r, b};
  return append(kGfxRectangle, e);
}

bool GfxObjList::addItem24(int32_t l, int32_t t, int32_t r, int32_t b, int32_t cw, int32_t ch) {
  auto* e = newRecord<GfxRoundRectEntry>();
  if (e == nullptr) return false;
  *e = {l, t, r, b, cw, ch};
  return append(kGfxRoundRect, e);
}

// Same record as addItem16a; only the kind tells an ellipse from a rectangle.
bool GfxObjList::addItem16b(int32_t l, int32_t t, int32_t r, int32_t b) {
  auto* e = newRecord<GfxRectEntry>();
  if (e == nullptr) return false;
  *e = {l, t, r, b};
  return append(kGfxEllipse, e);
}

bool GfxObjList::addItem28(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2,
                           uint8_t variant, uint8_t direction) {
  auto* e = newRecord<GfxArcEntry>();
  if (e == nullptr) return false;
  *e = {l, t, r, b, a1, a2, variant, direction};
  return append(kGfxArc, e);
}

bool GfxObjList::addCloseFigure(uint8_t flag, uint8_t mode) {
  auto* e = newRecord<GfxCloseEntry>();
  if (e == nullptr) return false;
  *e = {flag, mode};
  return append(kGfxCloseFigure, e);
}

bool GfxObjList::addPoints(const KrPoint* points, int32_t count, GfxObjKind k) {
  // A negative count gets past this test and is refused by copyPoints.
  if (points == nullptr || count == 0) return false;
  GfxPointArray* a = copyPoints(points, count);
  if (a == nullptr) return false;
  return append(k, a);
}

bool GfxObjList::addPolyBezier(const KrPoint* points, int32_t count) {
  // One start point plus three per curve: 4, 7 and 10 pass, 5 does not.
  if ((count - 1) % 3 != 0) return false;
  return addPoints(points, count, kGfxPolyBezier);
}

bool GfxObjList::addPolyBezierTo(const KrPoint* points, int32_t count) {
  // No start point here, so 3, 6 and 9 pass; 0 also does, but addPoints refuses it.
  if (count % 3 != 0) return false;
  return addPoints(points, count, kGfxPolyBezierTo);
}

bool GfxObjList::addPolyPolygon(const KrPoint* points, const uint16_t* counts, int32_t parts) {
  if (points == nullptr || counts == nullptr || parts <= 0) return false;
  GfxPolyPolygon* pp = GfxPolyPolygon::create(points, counts, parts);
  if (pp == nullptr) return false;
  return append(kGfxPolyPolygon, pp);
}

// Builds the copy through append, entry by entry, and gives up the whole copy at the first
// failure.
GfxObjList* GfxObjList::clone() const {
  if (m_nCount == 0) return nullptr;
  GfxObjList* copy;
  try {
    copy = new GfxObjList();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  for (int32_t i = 0; i < m_nCount; ++i) {
    GfxObjKind k = kind(i);
    const void* src = entry(i);
    void* payload = nullptr;
    if (isPointArrayKind(k)) {
      auto* a = static_cast<const GfxPointArray*>(src);
      payload = copyPoints(a->points, a->count);
    } else if (k == kGfxPolyPolygon) {
      auto* pp = static_cast<const GfxPolyPolygon*>(src);
      payload = GfxPolyPolygon::create(pp->points, pp->counts, pp->parts);
    } else {
      size_t n = flatSize(k);
      payload = n ? KrMalloc(static_cast<int32_t>(n)) : nullptr;
      if (payload) std::memcpy(payload, src, n);
    }
    // append has already freed the payload when it fails, so only the copy is deleted, and its
    // destructor frees the entries before it.
    if (payload == nullptr || !copy->append(k, payload)) {
      delete copy;
      return nullptr;
    }
  }
  return copy;
}
