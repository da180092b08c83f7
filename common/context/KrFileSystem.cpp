/*
 * Puts paths into slash form, hands them to the platform's file calls and turns the differing
 * success codes of the file questions into 1 or 0. Caller paths usually pass through a temporary
 * KrSlashPath whose ok() is tested before its text is used, while host folders are copied into
 * path buffers held by the engine context. Making or removing a folder also updates the context's
 * temporary-folder flag when the path is that folder. The clipboard slot routine builds on these
 * pieces and keeps its rotation in a one-byte file, not in memory.
 */
#include "common/context/KrFileSystem.h"

#include <cstdio>
#include <cstring>

#include "common/context/KrFile.h"
#include "common/context/KrFileContext_p.h"
#include "common/context/KrSlashPath.h"
#include "platform/BFile.h"
#include "platform/BSettings.h"
#include "platform/BTime.h"

namespace {

// Copies `text` into `dest` (capacity `size`), cut and terminated; answers
// the length written.
size_t CopyCut(char* dest, size_t size, const char* text) {
  // Without capacity there is no room even for the terminator, so `dest` stays untouched.
  if (size == 0) return 0;
  size_t n = text != nullptr ? std::strlen(text) : 0;
  // One byte is kept for the terminator: capacity 5 and "abcdef" give "abcd" and the answer 4.
  if (n >= size) n = size - 1;
  if (n > 0) std::memcpy(dest, text, n);
  dest[n] = '\0';
  return n;
}

// A host folder copied into context path buffer `index`, in slash form.
const char* CopyHostPath(int index, const char* hostPath) {
  // The result points into the context's buffer, so the caller must not free it and loses its text
  // at the next call with the same index.
  char* buffer = KrFileContextPathBuffer(index);
  if (buffer == nullptr || hostPath == nullptr) return nullptr;
  CopyCut(buffer, kKrContextPathCapacity, hostPath);
  KrNormalizePath(buffer);
  return buffer;
}

bool IsDirectory(const char* slashPath) {
  uint32_t attributes = 0;
  return BGetFileInfoEx(slashPath, &attributes, nullptr, nullptr) == 1 &&
         (attributes & kBFileAttrDirectory) != 0;
}

// Whether `slashPath` names the host's temporary folder (with or without its
// trailing slash).
bool IsTempFolder(const char* slashPath) {
  KrSlashPath temp(BGetTempPath());
  if (!temp.ok()) return false;
  // Trailing slashes are left out of both lengths, so "/tmp/" and "/tmp" both compare as 4
  // characters; a lone "/" keeps its one character.
  size_t a = std::strlen(slashPath), b = std::strlen(temp.c_str());
  while (a > 1 && slashPath[a - 1] == '/') --a;
  while (b > 1 && temp.c_str()[b - 1] == '/') --b;
  return a == b && std::strncmp(slashPath, temp.c_str(), a) == 0;
}

}  // namespace

void KrNormalizePath(char* path) {
  if (path == nullptr) return;
  for (; *path != '\0'; ++path) {
    if (*path == '\\') *path = '/';
  }
}

int32_t KrFileNameOfPath(const char* path, char* name, size_t nameSize) {
  if (path == nullptr) return 0;
  // Only '/' is searched for, so a path with backslashes must go through KrNormalizePath first.
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr || slash[1] == '\0') return 0;
  if (name != nullptr) CopyCut(name, nameSize, slash + 1);
  return 1;
}

int32_t KrFindDriveSeparator(const char* path) {
  if (path == nullptr) return -1;
  const char* colon = std::strrchr(path, ':');
  return colon != nullptr ? static_cast<int32_t>(colon - path) : -1;
}

int32_t KrFileExists(const char* path) {
  if (path == nullptr || path[0] == '\0') return 0;
  KrSlashPath p(path);
  return p.ok() && BFileExist(p.c_str()) ? 1 : 0;
}

int32_t KrGetFileInfo(const char* path, uint32_t* size, uint32_t* modified) {
  if (path == nullptr || path[0] == '\0') return 0;
  KrSlashPath p(path);
  if (!p.ok()) return 0;
  // Read into locals first, so the caller's values stay unchanged on failure; here the platform
  // reports success as 0, unlike the Ex call below.
  uint32_t s = 0, m = 0;
  if (BGetFileInfo(p.c_str(), &s, &m) != 0) return 0;
  if (size != nullptr) *size = s;
  if (modified != nullptr) *modified = m;
  return 1;
}

int32_t KrGetFileInfoEx(const char* path, uint32_t* attributes, uint32_t* size,
                        uint32_t* modified) {
  if (path == nullptr || path[0] == '\0') return 0;
  KrSlashPath p(path);
  return p.ok() && BGetFileInfoEx(p.c_str(), attributes, size, modified) > 0 ? 1 : 0;
}

