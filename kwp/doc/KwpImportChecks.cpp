/*
 * Judges attribute values, converts booleans, character codes and colours, and copies files for
 * the import code. The attribute checks and converters work on their arguments and answer by
 * result code. Failures go through the shared engine status instead: it is changed while it still
 * reads 1, so the first failure recorded stays. The file copy also reads that status, and replaces
 * the kept file only while it is still good.
 */
#include "kwp/doc/KwpImportChecks.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/context/KrEngineContext.h"
#include "common/streams/KrFileObject.h"
#include "common/context/KrFileSystem.h"
#include "common/context/KrHeap.h"
#include "common/text/KrString.h"
#include "font/KrSymbolFonts.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/base/KwpFontRecord.h"
#include "xml_parser/XmlReader.h"

namespace {

// Null counts as length 0, and counting stops at 1 << 20 characters, so a huge value costs no more
// than that to measure.
int32_t lengthOf(const char* s) {
  return s != nullptr ? static_cast<int32_t>(::strnlen(s, 1 << 20)) : 0;
}

// The decimal value of the text (leading sign allowed), saturated to 64 bits.
int64_t valueOf(const char* s) {
  if (s == nullptr) return 0;
  errno = 0;
  // Reading stops at the first character that is not a digit: "12pt" gives 12 and "abc" gives 0.
  // Values out of range come back as the nearest 64-bit limit.
  long long v = std::strtoll(s, nullptr, 10);
  return static_cast<int64_t>(v);
}

// INT64_MIN has no positive counterpart and negating it would overflow. The saturated parse above
// can produce it, so it maps to INT64_MAX.
int64_t absOf(int64_t v) { return v < 0 ? (v == INT64_MIN ? INT64_MAX : -v) : v; }

}  // namespace

int32_t CheckAttrValue(int32_t kind, const char* attributeName, const char* value,
                       XmlHandler* parser) {
  // Length and number are tested separately: the length counts the sign and any trailing text,
  // which the number ignores. For kind 6, "-5400000" passes with 8 characters, while "5400001"
  // gives 2 because of its magnitude.
  const int32_t len = lengthOf(value);
  const int64_t v = valueOf(value);
  switch (kind) {
    case 2:
      // The sign is tested before the length, so a negative value that is also too long answers 3,
      // not 2.
      if (v < 0) return 3;
      return len <= 14 ? 1 : 2;
    case 3:
      return len <= 15 ? 1 : 2;
    case 4:
    case 5:
    case 7:
      return absOf(v) <= 2147483648LL && len <= 13 ? 1 : 2;
    case 6:
      return absOf(v) <= 5400000 && len <= 9 ? 1 : 2;
    case 8:
      if (v < 0) return 3;
      return len <= 9 && v < 21600001 ? 1 : 2;
    case 9:
    case 11:
      return absOf(v) <= 51206400 && len <= 10 ? 1 : 2;
    case 10:
      if (v < 0) return 3;
      return len <= 3 && v <= 8 ? 1 : 2;
    case 12:
      return v >= 0 ? 1 : 3;
    default:
      if (parser != nullptr) ReportBadAttr(attributeName, parser);
      return 0;
  }
}

int32_t CheckAttrEnum(int32_t mode, int32_t kind, const char* value) {
  // This range test also lets the switch below leave its default to the one kind that has no case
  // of its own.
  if (mode != 1 || kind < 0 || kind > 21) return 3;
  const int32_t len = lengthOf(value);
  int32_t limit = 0;
  switch (kind) {
    case 0: case 4: case 6: case 7: case 8: case 9: case 16: case 17: case 19:
      limit = 29;
      break;
    case 5: case 18:
      limit = 49;
      break;
    case 10: case 11: case 12: case 21:
      limit = 9;
      break;
    case 20:
      limit = 15;
      break;
    case 1: {
      // Kind 1 is matched against exact, case-sensitive names instead of by length. The null test
      // must come before strcmp; for the other kinds a null value has length 0 and passes.
      if (len > 9 || value == nullptr) return 3;
      static const char* const kLayouts[] = {"bullseye", "canvas", "cycle", "orgchart",
                                             "radial",   "stacked", "venn"};
      for (const char* name : kLayouts) {
        if (std::strcmp(value, name) == 0) return 1;
      }
      return 3;
    }
    case 2: case 3:
      limit = 7;
      break;
    case 13:
      limit = 18;
      break;
    case 14:
      limit = 16;
      break;
    default:  // 15
      limit = 12;
      break;
  }
  return len <= limit ? 1 : 3;
}

