// Platform file and file-system services. The engine's file layer reaches
// files only through these; a handle is a C-library stream the engine keeps
// opaque. Every service reports failure through its result alone.
#pragma once

#include <cstdint>

#include "platform/KrExport.h"

KR_BEGIN_C
// Files. Note the count order: BFread takes (size, count) like fread,
// BFwrite takes (count, size).
KR_EXPORT_ATTR void* BFopen(const char* path, const char* mode);
KR_EXPORT_ATTR int32_t BFclose(void* handle);
KR_EXPORT_ATTR int32_t BFread(void* buffer, int32_t itemSize, int32_t itemCount, void* handle);
// Bytes written (count x size), flushed; 0 on any failure or when nothing is asked.
KR_EXPORT_ATTR int32_t BFwrite(const void* buffer, int32_t itemCount, int32_t itemSize,
                               void* handle);
// Origin 0 start, 1 current, 2 end. Exactly 0 or -1.
KR_EXPORT_ATTR int32_t BFseek(void* handle, int32_t offset, int32_t origin);
KR_EXPORT_ATTR int32_t BFtell(void* handle);
KR_EXPORT_ATTR int32_t BFgetc(void* handle);
KR_EXPORT_ATTR int32_t BFputc(int32_t byte, void* handle);
// Pushes nothing back; always 0.
KR_EXPORT_ATTR int32_t Bungetc(int32_t byte, void* handle);

// Protected-document files: not offered here, the family does the plain calls.
KR_EXPORT_ATTR int32_t BIsDRMDocumentSupport(void);
KR_EXPORT_ATTR int32_t BUseZeroFileID(void);
KR_EXPORT_ATTR int32_t BGetFileExtOnDRM(const char* path, int32_t value, char* extension);
KR_EXPORT_ATTR void* BFopen_DRM(const char* path, const char* mode);
KR_EXPORT_ATTR int32_t BFclose_DRM(void* handle);
KR_EXPORT_ATTR int32_t BFread_DRM(void* buffer, int32_t itemSize, int32_t itemCount, void* handle);
KR_EXPORT_ATTR int32_t BFwrite_DRM(const void* buffer, int32_t itemCount, int32_t itemSize,
                                   void* handle);
KR_EXPORT_ATTR int32_t BFseek_DRM(void* handle, int32_t offset, int32_t origin);
KR_EXPORT_ATTR int32_t BFtell_DRM(void* handle);

// File system.
// 0, or the failing stat result; size is the low 32 bits, time in seconds since 1970.
KR_EXPORT_ATTR int32_t BGetFileInfo(const char* path, uint32_t* size, uint32_t* modified);
// Attribute bits of BGetFileInfoEx.
enum {
  kBFileAttrDirectory = 2,      // the path is a directory
  kBFileAttrGroupReadOnly = 4,  // group may read but not write
  kBFileAttrGroupNoExec = 16,   // group may not execute
};
// 1, or 0 when stat fails; each out may be null.
KR_EXPORT_ATTR int32_t BGetFileInfoEx(const char* path, uint32_t* attributes, uint32_t* size,
                                      uint32_t* modified);
// 1 when the directory was made or already stands, else 0.
KR_EXPORT_ATTR int32_t BMakeDirectory(const char* path);
KR_EXPORT_ATTR int32_t BDeleteDirectory(const char* path);  // 1; the directory stays
KR_EXPORT_ATTR int32_t BSetFileTime(const char* path, uint32_t created, uint32_t modified);  // 0
KR_EXPORT_ATTR int32_t BRemove(const char* path);                          // 0 on success
KR_EXPORT_ATTR int32_t BRename(const char* oldPath, const char* newPath);  // 0 on success
KR_EXPORT_ATTR int32_t BFileExist(const char* path);  // 1 when it opens for reading
KR_END_C
