/*
 * Paint, clip and transparency-group calls are turned into display items kept in lists, which can
 * be drawn later or handed over as one display list. A paint call builds an item with device
 * bounds, tests it against the clip of the state on top of m_state, and passes it to appendItem,
 * which attaches the soft mask and chooses the list. m_currentList is either the page's list or
 * that of the innermost open group, so a group must be begun, then ended, then painted or turned
 * into a soft mask. Shaded fills likewise run in order: the gradient is set up, stops are added,
 * and the next fill takes it. startPage has to come first, because without a device state the
 * paint and clip calls return without recording. Where a clip cannot be stored, the clip rectangle
 * is emptied so that nothing extra shows.
 */
#include "pdf/render/PdfSkiaOutputDevice.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "pdf/base/PdfFoundation.h"
#include "pdf/gfx/PdfColorSpace.h"
#include "pdf/gfx/PdfFunction.h"
#include "pdf/gfx/PdfGfxState.h"
#include "pdf/gfx/PdfPath.h"
#include "pdf/gfx/PdfPattern.h"
#include "pdf/render/PdfDisplayList.h"
#include "pdf/render/PdfGlyphStore.h"
#include "pdf/render/PdfGradient.h"
#include "pdf/render/PdfGroupItem.h"
#include "pdf/render/PdfImageItem.h"
#include "pdf/render/PdfRenderContext.h"
#include "pdf/render/PdfSoftMask.h"

using krskia::SkiaFillType;

PdfSkiaOutputDevice::PdfSkiaOutputDevice(void* renderTarget) : m_renderTarget(renderTarget) {}

PdfSkiaOutputDevice::~PdfSkiaOutputDevice() {
  // Runs again inside releaseLists, where it finds an empty stack and just resets the pointers.
  releaseGroups();
  delete m_textClip;
  delete m_glyphStores;
  releaseStates();
  releaseLists();
}

void PdfSkiaOutputDevice::releaseLists() {
  // Groups go first: this also clears the text run pointers, which borrow items that the loops
  // below delete.
  releaseGroups();
  for (unsigned i = 0; i < m_pageList.size(); ++i) delete m_pageList[i];
  m_pageList.remove_all();
  for (unsigned i = 0; i < m_annotList.size(); ++i) delete m_annotList[i];
  m_annotList.remove_all();
  for (unsigned i = 0; i < m_strips.size(); ++i) delete m_strips[i];
  m_strips.remove_all();
}

void PdfSkiaOutputDevice::releaseStates() {
  // Unlike restoreState this removes the bottom state too and leaves m_state null, the condition
  // on which the paint calls return early.
  while (m_state != nullptr) {
    SkiaDeviceState* below = m_state->previous;
    delete m_state;
    m_state = below;
  }
}

PdfDisplayList* PdfSkiaOutputDevice::takeDisplayList() {
  // Waiting strips are not in the page list yet and would be left out of the handed-over list
  // without this.
  joinStrips();
  PdfDisplayList* list = new PdfDisplayList(m_pageWidth, m_pageHeight);
  if (list == nullptr) {
    PdfSetError(-1);
    releaseLists();
    return nullptr;
  }
  for (unsigned i = 0; i < m_pageList.size(); ++i) list->append(m_pageList[i]);
  // The list is emptied without deleting, since the items now belong to the display list.
  m_pageList.remove_all();
  // The runs point at items the device has given away, so a later glyph must not join them.
  m_pendingText = m_lastRun = nullptr;
  return list;
}

// Counts the page list alone: annotation items, strips still waiting and items held by unpainted
// groups are not in the sum.
int64_t PdfSkiaOutputDevice::pageItemBytes() const {
  int64_t n = 0;
  for (unsigned i = 0; i < m_pageList.size(); ++i) n += m_pageList[i]->byteSize();
  return n;
}

void PdfSkiaOutputDevice::drawItems(const PdfRenderContext& ctx) const {
  PdfSharedClipRun run(ctx);
  for (unsigned i = 0; i < m_pageList.size(); ++i) {
    // The run object is shown each item together with its successor, null after the last one,
    // before that item draws.
    run.before(m_pageList[i], i + 1 < m_pageList.size() ? m_pageList[i + 1] : nullptr);
    m_pageList[i]->draw(ctx);
  }
}

// Sets or clears one bit and leaves the others: flags 5 with flag 4 turned off gives 1. Without a
// state the change is dropped.
void PdfSkiaOutputDevice::setFlag(uint32_t flag, bool on) {
  if (m_state == nullptr) return;
  m_state->flags = on ? (m_state->flags | flag) : (m_state->flags & ~flag);
}

bool PdfSkiaOutputDevice::clipsTextForPattern(PdfGfxState* state) {
  return state->m_fillColorSpace != nullptr && state->m_fillColorSpace->getMode() == csPattern;
}

