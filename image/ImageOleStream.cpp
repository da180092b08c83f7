// The compound-file source of ImageStream: four raw operations over the
// storage layer's KrStream. All streams of a storage share one source
// position, so two of them are never read from two threads at once (the
// split decodes stay on one thread for these sources).
#include "common/context/KrSetErrorCode.h"
#include "image/ImageStream.h"

#include "storage/KrStream.h"

int ImageOleStream::Open(KrStream* stream, int32_t base, int32_t length) {
  if (!stream) {
    KrSetErrorCode(-4);
    return 0;
  }
  m_pStream = stream;
  m_nBase = base < 0 ? 0 : base;
  const int64_t end = static_cast<int64_t>(m_nBase) + (length < 0 ? 0 : length);
  m_nEnd = static_cast<int32_t>(end > INT32_MAX ? INT32_MAX : end);
  if (m_nBase != 0) stream->seek(static_cast<uint32_t>(m_nBase));
  return 1;
}

int32_t ImageOleStream::rawRead(void* buffer, int32_t n) {
  if (!m_pStream || n <= 0) return 0;
  return static_cast<int32_t>(m_pStream->read(buffer, static_cast<uint32_t>(n)));
}

bool ImageOleStream::rawSeek(int32_t position) {
  return m_pStream && position >= 0 && m_pStream->seek(static_cast<uint32_t>(position)) == 1;
}

int32_t ImageOleStream::rawTell() {
  return m_pStream ? static_cast<int32_t>(m_pStream->tell()) : -1;
}

int32_t ImageOleStream::rawLength() {
  return m_pStream ? static_cast<int32_t>(m_pStream->size()) : -1;
}

