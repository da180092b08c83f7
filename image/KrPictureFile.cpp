/*
 * Loads a picture file into one heap block, turning bad files away as early as it can. The length
 * is checked before anything is read, the kind before the block is allocated, and the pixel size
 * before the block is handed over.
 */
#include "image/KrPictureFile.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "common/context/KrHeap.h"
#include "image/ImageDecoder.h"
#include "image/ImageKind.h"
#include "image/KrDibLoad.h"

uint8_t* KrReadPictureFile(const char* path, uint32_t maxBytes, uint32_t* size, KrImageInfo* info) {
  if (path == nullptr || size == nullptr || info == nullptr || path[0] == 0) return nullptr;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
  if (file == nullptr) return nullptr;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return nullptr;
  const long length = std::ftell(file.get());
  // A failed ftell gives -1, which the lower bound catches. The last test keeps the narrowing
  // casts below exact.
  if (length < 8 || static_cast<unsigned long>(length) > maxBytes || length > INT32_MAX) return nullptr;
  std::rewind(file.get());
  // The kind from the first bytes, before the rest is read.
  uint8_t head[108] = {};
  const size_t got = std::fread(head, 1, sizeof head, file.get());
  if (got < 8 || KrDibDetectKind(head, static_cast<int32_t>(got), static_cast<int32_t>(length)) <= 0) return nullptr;
  auto* bytes = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(length)));
  if (bytes == nullptr) return nullptr;
  // The head has already been taken from the file, so it is copied and only the remainder is read:
  // for 1000 bytes, 108 here and 892 below.
  std::copy(head, head + got, bytes);
  const size_t rest = static_cast<size_t>(length) - got;
  if (rest > 0 && std::fread(bytes + got, 1, rest, file.get()) != rest) {
    KrFree(bytes);
    return nullptr;
  }
  // A header that gives no size, or a size past what any picture may have,
  // is no picture to place.
  if (KrImageInfoFromMemory(bytes, static_cast<int32_t>(length), info) != 1 || info->width < 1 || info->height < 1 ||
      int64_t{info->width} * info->height > kImageMaxSourcePixels) {
    KrFree(bytes);
    return nullptr;
  }
  *size = static_cast<uint32_t>(length);
  return bytes;
}
