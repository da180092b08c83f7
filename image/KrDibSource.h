// KrDibSource: an image's encoded picture as it came (JPEG, PNG, metafile,
// bare DIB ...) or the object of another layer that can produce it, kept so
// the picture can be decoded again at another size or saved unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

class ObjDataBase;
struct KrImageInfo;

class KrDibSource {
 public:
  static constexpr uint32_t kDataBorrowed = 0x01;
  static constexpr uint32_t kNoColorKey = 0xFFFFFFFFu;

  KrDibSource() = default;
  virtual ~KrDibSource();
  KrDibSource(const KrDibSource&) = delete;
  KrDibSource& operator=(const KrDibSource&) = delete;

  static void* operator new(size_t size);
  static void operator delete(void* p);

  // Colour key -1, size and reserved words 0, owned data freed, flags 0; the
  // provider is cleared unless keepProvider.
  void clear(int keepProvider);
  // Both refuse null data or a zero size; set() also drops the provider.
  int set(const uint8_t* data, uint32_t size, uint32_t colorKey, int borrowed);
  int setKeepProvider(const uint8_t* data, uint32_t size, uint32_t colorKey, int borrowed);
  // The picture kind of the data by content (folded kinds); 0 without data.
  int32_t kind() const;
  // Header information of the data (KrImageInfoFromMemory); 0 without data.
  int32_t imageInfo(KrImageInfo* info) const;
  // A copy owning its data.
  int copyFrom(const KrDibSource* other);
  // Takes other's data: owned data moves, borrowed data is copied.
  int moveFrom(KrDibSource* other, int keepOther);
  void markBorrowed() { m_nFlags |= kDataBorrowed; }

  uint32_t m_nFlags = 0;
  uint8_t* m_pData = nullptr;
  uint32_t m_nSize = 0;
  uint32_t m_nColorKey = kNoColorKey;
  uint32_t m_nReserved[3] = {0, 0, 0};
  ObjDataBase* m_pProvider = nullptr;  // borrowed

 private:
  int store(const uint8_t* data, uint32_t size, uint32_t colorKey, int borrowed, int keepProvider);
};

// Asks a provider for its encoded data (ObjDataBase::data); the caller owns
// the bytes (engine heap). Null when the provider has none.
const uint8_t* KrDibProviderData(ObjDataBase* provider, uint32_t* size);
