/*
 * Finds or creates picture objects in a list attached to the package, and decodes their pictures
 * on request. A lookup walks that list and appends when nothing suits, so callers share objects
 * they do not own. Loading uses a kept bitmap first, then the part's bytes in memory, then a
 * temporary extracted file. The crop is set at construction, takes part in the lookup and is
 * handed to the decoder with the other attributes.
 */
#include "officex/package/OoxmlImagePart.h"

#include <cstdio>
#include <new>

#include "common/context/KrHeap.h"
#include "image/ImageDecoder.h"
#include "image/KrDib.h"
#include "image/KrDibLoad.h"
#include "image/KrPictureTarget.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

// The package slot holding the image-part objects.
constexpr int32_t kImagePartsSlot = 0;

// The package's image-part objects: a chain through the base's child link,
// in the order they were first asked for; deleting the head frees them all.
class ImagePartList : public OoxmlPackageAttachment {
 public:
  ~ImagePartList() override { delete m_pHead; }
  OoxmlImagePart* m_pHead = nullptr;
};

}  // namespace

OoxmlImagePart::OoxmlImagePart(OoxmlPackage* package, const char* sourcePartName,
                               const char* relationshipId, double left, double top, double right,
                               double bottom)
    : m_strRelationshipId(relationshipId), m_pPackage(package), m_strSourcePartName(sourcePartName) {
  m_attr.setCrop(left, top, right, bottom);
}

OoxmlImagePart::~OoxmlImagePart() = default;

// The comparison is exact, without tolerance: 0.1 and 0.1000001 are different crops.
bool OoxmlImagePart::hasCrop(double left, double top, double right, double bottom) const {
  double l = 0, t = 0, r = 0, b = 0;
  m_attr.getCrop(&l, &t, &r, &b);
  return l == left && t == top && r == right && b == bottom;
}

