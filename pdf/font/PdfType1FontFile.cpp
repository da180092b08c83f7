/*
 * Turns a Type 1 program into names, an encoding and glyph outlines, doing the work on first
 * demand. The accessors call parse(), which scans the cleartext lines, decrypts the eexec section
 * into a temporary buffer and hands it to parsePrivate(); that fills the subroutine and charstring
 * arrays, from which the name hash is built. buildGlyphPath() later runs one charstring through
 * runCharString(), whose stack, current point and flags are members, so subroutines share them and
 * one object can build just one glyph at a time. The arrays and their entries are PdfMem blocks
 * that the destructor frees.
 */
#include "pdf/font/PdfType1FontFile.h"

#include <cstring>
#include <new>

#include "pdf/base/PdfFoundation.h"
#include "pdf/font/PdfPathHelpers.h"
#include "pdf/font/PdfStdFontData.h"
#include "skia/SkiaPath.h"

using krskia::SkiaPath;

namespace {

constexpr int32_t kMaxFileBytes = 64 << 20;
// Cleartext lines parse() looks at before giving up. A finished /Encoding table sets the count
// back to 0, so its own lines are not charged here.
constexpr int32_t kMaxScanLines = 100;
constexpr int32_t kMaxEncodingLines = 300;

// Charstring operators (escapes are 3072 + the second byte).
enum : int32_t {
  kHstem = 1,
  kVstem = 3,
  kVmoveto = 4,
  kRlineto = 5,
  kHlineto = 6,
  kVlineto = 7,
  kRrcurveto = 8,
  kClosepath = 9,
  kCallsubr = 10,
  kReturn = 11,
  kHsbw = 13,
  kEndchar = 14,
  kRmoveto = 21,
  kHmoveto = 22,
  kVhcurveto = 30,
  kHvcurveto = 31,
  kSeac = 3072 + 6,
  kSbw = 3072 + 7,
  kCallothersubr = 3072 + 16,
  kPop = 3072 + 17,
  kSetcurrentpoint = 3072 + 33,
};

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }
bool IsSeparator(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The eexec (key 55665) and charstring (key 4330) cipher of Type 1 programs.
void PdfType1Decrypt(const uint8_t* in, uint8_t* out, int32_t n, uint16_t key) {
  uint32_t r = key;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t c = in[i];
    out[i] = uint8_t(c ^ (r >> 8));
    // The state advances on the cipher byte, not the plain one, so decryption has to start at the
    // first byte even where the leading bytes are thrown away. With c at most 255 and r at most
    // 65535 the result stays below 2^32 before the mask cuts it to 16 bits.
    r = ((c + r) * 52845u + 22719u) & 0xFFFF;
  }
}

// A new block of the n - lenIV plain bytes of an encrypted charstring or
// subroutine, null when nothing is left after the lenIV bytes.
uint8_t* DecryptCharString(const uint8_t* in, int32_t n, int32_t lenIV, int32_t* outLength) {
  *outLength = 0;
  // An entry no longer than its prefix is empty, not an error. With lenIV 4, 4 bytes give null and
  // 9 bytes give 5 plain ones.
  if (n <= lenIV) return nullptr;
  auto* plain = static_cast<uint8_t*>(PdfMem::alloc(n));
  if (plain == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  PdfType1Decrypt(in, plain, n, 4330);
  // The prefix was decrypted just to bring the cipher state forward; the plain bytes now slide
  // over it, with memmove because the ranges may overlap. The caller owns the block.
  std::memmove(plain, plain + lenIV, size_t(n - lenIV));
  *outLength = n - lenIV;
  return plain;
}

// The private part's line and token helpers (over buf[0, end)).
int32_t PdfType1SkipLine(const uint8_t* buf, int32_t end, int32_t pos) {
  while (pos < end && buf[pos] != '\r' && buf[pos] != '\n') ++pos;
  while (pos < end && (buf[pos] == '\r' || buf[pos] == '\n')) ++pos;
  return pos;
}
// Length 0 means that a separator or the end of the data stands at pos. After SkipBlanks() this
// can only be a line end or the data's end, which is how parsePrivate() notices that a line is
// used up.
int32_t PdfType1TokenLength(const uint8_t* buf, int32_t end, int32_t pos) {
  int32_t n = 0;
  while (pos + n < end && !IsSeparator(buf[pos + n])) ++n;
  return n;
}
int32_t SkipBlanks(const uint8_t* buf, int32_t end, int32_t pos) {
  while (pos < end && IsBlank(buf[pos])) ++pos;
  return pos;
}
bool TokenIs(const uint8_t* buf, int32_t pos, int32_t n, const char* text) {
  // The length test comes first, so memcmp reads no further than the token.
  return int32_t(std::strlen(text)) == n && std::memcmp(buf + pos, text, size_t(n)) == 0;
}
// A token of digits only (at most 9 of them) as a number; -1 otherwise.
int32_t DigitsValue(const uint8_t* buf, int32_t pos, int32_t n) {
  // Nine digits reach at most 999999999, which fits int32_t, so the loop needs no overflow test.
  // An empty token gives -1 too, so callers cover a missing and a malformed number with one check.
  if (n <= 0 || n > 9) return -1;
  int32_t v = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (buf[pos + i] < '0' || buf[pos + i] > '9') return -1;
    v = v * 10 + (buf[pos + i] - '0');
  }
  return v;
}

