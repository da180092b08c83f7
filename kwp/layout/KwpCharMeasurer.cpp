#include "kwp/layout/KwpCharMeasurer.h"

#include <cstring>

#include "font/KrFontContext.h"
#include "font/KrThaiText.h"
#include "font/KrVietText.h"

namespace {

KwpCharMeasurer* g_selected = nullptr;

bool isThai(uint16_t c) { return c >= 0x0E01 && c <= 0x0E5B; }

// A font context set up for the request in twips in and twips out.
void setUp(KrFontContext* ctx, const KwpGlyphRequest& r) {
  // Unit mode 1 at 100 % and 96 dpi with size unit 1000.
  ctx->setDeviceScale(1, 10000, 96, 96);
  ctx->setFontBasic(r.size, r.bold, r.italic, 0, 0, 0, 1000);
  if (r.face != nullptr && r.face[0] != 0) ctx->setFaceName(r.face, 32);
  ctx->setSize(r.size, 1000);
  ctx->setScale(r.scale > 0 ? r.scale : 100);
}

// Advances the font engine gave, remembered. Layout asks for the same few
// characters at the same few sizes over and over, and every question pushes
// a whole font context into the engine and finds the face for the character
// anew. The answer depends on the request (code, face name, size, style,
// scale) and on the engine's faces: the engine's face-set serial changes
// when faces are loaded or added and differs between engines; a change
// forgets everything. Face names are kept in a small table and named by
// their slot; a full table is emptied with the answers. Direct-mapped: a
// collision only costs a measurement. The engine is single-threaded (its
// threads take turns), and so is this memory.
class AdvanceMemo {
 public:
  // The remembered advance, or false (with the slot to fill in *where).
  bool find(uint32_t serial, const KwpGlyphRequest& r, int32_t* out, int32_t* where) {
    if (serial != m_serial) {
      forget();
      m_serial = serial;
    }
    int32_t face = faceSlot(r.face);
    if (face < 0) {
      forget();
      face = faceSlot(r.face);
    }
    const uint8_t style = static_cast<uint8_t>((static_cast<uint8_t>(r.bold) != 0 ? 1 : 0) |
                                               (static_cast<uint8_t>(r.italic) != 0 ? 2 : 0));
    const int32_t scale = r.scale > 0 ? r.scale : 100;
    uint32_t h = r.code * 2654435761u;
    h ^= static_cast<uint32_t>(r.size) * 40503u + static_cast<uint32_t>(face) * 131u + style;
    h ^= static_cast<uint32_t>(scale) * 7919u;
    const int32_t i = static_cast<int32_t>((h ^ (h >> 15)) & (kEntries - 1));
    Entry& e = m_entries[i];
    m_probe = Entry{m_generation, r.code, static_cast<uint8_t>(face), style, r.size, scale, 0};
    *where = i;
    if (e.generation == m_generation && e.code == r.code && e.face == face && e.style == style &&
        e.size == r.size && e.scale == scale) {
      *out = e.advance;
      return true;
    }
    return false;
  }
  // Keeps the answer of the request find() last missed.
  void keep(int32_t where, int32_t advance) {
    if (where < 0 || where >= kEntries) return;
    m_entries[where] = m_probe;
    m_entries[where].advance = advance;
  }

 private:
  static constexpr int32_t kEntries = 2048;
  static constexpr int32_t kFaces = 16;  // slot 0: the default face
  static constexpr int32_t kNameUnits = 32;
  struct Entry {
    uint32_t generation;
    uint32_t code;
    uint8_t face;
    uint8_t style;
    int32_t size;
    int32_t scale;
    int32_t advance;
  };
  struct Face {
    uint16_t units[kNameUnits];
    int32_t length;
  };

  void forget() {
    // Generation 0 is never current, so cleared entries never match.
    if (++m_generation == 0) {
      std::memset(m_entries, 0, sizeof m_entries);
      m_generation = 1;
    }
    m_faceCount = 1;
  }
  // The slot of a face name as the font context takes it (up to 32 units,
  // ending at a zero), or -1 when the table is full.
  int32_t faceSlot(const uint16_t* name) {
    if (name == nullptr || name[0] == 0) return 0;
    // Runs of one face are the rule: the last slot is tried first.
    if (m_lastFace > 0 && m_lastFace < m_faceCount && sameName(m_faces[m_lastFace], name)) {
      return m_lastFace;
    }
    for (int32_t f = 1; f < m_faceCount; ++f) {
      if (sameName(m_faces[f], name)) return m_lastFace = f;
    }
    if (m_faceCount == kFaces) return -1;
    int32_t n = 0;
    while (n < kNameUnits && name[n] != 0) ++n;
    std::memcpy(m_faces[m_faceCount].units, name, static_cast<size_t>(n) * 2);
    m_faces[m_faceCount].length = n;
    return m_lastFace = m_faceCount++;
  }
  // The name as far as the context reads it (32 units, or up to a zero).
  static bool sameName(const Face& face, const uint16_t* name) {
    for (int32_t i = 0; i < face.length; ++i) {
      if (name[i] != face.units[i]) return false;
    }
    return face.length == kNameUnits || name[face.length] == 0;
  }

