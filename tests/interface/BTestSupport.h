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

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The corpus folder: KR_CORPUS_DIR, else the shared corpus beside the tree.
inline std::string corpusDir() {
  const char* dir = std::getenv("KR_CORPUS_DIR");
  if (dir && *dir) return dir;
  std::string here = __FILE__;  // <root>/tests/interface/BTestSupport.h
  for (int i = 0; i < 3; ++i) here = here.substr(0, here.find_last_of('/'));
  return here + "/../shared/corpus";
}

// Well-formed UTF-8 to UTF-16 (test data only; no validation).
inline std::u16string utf8ToUtf16(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    uint32_t cp;
    int extra;
    if (lead < 0x80) {
      cp = lead, extra = 0;
    } else if (lead < 0xE0) {
      cp = lead & 0x1F, extra = 1;
    } else if (lead < 0xF0) {
      cp = lead & 0x0F, extra = 2;
    } else {
      cp = lead & 0x07, extra = 3;
    }
    for (int k = 1; k <= extra && i + k < text.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += 1 + extra;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}
