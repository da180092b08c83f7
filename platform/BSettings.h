// Process-wide settings the host hands to the engine (temporary folder,
// bookmark file, font file, heap budget, locale) and the B* getters through
// which the engine reads them back. The buffers are plain globals, written on
// the host's thread and read by the engine without a lock.
//
// On this platform the folder defaults are not the Android ones: the
// temporary folder defaults to a private folder (owner only) under TMPDIR or
// /tmp, made when a path is first read, and the bookmark file lies in it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/KrExport.h"

constexpr size_t kBPathCapacity = 1024;       // temporary, bookmark and font buffers
constexpr size_t kBClipboardCapacity = 4096;  // g_BufClipboardPath
constexpr size_t kBCodePageCapacity = 32;     // the current converter name
constexpr uint32_t kBDefaultHeapMiB = 256;
constexpr uint32_t kBDefaultLocale = 1;

KR_BEGIN_C
// Filled by the host directly; empty by default.
KR_EXPORT_ATTR extern char g_BufClipboardPath[kBClipboardCapacity];

KR_EXPORT_ATTR void impNativeSetHeapSize(uint32_t mebibytes);
// Stores the locale and selects its code page; the stored locale again changes nothing.
KR_EXPORT_ATTR void impNativeSetLocale(uint32_t locale);
// The font and bookmark buffers themselves (kBPathCapacity bytes), for the host to fill.
KR_EXPORT_ATTR char* impNativeGetFontPathBuffer(void);
KR_EXPORT_ATTR char* impNativeGetBookmarkPathBuffer(void);

KR_EXPORT_ATTR const char* BGetTempPath(void);
KR_EXPORT_ATTR const char* BGetBookmarkPath(void);
KR_EXPORT_ATTR const char* BGetFontFilePath(void);
KR_EXPORT_ATTR const char* BGetFontFilePath2(void);            // null: not configured
KR_EXPORT_ATTR const char* BGetFontFilePath3(void);            // null
KR_EXPORT_ATTR const char* BGetPDFFontFilePath(void);          // null
KR_EXPORT_ATTR const char* BGetBlankImagePath(void);           // null
KR_EXPORT_ATTR const void* BGetFontDataAddress(void);          // null: no font built in
KR_EXPORT_ATTR uint32_t BGetFontDataSize(void);                // 0
KR_EXPORT_ATTR void BGet_ImagePlaceHolder_DefaultImage(void);  // no placeholder picture
KR_EXPORT_ATTR const char* BGetClipboardDirectory(void);
// The heap budget in bytes, at most 0xFFFFFFFF.
KR_EXPORT_ATTR uint32_t BGetAvailableMemSize(void);
KR_EXPORT_ATTR int32_t BGetNumOfAvailableCores(void);
KR_EXPORT_ATTR uint32_t BGetLocale(void);
KR_EXPORT_ATTR const char* BGetDocPassword(void);  // null
KR_EXPORT_ATTR uintptr_t BGetStackAddress(void);   // 0
KR_END_C

KR_BEGIN_C
// The setters behind impNativeSetTempPath and impNativeSetBookMarkPath, for
// UTF-8 text; exported for hosts without a Java VM. Null or empty text
// changes nothing; longer than 1,023 bytes is cut byte-wise. The bookmark
// setter appends "keloinfo.dat" (cut too when the whole would not fit).
KR_EXPORT_ATTR void impNativeSetTempPathUtf8(const char* utf8);
KR_EXPORT_ATTR void impNativeSetBookMarkPathUtf8(const char* utf8);
KR_END_C

// Puts every setting back to its default, the folder defaults to be worked out
// again at the next read (tests).
void BResetSettings();
