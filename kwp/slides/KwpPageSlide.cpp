// A slide's transition and animation steps as the slide show, the host's
// queries and the painters read them.
#include <stdlib.h>

#include <ctime>
#include <memory>
#include <new>

#include "image/KrDib.h"
#include "kwp/model/document/KwpAnimation.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/slides/KwpSlideRandom.h"
#include "kwp/model/caret/KwpView.h"

namespace {

// Stored transition id that stands for a random choice; getTransitionEffect swaps it for a drawn
// id when asked to.
constexpr int32_t kRandomTransition = 58;

// Yields 0 to 145. The caller rejects 0 and 58, so the bare result is not yet a usable transition
// id.
int32_t DefaultRandom() {
  // A fresh seed every call, as the show always did.
  srand48(static_cast<long>(std::time(nullptr)));
  return static_cast<int32_t>(lrand48() % 146);
}

// Never null: the setter puts DefaultRandom back when given null, which is why getTransitionEffect
// calls it unchecked.
KwpTransitionRandomFn g_random = DefaultRandom;

// A null frame counts as not selected, so an effect whose shape lookup finds nothing drops out of
// the filtered steps.
bool InSelection(const KwpDoc* doc, const KwpFrame* frame) {
  if (doc == nullptr || frame == nullptr) return false;
  return doc->m_selFrames.findNode(frame) != nullptr;
}

}  // namespace

void KwpSetTransitionRandom(KwpTransitionRandomFn fn) { g_random = fn != nullptr ? fn : DefaultRandom; }

// With resolveRandom false the stored id comes back as it is, 58 included. A drawn id is not
// stored, so two resolving calls on the same page may differ.
int32_t KwpPage::getTransitionEffect(bool resolveRandom) const {
  if (!resolveRandom || m_nTransition != kRandomTransition) return m_nTransition;
  // A broken source must not hang the show: after enough draws the next
  // plain transition stands in.
  for (int32_t tries = 0; tries < 4096; ++tries) {
    const int32_t id = g_random();
    // The range is checked here because a replaced source may return any number.
    if (id > 0 && id < 146 && id != kRandomTransition) return id;
  }
  return 1;
}

void KwpPage::getTransitionInfo(TransitionInfo* out) const {
  if (out == nullptr) return;
  const KwpDoc* doc = getDoc();
  out->id = getTransitionEffect(true);
  out->duration = m_nTransitionDuration;
  out->optionA = m_bAdvanceOnClick;
  out->optionB = m_nAdvanceTime;
  // The document can only switch this off: m_bAutoAdvance of 0 forces 0, while any other value, or
  // no document, passes the page's own setting.
  out->optionC = doc != nullptr && doc->m_bAutoAdvance == 0 ? 0 : m_bAdvanceAfterTime;
}

