// The Android bitmap API (the NDK's <android/bitmap.h>) as the engine uses it:
// information about a host bitmap and access to its pixels while locked.
//
// On a device these come from the system's graphics library. Here they read
// the host's android.graphics.Bitmap objects directly: int fields mWidth,
// mHeight, mRowBytes (the stride in bytes) and mFormat, and the pixels in a
// direct java.nio.ByteBuffer held in mBuffer (null once the bitmap is
// recycled).
#pragma once

#include <jni.h>

#include <cstdint>

#include "platform/KrExport.h"

enum {
  ANDROID_BITMAP_RESULT_SUCCESS = 0,
  ANDROID_BITMAP_RESULT_BAD_PARAMETER = -1,
  ANDROID_BITMAP_RESULT_JNI_EXCEPTION = -2,
  ANDROID_BITMAP_RESULT_ALLOCATION_FAILED = -3,
};

enum AndroidBitmapFormat {
  ANDROID_BITMAP_FORMAT_NONE = 0,
  ANDROID_BITMAP_FORMAT_RGBA_8888 = 1,
  ANDROID_BITMAP_FORMAT_RGB_565 = 4,
  ANDROID_BITMAP_FORMAT_RGBA_4444 = 7,
  ANDROID_BITMAP_FORMAT_A_8 = 8,
};

struct AndroidBitmapInfo {
  uint32_t width;
  uint32_t height;
  uint32_t stride;  // bytes from one row to the next
  int32_t format;   // an AndroidBitmapFormat
  uint32_t flags;
};
static_assert(sizeof(AndroidBitmapInfo) == 20, "AndroidBitmapInfo is five 32-bit words");

KR_BEGIN_C
// Fills *info; ANDROID_BITMAP_RESULT_SUCCESS or a negative result.
int AndroidBitmap_getInfo(JNIEnv* env, jobject bitmap, AndroidBitmapInfo* info);
// Stores the address of the first pixel in *addrPtr (when addrPtr is not
// null); fails for a recycled bitmap or one whose buffer is smaller than
// stride x height.
int AndroidBitmap_lockPixels(JNIEnv* env, jobject bitmap, void** addrPtr);
int AndroidBitmap_unlockPixels(JNIEnv* env, jobject bitmap);
KR_END_C
