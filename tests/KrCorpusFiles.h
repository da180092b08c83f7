// Test input shared by the test folders: the corpus folder, whole files and
// UTF-8 test data as UTF-16.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

// The path of a source file named by __FILE__. ccache gives the compiler paths relative to the build
// folder (its base folder rewriting), so a test binary run from any other working folder would miss them:
// a relative path is taken from the first folder above the binary's own that holds the file.
inline std::string KrSourcePath(const std::string& file) {
  if (file.empty() || file[0] == '/') return file;
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return file;
  std::string dir(exe, static_cast<size_t>(n));
  struct stat st;
  for (size_t cut = dir.find_last_of('/'); cut != std::string::npos && cut > 0; cut = dir.find_last_of('/')) {
    dir.resize(cut);
    const std::string candidate = dir + "/" + file;
    if (stat(candidate.c_str(), &st) == 0) return candidate;
  }
  return file;
}

// The corpus folder: KR_CORPUS_DIR, else the shared corpus beside the tree.
inline std::string KrCorpusDir() {
  const char* dir = std::getenv("KR_CORPUS_DIR");
  if (dir != nullptr && *dir != 0) return dir;
  std::string here = KrSourcePath(__FILE__);  // <root>/tests/KrCorpusFiles.h
  for (int i = 0; i < 2; ++i) here = here.substr(0, here.find_last_of('/'));
  return here + "/../shared/corpus";
}

// The bytes of a file; empty when it cannot be read.
inline std::string KrReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Well-formed UTF-8 to UTF-16 (test data only; no validation).
inline std::u16string KrUtf8ToUtf16(const std::string& text) {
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
