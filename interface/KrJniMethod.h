// One entry of a table of Java methods the engine looks up on a host object:
// the method's name and signature, and its ID once found.
#pragma once

#include <jni.h>

struct KrJniMethod {
  const char* name;
  const char* signature;
  jmethodID id;  // null until looked up
};
