// The settings setters the host's Java strings reach, over BSettings.h.
#pragma once

#include <jni.h>

#include "common/geometry/KrExport.h"

KR_BEGIN_C
// Copy the string as UTF-8 (at most 1,023 bytes); an empty string changes nothing.
KR_EXPORT_ATTR void impNativeSetTempPath(JNIEnv* env, jstring path);
// As above, then "keloinfo.dat" is appended to what was copied.
KR_EXPORT_ATTR void impNativeSetBookMarkPath(JNIEnv* env, jstring path);
KR_END_C