KwpAnimTree* KwpPage::ensureAnimTree() {
  if (m_pAnimTiming == nullptr) {
    try {
      m_pAnimTiming = new KwpAnimTree();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  return m_pAnimTiming;
}

// Returns the page's full timing, or for the current page a reduced tree holding only the
// previewed or selected effects. The reduced tree is cached and stays the page's, so callers must
// not delete it. After the selection or preview changes, freeAnimSteps has to run before a new one
// is built.
KwpAnimTree* KwpPage::getAnimSteps() {
  if (m_pAnimTiming == nullptr) return nullptr;
  KwpDoc* doc = getDoc();
  if (doc == nullptr || doc->m_view.currentPage != m_nPageNumber) return m_pAnimTiming;
  const KwpAnimTree* preview = doc->m_view.animPreview;
  const bool hasPreview = preview != nullptr && !preview->empty();
  if (doc->m_selFrames.getCount() == 0 && !hasPreview) return m_pAnimTiming;
  if (m_pAnimSteps != nullptr) return m_pAnimSteps;
  // Held here until complete, so a failed allocation frees the partial tree and leaves the cache
  // empty for the next call to retry.
  std::unique_ptr<KwpAnimTree> steps;
  try {
    steps.reset(new KwpAnimTree());
    if (hasPreview) {
      // One step per previewed effect.
      for (const auto& c : preview->clicks) {
        // A group of three effects becomes three clicks of one group each, so the effects play one
        // after another.
        for (const auto& g : c->groups) {
          for (const auto& e : g->effects) {
            std::unique_ptr<KwpAnimClickGroup> click(new KwpAnimClickGroup());
            click->groups.emplace_back(new KwpAnimSubGroup());
            click->groups.back()->effects.emplace_back(new KwpAnimEffect(*e));
            steps->clicks.push_back(std::move(click));
          }
        }
      }
    } else {
      for (const auto& c : m_pAnimTiming->clicks) {
        // Clicks and groups are copied even when nothing in them is selected, and pruned
        // afterwards. Group indices therefore count within the reduced tree: if only group 2 of
        // the timing has a selected shape, it becomes group 0.
        std::unique_ptr<KwpAnimClickGroup> click(new KwpAnimClickGroup());
        for (const auto& g : c->groups) {
          std::unique_ptr<KwpAnimSubGroup> group(new KwpAnimSubGroup());
          for (const auto& e : g->effects) {
            if (InSelection(doc, findFloatingFrame(e->frameId))) {
              group->effects.emplace_back(new KwpAnimEffect(*e));
            }
          }
          click->groups.push_back(std::move(group));
        }
        steps->clicks.push_back(std::move(click));
      }
      // Empty groups and steps go, from the last step backward.
      steps->prune();
    }
  } catch (const std::bad_alloc&) {
    return m_pAnimTiming;
  }
  m_pAnimSteps = steps.release();
  return m_pAnimSteps;
}

int32_t KwpPage::getAnimStepCount() {
  const KwpAnimTree* steps = getAnimSteps();
  return steps != nullptr ? steps->clickCount() : 0;
}

void KwpPage::freeAnimSteps() {
  delete m_pAnimSteps;
  m_pAnimSteps = nullptr;
}

// Moves an index over the groups of all clicks, where -1 means before the first. With three
// groups, forward goes -1, 0, 1, 2 and then returns 0 with the index unchanged.
int32_t KwpPage::stepAnimation(int32_t* groupIndex, bool forward) {
  if (groupIndex == nullptr) return 0;
  if (!forward) {
    if (*groupIndex == -1) return 0;
    --*groupIndex;
    return 1;
  }
  const KwpAnimTree* steps = getAnimSteps();
  const int32_t groups = steps != nullptr ? steps->groupCount() : 0;
  if (*groupIndex + 1 >= groups) return 0;
  *groupIndex = *groupIndex < -1 ? 0 : *groupIndex + 1;
  return 1;
}

// Tells whether a shape is visible at group n, counting groups across clicks. By default, an
// entrance in group 1 and an exit in group 3 give, going forward, hidden at 0, shown at 1 to 3 and
// hidden from 4.
bool KwpPage::isShapeShownAtStep(int32_t n, int32_t shapeId, bool forward) {
  const KwpAnimTree* steps = getAnimSteps();
  if (steps == nullptr) return true;
  const bool firstDecides = m_animMode[0] != 0;
  // r: 0 undecided, 1 shown, 2 hidden.
  int32_t r = 0;
  // Starts at -2 because -1 would make lastExit + 1 match group 0 without any exit before it.
  int32_t lastExit = -2;
  int32_t g = 0;
  for (const auto& c : steps->clicks) {
    for (const auto& group : c->groups) {
      for (const auto& e : group->effects) {
        if (e->frameId != shapeId) continue;
        const bool entrance = e->category == kKwpAnimEntrance;
        const bool exit = e->category == kKwpAnimExit;
        if (firstDecides) {
          // In this mode the shape's first effect settles everything, and the shape is hidden
          // during that effect's own group.
          if (n == g) return false;
          if (entrance) return n >= g;
          if (exit) return n <= g;
          return true;
        }
        // Groups after n no longer count once an earlier effect has decided.
        if (r != 0 && g > n) return r == 1;
        if (g < n) {
          r = exit ? 2 : 1;
          if (!forward && exit) lastExit = g;
        } else if (g > n) {
          return !entrance;
        } else if (forward) {
          // Going forward, even an exit leaves the shape shown, since it is still visible while
          // its exit plays.
          r = 1;
        } else if (exit) {
          // Going backward with the second mode set, an exit hides the shape only if it also left
          // in the group just before.
          r = m_animMode[1] != 0 ? (lastExit + 1 != n ? 1 : 2) : 2;
        } else {
          r = 1;
        }
      }
      ++g;
    }
  }
  return r != 2;
}

// Appends to whichever lists are given, without clearing them; entries at equal positions belong
// together if the lists started out equally long. Returns 1 when another group follows in the same
// click.
int32_t KwpPage::collectStepShapes(int32_t groupIndex, KwpView* view,
                                   std::vector<KwpAnimEffect>* effects,
                                   std::vector<KwpFrame*>* shapes, std::vector<KrPoint>* positions) {
  KwpDoc* doc = getDoc();
  if (groupIndex < 0 || doc == nullptr || doc->m_bAutoAdvance == 0) return 0;
  const KwpAnimTree* steps = getAnimSteps();
  if (steps == nullptr || steps->empty()) return 0;
  int32_t click = -1;
  const KwpAnimSubGroup* group = steps->groupAt(groupIndex, &click);
  if (group == nullptr) return 0;
  for (const auto& e : group->effects) {
    // Skipped effects add no entries but do not affect the return value.
    // KwpFrame::applyColourEffect handles 65 and 93 as text colouring and 68 as outline colouring.
    if (e->preset == 65 || e->preset == 68 || e->preset == 93 || e->category == kKwpAnimUnlisted) {
      continue;
    }
    KwpFrame* frame = findFloatingFrame(e->frameId);
    if (frame == nullptr) continue;
    if (shapes != nullptr) shapes->push_back(frame);
    if (effects != nullptr) effects->push_back(*e);
    if (positions != nullptr) {
      KrRect r = frame->m_rect;
      if (view != nullptr) KwpNeighbours::current().viewDocToScreenRect(view, this, &r);
      positions->push_back(KrPoint(r.left, r.top));
    }
  }
  const int32_t first = steps->firstGroupOf(click);
  const int32_t inClick = static_cast<int32_t>(steps->clicks[static_cast<size_t>(click)]->groups.size());
  // For a click whose first group is 4 and which has three groups, indices 4 and 5 give 1 and
  // index 6 gives 0.
  return groupIndex + 1 < first + inClick ? 1 : 0;
}

// Renders each floating shape of this page that is visible at the group into its own image. When
// memory runs out, the sprites collected so far stay in the list.
void KwpPage::collectAnimatedShapes(KwpView* view, int32_t groupIndex, std::vector<Sprite>* out) {
  KwpDoc* doc = getDoc();
  if (doc == nullptr || out == nullptr) return;
  KwpNeighbours& nb = KwpNeighbours::current();
  KwpFrameList& ring = doc->m_floatFrames;
  for (KwpFrame* f = ring.first(); f != nullptr; f = ring.next(f)) {
    if (f->storedPage() != this || (f->m_nFlags2 & 0x08) != 0 || f->isInline()) continue;
    if (f->m_pAnchorLine != nullptr && f->m_pAnchorLine->m_nTop == -9999) continue;
    if (f->m_nType == kKwpFrameInk && (doc->m_state[3] & 0x08) != 0) continue;
    if (!isShapeShownAtStep(groupIndex, f->m_nId, true)) continue;
    std::unique_ptr<KrDib> image;
    try {
      image.reset(new KrDib());
    } catch (const std::bad_alloc&) {
      return;
    }
    if (f->renderToImage(view, image.get()) == 0) continue;
    KrRect r = f->m_rect;
    nb.viewDocToScreenRect(view, this, &r);
    int32_t w = 0, h = 0;
    // For example, a 100 by 40 rectangle at (200, 300) with a 60 by 100 image gives the corner
    // (220, 270).
    image->size(&w, &h);
    // The image holds the rotated frame: its corner moves by half the
    // difference of the two sizes.
    KrPoint at(r.left - (w - (r.right - r.left)) / 2, r.top - (h - (r.bottom - r.top)) / 2);
    try {
      out->push_back(Sprite{f, image.get(), at});
    } catch (const std::bad_alloc&) {
      return;
    }
    // Released only after the sprite is in the list; if push_back throws, the image is still freed
    // here.
    image.release();
  }
}

// Steps over clicks of the full timing, whatever is selected or previewed, unlike stepAnimation,
// which steps over groups. Its direction flag is also the opposite one.
int32_t KwpPage::nextAnimationStep(int32_t* step, bool backward) const {
  if (step == nullptr) return 0;
  if (backward) {
    if (*step <= -1) return 0;
    --*step;
    return 1;
  }
  const int32_t clicks = m_pAnimTiming != nullptr ? m_pAnimTiming->clickCount() : 0;
  if (*step + 1 >= clicks) return 0;
  *step = *step < -1 ? 0 : *step + 1;
  return 1;
}

// Here step is a click index into the full timing, and the last effect up to it decides. An
// entrance in click 1 and an exit in click 3 give hidden at 0, shown at 1 and 2, and hidden from
// 3. A shape without effects is shown.
bool KwpPage::shownAtBuildStep(int32_t frameId, int32_t step) const {
  if (m_pAnimTiming == nullptr) return true;
  bool seen = false;
  bool shown = true;
  int32_t c = 0;
  for (const auto& click : m_pAnimTiming->clicks) {
    for (const auto& group : click->groups) {
      for (const auto& e : group->effects) {
        if (e->frameId != frameId) continue;
        if (c <= step) {
          shown = e->category != kKwpAnimExit;
        } else if (!seen) {
          // Nothing played yet: a shape that enters later is not there.
          return e->category != kKwpAnimEntrance;
        } else {
          return shown;
        }
        seen = true;
      }
    }
    ++c;
  }
  return shown;
}
