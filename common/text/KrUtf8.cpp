/*
 * Converts between UTF-8 and UTF-16 under several policies for bad or oversized input, so the
 * functions are not interchangeable. KrUtf8DecodeStrict keeps what it decoded before the first
 * problem, KrUtf8ToWide replaces or drops bad sequences but answers 0 when its output is too
 * small, and KrUtf8Encode wipes its buffer when it fails. KrAppendUtf16AsUtf8 grows a std::string
 * and so has no capacity to check. trailingBytes, kOffsets and isLegal serve the strict decoder
 * alone.
 */
#include "common/text/KrUtf8.h"

#include <cstring>

namespace {
// Trailing bytes after a lead byte, as in the Unicode reference code.
int trailingBytes(uint8_t b) {
  // Continuation bytes (0x80 to 0xBF) also answer 0 here; isLegal then refuses them as one-byte
  // sequences.
  if (b < 0xC0) return 0;
  if (b < 0xE0) return 1;
  if (b < 0xF0) return 2;
  if (b < 0xF8) return 3;
  if (b < 0xFC) return 4;
  return 5;
}

// What the marker bits of a sequence add up to when its bytes are summed with shifts of 6, indexed
// by the count of trailing bytes. For three bytes that is (0xE0 << 12) + (0x80 << 6) + 0x80 =
// 0xE2080. E2 82 AC sums to 0xE412C, and taking 0xE2080 away leaves U+20AC.
const uint32_t kOffsets[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                              0x03C82080u, 0xFA082080u, 0x82082080u};

// isLegalUTF8 of the reference code, for a sequence of n bytes.
bool isLegal(const uint8_t* s, int n) {
  if (n < 1 || n > 4) return false;
  // p starts behind the sequence and steps back one byte per case, so the fallthroughs check the
  // last byte first and reach the second byte in case 2. The caller must have made sure that all n
  // bytes exist.
  const uint8_t* p = s + n;
  uint8_t a;
  switch (n) {
    case 4:
      if ((a = *--p) < 0x80 || a > 0xBF) return false;
      [[fallthrough]];
    case 3:
      if ((a = *--p) < 0x80 || a > 0xBF) return false;
      [[fallthrough]];
    case 2:
      if ((a = *--p) > 0xBF) return false;
      // The lead byte narrows the range of the second byte: after E0 and F0 a low value would be
      // an overlong form, after ED a high one would be a surrogate, and after F4 a high one would
      // pass U+10FFFF.
      switch (*s) {
        case 0xE0:
          if (a < 0xA0) return false;
          break;
        case 0xED:
          if (a > 0x9F) return false;
          break;
        case 0xF0:
          if (a < 0x90) return false;
          break;
        case 0xF4:
          if (a > 0x8F) return false;
          break;
        default:
          if (a < 0x80) return false;
      }
      [[fallthrough]];
    case 1:
      // Refuses a stray continuation byte, and C0 and C1, which could only start overlong forms of
      // ASCII.
      if (*s >= 0x80 && *s < 0xC2) return false;
  }
  return *s <= 0xF4;
}
}  // namespace

int32_t KrUtf8DecodeStrict(const uint8_t* bytes, int32_t length, uint16_t* units,
                           int32_t capacity) {
  if (!units || capacity < 1) return 0;
  int32_t out = 0;
  if (bytes && length > 0) {
    int32_t i = 0;
    while (i < length) {
      int extra = trailingBytes(bytes[i]);
      // Must come before isLegal, which reads the whole sequence without knowing the length.
      if (extra >= length - i) break;  // incomplete
      if (!isLegal(bytes + i, extra + 1)) break;
      uint32_t ch = 0;
      for (int k = 0; k <= extra; ++k) {
        ch = (ch << 6) + bytes[i + k];
      }
      ch -= kOffsets[extra];
      if (ch >= 0xD800 && ch <= 0xDFFF) break;
      if (ch > 0x10FFFF) break;
      if (ch > 0xFFFF) {
        // Both halves of a pair fit or neither is written. U+1F600 leaves 0xF600 after the
        // subtraction and gives D83D DE00.
        if (out + 2 > capacity - 1) break;
        ch -= 0x10000;
        units[out++] = static_cast<uint16_t>(0xD800 + (ch >> 10));
        units[out++] = static_cast<uint16_t>(0xDC00 + (ch & 0x3FF));
      } else {
        if (out + 1 > capacity - 1) break;
        units[out++] = static_cast<uint16_t>(ch);
      }
      i += extra + 1;
    }
  }
  units[out] = 0;
  return out;
}

