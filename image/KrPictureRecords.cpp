/*
 * Holds the records that pictures are cached, clipped and projected with. A cache entry owns its
 * image and counts its uses and holds, and a clip list stores heap copies of the records it is
 * given. The 3D transform turns a rectangle into a source and a projected quadrilateral through
 * one projector shared by all transforms, and flags tell which of the two are set.
 */
#include "image/KrPictureRecords.h"

#include <atomic>
#include <cstring>
#include <new>

#include "common/context/KrHeap.h"
#include "image/KrDib.h"

namespace {

// The size is tested before the cast, which would otherwise cut it down. Failure throws instead of
// returning null, and clone() depends on that.
void* EngineNew(size_t size) {
  void* p = size <= INT32_MAX ? KrMalloc(static_cast<int32_t>(size)) : nullptr;
  if (!p) throw std::bad_alloc();
  return p;
}

// Atomic, so it can be replaced while another thread projects. setRect loads it once and calls
// that copy, so the pointer it tested is the one it calls.
std::atomic<ImageTransform3D::Projector> g_projector{nullptr};

}  // namespace

KwpObjectBase::~KwpObjectBase() = default;
void* KwpObjectBase::operator new(size_t size) { return EngineNew(size); }
void KwpObjectBase::operator delete(void* p) { KrFree(p); }

PictureCacheEntry::PictureCacheEntry() = default;

PictureCacheEntry::~PictureCacheEntry() {
  delete m_pImage;
  m_pImage = nullptr;
}

void PictureCacheEntry::set(uint32_t id, KrDib* image, int32_t value) {
  m_nId = id;
  // Setting the image the entry already holds must not delete it; any other image is replaced and
  // deleted.
  if (image != m_pImage) delete m_pImage;
  m_pImage = image;
  m_nValue = static_cast<int16_t>(value);
}

void PictureCacheEntry::setAttributes(const ObjDataAttr* attributes) {
  if (attributes) m_attr = *attributes;
}

int32_t PictureCacheEntry::release(int32_t alsoHolds) {
  // A saturated count has lost its true value and stays; none goes below 0.
  if (alsoHolds && m_nHolds > 0 && m_nHolds < 0xFFFF) --m_nHolds;
  // A count of 1 drops to 0 and the result is 1. A count of 0xFFFF stays, so a saturated entry
  // never reports that it is unused.
  if (m_nUses > 0 && m_nUses < 0xFFFF) --m_nUses;
  return m_nUses == 0 ? 1 : 0;
}

PictureCacheEntry* PictureCacheEntry::clone() const {
  PictureCacheEntry* copy = nullptr;
  KrDib* image = nullptr;
  try {
    copy = new PictureCacheEntry();
    if (m_pImage) {
      image = new KrDib();
      // An image without pixels is cloned as an empty KrDib, without calling copy.
      if (m_pImage->dib() && !image->copy(m_pImage, 1, 1)) {
        delete image;
        delete copy;
        return nullptr;
      }
    }
  } catch (const std::bad_alloc&) {
    // Both pointers start as null, so this is right whichever allocation threw. The image is not
    // yet attached to the copy and has to be deleted separately.
    delete image;
    delete copy;
    return nullptr;
  }
  copy->m_pImage = image;
  copy->m_nValue = m_nValue;
  copy->m_nHolds = m_nHolds;
  copy->m_nId = m_nId;
  // The clone starts with a single use of its own, while the holds are carried over.
  copy->m_nUses = 1;
  return copy;
}

KrClipList::KrClipList() { m_records.setAutoDelete(true); }

KrClipList::~KrClipList() { clear(); }

void KrClipList::clear() { m_records.clear(); }

int32_t KrClipList::setRecord(const KrClipRecord& record) {
  auto* copy = static_cast<KrClipRecord*>(KrMalloc(sizeof(KrClipRecord)));
  if (!copy) return 0;
  *copy = record;
  // Clearing waits until the copy is made, so a failed allocation keeps the old record, and
  // `record` may itself be in this list.
  clear();
  if (!m_records.resize(1) || !m_records.setAt(0, copy)) {
    KrFree(copy);
    return 0;
  }
  return 1;
}

int32_t KrClipList::addRecord(const KrClipRecord& record) {
  auto* copy = static_cast<KrClipRecord*>(KrMalloc(sizeof(KrClipRecord)));
  if (!copy) return 0;
  *copy = record;
  const uint32_t n = m_records.size();
  if (!m_records.resize(n + 1) || !m_records.setAt(n, copy)) {
    KrFree(copy);
    // Returns to the old size so that a failure leaves no empty slot at the end.
    m_records.resize(n);
    return 0;
  }
  return 1;
}

void ImageTransform3D::setProjector(Projector projector) { g_projector.store(projector); }

ImageTransform3D::ImageTransform3D(double a, double b, double c, int32_t w0, int32_t w1,
                                   int32_t w2, int32_t distance)
    : m_dParam{a, b, c}, m_nWord{w0, w1, w2, distance}, m_projected{}, m_source{} {}

void* ImageTransform3D::operator new(size_t size) { return EngineNew(size); }
void ImageTransform3D::operator delete(void* p) { KrFree(p); }

void ImageTransform3D::setProjected(const float points[8]) {
  for (int i = 0; i < 4; ++i) m_projected[i] = {points[2 * i], points[2 * i + 1]};
  m_nFlags |= kProjectedSet;
}

void ImageTransform3D::setSource(const float points[8]) {
  for (int i = 0; i < 4; ++i) m_source[i] = {points[2 * i], points[2 * i + 1]};
  m_nFlags |= kSourceSet;
}

const KrQuadPoint* ImageTransform3D::projected() const {
  return (m_nFlags & kProjectedSet) ? m_projected : nullptr;
}

const KrQuadPoint* ImageTransform3D::source() const {
  // Withholding hides the source points without erasing them.
  return (m_nFlags & kSourceSet) && !(m_nFlags & kSourceWithheld) ? m_source : nullptr;
}

void ImageTransform3D::setRect(double left, double top, double right, double bottom) {
  const float corners[8] = {static_cast<float>(left),  static_cast<float>(top),
                            static_cast<float>(right), static_cast<float>(top),
                            static_cast<float>(right), static_cast<float>(bottom),
                            static_cast<float>(left),  static_cast<float>(bottom)};
  setSource(corners);
  const double cx = (left + right) * 0.5, cy = (top + bottom) * 0.5;
  KrQuadPoint out[4];
  // Starting from the plain corners makes the projected quadrilateral equal the source when no
  // projector is set.
  std::memcpy(out, m_source, sizeof(out));
  if (Projector projector = g_projector.load()) projector(*this, cx, cy, m_source, out);
  float points[8];
  for (int i = 0; i < 4; ++i) {
    points[2 * i] = static_cast<float>(out[i].x);
    points[2 * i + 1] = static_cast<float>(out[i].y);
  }
  setProjected(points);
}

const KrQuadPoint* ImageTransform3D::setRectAndGet(double left, double top, double right,
                                                   double bottom) {
  setRect(left, top, right, bottom);
  // Not null here, because setRect has just set the projected flag.
  return projected();
}
