/*
 * Gathers drawing settings and forwards each draw or fill to a table of operations kept in one
 * process-wide atomic pointer. A transformer loads that pointer once, at construction, so the
 * table has to be installed before the transformer is made. Callers then set a target and, if
 * wanted, skew, filter, rotation and clip. Each drawing call packs these into a fresh state and
 * returns the operation's own result, or 0 when operations, target or a needed source are missing.
 */
#include "image/KrBitmapTransformer.h"

#include <atomic>

#include "image/KrPictureRecords.h"

namespace {
std::atomic<const KrBitmapTransformerOps*> g_ops{nullptr};
}  // namespace

// Only the pointer is stored, so the table must outlive the transformers that loaded it;
// installing null does not reach those already constructed.
void DibInstallBitmapTransformer(const KrBitmapTransformerOps* ops) { g_ops.store(ops); }

KrBitmapTransformer::KrBitmapTransformer() : m_ops(g_ops.load()) {}

KrBitmapTransformer::~KrBitmapTransformer() = default;

int32_t KrBitmapTransformer::acceptsSource(const KrBitmapInfoHeader* dib, int32_t flag) const {
  if (m_ops == nullptr || dib == nullptr) return 0;
  const int32_t bits = dib->biBitCount;
  if (bits == 16 || bits == 32) return 1;
  // Bit 0 of biClrImportant serves as a mark here, not as a colour count.
  if (bits == 8) return flag != 0 || (dib->biClrImportant & 1) != 0 ? 1 : 0;
  // Of the depths left, 24 bits with a flag gives 1, while 1 and 4 bits give 0 whatever the flag.
  return flag != 0 && bits > 7 ? 1 : 0;
}

// The target is borrowed and never freed here; a null call leaves the earlier target in place.
int32_t KrBitmapTransformer::setTarget(KrBitmapInfoHeader* dib) {
  if (dib == nullptr) return 0;
  m_target = dib;
  return 1;
}

KrSkewPair KrBitmapTransformer::setSkew(int32_t x, int32_t y) {
  const KrSkewPair previous = m_skew;
  m_skew = {x, y};
  return previous;
}

KrTransformerState KrBitmapTransformer::state() const {
  KrTransformerState s;
  s.target = m_target;
  s.filter = filter;
  s.rotation = rotation;
  s.skewX = m_skew.x;
  s.skewY = m_skew.y;
  // A selected list counts even when it yielded no rectangles: clipped is then true with clipCount
  // 0, which differs from having no clip. The clip pointers refer to this object's own storage, so
  // they hold only until the clip is next changed.
  if (m_list != nullptr) {
    s.clipped = true;
    s.clip = m_listCopy.data();
    s.clipCount = static_cast<uint32_t>(m_listCopy.size());
  } else if (m_hasOne) {
    s.clipped = true;
    s.clip = &m_one;
    s.clipCount = 1;
  }
  return s;
}

int32_t KrBitmapTransformer::drawBlt(int32_t x, int32_t y, int32_t width, int32_t height,
                                     const KrBitmapInfoHeader* source, int32_t srcX, int32_t srcY,
                                     int32_t srcWidth, int32_t srcHeight, int32_t /*colour*/,
                                     uint32_t rop, int32_t /*extra*/) {
  if (m_ops == nullptr || m_target == nullptr || source == nullptr) return 0;
  return m_ops->draw(state(), x, y, width, height, source, srcX, srcY, srcWidth, srcHeight,
                     nullptr, rop);
}

int32_t KrBitmapTransformer::maskedStretchBlt(int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                                              const KrBitmapInfoHeader* source, int32_t sx,
                                              int32_t sy, int32_t sw, int32_t sh,
                                              const KrBitmapInfoHeader* mask, int32_t /*colour*/,
                                              uint32_t rop, int32_t /*extra*/) {
  if (m_ops == nullptr || m_target == nullptr || source == nullptr) return 0;
  return m_ops->draw(state(), dx, dy, dw, dh, source, sx, sy, sw, sh, mask, rop);
}

int32_t KrBitmapTransformer::maskedStretchBltFlagged(int32_t dx, int32_t dy, int32_t dw,
                                                     int32_t dh, const KrBitmapInfoHeader* source,
                                                     int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                                                     const KrBitmapInfoHeader* /*mask*/,
                                                     int32_t colour, uint32_t rop, int32_t extra) {
  return maskedStretchBlt(dx, dy, dw, dh, source, sx, sy, sw, sh, nullptr, colour, rop, extra);
}

int32_t KrBitmapTransformer::stretchBlt(int32_t dstX, int32_t dstY, int32_t dstWidth,
                                        int32_t dstHeight, const KrBitmapInfoHeader* source,
                                        int32_t srcX, int32_t srcY, int32_t srcWidth,
                                        int32_t srcHeight, int32_t colour, uint32_t rop,
                                        int32_t extra) {
  return maskedStretchBlt(dstX, dstY, dstWidth, dstHeight, source, srcX, srcY, srcWidth,
                          srcHeight, nullptr, colour, rop, extra);
}

int32_t KrBitmapTransformer::fillRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                      uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3,
                                      int32_t /*extra*/) {
  if (m_ops == nullptr || m_target == nullptr) return 0;
  const uint8_t bytes[4] = {b0, b1, b2, b3};
  return m_ops->fill(state(), left, top, right, bottom, bytes);
}

void KrBitmapTransformer::setClipRect(const KrRect* rect) {
  // The list has to go first, because state() prefers it to the single rectangle.
  m_list = nullptr;
  m_listCopy.clear();
  m_hasOne = rect != nullptr;
  if (rect != nullptr) m_one = {rect->left, rect->top, rect->right, rect->bottom, 5};
}

// The records are copied at selection, so later changes to the list take effect only after
// selecting it again. Null also removes a rectangle set by setClipRect, and passing the returned
// list back later does not restore that rectangle.
const KrClipList* KrBitmapTransformer::selectClipList(const KrClipList* list) {
  const KrClipList* previous = m_list;
  m_list = list;
  m_hasOne = false;
  m_listCopy.clear();
  if (list != nullptr) {
    for (uint32_t i = 0; i < list->count(); ++i) {
      const KrClipRecord* r = list->at(i);
      if (r != nullptr) m_listCopy.push_back({r->left, r->top, r->right, r->bottom, r->mode});
    }
  }
  return previous;
}