uint32_t NameHash(const char* s) {
  uint32_t h = 0;
  // The sum may wrap, which does no harm because building and lookup share this function. "AB"
  // gives 65 * 17 + 66 = 1171.
  for (; *s != 0; ++s) h = h * 17 + uint8_t(*s);
  return h;
}

}  // namespace

PdfType1FontFile* PdfType1FontFile::fromFile(const char* path) {
  int32_t length = 0;
  char* data = PdfReadFileAll(path, kMaxFileBytes, &length);
  if (data == nullptr) return nullptr;
  auto* f = new PdfType1FontFile(reinterpret_cast<uint8_t*>(data), length, true);
  if (f == nullptr) {
    PdfMem::free(data);
    PdfSetError(-1);
  }
  return f;
}

PdfType1FontFile* PdfType1FontFile::fromMemory(const uint8_t* data, int32_t length) {
  auto* f = new PdfType1FontFile(data, length, false);
  if (f == nullptr) PdfSetError(-1);
  return f;
}

PdfType1FontFile::PdfType1FontFile(const uint8_t* data, int32_t length, bool owns)
    : PdfFontFile(data, length, owns) {
  // The interpreter reads operand slots without comparing them to m_count, so each slot needs a
  // defined value before the first push.
  for (Token& t : m_stack) t = Token{true, 0, 0};
}

PdfType1FontFile::~PdfType1FontFile() {
  PdfMem::free(m_fontName);
  // m_encoding itself is not freed: it points either to this same table or to the shared
  // kPdfStandardEncoding.
  if (m_ownedEncoding != nullptr) {
    for (int32_t c = 0; c < 256; ++c) PdfMem::free(m_ownedEncoding[c]);
    PdfMem::free(m_ownedEncoding);
  }
  for (int32_t i = 0; i < m_numSubrs; ++i) PdfMem::free(m_subrs[i].data);
  PdfMem::free(m_subrs);
  // The count covers the entries actually filled, not the declared number, and is 0 whenever the
  // arrays are null, so the loop touches valid entries only.
  for (int32_t i = 0; i < m_numCharStrings; ++i) {
    PdfMem::free(m_charStrings[i].data);
    PdfMem::free(m_glyphNames[i]);
  }
  PdfMem::free(m_charStrings);
  PdfMem::free(m_glyphNames);
  PdfMem::free(m_nameHash);
}

const char* PdfType1FontFile::getName() {
  if (!m_parsed) parse();
  return m_fontName;
}

const char* const* PdfType1FontFile::getEncoding() {
  if (!m_parsed) parse();
  return m_encoding;
}

int32_t PdfType1FontFile::numGlyphs() {
  if (!m_parsed) parse();
  return m_numCharStrings;
}

const char* PdfType1FontFile::glyphName(int32_t g) {
  if (!m_parsed) parse();
  return g >= 0 && g < m_numCharStrings ? m_glyphNames[g] : nullptr;
}

int32_t PdfType1FontFile::codeToGlyph(int32_t code) {
  if (!m_parsed) parse();
  return code >= 0 && code < m_numCharStrings ? code : 0;
}

// CR, LF and CR LF each count as one line end, so a blank line is a line of its own here, whereas
// PdfType1SkipLine() swallows a whole run of line ends. At the end of the data the answer is
// m_length.
int32_t PdfType1FontFile::nextLine(int32_t pos) const {
  while (pos < m_length && m_data[pos] != '\r' && m_data[pos] != '\n') ++pos;
  if (pos < m_length && m_data[pos] == '\r') {
    ++pos;
    if (pos < m_length && m_data[pos] == '\n') ++pos;
  } else if (pos < m_length) {
    ++pos;
  }
  return pos;
}

// A prefix test at exactly pos: parse() calls it at line starts, so a keyword after leading blanks
// is not recognised. Text that would run past the data does not match.
bool PdfType1FontFile::matchAt(int32_t pos, const char* text) const {
  int32_t n = int32_t(std::strlen(text));
  return pos >= 0 && pos + n <= m_length && std::memcmp(m_data + pos, text, size_t(n)) == 0;
}

