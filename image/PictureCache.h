// PictureCache: a document's pictures by id. Each entry holds one image with
// its kind, display attributes, a use count (holders showing it) and a hold
// count (holders keeping a reference). Adding a picture equal to one already
// present answers the existing id and drops the new copy, so a picture
// repeated on every page is decoded and held once. Ids are positive; 0 means
// no picture. Entries are owned by the cache.
//
// The counts are 16-bit: a raise saturates at 65,535, and a saturated count
// is never lowered again (its true value is lost), so a heavily shared
// picture stays until the cache is cleared instead of being freed in use.
#pragma once

#include <cstdint>

#include "common/arrays/KrVector.h"
#include "image/KrPictureRecords.h"

class KrDib;
class ObjDataAttr;
class ObjDataBase;
struct PictureKeptDecode;

class PictureCache {
 public:
  PictureCache();
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  void clear();
  uint32_t count() const { return m_entries.size(); }
  PictureCacheEntry* find(uint32_t id) const;
  // Takes ownership of image: an equal picture's id (image deleted, both
  // counts raised) unless forceNew, else a new entry with one use (and one
  // hold with addRef). 0 without an image or when the list cannot grow.
  uint32_t get(KrDib* image, int32_t kind, int32_t addRef, int32_t forceNew,
               const ObjDataAttr* attr);
  // Gives a ready entry (owned from now on) a new id and lists it; 0 (entry
  // deleted) when the list cannot grow.
  uint32_t addEntry(PictureCacheEntry* entry);
  // remove: the entry goes when it has at most one use and no hold would be
  // left; otherwise one use (and with dropRef one hold) is dropped.
  void release(uint32_t id, int32_t dropRef = 0, int32_t remove = 0);
  // Raises the use and hold counts of the picture.
  void addUse(uint32_t id);
  uint32_t findEqual(KrDib* image, int32_t kind, const ObjDataAttr* attr) const;
  // Lists a picture file's bytes (engine heap, owned from here on in every
  // case): the new entry's id, 0 when they are no picture the engine reads.
  uint32_t addPictureBytes(uint8_t* bytes, uint32_t size);
  uint32_t findEqualEntry(const PictureCacheEntry* entry) const;
  // A decoded picture within one pixel of width x height whose source
  // provider `object` accepts (ObjDataBase::equals).
  uint32_t findSimilar(const ObjDataBase* object, int32_t width, int32_t height,
                       const ObjDataAttr* attr) const;
  uint32_t nextId() const;

  // Bytes of decoded pictures that holders keep beside the entries to
  // draw them again (CachedPicture): false when `bytes` more would pass
  // the budget.
  bool reserveKept(int64_t bytes);
  void returnKept(int64_t bytes) { m_keptBytes -= bytes; }
  static constexpr int64_t kKeptBudget = 48 << 20;
  // The kept decodes, listed for holders of other entries of the same
  // bytes (a picture added again for every slide is an entry a slide) to
  // draw from; their holders count them, free them and keep the list.
  PictureKeptDecode*& keptList() { return m_keptList; }

 private:
  int64_t m_keptBytes = 0;
  PictureKeptDecode* m_keptList = nullptr;  // borrowed: the first
  PictureCacheEntry* at(uint32_t index) const {
    return static_cast<PictureCacheEntry*>(m_entries.at(index));
  }
  int32_t indexOf(uint32_t id) const;
  void syncUses(PictureCacheEntry* entry);
  bool append(PictureCacheEntry* entry);

  KrVector m_entries;  // owned entries, in insertion order
};

// Whether two images show the same picture (kind, size, source data or pixels).
bool PictureImagesEqual(KrDib* a, KrDib* b);
