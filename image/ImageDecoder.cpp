/*
 * Frees or forgets a decoder's buffers: release() nulls each pointer after freeing, while clear()
 * drops them unfreed, so ownership must have moved elsewhere first.
 */
#include "image/ImageDecoder.h"

#include "common/context/KrHeap.h"
#include "image/ImageStream.h"

void ImageDecoder::release() {
  KrFree(m_pMask);
  KrFree(m_pResult);
  KrFree(m_pWork);
  KrFree(m_pColorTable);
  m_pMask = m_pResult = nullptr;
  m_pWork = m_pColorTable = nullptr;
  m_nStatus = 0;
  if (m_pStream) m_pStream->ReleaseBuffers();
}

void ImageDecoder::clear() {
  m_pMask = m_pResult = nullptr;
  m_pWork = m_pColorTable = nullptr;
  m_nStatus = 0;
  m_pStream = nullptr;
}