// Works on the line chosen by setLine(), which must be called first. A token too long for buf is
// cut but still consumed whole, so the next call starts at the following token; buf is terminated
// whenever the answer is true.
bool PdfType1FontFile::nextToken(char* buf, int32_t size) {
  while (m_tokPos < m_tokEnd && IsBlank(m_data[m_tokPos])) ++m_tokPos;
  if (m_tokPos >= m_tokEnd || m_data[m_tokPos] == '\r' || m_data[m_tokPos] == '\n') return false;
  int32_t n = 0;
  for (; m_tokPos < m_tokEnd && !IsSeparator(m_data[m_tokPos]); ++m_tokPos) {
    uint8_t c = m_data[m_tokPos];
    if (c == '[' || c == ']') continue;
    if (n + 1 < size) buf[n++] = char(c);
  }
  buf[n] = 0;
  return true;
}

void PdfType1FontFile::parse() {
  // Set before any work, so a program that fails partway is not parsed again by every accessor.
  m_parsed = true;
  // 0 stands for "not found yet": it lets the first usable /FontMatrix win and triggers the
  // fallback to 1000 after the loop.
  m_unitsPerEm = 0;
  const bool segments = m_length > 0 && m_data[0] == 0x80;
  int32_t pos = segments ? 6 : 0;
  char tok[256];
  for (int32_t lines = 0; lines < kMaxScanLines && pos < m_length;) {
    ++lines;
    if (m_fontName == nullptr && matchAt(pos, "/FontName")) {
      // 9 is the length of "/FontName". The value is the next name after it, stored without its
      // slash: "/FontName /Abc def" gives "Abc".
      int32_t p = pos + 9;
      while (p < m_length && m_data[p] != '/') ++p;
      if (p < m_length) {
        int32_t e = ++p;
        while (e < m_length && !IsSeparator(m_data[e])) ++e;
        m_fontName = PdfMem::copyBytes(m_data + p, e - p);
      }
      pos = nextLine(pos);
      continue;
    }
    if (m_unitsPerEm == 0 && matchAt(pos, "/FontMatrix")) {
      setLine(pos + 11);
      if (nextToken(tok, sizeof(tok))) {
        // Only the first matrix element counts: "[0.001 0 0 0.001 0 0]" yields the token 0.001, as
        // brackets are dropped, and so 1 / 0.001 = 1000 units. A zero or negative value is
        // ignored, which leaves a later line its chance.
        double v = PdfDecimalToDouble(tok);
        if (v > 0) m_unitsPerEm = float(1.0 / v);
      }
      pos = nextLine(pos);
      continue;
    }
    if (m_fontName != nullptr && m_unitsPerEm != 0 && m_encoding != nullptr && m_numCharStrings > 0)
      break;
    if (m_encoding == nullptr && matchAt(pos, "/Encoding StandardEncoding def")) {
      m_encoding = kPdfStandardEncoding;
      continue;  // the same line is examined again
    }
    if (m_encoding == nullptr && matchAt(pos, "/Encoding 256 array")) {
      m_ownedEncoding = static_cast<char**>(PdfMem::allocArray(256, sizeof(char*)));
      if (m_ownedEncoding == nullptr) {
        PdfSetError(-1);
        return;
      }
      // Codes the table does not name must read as null, and storing a name first frees what the
      // slot held.
      std::memset(m_ownedEncoding, 0, 256 * sizeof(char*));
      m_encoding = m_ownedEncoding;
      pos = nextLine(pos);
      bool ended = false;
      // Entries look like "dup 65 /A put", giving the tokens dup, 65 and /A. Other lines, such as
      // the "0 1 255 ... for" loop that presets the table, are passed over, so unnamed codes stay
      // null.
      for (int32_t k = 0; k < kMaxEncodingLines && pos < m_length; ++k) {
        setLine(pos);
        char first[16], second[16];
        bool hasFirst = nextToken(first, sizeof(first));
        bool hasSecond = hasFirst && nextToken(second, sizeof(second));
        if (hasFirst && std::strcmp(first, "dup") == 0) {
          if (hasSecond && nextToken(tok, sizeof(tok)) && tok[0] == '/') {
            // "8#101" is octal; any other code decimal; codes past 255
            // (or not numbers) change nothing.
            const bool octal = std::strncmp(second, "8#", 2) == 0;
            const char* digits = octal ? second + 2 : second;
            // 256 marks a bad code and also ends the loop below. "8#101" gives 1, then 8, then 65;
            // "65" gives 6, then 65; "6x" gives 6, then 256, and is dropped.
            int32_t code = digits[0] == 0 ? 256 : 0;
            for (const char* c = digits; *c != 0 && code <= 255; ++c) {
              bool digit = octal ? *c >= '0' && *c <= '7' : *c >= '0' && *c <= '9';
              code = digit ? code * (octal ? 8 : 10) + (*c - '0') : 256;
            }
            if (code >= 0 && code <= 255) {
              char* copy = PdfMem::copyString(tok + 1);
              if (copy != nullptr) {
                // A later entry for the same code replaces the earlier one, which is released only
                // once the new copy exists.
                PdfMem::free(m_ownedEncoding[code]);
                m_ownedEncoding[code] = copy;
              }
            }
          }
        } else if (hasSecond && std::strcmp(second, "def") == 0) {
          // A line whose second word is def, such as "readonly def", closes the table; pos stays
          // on that line.
          ended = true;
          break;
        }
        pos = nextLine(pos);
      }
      if (ended) {
        lines = 0;  // scanning goes on from the table's last line
        continue;
      }
    }
    if (matchAt(pos, "currentfile eexec")) {
      // The eexec section starts after the keyword's line end (LF, CR or
      // CR LF) and, in segment form, the binary segment's header.
      int32_t start = pos + 17;
      if (start < m_length && m_data[start] == '\r') {
        ++start;
        if (start < m_length && m_data[start] == '\n') ++start;
      } else {
        ++start;
      }
      // The segment header is not cipher text. Decrypting it along with the section would throw
      // the cipher state off for the bytes after it.
      if (segments && start + 1 < m_length && m_data[start] == 0x80 && m_data[start + 1] == 0x02)
        start += 6;
      if (start < m_length) {
        // The rest of the data is decrypted, including cleartext that may follow the section. What
        // that part turns into does not matter, because parsePrivate() returns once the
        // charstrings are read.
        int32_t n = m_length - start;
        auto* plain = static_cast<uint8_t*>(PdfMem::alloc(n));
        if (plain == nullptr) {
          PdfSetError(-1);
        } else {
          PdfType1Decrypt(m_data + start, plain, n, 55665);
          parsePrivate(plain, n);
          PdfMem::free(plain);
        }
      }
      // The scan ends here, so the name, matrix and encoding are taken only from lines before the
      // encrypted section.
      break;
    }
    pos = nextLine(pos);
  }
  if (m_unitsPerEm == 0) m_unitsPerEm = 1000;
  if (m_numCharStrings > 0) buildGlyphTables();
}

