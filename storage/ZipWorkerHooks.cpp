/*
 * Fits the archive services to the worker's hook table: extraction goes through wrappers that turn
 * two size pointers into one struct and back, while the other services are installed directly.
 */
#include "storage/ZipWorkerHooks.h"

#include "common/context/WorkerThread.h"
#include "storage/ZipServices.h"

namespace {

// Option words pass through untranslated, so the bit must match.
static_assert(kKrArchiveOptionRaw == kZipOptionRaw, "one option bit on both sides");

int32_t Extract(void* archive, const char* name, int32_t nameLength, uint8_t* buffer, int32_t size,
                int32_t raw, uint32_t* stored, uint32_t* rawSize) {
  // Both pointers are read before the call, so they must be non-null and initialised; sizes are
  // copied back even on failure.
  ZipEntrySizes sizes = {*stored, *rawSize};
  const int32_t result = ZipExtractEntry(archive, name, nameLength, buffer, size, raw, &sizes);
  *stored = sizes.stored;
  *rawSize = sizes.raw;
  return result;
}

int32_t ExtractByName(void* archive, const char* name, int32_t nameLength, const char* path,
                      int32_t options, int32_t raw, uint32_t* stored, uint32_t* rawSize) {
  ZipEntrySizes sizes = {*stored, *rawSize};
  const int32_t result =
      ZipExtractEntryByName(archive, name, nameLength, path, options, raw, &sizes);
  *stored = sizes.stored;
  *rawSize = sizes.raw;
  return result;
}

}  // namespace

void ZipInstallWorkerHooks() {
  // Static, so the address handed over stays valid after return.
  static const KrWorkerArchiveHooks kHooks = {ZipAddFile, ZipAddFileEx, Extract, ExtractByName,
                                              ZipIsStoredSuffix};
  KrWorkerSetArchiveHooks(&kHooks);
}
