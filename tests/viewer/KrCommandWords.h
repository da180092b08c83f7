// An engine command record of 48 payload bytes whose first payload words
// are the given 32-bit values (little-endian), as the host's slide-show and
// screen commands arrive.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "viewer/state/KrEngineCommand.h"

inline std::vector<uint8_t> KrCommandWithWords(uint16_t code, std::initializer_list<int32_t> words) {
  std::vector<uint8_t> bytes(sizeof(KrEngineCommand) + 48, 0);
  auto* c = reinterpret_cast<KrEngineCommand*>(bytes.data());
  c->nCode = code;
  c->nLength = static_cast<uint16_t>(bytes.size());
  uint8_t* p = KrPayload(bytes.data());
  int i = 0;
  for (int32_t w : words) {
    if (4 * i + 4 > 48) break;
    for (int k = 0; k < 4; ++k) p[4 * i + k] = static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * k));
    ++i;
  }
  return bytes;
}