bool PdfSkiaOutputDevice::clipsImageMaskForPattern(PdfGfxState* state) {
  // The stencil just drawn becomes an alpha mask over the pattern's items
  // (a mask already in force keeps the stencil as it was drawn).
  if (!clipsTextForPattern(state) || m_state == nullptr || m_state->softMask != nullptr ||
      m_currentList->size() == 0) {
    return false;
  }
  // The stencil must be the newest item in the current list; the kind is tested before the cast
  // because the list mixes item types.
  PdfDisplayItem* last = (*m_currentList)[m_currentList->size() - 1];
  if (last->kind() != 1 || !static_cast<PdfImageItem*>(last)->isStencil) return false;
  PdfSoftMask* mask = new PdfSoftMask();
  if (mask == nullptr) {
    PdfSetError(-1);
    return false;
  }
  mask->alpha = true;
  try {
    // The mask takes the item before the list lets go of it, so a failed add leaves the stencil on
    // the page as an ordinary item.
    mask->items.add(last);
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
    PdfSoftMask::release(mask);
    return false;
  }
  ++last->refCount;  // the mask's reference
  m_currentList->remove_last();
  // The mask is put on a pushed state, so that the single restoreState in endImageMaskClip ends it
  // and brings back the state before.
  saveState(state);
  if (m_state->previous == nullptr) {
    PdfSoftMask::release(mask);
    return false;
  }
  PdfSoftMask::release(m_state->softMask);
  m_state->softMask = mask;
  return true;
}

// Belongs after a clipsImageMaskForPattern call that returned true, as it pops the state pushed
// there.
void PdfSkiaOutputDevice::endImageMaskClip(PdfGfxState* state) { restoreState(state); }

// Deletes whatever the record still holds. Code that moves the items or the group item elsewhere
// must therefore empty groupList or null groupItem before deleting the record.
SkiaGroupRecord::~SkiaGroupRecord() {
  for (unsigned i = 0; i < groupList.size(); ++i) delete groupList[i];
  delete groupItem;
}

void PdfSkiaOutputDevice::releaseGroups() {
  while (m_groupStack != nullptr) {
    SkiaGroupRecord* below = m_groupStack->next;
    delete m_groupStack;
    m_groupStack = below;
  }
  // With a group open, m_currentList pointed into a record that has just been deleted.
  m_currentList = &m_pageList;
  m_pendingText = m_lastRun = nullptr;
  m_lostGroups = 0;
  m_lostPaint = false;
}

void PdfSkiaOutputDevice::beginTransparencyGroup(PdfGfxState* state, const float* box,
                                                 PdfColorSpace* blendingColorSpace, bool isolated,
                                                 bool knockout, bool forSoftMask) {
  // Strips drawn before the group keep their place before it.
  joinStrips();
  if (m_lostGroups > 0) {
    ++m_lostGroups;  // inside a group already lost: this one goes with it
    return;
  }
  SkiaGroupRecord* g = new SkiaGroupRecord();
  if (g == nullptr) {
    PdfSetError(-1);
    // Counting the failed group keeps its later end and paint paired with this begin, so they do
    // not close or paint the group around it.
    ++m_lostGroups;
    return;
  }
  // Put back by endTransparencyGroup, so items drawn after the group land where those before it
  // did.
  g->savedList = m_currentList;
  g->colourSpace = blendingColorSpace;
  if (!forSoftMask) {
    g->groupItem = new PdfGroupItem(isolated, knockout);
    if (g->groupItem == nullptr) {
      PdfSetError(-1);
      delete g;
      ++m_lostGroups;
      return;
    }
    // The group's box through the CTM, cut by the clip.
    int32_t rect[4] = {0, 0, 0, 0}, c[4] = {0, 0, 0, 0};
    if (box != nullptr && m_state != nullptr) {
      const float* m = state->m_ctm;
      double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      for (int32_t k = 0; k < 4; ++k) {
        // The two low bits of k pick the corner: 0 is (box[0], box[1]), 1 is (box[2], box[1]), 2
        // is (box[0], box[3]) and 3 is (box[2], box[3]). All four are needed because a rotated box
        // can have its extremes at any corner.
        const double ux = box[k & 1 ? 2 : 0], uy = box[k & 2 ? 3 : 1];
        const double x = m[0] * ux + m[2] * uy + m[4], y = m[1] * ux + m[3] * uy + m[5];
        x0 = k == 0 ? x : std::min(x0, x), x1 = k == 0 ? x : std::max(x1, x);
        y0 = k == 0 ? y : std::min(y0, y), y1 = k == 0 ? y : std::max(y1, y);
      }
      // Keeps the casts below within 32 bits. A box beyond these limits leaves the item without
      // bounds or clip rectangle, and its children then determine the box when the group is
      // painted.
      if (x0 > -1e8 && y0 > -1e8 && x1 < 1e8 && y1 < 1e8) {
        // Rounds outwards so that no partly covered pixel is lost: x from 10.2 to 20.7 gives left
        // 10 and width 11. The minimum of 1 keeps a flat box from having no size.
        rect[0] = int32_t(std::floor(x0)), rect[1] = int32_t(std::floor(y0));
        rect[2] = std::max(1, int32_t(std::ceil(x1)) - rect[0]);
        rect[3] = std::max(1, int32_t(std::ceil(y1)) - rect[1]);
        if (itemClip(rect, c)) {
          for (int32_t k = 0; k < 4; ++k) g->groupItem->bounds[k] = c[k];
        } else {
          c[0] = c[1] = 0, c[2] = c[3] = 0;  // clipped away: the item shows nothing
        }
      }
    }
    const bool clipped = c[2] > 0 && c[3] > 0;
    if ((clipped && !g->groupItem->setClipRect(c)) ||
        !g->groupItem->setClipRecord(m_state != nullptr ? m_state->clipPaths : nullptr)) {
      PdfSetError(-1);
      // The group item goes with the record, which is not on the stack yet.
      delete g;
      ++m_lostGroups;
      return;
    }
  }
  // The record is linked in after the last step that can fail, so m_currentList does not end up
  // pointing into a discarded one.
  g->next = m_groupStack;
  m_groupStack = g;
  m_currentList = &g->groupList;
  // A glyph inside the group must start a new item and not extend a run lying outside it.
  m_pendingText = m_lastRun = nullptr;
}

