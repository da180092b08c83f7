/*
 * Holds the optional parts of a shape's format and answers questions about them. A null pointer
 * marks a part as absent: effect getters then answer a shared default, and an effect setter given
 * a size field of -1 leaves the pointer null, so setting a default removes the effect. The shadow
 * and picture parts are made with new when first asked for, while the five effect records are
 * blocks from KrMalloc, and each kind must be released its own way. Copying one format to another
 * goes through the same setters, so the target owns its own records.
 */
#include "graphics/shape/KrShapeFormat.h"

#include <new>

#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShadowFormat.h"

namespace {

// Process-wide defaults. The reflection's end alpha and vertical scale take
// the readers' defaults (0 and 100000); nothing reads them from here.
const KrGlowEffect kGlow{kEffectGlow, -1, 0xFFFFFF, 0};
const KrSoftEdgeEffect kSoftEdge{kEffectSoftEdge, -1};
// The values are positional and must follow the field order of the record. Here -1 is the blur
// radius that marks absence, and 5400000 is a fade direction of 90 degrees.
const KrReflectionEffect kReflection{
    kEffectReflection, 0, 0, -1, 0, 0, 100000, 0, 0, 100000, 5400000, 0, 0, 100000, 100000};
const KrOuterShadowEffect kOuterShadow{
    kEffectOuterShadow, 0, 0, -1, 5400000, 0, 0, 0, 100000, 100000, 0xFFFFFF, 0};
const KrInnerShadowEffect kInnerShadow{kEffectInnerShadow, -1, 0, 0, 0xFFFFFF, 0};

// The block comes from the engine heap, so it must go back through freeBlock and not delete.
// Failure throws and does not answer null.
template <typename T>
T* copyBlock(const T& from) {
  void* block = KrMalloc(static_cast<int32_t>(sizeof(T)));
  if (block == nullptr) throw std::bad_alloc();
  return new (block) T(from);
}

// Takes the pointer by reference to null it, since null is what the getters and hasEffects read as
// absent. No destructor runs, which suits plain records alone.
template <typename T>
void freeBlock(T*& p) {
  KrFree(p);
  p = nullptr;
}

}  // namespace

const KrGlowEffect& KrDefaultGlow() { return kGlow; }
const KrSoftEdgeEffect& KrDefaultSoftEdge() { return kSoftEdge; }
const KrReflectionEffect& KrDefaultReflection() { return kReflection; }
const KrOuterShadowEffect& KrDefaultOuterShadow() { return kOuterShadow; }
const KrInnerShadowEffect& KrDefaultInnerShadow() { return kInnerShadow; }

// 14400 / 9144 equals 1000 / 635, at 635 EMU to a twip: one point, 12700 EMU, gives 20000, which
// is 20 twips.
int32_t KrEmuToFineTwips(int32_t emu) { return KrMulDiv(emu, 14400, 9144); }

KrShapeFormat::KrShapeFormat() : m_fill(kFillNone) {}

KrShapeFormat::~KrShapeFormat() {
  delete m_pShadow;
  m_pShadow = nullptr;
  delete m_pPicture;
  m_pPicture = nullptr;
  freeEffects();
}

void KrShapeFormat::freeEffects() {
  freeBlock(m_pGlow);
  freeBlock(m_pReflection);
  freeBlock(m_pOuterShadow);
  freeBlock(m_pInnerShadow);
  freeBlock(m_pSoftEdge);
}

// Touches the line and fill alone; shadow, picture and effects stay.
void KrShapeFormat::resetParts() {
  m_line.reset();
  m_fill.reset(kFillNone);
}

// Creates the part on the first call, so even a caller that just wants to look leaves one behind.
// The format keeps ownership.
KrShadowFormat* KrShapeFormat::shadow() {
  if (m_pShadow == nullptr) m_pShadow = new KrShadowFormat;
  return m_pShadow;
}

void KrShapeFormat::setShadow(const KrShadowFormat& s) {
  if (&s == m_pShadow) return;
  *shadow() = s;
}

KrPictureFormat* KrShapeFormat::picture() {
  if (m_pPicture == nullptr) m_pPicture = new KrPictureFormat;
  return m_pPicture;
}

const KrGlowEffect& KrShapeFormat::glow() const { return m_pGlow ? *m_pGlow : kGlow; }
const KrReflectionEffect& KrShapeFormat::reflection() const {
  return m_pReflection ? *m_pReflection : kReflection;
}
const KrOuterShadowEffect& KrShapeFormat::outerShadow() const {
  return m_pOuterShadow ? *m_pOuterShadow : kOuterShadow;
}
const KrInnerShadowEffect& KrShapeFormat::innerShadow() const {
  return m_pInnerShadow ? *m_pInnerShadow : kInnerShadow;
}
const KrSoftEdgeEffect& KrShapeFormat::softEdge() const {
  return m_pSoftEdge ? *m_pSoftEdge : kSoftEdge;
}

