/*
 * Carries text and pixels between the engine and Java. The string helpers copy, repair and build
 * Java strings, while the two registration functions turn host objects into global references and
 * method IDs that outlive the registering call. AndroidScaler depends on an earlier successful
 * registerImgUtilCallBack: it clips the rectangles, copies the source pixels into a bitmap the
 * host creates, lets the host scale it and copies the result into the destination. HostBitmap owns
 * each bitmap on that path, so an early return still recycles it.
 */
#include "interface/nativeImgUtil.h"

#include <cstdarg>
#include <cstring>

#include "interface/KrHostBinding.h"
#include "interface/KrJniCheck_p.h"
#include "interface/KrJniMethod.h"
#include "interface/implementNative.h"
#include "interface/nativeImgUtil_p.h"
#include "platform/android/bitmap.h"

// ---- JNI strings -----------------------------------------------------------

int32_t CopyJstring2Utf8(JNIEnv* env, char* dest, jstring text, int32_t capacity) {
  // A capacity below 1 has no room even for the terminator.
  if (env == nullptr || dest == nullptr || text == nullptr || capacity <= 0) return 0;
  jsize length = env->GetStringUTFLength(text);
  if (KrJniClearException(env) || length <= 0) return 0;
  // The length excludes the terminator, so for capacity 256 a 255-byte string fits whole, while
  // one of 300 bytes is cut to 255. The cut may split a character; CorrectUTF8Data can mend the
  // end afterwards.
  if (capacity <= length) length = capacity - 1;
  const char* chars = env->GetStringUTFChars(text, nullptr);
  if (chars == nullptr) {
    // A null answer comes with a pending OutOfMemoryError, which would break the caller's next JNI
    // call.
    KrJniClearException(env);
    return 0;
  }
  std::memcpy(dest, chars, size_t(length));
  dest[length] = '\0';
  env->ReleaseStringUTFChars(text, chars);
  return length;
}

// Walks back from the end, counting continuation bytes until it meets an ASCII or lead byte, and
// judges only that last sequence; damage further forward stays. For 41 E2 82 the count is 1 at E2,
// which needs 2, so the text is cut to 41.
void CorrectUTF8Data(char* text) {
  if (text == nullptr) return;
  size_t length = std::strlen(text);
  int continuations = 0;
  for (size_t i = length; i-- > 0;) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (continuations > 0) text[i + 1] = '\0';  // stray continuation bytes
      return;
    }
    if (c >= 0xC0) {
      int k = continuations;
      // Each lead byte range demands its exact number of continuation bytes, so too many fail as
      // well as too few. A lead byte at the very end has k = 0 and is dropped.
      bool complete = (k == 1 && c <= 0xDF) || (k == 2 && c >= 0xE0 && c <= 0xEF) ||
                      (k == 3 && c >= 0xF0 && c <= 0xF7) || (k == 4 && c >= 0xF8 && c <= 0xFB) ||
                      (k == 5 && (c == 0xFC || c == 0xFD));
      if (!complete) text[i] = '\0';
      return;
    }
    ++continuations;
  }
  if (length > 0) text[0] = '\0';  // nothing but continuation bytes
}

namespace {
jclass gStringClass = nullptr;  // global reference, kept for the life of the process
}

jclass getStringClass(JNIEnv* env) {
  if (gStringClass != nullptr || env == nullptr) return gStringClass;
  jclass local = env->FindClass("java/lang/String");
  if (KrJniClearException(env) || local == nullptr) return nullptr;
  // A local reference would not outlive the native call, so the cache needs a global one. If none
  // can be made, the cache stays null and the next call looks the class up again.
  gStringClass = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  return gStringClass;
}

