// A JNI environment without a VM for the host-function tests: strings, int
// arrays and objects with int and String fields are plain C++ values behind
// the JNI handles. Only the JNI functions the host functions call are filled
// in; any other call finds a null entry and crashes the test, which is the
// point. Exceptions are a flag (an out-of-range array region raises one).
#pragma once

#include <jni.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

class FakeJni {
 public:
  FakeJni() {
    std::memset(&table_, 0, sizeof table_);
    table_.reserved0 = this;
    table_.GetStringUTFLength = [](JNIEnv* env, jstring s) -> jsize {
      return static_cast<jsize>(self(env)->stringOf(s).size());
    };
    table_.GetStringUTFChars = [](JNIEnv* env, jstring s, jboolean* isCopy) -> const char* {
      if (isCopy) *isCopy = JNI_TRUE;
      FakeJni* jni = self(env);
      ++jni->openChars_;
      const std::string& text = jni->stringOf(s);
      char* copy = new char[text.size() + 1];
      std::memcpy(copy, text.c_str(), text.size() + 1);
      return copy;
    };
    table_.ReleaseStringUTFChars = [](JNIEnv* env, jstring, const char* chars) {
      --self(env)->openChars_;
      delete[] chars;
    };
    table_.ExceptionCheck = [](JNIEnv* env) -> jboolean {
      return self(env)->pending_ ? JNI_TRUE : JNI_FALSE;
    };
    table_.ExceptionClear = [](JNIEnv* env) { self(env)->pending_ = false; };
    table_.GetArrayLength = [](JNIEnv* env, jarray a) -> jsize {
      return static_cast<jsize>(self(env)->arrayOf(a).size());
    };
    table_.GetIntArrayRegion = [](JNIEnv* env, jintArray a, jsize start, jsize count, jint* out) {
      FakeJni* jni = self(env);
      std::vector<jint>& values = jni->arrayOf(a);
      if (start < 0 || count < 0 || size_t(start) + size_t(count) > values.size()) {
        jni->pending_ = true;  // ArrayIndexOutOfBoundsException
        return;
      }
      std::memcpy(out, values.data() + start, size_t(count) * sizeof(jint));
    };
    table_.GetObjectClass = [](JNIEnv* env, jobject) -> jclass {
      ++self(env)->localRefs_;
      return reinterpret_cast<jclass>(&self(env)->class_);
    };
    table_.DeleteLocalRef = [](JNIEnv* env, jobject) { --self(env)->localRefs_; };
    table_.GetFieldID = [](JNIEnv* env, jclass, const char* name, const char* sig) -> jfieldID {
      FakeJni* jni = self(env);
      jni->fieldNames_.emplace_back(std::string(name) + ":" + sig);
      return reinterpret_cast<jfieldID>(&jni->fieldNames_.back());
    };
    table_.GetIntField = [](JNIEnv* env, jobject o, jfieldID f) -> jint {
      FakeJni* jni = self(env);
      const std::string& field = *reinterpret_cast<std::string*>(f);
      jni->intReads_.push_back(field);
      return reinterpret_cast<Object*>(o)->ints[field.substr(0, field.find(':'))];
    };
    table_.GetObjectField = [](JNIEnv* env, jobject o, jfieldID f) -> jobject {
      const std::string& field = *reinterpret_cast<std::string*>(f);
      Object* object = reinterpret_cast<Object*>(o);
      const std::string name = field.substr(0, field.find(':'));
      auto child = object->children.find(name);
      if (child != object->children.end() && child->second != nullptr) {
        ++self(env)->localRefs_;
        return child->second;
      }
      auto it = object->strings.find(name);
      if (it == object->strings.end() || it->second == nullptr) return nullptr;
      ++self(env)->localRefs_;
      return it->second;
    };
    // Float, long and boolean fields read from and written to their maps.
    table_.GetFloatField = [](JNIEnv*, jobject o, jfieldID f) -> jfloat {
      const std::string& field = *reinterpret_cast<std::string*>(f);
      return reinterpret_cast<Object*>(o)->floats[field.substr(0, field.find(':'))];
    };
    table_.GetLongField = [](JNIEnv*, jobject o, jfieldID f) -> jlong {
      const std::string& field = *reinterpret_cast<std::string*>(f);
      return reinterpret_cast<Object*>(o)->longs[field.substr(0, field.find(':'))];
    };
    table_.GetBooleanField = [](JNIEnv*, jobject o, jfieldID f) -> jboolean {
      const std::string& field = *reinterpret_cast<std::string*>(f);
      return reinterpret_cast<Object*>(o)->bools[field.substr(0, field.find(':'))];
    };
    table_.SetLongField = [](JNIEnv*, jobject o, jfieldID f, jlong v) {
      const std::string& field = *reinterpret_cast<std::string*>(f);
      reinterpret_cast<Object*>(o)->longs[field.substr(0, field.find(':'))] = v;
    };
    table_.SetBooleanField = [](JNIEnv*, jobject o, jfieldID f, jboolean v) {
      const std::string& field = *reinterpret_cast<std::string*>(f);
      reinterpret_cast<Object*>(o)->bools[field.substr(0, field.find(':'))] = v;
    };
    // Writes into objects and new arrays (the chart queries' answers).
    table_.SetIntField = [](JNIEnv*, jobject o, jfieldID f, jint v) {
      const std::string& field = *reinterpret_cast<std::string*>(f);
      reinterpret_cast<Object*>(o)->ints[field.substr(0, field.find(':'))] = v;
    };
    table_.SetFloatField = [](JNIEnv*, jobject o, jfieldID f, jfloat v) {
      const std::string& field = *reinterpret_cast<std::string*>(f);
      reinterpret_cast<Object*>(o)->floats[field.substr(0, field.find(':'))] = v;
    };
    table_.SetObjectField = [](JNIEnv*, jobject o, jfieldID f, jobject v) {
      const std::string& field = *reinterpret_cast<std::string*>(f);
      reinterpret_cast<Object*>(o)->objects[field.substr(0, field.find(':'))] = v;
    };
    table_.NewCharArray = [](JNIEnv* env, jsize n) -> jcharArray {
      FakeJni* jni = self(env);
      ++jni->localRefs_;
      jni->charArrays_.emplace_back(static_cast<size_t>(n), jchar(0));
      return reinterpret_cast<jcharArray>(&jni->charArrays_.back());
    };
    table_.SetCharArrayRegion = [](JNIEnv*, jcharArray a, jsize start, jsize n, const jchar* in) {
      auto& v = *reinterpret_cast<std::vector<jchar>*>(a);
      for (jsize i = 0; i < n; ++i) v.at(static_cast<size_t>(start + i)) = in[i];
    };
    table_.NewIntArray = [](JNIEnv* env, jsize n) -> jintArray {
      FakeJni* jni = self(env);
      ++jni->localRefs_;
      jni->arrays_.emplace_back(static_cast<size_t>(n), 0);
      return reinterpret_cast<jintArray>(&jni->arrays_.back());
    };
    table_.SetIntArrayRegion = [](JNIEnv*, jintArray a, jsize start, jsize n, const jint* in) {
      auto& v = *reinterpret_cast<std::vector<jint>*>(a);
      for (jsize i = 0; i < n; ++i) v.at(static_cast<size_t>(start + i)) = in[i];
    };
    table_.NewDoubleArray = [](JNIEnv* env, jsize n) -> jdoubleArray {
      FakeJni* jni = self(env);
      ++jni->localRefs_;
      jni->doubleArrays_.emplace_back(static_cast<size_t>(n), 0.0);
      return reinterpret_cast<jdoubleArray>(&jni->doubleArrays_.back());
    };
    table_.SetDoubleArrayRegion = [](JNIEnv*, jdoubleArray a, jsize start, jsize n, const jdouble* in) {
      auto& v = *reinterpret_cast<std::vector<jdouble>*>(a);
      for (jsize i = 0; i < n; ++i) v.at(static_cast<size_t>(start + i)) = in[i];
    };
    table_.FindClass = [](JNIEnv* env, const char*) -> jclass {
      ++self(env)->localRefs_;
      return reinterpret_cast<jclass>(&self(env)->class_);
    };
    table_.NewObjectArray = [](JNIEnv* env, jsize n, jclass, jobject init) -> jobjectArray {
      FakeJni* jni = self(env);
      ++jni->localRefs_;
      jni->objectArrays_.emplace_back(static_cast<size_t>(n), init);
      return reinterpret_cast<jobjectArray>(&jni->objectArrays_.back());
    };
    table_.SetObjectArrayElement = [](JNIEnv*, jobjectArray a, jsize i, jobject v) {
      reinterpret_cast<std::vector<jobject>*>(a)->at(static_cast<size_t>(i)) = v;
    };
    table_.NewStringUTF = [](JNIEnv* env, const char* utf8) -> jstring {
      FakeJni* jni = self(env);
      ++jni->localRefs_;
      jni->strings_.emplace_back(utf8 != nullptr ? utf8 : "");
      return reinterpret_cast<jstring>(&jni->strings_.back());
    };
    // UTF-16 units of a string (its bytes widened, as the tests' texts are
    // ASCII) and the elements of an int array, counted while held.
    table_.GetStringLength = [](JNIEnv* env, jstring s) -> jsize {
      return static_cast<jsize>(self(env)->stringOf(s).size());
    };
    table_.GetStringChars = [](JNIEnv* env, jstring s, jboolean* isCopy) -> const jchar* {
      if (isCopy) *isCopy = JNI_TRUE;
      FakeJni* jni = self(env);
      ++jni->openChars_;
      const std::string& text = jni->stringOf(s);
      jchar* units = new jchar[text.size() + 1];
      for (size_t i = 0; i < text.size(); ++i) units[i] = static_cast<unsigned char>(text[i]);
      units[text.size()] = 0;
      return units;
    };
    table_.ReleaseStringChars = [](JNIEnv* env, jstring, const jchar* units) {
      --self(env)->openChars_;
      delete[] units;
    };
    table_.GetIntArrayElements = [](JNIEnv* env, jintArray a, jboolean* isCopy) -> jint* {
      if (isCopy) *isCopy = JNI_TRUE;
      FakeJni* jni = self(env);
      ++jni->openChars_;
      const std::vector<jint>& values = jni->arrayOf(a);
      jint* copy = new jint[values.size() + 1];
      std::memcpy(copy, values.data(), values.size() * sizeof(jint));
      return copy;
    };
    table_.ReleaseIntArrayElements = [](JNIEnv* env, jintArray, jint* values, jint) {
      --self(env)->openChars_;
      delete[] values;
    };
    // Direct buffers (a bitmap's pixels): an object's byte block.
    table_.GetDirectBufferAddress = [](JNIEnv*, jobject b) -> void* {
      std::vector<uint8_t>& bytes = reinterpret_cast<Object*>(b)->direct;
      return bytes.empty() ? nullptr : bytes.data();
    };
    table_.GetDirectBufferCapacity = [](JNIEnv*, jobject b) -> jlong {
      return static_cast<jlong>(reinterpret_cast<Object*>(b)->direct.size());
    };
    env_.functions = &table_;
  }
  FakeJni(const FakeJni&) = delete;
  FakeJni& operator=(const FakeJni&) = delete;

