// The test host's native layer, loaded by the JVM with System.loadLibrary. It
// plays the part of the host's JNI code: it builds the binding records, hands
// them to SetJNIEnv, and binds each NativeBridge method (RegisterNatives) to a
// wrapper that calls one of the engine's exported functions.
#include <jni.h>
#include <pthread.h>

#include <cstring>
#include <vector>

#include "interface/BSettingsJni.h"
#include "interface/KrHostBinding.h"
#include "interface/KrHostCallbacks.h"
#include "interface/implementNative.h"
#include "interface/nativeImgUtil.h"
#include "platform/BCodePage.h"
#include "platform/BSettings.h"

namespace {

// Kept because a JNIEnv belongs to one thread while the JavaVM serves them all. JNI_OnLoad fills
// it before it binds the native methods, so each of them can count on it.
JavaVM* gVm = nullptr;
// FindClass on a thread that native code attached searches the system class loader, which may not
// know the application's classes. The class is therefore looked up once in JNI_OnLoad and kept
// here for engineThread.
jclass gCallbackClass = nullptr;  // global reference, for the native thread

// Two sets of host functions; set 2 stands for a host whose environment
// function finds none.
int32_t eventProcess1(void*, intptr_t, void*) { return 1; }
int32_t eventProcess2(void*, intptr_t, void*) { return 2; }
int32_t previewProcess1(void*, intptr_t, void*) { return 1; }
int32_t previewProcess2(void*, intptr_t, void*) { return 2; }
// GetEnv does not attach the caller, so on a detached thread this gives null instead of an
// environment.
JNIEnv* hostEnv1() {
  JNIEnv* env = nullptr;
  return gVm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK ? env : nullptr;
}
JNIEnv* hostEnv2() { return nullptr; }
// Folds both arguments into one number so that their order shows: 3 and 7 give 307, swapped they
// would give 703.
int32_t sheetResult(int32_t value, int32_t value2) { return value * 100 + value2; }

// Static storage keeps both records and their tables at fixed addresses while the library is
// loaded. bindingState relies on this when it compares gJNIHandle with them, and gMethodTables[i]
// belongs to gRecords[i].
KrHostBinding gRecords[2];
jmethodID gMethodTables[2][64];

// Java numbers the records from 1. Any other number gives null, which setJNIEnv passes on as a
// null record and installHost treats as nothing to do.
KrHostBinding* record(int which) {
  return which == 1 ? &gRecords[0] : which == 2 ? &gRecords[1] : nullptr;
}

// Function set and record are chosen separately, so a test can pair either set with either record.
// Any fnSet other than 1 selects set 2.
jint setJNIEnv(JNIEnv*, jclass, jint fnSet, jint which) {
  if (fnSet == 1) return SetJNIEnv(eventProcess1, previewProcess1, hostEnv1, record(which));
  return SetJNIEnv(eventProcess2, previewProcess2, hostEnv2, record(which));
}

// Turns the four binding globals into numbers Java can compare, with 0 for a pointer that is
// neither of the known two. With the first set of functions and the second record bound, the
// answer is 1, 1, 1, 2.
jintArray bindingState(JNIEnv* env, jclass) {
  jint state[4] = {
      BEventProcess == eventProcess1   ? 1
      : BEventProcess == eventProcess2 ? 2
                                       : 0,
      BPreviewEventProcess == previewProcess1   ? 1
      : BPreviewEventProcess == previewProcess2 ? 2
                                                : 0,
      getJNIEnv == hostEnv1   ? 1
      : getJNIEnv == hostEnv2 ? 2
                              : 0,
      gJNIHandle == &gRecords[0]   ? 1
      : gJNIHandle == &gRecords[1] ? 2
                                   : 0,
  };
  jintArray result = env->NewIntArray(4);
  if (result != nullptr) env->SetIntArrayRegion(result, 0, 4, state);
  return result;
}

// Rebuilds a record from nothing. With a null callback the record still gets its VM, its result
// function and an empty method table, but no callback object.
void installHost(JNIEnv* env, jclass, jint which, jobject callback) {
  KrHostBinding* binding = record(which);
  if (binding == nullptr) return;
  jmethodID* table = gMethodTables[which - 1];
  // Must come before the memset, which wipes the only copy of the global reference needed to
  // release the old callback.
  if (binding->m_callbackObject != nullptr) env->DeleteGlobalRef(binding->m_callbackObject);
  // This also clears the conversion fields that conversionWordsSet reads, so for this record
  // registerConversion has to run after installHost.
  std::memset(binding, 0, sizeof *binding);
  // The size is taken from the array because table is a pointer, and sizeof table would cover only
  // the pointer itself.
  std::memset(table, 0, sizeof gMethodTables[0]);
  binding->m_pJavaVM = gVm;
  binding->m_pfnSheetResult = sheetResult;
  binding->m_pCallbackMethods = table;
  if (callback == nullptr) return;
  // The callback argument is a local reference that ends with this native call, while the record
  // is used by later calls and needs a global one.
  binding->m_callbackObject = env->NewGlobalRef(callback);
  jclass cls = env->GetObjectClass(callback);
  table[kKrHostMethodSystemFontPaths] =
      env->GetMethodID(cls, "GetSystemFontPathArray", "()[Ljava/lang/String;");
  // A failed lookup leaves a Java exception pending, and GetMethodID may not be called in that
  // state. Returning here lets the exception surface in the Java caller; the local class reference
  // goes when the native method returns.
  if (env->ExceptionCheck()) return;
  table[kKrHostMethodResString] = env->GetMethodID(cls, "GetResString", "(I)Ljava/lang/String;");
  env->DeleteLocalRef(cls);
}

// The casts carry the 32 bits across unchanged, so a colour with its top bit set is a negative
// jint in Java and a large unsigned value here.
jint changeBGR(JNIEnv*, jclass, jint colour) { return jint(changeBGRColor(uint32_t(colour))); }
jint changeRGB(JNIEnv*, jclass, jint colour) { return jint(changeRGBColor(uint32_t(colour))); }
void setOrient(JNIEnv*, jclass, jint value) { setOrientation(value); }
jint getOrient(JNIEnv*, jclass) { return getOrientation(); }

// Takes the name in JNI form, with slashes between packages. Null means that a Java exception is
// pending, so callers return at once without further JNI calls.
jclass findClass(JNIEnv* env, jstring name) {
  const char* chars = env->GetStringUTFChars(name, nullptr);
  if (chars == nullptr) return nullptr;
  jclass cls = env->FindClass(chars);
  env->ReleaseStringUTFChars(name, chars);
  return cls;
}

// Element 0 of the result is the answer of GetRangeID, and elements 1 to 8 are the range as native
// memory holds it. The copy into out depends on KeloRange being exactly eight jints in size.
jintArray rangeToNative(JNIEnv* env, jclass, jobject range, jstring className) {
  jclass cls = findClass(env, className);
  if (cls == nullptr) return nullptr;
  jfieldID ids[8];
  jint out[9];
  out[0] = GetRangeID(env, cls, ids);
  KeloRange value;
  std::memset(&value, 0xFF, sizeof value);  // -1 wherever nothing is copied
  SetRangeField2Native(env, range, ids, &value);
  std::memcpy(out + 1, &value, sizeof value);
  jintArray result = env->NewIntArray(9);
  if (result != nullptr) env->SetIntArrayRegion(result, 0, 9, out);
  return result;
}

// The eight values are written in one run starting at nRow1, so the fields of KeloRange must
// follow each other without gaps, in the order the Java array uses. A result of 0 can also mean
// that the class or the values could not be read, in which case an exception is pending.
jint rangeToJava(JNIEnv* env, jclass, jobject range, jstring className, jintArray values) {
  jclass cls = findClass(env, className);
  if (cls == nullptr) return 0;
  jfieldID ids[8];
  jint found = GetRangeID(env, cls, ids);
  KeloRange value;
  env->GetIntArrayRegion(values, 0, 8, &value.nRow1);
  // An array shorter than eight elements raises an exception and leaves value unfilled, so nothing
  // may be copied into the Java object.
  if (env->ExceptionCheck()) return 0;
  SetRangeField2Java(env, range, ids, &value);
  return found;
}

// The dollar sign is how JNI names a nested class. The result is a local reference, looked up
// afresh by each call.
jclass bookClipClass(JNIEnv* env) {
  return env->FindClass("com/corvane/office/qvengine/QV$BOOKCLIP");
}

// The record starts from the caller's bytes, not from zeros, so any byte the field copy leaves
// alone comes back as it was given. The initial array must hold at least sizeof(keloBookClip)
// bytes.
jbyteArray bookClipToNative(JNIEnv* env, jclass, jobject clip, jbyteArray initial) {
  keloBookClip record;
  env->GetByteArrayRegion(initial, 0, sizeof record, reinterpret_cast<jbyte*>(&record));
  jclass cls = bookClipClass(env);
  if (env->ExceptionCheck() || cls == nullptr) return nullptr;
  if (!SetBookClipField2Native(env, cls, clip, &record)) return nullptr;
  jbyteArray result = env->NewByteArray(sizeof record);
  if (result != nullptr) {
    env->SetByteArrayRegion(result, 0, sizeof record, reinterpret_cast<jbyte*>(&record));
  }
  return result;
}

// Reads the record as raw bytes, so the Java array has to follow the native layout, padding and
// byte order included. A missing class gives 0 before the clip is touched.
jint bookClipToJava(JNIEnv* env, jclass, jobject clip, jbyteArray bytes) {
  keloBookClip record;
  env->GetByteArrayRegion(bytes, 0, sizeof record, reinterpret_cast<jbyte*>(&record));
  jclass cls = bookClipClass(env);
  if (env->ExceptionCheck() || cls == nullptr) return 0;
  return SetBookClipField2Java(env, cls, clip, &record);
}

// The capacity passed on may be smaller than the array, which lets a test see where writing stops.
// With 16 bytes and a capacity of 8, bytes 8 to 15 return to Java too, so a change there is
// visible. A capacity above the array size is refused with -1 and the array stays as it was.
jint copyJstring(JNIEnv* env, jclass, jstring text, jint capacity, jbyteArray dest) {
  jsize size = env->GetArrayLength(dest);
  std::vector<char> buffer(static_cast<size_t>(size));
  env->GetByteArrayRegion(dest, 0, size, reinterpret_cast<jbyte*>(buffer.data()));
  if (capacity > size) return -1;  // the test's own mistake
  jint n = CopyJstring2Utf8(env, buffer.data(), text, capacity);
  env->SetByteArrayRegion(dest, 0, size, reinterpret_cast<jbyte*>(buffer.data()));
  return n;
}

jobjectArray makeStringArray(JNIEnv* env, jclass) {
  // The second literal is split because a hex escape takes in every hex digit that follows, and
  // the "e" of "eta" would count as one. The null entry sits in the middle and the count is passed
  // as 4, so it is an element to convert and not an end mark.
  const char* strings[] = {"alpha",
                           "\xCE\xB2"
                           "eta",
                           nullptr, "\xE6\x97\xA5\xE6\x9C\xAC"};
  return MakeStringArray(env, strings, 4);
}

// Element 0 is the returned value and the buffer follows from element 1, so a capacity of 4 gives
// five numbers. The buffer starts as 0xFFFF, and units that were not written show up in Java as
// 65535.
jintArray getResString(JNIEnv* env, jclass, jint id, jint capacity) {
  std::vector<uint16_t> units(size_t(capacity), 0xFFFF);
  jint out0 = BGetResString(id, units.data(), capacity);
  std::vector<jint> out(size_t(capacity) + 1);
  out[0] = out0;
  for (jint i = 0; i < capacity; ++i) out[size_t(i) + 1] = units[size_t(i)];
  jintArray result = env->NewIntArray(capacity + 1);
  if (result != nullptr) env->SetIntArrayRegion(result, 0, capacity + 1, out.data());
  return result;
}

// The count starts at -1 and the flags and sizes at a non-zero pattern, so output that was never
// written is told apart from a real zero. Null is returned for a count outside 0 to 100 or for any
// listed font whose flag or size is not 0.
jobjectArray getSystemFonts(JNIEnv* env, jclass) {
  int32_t count = -1;
  int32_t flags[256], sizes[256];
  void* pointers[256];
  std::memset(flags, 0x7F, sizeof flags);
  std::memset(sizes, 0x7F, sizeof sizes);
  BGetSystemFont(&count, flags, pointers, sizes);
  if (count < 0 || count > 100) return nullptr;
  for (int32_t i = 0; i < count; ++i) {
    if (flags[i] != 0 || sizes[i] != 0) return nullptr;
  }
  jclass stringClass = env->FindClass("java/lang/String");
  jobjectArray result = env->NewObjectArray(count, stringClass, nullptr);
  for (int32_t i = 0; result != nullptr && i < count; ++i) {
    jstring s = env->NewStringUTF(static_cast<const char*>(pointers[i]));
    env->SetObjectArrayElement(result, i, s);
    // Released on each turn because local references otherwise pile up until the native method
    // returns, and JNI guarantees room for only 16 unless more is requested.
    env->DeleteLocalRef(s);
  }
  return result;
}

// Returns 1 only if the three text services answer 0 and leave the first byte of the buffer alone,
// the selection keeps its 11 and 12, and the scroll values change from 9 to 0. The odd starting
// values make "left alone" and "set to zero" distinguishable.
jint sheetFieldsUntouched(JNIEnv*, jclass) {
  char text[kKrSheetTextCapacity];
  std::memset(text, 'q', sizeof text);
  int32_t start = 11, end = 12, s[4] = {9, 9, 9, 9};
  if (BOnGetFormulaFieldText(text) != 0 || BOnGetSystemTime(text, 1, 2) != 0 ||
      BOnGetSystemLongDate(text, 1, 2, 3) != 0 || text[0] != 'q') {
    return 0;
  }
  BOnGetFormulaFieldSelection(&start, &end);
  BOnGetSheetScrollIInfo(&s[0], &s[1], &s[2], &s[3]);
  return start == 11 && end == 12 && s[0] == 0 && s[1] == 0 && s[2] == 0 && s[3] == 0;
}

jint sheetResultTo(JNIEnv*, jclass, jint value, jint value2) {
  return BSendSheetResultToUI(value, value2);
}

// Every notification and "set" service once, with an environment present.
void notifyHost(JNIEnv*, jclass) {
  // Mixes ASCII letters with a unit beyond one byte. The 3 given to BSpellCheck counts UTF-16
  // units, and the array has no terminator.
  const uint16_t word[] = {'w', 0xC5B4, 'd'};
  BCoreNotify(1, 2, 3);
  BCoreNotify2(4, 5, 6);
  BSpellCheck(word, 3, 0, 0);
  BSetPermission("\xEB\xB3\xB4\xEA\xB8\xB0", 1, 2);
  BOnSetNameBoxText("A1");
  // 11 is the length of the formula text without its terminating zero.
  BOnSetFormulaFieldText("=SUM(A1:B2)", 11);
  BOnSetFormulaFieldSelection(1, 3);
  BOnSetFormulaSelectionEnabled(1);
  BOnSetSheetScrollIInfo(1, 2, 3, 4);
  const int32_t range[4] = {1, 2, 3, 4};
  BOnSetDataRange(range);
  BOnEndDataRange();
  int32_t state = 1;
  callback_AutoFilterCommand(nullptr, &state);
}

// ---- the second native thread ---------------------------------------------

void* engineThread(void* out) {
  // Each step that succeeds sets its own bit, so the sum tells which one failed: 1 detached at the
  // start, 2 attached, 4 environment available, 8 Java method answered 42, 16 string fetched, 32
  // detached, 64 detached again afterwards. A full pass is 127.
  int mask = 0;
  JNIEnv* env = nullptr;
  if (gVm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_EDETACHED) mask |= 1;
  if (BAttachCurrentThread() == 1) mask |= 2;
  if (gVm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) {
    mask |= 4;
    jmethodID method =
        env->GetStaticMethodID(gCallbackClass, "onNativeThread", "(Ljava/lang/String;)I");
    jstring tag = method ? env->NewStringUTF("engine") : nullptr;
    if (tag != nullptr && env->CallStaticIntMethod(gCallbackClass, method, tag) == 42 &&
        !env->ExceptionCheck()) {
      mask |= 8;
    }
    // No Java caller stands above this thread to receive an exception, and most JNI calls are not
    // allowed while one is pending, so it is cleared before the work goes on.
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (tag != nullptr) env->DeleteLocalRef(tag);
    uint16_t units[16];
    // The length is tested first, so the otherwise uninitialised units are read only once five of
    // them have been reported.
    if (BGetResString(77, units, 16) == 5 && units[0] == 'r' && units[4] == '7') mask |= 16;
  }
  // JNI requires an attached thread to detach before it ends. The GetEnv call after it checks the
  // VM's own view of the thread, not just the returned value.
  if (BDetachCurrentThread() == 1) mask |= 32;
  if (gVm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_EDETACHED) mask |= 64;
  *static_cast<int*>(out) = mask;
  return nullptr;
}

// The mask lives on this stack frame, which is sound because the join waits until the thread has
// stored its result. A result of 0 also covers a thread that could not be created.
jint attachFromNativeThread(JNIEnv*, jclass) {
  int mask = 0;
  pthread_t thread;
  if (pthread_create(&thread, nullptr, engineThread, &mask) != 0) return 0;
  pthread_join(thread, nullptr);
  return mask;
}

// ---- images ----------------------------------------------------------------

jint registerImgUtil(JNIEnv* env, jclass, jobject util) {
  return registerImgUtilCallBack(env, util);
}

// Both arrays must cover row length times height, so a destination of 10 by 4 needs at least 40
// elements; otherwise the answer is -1 and nothing is scaled. The destination is copied in before
// scaling and back in full, so Java can also check the pixels outside the target rectangle.
jint scaleThrough(JNIEnv* env, jclass, jshortArray dest, jint destRowWidth, jint destHeight,
                  jint rx, jint ry, jint rw, jint rh, jshortArray src, jint srcRowLength,
                  jint srcBufferHeight, jint sx, jint sy, jint sw, jint sh) {
  jsize destSize = env->GetArrayLength(dest), srcSize = env->GetArrayLength(src);
  if (destSize < destRowWidth * destHeight || srcSize < srcRowLength * srcBufferHeight) return -1;
  std::vector<uint16_t> destPixels(static_cast<size_t>(destSize));
  std::vector<uint16_t> srcPixels(static_cast<size_t>(srcSize));
  env->GetShortArrayRegion(dest, 0, destSize, reinterpret_cast<jshort*>(destPixels.data()));
  env->GetShortArrayRegion(src, 0, srcSize, reinterpret_cast<jshort*>(srcPixels.data()));
  jint result = AndroidScaler(destPixels.data(), destRowWidth, destHeight, rx, ry, rw, rh,
                              srcPixels.data(), srcRowLength, srcBufferHeight, sx, sy, sw, sh);
  env->SetShortArrayRegion(dest, 0, destSize, reinterpret_cast<jshort*>(destPixels.data()));
  return result;
}

// ---- text conversion ---------------------------------------------------------

jint registerConversion(JNIEnv* env, jclass, jobject converter) {
  return registerConversionCallBack(env, converter);
}

// Looks through gJNIHandle and not gRecords, so it reports on whichever record is bound at the
// moment. With none bound, or with no conversion table, the answer is false.
jboolean conversionWordsSet(JNIEnv* env, jclass, jobject converter) {
  KrHostBinding* binding = gJNIHandle;
  if (binding == nullptr || binding->m_pConversionMethods == nullptr) return JNI_FALSE;
  jclass cls = env->GetObjectClass(converter);
  // References to one object can differ in value, as a global and a local one do, so IsSameObject
  // is needed where == would not do.
  bool ok = env->IsSameObject(binding->m_conversionObject, converter) &&
            env->IsSameObject(binding->m_conversionClass, cls) &&
            binding->m_pConversionMethods[0].id != nullptr &&
            binding->m_pConversionMethods[1].id != nullptr &&
            std::strcmp(binding->m_pConversionMethods[0].name, "DecodeToUnicode") == 0;
  env->DeleteLocalRef(cls);
  return ok ? JNI_TRUE : JNI_FALSE;
}

// The extra element keeps both buffers non-empty for an empty input and leaves a zero after the
// source bytes.
jstring multiByteToWide(JNIEnv* env, jclass, jint codePage, jbyteArray bytes) {
  jsize length = env->GetArrayLength(bytes);
  std::vector<char> src(size_t(length) + 1);
  env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(src.data()));
  std::vector<uint16_t> dest(size_t(length) + 1);
  int32_t units =
      BMultiByteToWideChar(codePage, src.data(), length, dest.data(), int32_t(dest.size()));
  // The returned count is checked against the buffer before NewString reads that many units; a
  // negative or larger count gives null.
  if (units < 0 || size_t(units) > dest.size()) return nullptr;
  return env->NewString(reinterpret_cast<const jchar*>(dest.data()), units);
}

