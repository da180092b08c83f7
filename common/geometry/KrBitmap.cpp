/*
 * Works out row, image and whole-bitmap byte counts, and keeps a fixed table, shared by all
 * headers and guarded by one mutex, that maps handles to borrowed row records. The sizes build on
 * each other: totalSize calls imageSize, which calls bytesPerLine, and the latter two look for an
 * attached record first. The lock covers only the table, not the headers or the records it points
 * to.
 */
#include "common/geometry/KrBitmap.h"

#include <cstdlib>
#include <mutex>

#include "common/geometry/KrMath.h"

namespace {
// Slot i has handle 257 + i, so the 1024 slots use 257 to 1280.
constexpr uint32_t kFirstHandle = 257;
constexpr int kSlots = 1024;

std::mutex g_lock;
KrBitmapRowRecord* g_records[kSlots];

// Five pixels of 24 bits are 120 bits: 15 bytes at alignment 8, 16 at alignment 16 or 32.
int64_t rowBytes(int64_t width, int64_t bits, int32_t alignment) {
  int64_t total = width * bits;
  switch (alignment) {
    case 8:
      return (total + 7) / 8;
    case 16:
      return (total + 15) / 16 * 2;
    case 32:
      return (total + 31) / 32 * 4;
    default:
      return 0;
  }
}
}  // namespace

KrBitmapRowRecord* KrBitmap::attached(const KrBitmapInfoHeader* header) {
  if (!header || header->biClrImportant < kFirstHandle) return nullptr;
  uint32_t slot = header->biClrImportant - kFirstHandle;
  if (slot >= static_cast<uint32_t>(kSlots)) return nullptr;
  std::lock_guard<std::mutex> guard(g_lock);
  return g_records[slot];
}

bool KrBitmap::attach(KrBitmapInfoHeader* header, KrBitmapRowRecord* record) {
  if (!header || !record) return false;
  // detach locks the same non-recursive mutex, so it must run before the guard below is taken. It
  // also frees the header's old slot for reuse.
  detach(header);
  std::lock_guard<std::mutex> guard(g_lock);
  for (int i = 0; i < kSlots; ++i) {
    if (!g_records[i]) {
      g_records[i] = record;
      header->biClrImportant = kFirstHandle + static_cast<uint32_t>(i);
      return true;
    }
  }
  return false;
}

void KrBitmap::detach(KrBitmapInfoHeader* header) {
  if (!header || header->biClrImportant < kFirstHandle) return;
  uint32_t slot = header->biClrImportant - kFirstHandle;
  header->biClrImportant = 0;
  if (slot >= static_cast<uint32_t>(kSlots)) return;
  std::lock_guard<std::mutex> guard(g_lock);
  g_records[slot] = nullptr;
}

int32_t KrBitmap::bytesPerLine(const KrBitmapInfoHeader* header, int32_t alignment) {
  if (!header) return 0;
  if (const KrBitmapRowRecord* r = attached(header)) return r->rowBytes;
  return KrClampToInt32(
      static_cast<double>(rowBytes(std::llabs(header->biWidth), header->biBitCount, alignment)));
}

int32_t KrBitmap::imageSize(const KrBitmapInfoHeader* header, int32_t alignment) {
  if (!header) return 0;
  int64_t height = std::llabs(header->biHeight);
  if (const KrBitmapRowRecord* r = attached(header)) height = r->height;
  return KrClampToInt32(static_cast<double>(bytesPerLine(header, alignment)) *
                        static_cast<double>(height));
}

int32_t KrBitmap::totalSize(const KrBitmapInfoHeader* header, int32_t alignment) {
  if (!header) return 0;
  int64_t size = 40;
  if (header->biBitCount <= 8) {
    // An 8-bit header with biClrUsed 0 gets 256 entries, or 1024 bytes.
    int64_t colours = header->biClrUsed ? header->biClrUsed : (int64_t{1} << header->biBitCount);
    size += 4 * colours;
  }
  size += imageSize(header, alignment);
  if (header->biCompression == 3) size += 12;
  return KrClampToInt32(static_cast<double>(size));
}