void ReportBadAttr(const char* attributeName, XmlHandler* parser) {
  // The message names the attribute; the trace that would show it is
  // silent in this build.
  char message[128];
  std::snprintf(message, sizeof(message), "%s Value incorrect",
                attributeName != nullptr ? attributeName : "");
  (void)message;
  if (KrEngineContext* ctx = KrGetContext()) {
    if (ctx->m_status.nStatus == 1) ctx->m_status.nStatus = -4;
  }
  if (parser != nullptr) parser->stopParsing();
}

// The flag is written only when the text is recognised, so on an answer of 0 the caller's variable
// keeps its earlier value.
int32_t ParseBool(const char* text, int32_t form, bool* outFlag) {
  if (text == nullptr) return 0;
  bool flag = false;
  switch (form) {
    case 4:
      if (std::strcmp(text, "true") != 0) return 0;
      flag = true;
      break;
    case 5:
      if (std::strcmp(text, "false") != 0) return 0;
      flag = false;
      break;
    case 1:
      // Only the first character counts here: "1", "t" and "true" all set the flag, while "True"
      // and an empty text answer 0.
      if (text[0] == '0' || text[0] == 'f') {
        flag = false;
      } else if (text[0] == '1' || text[0] == 't') {
        flag = true;
      } else {
        return 0;
      }
      break;
    default:
      return 0;
  }
  if (outFlag != nullptr) *outFlag = flag;
  return 1;
}

void removePairs(int32_t* pairs, int32_t* count, int32_t index, int32_t n) {
  if (pairs == nullptr || count == nullptr || index < 0 || index >= *count || n <= 0) return;
  // A request past the end is cut to what is left: with 5 pairs, index 3 and n 4, n becomes 2,
  // nothing is moved and the count drops to 3.
  if (n > *count - index) n = *count - index;
  // Source and target can overlap, hence memmove. Offsets are doubled because a pair is two words:
  // with 5 pairs, index 1 and n 2, the 4 words starting at word 6 move to word 2.
  std::memmove(pairs + 2 * index, pairs + 2 * (index + n),
               static_cast<size_t>(*count - index - n) * 2 * sizeof(int32_t));
  *count -= n;
}

int32_t putU16(uint8_t* buffer, uint16_t value) {
  if (buffer == nullptr) return 0;
  buffer[0] = static_cast<uint8_t>(value & 0xFF);
  buffer[1] = static_cast<uint8_t>(value >> 8);
  return 2;
}

uint16_t symbolCharCode(uint16_t code, uint16_t propIndex) { return symbolCharCode(KwpDoc::current(), code, propIndex); }

uint16_t symbolCharCode(const KwpDoc* doc, uint16_t code, uint16_t propIndex) {
  if (doc == nullptr) return 32;
  // The lookup goes from the property index to the character record, and from its Latin font
  // number to the font record that holds the face name.
  const KwpCharProps& props = KwpChar::recordIn(&doc->m_charProps, propIndex);
  const KwpFontRecord* font = doc->m_fonts.getAt(props.latinFont);
  if (font == nullptr) return 32;
  uint16_t face[33];
  std::memcpy(face, font->faceName, sizeof(font->faceName));
  // The copy has one unit beyond index 31, so the name ends with a terminator even if the stored
  // field has none.
  face[32] = 0;
  // For a symbol face 0xF0A7 becomes 0x0A7; for any other face the answer is a plain space.
  return KrIsWingdingsFont(face) || KrIsSymbolFont(face) ? low12(code) : 32;
}