  uint32_t m_serial = 0;
  uint32_t m_generation = 1;
  int32_t m_faceCount = 1;
  int32_t m_lastFace = 0;
  Entry m_probe{};
  Face m_faces[kFaces] = {};
  Entry m_entries[kEntries] = {};
};

AdvanceMemo g_advances;

}  // namespace

KwpCharMeasurer& KwpCharMeasurer::current() {
  if (g_selected != nullptr) return *g_selected;
  static KwpCellMeasurer cells;
  static KwpFontMeasurer fonts;
  return KrFontContext::faceSetSerial() != 0 ? static_cast<KwpCharMeasurer&>(fonts) : cells;
}

void KwpCharMeasurer::select(KwpCharMeasurer* measurer) { g_selected = measurer; }

int32_t KwpCharMeasurer::ascent(const KwpGlyphRequest& r) {
  return r.size > 0 ? r.size - r.size / 5 : 0;
}

int32_t KwpCharMeasurer::descent(const KwpGlyphRequest& r) { return r.size > 0 ? r.size / 5 : 0; }

int32_t KwpCharMeasurer::thaiClusterWidth(const KwpGlyphRequest& request, uint16_t previous) {
  (void)previous;
  // A combining sign adds nothing to its cluster.
  if (ThaiIsCombining(request.code)) return 0;
  return advance(request);
}

uint16_t KwpCharMeasurer::composeVietnamese(uint16_t base, uint16_t context, uint16_t mark) {
  return ComposeVietnamese(base, context, mark);
}

uint16_t KwpCharMeasurer::thaiGlyphVariant(uint16_t next, uint16_t code) {
  // Without a face to ask, the descender-less forms are not known to exist.
  return static_cast<uint16_t>(ThaiDescenderlessFormFor(false, next, code));
}

bool KwpCharMeasurer::isThaiClusterBreak(uint16_t before, uint16_t after) {
  if (!isThai(before) || !isThai(after)) return true;
  // Leading vowels stand before their consonant: no break after them.
  if (before >= 0x0E40 && before <= 0x0E44) return false;
  if (ThaiCombines(before, after) || ThaiIsCombining(after)) return false;
  // SARA AM and SARA AA follow the consonant in its cluster.
  if (after == 0x0E33 || after == 0x0E32 || after == 0x0E30 || after == 0x0E45) return false;
  return true;
}

bool KwpCellMeasurer::isFullCell(uint32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FDF) ||
         (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3130 && c <= 0x318F) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FAF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF01 && c <= 0xFF60);
}

int32_t KwpCellMeasurer::advance(const KwpGlyphRequest& r) {
  int32_t w = isFullCell(r.code) ? r.size : r.size / 2;
  if (r.scale > 0 && r.scale != 100)
    w = static_cast<int32_t>(static_cast<double>(w) * r.scale / 100.0);
  return w;
}

int32_t KwpFontMeasurer::advance(const KwpGlyphRequest& r) {
  const uint32_t serial = KrFontContext::faceSetSerial();
  if (serial == 0) return measure(r);
  int32_t w = 0, where = -1;
  if (g_advances.find(serial, r, &w, &where)) return w;
  w = measure(r);
  g_advances.keep(where, w);
  return w;
}

int32_t KwpFontMeasurer::measure(const KwpGlyphRequest& r) {
  KrFontContext ctx;
  setUp(&ctx, r);
  const int32_t w = ctx.charAdvance(r.code);
  ctx.releaseFont();
  return w;
}

int32_t KwpFontMeasurer::ascent(const KwpGlyphRequest& r) {
  KrFontContext ctx;
  if (ctx.engine == nullptr) return KwpCharMeasurer::ascent(r);
  setUp(&ctx, r);
  const int32_t a = ctx.ascent();
  ctx.releaseFont();
  return a;
}

int32_t KwpFontMeasurer::descent(const KwpGlyphRequest& r) {
  KrFontContext ctx;
  if (ctx.engine == nullptr) return KwpCharMeasurer::descent(r);
  setUp(&ctx, r);
  const int32_t d = ctx.descent();
  ctx.releaseFont();
  return d;
}

uint16_t KwpFontMeasurer::thaiGlyphVariant(uint16_t next, uint16_t code) {
  if (code != 0x0E0D && code != 0x0E10) return 0;
  KrFontContext ctx;
  if (ctx.engine == nullptr) return 0;
  ctx.setDeviceScale(1, 10000, 96, 96);
  ctx.setFontBasic(200, 0, 0, 0, 0, 0, 1000);
  ctx.setSize(200, 1000);
  const uint32_t v = ThaiDescenderlessForm(&ctx, next, code);
  ctx.releaseFont();
  return static_cast<uint16_t>(v);
}
