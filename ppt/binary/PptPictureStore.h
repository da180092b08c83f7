// PptPictureStore: what a binary presentation's pictures are read from:
// the document stream (pictures stored inside their store entry), the
// "Pictures" stream, the picture index and the decryptor of an encrypted
// file. The importer reads through it, and the deferred pictures share it
// (reference counted), so that a picture read after the importer is gone
// still finds its bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class PptRc4CryptoApiCipher;

// One entry of the picture index (the picture store's entries in order).
struct PptBlipEntry {
  uint16_t kind = 0;        // the FBSE's instance (the BLIP type)
  bool inDocument = false;  // stored inside the FBSE, in the document stream
  uint32_t offset = 0;
  uint32_t size = 0;        // bytes the record may take
};

class PptPictureStore {
 public:
  PptPictureStore();
  ~PptPictureStore();
  PptPictureStore(const PptPictureStore&) = delete;
  PptPictureStore& operator=(const PptPictureStore&) = delete;

  // Picture number (1-based) as a picture file on the engine heap (the
  // caller frees it); null when there is none or it cannot be read.
  uint8_t* load(uint32_t number, uint32_t* size);

  std::vector<uint8_t> document;   // decrypted in place when encrypted
  std::vector<uint8_t> pictures;
  std::vector<PptBlipEntry> blips;
  std::unique_ptr<PptRc4CryptoApiCipher> cipher;

 private:
  std::mutex m_lock;
};