  struct Object {
    std::map<std::string, jint> ints;
    std::map<std::string, jstring> strings;
    std::map<std::string, jfloat> floats;
    std::map<std::string, jobject> objects;  // fields the engine set
    std::map<std::string, jlong> longs;
    std::map<std::string, jboolean> bools;
    std::map<std::string, jobject> children;  // object fields the engine reads
    std::vector<uint8_t> direct;               // a direct buffer's bytes
  };

  // The contents behind handles the engine made.
  static const std::vector<jchar>& charsOf(jobject a) { return *reinterpret_cast<std::vector<jchar>*>(a); }
  static const std::vector<jint>& intsOf(jobject a) { return *reinterpret_cast<std::vector<jint>*>(a); }
  static const std::vector<jdouble>& doublesOf(jobject a) { return *reinterpret_cast<std::vector<jdouble>*>(a); }
  static const std::vector<jobject>& objectsOf(jobject a) { return *reinterpret_cast<std::vector<jobject>*>(a); }
  static const std::string& textOf(jobject s) { return *reinterpret_cast<std::string*>(s); }
  Object& objectAt(jobject o) { return *reinterpret_cast<Object*>(o); }

  JNIEnv* env() { return &env_; }

  jstring str(const std::string& utf8) {
    strings_.push_back(utf8);
    return reinterpret_cast<jstring>(&strings_.back());
  }
  jintArray ints(std::vector<jint> values) {
    arrays_.push_back(std::move(values));
    return reinterpret_cast<jintArray>(&arrays_.back());
  }
  jobject object(Object value) {
    objects_.push_back(std::move(value));
    return reinterpret_cast<jobject>(&objects_.back());
  }

