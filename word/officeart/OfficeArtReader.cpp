// The OfficeArt record walk. Every walk reads a header only when eight
// bytes remain and takes a body only when its length fits in what remains
// of the container; a record that does not fit fails the container.
#include "word/officeart/OfficeArtReader.h"

#include <cstring>

#include "storage/KrRecordHeader.h"

namespace {

// Turns OfficeArt records into a tree of shapes, a picture store and drawing totals. RecordWalk
// steps over the sibling records of one body; a read method starts a new walk for a container it
// enters and reports a misfit upward as 0 or null. readDrawing passes groups to readGroup, which
// recurses and hands shape containers to readShape. Reader members carry state between these
// calls, such as the last group rectangle and the list that takes shapes without a parent. A
// property set keeps its complex data in one block in property order, which takeComplex consumes
// with a cursor and complexData searches without moving it.
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

int32_t i32(const uint8_t* p) { return static_cast<int32_t>(u32(p)); }

enum : uint16_t {
  kDggContainer = 0xF000,
  kBStoreContainer = 0xF001,
  kDgContainer = 0xF002,
  kSpgrContainer = 0xF003,
  kSpContainer = 0xF004,
  kSolverContainer = 0xF005,
  kFdgg = 0xF006,
  kFbse = 0xF007,
  kFspgr = 0xF009,
  kFsp = 0xF00A,
  kFopt = 0xF00B,
  kClientTextbox = 0xF00D,
  kChildAnchor = 0xF00F,
  kClientAnchor = 0xF010,
  kSecondaryFopt = 0xF121,
  kTertiaryFopt = 0xF122,
};

// Walks the records of a body: next() gives the following record, false at
// the end of the body or when a record does not fit (bad() tells which).
class RecordWalk {
 public:
  RecordWalk(const uint8_t* body, uint32_t length) : m_pBody(body), m_nLength(length) {}
  // Moves past the whole record at once, so a container's contents are seen only if the caller
  // walks them separately. One to seven bytes left over count as bad, and once bad the walk gives
  // nothing more.
  bool next(KrRecordHeader* header, const uint8_t** recordBody) {
    if (m_bBad || m_nPos >= m_nLength) return false;
    if (m_pBody == nullptr || m_nLength - m_nPos < 8) {
      m_bBad = true;
      return false;
    }
    KrRecordHeader::fromBytes(header, m_pBody + m_nPos);
    // Cannot wrap, as at least 8 bytes remain here. A length within rest also keeps the position
    // from passing m_nLength.
    uint32_t rest = m_nLength - m_nPos - 8;
    if (header->length > rest) {
      m_bBad = true;
      return false;
    }
    *recordBody = m_pBody + m_nPos + 8;
    m_nPos += 8 + header->length;
    return true;
  }
  bool bad() const { return m_bBad; }

 private:
  // Borrowed: the body must outlive the walk and the record pointers it gives out.
  const uint8_t* m_pBody;
  uint32_t m_nLength;
  uint32_t m_nPos = 0;
  bool m_bBad = false;
};

// Deleting a shape also frees its children through its destructor. The list is then emptied so
// that it holds no dangling pointers.
void destroyShapes(KrTypedArray<OfficeArtShape*>& list) {
  for (uint32_t i = 0; i < list.count(); ++i) delete *list.elementAt(i);
  list = KrTypedArray<OfficeArtShape*>();
}

// A body under 16 bytes leaves the output untouched. The callers here ignore the result and so
// keep the earlier rectangle.
bool readRect(const uint8_t* body, uint32_t length, KrRect* out) {
  if (length < 16) return false;
  *out = KrRect(i32(body), i32(body + 4), i32(body + 8), i32(body + 12));
  return true;
}

}  // namespace

// Gives the last group whose first number is not above n: 319 falls in group 4, while 320 and 383
// fall in group 5. The table must stay ascending and have an entry for each group, since a missing
// one would be 0 and match any number.
int32_t OfficeArtPropertyGroup(uint16_t n) {
  static const uint16_t kFirst[kOfficeArtGroups] = {0,    118,  128,  192,  256,  320,  384,  448,
                                                    512,  576,  640,  704,  769,  832,  896,  953,
                                                    1026, 1280, 1664, 1728, 1792, 1921, 1984, 1992};
  int32_t g = 0;
  for (int32_t i = 1; i < kOfficeArtGroups; ++i) {
    if (n >= kFirst[i]) g = i;
  }
  return g;
}

