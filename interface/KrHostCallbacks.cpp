/*
 * Turns plain engine calls into calls on the Java host and turns the answers back into C buffers
 * and integers. The services that talk Java fetch the calling thread's environment with KrHostEnv,
 * then go either through the callback object and method table in gJNIHandle or through the sheet
 * hooks near the end, which accept their arguments and answer nothing. Java references made or
 * received on the way are local and are released before control returns to the engine. The lower
 * layers reach many of these services through the two function tables that
 * KrInstallHostCallbackHooks registers, so it must run before they call.
 */
#include "interface/KrHostCallbacks.h"

#include <algorithm>
#include <cstring>

#include "common/services/KrHostHooks.h"
#include "interface/KrHostBinding.h"
#include "interface/KrJniCheck_p.h"
#include "interface/implementNative.h"
#include "interface/nativeImgUtil.h"
#include "viewer/host/KrHostCallPosters.h"

namespace {

// A Java string of UTF-8 text; null for null text or when the VM refuses.
jstring newString(JNIEnv* env, const char* text) {
  if (text == nullptr) return nullptr;
  jstring result = env->NewStringUTF(text);
  // The exception is cleared here because most JNI calls are not allowed while one is pending, and
  // callers go straight on to use the environment.
  if (KrJniClearException(env)) return nullptr;
  return result;
}

void deleteLocal(JNIEnv* env, jobject ref) {
  if (ref != nullptr) env->DeleteLocalRef(ref);
}

// Method `entry` of the host's callback table, with the object to call it on;
// false when the host registered no such method.
bool hostMethod(int entry, jobject* object, jmethodID* method) {
  KrHostBinding* binding = gJNIHandle;
  // On these early failures object and method stay unset, so callers may read them only after a
  // true result. The table carries no length, so entry must be an index the host's table really
  // has.
  if (binding == nullptr || binding->m_callbackObject == nullptr ||
      binding->m_pCallbackMethods == nullptr) {
    return false;
  }
  *object = binding->m_callbackObject;
  *method = binding->m_pCallbackMethods[entry];
  return *method != nullptr;
}

// Copies a string a sheet hook gave into the engine's text buffer.
int32_t copySheetText(JNIEnv* env, char* buffer, jstring text) {
  // Takes over the local reference: the caller must not use text after this call. With null text
  // the buffer is left untouched, not even terminated.
  if (text == nullptr) return 0;
  int32_t copied = CopyJstring2Utf8(env, buffer, text, kKrSheetTextCapacity);
  env->DeleteLocalRef(text);
  return copied;
}

// Reads `count` ints of an array a sheet hook gave; false when there is none
// or it is too short.
bool readInts(JNIEnv* env, jintArray array, jint* values, jsize count) {
  if (array == nullptr) return false;
  // A longer array is accepted and only its first count values are read. A shorter one is never
  // read: GetIntArrayRegion would raise an exception for a range past the end.
  bool ok = env->GetArrayLength(array) >= count;
  if (ok) env->GetIntArrayRegion(array, 0, count, values);
  ok = !KrJniClearException(env) && ok;
  env->DeleteLocalRef(array);
  return ok;
}

// BGetSystemFont hands out pointers into this table, so callers must not free them and must copy a
// path they want to keep past the next call.
char gSystemFonts[kKrSystemFontSlots][kKrSystemFontSlotBytes];

}  // namespace

// ---- Notifications ---------------------------------------------------------

int32_t OnCoreNotify(int32_t kind, int32_t value, int32_t value2) {
  KrHostEnv();
  return 0;
}

int32_t OnCoreNotify2(int32_t kind, int32_t value, int32_t value2) {
  KrHostEnv();
  return 0;
}

void OnSpellCheck(jstring text, int32_t length, int32_t value, int32_t value2) { KrHostEnv(); }

int32_t BCoreNotify(int32_t kind, int32_t value, int32_t value2) {
  return OnCoreNotify(kind, value, value2);
}

