/*
 * Moves whole files between disk and memory and handles fixed-size text fields. ReadFile gathers a
 * file in chunks up to a cap; ReplaceFile writes a neighbour file and renames it only after every
 * write and the close have succeeded.
 */
#include <cstdio>
#include <cstring>
#include <new>

#include "common/context/KrFile.h"
#include "viewer/screen/files/ViewerStoreFile_p.h"

namespace viewer_store {

bool ReadFile(const char* path, size_t cap, std::vector<uint8_t>* out, bool* outOfMemory) {
  if (outOfMemory != nullptr) *outOfMemory = false;
  out->clear();
  if (path == nullptr || *path == 0) return false;
  KrFile* file = KrFileOpen(path, "rb", 0, 0, 0);
  if (file == nullptr) return false;
  uint8_t chunk[4096];
  bool ok = true;
  while (out->size() < cap) {
    // The last request shrinks to what the cap leaves, so `out` never grows beyond it.
    const size_t want = cap - out->size() < sizeof chunk ? cap - out->size() : sizeof chunk;
    const int32_t got = KrFileRead(file, chunk, static_cast<int32_t>(want));
    if (got <= 0) break;
    try {
      out->insert(out->end(), chunk, chunk + got);
    } catch (const std::bad_alloc&) {
      if (outOfMemory != nullptr) *outOfMemory = true;
      ok = false;
      break;
    }
    if (static_cast<size_t>(got) < want) break;
  }
  KrFileClose(file);
  return ok;
}

bool ReplaceFile(const char* path, const uint8_t* bytes, size_t size) {
  if (path == nullptr || *path == 0) return false;
  const size_t n = std::strlen(path);
  // The suffix and its terminator take 5 bytes, so a path of 1,019 bytes is the longest accepted.
  if (n + 5 > 1024) return false;
  char temporary[1024];
  std::memcpy(temporary, path, n);
  std::memcpy(temporary + n, ".qbk", 5);
  KrFile* file = KrFileOpen(temporary, "wb", 0, 0, 0);
  if (file == nullptr) return false;
  bool ok = true;
  for (size_t at = 0; at < size && ok;) {
    const size_t step = size - at < (1u << 20) ? size - at : (1u << 20);
    ok = KrFileWrite(file, bytes + at, static_cast<int32_t>(step)) == static_cast<int32_t>(step);
    at += step;
  }
  // A failed close counts as a failed write and blocks the rename.
  if (KrFileClose(file) != 0) ok = false;
  if (ok && std::rename(temporary, path) == 0) return true;
  std::remove(temporary);
  return false;
}

bool SameText(const char* a, const char* b, size_t n) { return std::strncmp(a, b, n) == 0; }

void PutText(uint8_t* field, size_t size, const char* text) {
  // The zero fill provides the terminator and clears old bytes behind a shorter text.
  std::memset(field, 0, size);
  if (text == nullptr || size == 0) return;
  size_t len = 0;
  while (len + 1 < size && text[len] != 0) ++len;
  std::memcpy(field, text, len);
}

}  // namespace viewer_store
