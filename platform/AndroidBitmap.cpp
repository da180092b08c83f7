/*
 * Answers the NDK bitmap calls by reading the Java object's own fields through JNI. Info and lock
 * requests both go through readFields, which checks the values before they are used; locking also
 * fetches the pixel buffer and hands out its direct address. No state is kept between calls, so
 * unlocking has nothing to release.
 */
#include <cstdint>

#include "platform/android/bitmap.h"

namespace {

// Clears a pending Java exception; true when there was one.
bool clearException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

// An unlisted format gives 0, which reduces the row check in readFields to rowBytes not being
// negative.
int bytesPerPixel(int32_t format) {
  switch (format) {
    case ANDROID_BITMAP_FORMAT_RGBA_8888:
      return 4;
    case ANDROID_BITMAP_FORMAT_RGB_565:
    case ANDROID_BITMAP_FORMAT_RGBA_4444:
      return 2;
    case ANDROID_BITMAP_FORMAT_A_8:
      return 1;
    default:
      return 0;
  }
}

// The bitmap's fields, read and checked once per call.
struct BitmapFields {
  jint width = 0;
  jint height = 0;
  jint rowBytes = 0;
  jint format = 0;
  jobject buffer = nullptr;  // local reference, owned by the caller of read()
};

int readFields(JNIEnv* env, jobject bitmap, bool wantBuffer, BitmapFields& out) {
  if (env == nullptr || bitmap == nullptr) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  jclass cls = env->GetObjectClass(bitmap);
  if (cls == nullptr) {
    clearException(env);
    return ANDROID_BITMAP_RESULT_JNI_EXCEPTION;
  }
  // Each lookup runs only if the one before succeeded, because a failed GetFieldID leaves an
  // exception pending and further lookups must not be made until it is cleared.
  jfieldID width = env->GetFieldID(cls, "mWidth", "I");
  jfieldID height = width ? env->GetFieldID(cls, "mHeight", "I") : nullptr;
  jfieldID rowBytes = height ? env->GetFieldID(cls, "mRowBytes", "I") : nullptr;
  jfieldID format = rowBytes ? env->GetFieldID(cls, "mFormat", "I") : nullptr;
  jfieldID buffer =
      format && wantBuffer ? env->GetFieldID(cls, "mBuffer", "Ljava/nio/ByteBuffer;") : nullptr;
  env->DeleteLocalRef(cls);
  if (clearException(env) || format == nullptr || (wantBuffer && buffer == nullptr)) {
    return ANDROID_BITMAP_RESULT_JNI_EXCEPTION;
  }
  out.width = env->GetIntField(bitmap, width);
  out.height = env->GetIntField(bitmap, height);
  out.rowBytes = env->GetIntField(bitmap, rowBytes);
  out.format = env->GetIntField(bitmap, format);
  // The product is taken in 64 bits so that a huge width cannot wrap. For RGB_565 at width 100, a
  // rowBytes of 200 passes and 198 is refused.
  if (out.width < 0 || out.height < 0 || out.rowBytes < 0 ||
      int64_t(out.rowBytes) < int64_t(out.width) * bytesPerPixel(out.format)) {
    return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  }
  // Fetched last, so no failing return leaves the caller a local reference to delete.
  if (wantBuffer) out.buffer = env->GetObjectField(bitmap, buffer);
  return ANDROID_BITMAP_RESULT_SUCCESS;
}

}  // namespace

int AndroidBitmap_getInfo(JNIEnv* env, jobject bitmap, AndroidBitmapInfo* info) {
  BitmapFields fields;
  int result = readFields(env, bitmap, false, fields);
  if (result != ANDROID_BITMAP_RESULT_SUCCESS) return result;
  if (info != nullptr) {
    info->width = uint32_t(fields.width);
    info->height = uint32_t(fields.height);
    info->stride = uint32_t(fields.rowBytes);
    info->format = fields.format;
    info->flags = 0;
  }
  return ANDROID_BITMAP_RESULT_SUCCESS;
}

int AndroidBitmap_lockPixels(JNIEnv* env, jobject bitmap, void** addrPtr) {
  BitmapFields fields;
  int result = readFields(env, bitmap, true, fields);
  if (result != ANDROID_BITMAP_RESULT_SUCCESS) return result;
  if (fields.buffer == nullptr) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;  // recycled
  void* pixels = env->GetDirectBufferAddress(fields.buffer);
  jlong capacity = env->GetDirectBufferCapacity(fields.buffer);
  // The bitmap's mBuffer field still refers to the buffer, so the address outlives this local
  // reference, but only as long as the buffer itself does.
  env->DeleteLocalRef(fields.buffer);
  if (clearException(env)) return ANDROID_BITMAP_RESULT_JNI_EXCEPTION;
  // A buffer smaller than the rows it claims would let the caller write past it.
  if (pixels == nullptr || capacity < int64_t(fields.rowBytes) * fields.height) {
    return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  }
  if (addrPtr != nullptr) *addrPtr = pixels;
  return ANDROID_BITMAP_RESULT_SUCCESS;
}

int AndroidBitmap_unlockPixels(JNIEnv* env, jobject bitmap) {
  if (env == nullptr || bitmap == nullptr) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  return ANDROID_BITMAP_RESULT_SUCCESS;
}
