// The shared library exports every host function of its host interface:
// each name of data/host-functions.txt must be a dynamic symbol defined by
// libtaveloexternel.so itself (not one of its dependencies), so that a host
// written against the interface links, and a function dropped or renamed
// fails here.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> HostFunctionNames() {
  std::ifstream in(KR_HOST_FUNCTIONS_TABLE);
  std::vector<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    names.push_back(line);
  }
  return names;
}

// The library's own file as the dynamic loader names a symbol's object.
bool DefinedBy(void* symbol, void* anchor) {
  Dl_info at = {}, own = {};
  if (dladdr(symbol, &at) == 0 || dladdr(anchor, &own) == 0) return false;
  return at.dli_fbase == own.dli_fbase;
}

TEST(HostExports, EveryHostFunctionIsADynamicSymbolOfTheLibrary) {
  const std::vector<std::string> names = HostFunctionNames();
  ASSERT_FALSE(names.empty()) << "no names read from " << KR_HOST_FUNCTIONS_TABLE;
  std::set<std::string> seen;
  for (const std::string& n : names) EXPECT_TRUE(seen.insert(n).second) << n << " is listed twice";

  void* library = dlopen(KR_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  void* anchor = dlsym(library, "SetJNIEnv");
  ASSERT_NE(anchor, nullptr);
  std::string missing;
  for (const std::string& n : names) {
    void* symbol = dlsym(library, n.c_str());
    if (symbol == nullptr || !DefinedBy(symbol, anchor)) missing += " " + n;
  }
  EXPECT_EQ(missing, "") << "host functions the library does not export";
  dlclose(library);
}

}  // namespace