void PdfSkiaOutputDevice::endTransparencyGroup(PdfGfxState* state) {
  // Strips drawn inside the group belong to it.
  joinStrips();
  if (m_lostGroups > 0) {
    --m_lostGroups;
    // Makes the next takeClosedGroup return null. If B inside A was lost, painting B then does
    // nothing and does not touch A's record.
    m_lostPaint = true;
    return;
  }
  // A group closed and never painted (its content was cut short) cannot be
  // painted once the group around it ends.
  while (m_groupStack != nullptr && !m_groupStack->open) {
    SkiaGroupRecord* below = m_groupStack->next;
    delete m_groupStack;
    m_groupStack = below;
  }
  if (m_groupStack == nullptr) return;
  // The closed record stays on the stack with its items until paintTransparencyGroup or
  // setSoftMask takes it.
  m_groupStack->open = 0;
  m_currentList = m_groupStack->savedList;
  m_pendingText = m_lastRun = nullptr;
}

// The returned record is unlinked and the caller must delete it. A record still open on top means
// that no closed group is waiting, so null is returned and the stack is left alone.
SkiaGroupRecord* PdfSkiaOutputDevice::takeClosedGroup() {
  if (m_lostPaint) {
    m_lostPaint = false;
    return nullptr;
  }
  SkiaGroupRecord* g = m_groupStack;
  if (g == nullptr || g->open) return nullptr;
  m_groupStack = g->next;
  g->next = nullptr;
  return g;
}

namespace {

// The top byte of a 16.16 component (1.0 gives 255).
uint8_t TopByte(PdfColorComp c) { return uint8_t(c <= 0 ? 0 : c >= 0xFFFF ? 255 : c >> 8); }

}  // namespace

void PdfSkiaOutputDevice::paintTransparencyGroup(PdfGfxState* state, const float* box) {
  SkiaGroupRecord* g = takeClosedGroup();
  if (g == nullptr) return;
  PdfGroupItem* group = g->groupItem;
  if (group == nullptr || g->groupList.size() == 0) {
    delete g;  // an empty group leaves nothing
    return;
  }
  // Taken out of the record so that deleting the record does not delete the item about to be
  // appended.
  g->groupItem = nullptr;
  // Opacity and blend mode come from the state at paint time, not from the state at the group's
  // begin.
  group->setFillOpacity(state->m_fillOpacity);
  group->setBlendMode(state->m_blendMode);
  // The children keep the box the group item was made with.
  const bool boxed = group->bounds[2] > 0 && group->bounds[3] > 0;
  for (unsigned i = 0; i < g->groupList.size(); ++i) {
    // A child the group refuses still belongs to this method and is deleted here; the others now
    // belong to the group, hence the list is emptied without deleting.
    if (!group->addChild(g->groupList[i], !boxed)) delete g->groupList[i];
  }
  g->groupList.remove_all();
  if (g->colourSpace != nullptr) {
    // A grey space fills the first backdrop component and leaves the other three at zero; other
    // spaces leave the first at zero and fill the rest with red, green and blue.
    if (g->colourSpace->getMode() == csDeviceGray) {
      PdfColorComp grey = 0;
      g->colourSpace->getGray(&g->backdrop, &grey);
      group->setBackdrop(TopByte(grey), 0, 0, 0);
    } else {
      PdfRGB rgb;
      g->colourSpace->getRGB(&g->backdrop, &rgb);
      group->setBackdrop(0, TopByte(rgb.r), TopByte(rgb.g), TopByte(rgb.b));
    }
  }
  delete g;
  // The current list is already the enclosing one, restored when the group ended, so the group
  // takes its place in drawing order there.
  appendItem(group);  // the state's soft mask goes with it
}

