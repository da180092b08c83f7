#include "common/context/KrFile.h"

#include <cstring>

#include "common/context/KrFileContext_p.h"
#include "common/context/KrHeap.h"
#include "common/context/KrSlashPath.h"
#include "platform/BFile.h"

namespace {

constexpr int32_t kActivitySaving = 16386;  // a job saves the document: the copy is stale

// Platform calls of a handle: the _DRM family once the handle was opened through it.
int32_t PlatformRead(KrFile* f, void* buffer, int32_t count) {
  if (f->stream == nullptr) return 0;
  return f->drm ? BFread_DRM(buffer, 1, count, f->stream) : BFread(buffer, 1, count, f->stream);
}

int32_t PlatformWrite(KrFile* f, const void* buffer, int32_t count) {
  if (f->stream == nullptr) return 0;
  return f->drm ? BFwrite_DRM(buffer, count, 1, f->stream) : BFwrite(buffer, count, 1, f->stream);
}

int32_t PlatformSeek(KrFile* f, int32_t offset, int32_t origin) {
  if (f->stream == nullptr) return -1;
  return f->drm ? BFseek_DRM(f->stream, offset, origin) : BFseek(f->stream, offset, origin);
}

int32_t PlatformTell(KrFile* f) {
  if (f->stream == nullptr) return -1;
  return f->drm ? BFtell_DRM(f->stream) : BFtell(f->stream);
}

int32_t PlatformClose(KrFile* f) {
  if (f->stream == nullptr) return 0;
  int32_t r = f->drm ? BFclose_DRM(f->stream) : BFclose(f->stream);
  f->stream = nullptr;
  return r;
}

KrFile* NewHandle() {
  KrFile* f = static_cast<KrFile*>(KrMalloc(sizeof(KrFile)));
  if (f != nullptr) std::memset(f, 0, sizeof(KrFile));
  return f;
}

void FreeHandle(KrFile* f) {
  if (f->flags & (kKrFileHasName | kKrFileHasCursor)) KrFree(f->extra);
  KrFree(f);
}

// The current document's path in slash form, for comparing with a name that
// was normalised the same way.
bool IsDocumentPath(const char* slashName) {
  const char* doc = KrFileContextDocumentPath();
  if (doc == nullptr || doc[0] == '\0') return false;
  KrSlashPath docPath(doc);
  return docPath.ok() && std::strcmp(docPath.c_str(), slashName) == 0;
}

// Reads the whole current document into the memory copy. False leaves no copy
// (and marks the document too large when that was the reason).
bool LoadMemoryCopy(KrDocumentMemoryCopy* copy, const char* slashName) {
  void* stream = BFopen(slashName, "rb");
  if (stream == nullptr) return false;
  int32_t size = -1;
  if (BFseek(stream, 0, 2) == 0) size = BFtell(stream);
  BFseek(stream, 0, 0);
  if (size < 0 || size > copy->limit) {
    if (size > copy->limit) copy->tooLarge = 1;
    BFclose(stream);
    return false;
  }
  uint8_t* buffer = static_cast<uint8_t*>(KrMalloc(size > 0 ? size : 1));
  if (buffer == nullptr) {
    BFclose(stream);
    return false;
  }
  int32_t got = size > 0 ? BFread(buffer, 1, size, stream) : 0;
  BFclose(stream);
  if (got != size) {
    KrFree(buffer);
    return false;
  }
  copy->buffer = buffer;
  copy->size = size;
  copy->position = 0;
  return true;
}

}  // namespace

int32_t KrFileOpenRaw(KrFile* file, const char* name, const char* mode, int32_t drmAllowed) {
  if (file == nullptr || name == nullptr || mode == nullptr) return 0;
  KrSlashPath path(name);
  if (!path.ok()) return 0;
  file->drm = (BIsDRMDocumentSupport() && KrFileContextHasDocument() && drmAllowed) ? 1 : 0;
  file->stream = file->drm ? BFopen_DRM(path.c_str(), mode) : BFopen(path.c_str(), mode);
  file->zeroId = 0;
  if (file->stream != nullptr) return 1;
  if (BUseZeroFileID()) {
    file->zeroId = 1;
    return 1;
  }
  return 0;
}

KrFile* KrFileOpen(const char* name, const char* mode, int32_t flags, int32_t drmAllowed,
                   int32_t memoryOnly) {
  if (name == nullptr || name[0] == '\0' || mode == nullptr) return nullptr;
  KrSlashPath path(name);
  if (!path.ok()) return nullptr;
  KrFile* file = NewHandle();
  if (file == nullptr) return nullptr;

  KrDocumentMemoryCopy* copy = KrFileContextMemoryCopy();
  if (copy != nullptr) {
    const int32_t activity = KrFileContextActivity();
    const bool isDocument = IsDocumentPath(path.c_str());
    if (copy->buffer == nullptr && !copy->tooLarge && isDocument &&
        LoadMemoryCopy(copy, path.c_str())) {
      file->flags = kKrFileSourceMemory;
      return file;
    }
    if (copy->buffer != nullptr && isDocument && activity != kActivitySaving) {
      copy->position = 0;
      file->flags = kKrFileSourceMemory;
      return file;
    }
    if (copy->buffer != nullptr && activity == kActivitySaving && memoryOnly) {
      copy->position = 0;
      file->flags = kKrFileSourceMemory;
      return file;
    }
  }
  if (!KrFileOpenRaw(file, path.c_str(), mode, drmAllowed)) {
    FreeHandle(file);
    return nullptr;
  }
  return file;
}