// A complex property is listed twice, in its group and in m_complexOrder, because the data block
// follows the order of the record and not that of the groups. A failure may leave the property in
// its group only, so the set should then be dropped.
bool OfficeArtPropertySet::add(const OfficeArtProperty& property) {
  if (!m_groups[OfficeArtPropertyGroup(property.number())].append(property)) return false;
  if (property.isComplex() && !m_complexOrder.append(property)) return false;
  ++m_nCount;
  return true;
}

// Finds a property's data by adding up the lengths of the complex properties before it, leaving
// takeComplex's cursor alone. The first property with the number decides; data that is empty or
// runs past the block gives null.
const uint8_t* OfficeArtPropertySet::complexData(uint16_t number, uint32_t* size) const {
  if (size != nullptr) *size = 0;
  const uint32_t total = m_complex.count();
  uint64_t pos = 0;
  for (uint32_t i = 0; i < m_complexOrder.count() && pos <= total; ++i) {
    const OfficeArtProperty& p = *m_complexOrder.elementAt(i);
    uint64_t length = p.value;
    if (p.number() == 0x145 && pos + 6 <= total) {
      // As takeComplex: a vertex array whose value leaves out its header.
      const uint8_t* h = m_complex.elementAt(static_cast<uint32_t>(pos));
      const uint64_t count = u16(h);
      const int16_t element = static_cast<int16_t>(u16(h + 4));
      const uint64_t each = element < 0 ? uint64_t(-int32_t(element)) / 4 : uint64_t(element);
      // Must follow the same rule as takeComplex, or the offsets of all later properties would
      // differ between the two.
      if (count * each == p.value) length = p.value + 6;
    }
    if (p.number() == number) {
      if (pos + length > total || length == 0) return nullptr;
      if (size != nullptr) *size = static_cast<uint32_t>(length);
      return m_complex.elementAt(static_cast<uint32_t>(pos));
    }
    pos += length;
  }
  return nullptr;
}

// An index equal to the count appends; a larger one changes nothing and still returns true.
// Neither m_nCount nor m_complexOrder is updated, so complexData does not learn of a property
// added this way.
bool OfficeArtPropertySet::insert(int32_t group, uint32_t index, const OfficeArtProperty& p) {
  if (group < 0 || group >= kOfficeArtGroups) return false;
  KrTypedArray<OfficeArtProperty>& list = m_groups[group];
  uint32_t n = list.count();
  if (index > n) return true;
  if (!list.append(p)) return false;
  // Shifts from the end down, so that each element is copied before it is overwritten.
  for (uint32_t i = n; i > index; --i) *list.elementAt(i) = *list.elementAt(i - 1);
  *list.elementAt(index) = p;
  return true;
}

// Returns the first match in the number's group. The pointer leads into the list and should not be
// kept across an add or insert.
const OfficeArtProperty* OfficeArtPropertySet::find(uint16_t number) const {
  const KrTypedArray<OfficeArtProperty>& list = m_groups[OfficeArtPropertyGroup(number)];
  for (uint32_t i = 0; i < list.count(); ++i) {
    if (list.elementAt(i)->number() == number) return list.elementAt(i);
  }
  return nullptr;
}

// Takes n properties of 6 bytes (a 16-bit id, then a 32-bit value) and keeps the rest as complex
// data. With n = 3 and length 30, 18 bytes are properties and 12 complex. With n = 10 the table
// does not fit, so the 5 whole properties are read and no complex data is kept.
bool OfficeArtPropertySet::read(const uint8_t* body, uint32_t length, uint32_t n) {
  if (body == nullptr && length != 0) return false;
  bool fits = uint64_t(n) * 6 <= length;
  uint32_t count = fits ? n : length / 6;
  for (uint32_t i = 0; i < count; ++i) {
    OfficeArtProperty p{u16(body + 6 * i), u32(body + 6 * i + 2)};
    if (!add(p)) return false;
    // Noted while reading, so that readShape can tell of a picture fill without searching the set.
    if (p.number() == 0x180 && (p.value == 2 || p.value == 3)) m_bPictureFill = 1;
  }
  if (fits) {
    uint32_t start = n * 6;
    uint32_t rest = length - start;
    if (rest > 0) {
      if (!m_complex.resize(rest)) return false;
      std::memcpy(m_complex.elementAt(0), body + start, rest);
    }
  }
  m_nComplexPos = 0;
  return true;
}

