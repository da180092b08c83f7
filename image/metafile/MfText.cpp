// Metafile text: 8-bit strings converted to UTF-16 by the font's charset (with
// the few typographic bytes that common faces carry rewritten), then placed
// by the text alignment and drawn through the painter's font context.
#include <algorithm>
#include <string>
#include <vector>

#include "common/text/KrCodePage.h"
#include "common/text/KrString.h"
#include "common/text/KrSymbolFaces.h"
#include "graphics/painter/KrPainter.h"
#include "image/metafile/MfPlayer_p.h"

namespace {

// Bytes of the typographic faces that become UTF-8 sequences.
struct MfByteMap {
  uint8_t byte;
  const char* utf8;
};
const MfByteMap kTypographic[] = {
    {0x85, "\xE2\x80\xA6"}, {0x86, "\xE2\x80\xA0"}, {0x93, "\xE2\x80\x9C"}, {0x94, "\xE2\x80\x9D"},
    {0x96, "\xE2\x80\x93"}, {0xC4, "\xCE\x94"},     {0xE5, "\xCE\xB5"},
};

int32_t codePageOf(const MfFont* font) {
  const int32_t charset = font != nullptr ? font->m_nCharset : 0;
  switch (charset) {
    case 161:
      return 1253;
    case 238:
      return 1250;
    case 134:
      return 936;
    default:
      return 0;
  }
}

}  // namespace

void MfPlayback::textOut8(int32_t x, int32_t y, const uint8_t* bytes, uint32_t count,
                          const int16_t* advances) {
  if (count == 0 || bytes == nullptr) return;
  const MfFont* font = static_cast<const MfFont*>(m_state.font.get());
  if (font != nullptr && font->faceIs("MT Extra")) return;
  // Conversion stops at the first NUL byte.
  uint32_t n = 0;
  while (n < count && bytes[n] != 0) ++n;
  if (n == 0) return;
  std::vector<uint16_t> units(n + 1, 0);
  int32_t length = 0;
  if (font != nullptr && font->faceIs("Symbol")) {
    for (uint32_t i = 0; i < n; ++i) units[i] = bytes[i];
    length = static_cast<int32_t>(n);
  } else if (font != nullptr && (font->faceIs("Euclid Symbol") || font->faceIs("MT Symbol"))) {
    // MathType's faces of Symbol's codes (its braces, brackets, operators)
    // draw the characters those codes show: as letters of a text face they
    // came out as stray accented letters and boxes.
    for (uint32_t i = 0; i < n; ++i) {
      const char16_t shown = KrSymbolFaceToUnicode(KrSymbolFace::kSymbol, bytes[i]);
      units[i] = shown != 0 ? shown : bytes[i];
    }
    length = static_cast<int32_t>(n);
  } else {
    std::string utf8;
    bool rewritten = false;
    if (font != nullptr && (font->faceIs("Times New Roman") || font->faceIs("Arial") ||
                            font->faceIs("Times") || font->faceIs("Calibri"))) {
      for (uint32_t i = 0; i < n; ++i) {
        const char* seq = nullptr;
        for (const auto& m : kTypographic) {
          if (m.byte == bytes[i]) seq = m.utf8;
        }
        if (seq != nullptr) {
          utf8 += seq;
          rewritten = true;
        } else {
          utf8 += static_cast<char>(bytes[i]);
        }
      }
    }
    if (rewritten) {
      units.assign(utf8.size() + 1, 0);
      length = KrMultiByteToWideChar(kKrCodePageUtf8, utf8.data(), static_cast<int32_t>(utf8.size()),
                                     units.data(), static_cast<int32_t>(units.size()));
    } else {
      length = KrMultiByteToWideChar(codePageOf(font), reinterpret_cast<const char*>(bytes),
                                     static_cast<int32_t>(n), units.data(),
                                     static_cast<int32_t>(units.size()));
      if (length <= 0) {
        // No converter for the code page on this platform: the bytes as Latin-1.
        for (uint32_t i = 0; i < n; ++i) units[i] = bytes[i];
        length = static_cast<int32_t>(n);
      }
    }
  }
  if (length <= 0) return;
  length = std::min<int32_t>(length, static_cast<int32_t>(units.size()) - 1);
  std::vector<int16_t> regrouped;
  if (advances != nullptr) {
    // One advance per unit: a zero after an advance belongs to the second
    // byte of a double-byte character.
    uint32_t a = 0;
    for (int32_t u = 0; u < length && a < n; ++u) {
      regrouped.push_back(advances[a++]);
      if (a < n && advances[a] == 0) ++a;
    }
    regrouped.resize(static_cast<size_t>(length), 0);
  }
  drawText(units.data(), length, x, y, advances != nullptr ? regrouped.data() : nullptr);
}

void MfPlayback::drawText(const uint16_t* units, int32_t count, int32_t x, int32_t y,
                          const int16_t* advances) {
  if (count <= 0) return;
  KrString text(reinterpret_cast<const KrChar*>(units), static_cast<uint32_t>(count));
  const int32_t align = m_state.textAlign;
  const int32_t vertical = align & 24, horizontal = align & 6;
  if (vertical == 8) {
    y -= m_font.height();
  } else if (vertical == 24) {
    y -= m_font.height() - m_font.descent();
  }
  const MfFont* font = static_cast<const MfFont*>(m_state.font.get());
  const bool decorated = font != nullptr && (font->m_bUnderline || font->m_bStrikeOut);
  int32_t width = 0;
  if (horizontal == 2 || horizontal == 6 || decorated) {
    if (advances != nullptr) {
      for (int32_t i = 0; i < count; ++i) width += advances[i];
    } else {
      width = m_font.textWidth(&text);
    }
  }
  if (horizontal == 2 || horizontal == 6) x -= horizontal == 2 ? width : width / 2;
  const int32_t rotation = m_font.getRotation();
  if (rotation != 0) {
    m_font.setRotationOrigin(0, 0);
    if (rotation == 90) {
      x -= m_font.height();
    } else if (rotation == 270) {
      x += m_font.height();
      y -= m_font.height();
    }
  }
  m_font.drawString(m_pPainter, x, y, &text, count, advances);
  // The font's underline and strike-out, in the text colour, along the
  // baseline of horizontal text.
  if (decorated && rotation == 0 && width > 0) {
    // The baseline: the foot of a capital H below the drawing's top.
    int32_t box[4];
    const int32_t ascent = m_font.ascent(), descent = m_font.descent();
    const int32_t baseline = y + (m_font.glyphBox(box, 'H') != 0 ? box[3] : ascent);
    const int32_t thick = std::max(1, (ascent + descent) / 16);
    const uint32_t c = m_state.textColor;
    auto bar = [&](int32_t top) {
      m_pPainter->fillSolidRectRGB(x, top, x + width, top + thick, uint8_t(c & 255),
                                   uint8_t((c >> 8) & 255), uint8_t((c >> 16) & 255));
    };
    if (font->m_bUnderline) bar(baseline + std::max(1, descent / 3));
    if (font->m_bStrikeOut) bar(baseline - ascent * 3 / 10 - thick / 2);
  }
}
