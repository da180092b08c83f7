// The engine library as the command-line host sees it: loaded with dlopen,
// driven only through the C entry points it exports.
#pragma once

#include <cstdint>
#include <string>

struct KrHostBinding;

class KmvEngine {
 public:
  using EventProcessFn = int32_t (*)(void* message, intptr_t value, void* data);

  KmvEngine() = default;
  ~KmvEngine();
  KmvEngine(const KmvEngine&) = delete;
  KmvEngine& operator=(const KmvEngine&) = delete;

  // Loads the library and resolves the entry points the host uses; false
  // with `error` set when the library or one of them is missing.
  bool load(const char* path, std::string& error);

  // The exported entry points (valid after a successful load).
  int32_t (*SetJNIEnv)(EventProcessFn, EventProcessFn, void* (*)(), KrHostBinding*) = nullptr;
  int32_t (*KrSetGUIEvent)(void* record, EventProcessFn callback) = nullptr;
  int32_t (*KrGetConfig)(int32_t* block) = nullptr;
  void (*impNativeSetHeapSize)(uint32_t mebibytes) = nullptr;
  void (*impNativeSetLocale)(uint32_t locale) = nullptr;
  void (*impNativeSetTempPathUtf8)(const char* utf8) = nullptr;
  void (*impNativeSetBookMarkPathUtf8)(const char* utf8) = nullptr;
  int64_t (*KrCreateKMVHandle)() = nullptr;
  int32_t (*KrSetInterfaceHandle)(int64_t handle, EventProcessFn callback) = nullptr;
  void (*KrDeleteKMVHandle)(int64_t handle, EventProcessFn callback) = nullptr;

  // Queries a host may do without (null when the library lacks them).
  int32_t (*KrGetPageInfo)(int32_t page, int32_t* record) = nullptr;
  int32_t (*KrGetPageDisplayCount)() = nullptr;
  int32_t (*KrGetPageDisplayInfo)(int32_t* records, int32_t count) = nullptr;
  int32_t (*KrGetDocType)() = nullptr;
  int32_t (*KrDocumentModified_Editor)() = nullptr;
  void (*KrSetTextGuideLineFlag)(int32_t flag) = nullptr;

  // Any other export by name (null when missing), for actions that use one
  // entry point of their own.
  void* symbol(const char* name) const;
  // The same as a function of the given type.
  template <typename Fn>
  Fn entry(const char* name) const {
    return reinterpret_cast<Fn>(symbol(name));
  }

 private:
  void* m_handle = nullptr;
};
