// OoxmlImagePart: the data object of a picture part of an OOXML package,
// reached from a source part through an image relationship, with the crop
// the document asks for. The package keeps one object per source part,
// relationship and crop (find); the painters ask it for the picture.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "image/ObjDataBase.h"

class OoxmlPackage;

class OoxmlImagePart : public ObjDataBase {
 public:
  OoxmlImagePart(OoxmlPackage* package, const char* sourcePartName, const char* relationshipId,
                 double left, double top, double right, double bottom);
  ~OoxmlImagePart() override;

  // The package's object for the picture (owned by the package and freed at
  // its close). The first object of the same source part and relationship is
  // answered when its crop is the same; otherwise a new one is listed.
  // Null without a package or names, or without memory.
  static OoxmlImagePart* find(OoxmlPackage* package, const char* sourcePartName,
                              const char* relationshipId, double left, double top, double right,
                              double bottom);

  int32_t load(KrPictureTarget* target, KrDib* image, int32_t cache) override {
    return loadPicture(target, image, cache) ? 1 : 0;
  }
  uint8_t* data(int32_t* size) override { return getData(size, false); }
  int32_t objectKind() const override { return 0; }
  KrString key() const override { return getPath(); }
  int32_t info(KrImageInfo* info) override { return probeInfo(info); }

  // The picture into image: the kept copy when there is one, else decoded
  // from the part (at the target's rectangle when uncropped). With `cache`
  // a copy is kept in the object.
  bool loadPicture(KrPictureTarget* target, KrDib* image, int32_t cache);
  // The part's bytes in memory (engine heap), or with toFile the path of the
  // part extracted to the temporary folder; null on failure.
  uint8_t* getData(int32_t* size, bool toFile);
  // The cleaned path of the picture part.
  KrString getPath() const;
  int32_t probeInfo(KrImageInfo* info);
  bool hasCrop(double left, double top, double right, double bottom) const;

  KrString m_strRelationshipId;
  OoxmlPackage* m_pPackage = nullptr;  // borrowed: the package owns this object
  KrString m_strSourcePartName;
};

// The lookup under the name the importers use.
inline OoxmlImagePart* OoxmlFindImagePart(OoxmlPackage* package, const char* sourcePartName,
                                          const char* relationshipId, double left, double top,
                                          double right, double bottom) {
  return OoxmlImagePart::find(package, sourcePartName, relationshipId, left, top, right, bottom);
}
