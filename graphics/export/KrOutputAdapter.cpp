#include "graphics/export/KrOutputAdapter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "font/KrFontContext.h"

namespace {

uint32_t Packed(const uint8_t rgb[3]) {
  return rgb[0] | (static_cast<uint32_t>(rgb[1]) << 8) | (static_cast<uint32_t>(rgb[2]) << 16);
}

bool SameState(const KrPdfFontState& a, const KrPdfFontState& b) {
  return a.size == b.size && a.exactSize == b.exactSize && a.colour == b.colour &&
         a.secondColour == b.secondColour && a.weight == b.weight && a.angle == b.angle &&
         a.attribute == b.attribute && a.italic == b.italic && a.bold == b.bold;
}

// A context tells one emitter of its changes: an emitter that had it lets it
// go (and takes it again when it next draws with it), so that none keeps a
// context that ends without telling it.
void TakeListening(KrFontContext* font, KrFontListener* listener) {
  if (font->listener != nullptr && font->listener != listener) font->listener->contextEnded(font);
  font->setListener(listener);
}

}  // namespace

KrOutputAdapter::KrOutputAdapter(KrFontContext* font) : m_pFont(font) {
  if (font != nullptr) TakeListening(font, this);
}

KrOutputAdapter::~KrOutputAdapter() {
  if (m_pFont != nullptr && m_pFont->listener == this) m_pFont->setListener(nullptr);
  m_pFont = nullptr;
}

KrPdfFontState KrOutputAdapter::stateOf(KrFontContext* f) const {
  KrPdfFontState s{};
  s.size = f->toDeviceY(f->size, true);
  // Only a size in device units has a finer form.
  s.exactSize = f->unitMode == 0 ? f->exactSize : 0;
  s.colour = Packed(f->textColor);
  s.secondColour = Packed(f->secondColor);
  s.weight = f->bold != 0 ? 700 : 400;
  s.angle = 360 - f->rotation;
  s.attribute = (f->underline != 0 ? 1 : 0) | (f->strikeout != 0 ? 2 : 0);
  s.italic = f->italic;
  s.bold = f->bold;
  return s;
}

int32_t KrOutputAdapter::lineHeight() const { return m_pFont != nullptr ? m_pFont->height() : 0; }

int32_t KrOutputAdapter::ascent() const { return m_pFont != nullptr ? m_pFont->ascent() : 0; }

void KrOutputAdapter::handOver(KrFontContext* f, bool face) {
  if (face) selectFontName(f->faceName, f->faceNameLength < 32 ? f->faceNameLength : 32, 1);
  const KrPdfFontState s = stateOf(f);
  if (face || !m_bSent || !SameState(s, m_sent)) {
    setFontAttributes(s);
    m_sent = s;
    m_bSent = true;
  }
}

void KrOutputAdapter::syncFont(KrFontContext* f) {
  if (f == nullptr) return;
  if (f == m_pFont) {
    handOver(f, !m_bSent);
  } else {
    unlinkFont(m_pFont);
    m_pFont = f;
    TakeListening(f, this);
    m_bSent = false;
    handOver(f, true);
  }
}

void KrOutputAdapter::unlinkFont(KrFontContext* f) {
  if (f == nullptr || f != m_pFont) return;
  if (f->listener == this) f->setListener(nullptr);
  m_pFont = nullptr;
  m_bSent = false;
}

void KrOutputAdapter::rotatePoint(const KrPoint& o, KrPoint* p, int32_t degrees) {
  if (p == nullptr) return;
  const float product = static_cast<float>(degrees) * 3.1415927f;
  const double r = static_cast<double>(product) / 180.0;
  const double dx = p->x - o.x;
  const double dy = p->y - o.y;
  const double c = std::cos(r), s = std::sin(r);
  p->x = static_cast<int32_t>(std::trunc(dx * c - dy * s)) + o.x;
  p->y = static_cast<int32_t>(std::trunc(dx * s + dy * c)) + o.y;
}

int32_t KrOutputAdapter::runWidth(KrFontContext* f, const uint16_t* text, int32_t count) {
  const KrFontMeasureKey look = f->measureKey();
  if (!m_bLook || look != m_look) {
    m_look = look;
    m_bLook = true;
    for (int32_t& w : m_widths) w = -1;
  }
  int32_t sum = 0;
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t c = text[i];
    if (c >= 256) {
      // Other characters (surrogate pairs, full cells) as the context measures them.
      int32_t j = i + 1;
      while (j < count && text[j] >= 256) ++j;
      sum += f->rangeWidth(text, i, j - i);
      i = j - 1;
      continue;
    }
    if (m_widths[c] < 0) m_widths[c] = f->charWidth(c);
    sum += m_widths[c];
  }
  return sum;
}

int32_t KrOutputAdapter::drawRun(const uint16_t* text, KrPoint* p, const KrPoint& o, int32_t count,
                                 int32_t extra, int32_t) {
  if (text == nullptr || p == nullptr || count <= 0) return 0;
  KrFontContext* f = m_pFont;
  const int32_t w = f != nullptr ? runWidth(f, text, count) : 0;
  const int32_t escapement = f != nullptr ? f->rotation : 0;
  const int32_t a = extra + escapement;
  // The export target writes a run at its baseline, which the font engine
  // puts the font's pixel size below the cell's top (the line height less
  // the ascent put upright text most of a line too high); a quarter turn of
  // the font's own takes the ascent.
  if (a == 90 && extra == 0) {
    p->y += ascent();
  } else {
    p->y += f != nullptr ? f->toDeviceY(f->size, true) : 0;
  }
  if (a != 0 && extra != 0) rotatePoint(o, p, a);
  if (f == nullptr || a == escapement) {
    drawTextRun(text, count, *p, w, 1.0f);
  } else {
    // The run is written at the total angle; the context's own escapement
    // comes back afterwards (its listener tells the target both times).
    const int32_t saved = f->rotation;
    f->setRotation(a);
    drawTextRun(text, count, *p, w, 1.0f);
    f->setRotation(saved);
  }
  return w;
}

void KrOutputAdapter::faceChanged(const uint16_t* name, int32_t length) {
  setFontName(name, length);
}
void KrOutputAdapter::textColorChanged(uint32_t packed, uint8_t, uint8_t) {
  m_sent.colour = packed;
  setTextColor(packed);
}
void KrOutputAdapter::secondColorChanged(uint32_t packed, uint8_t, uint8_t) {
  m_sent.secondColour = packed;
  setTextColor2(packed);
}
void KrOutputAdapter::sizeChanged(int32_t deviceSize) {
  m_sent.size = deviceSize;
  const int32_t exact = m_pFont != nullptr && m_pFont->unitMode == 0 ? m_pFont->exactSize : 0;
  if (exact == 0 && m_sent.exactSize == 0) {
    setFontSize(deviceSize);
    return;
  }
  // A finer size goes with the whole state it belongs to.
  m_sent.exactSize = exact;
  if (m_bSent) setFontAttributes(m_sent);
}
void KrOutputAdapter::rotationChanged(int32_t angle) {
  m_sent.angle = angle;
  setTextAngle(angle);
}
void KrOutputAdapter::boldChanged(int32_t flag) {
  m_sent.bold = flag;
  m_sent.weight = flag != 0 ? 700 : 400;
  setBold(flag);
}
void KrOutputAdapter::italicChanged(int32_t flag) {
  m_sent.italic = flag;
  setItalic(flag);
}