void PdfSkiaOutputDevice::setSoftMask(PdfGfxState* state, const float* box, bool alpha,
                                      PdfFunction* transferFunc, const PdfColor* backdropColor) {
  SkiaGroupRecord* g = takeClosedGroup();
  if (g == nullptr) return;
  struct Drop {
    // Deletes the record on each return below, together with any items not yet moved out of it.
    SkiaGroupRecord* g;
    ~Drop() { delete g; }
  } drop{g};
  if (m_state == nullptr) return;
  // A mask group that draws nothing still masks: by its backdrop's
  // luminosity, or by no coverage at all.
  PdfSoftMask* mask = new PdfSoftMask();
  if (mask == nullptr) {
    PdfSetError(-1);
    return;
  }
  mask->alpha = alpha;
  try {
    for (unsigned i = 0; i < g->groupList.size(); ++i) mask->items.add(g->groupList[i]);
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
    PdfSoftMask::release(mask);
    return;
  }
  for (unsigned i = 0; i < mask->items.size(); ++i) ++mask->items[i]->refCount;  // the mask's
  // The mask holds the items now; left in the list they would be deleted with the record.
  g->groupList.remove_all();
  // The backdrop through the group's colour space; the transfer function
  // sampled into a table.
  if (g->colourSpace != nullptr && backdropColor != nullptr) {
    g->backdrop = *backdropColor;
    // An alpha mask works from coverage, so the backdrop colour is converted for luminosity masks
    // alone.
    if (!alpha) {
      PdfRGB rgb;
      g->colourSpace->getRGB(&g->backdrop, &rgb);
      auto byte = [](PdfColorComp c) -> uint32_t {
        // Scales 16.16 to a byte with rounding: 0x8000 (one half) gives 128 and 0x10000 (one)
        // gives 255. The 64-bit product cannot overflow for large components.
        const int64_t v = (int64_t(c) * 255 + 0x8000) >> 16;
        return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
      };
      mask->backdrop = 0xFF000000u | byte(rgb.r) << 16 | byte(rgb.g) << 8 | byte(rgb.b);
    }
  }
  if (transferFunc != nullptr) {
    mask->transfer = static_cast<uint8_t*>(PdfMem::alloc(256));
    if (mask->transfer == nullptr) {
      // The mask is still put in force, with a null transfer table.
      PdfSetError(-1);
    } else {
      for (int32_t i = 0; i < 256; ++i) {
        // The output array has room for the largest number of components, though just the first
        // result is used.
        float in = i / 255.0f, out[kPdfMaxColorComps] = {0};
        transferFunc->transform(&in, out);
        const float v = out[0] < 0 ? 0 : out[0] > 1 ? 1 : out[0];
        // Adding 0.5 rounds to nearest: 0.5 becomes 128. The clamp above keeps the result within a
        // byte.
        mask->transfer[i] = uint8_t(v * 255.0f + 0.5f);
      }
    }
  }
  // The old mask is dropped once the new one is complete, so the early returns above leave it in
  // force.
  PdfSoftMask::release(m_state->softMask);
  m_state->softMask = mask;
}

void PdfSkiaOutputDevice::clearSoftMask(PdfGfxState* state) {
  if (m_state == nullptr) return;
  // Drops this state's reference; states saved below hold their own and get their mask back on
  // restore.
  PdfSoftMask::release(m_state->softMask);
  m_state->softMask = nullptr;
}

void PdfSkiaOutputDevice::startPage(int32_t pageNum, PdfGfxState* state) {
  releaseGroups();
  m_imageItems = 0;
  m_imageBytes = 0;
  releaseStates();
  releaseLists();
  m_annotMode = false;
  // The cast cuts off fractions: a width of 612.9 becomes 612.
  m_pageWidth = static_cast<int32_t>(state->m_pageWidth);
  m_pageHeight = static_cast<int32_t>(state->m_pageHeight);
  // Kept apart because the state's own matrix changes while the page runs.
  for (int k = 0; k < 6; ++k) m_pageMatrix[k] = state->m_ctm[k];
  m_state = new SkiaDeviceState();
  if (m_state == nullptr) return;
  // The bottom state clips to the whole page, and restoreState does not pop it.
  m_state->clipRect[2] = m_pageWidth;
  m_state->clipRect[3] = m_pageHeight;
}

void PdfSkiaOutputDevice::startOffscreen(PdfGfxState* state) {
  startPage(0, state);
  if (m_state == nullptr) return;
  // Integer division: a width of 612 gives 6, and one below 100 gives 0, which itemClip treats as
  // a clip that leaves nothing.
  m_state->clipRect[2] = m_pageWidth / 100;
  m_state->clipRect[3] = m_pageHeight / 100;
}

void PdfSkiaOutputDevice::endPage() {
  // Done while the list the strips were drawn under is still current; releaseGroups switches back
  // to the page list.
  joinStrips();
  // A group left open or unpainted by a cut-short page draws nothing.
  releaseGroups();
  while (m_state != nullptr && m_state->previous != nullptr) restoreState(nullptr);
}

void PdfSkiaOutputDevice::saveState(PdfGfxState* state) {
  if (m_state == nullptr) return;
  SkiaDeviceState* s = new SkiaDeviceState();
  if (s == nullptr) return;
  // A pending gradient is not carried over: it stays with the state it was set on.
  for (int k = 0; k < 4; ++k) s->clipRect[k] = m_state->clipRect[k];
  // The interpreter reports only changes, so a saved state keeps the flags
  // of the one it copies (a non-marking space stays non-marking after q).
  s->flags = m_state->flags;
  if (m_state->clipPaths != nullptr) {
    // The record is copied and not shared because clipPath changes it in place, which would
    // otherwise also narrow the saved state. The soft mask below is shared through its count.
    s->clipPaths = m_state->clipPaths->copy();
    if (s->clipPaths == nullptr) {
      // Without the copy the saved clip would be lost: clip everything away.
      s->clipRect[2] = s->clipRect[3] = 0;
    }
  }
  s->softMask = m_state->softMask;
  if (s->softMask != nullptr) ++s->softMask->refs;
  s->previous = m_state;
  m_state = s;
}

