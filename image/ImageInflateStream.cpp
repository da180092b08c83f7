// The zlib sources of ImageStream. Compressed input is refilled from the
// source as it drains (not just its first buffer), and an inflate call that
// makes no progress with nothing left to feed ends the data.
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "common/context/KrFile.h"
#include "common/context/KrHeap.h"
#include "common/context/KrSetErrorCode.h"
#include "image/ImageStream.h"

namespace {

constexpr int32_t kWholeInputCap = 4 * 1024 * 1024;

}  // namespace

// ---- ImageInflater ------------------------------------------------------------

int ImageInflater::init() {
  m_pZ = static_cast<z_stream*>(KrMalloc(static_cast<int32_t>(sizeof(z_stream))));
  if (!m_pZ) return 0;
  std::memset(m_pZ, 0, sizeof(z_stream));
  return 1;
}

int ImageInflater::begin(const uint8_t* input, int32_t inputSize, int32_t outputSize) {
  end();
  if (!init()) {
    KrSetErrorCode(-1);
    return 0;
  }
  m_pOut = static_cast<uint8_t*>(KrMalloc(outputSize));
  if (!m_pOut) {
    end();
    KrSetErrorCode(-1);
    return 0;
  }
  m_nOutSize = outputSize;
  m_pIn = const_cast<uint8_t*>(input);
  m_bOwnIn = false;
  m_nInSize = inputSize;
  m_pZ->next_in = m_pIn;
  m_pZ->avail_in = static_cast<uInt>(std::max(inputSize, 0));
  m_bSourceDone = true;
  if (inflateInit(m_pZ) != Z_OK) {
    KrFree(m_pOut);
    m_pOut = nullptr;
    KrFree(m_pZ);
    m_pZ = nullptr;
    KrSetErrorCode(-4);
    return 0;
  }
  return 1;
}

int ImageInflater::beginBuffered(int32_t inputSize, int32_t outputSize) {
  end();
  if (!init()) {
    KrSetErrorCode(-1);
    return 0;
  }
  m_pIn = static_cast<uint8_t*>(KrMalloc(std::max(inputSize, 1)));
  for (int i = 0; i < 3 && !m_pOut; ++i, outputSize /= 2) {
    m_pOut = static_cast<uint8_t*>(KrMalloc(std::max(outputSize, 1)));
    if (m_pOut) m_nOutSize = std::max(outputSize, 1);
  }
  if (!m_pIn || !m_pOut) {
    KrFree(m_pIn);
    m_pIn = nullptr;
    end();
    KrSetErrorCode(-1);
    return 0;
  }
  m_bOwnIn = true;
  m_nInSize = std::max(inputSize, 1);
  m_bSourceDone = false;
  m_pZ->next_in = m_pIn;
  m_pZ->avail_in = 0;
  return 1;
}

void ImageInflater::setInput(int32_t bytes) {
  m_pZ->next_in = m_pIn;
  m_pZ->avail_in = static_cast<uInt>(std::max(bytes, 0));
  // The buffered form initialises once its first input is in place.
  if (m_bOwnIn && m_pZ->state == nullptr && inflateInit(m_pZ) != Z_OK) {
    end();
    KrSetErrorCode(-4);
  }
}

void ImageInflater::end() {
  if (m_pZ) {
    if (m_pZ->state) inflateEnd(m_pZ);
    KrFree(m_pZ);
    m_pZ = nullptr;
  }
  if (m_bOwnIn) KrFree(m_pIn);
  m_pIn = nullptr;
  m_bOwnIn = false;
  KrFree(m_pOut);
  m_pOut = nullptr;
  m_nInSize = m_nOutSize = m_nFilled = m_nPos = 0;
  m_bDone = false;
  m_bSourceDone = false;
}