void PdfType1FontFile::parsePrivate(const uint8_t* buf, int32_t end) {
  // The number of leading bytes dropped from each entry. Entries are decrypted as they are read,
  // so a /lenIV line takes effect only for the /Subrs and /CharStrings that come after it.
  int32_t lenIV = 4;
  int32_t pos = 4;
  int32_t declared = 0;  // charstrings the dictionary announced
  while (pos < end) {
    if (buf[pos] == '%') {
      pos = PdfType1SkipLine(buf, end, pos);
      continue;
    }
    if (m_numCharStrings > 0 && pos + 3 <= end && std::memcmp(buf + pos, "end", 3) == 0) return;
    // The first token starting with "/" decides the line.
    int32_t p = pos, n = 0;
    bool found = false;
    while (true) {
      p = SkipBlanks(buf, end, p);
      n = PdfType1TokenLength(buf, end, p);
      if (n == 0) break;
      if (buf[p] == '/') {
        found = true;
        break;
      }
      p += n;
    }
    if (!found) {
      pos = PdfType1SkipLine(buf, end, pos);
      continue;
    }
    // For "2 index /CharStrings 100 dict dup begin" the loop has passed over "2" and "index"; the
    // key is /CharStrings and the token after it, 100, becomes the value in p and n.
    int32_t keyPos = p, keyLen = n;
    p = SkipBlanks(buf, end, p + n);
    n = PdfType1TokenLength(buf, end, p);
    if (TokenIs(buf, keyPos, keyLen, "/lenIV")) {
      int32_t v = DigitsValue(buf, p, n);
      // Only 0 to 4 are accepted. Any other value ends the private part at once, since the entries
      // could not be decrypted without a usable prefix length.
      if (v < 0 || v >= 5) return;
      lenIV = v;
      pos = PdfType1SkipLine(buf, end, pos);
    } else if (TokenIs(buf, keyPos, keyLen, "/Subrs")) {
      int32_t count = DigitsValue(buf, p, n);
      if (count < 0) return;
      // Every entry takes bytes of the data: a count the data cannot hold
      // is cut before anything is allocated.
      if (count > end - pos) count = end - pos;
      // A second /Subrs replaces the first. Pointer and count are both reset before allocating, so
      // a failure leaves an empty array, not a dangling one.
      for (int32_t i = 0; i < m_numSubrs; ++i) PdfMem::free(m_subrs[i].data);
      PdfMem::free(m_subrs);
      m_subrs = nullptr;
      m_numSubrs = 0;
      if (count > 0) {
        m_subrs = static_cast<Bytes*>(PdfMem::allocArray(count, sizeof(Bytes)));
        if (m_subrs == nullptr) {
          PdfSetError(-1);
          return;
        }
        // Indexes without an entry stay null, which callsubr tests for, and a repeated index frees
        // the old data before storing the new.
        std::memset(m_subrs, 0, size_t(count) * sizeof(Bytes));
        m_numSubrs = count;
      }
      pos = PdfType1SkipLine(buf, end, pos);
      for (int32_t k = 0; k < count; ++k) {
        if (pos >= end) return;
        int32_t q = SkipBlanks(buf, end, pos);
        int32_t len = PdfType1TokenLength(buf, end, q);
        if (!TokenIs(buf, q, len, "dup")) break;  // the entries end; the line is read anew
        q = SkipBlanks(buf, end, q + len);
        len = PdfType1TokenLength(buf, end, q);
        int32_t index = DigitsValue(buf, q, len);
        q = SkipBlanks(buf, end, q + len);
        len = PdfType1TokenLength(buf, end, q);
        int32_t size = DigitsValue(buf, q, len);
        if (size < 0) return;
        q = SkipBlanks(buf, end, q + len);
        q += PdfType1TokenLength(buf, end, q) + 1;  // the RD token and one separator
        // q is checked before it is subtracted, and the size is compared with the bytes left, not
        // added to q, so a huge size cannot overflow. Past this test q + size is at most end.
        if (q > end || size > end - q) return;
        // An entry with an index outside the array is not stored, but its bytes are still stepped
        // over below.
        if (index >= 0 && index < count) {
          PdfMem::free(m_subrs[index].data);
          m_subrs[index].data = DecryptCharString(buf + q, size, lenIV, &m_subrs[index].length);
        }
        // The search for the line end starts behind the binary bytes, because these may contain CR
        // or LF themselves.
        pos = PdfType1SkipLine(buf, end, q + size);
      }
    } else if (TokenIs(buf, keyPos, keyLen, "/CharStrings")) {
      int32_t count = DigitsValue(buf, p, n);
      if (count < 0 || count > kMaxCharStrings) return;
      // A repeated /CharStrings likewise discards the earlier glyphs and names before the new
      // arrays are made.
      for (int32_t i = 0; i < m_numCharStrings; ++i) {
        PdfMem::free(m_charStrings[i].data);
        PdfMem::free(m_glyphNames[i]);
      }
      PdfMem::free(m_charStrings);
      PdfMem::free(m_glyphNames);
      m_charStrings = nullptr;
      m_glyphNames = nullptr;
      m_numCharStrings = 0;
      declared = count;
      if (count == 0) return;
      m_charStrings = static_cast<Bytes*>(PdfMem::allocArray(count, sizeof(Bytes)));
      m_glyphNames = static_cast<char**>(PdfMem::allocArray(count, sizeof(char*)));
      if (m_charStrings == nullptr || m_glyphNames == nullptr) {
        PdfMem::free(m_charStrings);
        PdfMem::free(m_glyphNames);
        m_charStrings = nullptr;
        m_glyphNames = nullptr;
        PdfSetError(-1);
        return;
      }
      std::memset(m_charStrings, 0, size_t(count) * sizeof(Bytes));
      std::memset(m_glyphNames, 0, size_t(count) * sizeof(char*));
      pos = PdfType1SkipLine(buf, end, pos);
      // m_numCharStrings grows with each complete entry. If the data ends or a line does not start
      // with a name, the glyphs read so far remain and the count is lower than declared.
      while (m_numCharStrings < declared && pos < end) {
        int32_t q = SkipBlanks(buf, end, pos);
        int32_t len = PdfType1TokenLength(buf, end, q);
        if (len == 0 || buf[q] != '/') return;
        char* name = PdfMem::copyBytes(buf + q + 1, len - 1);
        q = SkipBlanks(buf, end, q + len);
        len = PdfType1TokenLength(buf, end, q);
        int32_t size = DigitsValue(buf, q, len);
        q = SkipBlanks(buf, end, q + len);
        q += PdfType1TokenLength(buf, end, q) + 1;
        // The name was copied before the rest of the line was checked and belongs to no array yet,
        // so it has to be freed here.
        if (name == nullptr || size < 0 || q > end || size > end - q) {
          PdfMem::free(name);
          return;
        }
        Bytes& cs = m_charStrings[m_numCharStrings];
        // The data may come back null, for instance when size is not above lenIV. The glyph still
        // keeps its index and name, and buildGlyphPath() answers null for it.
        cs.data = DecryptCharString(buf + q, size, lenIV, &cs.length);
        m_glyphNames[m_numCharStrings++] = name;
        pos = PdfType1SkipLine(buf, end, q + size);
      }
      return;
    } else {
      pos = PdfType1SkipLine(buf, end, pos);
    }
  }
}