uint16_t normalizePunctuation(uint16_t code) {
  switch (code) {
    case 150: case 151: case 30:
      return 45;
    case 146:
      return 39;
    case 147: case 148:
      // Opening and closing quotes both become the same straight quote, so their direction is
      // lost, as is the difference between the dashes above.
      return 34;
    case 133:
      return 8230;
    case 160: case 0xD920: case 0xF030: case 0xF06C: case 0xFFA0:
      return 32;
    default:
      return code;
  }
}

uint32_t contrastColour(uint32_t colour) {
  // Red sits in the lowest byte. The weights add up to 1000, so a grey of level 60 gives 60000 and
  // gets black, while level 59 gives 59000 and gets white.
  uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  return 299 * r + 587 * g + 114 * b > 59999 ? 0x000000u : 0xFFFFFFu;
}

void deleteIfExists(const char* path) {
  if (path != nullptr && KrFileExists(path)) KrFileObject::remove(KrString(path));
}

namespace {

// Copies move through a buffer of at most this many bytes.
constexpr int32_t kCopyChunk = 4 << 20;

void failWith(int32_t code) {
  if (KrEngineContext* ctx = KrGetContext()) {
    if (ctx->m_status.nStatus == 1) ctx->m_status.nStatus = code;
  }
}

bool statusGood() {
  KrEngineContext* ctx = KrGetContext();
  return ctx == nullptr || ctx->m_status.nStatus == 1;
}

}  // namespace

int32_t CopyFileWithBackup(const char* source, const char* keptName, const char* destination,
                           bool replace) {
  if (source == nullptr || destination == nullptr) return 0;
  KrString target(destination);
  if (!replace && keptName != nullptr && std::strcmp(keptName, destination) == 0) {
    target = KrString((std::string(destination) + ".qbk").c_str());
  }
  KrFileObject in;
  // The source is opened and measured before the target is created, so a missing or empty source
  // leaves an existing destination untouched.
  if (!in.open(KrString(source), "rb")) return 0;
  const int32_t length = in.size();
  if (length <= 0) return 0;
  KrFileObject out;
  if (!out.open(target, "wb")) {
    failWith(-17);
    return 0;
  }
  // The largest buffer the heap grants: the whole length (at most
  // kCopyChunk), or a half, a third, ... of it.
  const int32_t whole = length < kCopyChunk ? length : kCopyChunk;
  uint8_t* buffer = nullptr;
  int32_t chunk = whole;
  // Each failed request is retried with a smaller share. A full 4 MiB chunk goes down to 4096
  // bytes at part 1024; for a 3-byte file the sizes are 3, 1, 1, and the loop then stops at 0.
  for (int32_t part = 1; buffer == nullptr && part <= 1024; ++part) {
    chunk = whole / part;
    if (chunk <= 0) break;
    buffer = static_cast<uint8_t*>(KrMalloc(chunk));
  }
  if (buffer == nullptr) {
    out.close();
    // The open above has already created the target, so it is removed rather than left behind
    // empty.
    KrFileObject::remove(target);
    failWith(-1);
    return 0;
  }
  int32_t copied = 0;
  bool written = true;
  while (copied < length) {
    const int32_t want = length - copied < chunk ? length - copied : chunk;
    const int32_t got = in.read(buffer, want);
    if (got <= 0) break;
    // A short write counts as a failure, just like one that writes nothing.
    if (out.write(got, buffer) != got) {
      written = false;
      break;
    }
    copied += got;
  }
  KrFree(buffer);
  // Both files are closed before the target's path is removed or renamed below.
  in.close();
  out.close();
  if (!written) {
    KrFileObject::remove(target);
    failWith(-17);
    return 0;
  }
  // An earlier failure elsewhere in the import also blocks this step; the kept file then stays and
  // the copy remains under the target name.
  if (replace && keptName != nullptr && statusGood()) {
    const KrString kept(keptName);
    KrFileObject::remove(kept);
    if (KrFileObject::rename(target, kept)) {
      if (KwpDoc* doc = KwpDoc::current()) doc->m_path = kept;
    } else {
      failWith(-17);
      KrFileObject::remove(target);
    }
  }
  return copied;
}