template <class Refill>
int32_t ImageInflater::read(ImageStream* s, void* buffer, int32_t n, Refill refill) {
  if (n < 1 || s->m_bEnd || !m_pZ) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t delivered = 0;
  while (delivered < n) {
    if (m_nPos < m_nFilled) {
      const int32_t take = std::min(n - delivered, m_nFilled - m_nPos);
      std::memcpy(out + delivered, m_pOut + m_nPos, static_cast<size_t>(take));
      delivered += take;
      m_nPos += take;
      if (m_nPos == m_nFilled) m_nFilled = m_nPos = 0;
      continue;
    }
    m_nFilled = m_nPos = 0;
    // The data is over: a read that gets nothing marks the end.
    if (m_bDone) {
      if (delivered == 0) s->m_bEnd = 1;
      break;
    }
    // One chunk: inflate until it yields output, needs input that does not
    // come, or fails.
    int32_t produced = 0;
    for (;;) {
      if (m_pZ->avail_in == 0 && !m_bSourceDone) refill();
      m_pZ->next_out = m_pOut;
      m_pZ->avail_out = static_cast<uInt>(m_nOutSize);
      const uInt inBefore = m_pZ->avail_in;
      const int ret = inflate(m_pZ, Z_NO_FLUSH);
      produced = m_nOutSize - static_cast<int32_t>(m_pZ->avail_out);
      if (ret == Z_STREAM_END) {
        m_bDone = true;
        break;
      }
      if (ret != Z_OK && ret != Z_BUF_ERROR) {
        m_bDone = true;  // data error, dictionary, memory
        break;
      }
      if (produced > 0) break;
      const bool progress = m_pZ->avail_in != inBefore;
      if (!progress && (m_pZ->avail_in != 0 || m_bSourceDone)) {
        m_bDone = true;  // no progress and nothing more to feed
        break;
      }
    }
    m_nFilled = produced;
    if (produced == 0) {
      if (delivered == 0) s->m_bEnd = 1;
      break;
    }
  }
  return delivered;
}

int32_t ImageInflater::seek(int32_t offset, int32_t origin, int32_t backOnly) {
  int64_t aim;
  switch (origin) {
    case 0:
      m_nPos = static_cast<int32_t>(std::clamp<int64_t>(offset, 0, m_nFilled));
      return m_nPos;
    case 1:
      aim = static_cast<int64_t>(m_nPos) + offset;
      break;
    case 2:
      m_nPos = m_nFilled;
      aim = static_cast<int64_t>(m_nFilled) + offset;
      break;
    default:
      return m_nPos;
  }
  // Never past what the chunk holds: bytes beyond it were never produced.
  const int64_t bound = backOnly && origin == 1 ? m_nPos : m_nFilled;
  if (aim >= 0 && aim <= bound) m_nPos = static_cast<int32_t>(aim);
  return m_nPos;
}

// ---- Memory with zlib -----------------------------------------------------------

ImageMemInflateStream::~ImageMemInflateStream() { m_z.end(); }

int ImageMemInflateStream::Open(const void* data, int32_t base, int32_t length, int smallBuffer) {
  if (!ImageMemStream::Open(data, base, length)) return 0;
  m_bEnd = 0;
  const int32_t avail = std::max(m_nEnd - m_nBase, 0);
  return m_z.begin(m_pData + m_nBase, avail, smallBuffer ? 8192 : 524288);
}

int32_t ImageMemInflateStream::read(void* buffer, int32_t n) {
  return m_z.read(this, buffer, n, [] {});
}

int32_t ImageMemInflateStream::readByte() {
  uint8_t b = 0;
  return read(&b, 1) == 1 ? b : -1;
}

int32_t ImageMemInflateStream::seek(int32_t offset, int32_t origin) {
  return m_z.seek(offset, origin, 0);
}

// A restart is a new start: the end flag of the last pass goes with it, or
// a stream read to its end could never be read again.
void ImageMemInflateStream::reset() {
  const int32_t avail = std::max(m_nEnd - m_nBase, 0);
  m_bEnd = 0;
  m_z.begin(m_pData + m_nBase, avail, 524288);
}

