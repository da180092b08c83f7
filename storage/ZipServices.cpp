// The worker's archive services over the ZIP reader. The worker names a
// source entry by its name; the reader's index (built at open, first entry of
// a duplicated name wins) turns it into the entry number. The writing half
// passes the entry description's name (and, with the raw option, its record)
// to the ZIP writer.
#include "storage/ZipServices.h"

#include <cstring>

#include "storage/ZipArchive.h"
#include "storage/ZipWriter.h"

namespace {

int32_t EntryOf(void* archive, const char* entryName, int32_t nameLength) {
  if (archive == nullptr || entryName == nullptr) return -1;
  return ZipFindEntry(static_cast<ZipArchive*>(archive), entryName, nameLength);
}

}  // namespace

namespace {

static_assert(sizeof(ZipEntrySizesRaw) == sizeof(ZipRawInfo), "one record on both sides");

ZipRawInfo RawOf(const ZipEntryDescription* entry) {
  return ZipRawInfo{entry->raw.flags, entry->raw.crc, entry->raw.compressedSize,
                    entry->raw.uncompressedSize};
}

}  // namespace

int32_t ZipAddFile(void* archive, void* entry, const uint8_t* buffer, int32_t size,
                   int32_t options) {
  const ZipEntryDescription* e = static_cast<const ZipEntryDescription*>(entry);
  if (archive == nullptr || e == nullptr || size < 0) return -1;
  const ZipRawInfo raw = RawOf(e);
  return ZipAddFile(static_cast<ZipArchive*>(archive), e->name, buffer, static_cast<uint32_t>(size),
                    (options & kZipOptionRaw) ? &raw : nullptr);
}

int32_t ZipAddFileEx(void* archive, void* entry, const char* path, int32_t options) {
  const ZipEntryDescription* e = static_cast<const ZipEntryDescription*>(entry);
  if (archive == nullptr || e == nullptr) return -1;
  const ZipRawInfo raw = RawOf(e);
  return ZipAddFileEx(static_cast<ZipArchive*>(archive), e->name, path,
                      (options & kZipOptionRaw) ? &raw : nullptr);
}

int32_t ZipExtractEntry(void* archive, const char* entryName, int32_t nameLength, uint8_t* buffer,
                        int32_t size, int32_t raw, ZipEntrySizes* sizes) {
  ZipArchive* zip = static_cast<ZipArchive*>(archive);
  const int32_t n = EntryOf(archive, entryName, nameLength);
  if (n < 0 || buffer == nullptr || size < 0) return 0;
  // The entry's record: sizes, and a fresh start for a raw copy.
  ZipRawInfo info = {};
  if (!ZipExtractEntry(nullptr, zip, n, buffer, 0, 1, &info)) return 0;
  if (sizes != nullptr) {
    sizes->stored = info.compressedSize;
    sizes->raw = info.uncompressedSize;
  }
  const uint32_t wanted = raw ? info.compressedSize : info.uncompressedSize;
  if (wanted > static_cast<uint32_t>(size)) return 0;
  if (wanted == 0) return 1;
  if (raw) return ZipExtractEntry(nullptr, zip, n, buffer, wanted, 1, &info);
  if (!ZipExtractEntry(nullptr, zip, n, buffer, wanted, 0, nullptr)) return 0;
  // An entry that ends before its declared size is not a success.
  return ZipExtractedLength(zip) == wanted ? 1 : 0;
}

int32_t ZipExtractEntryByName(void* archive, const char* entryName, int32_t nameLength,
                              const char* path, int32_t options, int32_t raw,
                              ZipEntrySizes* sizes) {
  ZipArchive* zip = static_cast<ZipArchive*>(archive);
  const int32_t n = EntryOf(archive, entryName, nameLength);
  if (n < 0 || path == nullptr) return 0;
  char target[kZipNameCapacity];
  const size_t length = std::strlen(path);
  if (length >= sizeof target) return 0;
  std::memcpy(target, path, length + 1);
  ZipRawInfo info = {};
  if (!ZipExtractEntryToFile(nullptr, zip, n, target, 0, 1, &info)) return 0;
  if (sizes != nullptr) {
    sizes->stored = info.compressedSize;
    sizes->raw = info.uncompressedSize;
  }
  if (!ZipExtractEntryToFile(nullptr, zip, n, target, 0, raw ? 1 : 0, raw ? &info : nullptr)) {
    return 0;
  }
  return ZipExtractedLength(zip) == (raw ? info.compressedSize : info.uncompressedSize) ? 1 : 0;
}

int32_t ZipIsStoredSuffix(const char* path) {
  static const char* const kStored[] = {".Z",  ".zip", ".zoo", ".arc", ".lzh", ".arj",
                                        ".gz", ".tgz", ".png", ".jpg", ".jpeg"};
  if (path == nullptr) return 0;
  const size_t n = std::strlen(path);
  for (const char* suffix : kStored) {
    const size_t k = std::strlen(suffix);
    if (n >= k && std::strcmp(path + n - k, suffix) == 0) return 1;
  }
  return 0;
}