// Must be called once for each complex property, in stored order, since the cursor is the only
// link between a property and its bytes. The pointer leads into m_complex and is valid until that
// block changes.
const uint8_t* OfficeArtPropertySet::takeComplex(const OfficeArtProperty& p, uint32_t* size) {
  if (size != nullptr) *size = 0;
  if (!p.isComplex()) return nullptr;
  uint32_t total = m_complex.count();
  uint64_t pos = m_nComplexPos;
  uint64_t advance = p.value;
  const uint8_t* data = nullptr;
  uint64_t length = p.value;
  if (p.number() == 0x145 && pos + 6 <= total) {
    // The vertices: the array header gives the element count and size (a
    // negative size -s: s / 4 bytes an element).
    const uint8_t* h = m_complex.elementAt(static_cast<uint32_t>(pos));
    uint64_t count = u16(h);
    int16_t element = static_cast<int16_t>(u16(h + 4));
    uint64_t each = element < 0 ? uint64_t(-int32_t(element)) / 4 : uint64_t(element);
    uint64_t bytes = count * each;
    // With 3 vertices and element size -16, each takes 4 bytes, 12 in all. A value of 12 leaves
    // out the header, so 18 bytes are taken; a value of 18 already counts it and is used as it
    // stands.
    if (bytes == p.value) {
      advance = bytes + 6;
      length = bytes + 6;
    }
  }
  if (pos + length <= total) {
    data = length > 0 ? m_complex.elementAt(static_cast<uint32_t>(pos)) : nullptr;
    if (size != nullptr) *size = static_cast<uint32_t>(length);
  }
  uint64_t next = pos + advance;
  // Setting the cursor one past the block makes each later call fail its range test, instead of
  // reading from a wrong offset.
  if (data == nullptr && length > 0) next = uint64_t(total) + 1;  // nothing after it is trusted
  m_nComplexPos = next > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(next);
  return data;
}

// Builds the geometry properties and their complex data from a stroke. Counts are held to 0xFFFF
// because the array headers store them in 16 bits. A failure can leave the set partly filled, so
// the caller should then discard it.
bool OfficeArtPropertySet::fromFreeform(OfficeArtPropertySet* set, const OfficeArtStroke& s) {
  if (set == nullptr || s.count < 0 || (s.count > 0 && s.points == nullptr)) return false;
  if (s.count > 0xFFFF || s.commandCount > 0xFFFF || s.commandCount < 0) return false;
  int64_t n = s.count;
  int64_t c;
  if (s.commands != nullptr && s.commandCount > 0) {
    c = s.commandCount;
  } else {
    // Sized ahead because property 326 states its byte length before the commands are written. An
    // open straight stroke of 3 points has 2 * 3 + 1 = 7: one start, two pairs and two closing
    // words.
    c = s.curved ? 2 * n / 3 + 3 : 2 * n + 1;
    if (s.closed) c += 1;
  }
  if (c > 0xFFFF) return false;
  auto prop = [set](uint16_t id, uint32_t value) { return set->add(OfficeArtProperty{id, value}); };
  // The two complex properties must be added in the order their data is appended below, vertices
  // before commands. Widths are subtracted in 64 bits, as extreme bounds would overflow 32.
  bool ok = prop(320, 0) && prop(321, 0) &&
            prop(322, static_cast<uint32_t>(int64_t(s.bounds.right) - s.bounds.left)) &&
            prop(323, static_cast<uint32_t>(int64_t(s.bounds.bottom) - s.bounds.top)) &&
            prop(324, s.closed ? (s.curved ? 3 : 1) : (s.curved ? 2 : 0)) &&
            prop(325 | 0x8000, static_cast<uint32_t>(4 * n + 6)) &&
            prop(326 | 0x8000, static_cast<uint32_t>(2 * (c + 3))) && prop(383, 0x10001);
  if (!ok) return false;
  KrTypedArray<uint8_t>& out = set->m_complex;
  auto put = [&out](uint32_t v) {
    uint16_t w = static_cast<uint16_t>(v);
    return out.append(static_cast<uint8_t>(w & 0xFF)) && out.append(static_cast<uint8_t>(w >> 8));
  };
  // The vertex header: the count twice, then 0xFFF0, which reads back as -16 or 4 bytes a point.
  // The value 4 * n + 6 already includes this header, so takeComplex adds nothing for a stroke
  // with points.
  ok = put(uint32_t(n)) && put(uint32_t(n)) && put(0xFFF0);
  for (int64_t i = 0; ok && i < n; ++i) {
    // Each coordinate keeps only its low 16 bits, so points must already lie in that range.
    ok = put(uint32_t(s.points[2 * i])) && put(uint32_t(s.points[2 * i + 1]));
  }
  ok = ok && put(uint32_t(c)) && put(uint32_t(s.closed ? c + 4 : c + 3)) && put(2);
  if (s.commands != nullptr && s.commandCount > 0) {
    for (int32_t i = 0; ok && i < s.commandCount; ++i) ok = put(s.commands[i]);
  } else {
    ok = ok && put(0x4000);
    int64_t pairs = s.curved ? n / 3 : n - 1;
    for (int64_t i = 0; ok && i < pairs; ++i) {
      ok = put(s.curved ? 0xAD00 : 0xAC00) && put(s.curved ? 0x2001 : 0x0001);
    }
    ok = ok && put(s.closed ? 0x6001 : 0xAC00) && put(0x8000);
  }
  set->m_nComplexPos = 0;
  return ok;
}