OoxmlImagePart* OoxmlImagePart::find(OoxmlPackage* package, const char* sourcePartName,
                                     const char* relationshipId, double left, double top,
                                     double right, double bottom) {
  if (!package || !sourcePartName || !relationshipId) return nullptr;
  auto* list = static_cast<ImagePartList*>(package->attachment(kImagePartsSlot));
  if (!list) {
    list = new (std::nothrow) ImagePartList();
    if (!list) return nullptr;
    package->setAttachment(kImagePartsSlot, list);
  }
  const KrString source(sourcePartName), id(relationshipId);
  OoxmlImagePart* last = nullptr;
  // The casts in this loop rely on the chain holding nothing but OoxmlImagePart objects.
  for (ObjDataBase* o = list->m_pHead; o; o = o->m_pChild) {
    auto* part = static_cast<OoxmlImagePart*>(o);
    last = part;
    if (KrString::compare(part->m_strSourcePartName, source) == 0 &&
        KrString::compare(part->m_strRelationshipId, id) == 0) {
      if (part->hasCrop(left, top, right, bottom)) return part;
      // Another crop of the same picture: a second object after the list.
      for (; last->m_pChild; last = static_cast<OoxmlImagePart*>(last->m_pChild)) {
      }
      break;
    }
  }
  OoxmlImagePart* made = nullptr;
  // Catching the exception also covers a failed allocation inside the constructor. The list is not
  // touched until the object exists.
  try {
    made = new OoxmlImagePart(package, sourcePartName, relationshipId, left, top, right, bottom);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // Appending keeps the order of first request; last is null only when the list was empty.
  if (last) {
    last->m_pChild = made;
  } else {
    list->m_pHead = made;
  }
  return made;
}

// With toFile the answer is a path in characters, not picture bytes, and *size stays 0. Either way
// the buffer comes from the engine heap and the caller frees it with KrFree.
uint8_t* OoxmlImagePart::getData(int32_t* size, bool toFile) {
  if (size) *size = 0;
  if (!m_pPackage) return nullptr;
  OoxmlImageInfo info = {};
  uint8_t* bytes = m_pPackage->extractImageById(m_strSourcePartName.latin1(),
                                                m_strRelationshipId.latin1(), &info, toFile);
  if (bytes && size && !toFile) *size = static_cast<int32_t>(info.bytesRead);
  return bytes;
}

KrString OoxmlImagePart::getPath() const {
  KrString path;
  if (m_pPackage) {
    m_pPackage->getImagePathById(&path, m_strSourcePartName.latin1(), m_strRelationshipId.latin1());
  }
  return path;
}

// Extracts the whole part just to read its header data and frees it again, so repeated calls
// repeat that work.
int32_t OoxmlImagePart::probeInfo(KrImageInfo* info) {
  int32_t size = 0;
  uint8_t* bytes = getData(&size, false);
  if (!bytes) return 0;
  const int32_t ok = KrImageInfoFromMemory(bytes, size, info);
  KrFree(bytes);
  return ok;
}

bool OoxmlImagePart::loadPicture(KrPictureTarget* target, KrDib* image, int32_t cache) {
  if (!image) return false;
  // A kept bitmap answers without touching the package; the target and the decode fields are then
  // left as they were.
  if (m_pOwned) return (cache ? copyDibTo(image) : image->copy(m_pOwned, 0, 1)) != 0;
  double l = 0, t = 0, r = 0, b = 0;
  // A crop of four zeros counts as uncropped, so the picture can still be decoded at the target's
  // size.
  const bool cropped = m_attr.getCrop(&l, &t, &r, &b) && (l != 0 || t != 0 || r != 0 || b != 0);
  if (!m_pPackage || !m_strSourcePartName.latin1() || !*m_strSourcePartName.latin1()) return false;
  const char* source = m_strSourcePartName.latin1();
  const char* id = m_strRelationshipId.latin1();
  OoxmlImageInfo info = {};
  uint8_t* bytes = m_pPackage->extractImageById(source, id, &info, false);
  bool ok = false;
  if (!bytes) {
    // Not a picture the probe knows: let the file loader try the part by its
    // name (kind by extension), then remove the extracted copy.
    auto* path = reinterpret_cast<char*>(m_pPackage->extractImageById(source, id, nullptr, true));
    if (!path) return false;
    try {
      ok = image->decodeFile(path, 0, 0, 0, 100, &m_attr, target) != 0;
    } catch (...) {
      // The extracted file and its path belong to this call, so both are released before the
      // exception goes on.
      std::remove(path);
      KrFree(path);
      throw;
    }
    std::remove(path);
    KrFree(path);
    if (!ok) return false;
  } else {
    if (target) {
      // The decoder may change these, so the full picture size is set before it runs and the
      // fields are read back afterwards.
      target->width = info.width;
      target->height = info.height;
    }
    // An uncropped picture is requested at the size it is shown, a cropped one at full size,
    // because the rectangle covers only part of it. For a 2000 x 1000 picture in a 200 x 100
    // rectangle that means 200 x 100 or 2000 x 1000.
    const int32_t width = !cropped && target ? target->rectWidth() : info.width;
    const int32_t height = !cropped && target ? target->rectHeight() : info.height;
    try {
      ok = image->decodeMemory(bytes, static_cast<int32_t>(info.bytesRead), width, height, 100,
                               &m_attr, target) != 0;
    } catch (...) {
      // The bytes may have been kept in the target, which then still points at them; freeing them
      // here would leave it dangling. The same test follows a normal return.
      if (!target || target->keptData != bytes) KrFree(bytes);
      throw;
    }
    if (!target || target->keptData != bytes) KrFree(bytes);
  }
  if (target) {
    m_nDecodeWidth = target->width;
    m_nDecodeHeight = target->height;
    m_nDecodeKind = target->kind;
  }
  // Set from the bitmap itself, not from ok, so it is also updated when decoding from memory
  // fails.
  m_bFlag = image->dib() != nullptr ? 1 : 0;
  // Only a successful decode is kept; after a failure the next call starts from the part again.
  if (ok && cache) setDib(image);
  return ok;
}
