// Temporary files of a test process: removed when the process ends, so test
// runs leave nothing behind in the temporary folder.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

inline void KrRemoveAtExit(const std::string& path) {
  struct Files {
    std::mutex lock;
    std::vector<std::string> paths;
    ~Files() {
      for (const std::string& p : paths) std::remove(p.c_str());
    }
  };
  static Files files;
  std::lock_guard<std::mutex> hold(files.lock);
  for (const std::string& p : files.paths) {
    if (p == path) return;
  }
  files.paths.push_back(path);
}