void KrShapeFormat::setGlow(const KrGlowEffect& e) {
  // Copied before the free because e may refer to the very block being released, as in
  // setGlow(glow()). The other effect setters depend on the same order.
  KrGlowEffect v = e;
  freeBlock(m_pGlow);
  if (v.radius != -1) m_pGlow = copyBlock(v);
}

void KrShapeFormat::setReflection(const KrReflectionEffect& e) {
  KrReflectionEffect v = e;
  freeBlock(m_pReflection);
  if (v.blurRadius != -1) m_pReflection = copyBlock(v);
}

void KrShapeFormat::setOuterShadow(const KrOuterShadowEffect& e) {
  KrOuterShadowEffect v = e;
  freeBlock(m_pOuterShadow);
  if (v.blurRadius != -1) m_pOuterShadow = copyBlock(v);
}

void KrShapeFormat::setInnerShadow(const KrInnerShadowEffect& e) {
  KrInnerShadowEffect v = e;
  freeBlock(m_pInnerShadow);
  if (v.blurRadius != -1) m_pInnerShadow = copyBlock(v);
}

void KrShapeFormat::setSoftEdge(const KrSoftEdgeEffect& e) {
  KrSoftEdgeEffect v = e;
  freeBlock(m_pSoftEdge);
  if (v.radius != -1) m_pSoftEdge = copyBlock(v);
}

bool KrShapeFormat::hasShadow() const {
  if (m_pShadow == nullptr) return false;
  // A shadow record may exist and still mean no shadow: types -1, 6, 7 and 8 count as none.
  int32_t t = m_pShadow->m_nShadowType;
  return t != -1 && t != 6 && t != 7 && t != 8;
}

bool KrShapeFormat::hasEffects() const {
  return m_pGlow != nullptr || m_pReflection != nullptr || m_pOuterShadow != nullptr ||
         m_pInnerShadow != nullptr || m_pSoftEdge != nullptr;
}

bool KrShapeFormat::hasFillOrPicture() const {
  if (m_fill.m_nType != kFillNone) return true;
  // A picture part with neither id nor handle is empty and counts as no picture, which matters
  // because picture() can create such a part.
  return m_pPicture != nullptr && (m_pPicture->m_nPictureId != 0 || m_pPicture->m_nHandle != 0);
}

// Wider than the picture test in hasFillOrPicture: a picture held by the fill counts too, whatever
// the fill's type.
bool KrShapeFormat::hasPictureSource() const {
  auto holds = [](const KrPictureFormat* p) {
    return p != nullptr && (p->m_nPictureId != 0 || p->m_nHandle != 0);
  };
  return holds(m_pPicture) || holds(m_fill.m_pPicture);
}

bool KrShapeFormat::isFillInvisible() const {
  // The fill's alpha decides even when the shape has a picture and no fill.
  return !hasFillOrPicture() || m_fill.effectiveAlpha() == 0;
}

// Not a full replacement: a missing shadow in the source removes this one's, but a missing picture
// or effect leaves the existing one in place.
void KrShapeFormat::assign(KrShapeFormat& from) {
  if (&from == this) return;
  m_line.assignBaked(from.m_line);
  m_fill.assign(from.m_fill);
  if (from.m_pShadow != nullptr) {
    // The copy is made before the old shadow is deleted, so a throw from new leaves the old one
    // intact.
    KrShadowFormat* s = new KrShadowFormat(*from.m_pShadow);
    delete m_pShadow;
    m_pShadow = s;
  } else {
    delete m_pShadow;
    m_pShadow = nullptr;
  }
  if (from.m_pPicture != nullptr) {
    KrPictureFormat* p = new KrPictureFormat(*from.m_pPicture);
    delete m_pPicture;
    m_pPicture = p;
  }
  m_bFlipH = from.m_bFlipH;
  m_bFlipV = from.m_bFlipV;
  // The source's own flag or its fill's tile flag is enough to set this one.
  m_bTileCopy = (from.m_bTileCopy != 0 || from.m_fill.m_bTile != 0) ? 1 : 0;
  m_nRotation = from.rotation();
  m_bOoxmlSource = from.m_bOoxmlSource;
  m_bDocxSource = from.m_bDocxSource;
  m_nRotationOffset = from.m_nRotationOffset;
  m_bReserved = from.m_bReserved;
  if (from.m_pGlow) setGlow(*from.m_pGlow);
  if (from.m_pReflection) setReflection(*from.m_pReflection);
  if (from.m_pOuterShadow) setOuterShadow(*from.m_pOuterShadow);
  if (from.m_pInnerShadow) setInnerShadow(*from.m_pInnerShadow);
  if (from.m_pSoftEdge) setSoftEdge(*from.m_pSoftEdge);
  m_nReserved = from.m_nReserved;
  m_bReserved2 = from.m_bReserved2;
}
