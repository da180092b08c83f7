// Writers and readers of a host object's fields by name, as the I*
// functions copy their records: a field the object lacks is passed over,
// and a Java exception a call raises is cleared at once.
#pragma once

#include <jni.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "interface/KeloRange.h"
#include "interface/KrJniCheck_p.h"
#include "interface/implementNative.h"
#include "interface/nativeImgUtil.h"

class HostObject {
 public:
  HostObject(JNIEnv* env, jobject object) : env_(env), object_(object) {
    cls_ = env != nullptr && object != nullptr ? env->GetObjectClass(object) : nullptr;
    if (env != nullptr && KrJniClearException(env)) cls_ = nullptr;
  }
  ~HostObject() {
    for (jobject o : held_) env_->DeleteLocalRef(o);
    if (cls_ != nullptr) env_->DeleteLocalRef(cls_);
  }
  HostObject(const HostObject&) = delete;
  HostObject& operator=(const HostObject&) = delete;
  bool ok() const { return cls_ != nullptr; }

  void setInt(const char* name, jint value) {
    if (jfieldID id = field(name, "I")) env_->SetIntField(object_, id, value);
    KrJniClearException(env_);
  }
  void setBool(const char* name, uint8_t value) {
    if (jfieldID id = field(name, "Z")) env_->SetBooleanField(object_, id, value != 0 ? JNI_TRUE : JNI_FALSE);
    KrJniClearException(env_);
  }
  void setByte(const char* name, uint8_t value) {
    if (jfieldID id = field(name, "B")) env_->SetByteField(object_, id, static_cast<jbyte>(value));
    KrJniClearException(env_);
  }
  void setText(const char* name, const char* field94) {
    char text[95];
    std::memcpy(text, field94, 94);
    text[94] = 0;
    jfieldID id = field(name, "Ljava/lang/String;");
    if (id == nullptr) return;
    jstring value = env_->NewStringUTF(text);
    if (KrJniClearException(env_) || value == nullptr) return;
    env_->SetObjectField(object_, id, value);
    KrJniClearException(env_);
    env_->DeleteLocalRef(value);
  }
  void setFloat(const char* name, float value) {
    if (jfieldID id = field(name, "F")) env_->SetFloatField(object_, id, value);
    KrJniClearException(env_);
  }
  // A new array of `n` elements made by `make` into an array field.
  template <typename Make>
  void setArray(const char* name, const char* signature, Make make) {
    jfieldID id = field(name, signature);
    if (id == nullptr) return;
    jobject array = make(env_);
    if (KrJniClearException(env_) || array == nullptr) return;
    env_->SetObjectField(object_, id, array);
    KrJniClearException(env_);
    env_->DeleteLocalRef(array);
  }
  // Five bytes as characters (0xFF stays the character 0x00FF).
  void setChars5(const char* name, const uint8_t bytes[5]) {
    setArray(name, "[C", [bytes](JNIEnv* env) -> jobject {
      jchar units[5];
      for (int i = 0; i < 5; ++i) units[i] = static_cast<jchar>(bytes[i]);
      jcharArray a = env->NewCharArray(5);
      if (a != nullptr && !KrJniClearException(env)) env->SetCharArrayRegion(a, 0, 5, units);
      return a;
    });
  }
  void setInts5(const char* name, const int32_t values[5]) {
    setArray(name, "[I", [values](JNIEnv* env) -> jobject {
      jint copy[5];
      for (int i = 0; i < 5; ++i) copy[i] = values[i];
      jintArray a = env->NewIntArray(5);
      if (a != nullptr && !KrJniClearException(env)) env->SetIntArrayRegion(a, 0, 5, copy);
      return a;
    });
  }
  void setDoubles5(const char* name, const double values[5]) {
    setArray(name, "[D", [values](JNIEnv* env) -> jobject {
      jdouble copy[5];
      for (int i = 0; i < 5; ++i) copy[i] = values[i];
      jdoubleArray a = env->NewDoubleArray(5);
      if (a != nullptr && !KrJniClearException(env)) env->SetDoubleArrayRegion(a, 0, 5, copy);
      return a;
    });
  }
  // The range object field: its eight values.
  void setRange(const char* name, const int32_t values[8]) {
    jfieldID id = field(name, "Lcom/corvane/office/qvengine/QV$RANGE;");
    if (id == nullptr) return;
    jobject range = env_->GetObjectField(object_, id);
    if (KrJniClearException(env_) || range == nullptr) return;
    jclass cls = env_->GetObjectClass(range);
    if (!KrJniClearException(env_) && cls != nullptr) {
      jfieldID ids[8];
      GetRangeID(env_, cls, ids);
      KeloRange value = {values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7]};
      SetRangeField2Java(env_, range, ids, &value);
      KrJniClearException(env_);
      env_->DeleteLocalRef(cls);
    }
    env_->DeleteLocalRef(range);
  }

  // A text of any length (UTF-8, up to its terminator); null text: null.
  void setString(const char* name, const char* text) {
    jfieldID id = field(name, "Ljava/lang/String;");
    if (id == nullptr) return;
    jstring value = text != nullptr ? env_->NewStringUTF(text) : nullptr;
    if (KrJniClearException(env_)) return;
    env_->SetObjectField(object_, id, value);
    KrJniClearException(env_);
    if (value != nullptr) env_->DeleteLocalRef(value);
  }
  // A 32-bit value sign-extended into a long field.
  void setLong(const char* name, int32_t value) {
    if (jfieldID id = field(name, "J")) env_->SetLongField(object_, id, static_cast<jlong>(value));
    KrJniClearException(env_);
  }
  // A flag into an int field, or into a boolean field when the object's
  // class has no int field of that name.
  void setFlag(const char* name, int32_t value) {
    if (jfieldID id = field(name, "I")) {
      env_->SetIntField(object_, id, value);
    } else if (jfieldID flag = field(name, "Z")) {
      env_->SetBooleanField(object_, flag, value != 0 ? JNI_TRUE : JNI_FALSE);
    }
    KrJniClearException(env_);
  }
  void setDouble(const char* name, double value) {
    if (jfieldID id = field(name, "D")) env_->SetDoubleField(object_, id, value);
    KrJniClearException(env_);
  }
  jdouble getDouble(const char* name) {
    jfieldID id = field(name, "D");
    const jdouble v = id != nullptr ? env_->GetDoubleField(object_, id) : 0.0;
    return KrJniClearException(env_) ? 0.0 : v;
  }
  void setShort(const char* name, int16_t value) {
    if (jfieldID id = field(name, "S")) env_->SetShortField(object_, id, value);
    KrJniClearException(env_);
  }
  // A new float array of `n` values.
  void setFloats(const char* name, const float* values, jsize n) {
    setArray(name, "[F", [values, n](JNIEnv* env) -> jobject {
      jfloatArray a = env->NewFloatArray(n);
      if (a != nullptr && !KrJniClearException(env)) env->SetFloatArrayRegion(a, 0, n, values);
      return a;
    });
  }
  // A new String array of `n` UTF-8 texts.
  void setStrings(const char* name, const char* const* texts, int32_t n) {
    setArray(name, "[Ljava/lang/String;", [texts, n](JNIEnv* env) -> jobject { return MakeStringArray(env, texts, n); });
  }
  // Readers; 0 (or null) for a field the object lacks.
  jint getInt(const char* name) {
    jfieldID id = field(name, "I");
    const jint v = id != nullptr ? env_->GetIntField(object_, id) : 0;
    return KrJniClearException(env_) ? 0 : v;
  }
  jfloat getFloat(const char* name) {
    jfieldID id = field(name, "F");
    const jfloat v = id != nullptr ? env_->GetFloatField(object_, id) : 0.0f;
    return KrJniClearException(env_) ? 0.0f : v;
  }
  // The low 32 bits of a long field.
  uint32_t getLong32(const char* name) {
    jfieldID id = field(name, "J");
    const jlong v = id != nullptr ? env_->GetLongField(object_, id) : 0;
    return KrJniClearException(env_) ? 0u : static_cast<uint32_t>(static_cast<uint64_t>(v) & 0xFFFFFFFFu);
  }
  bool getBool(const char* name) {
    jfieldID id = field(name, "Z");
    const jboolean v = id != nullptr ? env_->GetBooleanField(object_, id) : JNI_FALSE;
    return !KrJniClearException(env_) && v != JNI_FALSE;
  }
  // A String field into a text field of `capacity` bytes (left as it is
  // when the field is null).
  void getText(const char* name, char* out, int32_t capacity) {
    jfieldID id = field(name, "Ljava/lang/String;");
    if (id == nullptr) return;
    auto text = static_cast<jstring>(env_->GetObjectField(object_, id));
    if (KrJniClearException(env_) || text == nullptr) return;
    CopyJstring2Utf8(env_, out, text, capacity);
    KrJniClearException(env_);
    env_->DeleteLocalRef(text);
  }
  // The range object field into eight values (a missing field: nothing).
  void getRange(const char* name, KeloRange* out) {
    jfieldID id = field(name, "Lcom/corvane/office/qvengine/QV$RANGE;");
    if (id == nullptr) return;
    jobject range = env_->GetObjectField(object_, id);
    if (KrJniClearException(env_) || range == nullptr) return;
    jclass cls = env_->GetObjectClass(range);
    if (!KrJniClearException(env_) && cls != nullptr) {
      jfieldID ids[8];
      GetRangeID(env_, cls, ids);
      SetRangeField2Native(env_, range, ids, out);
      KrJniClearException(env_);
      env_->DeleteLocalRef(cls);
    }
    env_->DeleteLocalRef(range);
  }
  // The object held in an object field of class `signature`, lent for the
  // writer's life (null when missing).
  jobject getObject(const char* name, const char* signature) {
    jfieldID id = field(name, signature);
    if (id == nullptr) return nullptr;
    jobject value = env_->GetObjectField(object_, id);
    if (KrJniClearException(env_)) return nullptr;
    if (value != nullptr) held_.push_back(value);
    return value;
  }

 private:
  jfieldID field(const char* name, const char* signature) {
    if (cls_ == nullptr) return nullptr;
    jfieldID id = env_->GetFieldID(cls_, name, signature);
    if (KrJniClearException(env_)) return nullptr;
    return id;
  }

  JNIEnv* env_;
  jobject object_;
  jclass cls_ = nullptr;
  std::vector<jobject> held_;
};


