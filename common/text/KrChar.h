// One UTF-16 code unit of a KrString.
#pragma once

#include <cstdint>

#include "common/text/KrCharType.h"

struct KrChar {
  uint16_t ucs;

  constexpr KrChar() : ucs(0) {}
  constexpr KrChar(uint16_t u) : ucs(u) {}
  constexpr KrChar(int u) : ucs(static_cast<uint16_t>(u)) {}
  constexpr KrChar(unsigned u) : ucs(static_cast<uint16_t>(u)) {}
  // 8-bit text enters as Latin-1: the byte's unsigned value.
  constexpr KrChar(char c) : ucs(static_cast<unsigned char>(c)) {}
  constexpr KrChar(unsigned char c) : ucs(c) {}

  constexpr uint16_t unicode() const { return ucs; }
  constexpr bool isNull() const { return ucs == 0; }

  // Case mapping of one unit: units above 0xFF come back unchanged; the others
  // go through KrToLowerW / a-z to A-Z.
  static KrChar lower(KrChar c) { return c.ucs > 0xFF ? c : KrChar(KrToLowerW(c.ucs)); }
  static KrChar upper(KrChar c) { return c.ucs > 0xFF ? c : KrChar(KrToUpperW(c.ucs)); }

  friend constexpr bool operator==(KrChar a, KrChar b) { return a.ucs == b.ucs; }
  friend constexpr bool operator!=(KrChar a, KrChar b) { return a.ucs != b.ucs; }
};

static_assert(sizeof(KrChar) == 2, "KrChar is one UTF-16 code unit");