int32_t KrSetFileTime(const char* path, uint32_t created, uint32_t modified) {
  if (path == nullptr || path[0] == '\0') return 0;
  KrSlashPath p(path);
  return p.ok() && BSetFileTime(p.c_str(), created, modified) > 0 ? 1 : 0;
}

int32_t KrGetFileExtOnDRM(const char* path, char* extension, int32_t flag) {
  if (path == nullptr || path[0] == '\0' || extension == nullptr) return 0;
  char folder[1024];
  // A copied length shorter than the path means it was cut: 1,023 characters pass, 1,024 are
  // refused.
  if (CopyCut(folder, sizeof folder, path) != std::strlen(path)) return 0;
  KrNormalizePath(folder);
  char name[256];
  if (!KrFileNameOfPath(folder, name, sizeof name)) return 0;
  return BGetFileExtOnDRM(folder, flag, extension);
}

void KrGetSystemTime(int* year, int* month, int* day, int* hour, int* minute, int* second) {
  BGetSystemTime(year, month, day, nullptr, hour, minute, second);
}

const char* KrGetTempDir() { return CopyHostPath(0, BGetTempPath()); }
const char* KrGetBookmarkDir() { return CopyHostPath(0, BGetBookmarkPath()); }
const char* KrGetFontPath1() { return CopyHostPath(1, BGetFontFilePath()); }
const char* KrGetFontPath2() { return CopyHostPath(2, BGetFontFilePath2()); }
const char* KrGetFontPath3() { return CopyHostPath(3, BGetFontFilePath3()); }

int32_t KrMakeDir(const char* path) {
  KrSlashPath p(path);
  if (!p.ok() || p.c_str()[0] == '\0') return 0;
  int32_t result = BMakeDirectory(p.c_str());
  if (IsTempFolder(p.c_str())) KrFileContextSetTempFolderExists(result != 0);
  return result;
}

int32_t KrRemoveDir(const char* path) {
  KrSlashPath p(path);
  if (!p.ok() || p.c_str()[0] == '\0') return 0;
  int32_t result = BDeleteDirectory(p.c_str());
  // The reverse of KrMakeDir: a zero result leaves the flag set, since the folder was not removed.
  if (IsTempFolder(p.c_str())) KrFileContextSetTempFolderExists(result == 0);
  return result;
}

int32_t KrMakeClipboardSlot(char* buffer, size_t capacity) {
  if (buffer == nullptr || capacity == 0) return 0;
  // Emptied before the checks that follow, so a later refusal leaves an empty string.
  buffer[0] = '\0';
  static const char kFolder[] = "/koclip1";
  static const char kCounter[] = "_koclip1_num";

  // The host's folder, or the temporary folder without its trailing slash.
  KrSlashPath host(BGetClipboardDirectory());
  char base[512];
  const char* chosen = host.ok() ? host.c_str() : "";
  if (chosen[0] == '\0' || !(IsDirectory(chosen) || BMakeDirectory(chosen))) {
    chosen = BGetTempPath();
  }
  if (chosen == nullptr || std::strlen(chosen) >= sizeof base) return 0;
  CopyCut(base, sizeof base, chosen);
  KrNormalizePath(base);
  size_t n = std::strlen(base);
  while (n > 1 && base[n - 1] == '/') base[--n] = '\0';

  // ".../koclip1/NN" must fit the caller's buffer; refuse rather than cut.
  const size_t slotLength = n + (sizeof kFolder - 1) + 1 + 2;
  // For the base "/tmp", 4 + 8 + 1 + 2 gives 15 characters, so `capacity` must be at least 16.
  if (slotLength + 1 > capacity) return 0;

  char folder[600];
  std::snprintf(folder, sizeof folder, "%s%s", base, kFolder);
  if (!IsDirectory(folder)) BMakeDirectory(folder);

  char counter[640];
  std::snprintf(counter, sizeof counter, "%s/%s", folder, kCounter);
  int slot = 0;
  uint32_t size = 0;
  // A missing counter, one of another size or a value of 30 or more leaves the slot at 0.
  if (BGetFileInfoEx(counter, nullptr, &size, nullptr) == 1 && size == 1) {
    void* f = BFopen(counter, "rb");
    uint8_t value = 0;
    if (f != nullptr) {
      if (BFread(&value, 1, 1, f) == 1 && value < 30) slot = value;
      BFclose(f);
    }
  }
  // The file holds the slot for the next call: reading 7 uses "07" and stores 8, reading 29 uses
  // "29" and stores 0.
  const uint8_t next = static_cast<uint8_t>(slot >= 29 ? 0 : slot + 1);
  BRemove(counter);
  void* f = BFopen(counter, "wb+");
  if (f != nullptr) {
    BFwrite(&next, 1, 1, f);
    BFclose(f);
  }

  std::snprintf(buffer, capacity, "%s/%02d", folder, slot);
  // After a full round the slot's folder may still exist, so it is removed before being made
  // again.
  if (IsDirectory(buffer)) KrRemoveDir(buffer);
  KrMakeDir(buffer);
  return 1;
}
