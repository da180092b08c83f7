/*
 * Keeps one block of encoded picture bytes with its colour key, plus a provider pointer that is
 * not freed here. The kDataBorrowed flag decides who frees the bytes: clear() releases them only
 * while it is off, and store(), copyFrom() and moveFrom() settle it whenever they install data.
 */
#include "image/KrDibSource.h"

#include <cstring>
#include <new>

#include "common/context/KrHeap.h"
#include "image/ImageKind.h"

void* KrDibSource::operator new(size_t size) {
  void* p = size <= INT32_MAX ? KrMalloc(static_cast<int32_t>(size)) : nullptr;
  if (!p) throw std::bad_alloc();
  return p;
}

void KrDibSource::operator delete(void* p) { KrFree(p); }

KrDibSource::~KrDibSource() { clear(0); }

void KrDibSource::clear(int keepProvider) {
  m_nColorKey = kNoColorKey;
  m_nSize = 0;
  m_nReserved[0] = m_nReserved[1] = m_nReserved[2] = 0;
  // The flag has to be read before it is reset below, or bytes owned elsewhere would be freed.
  if (m_pData && !(m_nFlags & kDataBorrowed)) KrFree(m_pData);
  m_pData = nullptr;
  m_nFlags = 0;
  if (!keepProvider) m_pProvider = nullptr;
}

int KrDibSource::store(const uint8_t* data, uint32_t size, uint32_t colorKey, int borrowed,
                       int keepProvider) {
  if (!data || size == 0) return 0;
  if (data == m_pData) {
    // Re-setting the record's own data: keep it alive.
    m_nFlags = borrowed ? kDataBorrowed : 0;
    m_nSize = size;
    m_nColorKey = colorKey;
    if (!keepProvider) m_pProvider = nullptr;
    return 1;
  }
  clear(keepProvider);
  // Unless borrowed, data must come from the engine heap, because clear() later hands it to
  // KrFree.
  m_pData = const_cast<uint8_t*>(data);
  m_nSize = size;
  m_nColorKey = colorKey;
  m_nFlags = borrowed ? kDataBorrowed : 0;
  return 1;
}

int KrDibSource::set(const uint8_t* data, uint32_t size, uint32_t colorKey, int borrowed) {
  return store(data, size, colorKey, borrowed, 0);
}

int KrDibSource::setKeepProvider(const uint8_t* data, uint32_t size, uint32_t colorKey,
                                 int borrowed) {
  return store(data, size, colorKey, borrowed, 1);
}

int32_t KrDibSource::kind() const {
  if (!m_pData || m_nSize == 0) return 0;
  const int32_t length = m_nSize > INT32_MAX ? INT32_MAX : static_cast<int32_t>(m_nSize);
  return ImageDetectKind(m_pData, length, length);
}

int KrDibSource::copyFrom(const KrDibSource* other) {
  if (!other) return 0;
  if (other == this) return 1;
  // An empty source counts as success and leaves this record as it was.
  if (!other->m_pData && !other->m_pProvider) return 1;
  clear(0);
  if (other->m_pData) {
    if (other->m_nSize > INT32_MAX) return 0;
    auto* data = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(other->m_nSize)));
    if (!data) return 0;
    std::memcpy(data, other->m_pData, other->m_nSize);
    m_pData = data;
    m_nSize = other->m_nSize;
  }
  m_nColorKey = other->m_nColorKey;
  std::memcpy(m_nReserved, other->m_nReserved, sizeof m_nReserved);
  m_pProvider = other->m_pProvider;
  return 1;
}

int KrDibSource::moveFrom(KrDibSource* other, int keepOther) {
  if (!other || (!other->m_pData && !other->m_pProvider)) return 0;
  if (other == this) return 1;
  clear(0);
  // Borrowed bytes cannot be handed over, so they are duplicated and other stays unchanged,
  // whatever keepOther says.
  if (other->m_pData && (other->m_nFlags & kDataBorrowed)) return copyFrom(other);
  m_pData = other->m_pData;
  m_nSize = other->m_nSize;
  m_nColorKey = other->m_nColorKey;
  std::memcpy(m_nReserved, other->m_nReserved, sizeof m_nReserved);
  m_pProvider = other->m_pProvider;
  m_nFlags = 0;
  if (keepOther) {
    // Just one record may free the block: other still points at it, but only for as long as this
    // record keeps it.
    other->m_nFlags |= kDataBorrowed;
  } else {
    // With the pointer nulled first, clear() cannot free the block that now belongs to this
    // record.
    other->m_pData = nullptr;
    other->clear(0);
  }
  return 1;
}
