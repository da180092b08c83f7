// ObjDataBase: the base of the document model's embedded data objects
// (pictures, OLE objects). It owns a chain of child objects (each member
// holds the next through its own m_pChild), an image decoded from the data,
// the picture attributes and the object's name. Derived classes in the
// readers and the picture code supply the data; the defaults here answer
// "nothing" and compare objects by source and by name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/text/KrString.h"
#include "image/ObjDataAttr.h"

class KrDib;
struct KrImageInfo;
struct KrPictureTarget;

class ObjDataBase {
 public:
  ObjDataBase();
  ObjDataBase(const ObjDataBase&) = delete;
  ObjDataBase& operator=(const ObjDataBase&) = delete;
  // Deletes the child chain member by member, then the owned image.
  virtual ~ObjDataBase();

  static void* operator new(size_t size);
  static void operator delete(void* p);

  // The picture as an image for a request: the owned image when there is
  // one (copied, or lent when keep is set), else a decode with the object's
  // attributes (kept as the owned image when keep is set). The request
  // receives the decoded size and kind; the flag byte records a mask.
  virtual int32_t load(KrPictureTarget* request, KrDib* out, int32_t keep);
  // The data's bytes (rawData, with any failure answered as none); the
  // caller frees them.
  virtual uint8_t* data(int32_t* size);
  // The kind-specific operation every data object supplies.
  virtual int32_t objectKind() const = 0;
  // A string that identifies the data, and the name: copies of the name.
  virtual KrString key() const;
  virtual KrString name() const;
  virtual int32_t info(KrImageInfo* info);
  // The object that holds the data: this one.
  virtual const ObjDataBase* source() const;
  // False without another object, else whether both have the same source.
  virtual bool sameData(const ObjDataBase* other) const;
  virtual bool sameName(const ObjDataBase* other) const;
  // Same data or same name.
  virtual bool equals(const ObjDataBase* other) const;
  virtual uint8_t isTransparent() const;
  virtual int32_t decode(KrDib* image, KrPictureTarget* request, const ObjDataAttr* attributes);
  virtual uint8_t* rawData(int32_t* size);
  // Deletes the owned image and forgets it; 1 when there was one.
  virtual int32_t takeOwned();

  // The decode of load: the object's attributes into out, noting the
  // request's decoded size and kind and whether the picture has a mask.
  int32_t decodeNoted(KrPictureTarget* request, KrDib* out);
  // The owned image becomes a copy of image (pixels and mask, no source);
  // 0 when image has no pixels or memory ran out.
  int32_t setDib(const KrDib* image);
  // target borrows the owned image's pixels and mask; 0 without one.
  int32_t copyDibTo(KrDib* target) const;
  // Drops the owned image when it was made at another document scale.
  void checkScale(int32_t scale);
  // 1 when the colour key, the crop (0 when unset), brightness and contrast
  // (0 when unset) and the attribute value word are these.
  int32_t compareAttributes(uint32_t color, double left, double top, double right, double bottom,
                            int32_t brightness, int32_t contrast, int32_t value) const;

  ObjDataBase* m_pChild = nullptr;  // owned chain
  int32_t m_nChainWord = 0;
  int32_t m_nScale = 0;         // document scale percentage recorded with m_pOwned
  KrDib* m_pOwned = nullptr;    // owned image
  ObjDataAttr m_attr;
  int32_t m_nAttrValue = 0;
  int32_t m_nDecodeWidth = 0;   // of the last decode
  int32_t m_nDecodeHeight = 0;
  int32_t m_nDecodeKind = 0;
  int32_t m_nWidth = 666;       // screen size used for decoding
  int32_t m_nHeight = 666;
  KrString m_strName;
  uint8_t m_bFlag = 0;  // the last decoded picture has a mask
};

// The largest pixel block (bytes) a picture object keeps as its own decoded
// copy: the engine context's setting, kKrDecodedCopyLimit without one.
int32_t KrGetDecodedCopyLimit();