jobjectArray MakeStringArray(JNIEnv* env, const char* const* strings, int32_t count) {
  if (env == nullptr || count < 0 || (strings == nullptr && count > 0)) return nullptr;
  jclass stringClass = getStringClass(env);
  if (stringClass == nullptr) return nullptr;
  jobjectArray array = env->NewObjectArray(count, stringClass, nullptr);
  if (KrJniClearException(env) || array == nullptr) return nullptr;
  for (int32_t i = 0; i < count; ++i) {
    // NewObjectArray filled the slots with null, so skipping leaves the null entry in place.
    if (strings[i] == nullptr) continue;
    jstring element = env->NewStringUTF(strings[i]);
    if (KrJniClearException(env) || element == nullptr) {
      env->DeleteLocalRef(array);
      return nullptr;
    }
    env->SetObjectArrayElement(array, i, element);
    // The array now holds the string. Without this, a large count would pile up local references
    // until the table overflows.
    env->DeleteLocalRef(element);
  }
  return array;
}

// Counts 16-bit units, not characters: a surrogate pair counts as 2. Null is treated as empty.
int32_t u16len(const uint16_t* text) {
  if (text == nullptr) return 0;
  int32_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

// Changes ASCII capitals only, so 65 becomes 97 while 0xC9 comes back as it is.
int32_t toLower(int32_t code) { return code >= 'A' && code <= 'Z' ? code + 32 : code; }

// ---- Host callback objects -------------------------------------------------

namespace {

// The host's text-conversion methods. The engine never calls them; they are
// looked up so the host learns at registration whether its object fits.
KrJniMethod gConversionMethods[2] = {
    {"DecodeToUnicode", "(ILjava/nio/ByteBuffer;)Ljava/lang/String;", nullptr},
    {"EncodeToAscii", "(ILjava/lang/String;[B)V", nullptr},
};
// The references registerConversionCallBack stored in the binding record, so a
// second registration can release them.
jobject gStoredConversionObject = nullptr;
jclass gStoredConversionClass = nullptr;

// Indexes into gImgUtilMethods; the order of the two lists must agree.
enum { kCreateBitmap = 0, kScaleBitmap = 1 };
KrJniMethod gImgUtilMethods[2] = {
    {"CreateBitmap", "(II)Landroid/graphics/Bitmap;", nullptr},
    {"ScaleBitmap", "(Landroid/graphics/Bitmap;II)Landroid/graphics/Bitmap;", nullptr},
};
// Global references, all set together by a successful registration.
jobject gImgUtilObject = nullptr;
jclass gImgUtilClass = nullptr;
jclass gBitmapClass = nullptr;
// Valid only as long as the Bitmap class stays loaded, which the global reference in gBitmapClass
// ensures.
jmethodID gBitmapRecycle = nullptr;

// Writes to the caller's ids and leaves the table alone, so a failed lookup cannot damage an
// earlier registration. It stops at the first miss; ids are complete only when it answers true.
bool lookUpMethods(JNIEnv* env, jclass cls, const KrJniMethod* table, jmethodID* ids, int count) {
  for (int i = 0; i < count; ++i) {
    ids[i] = env->GetMethodID(cls, table[i].name, table[i].signature);
    if (KrJniClearException(env) || ids[i] == nullptr) return false;
  }
  return true;
}

void deleteGlobal(JNIEnv* env, jobject ref) {
  if (ref != nullptr) env->DeleteGlobalRef(ref);
}

}  // namespace

int32_t registerConversionCallBack(JNIEnv* env, jobject converter) {
  KrHostBinding* binding = gJNIHandle;
  if (env == nullptr || converter == nullptr || binding == nullptr) return 0;

  jobject object = env->NewGlobalRef(converter);
  // Releases the record's reference only if it is the one stored here last; one put there by other
  // code is not deleted. On a first registration both are null and deleteGlobal does nothing.
  if (binding->m_conversionObject == gStoredConversionObject) {
    deleteGlobal(env, gStoredConversionObject);
  }
  binding->m_conversionObject = gStoredConversionObject = object;

  jclass local = env->GetObjectClass(converter);
  if (KrJniClearException(env) || local == nullptr) return 0;
  jclass cls = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  if (binding->m_conversionClass == gStoredConversionClass) {
    deleteGlobal(env, gStoredConversionClass);
  }
  binding->m_conversionClass = gStoredConversionClass = cls;

  // Found IDs replace the table's only when both are there, so a table the
  // record already points at never holds a half-registered object.
  jmethodID ids[2];
  if (!lookUpMethods(env, cls, gConversionMethods, ids, 2)) return 0;
  for (int i = 0; i < 2; ++i) gConversionMethods[i].id = ids[i];
  binding->m_pConversionMethods = gConversionMethods;
  return 1;
}

int32_t registerImgUtilCallBack(JNIEnv* env, jobject imageUtility) {
  if (env == nullptr || imageUtility == nullptr) return 0;
  jclass localClass = env->GetObjectClass(imageUtility);
  if (KrJniClearException(env) || localClass == nullptr) return 0;
  jmethodID ids[2];
  bool found = lookUpMethods(env, localClass, gImgUtilMethods, ids, 2);
  jclass localBitmap = found ? env->FindClass("android/graphics/Bitmap") : nullptr;
  if (KrJniClearException(env)) localBitmap = nullptr;
  jmethodID recycle = localBitmap ? env->GetMethodID(localBitmap, "recycle", "()V") : nullptr;
  if (KrJniClearException(env)) recycle = nullptr;
  // The recycle lookup is reached only after both methods and the Bitmap class were found, so this
  // one test covers every earlier failure too.
  if (recycle == nullptr) {
    // Keep what an earlier registration set up rather than half of this one.
    env->DeleteLocalRef(localClass);
    if (localBitmap != nullptr) env->DeleteLocalRef(localBitmap);
    return 0;
  }
  deleteGlobal(env, gImgUtilObject);
  deleteGlobal(env, gImgUtilClass);
  deleteGlobal(env, gBitmapClass);
  gImgUtilObject = env->NewGlobalRef(imageUtility);
  gImgUtilClass = static_cast<jclass>(env->NewGlobalRef(localClass));
  gBitmapClass = static_cast<jclass>(env->NewGlobalRef(localBitmap));
  for (int i = 0; i < 2; ++i) gImgUtilMethods[i].id = ids[i];
  gBitmapRecycle = recycle;
  env->DeleteLocalRef(localClass);
  env->DeleteLocalRef(localBitmap);
  return 1;
}

// ---- Bitmap scaling --------------------------------------------------------

bool KrClipScaleRects(KrScaleRects& r, int32_t destRowWidth, int32_t destHeight) {
  // Rejecting empty sizes first also keeps the divisions below from dividing by zero. The
  // rectangles are changed in place, so r is not to be used after a false answer.
  if (r.regionWidth <= 0 || r.regionHeight <= 0 || r.srcWidth <= 0 || r.srcHeight <= 0) {
    return false;
  }
  // Off the left or top edge: drop the part outside and the matching share of
  // the source.
  if (r.regionX < 0) {
    int64_t cut = -int64_t(r.regionX);
    if (cut >= r.regionWidth) return false;
    // With regionX -10, regionWidth 100 and srcWidth 50, cut is 10 and srcCut 5, leaving a region
    // of 90 fed by 45 source pixels. The product is formed in 64 bits so that it cannot overflow.
    int32_t srcCut = int32_t(cut * r.srcWidth / r.regionWidth);
    r.srcX += srcCut;
    r.srcWidth -= srcCut;
    r.regionWidth -= int32_t(cut);
    r.regionX = 0;
  }
  if (r.regionY < 0) {
    int64_t cut = -int64_t(r.regionY);
    if (cut >= r.regionHeight) return false;
    int32_t srcCut = int32_t(cut * r.srcHeight / r.regionHeight);
    r.srcY += srcCut;
    r.srcHeight -= srcCut;
    r.regionHeight -= int32_t(cut);
    r.regionY = 0;
  }
  // Over the right or bottom edge: keep the share of the source that lands
  // inside.
  if (int64_t(r.regionX) + r.regionWidth > destRowWidth) {
    int64_t kept = int64_t(destRowWidth) - r.regionX;
    // Must come before regionWidth is overwritten, as it divides by the old width. Region 90 with
    // source 45 in a row of 60 keeps 60 and 30. A region starting at or past the edge gets 0.
    r.srcWidth = kept > 0 ? int32_t(kept * r.srcWidth / r.regionWidth) : 0;
    r.regionWidth = kept > 0 ? int32_t(kept) : 0;
  }
  if (int64_t(r.regionY) + r.regionHeight > destHeight) {
    int64_t kept = int64_t(destHeight) - r.regionY;
    r.srcHeight = kept > 0 ? int32_t(kept * r.srcHeight / r.regionHeight) : 0;
    r.regionHeight = kept > 0 ? int32_t(kept) : 0;
  }
  // Rounding down can leave no source at all: one source pixel spread over 10, of which 5 are
  // kept, gives 0, and the scaling is refused.
  return r.srcWidth > 0 && r.srcHeight > 0 && r.regionWidth > 0 && r.regionHeight > 0;
}

void KrCopyPixelRows(uint16_t* dest, int64_t destStep, const uint16_t* src, int64_t srcStep,
                     int32_t width, int32_t rows) {
  // Rows without padding on both sides form one block. Otherwise each row is copied alone, so the
  // padding in dest is not written.
  if (destStep == width && srcStep == width) {
    std::memcpy(dest, src, size_t(width) * size_t(rows) * sizeof(uint16_t));
    return;
  }
  for (int32_t row = 0; row < rows; ++row) {
    std::memcpy(dest + row * destStep, src + row * srcStep, size_t(width) * sizeof(uint16_t));
  }
}

namespace {

// A host bitmap the scaler obtained: recycled and its local reference deleted
// when it goes, on every path.
class HostBitmap {
 public:
  // Takes over the local reference. Both it and env belong to the current thread, so the object
  // must stay on that thread.
  HostBitmap(JNIEnv* env, jobject bitmap) : m_env(env), m_bitmap(bitmap) {}
  ~HostBitmap() { release(); }
  HostBitmap(const HostBitmap&) = delete;
  HostBitmap& operator=(const HostBitmap&) = delete;

  jobject get() const { return m_bitmap; }
  void release() {
    if (m_bitmap == nullptr) return;
    // gBitmapRecycle may only be called on a Bitmap; for any other object just the reference is
    // deleted. Setting m_bitmap to null makes the destructor's later call harmless.
    if (m_env->IsInstanceOf(m_bitmap, gBitmapClass)) {
      m_env->CallVoidMethod(m_bitmap, gBitmapRecycle);
      KrJniClearException(m_env);
    }
    m_env->DeleteLocalRef(m_bitmap);
    m_bitmap = nullptr;
  }
  // Forgets the bitmap without recycling it (another holder owns it).
  void drop() {
    if (m_bitmap != nullptr) m_env->DeleteLocalRef(m_bitmap);
    m_bitmap = nullptr;
  }

  // Locks an RGB 565 bitmap of at least width x height; null otherwise.
  // *step receives the row step in pixels.
  uint16_t* lock(int32_t width, int32_t height, int64_t* step) {
    if (m_bitmap == nullptr || !m_env->IsInstanceOf(m_bitmap, gBitmapClass)) return nullptr;
    AndroidBitmapInfo info;
    // The row step may exceed the width: a stride of 208 bytes gives 104 pixels for a width of
    // 100. An odd stride cannot be counted in 2-byte pixels and is refused.
    if (AndroidBitmap_getInfo(m_env, m_bitmap, &info) != ANDROID_BITMAP_RESULT_SUCCESS ||
        info.format != ANDROID_BITMAP_FORMAT_RGB_565 || info.width < uint32_t(width) ||
        info.height < uint32_t(height) || info.stride % 2 != 0) {
      return nullptr;
    }
    void* pixels = nullptr;
    if (AndroidBitmap_lockPixels(m_env, m_bitmap, &pixels) != ANDROID_BITMAP_RESULT_SUCCESS) {
      return nullptr;
    }
    *step = info.stride / 2;
    return static_cast<uint16_t*>(pixels);
  }
  // Call once after each lock that answered non-null, and before the bitmap is released.
  void unlock() { AndroidBitmap_unlockPixels(m_env, m_bitmap); }

 private:
  JNIEnv* m_env;
  jobject m_bitmap;  // local reference, owned
};

// Variable arguments are not checked against the Java signature, so callers must pass exactly its
// types; hence the jint casts at the calls.
jobject callBitmapMethod(JNIEnv* env, int method, ...) {
  va_list args;
  va_start(args, method);
  jobject result = env->CallObjectMethodV(gImgUtilObject, gImgUtilMethods[method].id, args);
  va_end(args);
  if (KrJniClearException(env)) {
    if (result != nullptr) env->DeleteLocalRef(result);
    return nullptr;
  }
  return result;
}

}  // namespace

int32_t AndroidScaler(uint16_t* dest, int32_t destRowWidth, int32_t destHeight, int32_t regionX,
                      int32_t regionY, int32_t regionWidth, int32_t regionHeight,
                      const uint16_t* src, int32_t srcRowLength, int32_t srcBufferHeight,
                      int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight) {
  if (dest == nullptr || src == nullptr || destRowWidth <= 0 || destHeight <= 0) return 0;
  KrScaleRects r{regionX, regionY, regionWidth, regionHeight, srcX, srcY, srcWidth, srcHeight};
  if (!KrClipScaleRects(r, destRowWidth, destHeight)) return 0;
  // The source rectangle must lie inside the caller's buffer.
  if (r.srcX < 0 || r.srcY < 0 || int64_t(r.srcX) + r.srcWidth > srcRowLength ||
      int64_t(r.srcY) + r.srcHeight > srcBufferHeight) {
    return 0;
  }
  JNIEnv* env = KrHostEnv();
  if (env == nullptr || gImgUtilObject == nullptr) return 0;

  // Sized for the clipped source, so the host scales only pixels that will be seen. A failed call
  // leaves a null bitmap, which lock then refuses.
  HostBitmap source(env, callBitmapMethod(env, kCreateBitmap, jint(r.srcWidth), jint(r.srcHeight)));
  int64_t sourceStep = 0;
  uint16_t* sourcePixels = source.lock(r.srcWidth, r.srcHeight, &sourceStep);
  if (sourcePixels == nullptr) return 0;
  KrCopyPixelRows(sourcePixels, sourceStep, src + int64_t(r.srcY) * srcRowLength + r.srcX,
                  srcRowLength, r.srcWidth, r.srcHeight);
  // The pixels are given back before the host is asked to read them in ScaleBitmap.
  source.unlock();

  HostBitmap scaled(env, callBitmapMethod(env, kScaleBitmap, source.get(), jint(r.regionWidth),
                                          jint(r.regionHeight)));
  // A host may answer with the same bitmap when no scaling is needed; it must
  // not be recycled before its pixels are read.
  if (scaled.get() != nullptr && env->IsSameObject(scaled.get(), source.get())) {
    // Both references name one bitmap; scaled alone now owns it and recycles it after the copy.
    source.drop();
  } else {
    source.release();
  }
  int64_t scaledStep = 0;
  uint16_t* scaledPixels = scaled.lock(r.regionWidth, r.regionHeight, &scaledStep);
  if (scaledPixels == nullptr) return 0;
  // The first write to dest, after the last step that can fail. Clipping has already put the
  // region inside it, so the rows need no further bounds check.
  KrCopyPixelRows(dest + int64_t(r.regionY) * destRowWidth + r.regionX, destRowWidth, scaledPixels,
                  scaledStep, r.regionWidth, r.regionHeight);
  scaled.unlock();
  return 1;
}

// ---- Traces ----------------------------------------------------------------

void ui_debug(const char* format, ...) {}

void event_debug(const char* format, ...) {}

// Keeps the pointers without copying the text, so the strings must live until the destructor has
// used them, as literals do.
EventDebug::EventDebug(const char* tag, const char* file, int line, const char* function)
    : m_szTag(tag), m_szFile(file), m_nLine(line), m_szFunction(function) {
  event_debug("%s(%d) : %s - [ %s ]  Start\n", m_szFile, m_nLine, m_szFunction, m_szTag);
}

EventDebug::~EventDebug() {
  event_debug("%s(%d) : %s - [ %s ] End\n", m_szFile, m_nLine, m_szFunction, m_szTag);
}
