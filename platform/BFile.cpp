#include "platform/BFile.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/BTrace.h"

namespace {

FILE* asStream(void* handle) { return static_cast<FILE*>(handle); }

// Byte count of a write, or -1 when the request is empty or cannot be
// answered in the 32-bit result.
int64_t requestBytes(const void* buffer, int32_t itemCount, int32_t itemSize, void* handle) {
  if (buffer == nullptr || handle == nullptr || itemCount <= 0 || itemSize <= 0) return -1;
  int64_t bytes = int64_t{itemCount} * itemSize;
  return bytes > INT32_MAX ? -1 : bytes;
}

int seekOrigin(int32_t origin) {
  switch (origin) {
    case 0:
      return SEEK_SET;
    case 1:
      return SEEK_CUR;
    case 2:
      return SEEK_END;
    default:
      return -1;
  }
}

uint32_t attributesOf(mode_t mode) {
  uint32_t attributes = S_ISDIR(mode) ? kBFileAttrDirectory : 0;
  if ((mode & S_IRGRP) && !(mode & S_IWGRP)) attributes += kBFileAttrGroupReadOnly;
  if (!(mode & S_IXGRP)) attributes += kBFileAttrGroupNoExec;
  return attributes;
}

}  // namespace

void* BFopen(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) return nullptr;
  BTrace("%s[%d] BFopen(%s, %s)\n", __FILE__, __LINE__, path, mode);
  return std::fopen(path, mode);
}

int32_t BFclose(void* handle) {
  if (handle == nullptr) return EOF;
  return std::fclose(asStream(handle));
}

int32_t BFread(void* buffer, int32_t itemSize, int32_t itemCount, void* handle) {
  if (buffer == nullptr || handle == nullptr || itemSize <= 0 || itemCount <= 0) return 0;
  return static_cast<int32_t>(std::fread(buffer, static_cast<size_t>(itemSize),
                                         static_cast<size_t>(itemCount), asStream(handle)));
}

int32_t BFwrite(const void* buffer, int32_t itemCount, int32_t itemSize, void* handle) {
  int64_t bytes = requestBytes(buffer, itemCount, itemSize, handle);
  if (bytes < 0) return 0;
  FILE* stream = asStream(handle);
  size_t written =
      std::fwrite(buffer, static_cast<size_t>(itemSize), static_cast<size_t>(itemCount), stream);
  if (written == 0 || std::ferror(stream)) {
    BTrace("%s[%d] BFwrite failed\n", __FILE__, __LINE__);
    return 0;
  }
  if (std::fflush(stream) != 0) return 0;
  return static_cast<int32_t>(bytes);
}

int32_t BFseek(void* handle, int32_t offset, int32_t origin) {
  int whence = seekOrigin(origin);
  if (handle == nullptr || whence < 0) return -1;
  return std::fseek(asStream(handle), offset, whence) == 0 ? 0 : -1;
}

int32_t BFtell(void* handle) {
  if (handle == nullptr) return -1;
  long position = std::ftell(asStream(handle));
  // A position past the 32-bit range cannot be answered truthfully.
  return (position < 0 || position > INT32_MAX) ? -1 : static_cast<int32_t>(position);
}

int32_t BFgetc(void* handle) {
  if (handle == nullptr) return -1;
  int c = std::fgetc(asStream(handle));
  return c == EOF ? -1 : c;
}

int32_t BFputc(int32_t byte, void* handle) {
  if (handle == nullptr) return -1;
  int c = std::fputc(byte, asStream(handle));
  return c == EOF ? -1 : c;
}

// Nothing is pushed back (0); no DRM service, no zero-identifier opens and
// no protected content's extension on this platform.
int32_t Bungetc(int32_t byte, void* handle) { return 0; }

int32_t BIsDRMDocumentSupport(void) { return 0; }

int32_t BUseZeroFileID(void) { return 0; }

int32_t BGetFileExtOnDRM(const char* path, int32_t value, char* extension) { return 0; }

void* BFopen_DRM(const char* path, const char* mode) { return BFopen(path, mode); }

int32_t BFclose_DRM(void* handle) { return BFclose(handle); }

int32_t BFread_DRM(void* buffer, int32_t itemSize, int32_t itemCount, void* handle) {
  return BFread(buffer, itemSize, itemCount, handle);
}

int32_t BFwrite_DRM(const void* buffer, int32_t itemCount, int32_t itemSize, void* handle) {
  int64_t bytes = requestBytes(buffer, itemCount, itemSize, handle);
  if (bytes < 0) return 0;
  size_t written = std::fwrite(buffer, static_cast<size_t>(itemSize),
                               static_cast<size_t>(itemCount), asStream(handle));
  return written == 0 ? 0 : static_cast<int32_t>(bytes);
}

int32_t BFseek_DRM(void* handle, int32_t offset, int32_t origin) {
  return BFseek(handle, offset, origin);
}

int32_t BFtell_DRM(void* handle) { return BFtell(handle); }

int32_t BGetFileInfo(const char* path, uint32_t* size, uint32_t* modified) {
  if (path == nullptr) return -1;
  struct stat st;
  int result = ::stat(path, &st);
  if (result != 0) return result;
  if (size) *size = static_cast<uint32_t>(st.st_size);
  if (modified) *modified = static_cast<uint32_t>(st.st_mtime);
  return 0;
}

int32_t BGetFileInfoEx(const char* path, uint32_t* attributes, uint32_t* size, uint32_t* modified) {
  if (path == nullptr) return 0;
  struct stat st;
  if (::stat(path, &st) != 0) return 0;
  if (attributes) *attributes = attributesOf(st.st_mode);
  if (size) *size = static_cast<uint32_t>(st.st_size);
  if (modified) *modified = static_cast<uint32_t>(st.st_mtime);
  return 1;
}

int32_t BMakeDirectory(const char* path) {
  if (path == nullptr || *path == '\0') return 0;
  int32_t made = 0;
  if (::mkdir(path, 0777) == 0) {
    made = 1;
  } else if (errno == EEXIST) {
    // Only an existing directory will do: a file of that name would make every
    // later path below it fail while the caller believes the folder stands.
    struct stat st;
    made = (::stat(path, &st) == 0 && S_ISDIR(st.st_mode)) ? 1 : 0;
  }
  BTrace("%s[%d] BMakeDirectory(%s) = %d\n", __FILE__, __LINE__, path, made);
  return made;
}

// Folders stay in place (1) and file times are not changed (0).
int32_t BDeleteDirectory(const char* path) { return 1; }

int32_t BSetFileTime(const char* path, uint32_t created, uint32_t modified) { return 0; }

int32_t BRemove(const char* path) {
  if (path == nullptr) return -1;
  return std::remove(path);
}

int32_t BRename(const char* oldPath, const char* newPath) {
  if (oldPath == nullptr || newPath == nullptr) return -1;
  return std::rename(oldPath, newPath);
}

int32_t BFileExist(const char* path) {
  if (path == nullptr) return 0;
  FILE* stream = std::fopen(path, "rb");
  if (stream == nullptr) return 0;
  std::fclose(stream);
  return 1;
}
