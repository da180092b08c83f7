// A small reader of CMap text (hex strings, words, names, brackets), shared
// by the CMap and ToUnicode parsers. Never reads past `end`.
#pragma once

#include <cstdint>
#include <cstring>

// A tiny reader of CMap text: hex strings, integers, keywords.
struct PdfCMapText {
  const char* p;
  const char* end;

  void skipSpace() {
    while (p < end) {
      if (*p == '%') {
        while (p < end && *p != '\n' && *p != '\r') ++p;
      } else if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\f' || *p == 0) {
        ++p;
      } else {
        break;
      }
    }
  }
  // Kinds: 0 end, 1 hex string, 2 word, 3 '[', 4 ']', 5 other delimiter.
  int next(uint8_t* bytes, int32_t* nBytes, char* word, int32_t wordCap) {
    skipSpace();
    if (p >= end) return 0;
    char c = *p;
    if (c == '<' && p + 1 < end && p[1] == '<') {
      p += 2;
      return 5;
    }
    if (c == '<') {
      ++p;
      int32_t n = 0;
      int hi = -1;
      while (p < end && *p != '>') {
        int v = -1;
        char d = *p++;
        if (d >= '0' && d <= '9') v = d - '0';
        if (d >= 'a' && d <= 'f') v = d - 'a' + 10;
        if (d >= 'A' && d <= 'F') v = d - 'A' + 10;
        if (v < 0) continue;
        if (hi < 0) {
          hi = v;
        } else {
          if (n < 64) bytes[n++] = uint8_t(hi << 4 | v);
          hi = -1;
        }
      }
      if (hi >= 0 && n < 64) bytes[n++] = uint8_t(hi << 4);
      if (p < end) ++p;
      *nBytes = n;
      return 1;
    }
    if (c == '[') {
      ++p;
      return 3;
    }
    if (c == ']') {
      ++p;
      return 4;
    }
    if (c == '>' || c == '(' || c == ')' || c == '{' || c == '}' || c == '/') {
      ++p;
      if (c == '/') {
        // A name: read as a word.
      } else {
        return 5;
      }
    }
    int32_t n = 0;
    while (p < end && !std::strchr(" \t\r\n\f<>[](){}/%", *p) && *p != 0) {
      if (n < wordCap - 1) word[n++] = *p;
      ++p;
    }
    word[n] = 0;
    return 2;
  }
};
