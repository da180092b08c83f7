// PptDeferredPicture: a picture of a binary presentation that is read only
// when it is asked for: the picture's number in the picture index and how
// it is shown (transparent colour, crop, brightness and contrast). It holds
// the importer's picture store by a shared reference, so it can be read
// after the importer is gone. The importer keeps one per picture and
// display, reused through sameAs.
#pragma once

#include <cstdint>
#include <memory>

#include "image/ObjDataBase.h"

class PptPictureStore;

class PptDeferredPicture : public ObjDataBase {
 public:
  // colour 0xFCFCFC: no transparent colour; a zero adjustment is not set;
  // four zero crops set no crop.
  PptDeferredPicture(std::shared_ptr<PptPictureStore> store, uint32_t blipIndex, uint32_t colour, double crop1,
                     double crop2, double crop3, double crop4, int32_t brightness, int32_t contrast);

  // The same crop, adjustments and reserved word (colour and picture are
  // not compared: the importer compares the picture itself).
  bool sameAs(double crop1, double crop2, double crop3, double crop4, int32_t brightness, int32_t contrast,
              uint32_t extra) const;

  uint32_t blipIndex() const { return m_nBlip; }
  uint32_t reserved() const { return m_nReserved; }
  // The crop as given (all four; zeros when none was set).
  void getCrop(double* crop1, double* crop2, double* crop3, double* crop4) const;
  int32_t brightness() const;
  int32_t contrast() const;

  int32_t objectKind() const override { return 0; }
  // The picture's number in decimal.
  KrString name() const override;
  KrString key() const override { return name(); }
  // The picture file's bytes from the store (the caller frees them).
  uint8_t* rawData(int32_t* size) override;
  // Decodes the picture into the image with the attributes; 0 when it
  // cannot be read or decoded.
  int32_t decode(KrDib* image, KrPictureTarget* request, const ObjDataAttr* attributes) override;

 private:
  std::shared_ptr<PptPictureStore> m_store;
  uint32_t m_nBlip;
  double m_crop[4];
  uint32_t m_nReserved = 0;
};
