// Services through which the engine asks the Java host for something or tells
// it something: core notifications, spell checking, sheet results, resource
// strings, system fonts, the document permission and the spreadsheet's
// formula bar, name box, selection, scroll and data-range fields.
//
// Each obtains the JNI environment of the calling thread from the host
// (getJNIEnv) and answers its empty result when there is none, when the host
// gave no binding record, or when the host's answer is missing.
#pragma once

#include <jni.h>

#include <cstdint>

#include "common/geometry/KrExport.h"
#include "common/services/KrHostHooks.h"

KR_BEGIN_C

KR_EXPORT_ATTR int32_t BCoreNotify(int32_t kind, int32_t value, int32_t value2);
KR_EXPORT_ATTR int32_t BCoreNotify2(int32_t kind, int32_t value, int32_t value2);
KR_EXPORT_ATTR int32_t BSpellCheck(const uint16_t* text, int32_t length, int32_t value,
                                   int32_t value2);
// The host's sheet-result function (binding word 9) with both values; 0 when
// there is none.
KR_EXPORT_ATTR int32_t BSendSheetResultToUI(int32_t value, int32_t value2);
KR_EXPORT_ATTR void BSetPermission(const char* text, int32_t value, int32_t value2);

// Copies at most capacity - 1 units of the host's resource string `id` into
// buffer, without a terminator; answers the units copied (0 when none).
KR_EXPORT_ATTR int32_t BGetResString(int32_t id, uint16_t* buffer, int32_t capacity);
// The host's system font files: *count (at most 100) paths, each a UTF-8 slot
// of a shared table overwritten by the next call; flags[i] and sizes[i] are 0
// (a path, not a font in memory).
KR_EXPORT_ATTR void BGetSystemFont(int32_t* count, int32_t* flags, void** pointers, int32_t* sizes);

// Spreadsheet user-interface fields. Texts go out as UTF-8; texts that come
// back are copied into a buffer of 3,070 bytes (at most 3,069 and a
// terminator) and the bytes copied are answered.
KR_EXPORT_ATTR void BOnSetNameBoxText(const char* text);
KR_EXPORT_ATTR int32_t BOnGetFormulaFieldText(char* buffer);
KR_EXPORT_ATTR void BOnSetFormulaFieldText(const char* text, int32_t value);
KR_EXPORT_ATTR void BOnGetFormulaFieldSelection(int32_t* start, int32_t* end);
KR_EXPORT_ATTR void BOnSetFormulaFieldSelection(int32_t start, int32_t end);
KR_EXPORT_ATTR void BOnSetFormulaSelectionEnabled(int32_t enabled);
KR_EXPORT_ATTR void BOnGetSheetScrollIInfo(int32_t* value1, int32_t* value2, int32_t* value3,
                                           int32_t* value4);
KR_EXPORT_ATTR void BOnSetSheetScrollIInfo(int32_t value1, int32_t value2, int32_t value3,
                                           int32_t value4);
KR_EXPORT_ATTR void BOnSetDataRange(const int32_t* range);  // four values
KR_EXPORT_ATTR void BOnEndDataRange(void);
KR_EXPORT_ATTR int32_t BOnGetSystemTime(char* buffer, int32_t value, int32_t value2);
KR_EXPORT_ATTR int32_t BOnGetSystemLongDate(char* buffer, int32_t value, int32_t value2,
                                            int32_t value3);
KR_EXPORT_ATTR void BOnSheetAutoFilterStartStateCallBack(int32_t mappedState, int32_t* state,
                                                         int32_t rawState);

// The calls into the host behind the services: the callback object's methods
// (binding word 8, entries 2 and 53) and the sheet hooks. The hooks are where a
// host would receive the sheet fields; here they take nothing and give null.
KR_EXPORT_ATTR jstring BNativeOnGetResStringID(JNIEnv* env, int32_t id);
KR_EXPORT_ATTR jobjectArray BNativeGetSystemFontPathArray(JNIEnv* env);
KR_EXPORT_ATTR void BNativeOnSetNameBoxText(JNIEnv* env, jstring text);
KR_EXPORT_ATTR jstring BNativeOnGetFormulaFieldText(JNIEnv* env);
KR_EXPORT_ATTR void BNativeOnSetFormulaFieldText(JNIEnv* env, jstring text, int32_t value);
KR_EXPORT_ATTR jintArray BNativeOnGetFormulaFieldSelection(JNIEnv* env);
KR_EXPORT_ATTR void BNativeOnSetFormulaFieldSelection(JNIEnv* env, int32_t start, int32_t end);
KR_EXPORT_ATTR void BNativeOnSetFormulaSelectionEnabled(JNIEnv* env, int32_t enabled);
KR_EXPORT_ATTR jintArray BNativeOnGetSheetScrollIInfo(JNIEnv* env);
KR_EXPORT_ATTR void BNativeOnSetSheetScrollIInfo(JNIEnv* env, int32_t value1, int32_t value2,
                                                 int32_t value3, int32_t value4);
KR_EXPORT_ATTR void BNativeOnSetDataRange(JNIEnv* env, int32_t value1, int32_t value2,
                                          int32_t value3, int32_t value4);
KR_EXPORT_ATTR jstring BNativeOnGetSystemTime(JNIEnv* env, int32_t value, int32_t value2);
KR_EXPORT_ATTR jstring BNativeOnGetSystemDate(JNIEnv* env, int32_t value, int32_t value2,
                                              int32_t value3);

KR_END_C

// Where the notifications end: they obtain the environment and deliver
// nothing further.
int32_t OnCoreNotify(int32_t kind, int32_t value, int32_t value2);
int32_t OnCoreNotify2(int32_t kind, int32_t value, int32_t value2);
void OnSpellCheck(jstring text, int32_t length, int32_t value, int32_t value2);

// Capacity of the buffers the sheet getters fill.
constexpr int32_t kKrSheetTextCapacity = 3070;
// The system-font table's slots and bytes per slot: common/services/KrHostHooks.h.

// Hands the callbacks and services above to the layers below the host glue
// (common/services/KrHostHooks.h, viewer/host/KrHostCallPosters.h); SetJNIEnv calls it.
void KrInstallHostCallbackHooks();