void PdfType1FontFile::buildGlyphTables() {
  setGlyphSlots(m_numCharStrings);
  buildNameHash();
}

void PdfType1FontFile::buildNameHash() {
  // A power of two lets a mask replace the modulo, and at least twice as many slots as glyphs
  // keeps the table half empty, so each probe loop meets a free slot and ends. Three glyphs need 6
  // and get 8 slots.
  int32_t size = 1;
  while (size < 2 * m_numCharStrings) size <<= 1;
  m_nameHash = static_cast<int32_t*>(PdfMem::allocArray(size, sizeof(int32_t)));
  if (m_nameHash == nullptr) {
    PdfSetError(-1);
    return;
  }
  std::memset(m_nameHash, 0, size_t(size) * sizeof(int32_t));
  m_nameHashSize = size;
  for (int32_t g = 0; g < m_numCharStrings; ++g) {
    if (m_glyphNames[g] == nullptr) continue;
    uint32_t h = NameHash(m_glyphNames[g]) & uint32_t(size - 1);
    bool seen = false;
    while (m_nameHash[h] != 0) {
      // The first glyph of a name wins.
      if (std::strcmp(m_glyphNames[m_nameHash[h] - 1], m_glyphNames[g]) == 0) {
        seen = true;
        break;
      }
      h = (h + 1) & uint32_t(size - 1);
    }
    // Glyph numbers are stored plus one, because 0 marks a free slot and glyph 0 must be storable.
    if (!seen) m_nameHash[h] = g + 1;
  }
}

