/*
 * Keeps a document's pictures in one list and hands them out by numeric id. New images arrive
 * through get, which looks for an equal entry first and otherwise numbers and appends the image;
 * addPictureBytes wraps file bytes and takes the same route with the comparison switched off.
 * Holders then raise and drop two counters, and release takes an entry out when removal is asked
 * for and no other use or hold remains. Decoded entries pass their use count to undecoded ones
 * that share the same source block.
 */
#include "image/PictureCache.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "common/context/KrHeap.h"
#include "image/ImageDecoder.h"
#include "image/KrDib.h"
#include "image/KrDibLoad.h"
#include "image/ObjDataAttr.h"
#include "image/ObjDataBase.h"

namespace {

bool SameInfo(const KrImageInfo& a, const KrImageInfo& b) {
  return a.kind == b.kind && a.width == b.width && a.height == b.height && a.count == b.count &&
         a.dpiX == b.dpiX && a.dpiY == b.dpiY && a.bitCount == b.bitCount;
}

// Two blocks that both fail to parse count as equal, so this only adds to the caller's own
// comparison. If just one parses, they differ. The parser takes a signed length, hence the size
// limit.
bool ProbeEqual(const uint8_t* a, uint32_t aSize, const uint8_t* b, uint32_t bSize) {
  if (aSize > INT32_MAX || bSize > INT32_MAX) return false;
  KrImageInfo ia, ib;
  const int32_t okA = KrImageInfoFromMemory(a, static_cast<int32_t>(aSize), &ia);
  const int32_t okB = KrImageInfoFromMemory(b, static_cast<int32_t>(bSize), &ib);
  return okA == okB && (!okA || SameInfo(ia, ib));
}

constexpr uint16_t kCountMax = 0xFFFF;

void Raise(uint16_t* count) {
  if (*count < kCountMax) ++*count;
}

int CompareIds(const void* a, const void* b) {
  const uint32_t x = *static_cast<const uint32_t*>(a), y = *static_cast<const uint32_t*>(b);
  // Compared rather than subtracted, because an unsigned difference would wrap and give the wrong
  // sign.
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

bool PictureImagesEqual(KrDib* a, KrDib* b) {
  if (!a || !b) return false;
  uint32_t aSize = 0, bSize = 0;
  const uint8_t* aData = a->sourceData(&aSize, 0);
  const uint8_t* bData = b->sourceData(&bSize, 0);
  // With no pixels on either side, or one shared pixel block, the source bytes decide. Two images
  // without any source data then count as equal.
  if ((!a->dib() && !b->dib()) || a->dib() == b->dib()) {
    if (aSize != bSize) return false;
    if (aSize == 0) return true;
    if (aData != bData && std::memcmp(aData, bData, aSize) != 0) return false;
    return ProbeEqual(aData, aSize, bData, bSize);
  }
  if (!a->dib() || !b->dib()) return false;
  const int32_t blockSize = KrDibBlockSize(a->dib());
  if (blockSize != KrDibBlockSize(b->dib())) return false;
  // Pixels that come from a source provider are not matched here; findSimilar looks those up
  // through the provider instead.
  if (a->sourceProvider() || b->sourceProvider()) return false;
  // Decoded images must point at the very same source block, or both have none. Equal bytes in two
  // separate blocks are not enough.
  if (aData != bData) return false;
  // Without source data to tell them apart, the pixels themselves must agree.
  if (!aData && std::memcmp(a->dib(), b->dib(), static_cast<size_t>(blockSize)) != 0) return false;
  return ProbeEqual(reinterpret_cast<const uint8_t*>(a->dib()), static_cast<uint32_t>(blockSize),
                    reinterpret_cast<const uint8_t*>(b->dib()), static_cast<uint32_t>(blockSize));
}

PictureCache::PictureCache() = default;

PictureCache::~PictureCache() { clear(); }

void PictureCache::clear() { m_entries.destroyAll<PictureCacheEntry>(); }

int32_t PictureCache::indexOf(uint32_t id) const {
  if (id == 0) return -1;
  for (uint32_t i = 0; i < m_entries.size(); ++i) {
    if (at(i) && at(i)->m_nId == id) return static_cast<int32_t>(i);
  }
  return -1;
}

PictureCacheEntry* PictureCache::find(uint32_t id) const {
  const int32_t i = indexOf(id);
  return i < 0 ? nullptr : at(static_cast<uint32_t>(i));
}

// Gives the smallest-gap id, so ids of released entries come back into use. Sorted ids 3, 4 give
// 2; 1, 3 give 2; 1, 2, 4 give 3; 1, 2, 3 give 4. Each slot must hold an entry, since the ids are
// read without a null test.
uint32_t PictureCache::nextId() const {
  const uint32_t n = m_entries.size();
  if (n == 0) return 1;
  auto* ids = static_cast<uint32_t*>(KrMalloc(static_cast<int32_t>(n * sizeof(uint32_t))));
  if (!ids) throw std::bad_alloc();
  for (uint32_t i = 0; i < n; ++i) ids[i] = at(i)->m_nId;
  std::qsort(ids, n, sizeof(uint32_t), CompareIds);
  uint32_t next = 2;
  if (ids[0] >= 2) {
    next = ids[0] - 1;
  } else if (n >= 2 && ids[1] == 2) {
    next = ids[n - 1] + 1;
    for (uint32_t i = 2; i < n; ++i) {
      if (ids[i] != ids[i - 1] + 1) {
        next = ids[i - 1] + 1;
        break;
      }
    }
  }
  KrFree(ids);
  return next;
}

bool PictureCache::append(PictureCacheEntry* entry) {
  const uint32_t n = m_entries.size();
  if (!m_entries.resize(n + 1)) return false;
  return m_entries.setAt(n, entry);
}

// The first match in insertion order wins. A null attr leaves the display attributes out of the
// comparison.
uint32_t PictureCache::findEqual(KrDib* image, int32_t kind, const ObjDataAttr* attr) const {
  for (uint32_t i = 0; i < m_entries.size(); ++i) {
    PictureCacheEntry* e = at(i);
    if (e && e->m_nValue == kind && PictureImagesEqual(e->m_pImage, image) &&
        (!attr || e->m_attr.equals(*attr))) {
      return e->m_nId;
    }
  }
  return 0;
}

uint32_t PictureCache::findEqualEntry(const PictureCacheEntry* entry) const {
  return entry ? findEqual(entry->m_pImage, entry->m_nValue, nullptr) : 0;
}

uint32_t PictureCache::findSimilar(const ObjDataBase* object, int32_t width, int32_t height,
                                   const ObjDataAttr* attr) const {
  if (!object) return 0;
  for (uint32_t i = 0; i < m_entries.size(); ++i) {
    PictureCacheEntry* e = at(i);
    if (!e || !e->m_pImage || !e->m_pImage->dib()) continue;
    int32_t w = 0, h = 0;
    e->m_pImage->size(&w, &h);
    if (std::abs(w - width) > 1 || std::abs(h - height) > 1) continue;
    if (object->equals(e->m_pImage->sourceProvider()) && (!attr || e->m_attr.equals(*attr))) {
      return e->m_nId;
    }
  }
  return 0;
}

// Only entries without pixels that point at the same source block take over the count, and only
// the use count; holds stay separate for each entry.
void PictureCache::syncUses(PictureCacheEntry* entry) {
  KrDib* image = entry ? entry->m_pImage : nullptr;
  if (!image || !image->dib()) return;
  uint32_t size = 0;
  const uint8_t* data = image->sourceData(&size, 0);
  if (!data) return;
  for (uint32_t i = 0; i < m_entries.size(); ++i) {
    PictureCacheEntry* other = at(i);
    if (!other || other == entry || !other->m_pImage || other->m_pImage->dib()) continue;
    uint32_t otherSize = 0;
    if (other->m_pImage->sourceData(&otherSize, 0) == data) other->m_nUses = entry->m_nUses;
  }
}

uint32_t PictureCache::get(KrDib* image, int32_t kind, int32_t addRef, int32_t forceNew,
                           const ObjDataAttr* attr) {
  if (!image) return 0;
  if (!forceNew) {
    // findEqual answers 0 for no match, and find turns 0 into null, so a miss falls through to the
    // new entry.
    if (PictureCacheEntry* found = find(findEqual(image, kind, attr))) {
      delete image;
      Raise(&found->m_nUses);
      Raise(&found->m_nHolds);
      syncUses(found);
      return found->m_nId;
    }
  }
  PictureCacheEntry* entry = nullptr;
  try {
    entry = new PictureCacheEntry();
  } catch (const std::bad_alloc&) {
    // The image belongs to this method from the call on, so it is deleted even when no entry could
    // be made for it.
    delete image;
    return 0;
  }
  // The id is chosen before the entry is listed, so nextId sees only the ids already taken.
  entry->set(nextId(), image, kind);
  if (addRef) Raise(&entry->m_nHolds);
  Raise(&entry->m_nUses);
  entry->setAttributes(attr);
  if (!append(entry)) {
    // A failed growth frees the entry and answers no picture.
    delete entry;
    return 0;
  }
  syncUses(entry);
  return entry->m_nId;
}

uint32_t PictureCache::addEntry(PictureCacheEntry* entry) {
  if (!entry) return 0;
  entry->m_nId = nextId();
  if (!append(entry)) {
    delete entry;
    return 0;
  }
  return entry->m_nId;
}

void PictureCache::release(uint32_t id, int32_t dropRef, int32_t remove) {
  const int32_t index = indexOf(id);
  if (index < 0) return;
  PictureCacheEntry* entry = at(static_cast<uint32_t>(index));
  // A saturated hold count stays at 65,535, so such an entry is not removed below. With one use
  // and one hold, dropRef gives 0 and the entry can go; without dropRef one hold is left and it
  // stays.
  const uint32_t holdsLeft = entry->m_nHolds >= kCountMax ? kCountMax
                             : dropRef && entry->m_nHolds > 0 ? entry->m_nHolds - 1u
                                                              : entry->m_nHolds;
  if (remove && entry->m_nUses <= 1 && holdsLeft == 0) {
    // Close the gap: the list stays in insertion order without empty slots.
    const uint32_t n = m_entries.size();
    m_entries.takeAt(static_cast<uint32_t>(index));
    for (uint32_t i = static_cast<uint32_t>(index); i + 1 < n; ++i) {
      m_entries.setAt(i, m_entries.takeAt(i + 1));
    }
    m_entries.resize(n - 1);
    delete entry;
    return;
  }
  entry->release(dropRef);
  syncUses(entry);
}

void PictureCache::addUse(uint32_t id) {
  if (PictureCacheEntry* entry = find(id)) {
    Raise(&entry->m_nUses);
    Raise(&entry->m_nHolds);
  }
}

uint32_t PictureCache::addPictureBytes(uint8_t* bytes, uint32_t size) {
  if (bytes == nullptr) return 0;
  // A size that does not fit a signed length becomes 0, which fails the kind test below and frees
  // the bytes.
  const int32_t n = size <= 0x7FFFFFFF ? static_cast<int32_t>(size) : 0;
  const int32_t kind = n > 0 ? KrDibDetectKind(bytes, n, n) : 0;
  if (kind <= 0) {
    KrFree(bytes);
    return 0;
  }
  KrDib* entry = KrDibNew();
  if (entry == nullptr) {
    KrFree(bytes);
    return 0;
  }
  // The entry owns the bytes from here on; the cache owns the entry.
  entry->setSourceData(bytes, size, 0xFFFFFFFF, 0, 0);
  // forceNew is set, so the same bytes added twice become two entries, each with one use and one
  // hold.
  return get(entry, kind, 1, 1, nullptr);
}

bool PictureCache::reserveKept(int64_t bytes) {
  // Reaching the budget of 50,331,648 bytes exactly is still allowed. Each successful reservation
  // must be matched by returnKept with the same amount.
  if (bytes < 0 || m_keptBytes + bytes > kKeptBudget) return false;
  m_keptBytes += bytes;
  return true;
}
