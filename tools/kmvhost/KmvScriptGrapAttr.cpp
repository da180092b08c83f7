// `query attributes [kind]`: the graphic-attribute record of a
// word-processor document's, slide's or workbook's selection, as the host's object
// panels read it (112 bytes of little-endian 32-bit words).
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvScript.h"
#include "tools/kmvhost/KmvScriptRun.h"

namespace {

// Answers the graphic-attribute query by letting the engine fill a cleared buffer and printing
// chosen words of it as one line. word() decodes the bytes, rgb() reorders the colours, and
// KmvQueryGrapAttr joins them, printing nothing unless the engine answers 1.
constexpr int kWords = 28;

int32_t word(const uint8_t* rec, int index) {
  const uint8_t* p = rec + index * 4;
  // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more never shifts
  // into an int's sign. Bytes FF FF FF FF give -1, which the fill test relies on.
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

// A COLORREF (0x00BBGGRR) as the RRGGBB the format actions take.
unsigned rgb(int32_t colorref) {
  const uint32_t c = static_cast<uint32_t>(colorref);
  // Red and blue trade places and green stays: 0x00332211 becomes 0x112233. The masks drop the top
  // byte, so %06X prints exactly six digits.
  return (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
}

}  // namespace

KmvActionResult KmvQueryGrapAttr(KmvScriptContext& run, bool kindOnly) {
  using Query = int32_t (*)(void*, int32_t);
  auto fn = reinterpret_cast<Query>(run.engine().symbol("KrGetKWPGrapAttrInfo_Editor"));
  if (fn == nullptr)
    return KmvActionResult::notDone("the library has no KrGetKWPGrapAttrInfo_Editor");
  uint8_t rec[kWords * 4];
  std::memset(rec, 0, sizeof rec);
  if (fn(rec, kindOnly ? 1 : 0) != 1)
    return KmvActionResult::notDone("no document whose selection has graphic attributes");
  if (kindOnly) {
    std::fprintf(run.out(), "attributes kind %d\n", word(rec, 9));
    return KmvActionResult::done();
  }
  char fill[16];
  // -1 has to be caught before rgb(), which would turn it into FFFFFF, the same text as white.
  if (word(rec, 0) == -1)
    std::snprintf(fill, sizeof fill, "none");
  else
    std::snprintf(fill, sizeof fill, "%06X", rgb(word(rec, 0)));
  std::fprintf(
      run.out(),
      "attributes kind %d fill %s gradient %d line %06X width %d style %d arrows 0x%X bright %d "
      "contrast %d transparency %d flip %d mirror %d shadow %d shape-style %d shape-type %d "
      "table-style %d %d rotation %d %d replace %d link %d media %d\n",
      word(rec, 9), fill, word(rec, 1), rgb(word(rec, 2)), word(rec, 3), word(rec, 4),
      static_cast<unsigned>(word(rec, 5)), word(rec, 10), word(rec, 11), word(rec, 12),
      word(rec, 14), word(rec, 15), word(rec, 16), word(rec, 17), word(rec, 18), word(rec, 19),
      word(rec, 20), word(rec, 23), word(rec, 24), word(rec, 25), word(rec, 26), word(rec, 27));
  return KmvActionResult::done();
}
