// Exception discipline of the JNI glue: a Java exception raised by a call
// into the VM is cleared at once and the answer treated as missing, so none is
// ever left pending for the host to trip over.
#pragma once

#include <jni.h>

// Clears a pending exception; true when there was one.
inline bool KrJniClearException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}
