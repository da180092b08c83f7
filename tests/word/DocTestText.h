// UTF-16 text of the DOC tests as UTF-8, for readable expectations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/text/KrUtf8.h"

inline std::string DocUtf8(const std::u16string& text) {
  std::vector<uint8_t> bytes(text.size() * 4 + 1);
  const int32_t n = KrUtf8Encode(reinterpret_cast<const uint16_t*>(text.data()),
                                 static_cast<int32_t>(text.size()), bytes.data(),
                                 static_cast<int32_t>(bytes.size()), true);
  return std::string(reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(n));
}