int32_t ImageMemInflateStream::inflateToFile(const char* name) {
  KrFile* file = KrFileOpen(name, "wb+", 0, 0, 0);
  if (!file) return 0;
  z_stream z;
  std::memset(&z, 0, sizeof z);
  auto* buffer = static_cast<uint8_t*>(KrMalloc(32768));
  if (buffer && inflateInit(&z) == Z_OK) {
    z.next_in = const_cast<uint8_t*>(m_pData + m_nBase);
    z.avail_in = static_cast<uInt>(std::max(m_nEnd - m_nBase, 0));
    while (z.avail_in > 0) {
      z.next_out = buffer;
      z.avail_out = 32768;
      const int ret = inflate(&z, Z_NO_FLUSH);
      const int32_t produced = 32768 - static_cast<int32_t>(z.avail_out);
      if (produced > 0) KrFileWrite(file, buffer, produced);
      if (ret != Z_OK || produced == 0) break;
    }
    inflateEnd(&z);
  }
  KrFree(buffer);
  return KrFileClose(file);
}

// ---- File and compound-file sources with zlib -----------------------------------

template <class Base>
int ImageSourceInflateStream<Base>::openInflate(int whole) {
  m_bWhole = whole;
  m_nInBase = this->rawTell();
  if (m_nInBase < 0) m_nInBase = this->m_nBase;
  m_nInLength = std::max(this->m_nEnd - this->m_nBase, 0);
  m_nInConsumed = 0;
  int32_t inSize = 8192, outSize = 81920;
  if (whole) {
    inSize = std::clamp(m_nInLength, 1, kWholeInputCap);
    outSize = static_cast<int32_t>(std::clamp<int64_t>(int64_t{10} * m_nInLength, 4096, 524288));
  }
  if (!m_z.beginBuffered(inSize, outSize)) return 0;
  refill();
  if (!m_z.open()) return 0;  // inflateInit failed (error word -4)
  return 1;
}

template <class Base>
int32_t ImageSourceInflateStream<Base>::refill() {
  const int32_t left = m_nInLength - m_nInConsumed;
  const int32_t want = std::min(left, m_z.inputSize());
  int32_t got = 0;
  // The source position may be shared with other readers: seek first.
  if (want > 0 && this->rawSeek(m_nInBase + m_nInConsumed)) {
    got = std::max(this->rawRead(m_z.input(), want), 0);
  }
  m_nInConsumed += got;
  if (got == 0 || m_nInConsumed >= m_nInLength) m_z.m_bSourceDone = true;
  m_z.setInput(got);
  return got;
}

template <class Base>
int32_t ImageSourceInflateStream<Base>::read(void* buffer, int32_t n) {
  return m_z.read(this, buffer, n, [this] { refill(); });
}

template <class Base>
int32_t ImageSourceInflateStream<Base>::readByte() {
  uint8_t b = 0;
  return read(&b, 1) == 1 ? b : -1;
}

template <class Base>
int32_t ImageSourceInflateStream<Base>::seek(int32_t offset, int32_t origin) {
  return m_z.seek(offset, origin, 1);
}

template <class Base>
void ImageSourceInflateStream<Base>::reset() {
  m_z.end();
  // Back to the start of the compressed data, in the same buffer mode, with
  // the end flag of the last pass cleared.
  this->m_bEnd = 0;
  this->rawSeek(m_nInBase);
  openInflate(m_bWhole);
}

template class ImageSourceInflateStream<ImageFileStream>;
template class ImageSourceInflateStream<ImageOleStream>;

int ImageFileInflateStream::OpenWhole(KrFile* file, int32_t base, int32_t length) {
  if (!Open(file, base, length)) return 0;
  return openInflate(1);
}

int ImageOleInflateStream::OpenWhole(KrStream* stream, int32_t base, int32_t length) {
  if (!Open(stream, base, length)) return 0;
  return openInflate(1);
}

int ImageOleInflateStream::OpenBuffered(KrStream* stream, int32_t base, int32_t length) {
  if (!Open(stream, base, length)) return 0;
  return openInflate(0);
}