void PdfSkiaOutputDevice::restoreState(PdfGfxState* state) {
  // The bottom state stays, so a restore without a matching save is ignored.
  if (m_state == nullptr || m_state->previous == nullptr) return;
  SkiaDeviceState* below = m_state->previous;
  delete m_state;
  m_state = below;
}

void PdfSkiaOutputDevice::updateCTM(PdfGfxState* state, const float* m) {
  // Skew sets the flag as well as rotation, since either makes one of these two terms non-zero.
  setFlag(kSkiaFlagRotated, state->m_ctm[1] != 0 || state->m_ctm[2] != 0);
}

void PdfSkiaOutputDevice::updateFillColorSpace(PdfGfxState* state) {
  // A missing colour space counts as marking. fillPath copies the flag to the items it makes, as
  // stroke does with the stroke flag.
  setFlag(kSkiaFlagFillNonMarking,
          state->m_fillColorSpace != nullptr && state->m_fillColorSpace->isNonMarking());
}

void PdfSkiaOutputDevice::updateStrokeColorSpace(PdfGfxState* state) {
  setFlag(kSkiaFlagStrokeNonMarking,
          state->m_strokeColorSpace != nullptr && state->m_strokeColorSpace->isNonMarking());
}

// This and the text updates below note whether a parameter differs from its default, not its
// value, so going back to the default clears the flag.
void PdfSkiaOutputDevice::updateCharSpace(PdfGfxState* state) {
  setFlag(kSkiaFlagCharSpace, state->m_charSpace != 0);
}
void PdfSkiaOutputDevice::updateRender(PdfGfxState* state) {
  setFlag(kSkiaFlagRenderMode, state->m_render != 0);
}
void PdfSkiaOutputDevice::updateRise(PdfGfxState* state) {
  setFlag(kSkiaFlagRise, state->m_rise != 0);
}
void PdfSkiaOutputDevice::updateWordSpace(PdfGfxState* state) {
  setFlag(kSkiaFlagWordSpace, state->m_wordSpace != 0);
}
void PdfSkiaOutputDevice::updateHorizScaling(PdfGfxState* state) {
  // The default scaling is 1, not 0 as for the other text parameters.
  setFlag(kSkiaFlagHorizScaling, state->m_horizScaling != 1.0f);
}

// Needs a device state. A rectangle wholly inside the clip comes back unchanged, another one is
// cut: under the clip (0, 0, 600, 800), (580, 10, 50, 50) gives (580, 10, 20, 50).
bool PdfSkiaOutputDevice::itemClip(const int32_t* rect, int32_t* out) const {
  const int32_t* c = m_state->clipRect;
  if (c[2] <= 0 || c[3] <= 0) return false;  // the clip leaves nothing
  // The far edges are summed in 64 bits, as x plus width can exceed the 32-bit range.
  bool inside = rect[0] >= c[0] && rect[1] >= c[1] &&
                int64_t(rect[0]) + rect[2] <= int64_t(c[0]) + c[2] &&
                int64_t(rect[1]) + rect[3] <= int64_t(c[1]) + c[3];
  if (inside) {
    for (int k = 0; k < 4; ++k) out[k] = rect[k];
    return true;
  }
  SkiaIntersectRect(rect, c, out);
  // An empty meeting is all zero, which an item would read as "no clip".
  return out[2] >= 1 && out[3] >= 1;
}

// Takes over the item: if the list cannot grow it is deleted here, so callers must set everything
// before the call and not use the item afterwards.
void PdfSkiaOutputDevice::appendItem(PdfDisplayItem* item) {
  // Annotation items leave the page's strips and groups as they are.
  if (!m_annotMode) joinStrips();
  if (m_state != nullptr && m_state->softMask != nullptr) {
    // The mask is attached at this moment, so a later change of the state's mask does not reach
    // items already recorded.
    item->setSoftMask(&m_state->softMask->items);
    item->setSoftMaskAlpha(m_state->softMask->alpha);
    item->setSoftMaskParams(m_state->softMask->backdrop, m_state->softMask->transfer);
  }
  try {
    (m_annotMode ? &m_annotList : m_currentList)->add(item);
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
    delete item;
  }
}

namespace {

// Packed 0xBBGGRR of a colour through its space; black without a space.
uint32_t ItemColor(PdfColorSpace* cs, const PdfColor* c) {
  if (cs == nullptr) return 0;
  PdfRGB rgb;
  cs->getRGB(c, &rgb);
  return PdfPackRGB(rgb) & 0xFFFFFF;
}

}  // namespace