// The shape owns both property sets and its children, so pointers to any of them end with it.
OfficeArtShape::~OfficeArtShape() {
  delete props;
  delete props2;
  destroyShapes(children);
}

// The two lists own the top-level shapes. m_pCurrent merely points at a shape held in the tree and
// is not deleted.
OfficeArtReader::~OfficeArtReader() {
  destroyShapes(m_shapes);
  destroyShapes(m_drawing);
}

// Numbers count from 1, as in the file; 0 and numbers past the store give null. The entry stays
// owned by the store.
const OfficeArtBlipEntry* OfficeArtReader::blip(uint32_t number) const {
  if (number < 1 || number > m_blips.count()) return nullptr;
  return m_blips.elementAt(number - 1);
}

int32_t OfficeArtReader::readDrawingGroup(const uint8_t* body, uint32_t length) {
  RecordWalk walk(body, length);
  KrRecordHeader h;
  const uint8_t* b = nullptr;
  while (walk.next(&h, &b)) {
    if (h.type == kFdgg) {
      if (h.length < 16) return 0;
      m_nSpidMax = u32(b);
      m_nIdClusters = u32(b + 4);
      m_nShapesSaved = u32(b + 8);
      m_nDrawingsSaved = u32(b + 12);
      if (m_nIdClusters > 1) {
        // The stored cluster count is one more than the pairs that follow: a count of 3 means 2
        // pairs and needs 16 + 16 = 32 bytes. In 64 bits a huge count fails the test instead of
        // wrapping past it.
        uint64_t pairs = uint64_t(m_nIdClusters) - 1;
        if (16 + pairs * 8 > h.length) return 0;
        for (uint64_t i = 0; i < pairs; ++i) {
          const uint8_t* p = b + 16 + 8 * i;
          if (!m_clusters.append(OfficeArtIdCluster{u32(p), u32(p + 4)})) return 0;
        }
      }
    } else if (h.type == kBStoreContainer) {
      if (readBlipStore(b, h.length) == 0) return 0;
    }
  }
  return walk.bad() ? 0 : 1;
}

int32_t OfficeArtReader::readBlipStore(const uint8_t* body, uint32_t length) {
  RecordWalk walk(body, length);
  KrRecordHeader h;
  const uint8_t* b = nullptr;
  while (walk.next(&h, &b)) {
    // Other records take no place in the store, so an entry's index is its position among the
    // kFbse records alone.
    if (h.type != kFbse) continue;
    // The stored entry is the body's first 36 bytes; a shorter body keeps
    // its place in the store with the missing bytes 0.
    uint8_t raw[36] = {};
    std::memcpy(raw, b, h.length < 36 ? h.length : 36);
    OfficeArtBlipEntry e{};
    e.btWin32 = raw[0];
    e.btMacOS = raw[1];
    std::memcpy(e.uid, raw + 2, 16);
    e.tag = u16(raw + 18);
    e.size = u32(raw + 20);
    e.refCount = u32(raw + 24);
    e.foDelay = u32(raw + 28);
    e.unused1 = raw[32];
    e.nameLength = raw[33];
    e.unused2 = raw[34];
    e.unused3 = raw[35];
    if (!m_blips.append(e)) return 0;
  }
  return walk.bad() ? 0 : 1;
}

// Returns 0 as soon as a part fails, but shapes read before that stay in the reader's lists and
// are freed with it.
int32_t OfficeArtReader::readDrawing(const uint8_t* body, uint32_t length) {
  RecordWalk walk(body, length);
  KrRecordHeader h;
  const uint8_t* b = nullptr;
  while (walk.next(&h, &b)) {
    switch (h.type) {
      case kSolverContainer: {
        RecordWalk inner(b, h.length);
        KrRecordHeader ih;
        const uint8_t* ib = nullptr;
        // The records are stepped through just to check that they fit; nothing in them is kept.
        while (inner.next(&ih, &ib)) {
        }
        if (inner.bad()) return 0;
        break;
      }
      case kSpgrContainer:
        if (readGroup(b, h.length, nullptr) == 0) return 0;
        break;
      case kSpContainer:
        // Must be set before readShape, which looks at it to choose the list. It is not reset
        // here, so parentless shapes of later groups go to m_drawing as well.
        m_bHasDrawingList = true;
        if (readShape(b, h.length, nullptr) == nullptr) return 0;
        break;
      default:
        break;
    }
  }
  return walk.bad() ? 0 : 1;
}