int32_t PdfType1FontFile::glyphIndexByName(const char* name) {
  if (!m_parsed) parse();
  // Without the hash, as after a failed allocation, a linear search gives the same answer: it too
  // finds the first glyph of a name.
  if (name == nullptr || m_nameHash == nullptr) {
    if (name == nullptr) return -1;
    for (int32_t g = 0; g < m_numCharStrings; ++g) {
      if (m_glyphNames[g] != nullptr && std::strcmp(m_glyphNames[g], name) == 0) return g;
    }
    return -1;
  }
  uint32_t mask = uint32_t(m_nameHashSize - 1);
  for (uint32_t h = NameHash(name) & mask; m_nameHash[h] != 0; h = (h + 1) & mask) {
    if (std::strcmp(m_glyphNames[m_nameHash[h] - 1], name) == 0) return m_nameHash[h] - 1;
  }
  return -1;
}

// seac names its base and accent by Standard encoding codes, so this lookup ignores the font's own
// encoding.
int32_t PdfType1FontFile::glyphIndexByStdName(int32_t code) {
  if (code < 0 || code > 255 || kPdfStandardEncoding[code] == nullptr) return -1;
  return glyphIndexByName(kPdfStandardEncoding[code]);
}

void PdfType1FontFile::buildGlyph(int32_t g) {
  if (!m_parsed) parse();
  if (g < 0 || g >= m_numCharStrings) return;
  storeGlyph(g, buildGlyphPath(g));
}

SkiaPath* PdfType1FontFile::buildGlyphPath(int32_t g) {
  if (!m_parsed) parse();
  if (g < 0 || g >= m_numCharStrings || m_charStrings[g].data == nullptr) return nullptr;
  SkiaPath* path = nullptr;
  try {
    path = new SkiaPath();
    // The state is reset here and not in runCharString(), because the members still hold what the
    // previous glyph left. m_stack needs no reset once m_count is 0.
    m_count = m_stems = 0;
    m_open = m_flex = m_stopped = false;
    m_x = m_y = m_startX = m_startY = 0;
    m_tokens = 0;
    m_advance = 0;
    runCharString(m_charStrings[g].data, m_charStrings[g].length, true, path, 0, 0, 0);
  } catch (const std::bad_alloc&) {
    // Growing the path may throw anywhere inside the interpreter; the partial outline is dropped
    // and the next build starts from reset state.
    PdfSetError(-1);
    delete path;
    return nullptr;
  }
  // A glyph that draws nothing, like a space, gives null, yet m_advance keeps the width its
  // program set.
  if (path->isEmpty()) {
    delete path;
    return nullptr;
  }
  return path;
}

