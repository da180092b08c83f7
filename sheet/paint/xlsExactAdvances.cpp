#include "sheet/paint/xlsExactAdvances.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/text/KrSurrogates.h"

namespace {

// Everything of a context the font engine measures a character by (its
// colours and where it is turned about do not change a width), packed in
// a fixed block so that looks compare as bytes.
struct KeyWriter {
  xlsAdvanceMemo::Key* key;
  size_t at = 0;
  template <class T>
  void put(const T& v) {
    static_assert(sizeof v <= sizeof key->bytes, "key field too large");
    if (at + sizeof v > sizeof key->bytes) return;
    std::memcpy(key->bytes + at, &v, sizeof v);
    at += sizeof v;
  }
};

void LookKey(const KrFontContext& f, xlsAdvanceMemo::Key* key) {
  std::memset(key->bytes, 0, sizeof key->bytes);
  KeyWriter w{key};
  w.put(f.engine);
  w.put(KrFontContext::faceSetSerial());
  w.put(f.faceNameLength);
  // The face's own units only (what lies past its length is no part of it).
  uint16_t face[sizeof f.faceName / sizeof f.faceName[0]] = {};
  std::memcpy(face, f.faceName, std::min<size_t>(f.faceNameLength, sizeof face / sizeof face[0]) * sizeof face[0]);
  w.put(face);
  w.put(f.sizeUnit);
  w.put(f.size);
  w.put(f.italic);
  w.put(f.bold);
  w.put(f.underline);
  w.put(f.styleBytes);
  w.put(f.strikeout);
  w.put(f.shadowColor);
  w.put(f.shadowDirection);
  w.put(f.rotation);
  w.put(f.renderFlag);
  w.put(f.emboss);
  w.put(f.engrave);
  w.put(f.effectMode);
  w.put(f.unitMode);
  w.put(f.zoom);
  w.put(f.dpiX);
  w.put(f.dpiY);
  w.put(f.scalePercent);
  w.put(f.hint);
  w.put(f.layoutValue);
}

}  // namespace

std::shared_ptr<xlsAdvanceMemo::Look> xlsAdvanceMemo::lookOf(const KrFontContext& font) {
  Key key;
  LookKey(font, &key);
  if (m_last < m_looks.size() && m_looks[m_last]->key == key) return m_looks[m_last];
  for (size_t i = 0; i < m_looks.size(); ++i) {
    if (m_looks[i]->key == key) {
      m_last = i;
      return m_looks[i];
    }
  }
  if (m_looks.size() >= kMaxLooks) m_looks.erase(m_looks.begin());
  auto look = std::make_shared<Look>();
  look->key = key;
  m_looks.push_back(look);
  m_last = m_looks.size() - 1;
  return look;
}

void xlsExactAdvances::bind(const KrFontContext& font, int32_t twips, int32_t dpi, int32_t zoom,
                            xlsAdvanceMemo* memo) {
  const KrFontMeasureKey key = font.measureKey();
  if (m_bound && key == m_source && twips == m_sourceTwips && dpi == m_sourceDpi &&
      zoom == m_sourceZoom && memo == m_sourceMemo) {
    reset();
    return;
  }
  m_source = key;
  m_sourceTwips = twips;
  m_sourceDpi = dpi;
  m_sourceZoom = zoom;
  m_sourceMemo = memo;
  m_twips = font;
  m_twips.selection = KrFontContext::Selection();
  m_twips.setListener(nullptr);
  // Logical units are twips at the page's dpi and zoom: the reference
  // widths come at the font's own height, the others from the glyphs drawn
  // at the page's size.
  m_twips.setDeviceScale(2, std::max(1, zoom), std::max(1, dpi), std::max(1, dpi));
  m_twips.setSize(std::max(1, twips), m_twips.sizeUnit);
  m_pxPerTwip = static_cast<double>(std::max(1, dpi)) * std::max(1, zoom) / (1440.0 * 10000.0);
  m_look = memo != nullptr ? memo->lookOf(m_twips) : std::make_shared<xlsAdvanceMemo::Look>();
  m_bound = true;
  reset();
}

void xlsExactAdvances::reset() {
  m_units = nullptr;
  m_sums.clear();
}

int32_t xlsExactAdvances::charTwips(uint32_t c) {
  if (m_look == nullptr) return m_twips.charWidth(c);
  if (c < 256) {
    int32_t& w = m_look->latin[c];
    if (w < 0) w = std::max(0, m_twips.charWidth(c));
    return w;
  }
  const auto hit = m_look->other.find(c);
  if (hit != m_look->other.end()) return hit->second;
  const int32_t w = std::max(0, m_twips.charWidth(c));
  if (m_look->other.size() < xlsAdvanceMemo::kMaxChars) m_look->other.emplace(c, w);
  return w;
}

int32_t xlsExactAdvances::advanceAt(const uint16_t* units, int32_t i, int32_t base, int32_t end) {
  // A surrogate pair's character counts at its second unit (the first
  // alone would be a box): a range holds it once it holds both.
  const uint32_t c = units[i];
  if (KrIsLowSurrogate(c) && i > base && KrIsHighSurrogate(units[i - 1]))
    return charTwips(KrCombineSurrogates(units[i - 1], c));
  if (!KrIsHighSurrogate(c) || (i + 1 < end && !KrIsLowSurrogate(units[i + 1]))) return charTwips(c);
  return 0;
}

int32_t xlsExactAdvances::pixelAt(const uint16_t* units, int32_t end) {
  while (static_cast<int32_t>(m_sums.size()) <= end - m_base) {
    const int32_t i = m_base + static_cast<int32_t>(m_sums.size()) - 1;
    const int64_t twips = m_sums.back().twips + std::max(0, advanceAt(units, i, m_base, end));
    m_sums.push_back({twips, static_cast<int32_t>(std::lround(static_cast<double>(twips) * m_pxPerTwip))});
  }
  return m_sums[static_cast<size_t>(end - m_base)].px;
}

int32_t xlsExactAdvances::width(const uint16_t* units, int32_t start, int32_t count) {
  if (units == nullptr || count <= 0 || start < 0) return 0;
  // The sums run from the first unit measured (a rich run's start).
  if (units != m_units || start < m_base) {
    m_units = units;
    m_base = start;
    m_sums.assign(1, Sum());
  }
  return pixelAt(units, start + count) - pixelAt(units, start);
}

int32_t xlsExactAdvances::textWidth(const uint16_t* units, int32_t count) {
  if (units == nullptr || count <= 0) return 0;
  int64_t sum = 0;
  for (int32_t i = 0; i < count; ++i) sum += std::max(0, advanceAt(units, i, 0, count));
  return static_cast<int32_t>(std::lround(static_cast<double>(sum) * m_pxPerTwip));
}
