// Helpers shared by the platform-service tests: a private temporary folder per
// test, file reading and a small UTF-8 decoder for expected texts.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/KrCorpusFiles.h"

// A fresh folder under the system's temporary directory, removed with
// everything in it when the test ends.
class BTempDir {
 public:
  BTempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kr-btest-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~BTempDir() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  BTempDir(const BTempDir&) = delete;
  BTempDir& operator=(const BTempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string readFile(const std::string& path) { return KrReadFile(path); }
inline std::string corpusDir() { return KrCorpusDir(); }
inline std::u16string utf8ToUtf16(const std::string& text) { return KrUtf8ToUtf16(text); }