int32_t BCoreNotify2(int32_t kind, int32_t value, int32_t value2) {
  return OnCoreNotify2(kind, value, value2);
}

int32_t BSpellCheck(const uint16_t* text, int32_t length, int32_t value, int32_t value2) {
  JNIEnv* env = KrHostEnv();
  if (env == nullptr || text == nullptr || length < 0) return 0;
  // The length counts UTF-16 units and text needs no terminator. The string is released right
  // after OnSpellCheck, so a receiver that wants to keep it needs its own global reference.
  jstring string = env->NewString(reinterpret_cast<const jchar*>(text), length);
  if (KrJniClearException(env) || string == nullptr) return 0;
  OnSpellCheck(string, length, value, value2);
  env->DeleteLocalRef(string);
  return 0;
}

int32_t BSendSheetResultToUI(int32_t value, int32_t value2) {
  KrHostBinding* binding = gJNIHandle;
  if (binding == nullptr || binding->m_pfnSheetResult == nullptr) return 0;
  return binding->m_pfnSheetResult(value, value2);
}

void BSetPermission(const char* text, int32_t value, int32_t value2) {
  JNIEnv* env = KrHostEnv();
  if (env == nullptr) return;
  deleteLocal(env, newString(env, text));
}

// ---- Resource strings and system fonts --------------------------------------

jstring BNativeOnGetResStringID(JNIEnv* env, int32_t id) {
  jobject object;
  jmethodID method;
  // The order matters: hostMethod fills object and method only when it succeeds, and the short
  // circuit keeps them from being read otherwise.
  if (env == nullptr || !hostMethod(kKrHostMethodResString, &object, &method)) return nullptr;
  jobject result = env->CallObjectMethod(object, method, jint(id));
  if (KrJniClearException(env)) {
    deleteLocal(env, result);
    return nullptr;
  }
  // The cast is unchecked and relies on entry 53 being a method that returns a String. The caller
  // receives a local reference and must delete it.
  return static_cast<jstring>(result);
}

jobjectArray BNativeGetSystemFontPathArray(JNIEnv* env) {
  jobject object;
  jmethodID method;
  if (env == nullptr || !hostMethod(kKrHostMethodSystemFontPaths, &object, &method)) {
    return nullptr;
  }
  jobject result = env->CallObjectMethod(object, method);
  if (KrJniClearException(env)) {
    deleteLocal(env, result);
    return nullptr;
  }
  return static_cast<jobjectArray>(result);
}

int32_t BGetResString(int32_t id, uint16_t* buffer, int32_t capacity) {
  JNIEnv* env = KrHostEnv();
  if (env == nullptr || buffer == nullptr || capacity <= 0) return 0;
  jstring text = BNativeOnGetResStringID(env, id);
  if (text == nullptr) return 0;
  // With capacity 8, a 10-unit string gives 7 units and a 5-unit string gives 5. Capacity 1 gives
  // 0 and skips the fetch below. The cut counts UTF-16 units, so it can split a surrogate pair.
  int32_t count = std::min<int32_t>(env->GetStringLength(text), capacity - 1);
  if (count > 0) {
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (chars == nullptr) {
      KrJniClearException(env);
      count = 0;
    } else {
      std::memcpy(buffer, chars, size_t(count) * sizeof(uint16_t));
      env->ReleaseStringChars(text, chars);
    }
  }
  env->DeleteLocalRef(text);
  return std::max<int32_t>(count, 0);
}

