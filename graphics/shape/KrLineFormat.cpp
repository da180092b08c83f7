/*
 * Keeps a shape's outline values and manages the line-end record they own through a raw pointer.
 * That record is made on the first write to an end and deleted once a kind setter leaves both
 * kinds 0, so a null pointer reads as "no ends". Copies between formats duplicate the record, so
 * that two formats never delete the same one.
 */
#include "graphics/shape/KrLineFormat.h"

int32_t KrToggledAlpha(int32_t alpha, uint8_t toggle) {
  if (toggle == 0) return alpha;
  return alpha < 128 ? 255 : 50;
}

KrLineFormat::~KrLineFormat() {
  delete m_pEnds;
  m_pEnds = nullptr;
}

void KrLineFormat::reset() {
  m_nWidth = 5;
  m_nCap = 0;
  m_nJoin = 1;
  m_nStyle = 1;
  m_nCompound = 1;
  m_crColor = 0;
  m_bHasWidth = 0;
}

void KrLineFormat::clear() {
  delete m_pEnds;
  m_pEnds = nullptr;
  reset();
}

static KrLineEnds* copyEnds(const KrLineEnds* from) {
  if (from == nullptr) return nullptr;
  KrLineEnds* e = new KrLineEnds;
  e->startKind = from->startKind;
  e->endKind = from->endKind;
  e->startSize = from->startSize;
  e->endSize = from->endSize;
  return e;
}

void KrLineFormat::assign(const KrLineFormat& o) {
  // Copied before the old record is deleted, so that assigning a format to itself does not read
  // freed memory.
  KrLineEnds* ends = copyEnds(o.m_pEnds);
  delete m_pEnds;
  m_pEnds = ends;
  m_nWidth = o.m_nWidth;
  m_nCap = o.m_nCap;
  m_nJoin = o.m_nJoin;
  m_nStyle = o.m_nStyle;
  m_nCompound = o.m_nCompound;
  m_nStyleSpare = o.m_nStyleSpare;
  m_crColor = o.m_crColor;
  for (int i = 0; i < 3; ++i) {
    m_aStartAdjust[i] = o.m_aStartAdjust[i];
    m_aEndAdjust[i] = o.m_aEndAdjust[i];
  }
  m_bHasWidth = o.m_bHasWidth;
  m_nAlpha = o.m_nAlpha;
  m_bAlphaToggle = o.m_bAlphaToggle;
}

void KrLineFormat::assignBaked(KrLineFormat& o) {
  m_nStyle = o.m_nStyle;
  m_nCompound = o.m_nCompound;
  m_nWidth = o.m_nWidth;
  m_nCap = o.m_nCap;
  m_nJoin = o.m_nJoin;
  m_crColor = o.m_crColor;
  m_nAlpha = o.effectiveAlpha();
  // On itself only the alpha changes; the ends are already its own.
  if (&o == this) return;
  if (o.m_pEnds != nullptr && o.m_pEnds->startKind == 0 && o.m_pEnds->endKind == 0) {
    delete o.m_pEnds;
    o.m_pEnds = nullptr;
  }
  // A source without ends leaves this format's own ends in place.
  if (o.m_pEnds != nullptr) {
    KrLineEnds* ends = copyEnds(o.m_pEnds);
    delete m_pEnds;
    m_pEnds = ends;
  }
}

void KrLineFormat::setStartAdjust(int32_t a, int32_t b, int32_t c) {
  m_aStartAdjust[0] = a;
  m_aStartAdjust[1] = b;
  m_aStartAdjust[2] = c;
}

void KrLineFormat::setEndAdjust(int32_t a, int32_t b, int32_t c) {
  m_aEndAdjust[0] = a;
  m_aEndAdjust[1] = b;
  m_aEndAdjust[2] = c;
}

KrLineEnds* KrLineFormat::ensureEnds() {
  if (m_pEnds == nullptr) m_pEnds = new KrLineEnds;
  return m_pEnds;
}

void KrLineFormat::normalizeEnds() {
  if (m_pEnds != nullptr && m_pEnds->startKind == 0 && m_pEnds->endKind == 0) {
    delete m_pEnds;
    m_pEnds = nullptr;
  }
}

// A size alone creates a record with both kinds 0, which lasts until a kind setter or a baked copy
// finds it so.
void KrLineFormat::setStartSize(int32_t size) { ensureEnds()->startSize = size; }
void KrLineFormat::setEndSize(int32_t size) { ensureEnds()->endSize = size; }

void KrLineFormat::setStartKind(int32_t kind) {
  ensureEnds()->startKind = kind;
  normalizeEnds();
}

void KrLineFormat::setEndKind(int32_t kind) {
  ensureEnds()->endKind = kind;
  normalizeEnds();
}

void KrLineFormat::setEndKinds(int32_t startKind, int32_t endKind) {
  // Both kinds are written before the check. Going from (3, 0) to (0, 2) thus keeps the sizes,
  // while setStartKind(0) followed by setEndKind(2) would delete the record, sizes included, in
  // between.
  KrLineEnds* e = ensureEnds();
  e->startKind = startKind;
  e->endKind = endKind;
  normalizeEnds();
}

int32_t KrLineFormat::effectiveAlpha() const { return KrToggledAlpha(m_nAlpha, m_bAlphaToggle); }

bool KrLineFormat::isInvisible() const {
  // Alpha 0 counts only with the toggle off, since the toggle turns 0 into 255.
  return m_nCompound == 0 || (m_bAlphaToggle == 0 && m_nAlpha == 0) || m_nStyle == 0;
}

uint32_t KrLineFormat::styleWord() const {
  // Style 1 and compound 1 with spare 0 give 0x0101.
  return static_cast<uint32_t>(m_nStyle) | (static_cast<uint32_t>(m_nCompound) << 8) |
         (static_cast<uint32_t>(m_nStyleSpare) << 16);
}