PdfPathItem* PdfSkiaOutputDevice::newItem(PdfGfxState* state, SkiaFillType rule, float pad) {
  // Built without a matrix, which is why the bounds need the CTM. clipPath does the reverse: it
  // builds with the CTM and asks for bounds without one.
  SkiaPathHolder* h = SkiaPathHolder::build(state->m_path, nullptr, rule);
  if (h == nullptr) return nullptr;
  int32_t rect[4], c[4];
  h->deviceBounds(state->m_ctm, pad, rect);
  if (!itemClip(rect, c)) {
    h->release();
    return nullptr;
  }
  // From here the holder belongs to the item, and failures below delete the item without releasing
  // the holder.
  PdfPathItem* item = new PdfPathItem(h);
  if (item == nullptr) {
    h->release();
    return nullptr;
  }
  // The bounds keep the full extent, and the part left by the clip is stored separately as the
  // clip rectangle.
  for (int k = 0; k < 4; ++k) item->bounds[k] = rect[k];
  if ((c[0] != 0 || c[1] != 0 || c[2] != 0 || c[3] != 0) && !item->setClipRect(c)) {
    PdfSetError(-1);
    delete item;
    return nullptr;
  }
  return item;
}

void PdfSkiaOutputDevice::stroke(PdfGfxState* state) {
  if (m_state == nullptr || state->m_path == nullptr) return;
  PdfPath* p = state->m_path;
  // A lone subpath of at most one point has no segment to stroke.
  if (p->getNumSubpaths() == 0 || (p->getNumSubpaths() == 1 && p->getSubpath(0)->m_count <= 1))
    return;
  // The device width also pads the bounds by its full amount on each side, though the line itself
  // reaches out by half of it.
  float width = state->transformWidth(state->m_lineWidth);
  PdfPathItem* item = newItem(state, SkiaFillType::winding, width);
  if (item == nullptr) return;
  item->colour = ItemColor(state->m_strokeColorSpace, &state->m_strokeColor);
  item->lineWidth = width;
  item->flags = kPathItemStroke;
  // A stroke draws with the stroke opacity.
  item->setFillOpacity(state->m_strokeOpacity);
  item->setStrokeOpacity(state->m_strokeOpacity);
  if (state->m_lineCap != 0) item->setLineCap(state->m_lineCap);
  item->setBlendMode(state->m_blendMode);
  item->lineJoin = state->m_lineJoin;
  item->miterLimit = state->m_miterLimit;
  // An item without its clip paths would paint outside them, so it is dropped instead.
  if (!item->setClip(m_state->clipPaths)) {
    delete item;
    return;
  }
  // A pattern of more than 64 entries is not applied and the line is drawn solid.
  if (state->m_lineDash != nullptr && state->m_lineDashLength > 0 &&
      state->m_lineDashLength <= 64) {
    int32_t n = state->m_lineDashLength;
    float* dash = static_cast<float*>(PdfMem::allocArray(n, sizeof(float)));
    if (dash == nullptr) {
      PdfSetError(-1);
      delete item;
      return;
    }
    for (int32_t i = 0; i < n; ++i) {
      float v = state->m_lineDash[i];
      // The first dash is raised to at least one unit before scaling: the pattern 0 3 under a
      // scale of 2 becomes 2 6.
      if (i == 0 && v < 1.0f) v = 1.0f;
      dash[i] = state->transformWidth(v);
    }
    item->setDash(dash, n, state->transformWidth(state->m_lineDashStart));
  }
  if (m_state->flags & kSkiaFlagStrokeNonMarking) item->flags |= kPathItemStrokeNonMarking;
  appendItem(item);
}

void PdfSkiaOutputDevice::fill(PdfGfxState* state, int32_t bandFlag, int32_t fillFlag) {
  fillPath(state, SkiaFillType::winding, bandFlag, fillFlag);
}

void PdfSkiaOutputDevice::eoFill(PdfGfxState* state) {
  fillPath(state, SkiaFillType::evenOdd, 0, 1);
}

void PdfSkiaOutputDevice::fillPath(PdfGfxState* state, SkiaFillType rule, int32_t bandFlag,
                                   int32_t fillFlag) {
  if (m_state == nullptr) return;
  // The fill takes the pending shaded fill, also when it records nothing.
  PdfGradient* gradient = m_state->gradient;
  // Detached at once so that no later fill can pick it up; the early returns must then delete it.
  m_state->gradient = nullptr;
  if (state->m_path == nullptr || state->m_path->getNumSubpaths() == 0) {
    delete gradient;
    return;
  }
  PdfPathItem* item = newItem(state, rule, 0);
  if (item == nullptr) {
    delete gradient;
    return;
  }
  // The item owns the gradient from here, so the failure path below deletes the item alone.
  item->setGradient(gradient);
  item->colour = ItemColor(state->m_fillColorSpace, &state->m_fillColor);
  // A shading band is filled and stroked with the same colour so that
  // neighbouring bands leave no seam.
  item->lineWidth = state->m_lineWidth;
  // The band flag takes the second bit: fill 1 with band 1 gives 3, a plain fill gives 1.
  item->flags = uint32_t(fillFlag) | uint32_t(bandFlag) * 2;
  item->setFillOpacity(state->m_fillOpacity);
  item->setBlendMode(state->m_blendMode);
  if (!item->setClip(m_state->clipPaths)) {
    delete item;
    return;
  }
  if (m_state->flags & kSkiaFlagFillNonMarking) item->flags |= kPathItemFillNonMarking;
  appendItem(item);
}

