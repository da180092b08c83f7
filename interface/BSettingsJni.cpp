#include "interface/BSettingsJni.h"

#include "platform/BSettings.h"

namespace {

// Hands the string's modified UTF-8 to `set`; nothing when the string or its
// characters cannot be had.
void withUtf8(JNIEnv* env, jstring text, void (*set)(const char*)) {
  if (env == nullptr || text == nullptr) return;
  const char* chars = env->GetStringUTFChars(text, nullptr);
  if (chars == nullptr) {
    if (env->ExceptionCheck()) env->ExceptionClear();  // out of memory: B* services never raise
    return;
  }
  set(chars);
  env->ReleaseStringUTFChars(text, chars);
}

}  // namespace

void impNativeSetTempPath(JNIEnv* env, jstring path) {
  withUtf8(env, path, impNativeSetTempPathUtf8);
}

void impNativeSetBookMarkPath(JNIEnv* env, jstring path) {
  withUtf8(env, path, impNativeSetBookMarkPathUtf8);
}
