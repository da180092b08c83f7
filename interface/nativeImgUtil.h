// JNI string helpers, the registration of the host's text-conversion and
// image-utility objects, the host bitmap scaler and the host-interface trace
// entry points.
#pragma once

#include <jni.h>

#include <cstdint>

#include "common/geometry/KrExport.h"

KR_BEGIN_C

// Copies the string's (modified) UTF-8 into dest: at most capacity - 1 bytes
// (cut byte-wise) and a terminator; answers the bytes copied. A null string,
// an empty one, a null destination or a capacity below 1 copy nothing, leave
// dest untouched and answer 0.
KR_EXPORT_ATTR int32_t CopyJstring2Utf8(JNIEnv* env, char* dest, jstring text, int32_t capacity);
// Drops an incomplete or malformed UTF-8 sequence at the end of text.
KR_EXPORT_ATTR void CorrectUTF8Data(char* text);
// A new String[count] of the given UTF-8 strings (a null entry stays null);
// null when the array cannot be made.
KR_EXPORT_ATTR jobjectArray MakeStringArray(JNIEnv* env, const char* const* strings, int32_t count);
// The cached global reference of java/lang/String; null while not found.
KR_EXPORT_ATTR jclass getStringClass(JNIEnv* env);
KR_EXPORT_ATTR int32_t u16len(const uint16_t* text);
KR_EXPORT_ATTR int32_t toLower(int32_t code);

// Keep the host's text-conversion object (binding words 2 to 4) and its
// image-utility object (for AndroidScaler). 1 when every class and method was
// found, else 0.
KR_EXPORT_ATTR int32_t registerConversionCallBack(JNIEnv* env, jobject converter);
KR_EXPORT_ATTR int32_t registerImgUtilCallBack(JNIEnv* env, jobject imageUtility);

// Scales the source rectangle (srcX, srcY, srcWidth, srcHeight) of a 16-bit
// RGB 565 buffer into the region (regionX, regionY, regionWidth, regionHeight)
// of the destination through the host's CreateBitmap and ScaleBitmap. Widths
// and row lengths count pixels. 1 on success; 0 with the destination untouched
// on failure.
KR_EXPORT_ATTR int32_t AndroidScaler(uint16_t* dest, int32_t destRowWidth, int32_t destHeight,
                                     int32_t regionX, int32_t regionY, int32_t regionWidth,
                                     int32_t regionHeight, const uint16_t* src,
                                     int32_t srcRowLength, int32_t srcBufferHeight, int32_t srcX,
                                     int32_t srcY, int32_t srcWidth, int32_t srcHeight);

// Host-interface traces: no output in this build.
void ui_debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void event_debug(const char* format, ...) __attribute__((format(printf, 1, 2)));

KR_END_C

// Traces the start and the end of a scope through event_debug.
class EventDebug {
 public:
  EventDebug(const char* tag, const char* file, int line, const char* function);
  ~EventDebug();
  EventDebug(const EventDebug&) = delete;
  EventDebug& operator=(const EventDebug&) = delete;

 private:
  const char* m_szTag;
  const char* m_szFile;
  int m_nLine;
  const char* m_szFunction;
};