// A new Java string of UTF-8 text; null without an environment or text, or
// when the VM refuses.
inline jstring KrNewHostString(JNIEnv* env, const char* text) {
  if (env == nullptr || text == nullptr) return nullptr;
  jstring s = env->NewStringUTF(text);
  return KrJniClearException(env) ? nullptr : s;
}

// Copies the first `n` values into the host's array, as many as it holds
// (none for a null array).
inline jsize KrHostArrayRoom(JNIEnv* env, jarray array, jsize n) {
  if (env == nullptr || array == nullptr || n <= 0) return 0;
  const jsize length = env->GetArrayLength(array);
  if (KrJniClearException(env) || length <= 0) return 0;
  return length < n ? length : n;
}
inline void KrCopyToHostArray(JNIEnv* env, jintArray array, const int32_t* values, jsize n) {
  if (const jsize count = KrHostArrayRoom(env, array, n)) {
    env->SetIntArrayRegion(array, 0, count, reinterpret_cast<const jint*>(values));
    KrJniClearException(env);
  }
}
inline void KrCopyToHostArray(JNIEnv* env, jshortArray array, const int16_t* values, jsize n) {
  if (const jsize count = KrHostArrayRoom(env, array, n)) {
    env->SetShortArrayRegion(array, 0, count, reinterpret_cast<const jshort*>(values));
    KrJniClearException(env);
  }
}

// Little-endian fields of an engine record by byte offset.
inline uint8_t KrRecordU8(const uint8_t* b, size_t at) { return b[at]; }
inline uint16_t KrRecordU16(const uint8_t* b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
inline int32_t KrRecordI32(const uint8_t* b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | b[at + static_cast<size_t>(i)];
  return static_cast<int32_t>(v);
}
inline void KrRecordPut32(uint8_t* b, size_t at, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
