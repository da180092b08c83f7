/*
 * Creates, copies and destroys shapes and keeps the memory they own consistent, next to small
 * state changes and queries about presets and rotation. Custom properties are untyped pointers
 * with a kind number, and the code that frees, copies and appends them agrees on what each kind
 * owns. The 3-D state is two records plus a model that points at the same records, so the model is
 * made after them and dropped with them. Copying builds on the same helpers as normal use and
 * hands out either a whole shape or null.
 */
#include "graphics/shape/KrShape.h"

#include <cstring>
#include <new>

#include "common/context/KrHeap.h"
#include "graphics/shape/KrShapePictureHooks.h"
#include "graphics/shape/KrShapeRecords.h"
#include "graphics/shape/KrShapeRenderItems.h"
#include "graphics/shape/ShapeExtrusionModel.h"

void ShapeClipRecord::destroy(ShapeClipRecord* record) {
  // The rectangles go first because their pointers live inside the record.
  if (record == nullptr) return;
  for (KrRect* r : record->rects) KrFree(r);
  KrFree(record);
}

namespace {

// Takes the pointer by reference and nulls it, so a repeated call finds nothing to delete.
void deletePicture(CachedPicture*& p) {
  if (p != nullptr && KrShapePictures().deletePicture != nullptr) {
    KrShapePictures().deletePicture(p);
  }
  p = nullptr;
}

// Returns a new array the caller owns, or null when memory runs out. An empty source skips
// duplicate and gives an empty array, so null can only mean failure.
template <typename T>
KrTypedArray<T>* copyArray(const void* data) {
  auto* from = static_cast<const KrTypedArray<T>*>(data);
  auto* to = new (std::nothrow) KrTypedArray<T>();
  if (to == nullptr) return nullptr;
  if (from->count() > 0 && !to->duplicate(*from)) {
    delete to;
    return nullptr;
  }
  return to;
}

// Frees the data of one property by the ownership of its kind.
void freeProp(ShapeCustomProp& p) {
  // The kind alone decides the type of the cast, so it must match how the data was made: kind 1
  // comes from KrMalloc, the others from new. A new owned kind needs a case here and in
  // copyCustomPropsTo.
  switch (p.kind) {
    case 1:
      KrFree(p.data);
      break;
    case 2:
      delete static_cast<KrTypedArray<GeometryGuide>*>(p.data);
      break;
    case 3:
      delete static_cast<KrTypedArray<GeometryVertex>*>(p.data);
      break;
    case 4:
      delete static_cast<KrTypedArray<GeometrySegment>*>(p.data);
      break;
    case 7:
      delete static_cast<KrTypedArray<int32_t>*>(p.data);
      break;
    default:
      break;  // not owned
  }
  p.data = nullptr;
}

}  // namespace

KrShape* KrShape::create(int32_t preset, KrRect /*rect*/) {
  return new (std::nothrow) KrShape(preset);
}

KrShape* KrShape::createFill(KrRect rect, const KrFillFormat& fill) {
  KrShape* shape = create(1, rect);
  if (shape == nullptr) return nullptr;
  shape->setFill(fill);
  shape->m_line.m_nStyle = 0;
  return shape;
}

KrShape::KrShape(int32_t preset) : m_nPreset(preset) {
  // Clears the given marks with the values, so every adjust value starts as not given.
  std::memset(&m_adjust, 0, sizeof(m_adjust));
  m_geometry.reset();
}

KrShape::~KrShape() {
  deletePicture(m_pPictureCache);
  deletePicture(m_pFillPicture);
  delete m_pRenderItems;
  m_pRenderItems = nullptr;
  clearCustomProps();
  delete m_pTextPath;
  m_pTextPath = nullptr;
  delete m_pExtrusion;
  m_pExtrusion = nullptr;
  delete m_pExtrusionView;
  m_pExtrusionView = nullptr;
  delete m_pExtrusionModel;
  m_pExtrusionModel = nullptr;
  ShapeClipRecord::destroy(m_pClipRects);
  m_pClipRects = nullptr;
}