int32_t PdfType1FontFile::readCharToken(const uint8_t* data, int32_t length, int32_t pos) {
  uint8_t v = data[pos++];
  Token t{true, 0, 0};
  if (v >= 32 && v <= 246) {
    // One-byte numbers run from -107 to 107.
    t.value = int32_t(v) - 139;
  } else if (v >= 247 && v <= 254) {
    if (pos >= length) return length + 1;  // cut short: the program ends
    int32_t w = data[pos++];
    // Two-byte numbers continue from 108 to 1131 and from -108 to -1131: the bytes 248, 10 give
    // 256 + 10 + 108 = 374, and 252, 10 give -374.
    t.value = v <= 250 ? (int32_t(v) - 247) * 256 + w + 108 : -(int32_t(v) - 251) * 256 - w - 108;
  } else if (v == 255) {
    if (pos + 4 > length) return length + 1;
    t.value = int32_t((uint32_t(data[pos]) << 24) | (uint32_t(data[pos + 1]) << 16) |
                      (uint32_t(data[pos + 2]) << 8) | data[pos + 3]);
    pos += 4;
  } else if (v == 12) {
    if (pos >= length) return length + 1;
    t.isNum = false;
    // 3072 is 12 * 256, which keeps two-byte operators apart from the one-byte ones: the bytes 12,
    // 6 become 3078, kSeac.
    t.op = 3072 + data[pos++];
  } else {
    t.isNum = false;
    t.op = v;
  }
  // Operators are pushed like numbers and popped again by runCharString(), so they need a slot
  // too. The seven slots just hold the six operands of rrcurveto and the operator itself.
  if (m_count < kStackDepth) m_stack[m_count++] = t;
  return pos;
}

// The moveTo waits for the first segment. A glyph that only moves therefore leaves the path empty,
// and several moves in a row add no stray points.
void PdfType1FontFile::beginDrawing(SkiaPath* path) {
  if (m_open) return;
  path->moveTo(double(m_x), double(m_y));
  m_startX = m_x, m_startY = m_y;
  m_open = true;
}

// Draws the missing edge back to the start but leaves m_x and m_y alone, since the next relative
// move counts from the point before the closing.
void PdfType1FontFile::finishSubpath(SkiaPath* path) {
  if (!m_open) return;
  if (m_x != m_startX || m_y != m_startY) path->lineTo(double(m_startX), double(m_startY));
  m_open = false;
}