// Lengths are in UTF-16 units, so a surrogate pair counts as 2. The output has room for four bytes
// per unit and one more: three units get 13 bytes.
jbyteArray wideToMultiByte(JNIEnv* env, jclass, jint codePage, jstring text) {
  jsize length = env->GetStringLength(text);
  std::vector<uint16_t> src(size_t(length) + 1);
  env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(src.data()));
  std::vector<char> dest(size_t(length) * 4 + 1);
  int32_t bytes =
      BWideCharToMultiByte(codePage, src.data(), length, dest.data(), int32_t(dest.size()));
  if (bytes < 0 || size_t(bytes) > dest.size()) return nullptr;
  jbyteArray result = env->NewByteArray(bytes);
  if (result != nullptr) {
    env->SetByteArrayRegion(result, 0, bytes, reinterpret_cast<jbyte*>(dest.data()));
  }
  return result;
}

jstring codePageName(JNIEnv* env, jclass, jint codePage) {
  return env->NewStringUTF(getCodePage(codePage));
}

// ---- settings ----------------------------------------------------------------

jbyteArray bytesOf(JNIEnv* env, const char* text) {
  // The length is capped at the path capacity, so a buffer without a terminator is not read beyond
  // that. Raw bytes go back because NewStringUTF expects modified UTF-8 and would not show Java
  // the exact bytes stored.
  jsize length = jsize(strnlen(text, kBPathCapacity));
  jbyteArray result = env->NewByteArray(length);
  if (result != nullptr) {
    env->SetByteArrayRegion(result, 0, length, reinterpret_cast<const jbyte*>(text));
  }
  return result;
}

