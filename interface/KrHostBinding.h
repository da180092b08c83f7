// The host binding record: the block of words the Java host hands to
// SetJNIEnv. The host owns it and keeps it alive for the life of the engine;
// the engine reads it and writes only the conversion words (2 to 4).
//
// The engine was built for 32-bit ARM, where each word is 32 bits; here each
// word is pointer-sized, in the same order:
//
//   word  content
//   0     the host's own (unread)
//   1     the Java virtual machine
//   2     global reference of the host's conversion object
//   3     global reference of its class
//   4     the conversion method table (KrJniMethod[2])
//   5     the host's own (unread)
//   6     the host's callback object (the host holds the reference)
//   7     the host's own (unread)
//   8     the host's table of method IDs on the callback object
//   9     the host's native function that receives sheet results
#pragma once

#include <jni.h>

#include <cstddef>
#include <cstdint>

#include "interface/KrJniMethod.h"

// Receives the result of a sheet operation (BSendSheetResultToUI).
typedef int32_t (*KrSheetResultFn)(int32_t value, int32_t value2);

// Entries of the callback object's method table (word 8) the engine calls.
enum : int {
  kKrHostMethodSystemFontPaths = 2,  // () -> String[]
  kKrHostMethodResString = 53,       // (int) -> String
};

struct KrHostBinding {
  void* m_pHostWord0;
  JavaVM* m_pJavaVM;
  jobject m_conversionObject;
  jclass m_conversionClass;
  KrJniMethod* m_pConversionMethods;
  void* m_pHostWord5;
  jobject m_callbackObject;
  void* m_pHostWord7;
  jmethodID* m_pCallbackMethods;
  KrSheetResultFn m_pfnSheetResult;
};
static_assert(sizeof(KrHostBinding) == 10 * sizeof(void*), "the binding record is ten words");
static_assert(offsetof(KrHostBinding, m_pJavaVM) == 1 * sizeof(void*), "word 1");
static_assert(offsetof(KrHostBinding, m_conversionObject) == 2 * sizeof(void*), "word 2");
static_assert(offsetof(KrHostBinding, m_pConversionMethods) == 4 * sizeof(void*), "word 4");
static_assert(offsetof(KrHostBinding, m_callbackObject) == 6 * sizeof(void*), "word 6");
static_assert(offsetof(KrHostBinding, m_pCallbackMethods) == 8 * sizeof(void*), "word 8");
static_assert(offsetof(KrHostBinding, m_pfnSheetResult) == 9 * sizeof(void*), "word 9");