int32_t KrUtf8ToWide(const uint8_t* bytes, int32_t length, uint16_t* units, int32_t capacity) {
  if (!bytes) return 0;
  if (units && capacity < 1) return 0;
  const bool terminated = length < 0;
  int32_t out = 0;
  bool full = false;
  // Counts a unit, and stores it when there is an output. A unit that finds no room sets full and
  // is not counted; the main loop then ends and the call answers 0.
  auto put = [&](uint16_t u) {
    if (units) {
      if (out >= capacity) {
        full = true;
        return;
      }
      units[out] = u;
    }
    ++out;
  };
  int32_t i = 0;
  while (!full && (terminated || i < length)) {
    uint8_t b = bytes[i];
    if (b < 0x80) {
      put(b);
      ++i;
      // The terminator has been converted and counted by now, so "AB" with length -1 answers 3,
      // while with length 2 it answers 2.
      if (b == 0 && terminated) break;
      continue;
    }
    int extra;
    uint32_t v;
    if (b < 0xC0 || b > 0xF7) {
      put('?');
      ++i;
      continue;
    } else if (b < 0xE0) {
      extra = 1;
      v = b & 0x1F;
    } else if (b < 0xF0) {
      extra = 2;
      v = b & 0x0F;
    } else {
      extra = 3;
      v = b & 0x07;
    }
    ++i;
    bool endedByZero = false;
    bool cut = false;
    for (int k = 0; k < extra; ++k) {
      if (!terminated && i >= length) {
        cut = true;
        break;
      }
      uint8_t c = bytes[i++];
      // The zero is consumed and the bits gathered so far are dropped. For terminated input this
      // is the end of the text, so reading on would leave the buffer; with an explicit length,
      // decoding resumes after the zero.
      if (c == 0) {
        endedByZero = true;
        break;
      }
      v = (v << 6) | (c & 0x3F);
    }
    if (cut) break;
    if (endedByZero) {
      put(0);
      if (terminated) break;
      continue;
    }
    if (v > 0xFFFF) {
      // Three following bytes can carry values up to 0x1FFFFF, more than a surrogate pair can
      // express.
      if (v > 0x10FFFF) {
        put('?');
      } else {
        v -= 0x10000;
        put(static_cast<uint16_t>(0xD800 + (v >> 10)));
        put(static_cast<uint16_t>(0xDC00 + (v & 0x3FF)));
      }
    } else {
      put(static_cast<uint16_t>(v));
    }
  }
  if (!units) return out;
  if (full) {
    units[capacity - 1] = 0;
    return 0;
  }
  // Terminated input has already stored its own 0. With an explicit length the 0 is added here and
  // needs a place beyond the counted units, so output that exactly fills the buffer is refused.
  if (!terminated) {
    if (out >= capacity) {
      units[capacity - 1] = 0;
      return 0;
    }
    units[out] = 0;
  }
  return out;
}