namespace {

// Accepts axial (2) and radial (3) shadings whose two ends have the same extend setting. A null
// shading gets type 0 and is refused.
bool ExtendsAlike(PdfShading* shading) {
  int32_t t = shading != nullptr ? shading->getType() : 0;
  if (t != 2 && t != 3) return false;
  auto* a = static_cast<PdfAxialShading*>(shading);
  return a->m_extend0 == a->m_extend1;
}

}  // namespace

bool PdfSkiaOutputDevice::axialShadingHandlesExtend(PdfGfxState* state, PdfShading* shading) {
  return ExtendsAlike(shading);
}

bool PdfSkiaOutputDevice::radialShadingHandlesExtend(PdfGfxState* state, PdfShading* shading) {
  return ExtendsAlike(shading);
}

bool PdfSkiaOutputDevice::fillAxialShading(PdfGfxState* state, PdfShading* shading, float tMin,
                                           float tMax) {
  if (m_state == nullptr || !ExtendsAlike(shading) || shading->getType() != 2) return false;
  // A gradient that no fill has taken is dropped first, so a refusal further down cannot leave an
  // old one for the next fill.
  delete m_state->gradient;
  m_state->gradient = nullptr;
  auto* a = static_cast<PdfAxialShading*>(shading);
  const float* m = state->m_ctm;
  double c[4];
  for (int32_t k = 0; k < 2; ++k) {
    double x = a->m_coords[2 * k], y = a->m_coords[2 * k + 1];
    // The end points are stored in device space: under the matrix 2 0 0 2 10 20 the point (5, 5)
    // becomes (20, 30).
    c[2 * k] = m[0] * x + m[2] * y + m[4];
    c[2 * k + 1] = m[1] * x + m[3] * y + m[5];
  }
  for (double v : c) {
    if (!std::isfinite(v)) return false;
  }
  m_state->gradient = new PdfGradient(2, c, tMin, tMax, a->m_extend0);
  return m_state->gradient != nullptr;
}

bool PdfSkiaOutputDevice::fillRadialShading(PdfGfxState* state, PdfShading* shading, float tMin,
                                            float tMax) {
  if (m_state == nullptr || !ExtendsAlike(shading) || shading->getType() != 3) return false;
  delete m_state->gradient;
  m_state->gradient = nullptr;
  auto* a = static_cast<PdfAxialShading*>(shading);
  const float* m = state->m_ctm;
  // Radii scale by the length of the matrix's image of a unit step along x.
  double scale = std::sqrt(double(m[0]) * m[0] + double(m[1]) * m[1]);
  // Laid out as x, y, radius for the first circle, then the same for the second.
  double c[6];
  for (int32_t k = 0; k < 2; ++k) {
    double x = a->m_coords[3 * k], y = a->m_coords[3 * k + 1];
    c[3 * k] = m[0] * x + m[2] * y + m[4];
    c[3 * k + 1] = m[1] * x + m[3] * y + m[5];
    c[3 * k + 2] = a->m_coords[3 * k + 2] * scale;
  }
  for (double v : c) {
    if (!std::isfinite(v)) return false;
  }
  // Negative radii are refused, and the cleared gradient leaves nothing pending.
  if (c[2] < 0 || c[5] < 0) return false;
  m_state->gradient = new PdfGradient(3, c, tMin, tMax, a->m_extend0);
  return m_state->gradient != nullptr;
}

void PdfSkiaOutputDevice::addFillColorStop(PdfGfxState* state, float t) {
  if (m_state == nullptr || m_state->gradient == nullptr) return;
  // Grey shadings keep their grey: the stop is the fill colour through its
  // space (red in the low byte there); the fill item that takes the
  // gradient carries the fill opacity.
  uint32_t rgb = ItemColor(state->m_fillColorSpace, &state->m_fillColor);
  // Swaps red and blue and makes the stop opaque: a red fill, 0x0000FF as packed, becomes
  // 0xFFFF0000.
  uint32_t argb = 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  m_state->gradient->addStop(argb, t);
}

void PdfSkiaOutputDevice::clip(PdfGfxState* state) { clipPath(state, SkiaFillType::winding); }

void PdfSkiaOutputDevice::eoClip(PdfGfxState* state) { clipPath(state, SkiaFillType::evenOdd); }