// Runs one charstring: at top level over a fresh state, as an accent
// component from (x0, y0) with a fresh stack, or (depth > 0, not top level
// and x0 = INT64_MIN) as a subroutine sharing the caller's whole state.
void PdfType1FontFile::runCharString(const uint8_t* data, int32_t length, bool topLevel,
                                     SkiaPath* path, int64_t x0, int64_t y0, int32_t depth) {
  const bool nested = !topLevel && x0 == INT64_MIN;
  if (!topLevel && !nested) {
    m_count = m_stems = 0;
    m_open = m_flex = false;
    m_x = m_startX = x0;
    m_y = m_startY = y0;
  }
  // Operands are counted from the bottom of the stack, so S(0) is the first one pushed. Widening
  // to 64 bits keeps the current point from overflowing over the at most kMaxTokens steps of a
  // glyph.
  auto S = [&](int32_t k) -> int64_t { return m_stack[k < 0 ? 0 : k % kStackDepth].value; };
  for (int32_t pos = 0; pos < length;) {
    // A full stack takes no further token: nothing more of the glyph runs.
    if (m_stopped || m_count >= kStackDepth) return;
    // The depth limit alone does not bound the work, as subroutines that each call others many
    // times multiply it at every level. This count spans all nested runs, and m_stopped makes the
    // enclosing ones return as well.
    if (++m_tokens > kMaxTokens) {
      m_stopped = true;
      return;
    }
    int32_t before = m_count;
    pos = readCharToken(data, length, pos);
    if (pos > length) return;
    // Numbers just stay on the stack until an operator arrives.
    if (m_count == before || m_stack[m_count - 1].isNum) continue;
    const int32_t op = m_stack[--m_count].op;
    const int32_t n = m_count;
    // Operators empty the stack unless they say otherwise; callsubr, return, callothersubr and pop
    // keep it, because operands pass through them.
    bool clear = true;
    switch (op) {
      case kHstem:
      case kVstem:
        m_stems += n / 2;
        break;
      case kVmoveto:
      case kRmoveto:
      case kHmoveto: {
        int64_t dx = op == kRmoveto || op == kHmoveto ? S(0) : 0;
        int64_t dy = op == kVmoveto ? S(0) : op == kRmoveto ? S(1) : 0;
        // Inside a flex sequence the moves only carry the current point along. Closing the subpath
        // here would break the contour in the middle of the curve.
        if (m_flex) {
          m_x += dx, m_y += dy;
        } else {
          // This must precede the move: the closing edge starts from the old current point.
          finishSubpath(path);
          m_x += dx, m_y += dy;
          m_startX = m_x, m_startY = m_y;
        }
        break;
      }
      case kRlineto:
        beginDrawing(path);
        m_x += S(0), m_y += S(1);
        path->lineTo(double(m_x), double(m_y));
        break;
      case kHlineto:
      case kVlineto:
        beginDrawing(path);
        if (S(0) != 0) {
          (op == kHlineto ? m_x : m_y) += S(0);
          path->lineTo(double(m_x), double(m_y));
        }
        break;
      case kRrcurveto:
      case kVhcurveto:
      case kHvcurveto: {
        beginDrawing(path);
        int64_t x1, y1, x2, y2, x3, y3;
        // The first and last tangents of the two short forms lie on an axis, so four operands
        // suffice. From (0, 0), "10 20 30 40 vhcurveto" gives (0, 10), (20, 40), (60, 40), while
        // hvcurveto gives (10, 0), (30, 30), (30, 70).
        if (op == kRrcurveto) {
          x1 = m_x + S(0), y1 = m_y + S(1);
          x2 = x1 + S(2), y2 = y1 + S(3);
          x3 = x2 + S(4), y3 = y2 + S(5);
        } else if (op == kVhcurveto) {
          x1 = m_x, y1 = m_y + S(0);
          x2 = x1 + S(1), y2 = y1 + S(2);
          x3 = x2 + S(3), y3 = y2;
        } else {
          x1 = m_x + S(0), y1 = m_y;
          x2 = x1 + S(1), y2 = y1 + S(2);
          x3 = x2, y3 = y2 + S(3);
        }
        path->cubicTo(double(x1), double(y1), double(x2), double(y2), double(x3), double(y3));
        m_x = x3, m_y = y3;
        break;
      }
      case kClosepath:
      case kEndchar:
        finishSubpath(path);
        break;
      case kCallsubr:
        clear = false;
        if (n >= 1) {
          // The number is popped before the call, so the subroutine sees only the operands below
          // it. INT64_MIN marks the run as nested, which keeps it from resetting the state.
          int64_t k = S(--m_count);
          if (k >= 0 && k < m_numSubrs && m_subrs[k].data != nullptr && depth < kMaxCallDepth)
            runCharString(m_subrs[k].data, m_subrs[k].length, false, path, INT64_MIN, 0, depth + 1);
        }
        break;
      case kReturn:
        clear = false;
        break;
      case kHsbw:
        // The side bearing is added, not assigned, so that an accent component keeps the origin it
        // was started from.
        m_x += S(0);
        m_advance = int32_t(S(1));
        break;
      case kSbw:
        m_x += S(0), m_y += S(1);
        m_advance = int32_t(S(2));
        break;
      case kSeac:
        if (n >= 5 && depth < kMaxCallDepth) {
          int64_t asb = S(n - 5), adx = S(n - 4), ady = S(n - 3);
          int64_t bchar = S(n - 2), achar = S(n - 1);
          // Position and advance are saved before the components run, as these overwrite both. The
          // accent starts at x + adx - asb and its own hsbw adds its bearing: with x 50, adx 200
          // and asb 30 it starts at 220, and a bearing of 30 brings it to 250.
          int64_t x = m_x;
          int32_t advance = m_advance;
          int32_t base = glyphIndexByStdName(int32_t(bchar));
          int32_t accent = glyphIndexByStdName(int32_t(achar));
          if (base >= 1 && m_charStrings[base].data != nullptr) {
            runCharString(m_charStrings[base].data, m_charStrings[base].length, false, path, 0, 0,
                          depth + 1);
          }
          if (accent >= 1 && m_charStrings[accent].data != nullptr) {
            runCharString(m_charStrings[accent].data, m_charStrings[accent].length, false, path,
                          x + adx - asb, ady, depth + 1);
          }
          m_advance = advance;
        }
        break;
      case kCallothersubr: {
        clear = false;
        int64_t number = n >= 1 ? S(n - 1) : 0;
        if (n >= 5 && number == 0) {
          // End of a flex. The current point goes where two pops and setcurrentpoint will find it:
          // at (120, 40) the stack 50 120 40 3 0 becomes 120 40 40 3, the pops leave 120 40, and
          // setcurrentpoint reads these back.
          m_count = n - 1;
          m_stack[n - 5] = Token{true, int32_t(m_x), 0};
          m_stack[n - 4] = Token{true, int32_t(m_y), 0};
          beginDrawing(path);
          path->lineTo(double(m_x), double(m_y));
          m_flex = false;
        } else if (n >= 2) {
          // Drops the operand count and the routine number but leaves the arguments for later
          // pops. Numbers up to 2 start or continue a flex; "4 1 3 callothersubr pop callsubr"
          // leaves 4, which pop removes, so callsubr finds no operand and runs nothing.
          m_count = n - 2;
          if (number <= 2) m_flex = true;
        } else {
          m_count = 0;
        }
        break;
      }
      case kPop:
        clear = false;
        if (m_count > 0) --m_count;
        break;
      case kSetcurrentpoint:
        // Sets the point absolutely and draws nothing; after a flex the line to it already exists.
        m_x = S(0), m_y = S(1);
        break;
      default:
        break;
    }
    if (clear) m_count = 0;
  }
}