int32_t KrUtf8Encode(const uint16_t* units, int32_t count, uint8_t* bytes, int32_t capacity,
                     bool combineSurrogates) {
  if (!bytes || capacity < 1) return 0;
  // The zero fill also supplies the terminator, as the loop keeps at least one byte of the buffer
  // unused.
  std::memset(bytes, 0, static_cast<size_t>(capacity));
  if (!units) return 0;
  if (count < 0) {
    count = 0;
    while (units[count]) ++count;
  }
  int32_t out = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t ch = units[i];
    if (combineSurrogates) {
      // The low half of a proper pair is skipped together with its high half, so one met here has
      // no partner. An unpaired high surrogate is not refused and goes out as three bytes.
      if (ch >= 0xDC00 && ch <= 0xDFFF) {
        std::memset(bytes, 0, static_cast<size_t>(capacity));
        return 0;
      }
      if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
          units[i + 1] <= 0xDFFF) {
        ch = 0x10000 + ((ch - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
        ++i;
      }
    }
    int n = ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
    // Clearing the buffer leaves an empty string instead of a cut text on failure.
    if (out + n > capacity - 1) {
      std::memset(bytes, 0, static_cast<size_t>(capacity));
      return 0;
    }
    switch (n) {
      case 1:
        bytes[out++] = static_cast<uint8_t>(ch);
        break;
      case 2:
        bytes[out++] = static_cast<uint8_t>(0xC0 | (ch >> 6));
        bytes[out++] = static_cast<uint8_t>(0x80 | (ch & 0x3F));
        break;
      case 3:
        bytes[out++] = static_cast<uint8_t>(0xE0 | (ch >> 12));
        bytes[out++] = static_cast<uint8_t>(0x80 | ((ch >> 6) & 0x3F));
        bytes[out++] = static_cast<uint8_t>(0x80 | (ch & 0x3F));
        break;
      default:
        bytes[out++] = static_cast<uint8_t>(0xF0 | (ch >> 18));
        bytes[out++] = static_cast<uint8_t>(0x80 | ((ch >> 12) & 0x3F));
        bytes[out++] = static_cast<uint8_t>(0x80 | ((ch >> 6) & 0x3F));
        bytes[out++] = static_cast<uint8_t>(0x80 | (ch & 0x3F));
        break;
    }
  }
  return out;
}

int32_t KrUcs4ToUtf8(const uint32_t* codePoints, int32_t count, uint8_t* bytes, int32_t capacity) {
  if (!codePoints || !bytes || count < 0) return 0;
  // Room for the worst case of three bytes per value plus the terminator is settled here, so the
  // loop needs no checks. The 64-bit product cannot overflow for a large count.
  if (static_cast<int64_t>(capacity) <= 3 * static_cast<int64_t>(count)) return 0;
  int32_t out = 0;
  for (int32_t i = 0; i < count; ++i) {
    // Masking to 16 bits keeps each value within the three bytes the capacity test allows for.
    uint32_t ch = codePoints[i] & 0xFFFF;
    if (ch == 0xFFFD) {
      bytes[out++] = ' ';
    } else if (ch < 0x80) {
      bytes[out++] = static_cast<uint8_t>(ch);
    } else if (ch < 0x800) {
      bytes[out++] = static_cast<uint8_t>(0xC0 | (ch >> 6));
      bytes[out++] = static_cast<uint8_t>(0x80 | (ch & 0x3F));
    } else {
      bytes[out++] = static_cast<uint8_t>(0xE0 | (ch >> 12));
      bytes[out++] = static_cast<uint8_t>(0x80 | ((ch >> 6) & 0x3F));
      bytes[out++] = static_cast<uint8_t>(0x80 | (ch & 0x3F));
    }
  }
  bytes[out] = 0;
  return out;
}

bool KrIsUtf16BigEndianBom(const uint8_t* bytes) {
  return bytes && bytes[0] == 0xFE && bytes[1] == 0xFF;
}

bool KrIsUtf16LittleEndianBom(const uint8_t* bytes) {
  return bytes && bytes[0] == 0xFF && bytes[1] == 0xFE;
}

// Checks the shape of sequences, not their values: C0 80 passes here, though KrUtf8DecodeStrict
// stops at it.
bool KrIsValidUtf8(const uint8_t* bytes, int32_t length) {
  if (!bytes || length <= 0) return true;
  int32_t i = 0;
  while (i < length) {
    uint8_t b = bytes[i++];
    int extra;
    if (b < 0x80) continue;
    if ((b & 0xE0) == 0xC0) {
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
    } else {
      return false;
    }
    for (int k = 0; k < extra; ++k) {
      if (i >= length || (bytes[i] & 0xC0) != 0x80) return false;
      ++i;
    }
  }
  return true;
}

void KrAppendUtf16AsUtf8(std::string* out, const uint16_t* units, size_t count) {
  if (out == nullptr || units == nullptr) return;
  // A lower bound, since each unit yields at least one byte; longer forms may still make the
  // string grow.
  out->reserve(out->size() + count);
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      // Steps over the low half, so the next branch sees just surrogates without a partner.
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (c >> 6)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out->push_back(static_cast<char>(0xE0 | (c >> 12)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | (c >> 18)));
      out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
}
