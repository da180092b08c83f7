/*
 * Loads the engine library and fills in the function pointers through which the host calls it.
 * load looks up the entry points a host may do without first, then the required ones, which alone
 * decide whether it succeeds once the library is open. The handle stays with the object, so symbol
 * can look up further names in it until the destructor closes it.
 */
#include "tools/kmvhost/KmvEngine.h"

#include <dlfcn.h>

namespace {

// A failed lookup still writes `out`, leaving it null, and `error` names the missing export.
template <typename Fn>
bool resolve(void* handle, const char* name, Fn& out, std::string& error) {
  out = reinterpret_cast<Fn>(dlsym(handle, name));
  if (out == nullptr) error = std::string("the library does not export ") + name;
  return out != nullptr;
}

template <typename Fn>
void optional(void* handle, const char* name, Fn& out) {
  out = reinterpret_cast<Fn>(dlsym(handle, name));
}

}  // namespace

KmvEngine::~KmvEngine() {
  if (m_handle != nullptr) dlclose(m_handle);
}

bool KmvEngine::load(const char* path, std::string& error) {
  // The engine keeps process-wide state (converter tables, the heap's
  // platform blocks) for the life of the process: it stays mapped after the
  // host lets go of it.
  m_handle = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (m_handle == nullptr) {
    // dlerror clears its message when read, so one call's result is kept and tested: building a
    // std::string from null is undefined.
    const char* why = dlerror();
    error = why ? why : "cannot load the library";
    return false;
  }
  // A missing query does not fail the load, so callers must test these pointers for null.
  optional(m_handle, "KrGetPageInfo", KrGetPageInfo);
  optional(m_handle, "KrGetPageDisplayCount", KrGetPageDisplayCount);
  optional(m_handle, "KrGetPageDisplayInfo", KrGetPageDisplayInfo);
  optional(m_handle, "KrGetDocType", KrGetDocType);
  optional(m_handle, "KrDocumentModified_Editor", KrDocumentModified_Editor);
  optional(m_handle, "KrSetTextGuideLineFlag", KrSetTextGuideLineFlag);
  // The chain stops at the first missing export: the required pointers after it are not looked up,
  // and the handle stays open until the destructor runs.
  return resolve(m_handle, "SetJNIEnv", SetJNIEnv, error) &&
         resolve(m_handle, "KrSetGUIEvent", KrSetGUIEvent, error) &&
         resolve(m_handle, "KrGetConfig", KrGetConfig, error) &&
         resolve(m_handle, "impNativeSetHeapSize", impNativeSetHeapSize, error) &&
         resolve(m_handle, "impNativeSetLocale", impNativeSetLocale, error) &&
         resolve(m_handle, "impNativeSetTempPathUtf8", impNativeSetTempPathUtf8, error) &&
         resolve(m_handle, "impNativeSetBookMarkPathUtf8", impNativeSetBookMarkPathUtf8, error) &&
         resolve(m_handle, "KrCreateKMVHandle", KrCreateKMVHandle, error) &&
         resolve(m_handle, "KrSetInterfaceHandle", KrSetInterfaceHandle, error) &&
         resolve(m_handle, "KrDeleteKMVHandle", KrDeleteKMVHandle, error);
}

void* KmvEngine::symbol(const char* name) const {
  return m_handle != nullptr ? dlsym(m_handle, name) : nullptr;
}
