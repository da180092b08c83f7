// The compound-file source of ImageStream: four raw operations over the
// storage layer's KrStream. Until the storage layer provides KrStream, the
// source cannot be opened (engine error word -4, result 0).
#include "common/KrSetErrorCode.h"
#include "image/ImageStream.h"

#if __has_include("storage/KrStream.h")
#include "storage/KrStream.h"
#define KR_IMAGE_HAVE_KRSTREAM 1
#endif

#ifdef KR_IMAGE_HAVE_KRSTREAM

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

#else

int ImageOleStream::Open(KrStream*, int32_t, int32_t) {
  KrSetErrorCode(-4);
  return 0;
}

int32_t ImageOleStream::rawRead(void*, int32_t) { return 0; }

bool ImageOleStream::rawSeek(int32_t) { return false; }

int32_t ImageOleStream::rawTell() { return -1; }

int32_t ImageOleStream::rawLength() { return -1; }

#endif
