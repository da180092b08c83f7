// Helpers shared by the text tests: corpus files and UTF-16 literals.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/KrCorpusFiles.h"

namespace krtext {

// The bytes of a corpus file (relative to KR_CORPUS_DIR); the test fails
// when the file cannot be read.
inline std::string readCorpus(const std::string& relative) {
  std::string path = KrCorpusDir() + "/" + relative;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<uint16_t> units(const char16_t* s) {
  std::vector<uint16_t> v;
  for (; *s; ++s) v.push_back(static_cast<uint16_t>(*s));
  return v;
}

inline std::vector<uint16_t> units(const uint16_t* s, int32_t n) {
  return std::vector<uint16_t>(s, s + n);
}

}  // namespace krtext