void setTempPath(JNIEnv* env, jclass, jstring path) { impNativeSetTempPath(env, path); }
jbyteArray tempPath(JNIEnv* env, jclass) { return bytesOf(env, BGetTempPath()); }
void setBookMarkPath(JNIEnv* env, jclass, jstring path) { impNativeSetBookMarkPath(env, path); }
jbyteArray bookmarkPath(JNIEnv* env, jclass) { return bytesOf(env, BGetBookmarkPath()); }
void setLocale(JNIEnv*, jclass, jint locale) { impNativeSetLocale(uint32_t(locale)); }

// The casts let string literals fill the name and signature where jni.h declares them as plain
// char pointers. Casting the function to void* also removes its type, so the compiler cannot check
// it against the signature.
#define KR_NATIVE(name, signature, function) \
  { const_cast<char*>(name), const_cast<char*>(signature), reinterpret_cast<void*>(function) }

const JNINativeMethod kMethods[] = {
    KR_NATIVE("setJNIEnv", "(II)I", setJNIEnv),
    KR_NATIVE("bindingState", "()[I", bindingState),
    KR_NATIVE("installHost", "(ILcom/corvane/office/qvengine/QVCallback;)V", installHost),
    KR_NATIVE("changeBGRColor", "(I)I", changeBGR),
    KR_NATIVE("changeRGBColor", "(I)I", changeRGB),
    KR_NATIVE("setOrientation", "(I)V", setOrient),
    KR_NATIVE("getOrientation", "()I", getOrient),
    KR_NATIVE("rangeToNative", "(Ljava/lang/Object;Ljava/lang/String;)[I", rangeToNative),
    KR_NATIVE("rangeToJava", "(Ljava/lang/Object;Ljava/lang/String;[I)I", rangeToJava),
    KR_NATIVE("bookClipToNative", "(Lcom/corvane/office/qvengine/QV$BOOKCLIP;[B)[B",
              bookClipToNative),
    KR_NATIVE("bookClipToJava", "(Lcom/corvane/office/qvengine/QV$BOOKCLIP;[B)I", bookClipToJava),
    KR_NATIVE("copyJstring2Utf8", "(Ljava/lang/String;I[B)I", copyJstring),
    KR_NATIVE("makeStringArray", "()[Ljava/lang/String;", makeStringArray),
    KR_NATIVE("getResString", "(II)[I", getResString),
    KR_NATIVE("getSystemFonts", "()[Ljava/lang/String;", getSystemFonts),
    KR_NATIVE("sheetFieldsUntouched", "()I", sheetFieldsUntouched),
    KR_NATIVE("sheetResult", "(II)I", sheetResultTo),
    KR_NATIVE("notifyHost", "()V", notifyHost),
    KR_NATIVE("attachFromNativeThread", "()I", attachFromNativeThread),
    KR_NATIVE("registerImgUtil", "(Ljava/lang/Object;)I", registerImgUtil),
    KR_NATIVE("scale", "([SIIIIII[SIIIIII)I", scaleThrough),
    KR_NATIVE("registerConversion", "(Ljava/lang/Object;)I", registerConversion),
    KR_NATIVE("conversionWordsSet", "(Ljava/lang/Object;)Z", conversionWordsSet),
    KR_NATIVE("multiByteToWide", "(I[B)Ljava/lang/String;", multiByteToWide),
    KR_NATIVE("wideToMultiByte", "(ILjava/lang/String;)[B", wideToMultiByte),
    KR_NATIVE("codePage", "(I)Ljava/lang/String;", codePageName),
    KR_NATIVE("setTempPath", "(Ljava/lang/String;)V", setTempPath),
    KR_NATIVE("tempPath", "()[B", tempPath),
    KR_NATIVE("setBookMarkPath", "(Ljava/lang/String;)V", setBookMarkPath),
    KR_NATIVE("bookmarkPath", "()[B", bookmarkPath),
    KR_NATIVE("setLocale", "(I)V", setLocale),
};

}  // namespace

// Runs while System.loadLibrary is loading the library, when FindClass uses the class loader of
// the class that asked for it and so can find the application's classes. Returning JNI_ERR makes
// the load itself fail, so Java never runs with methods half bound.
JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
  gVm = vm;
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
  jclass bridge = env->FindClass("com/corvane/office/qvengine/NativeBridge");
  // The second lookup is skipped if the first failed, since FindClass must not be called with an
  // exception pending. One null check then covers both classes.
  jclass callback = bridge ? env->FindClass("com/corvane/office/qvengine/QVCallback") : nullptr;
  if (callback == nullptr) return JNI_ERR;
  gCallbackClass = static_cast<jclass>(env->NewGlobalRef(callback));
  if (env->RegisterNatives(bridge, kMethods, sizeof kMethods / sizeof kMethods[0]) != 0) {
    return JNI_ERR;
  }
  return JNI_VERSION_1_6;
}