KrFile* KrFileOpenNamed(const char* name, const char* mode, int32_t flags, int32_t keepName) {
  KrFile* file = KrFileOpen(name, mode, flags, 1, 0);
  if (file == nullptr || keepName != 1) return file;
  if ((file->flags & kKrFileSourceMask) != kKrFileSourcePlatform) return file;
  size_t n = std::strlen(name);
  char* copy = static_cast<char*>(KrMalloc(static_cast<int32_t>(n + 1)));
  if (copy != nullptr) {
    std::memcpy(copy, name, n + 1);
    file->extra = copy;
    file->flags |= kKrFileHasName;
  }
  return file;
}

KrFile* KrFileDup(KrFile* file) {
  if (file == nullptr) return nullptr;
  if ((file->flags & kKrFileSourceMask) == kKrFileSourceMemory) {
    KrDocumentMemoryCopy* copy = KrFileContextMemoryCopy();
    if (copy == nullptr || copy->buffer == nullptr) return nullptr;
    KrFile* dup = NewHandle();
    if (dup == nullptr) return nullptr;
    KrFileCursor* cursor = static_cast<KrFileCursor*>(KrMalloc(sizeof(KrFileCursor)));
    if (cursor == nullptr) {
      KrFree(dup);
      return nullptr;
    }
    cursor->size = copy->size;
    cursor->position = 0;
    cursor->buffer = copy->buffer;
    dup->flags = kKrFileSourceMemory | kKrFileHasCursor;
    dup->extra = cursor;
    return dup;
  }
  if (file->flags & kKrFileHasName) {
    return KrFileOpenNamed(static_cast<const char*>(file->extra), "rb", 0, 1);
  }
  return nullptr;
}

int32_t KrFileRead(KrFile* file, void* buffer, int32_t count) {
  if (file == nullptr || buffer == nullptr || count <= 0) return 0;
  if ((file->flags & kKrFileSourceMask) != kKrFileSourceMemory) {
    return PlatformRead(file, buffer, count);
  }
  const uint8_t* data;
  int32_t size;
  int32_t* position;
  if (file->flags & kKrFileHasCursor) {
    KrFileCursor* cursor = static_cast<KrFileCursor*>(file->extra);
    data = cursor->buffer;
    size = cursor->size;
    position = &cursor->position;
  } else {
    KrDocumentMemoryCopy* copy = KrFileContextMemoryCopy();
    if (copy == nullptr || copy->buffer == nullptr) return 0;
    data = copy->buffer;
    size = copy->size;
    position = &copy->position;
  }
  if (*position >= size) return 0;
  int32_t n = size - *position < count ? size - *position : count;
  std::memcpy(buffer, data + *position, static_cast<size_t>(n));
  *position += n;
  return n;
}

int32_t KrFileWrite(KrFile* file, const void* buffer, int32_t count) {
  if (file == nullptr || buffer == nullptr || count <= 0) return 0;
  if ((file->flags & kKrFileSourceMask) != kKrFileSourceMemory) {
    return PlatformWrite(file, buffer, count);
  }
  if (file->flags & kKrFileHasCursor) return 0;  // a private cursor only reads
  KrDocumentMemoryCopy* copy = KrFileContextMemoryCopy();
  if (copy == nullptr || copy->buffer == nullptr) return -1;
  if (static_cast<int64_t>(copy->position) + count > copy->size) return -1;
  std::memcpy(copy->buffer + copy->position, buffer, static_cast<size_t>(count));
  copy->position += count;
  return copy->position;
}

int32_t KrFileSeek(KrFile* file, int32_t offset, int32_t origin) {
  if (file == nullptr) return -1;
  if ((file->flags & kKrFileSourceMask) != kKrFileSourceMemory) {
    return PlatformSeek(file, offset, origin);
  }
  int32_t size;
  int32_t* position;
  if (file->flags & kKrFileHasCursor) {
    KrFileCursor* cursor = static_cast<KrFileCursor*>(file->extra);
    size = cursor->size;
    position = &cursor->position;
  } else {
    KrDocumentMemoryCopy* copy = KrFileContextMemoryCopy();
    if (copy == nullptr || copy->buffer == nullptr) return -1;
    size = copy->size;
    position = &copy->position;
  }
  int64_t base;
  switch (origin) {
    case 0:
      base = 0;
      break;
    case 1:
      base = *position;
      break;
    case 2:
      base = size;
      break;
    default:
      return -1;
  }
  int64_t target = base + offset;
  if (target < 0 || target > size) return -1;
  *position = static_cast<int32_t>(target);
  return 0;
}

int32_t KrFileTell(KrFile* file) {
  if (file == nullptr) return -1;
  if ((file->flags & kKrFileSourceMask) != kKrFileSourceMemory) return PlatformTell(file);
  if (file->flags & kKrFileHasCursor) return static_cast<KrFileCursor*>(file->extra)->position;
  KrDocumentMemoryCopy* copy = KrFileContextMemoryCopy();
  return copy != nullptr ? copy->position : -1;
}

int32_t KrFileClose(KrFile* file) {
  if (file == nullptr) return -1;
  int32_t result = 0;
  if ((file->flags & kKrFileSourceMask) == kKrFileSourceMemory) {
    if (!(file->flags & kKrFileHasCursor)) {
      KrDocumentMemoryCopy* copy = KrFileContextMemoryCopy();
      if (copy != nullptr) copy->position = 0;
    }
  } else {
    result = PlatformClose(file);
  }
  FreeHandle(file);
  return result;
}