KrShape* KrShape::clone() const {
  KrShape* copy = new (std::nothrow) KrShape(m_nPreset);
  if (copy == nullptr) return nullptr;
  try {
    // The format copy only reads the source; it takes a non-const source
    // because copying a line may drop the source's empty line-end record.
    copy->KrShapeFormat::assign(const_cast<KrShape&>(*this));
    copy->m_adjust = m_adjust;
    const KrShapePictureHooks& hooks = KrShapePictures();
    if (hooks.clonePicture != nullptr) {
      // A null answer from the hook does not fail the copy, which then simply has no picture
      // object in that place.
      if (m_pPictureCache != nullptr) copy->m_pPictureCache = hooks.clonePicture(m_pPictureCache);
      if (m_pFillPicture != nullptr) copy->m_pFillPicture = hooks.clonePicture(m_pFillPicture);
    }
    if (m_pTextPath != nullptr) {
      copy->m_pTextPath = new ShapeTextPath;
      copy->m_pTextPath->assign(*m_pTextPath);
    }
    copy->m_nFlags = m_nFlags;
    // The 3-D records are copied only under the flag; without it the copy has neither, and
    // ensureExtrusion below returns at once.
    if (m_nFlags & kShapeHas3D) {
      if (m_pExtrusionView != nullptr) {
        copy->m_pExtrusionView = new ShapeExtrusionView;
        copy->m_pExtrusionView->assign(*m_pExtrusionView);
      }
      if (m_pExtrusion != nullptr) {
        copy->m_pExtrusion = new ShapeExtrusion;
        copy->m_pExtrusion->assign(*m_pExtrusion);
      }
    }
    // The copy gets a model of its own, tied to its own records; sharing the source's model would
    // free it twice.
    copy->ensureExtrusion();
    if (!copyCustomPropsTo(copy)) throw std::bad_alloc();
  } catch (const std::bad_alloc&) {
    // No half-made copy reaches the caller.
    delete copy;
    return nullptr;
  }
  copy->m_bPresetVariant = m_bPresetVariant;
  copy->m_bEffectsEnabled = m_bEffectsEnabled;
  copy->m_bRotationEnabled = m_bRotationEnabled;
  copy->m_bEffectsLocal = m_bEffectsLocal;
  return copy;
}

// Copies the properties in order and stops at the first failure, leaving those already added to
// the target, whose owner must discard them.
bool KrShape::copyCustomPropsTo(KrShape* to) const {
  for (uint32_t i = 0; i < m_customProps.count(); ++i) {
    ShapeCustomProp p = *m_customProps.elementAt(i);
    void* data = p.data;
    if (data != nullptr) {
      switch (p.kind) {
        case 1: {
          void* block = KrMalloc(16);
          if (block == nullptr) return false;
          // Kind 1 data is a fixed block of 16 bytes; a shorter one would be read past its end.
          std::memcpy(block, p.data, 16);
          data = block;
          break;
        }
        case 2:
          data = copyArray<GeometryGuide>(p.data);
          break;
        case 3:
          data = copyArray<GeometryVertex>(p.data);
          break;
        case 4:
          data = copyArray<GeometrySegment>(p.data);
          break;
        case 7:
          data = copyArray<int32_t>(p.data);
          break;
        default:
          // Other kinds are not owned, so both shapes keep the same pointer.
          break;
      }
      if (data == nullptr) return false;
    }
    // No cleanup is needed on failure, since addCustomProp has already freed the data.
    if (!to->addCustomProp(p.kind, data)) return false;
  }
  return true;
}

// Ownership passes even when this fails: at the entry limit or without memory the data is freed
// here, and the caller must not touch it again.
bool KrShape::addCustomProp(uint16_t kind, void* data) {
  ShapeCustomProp p{kind, data};
  if (m_customProps.count() >= kGeometryMaxListEntries || !m_customProps.append(p)) {
    freeProp(p);
    return false;
  }
  return true;
}

// Stores an index only for an end that has an arrowhead. The result speaks for the end arrow
// alone, not the start.
bool KrShape::setArrowSubpaths(int32_t start, int32_t end) {
  if (m_line.startKind() != 0) m_nStartArrowSubpath = start;
  bool hasEnd = m_line.endKind() != 0;
  if (hasEnd) m_nEndArrowSubpath = end;
  return hasEnd;
}

// Returns whether effects were disabled before, so a caller can put the old state back.
bool KrShape::setEffectsDisabled(bool disabled) {
  bool was = m_bEffectsEnabled == 0;
  m_bEffectsEnabled = disabled ? 0 : 1;
  return was;
}

