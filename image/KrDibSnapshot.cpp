/*
 * Packs a DIB block, and optionally a mask block, into separate zlib blobs and unpacks them into
 * new engine-heap blocks. set() frees the old blobs and refills them through KrDibCompressBlock;
 * expand() reads them through KrDibExpandBlock and leaves them in place, so one snapshot can be
 * expanded repeatedly. Both work all or nothing: when the mask fails, the DIB is given up as well.
 */
#include "image/KrDibSnapshot.h"

#include <zlib.h>

#include <cstring>
#include <new>

#include "common/context/KrHeap.h"
#include "image/KrDib.h"

namespace {

constexpr int32_t kBlobHeader = 12;

// Builds the value byte by byte, so neither the alignment of p nor the host's byte order matters:
// 0C 00 00 00 reads as 12.
uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void WriteLe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

uint8_t* KrDibCompressBlock(const KrBitmapInfoHeader* dib) {
  const int32_t n = KrDibBlockSize(dib);
  if (n <= 0) return nullptr;
  const int64_t bound = static_cast<int64_t>(compressBound(static_cast<uLong>(n)));
  // compressBound is the worst case and packed never exceeds it, so this one test also keeps the
  // later sum packed + kBlobHeader within int32_t.
  if (bound + kBlobHeader > INT32_MAX) return nullptr;
  auto* scratch = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(bound)));
  if (!scratch) return nullptr;
  uLongf packed = static_cast<uLongf>(bound);
  uint8_t* blob = nullptr;
  if (compress2(scratch, &packed, reinterpret_cast<const Bytef*>(dib), static_cast<uLong>(n), 1) ==
      Z_OK) {
    blob = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(packed) + kBlobHeader));
    if (blob) {
      WriteLe32(blob, kBlobHeader);
      WriteLe32(blob + 4, static_cast<uint32_t>(packed));
      WriteLe32(blob + 8, static_cast<uint32_t>(n));
      std::memcpy(blob + kBlobHeader, scratch, packed);
    }
  }
  KrFree(scratch);
  return blob;
}

KrBitmapInfoHeader* KrDibExpandBlock(const uint8_t* blob) {
  if (!blob) return nullptr;
  const uint32_t offset = ReadLe32(blob);
  const uint32_t packed = ReadLe32(blob + 4);
  const uint32_t size = ReadLe32(blob + 8);
  // The stored size is checked before anything is allocated.
  if (offset != kBlobHeader || size < 40 || size > INT32_MAX) return nullptr;
  auto* out = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(size)));
  if (!out) return nullptr;
  // got goes in as the capacity and comes back as the length written, so a stream shorter than the
  // header promises is rejected too.
  uLongf got = size;
  if (uncompress(out, &got, blob + offset, packed) != Z_OK || got != size) {
    KrFree(out);
    return nullptr;
  }
  return reinterpret_cast<KrBitmapInfoHeader*>(out);
}

void* KrDibSnapshot::operator new(size_t size) {
  void* p = size <= INT32_MAX ? KrMalloc(static_cast<int32_t>(size)) : nullptr;
  if (!p) throw std::bad_alloc();
  return p;
}

void KrDibSnapshot::operator delete(void* p) { KrFree(p); }

KrDibSnapshot::~KrDibSnapshot() {
  KrFree(m_pDib);
  KrFree(m_pMask);
}

int KrDibSnapshot::set(const KrBitmapInfoHeader* dib, const KrBitmapInfoHeader* mask) {
  // The old blobs go first: a failed set leaves the snapshot empty, not with its former content.
  KrFree(m_pDib);
  KrFree(m_pMask);
  m_pDib = m_pMask = nullptr;
  m_pDib = KrDibCompressBlock(dib);
  if (!m_pDib) return 0;
  if (mask) {
    m_pMask = KrDibCompressBlock(mask);
    if (!m_pMask) {
      KrFree(m_pDib);
      m_pDib = nullptr;
      return 0;
    }
  }
  return 1;
}

int KrDibSnapshot::expand(KrBitmapInfoHeader** dib, KrBitmapInfoHeader** mask) const {
  // Asking for a part that was not stored fails before either out-argument is written.
  if ((dib && !m_pDib) || (mask && !m_pMask)) return 0;
  KrBitmapInfoHeader* d = nullptr;
  if (dib) {
    d = KrDibExpandBlock(m_pDib);
    if (!d) return 0;
    *dib = d;
  }
  if (mask) {
    *mask = KrDibExpandBlock(m_pMask);
    if (!*mask) {
      if (dib) {
        KrFree(d);
        *dib = nullptr;
      }
      return 0;
    }
  }
  return 1;
}
