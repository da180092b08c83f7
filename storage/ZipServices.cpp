// Placeholders until the ZIP reader and writer land: every service fails.
#include "storage/ZipServices.h"

int32_t ZipAddFile(void*, void*, const uint8_t*, int32_t, int32_t) { return -1; }

int32_t ZipAddFileEx(void*, void*, const char*, int32_t) { return -1; }

int32_t ZipExtractEntry(void*, const char*, int32_t, uint8_t*, int32_t, int32_t, ZipEntrySizes*) {
  return 0;
}

int32_t ZipExtractEntryByName(void*, const char*, int32_t, const char*, int32_t, int32_t,
                              ZipEntrySizes*) {
  return 0;
}

int32_t ZipIsStoredSuffix(const char*) { return 0; }
