// Where a compound-file reader takes its bytes from: a file or a memory
// stream, owned by the record.
#pragma once

#include <cstdint>

#include "common/streams/KrFileObject.h"
#include "common/streams/MemStream.h"

struct KrStorageSource {
  KrStorageSource() = default;
  // Destroys the buffer object when it is owned, otherwise the file.
  ~KrStorageSource();
  KrStorageSource(const KrStorageSource&) = delete;
  KrStorageSource& operator=(const KrStorageSource&) = delete;

  KrFileObject* m_pFile = nullptr;  // owned when m_bOwnsFile (engine heap)
  MemStream* m_pBuffer = nullptr;   // owned when m_bOwnsBuffer (engine heap)
  uint8_t m_bOwnsFile = 0;
  uint8_t m_bOwnsBuffer = 0;
};
