// A private folder for one test (under TEST_TMPDIR, else TMPDIR, else
// /tmp), removed with everything in it.
#pragma once

#include <dirent.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <vector>

class TempDir {
 public:
  explicit TempDir(const char* stem = "kmv-host") {
    const char* t = std::getenv("TEST_TMPDIR");
    if (t == nullptr || *t == 0) t = std::getenv("TMPDIR");
    std::string pattern = std::string(t && *t ? t : "/tmp") + "/" + stem + "-XXXXXX";
    std::vector<char> b(pattern.begin(), pattern.end());
    b.push_back('\0');
    m_path = mkdtemp(b.data()) ? b.data() : "";
  }
  ~TempDir() {
    if (!m_path.empty()) std::system(("rm -rf '" + m_path + "'").c_str());
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return m_path; }
  // The names in the folder ("." and ".." left out).
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    if (DIR* d = opendir(m_path.c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") out.push_back(n);
      }
      closedir(d);
    }
    return out;
  }

 private:
  std::string m_path;
};
