#include "interface/IDocumentEvents.h"

#include <cstdlib>
#include <cstring>

#include "interface/BSettingsJni.h"
#include "interface/IEventPost_p.h"
#include "interface/KrGUIEventRecords.h"
#include "interface/KrJniCheck_p.h"
#include "platform/BSettings.h"

namespace {

// The settings IOpen and INewDocument store before they post, so a host may
// skip the separate settings calls.
void storeOpenSettings(JNIEnv* env, jint locale, jstring tempFolder, jstring bookmarkFolder,
                       jint orientation) {
  impNativeSetLocale(static_cast<uint32_t>(locale));
  impNativeSetTempPath(env, tempFolder);
  impNativeSetBookMarkPath(env, bookmarkFolder);
  setOrientation(orientation != 0 ? 1 : 0);
}

// The text colour of a plain-text document stays in the host's byte order:
// the test is whether the text after the path's last '.' contains "txt"
// (case-sensitive, as the host has always sent it).
bool isPlainTextPath(const char* path) {
  const char* dot = std::strrchr(path, '.');
  return dot != nullptr && std::strstr(dot + 1, "txt") != nullptr;
}

// Codes with which the dispatcher refuses a record before any handler has
// seen it: the record's heap text is then still the caller's.
bool refusedBeforeHandler(jint status) {
  return status == -256 || status == -258 || status == -259 || status == -260;
}

}  // namespace

jint IInitialize(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5, jint a6, jint a7,
                 jint a8) {
  KrInitializeEvent record;
  KrClearEvent(record, kKrEvInitialize);
  record.nArg6 = a6;
  record.nScreenWidth = a1;
  record.nScreenHeight = a2;
  record.nUseBookmark = a5 & 0xFF;
  record.nBookmarkType = a4;
  record.nScrollType = static_cast<uint16_t>(a3);
  record.nFrameBufferSwap = a7;
  record.nResolution = a8;
  return KrPostEvent(record);
}

jint IFinalize(JNIEnv*, jobject, jint a1) {
  KrFinalizeEvent record;
  KrClearEvent(record, kKrEvFinalize);
  record.bCloseFirst = 1;
  record.nValue = a1;
  return KrPostEvent(record);
}

jint IOpen(JNIEnv* env, jobject, jstring a1, jint a2, jint a3, jint a4, jint a5, jint a6, jint a7,
           jint a8, jint a9, jint a10, jint a11, jint a12, jint a13, jstring a14, jstring a15) {
  storeOpenSettings(env, a12, a14, a15, a13);
  KrOpenEvent record;
  KrClearEvent(record, kKrEvOpen);
  KrCopyHostText(env, record.szPath, a1);
  record.nOpenFlags = static_cast<uint16_t>(a4);
  record.nBackColor = changeBGRColor(static_cast<uint32_t>(a5));
  record.nTextColor =
      isPlainTextPath(record.szPath) ? static_cast<uint32_t>(a6) : changeBGRColor(uint32_t(a6));
  record.nArg7 = a7;
  record.nArg8 = a8;
  record.nArg9 = a9;
  record.nArg10 = a10;
  record.nArg11 = a11;
  record.nArg2 = a2;
  record.nArg3 = a3;
  record.nOrientation = a13;
  return KrPostEvent(record);
}

jint IOpenEx(JNIEnv* env, jobject, jstring a1, jstring a2) {
  KrOpenExEvent record;
  KrClearEvent(record, kKrEvOpenEx);
  KrCopyHostText(env, record.szPath, a1);
  KrCopyHostText(env, record.szPassword, a2);
  jint status = KrPostEvent(record);
  // The open job keeps its own copy; this one must not linger on the stack.
  KrWipeMemory(&record, sizeof record);
  return status;
}

jint IClose(JNIEnv*, jobject, jint a1) {
  KrValueEvent record;
  KrClearEvent(record, kKrEvClose);
  record.nValue = a1;
  return KrPostEvent(record);
}

jint INewDocument(JNIEnv* env, jobject, jstring a1, jint a2, jint a3, jint a4, jint a5, jint a6,
                  jint a7, jstring a8, jstring a9) {
  storeOpenSettings(env, a6, a8, a9, a7);
  KrNewDocumentEvent record;
  KrClearEvent(record, kKrEvNewDocument);
  KrCopyHostText(env, record.szPath, a1);
  record.nArg4 = static_cast<uint16_t>(a4);
  record.nArg5 = a5;
  record.nArg2 = a2;
  record.nArg3 = a3;
  record.nOrientation = a7;
  return KrPostEvent(record);
}

jint ISaveDocument(JNIEnv* env, jobject, jstring a1, jint a2) {
  KrSaveDocumentEvent record;
  KrClearEvent(record, kKrEvSaveDocument);
  KrCopyHostText(env, record.szPath, a1);
  record.nOne1032 = 1;
  record.nSaveOption = static_cast<uint8_t>(a2);
  return KrPostEvent(record);
}

jint IExportPDF(JNIEnv* env, jobject, jstring a1, jint a2, jintArray a3) {
  KrSaveDocumentEvent record;
  KrClearEvent(record, kKrEvSaveDocument);
  KrCopyHostText(env, record.szPath, a1);
  record.nOne1032 = 1;
  if (a2 != 0) {
    // The engine reads as many page numbers as the count says: never more
    // than the field holds or the host's array has.
    jint count = a2 < 0 ? 0 : a2 > kKrExportPageCapacity ? kKrExportPageCapacity : a2;
    jsize available = 0;
    if (env != nullptr && a3 != nullptr) {
      available = env->GetArrayLength(a3);
      if (KrJniClearException(env)) available = 0;
    }
    if (count > available) count = available;
    if (count > 0) {
      env->GetIntArrayRegion(a3, 0, count, reinterpret_cast<jint*>(record.nPages));
      if (KrJniClearException(env)) count = 0;
    }
    record.nPageCount = count;
  }
  return KrPostEvent(record);
}

jint IEditDocument(JNIEnv* env, jobject, jint a1, jint a2, jstring a3) {
  static constexpr uint16_t kTypes[] = {286, 285, 287, 336, 337, 345, 338};
  if (a1 < 0 || a1 > 6) return kKrEventRefused;
  KrEditDocumentEvent record;
  KrClearEvent(record, kTypes[a1]);
  if (a1 == 2 || a1 == 3 || a1 == 4 || a1 == 6) {
    if (a3 != nullptr) {
      record.nValue = static_cast<uint16_t>(a2);
      record.pText = KrHeapCopyUtf8(env, a3);
    }
  }
  char* text = record.pText;
  jint status = KrPostEvent(record);
  if (text != nullptr && refusedBeforeHandler(status)) std::free(text);
  return status;
}