void BGetSystemFont(int32_t* count, int32_t* flags, void** pointers, int32_t* sizes) {
  if (count == nullptr) return;
  *count = 0;
  // Clearing comes before the environment check, so even a call that then finds no host turns the
  // paths handed out earlier into empty strings.
  std::memset(gSystemFonts, 0, sizeof gSystemFonts);
  JNIEnv* env = KrHostEnv();
  if (env == nullptr || flags == nullptr || pointers == nullptr || sizes == nullptr) return;
  jobjectArray paths = BNativeGetSystemFontPathArray(env);
  if (paths == nullptr) return;
  int32_t n = std::min<int32_t>(env->GetArrayLength(paths), kKrSystemFontSlots);
  for (int32_t i = 0; i < n; ++i) {
    jobject path = env->GetObjectArrayElement(paths, i);
    // A failed element is treated like a null one and still takes its slot, so index i means the
    // same entry in flags, pointers, sizes and the host's array.
    if (KrJniClearException(env)) path = nullptr;
    flags[i] = 0;
    // A null element leaves an empty path: the font engine fails to open it.
    CopyJstring2Utf8(env, gSystemFonts[i], static_cast<jstring>(path), kKrSystemFontSlotBytes);
    sizes[i] = 0;
    pointers[i] = gSystemFonts[i];
    // Releasing each path inside the loop keeps local references from piling up over as many as
    // kKrSystemFontSlots passes.
    deleteLocal(env, path);
  }
  env->DeleteLocalRef(paths);
  *count = n;
}

// ---- Spreadsheet fields ----------------------------------------------------

void BOnSetNameBoxText(const char* text) {
  JNIEnv* env = KrHostEnv();
  if (env == nullptr) return;
  jstring string = newString(env, text);
  // The hook is called even when string is null, which happens for null text or a failed
  // conversion.
  BNativeOnSetNameBoxText(env, string);
  deleteLocal(env, string);
}

int32_t BOnGetFormulaFieldText(char* buffer) {
  JNIEnv* env = KrHostEnv();
  if (env == nullptr || buffer == nullptr) return 0;
  return copySheetText(env, buffer, BNativeOnGetFormulaFieldText(env));
}

void BOnSetFormulaFieldText(const char* text, int32_t value) {
  JNIEnv* env = KrHostEnv();
  if (env == nullptr) return;
  jstring string = newString(env, text);
  BNativeOnSetFormulaFieldText(env, string, value);
  deleteLocal(env, string);
}

void BOnGetFormulaFieldSelection(int32_t* start, int32_t* end) {
  JNIEnv* env = KrHostEnv();
  if (env == nullptr) return;
  jint values[2];
  // On failure start and end keep the caller's values, unlike the scroll getter below, which
  // writes zeros.
  if (!readInts(env, BNativeOnGetFormulaFieldSelection(env), values, 2)) return;
  if (start != nullptr) *start = values[0];
  if (end != nullptr) *end = values[1];
}

void BOnSetFormulaFieldSelection(int32_t start, int32_t end) {
  JNIEnv* env = KrHostEnv();
  if (env != nullptr) BNativeOnSetFormulaFieldSelection(env, start, end);
}

void BOnSetFormulaSelectionEnabled(int32_t enabled) {
  JNIEnv* env = KrHostEnv();
  if (env != nullptr) BNativeOnSetFormulaSelectionEnabled(env, enabled);
}

void BOnGetSheetScrollIInfo(int32_t* value1, int32_t* value2, int32_t* value3, int32_t* value4) {
  jint values[4] = {0, 0, 0, 0};
  JNIEnv* env = KrHostEnv();
  // Zeros are restored after a failed read, so the non-null outputs are always written: with the
  // host's four values, or with four zeros.
  if (env != nullptr && !readInts(env, BNativeOnGetSheetScrollIInfo(env), values, 4)) {
    std::fill(values, values + 4, 0);
  }
  if (value1 != nullptr) *value1 = values[0];
  if (value2 != nullptr) *value2 = values[1];
  if (value3 != nullptr) *value3 = values[2];
  if (value4 != nullptr) *value4 = values[3];
}

void BOnSetSheetScrollIInfo(int32_t value1, int32_t value2, int32_t value3, int32_t value4) {
  JNIEnv* env = KrHostEnv();
  if (env != nullptr) BNativeOnSetSheetScrollIInfo(env, value1, value2, value3, value4);
}