int32_t OfficeArtReader::readGroup(const uint8_t* body, uint32_t length, OfficeArtShape* parent) {
  // Groups nest by recursion: deeper ones than the cap are skipped whole.
  if (m_nDepth >= kMaxGroupDepth) return 1;
  // Lowers the depth again on every way out, including the early returns in the loop.
  struct Depth {
    int32_t& d;
    explicit Depth(int32_t& v) : d(v) { ++d; }
    ~Depth() { --d; }
  } depth(m_nDepth);
  RecordWalk walk(body, length);
  KrRecordHeader h;
  const uint8_t* b = nullptr;
  // The parent for what follows: once a group's own shape has been read it takes this role, so
  // later shapes and nested groups are read beneath it.
  OfficeArtShape* current = parent;
  while (walk.next(&h, &b)) {
    if (h.type == kSpgrContainer) {
      if (readGroup(b, h.length, current) == 0) return 0;
    } else if (h.type == kSpContainer) {
      OfficeArtShape* shape = readShape(b, h.length, current);
      if (shape == nullptr) return 0;
      // The patriarch does not become a parent, so shapes after it keep the parent passed in. The
      // rectangle must be copied now, as the next kFspgr record overwrites m_groupRect.
      if (shape->isGroup() && !shape->isPatriarch()) {
        shape->groupSpace = m_groupRect;
        current = shape;
      }
    }
  }
  return walk.bad() ? 0 : 1;
}

// Needs the kFsp record first, as options and anchors met before it are ignored. The shape
// returned belongs to a list of the reader or its parent, and the caller must not delete it. A
// container without kFsp gives null, which the callers take as failure.
OfficeArtShape* OfficeArtReader::readShape(const uint8_t* body, uint32_t length,
                                           OfficeArtShape* parent) {
  RecordWalk walk(body, length);
  KrRecordHeader h;
  const uint8_t* b = nullptr;
  OfficeArtShape* shape = nullptr;
  while (walk.next(&h, &b)) {
    switch (h.type) {
      case kFsp: {
        OfficeArtShape* s = new OfficeArtShape;
        s->shapeType = h.instance();
        s->isPicture = s->shapeType == 75 ? 1 : 0;
        if (h.length >= 8) {
          s->spid = u32(b);
          s->flags = u32(b + 4);
        }
        // A child with a known parent goes under it. Any other shape goes to m_drawing once
        // readDrawing has met a shape outside a group, and to m_shapes before that.
        KrTypedArray<OfficeArtShape*>* list = s->isChild() && parent != nullptr ? &parent->children
                                              : m_bHasDrawingList               ? &m_drawing
                                                                                : &m_shapes;
        if (!list->append(s)) {
          delete s;
          return nullptr;
        }
        // The list owns the shape from here, so a later failure can return null without deleting
        // it.
        shape = s;
        m_pCurrent = s;
        break;
      }
      case kFspgr:
        readRect(b, h.length, &m_groupRect);
        break;
      case kChildAnchor:
        if (parent != nullptr && shape != nullptr) readRect(b, h.length, &shape->childAnchor);
        break;
      case kClientAnchor:
        if (shape != nullptr && h.length >= 4) shape->clientAnchor = u32(b);
        break;
      case kClientTextbox:
        if (shape != nullptr && h.length >= 4) shape->clientTextbox = u32(b);
        break;
      case kFopt:
      case kSecondaryFopt:
      case kTertiaryFopt: {
        if (shape == nullptr) break;
        OfficeArtPropertySet* set = new OfficeArtPropertySet;
        if (!set->read(b, h.length, h.instance())) {
          delete set;
          return nullptr;
        }
        // Secondary and tertiary options share props2, so the later record replaces the earlier
        // one whole. The old set is deleted first because the slot owns it.
        OfficeArtPropertySet*& slot = h.type == kFopt ? shape->props : shape->props2;
        delete slot;
        slot = set;
        if (h.type == kFopt && set->m_bPictureFill) m_bHasPictureFill = 1;
        break;
      }
      default:
        break;
    }
  }
  // A record that does not fit gives null even if a shape was made; that shape remains in its
  // list.
  return walk.bad() ? nullptr : shape;
}