  bool exceptionPending() const { return pending_; }
  int openChars() const { return openChars_; }  // string chars or array elements not released
  int localRefs() const { return localRefs_; }  // local references not deleted
  const std::vector<std::string>& intReads() const { return intReads_; }

 private:
  static FakeJni* self(JNIEnv* env) {
    return static_cast<FakeJni*>(
        const_cast<void*>(static_cast<const void*>(env->functions->reserved0)));
  }
  std::string& stringOf(jstring s) { return *reinterpret_cast<std::string*>(s); }
  std::vector<jint>& arrayOf(jarray a) { return *reinterpret_cast<std::vector<jint>*>(a); }

  JNINativeInterface_ table_;
  JNIEnv env_;
  int class_ = 0;
  bool pending_ = false;
  int openChars_ = 0;
  int localRefs_ = 0;
  // deques: handles are addresses of the elements and must stay put.
  std::deque<std::string> strings_;
  std::deque<std::vector<jint>> arrays_;
  std::deque<std::vector<jchar>> charArrays_;
  std::deque<std::vector<jdouble>> doubleArrays_;
  std::deque<std::vector<jobject>> objectArrays_;
  std::deque<Object> objects_;
  std::deque<std::string> fieldNames_;
  std::vector<std::string> intReads_;
};