void BOnSetDataRange(const int32_t* range) {
  JNIEnv* env = KrHostEnv();
  if (env == nullptr || range == nullptr) return;
  BNativeOnSetDataRange(env, range[0], range[1], range[2], range[3]);
}

// The end of a data range needs nothing from the host: no call.
void BOnEndDataRange(void) {}

// The buffer must hold kKrSheetTextCapacity bytes however short the expected text is, because
// copySheetText always passes that limit.
int32_t BOnGetSystemTime(char* buffer, int32_t value, int32_t value2) {
  JNIEnv* env = KrHostEnv();
  if (env == nullptr || buffer == nullptr) return 0;
  return copySheetText(env, buffer, BNativeOnGetSystemTime(env, value, value2));
}

int32_t BOnGetSystemLongDate(char* buffer, int32_t value, int32_t value2, int32_t value3) {
  JNIEnv* env = KrHostEnv();
  if (env == nullptr || buffer == nullptr) return 0;
  return copySheetText(env, buffer, BNativeOnGetSystemDate(env, value, value2, value3));
}

// Nothing is stored through state, so the caller's value there stands.
void BOnSheetAutoFilterStartStateCallBack(int32_t mappedState, int32_t* state, int32_t rawState) {
  KrHostEnv();
}

// ---- Sheet hooks: the host side answers nothing ------------------------------

void BNativeOnSetNameBoxText(JNIEnv* env, jstring text) {}
// Null here makes BOnGetFormulaFieldText answer 0. A real string must be a fresh local reference,
// since copySheetText deletes it.
jstring BNativeOnGetFormulaFieldText(JNIEnv* env) { return nullptr; }
void BNativeOnSetFormulaFieldText(JNIEnv* env, jstring text, int32_t value) {}
jintArray BNativeOnGetFormulaFieldSelection(JNIEnv* env) { return nullptr; }
void BNativeOnSetFormulaFieldSelection(JNIEnv* env, int32_t start, int32_t end) {}
void BNativeOnSetFormulaSelectionEnabled(JNIEnv* env, int32_t enabled) {}
// Null makes BOnGetSheetScrollIInfo report four zeros; an implementation must supply at least four
// ints.
jintArray BNativeOnGetSheetScrollIInfo(JNIEnv* env) { return nullptr; }
void BNativeOnSetSheetScrollIInfo(JNIEnv* env, int32_t value1, int32_t value2, int32_t value3,
                                  int32_t value4) {}
void BNativeOnSetDataRange(JNIEnv* env, int32_t value1, int32_t value2, int32_t value3,
                           int32_t value4) {}
jstring BNativeOnGetSystemTime(JNIEnv* env, int32_t value, int32_t value2) { return nullptr; }
jstring BNativeOnGetSystemDate(JNIEnv* env, int32_t value, int32_t value2, int32_t value3) {
  return nullptr;
}

// ---- Hooks of the lower layers ----------------------------------------------

void KrInstallHostCallbackHooks() {
  // Both tables are static because the setters receive their addresses, which must stay valid
  // after this function returns.
  static const KrHostHooks kServices = {BAttachCurrentThread, BDetachCurrentThread, BGetSystemFont};
  KrSetHostHooks(&kServices);
  // Entries are matched to members by position. Neighbours such as BCoreNotify and BCoreNotify2
  // share a signature, so swapping them would compile and silently misroute calls.
  static const KrHostCallbackHooks kCallbacks = {
      BCoreNotify,          BCoreNotify2,
      BSetPermission,       BSendSheetResultToUI,
      BOnSetFormulaSelectionEnabled,
      BOnSetDataRange,      BOnEndDataRange,
      BOnGetFormulaFieldSelection,
      BOnSetFormulaFieldSelection,
      BOnSetFormulaFieldText,
      BOnGetFormulaFieldText,
      BOnSetNameBoxText,    BGetResString,
      BOnGetSystemTime,     BOnGetSystemLongDate};
  KrSetHostCallbackHooks(&kCallbacks);
}