// Upright rectangles narrow the state's clip rectangle, and other shapes are added to its clip
// record. Items obey both, so each call can only reduce what shows.
void PdfSkiaOutputDevice::clipPath(PdfGfxState* state, SkiaFillType rule) {
  if (m_state == nullptr || state->m_path == nullptr) return;
  SkiaPathHolder* h = SkiaPathHolder::build(state->m_path, state->m_ctm, rule);
  if (h == nullptr) {
    // A clip that cannot be kept must not widen what shows: clip all away.
    m_state->clipRect[2] = m_state->clipRect[3] = 0;
    return;
  }
  int32_t rect[4];
  h->deviceBounds(nullptr, 0, rect);
  // A rectangle stays one in device space only without rotation or skew.
  bool axisAligned = state->m_ctm[1] == 0 && state->m_ctm[2] == 0;
  // Quarter turns count too: with m[0] and m[3] both zero the sides merely swap axes.
  bool upright = axisAligned || (state->m_ctm[0] == 0 && state->m_ctm[3] == 0);
  if (state->m_path->isRectangle() && upright) {
    SkiaIntersectRect(m_state->clipRect, rect, m_state->clipRect);
    h->release();
    return;
  }
  if (h->subpathCount > 0) {
    try {
      h->path.close();
      // If memory runs out here the path is kept and used as it stands.
      h->path.shrink();
    } catch (const std::bad_alloc&) {
    }
  }
  SkiaClipRecord* rec = m_state->clipPaths;
  if (rec == nullptr) {
    rec = new SkiaClipRecord();
    if (rec == nullptr) {
      h->release();
      m_state->clipRect[2] = m_state->clipRect[3] = 0;
      return;
    }
    // The record's rectangle is the common box of its paths; with one path it is that path's box.
    for (int k = 0; k < 4; ++k) rec->rect[k] = rect[k];
    try {
      rec->paths.add(h);
    } catch (const std::bad_alloc&) {
      h->release();
      delete rec;
      m_state->clipRect[2] = m_state->clipRect[3] = 0;
      return;
    }
    m_state->clipPaths = rec;
    return;
  }
  const int32_t* r = rec->rect;
  // Only a path the record already holds cannot narrow it: a turned or
  // curved path whose box holds the record's rectangle may still cut its
  // corners, as a turned form's box does inside a turned clip.
  for (unsigned i = 0; i < rec->paths.size(); ++i) {
    if (SkiaSamePath(rec->paths[i], h)) {
      h->release();
      return;
    }
  }
  // Worked out aside, so the record stays unchanged until the path has been added.
  int32_t meet[4];
  SkiaIntersectRect(r, rect, meet);
  if (meet[0] == 0 && meet[1] == 0 && meet[2] == 0 && meet[3] == 0) {
    // Disjoint clips leave nothing to draw.
    h->release();
    m_state->clipRect[2] = m_state->clipRect[3] = 0;
    return;
  }
  try {
    rec->paths.add(h);
  } catch (const std::bad_alloc&) {
    h->release();
    m_state->clipRect[2] = m_state->clipRect[3] = 0;
    return;
  }
  // Updated after the add has succeeded, which keeps the box in step with the stored paths.
  for (int k = 0; k < 4; ++k) rec->rect[k] = meet[k];
}

void PdfSkiaOutputDevice::clipToStrokePath(PdfGfxState* state) {
  if (m_state == nullptr || m_state->clipPaths == nullptr || state->m_path == nullptr) return;
  SkiaPathHolder* h = SkiaPathHolder::build(state->m_path, state->m_ctm, SkiaFillType::winding);
  SkiaClipRecord* rec = m_state->clipPaths;
  rec->releasePaths();
  if (h == nullptr) {
    // The old paths are already released by now, so the rectangle has to do the clipping.
    m_state->clipRect[2] = m_state->clipRect[3] = 0;
    return;
  }
  h->deviceBounds(nullptr, 0, rec->rect);
  try {
    rec->paths.add(h);
  } catch (const std::bad_alloc&) {
    h->release();
    m_state->clipRect[2] = m_state->clipRect[3] = 0;
  }
}

void PdfSkiaOutputDevice::fillClipPlaceholder(PdfGfxState* state) {
  (void)state;
  if (m_state == nullptr) return;
  // The clip rectangle, narrowed by the record's box; the item then keeps
  // the record's paths, so the grey covers the clip region and no more.
  int32_t c[4] = {m_state->clipRect[0], m_state->clipRect[1], m_state->clipRect[2],
                  m_state->clipRect[3]};
  if (m_state->clipPaths != nullptr) SkiaIntersectRect(c, m_state->clipPaths->rect, c);
  if (c[2] <= 0 || c[3] <= 0) return;
  SkiaPathHolder* h = new SkiaPathHolder();
  if (h == nullptr) {
    PdfSetError(-1);
    return;
  }
  // The edges are summed as doubles, so x plus width cannot overflow.
  const double l = c[0], t = c[1], r = double(c[0]) + c[2], b = double(c[1]) + c[3];
  try {
    h->path.moveTo(l, t);
    h->path.lineTo(r, t);
    h->path.lineTo(r, b);
    h->path.lineTo(l, b);
    h->path.close();
  } catch (const std::bad_alloc&) {
    h->release();
    PdfSetError(-1);
    return;
  }
  h->bounds[0] = float(l), h->bounds[1] = float(t), h->bounds[2] = float(r), h->bounds[3] = float(b);
  // The corners are already device coordinates and must not go through the CTM. As the holder is
  // not made by build, its bounds and subpath count are filled in by hand as well.
  h->inDeviceSpace = 1;
  h->subpathCount = 1;
  PdfPathItem* item = new PdfPathItem(h);
  if (item == nullptr) {
    h->release();
    PdfSetError(-1);
    return;
  }
  for (int k = 0; k < 4; ++k) item->bounds[k] = c[k];
  item->colour = 0x7D7D7D;
  item->flags = kPathItemFill;
  item->setFillOpacity(1.0f);
  // Without the paths the grey would cover the whole box, so the item is given up instead.
  if (!item->setClip(m_state->clipPaths)) {
    delete item;
    return;
  }
  appendItem(item);
}
