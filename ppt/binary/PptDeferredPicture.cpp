/*
 * Stands for a picture in a shared store by its index and fetches the bytes only when asked,
 * without keeping them. The crop, colour, brightness and contrast set at construction serve both
 * for comparison and as default attributes for decoding. decode() gets its bytes through rawData()
 * and frees them itself, while any other caller of rawData() has to free them.
 */
#include "ppt/binary/PptDeferredPicture.h"

#include <string>

#include "common/context/KrHeap.h"
#include "image/KrDib.h"
#include "ppt/binary/PptPictureStore.h"

PptDeferredPicture::PptDeferredPicture(std::shared_ptr<PptPictureStore> store, uint32_t blipIndex, uint32_t colour,
                                       double crop1, double crop2, double crop3, double crop4, int32_t brightness,
                                       int32_t contrast)
    : m_store(std::move(store)), m_nBlip(blipIndex), m_crop{crop1, crop2, crop3, crop4} {
  m_attr.setColor(colour);
  // Zero is not stored, so the attribute stays unset, and brightness() and contrast() report an
  // unset one as 0.
  if (brightness != 0) m_attr.setBrightness(static_cast<int16_t>(brightness));
  if (contrast != 0) m_attr.setContrast(static_cast<int16_t>(contrast));
  m_attr.setCrop(crop1, crop2, crop3, crop4);
}

bool PptDeferredPicture::sameAs(double crop1, double crop2, double crop3, double crop4, int32_t brightness,
                                int32_t contrast, uint32_t extra) const {
  // Compares the crop exactly, without tolerance. The store and the picture index are not
  // compared, so a match says only that the settings agree.
  return m_crop[0] == crop1 && m_crop[1] == crop2 && m_crop[2] == crop3 && m_crop[3] == crop4 &&
         this->brightness() == brightness && this->contrast() == contrast && m_nReserved == extra;
}

void PptDeferredPicture::getCrop(double* crop1, double* crop2, double* crop3, double* crop4) const {
  *crop1 = m_crop[0];
  *crop2 = m_crop[1];
  *crop3 = m_crop[2];
  *crop4 = m_crop[3];
}

int32_t PptDeferredPicture::brightness() const {
  int16_t v = 0;
  return m_attr.getBrightness(&v) != 0 ? v : 0;
}

int32_t PptDeferredPicture::contrast() const {
  int16_t v = 0;
  return m_attr.getContrast(&v) != 0 ? v : 0;
}

KrString PptDeferredPicture::name() const { return KrString(std::to_string(m_nBlip).c_str()); }

// The size is cleared first, so a failure leaves 0 with the null result. On success the caller
// owns the buffer and releases it with KrFree.
uint8_t* PptDeferredPicture::rawData(int32_t* size) {
  if (size != nullptr) *size = 0;
  uint32_t n = 0;
  uint8_t* bytes = m_store != nullptr ? m_store->load(m_nBlip, &n) : nullptr;
  // The size is handed out signed, so a larger buffer is freed and counts as a failure.
  if (bytes == nullptr || n > 0x7FFFFFFFu) {
    KrFree(bytes);
    return nullptr;
  }
  if (size != nullptr) *size = static_cast<int32_t>(n);
  return bytes;
}

int32_t PptDeferredPicture::decode(KrDib* image, KrPictureTarget* /*request*/, const ObjDataAttr* attributes) {
  if (image == nullptr) return 0;
  int32_t size = 0;
  uint8_t* bytes = rawData(&size);
  if (bytes == nullptr) return 0;
  int32_t ok = 0;
  try {
    // Attributes from the caller replace the picture's own completely; the two are not merged.
    ok = image->decodeMemory(bytes, size, 0, 0, 100, attributes != nullptr ? attributes : &m_attr, nullptr);
  } catch (...) {
    // The buffer is a plain pointer, so it must be freed before the exception goes on.
    KrFree(bytes);
    throw;
  }
  KrFree(bytes);
  // A failed decode leaves the image cleared, and success also requires that a bitmap exists.
  if (!ok) image->clear();
  return ok && image->dib() ? 1 : 0;
}