int32_t KrShape::effectiveRotation() const {
  if (!m_bRotationEnabled) return 0;
  int32_t code = flipCode();
  // Flip codes 1 and 2 reverse the sense of the turn: a rotation of 30 becomes 330, and 0 becomes
  // 360 rather than 0. The offset is added afterwards, unreversed.
  int64_t r = (code == 1 || code == 2) ? 360 - static_cast<int64_t>(m_nRotation) : m_nRotation;
  return KrPoint::wrap(r + m_nRotationOffset);
}

// Completes the 3-D state from whichever record exists. With neither record, or with an extrusion
// that is not switched on, nothing changes; a view alone gets a new extrusion.
void KrShape::ensureExtrusion() {
  if (m_pExtrusion == nullptr) {
    if (m_pExtrusionView == nullptr) return;
    m_pExtrusion = new ShapeExtrusion;
  } else if ((m_pExtrusion->m_nFlags & kExtrusionOn) != kExtrusionOn) {
    return;
  }
  if (m_pExtrusionView == nullptr) m_pExtrusionView = new ShapeExtrusionView;
  m_nFlags |= kShapeHas3D;
  if ((m_pExtrusionView->m_nStyleFlags & 4) == 0) m_pExtrusionView->m_bParallel = 0;
  delete m_pExtrusionModel;
  // Nulled before the allocation: if new throws, the destructor would otherwise delete the old
  // model again. The clone path relies on this.
  m_pExtrusionModel = nullptr;
  m_pExtrusionModel = new ShapeExtrusionModel;
  m_pExtrusionModel->m_pExtrusion = m_pExtrusion;
  m_pExtrusionModel->m_pExtrusionView = m_pExtrusionView;
}

void KrShape::removeExtrusion() {
  delete m_pExtrusionView;
  m_pExtrusionView = nullptr;
  delete m_pExtrusion;
  m_pExtrusion = nullptr;
  if (m_pExtrusionModel != nullptr) {
    // The model only borrows the records just deleted, so its pointers are cleared before its own
    // destructor runs.
    m_pExtrusionModel->m_pExtrusion = nullptr;
    m_pExtrusionModel->m_pExtrusionView = nullptr;
  }
  delete m_pExtrusionModel;
  m_pExtrusionModel = nullptr;
  m_nFlags &= ~kShapeHas3D;
}

bool KrShape::has3D() const {
  return m_bEffectsEnabled && (m_nFlags & kShapeHas3D) && m_pExtrusion != nullptr &&
         m_pExtrusionModel != nullptr && hasFillOrPicture() && presetAllows3D() &&
         !isFlatPictureView();
}

void KrShape::setAdjustValue(int32_t index, int32_t value) {
  // Only the low byte of the index counts, read as signed: 200 becomes -56 and is ignored, while
  // 256 becomes 0.
  int8_t i = static_cast<int8_t>(index & 0xFF);
  if (i < 0 || i > 9) return;
  m_adjust.value[i] = value;
  m_adjust.given[i] = 1;
}

int32_t KrShape::clearAdjustValues() {
  std::memset(&m_adjust, 0, sizeof(m_adjust));
  return 1;
}

// One unsigned comparison covers 136 to 175: 175 gives 39 and passes, while 135 wraps to a huge
// number and fails.
bool KrShape::isTextEffect() const { return static_cast<uint32_t>(m_nPreset) - 136u < 40u; }

bool KrShape::isCalloutOrConnector() const {
  int32_t n = m_nPreset;
  return (n >= 32 && n <= 52) || (n >= 61 && n <= 63) || (n >= 77 && n <= 81) || n == 83 ||
         n == 106 || (n >= 178 && n <= 181) || n == 318;
}

void KrShape::clearCustomProps() {
  for (uint32_t i = 0; i < m_customProps.count(); ++i) freeProp(*m_customProps.elementAt(i));
  // Emptying the list drops the entries whose data was just freed, so a later clear or copy cannot
  // meet them.
  m_customProps.resize(0);
}

KrRect KrShape::drawBox(const KrRect& box) const {
  // For effects or 3-D drawn locally the box moves to the origin and keeps its size: (100, 50,
  // 400, 250) becomes (0, 0, 300, 200). The subtraction is done in 64 bits so that extreme edges
  // cannot overflow it.
  if (m_bEffectsLocal && (has3D() || (m_bEffectsEnabled && hasEffects()))) {
    return KrRect(0, 0, KrPoint::wrap(static_cast<int64_t>(box.right) - box.left),
                  KrPoint::wrap(static_cast<int64_t>(box.bottom) - box.top));
  }
  return box;
}
