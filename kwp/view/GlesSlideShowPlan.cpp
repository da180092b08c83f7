// Planning of the slide show: how many bytes the next station and the first
// animation step of a slide need (the view lets cached slide pictures go
// first when the heap would run short), and whether the next advance plays
// by itself.
#include <algorithm>
#include <cstdint>

#include "common/context/KrHeap.h"
#include "kwp/records/KrViewport.h"
#include "kwp/model/document/KwpAnimation.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/view/GlesSlideShow.h"
#include "kwp/model/caret/KwpView.h"

namespace {

// Cells of the tiled transitions over w x h pixels with cell size c.
int64_t truncCells(double v) { return v > 0 ? static_cast<int64_t>(v) : 0; }

// Converts the rectangle's width and height, not its edges, to device pixels. An empty or inverted
// rectangle counts as 0, so it can never lower an estimate, and the product is formed in 64 bits.
int64_t pixelsOf(const KrViewport& vp, const KrRect& r) {
  const int64_t w = vp.toDevice(r.right - r.left, true), h = vp.toDevice(r.bottom - r.top, false);
  return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

// Adds a base for the full-slide pictures to an extra for the tables of certain transitions. At
// 1280 x 720 a plain transition takes 2764800 + 6 * 921600 = 8294400 bytes without the back
// picture and 16980800 with it. A size of zero or less costs nothing, and a negative duration
// counts as 0.
int64_t GlesSlideShow::stationBytes(int32_t id, int32_t w32, int32_t h32, int32_t d32, bool withBack) {
  if (w32 <= 0 || h32 <= 0) return 0;
  const int64_t w = w32, h = h32, d = d32 > 0 ? d32 : 0;
  // Rows of 24-bit pixels are padded to a multiple of 4 bytes: a width of 101 gives (2424 + 31) /
  // 32 * 4 = 304 bytes instead of 303.
  const int64_t s24 = h * (((24 * w + 31) / 32) * 4);
  int64_t bytes = 0;
  if (isLayered(id)) {
    bytes = withBack ? 30 * w * h + 5000000 : 17 * w * h;
  } else {
    bytes = withBack ? s24 + 10 * w * h + 5000000 : s24 + 6 * w * h;
  }
  const double fw = static_cast<double>(w), fh = static_cast<double>(h);
  if (id == 5) {
    bytes += truncCells(fh / 15.0) * truncCells(fw / 15.0) * 2;
  } else if (id == 10) {
    bytes += 16 * d;
  } else if ((id >= 11 && id <= 18) || (id >= 42 && id <= 49)) {
    bytes += 4000;
  } else if (id == 34) {
    bytes += 1440;
  } else if ((id >= 38 && id <= 41) || id == 54 || id == 55) {
    // Integer division cuts at each stage, so the order of operations matters: 1000 ms gives (500
    // + 9) * 4 / 10 = 203 bytes.
    bytes += ((d + 1) / 2 + 9) * 4 / 10;
  } else if (id == 52 || id == 53) {
    // Adding h - 1 rounds 5 * w / h up: 1280 x 720 gives 9, so 90 bytes.
    bytes += ((5 * w + h - 1) / h) * 10;
  } else if (id == 56) {
    bytes += 2 * h;
  } else if (id == 57) {
    bytes += 2 * w;
  } else if (id == 69) {
    const double c = static_cast<double>(w / 10);
    // The cell size is a tenth of the width in whole pixels, which is 0 below 10 pixels; the test
    // keeps that out of the divisions. At 1280 x 720, c is 128, giving 6 rows, 10 - 1 columns and
    // 108 bytes.
    if (c > 0) bytes += truncCells(fh / (c * 0.866)) * std::max<int64_t>(0, truncCells(fw / c) - 1) * 2;
  } else if (id >= 70 && id <= 77) {
    const double c = static_cast<double>(w / 25);
    if (c > 0) bytes += (truncCells(fh / (c * 0.866)) + 2) * (truncCells(fw / c) + 2) * 6;
  } else if ((id >= 78 && id <= 81) || id == 84 || id == 85) {
    const double c = static_cast<double>(w / 60);
    if (c > 0) bytes += truncCells(fh / c) * truncCells(fw / c) * 2;
    // Within this branch only 84 and 85 reach this extra.
    if (id >= 84) bytes += 6400;
  } else if (id == 82 || id == 83) {
    bytes += 6742;
  } else if (id == 90 || id == 91) {
    bytes += ((d / 3 + 1) / 2 + 9) * 4 / 10;
  } else if (id == 110 || id == 111) {
    // These two ids are layered as well, so this comes on top of the layered base.
    bytes += (d / 3 + 1) * 2;
  } else if (id == 127 || id == 128 || (id >= 131 && id <= 135)) {
    bytes += 4004;
  }
  return bytes;
}

// Sums the station's bytes and, when the slide has click steps, those of its animated objects and
// of the first step's effects. The object part is skipped when the page has no size in device
// pixels.
int32_t GlesSlideShow::estimateMemory(KwpDoc* doc, int32_t slideNumber, bool withBack) const {
  KwpPage* page = doc != nullptr && slideNumber >= 1 ? doc->getPageAt(slideNumber) : nullptr;
  if (page == nullptr) return 0;
  KwpPage::TransitionInfo info = {0, 0, 0, 0, 0};
  page->getTransitionInfo(&info);
  KrViewport vp = doc->m_viewport;
  const int32_t w = vp.toDevice(page->getWidth(), true), h = vp.toDevice(page->getHeight(), false);
  int64_t bytes = stationBytes(info.id, w, h, info.duration, withBack);

  const KwpAnimTree* tree = page->m_pAnimTiming;
  if (tree != nullptr && tree->clickCount() > 0 && w > 0 && h > 0) {
    int64_t objects = 0;
    KwpFrameList& ring = doc->m_floatFrames;
    for (KwpFrame* f = ring.first(); f != nullptr; f = ring.next(f)) {
      if (f->storedPage() != page || (f->m_nFlags2 & 0x08) != 0) continue;
      if (f->m_pAnchorLine != nullptr && f->m_pAnchorLine->m_nTop == -9999) continue;
      if (f->m_nType == kKwpFrameInk && (doc->m_state[3] & 0x08) != 0) continue;
      bool animated = false;
      for (const auto& c : tree->clicks) {
        for (const auto& g : c->groups) {
          // Effects of every click are searched here, not just the first, and an object with
          // several effects is still counted once.
          for (const auto& e : g->effects) animated = animated || e->frameId == f->m_nId;
        }
      }
      if (!animated) continue;
      ++objects;
      bytes += 7 * pixelsOf(vp, f->m_rect);
    }
    if (withBack) bytes += 2 * static_cast<int64_t>(w) * h;
    // The records of the first step, as the step collector hands them out.
    const int32_t groups = static_cast<int32_t>(tree->clicks.front()->groups.size());
    // Only the first click's groups are costed. Here each effect adds its shape's pixels, so a
    // shape with two effects counts twice.
    for (int32_t g = 0; g < groups; ++g) {
      std::vector<KwpAnimEffect> effects;
      std::vector<KwpFrame*> shapes;
      page->collectStepShapes(g, nullptr, &effects, &shapes, nullptr);
      for (size_t i = 0; i < effects.size() && i < shapes.size(); ++i) {
        const int64_t px = pixelsOf(vp, shapes[i]->m_rect);
        const int32_t t = effects[i].preset;
        bytes += 11 * px;
        // Added to the 11 bytes per pixel above: a 100 x 50 shape with preset 69 costs 14 * 5000 =
        // 70000 bytes.
        if (t == 69 || t == 78 || t == 79 || t == 86) bytes += 3 * px;
        if (t == 13) bytes += 2000;
        if (t == 15) bytes += 1440;
        if (t == 18 || t == 53) bytes += 21600;
        if (t == 25 || t == 26 || t == 39 || t == 50 || t == 58 || t == 61) bytes += 4004;
      }
    }
    bytes += 4 * objects + 8 * static_cast<int64_t>(animatedPictureCount()) +
             3 * static_cast<int64_t>(w) * h;
  }
  // The sum stays in 64 bits until here, so a huge slide gives INT32_MAX rather than a wrapped
  // negative number.
  return static_cast<int32_t>(std::min<int64_t>(bytes, INT32_MAX));
}

uint8_t GlesSlideShow::isNextEffect(KwpDoc* doc) const {
  if (doc == nullptr) return 0;
  const int32_t step = doc->m_view.show.buildStep;
  KwpPage* page = doc->getPageAt(doc->m_view.show.slide);
  if (page == nullptr) return 0;
  KwpPage::TransitionInfo info = {0, 0, 0, 0, 0};
  page->getTransitionInfo(&info);
  // The transition's own setting decides before any animation is looked at, but not during the
  // wait after a transition or while playing backwards.
  if (info.optionC != 0 && !isWaiting() && !isReverse()) return 1;
  const KwpAnimTree* tree = page->getAnimSteps();
  // buildStep is -1 before the first step, so the next click is index 0.
  const int32_t click = step + 1;
  if (tree == nullptr || click < 0 || click >= tree->clickCount()) return 0;
  const KwpAnimSubGroup* first = tree->groupAt(tree->firstGroupOf(click));
  if (first == nullptr || first->effects.empty()) return 0;
  const int32_t trigger = first->effects.front()->startType;
  // Before the first step, an effect set to play with the previous one also starts by itself;
  // later only one set to follow it does.
  if (step == -1) return trigger == kKwpAnimAfterPrevious || trigger == kKwpAnimWithPrevious ? 1 : 0;
  return trigger == kKwpAnimAfterPrevious ? 1 : 0;
}

// Returns whether any page gave up a cached picture, not whether the estimate now fits; the caller
// must check the heap again if that matters.
bool KwpView::releaseForSlideShow(KwpDoc* doc, int64_t estimate) {
  if (doc == nullptr || estimate <= KrHeapFreeTotal()) return false;
  bool released = false;
  const int32_t count = doc->getPageCount();
  const int32_t shown = show.slide;
  for (int32_t pass = 0; pass < 2 && estimate > KrHeapFreeTotal(); ++pass) {
    for (int32_t n = 1; n <= count; ++n) {
      // Pass 0 takes every page but the shown one, pass 1 the shown one alone. With slide 3 of 5
      // shown, pages 1, 2, 4 and 5 go first. Free memory is tested between passes, not between
      // pages.
      if ((n == shown) != (pass == 1)) continue;
      KwpPage* page = doc->getPageAt(n);
      if (page == nullptr || (page->cachedImage() == nullptr && page->cachedImage2() == nullptr)) continue;
      page->setCachedImage(nullptr);
      page->setCachedImage2(nullptr);
      released = true;
    }
  }
  return released;
}
