// The charset detector's test texts (tests/font/charset-texts, made by
// tools/textdata/gen_charset_test_texts.py) and iconv conversions of them.
// The including target defines KR_CHARSET_TEXTS_DIR as that folder.
#pragma once

#include <iconv.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/KrCorpusFiles.h"

// Converts with iconv; false when the converter is missing or the bytes do
// not convert.
inline bool KrIconv(const std::string& in, const char* from, const char* to, std::string* out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out->clear();
  std::vector<char> buffer(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  bool ok = true;
  while (left > 0) {
    char* dst = buffer.data();
    size_t room = buffer.size();
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out->append(buffer.data(), dst);
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      ok = false;
      break;
    }
  }
  if (ok) {  // the closing shift of the stateful encodings
    char* dst = buffer.data();
    size_t room = buffer.size();
    iconv(cd, nullptr, nullptr, &dst, &room);
    out->append(buffer.data(), dst);
  }
  iconv_close(cd);
  return ok;
}

// The passages of one language (UTF-8), without the file's header.
inline std::vector<std::string> KrCharsetPassages(const std::string& language) {
  std::string all = KrReadFile(std::string(KR_CHARSET_TEXTS_DIR) + "/" + language + ".txt");
  std::vector<std::string> out;
  size_t start = 0;
  bool header = true;
  while (start < all.size()) {
    size_t end = all.find("\n\f\n", start);
    if (end == std::string::npos) end = all.size();
    if (!header) out.push_back(all.substr(start, end - start));
    header = false;
    start = end + 3;
  }
  return out;
}
