/*
 * Releases the source it owns by an explicit destructor call, then KrFree; a borrowed one is left
 * alone.
 */
#include "common/streams/KrStorageSource.h"

#include "common/context/KrHeap.h"

KrStorageSource::~KrStorageSource() {
  if (m_bOwnsBuffer && m_pBuffer != nullptr) {
    m_pBuffer->~MemStream();
    KrFree(m_pBuffer);
  } else if (m_bOwnsFile && m_pFile != nullptr) {
    m_pFile->~KrFileObject();
    KrFree(m_pFile);
  }
  m_pBuffer = nullptr;
  m_pFile = nullptr;
}
