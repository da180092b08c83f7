// Path helpers, file-system questions and the host's folders. Every path is
// turned into slash form before it reaches the platform.
#pragma once

#include <cstddef>
#include <cstdint>

// Turns every backslash into a slash, in place.
void KrNormalizePath(char* path);
// Copies the part behind the last slash into `name` (capacity `nameSize`,
// cut and terminated); 0 when there is no slash or nothing behind it.
int32_t KrFileNameOfPath(const char* path, char* name, size_t nameSize = 256);
// Index of the last ':', or -1.
int32_t KrFindDriveSeparator(const char* path);

int32_t KrFileExists(const char* path);
// 1 on success, 0 for a null or empty path or a platform failure.
int32_t KrGetFileInfo(const char* path, uint32_t* size, uint32_t* modified);
int32_t KrGetFileInfoEx(const char* path, uint32_t* attributes, uint32_t* size, uint32_t* modified);
int32_t KrSetFileTime(const char* path, uint32_t created, uint32_t modified);
// Asks the platform for the extension of a protected document: the path (at
// most 1,024 bytes) is split into folder and name (at most 256 bytes).
int32_t KrGetFileExtOnDRM(const char* path, char* extension, int32_t flag);
void KrGetSystemTime(int* year, int* month, int* day, int* hour, int* minute, int* second);

// The host's folders, copied into the context's path buffers in slash form.
// The temporary and bookmark getters share the first buffer: each call
// overwrites what the other returned. Null without a context or a setting.
const char* KrGetTempDir();
const char* KrGetBookmarkDir();
const char* KrGetFontPath1();
const char* KrGetFontPath2();
const char* KrGetFontPath3();

// The platform's result; for the temporary folder the context's
// temporary-folder flag follows.
int32_t KrMakeDir(const char* path);
int32_t KrRemoveDir(const char* path);

// Writes into `buffer` the path of a fresh clipboard slot folder
// ".../koclip1/NN", NN rotating 00 to 29 through the counter file
// ".../koclip1/_koclip1_num". Answers 1, or 0 with an empty buffer when the
// path would not fit `capacity`.
int32_t KrMakeClipboardSlot(char* buffer, size_t capacity = 512);
