/*
 * Edits and queries on a slide's tree of click groups, sub-groups and effects. Callers name
 * effects by their 1-based number, and effectAt turns that into a place by walking the tree, so a
 * place goes stale with each edit while an effect pointer stays good. setStartType does the real
 * regrouping: take runs it to loosen an effect from its group heads, and move runs it again to
 * settle the effect at its new number. Both pass store as false, which keeps the effect's own
 * start type readable in between. Emptied groups are dropped by prune before anyone relies on
 * front() or back().
 */
#include "kwp/model/document/KwpAnimation.h"

#include <new>
#include <utility>

namespace {

using EffectList = std::vector<std::unique_ptr<KwpAnimEffect>>;
using GroupList = std::vector<std::unique_ptr<KwpAnimSubGroup>>;

// Moves the items of `from` starting at `at` to the end of `to`.
template <typename T>
void moveTail(std::vector<std::unique_ptr<T>>& from, size_t at, std::vector<std::unique_ptr<T>>& to) {
  // The two lists must be different ones: items are appended to the target while the source is
  // still being read.
  for (size_t i = at; i < from.size(); ++i) to.push_back(std::move(from[i]));
  // The moved-out slots hold null pointers by now, and cutting the list at the start index removes
  // them. A start at or past the end changes nothing.
  if (at < from.size()) from.resize(at);
}

std::unique_ptr<KwpAnimSubGroup> newGroup() { return std::unique_ptr<KwpAnimSubGroup>(new KwpAnimSubGroup()); }
std::unique_ptr<KwpAnimClickGroup> newClick() {
  return std::unique_ptr<KwpAnimClickGroup>(new KwpAnimClickGroup());
}

}  // namespace

int32_t KwpAnimTree::groupCount() const {
  int32_t n = 0;
  for (const auto& c : clicks) n += static_cast<int32_t>(c->groups.size());
  return n;
}

int32_t KwpAnimTree::effectCount() const {
  int32_t n = 0;
  for (const auto& c : clicks) {
    for (const auto& g : c->groups) n += static_cast<int32_t>(g->effects.size());
  }
  return n;
}

// The place is reset first, so a failed lookup leaves it at -1 and found() answers false.
KwpAnimEffect* KwpAnimTree::effectAt(int32_t n, KwpAnimPlace* place) const {
  if (place != nullptr) *place = KwpAnimPlace();
  if (n < 1) return nullptr;
  int32_t k = 0;
  for (size_t c = 0; c < clicks.size(); ++c) {
    const GroupList& groups = clicks[c]->groups;
    for (size_t g = 0; g < groups.size(); ++g) {
      const EffectList& effects = groups[g]->effects;
      // k counts the effects before this sub-group and stays below n, so an empty sub-group is
      // passed over too. With sub-groups of 2 and 3 effects, n = 4 skips the first (k = 2) and
      // gives index 4 - 2 - 1 = 1 in the second.
      if (k + static_cast<int32_t>(effects.size()) < n) {
        k += static_cast<int32_t>(effects.size());
        continue;
      }
      const size_t e = static_cast<size_t>(n - k - 1);
      if (place != nullptr) {
        place->click = static_cast<int32_t>(c);
        place->group = static_cast<int32_t>(g);
        place->index = static_cast<int32_t>(e);
      }
      return effects[e].get();
    }
  }
  return nullptr;
}

KwpAnimSubGroup* KwpAnimTree::groupAt(int32_t g, int32_t* click) const {
  if (click != nullptr) *click = -1;
  if (g < 0) return nullptr;
  for (size_t c = 0; c < clicks.size(); ++c) {
    const GroupList& groups = clicks[c]->groups;
    if (g < static_cast<int32_t>(groups.size())) {
      if (click != nullptr) *click = static_cast<int32_t>(c);
      return groups[static_cast<size_t>(g)].get();
    }
    // What remains of g is relative to the next click group: with groups of 2 and 3, g = 3 becomes
    // 1 in the second click group.
    g -= static_cast<int32_t>(groups.size());
  }
  return nullptr;
}

// A click number past the end gives the total of sub-groups, and a negative one gives 0.
int32_t KwpAnimTree::firstGroupOf(int32_t click) const {
  int32_t g = 0;
  for (int32_t c = 0; c < click && c < clickCount(); ++c) {
    g += static_cast<int32_t>(clicks[static_cast<size_t>(c)]->groups.size());
  }
  return g;
}

// Groups left without effects by a mapId answer of 0 are not copied. Until release() the
// unique_ptr owns the partial copy, so running out of memory frees it.
KwpAnimTree* KwpAnimTree::duplicate(int32_t (*mapId)(void*, int32_t), void* context) const {
  try {
    std::unique_ptr<KwpAnimTree> copy(new KwpAnimTree());
    for (const auto& c : clicks) {
      std::unique_ptr<KwpAnimClickGroup> click = newClick();
      for (const auto& g : c->groups) {
        std::unique_ptr<KwpAnimSubGroup> group = newGroup();
        for (const auto& e : g->effects) {
          const int32_t id = mapId != nullptr ? mapId(context, e->frameId) : e->frameId;
          if (id == 0) continue;
          std::unique_ptr<KwpAnimEffect> effect(new KwpAnimEffect(*e));
          effect->frameId = id;
          group->effects.push_back(std::move(effect));
        }
        if (!group->effects.empty()) click->groups.push_back(std::move(group));
      }
      if (!click->groups.empty()) copy->clicks.push_back(std::move(click));
    }
    // Dropped effects may leave groups that start otherwise than their
    // rules say: the copy is grouped again by its start types.
    copy->regroup();
    return copy.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void KwpAnimTree::add(KwpAnimEffect* effect) {
  // Ownership is taken before anything can throw, so the effect is freed if a group cannot be
  // allocated.
  std::unique_ptr<KwpAnimEffect> owned(effect);
  if (effect == nullptr) return;
  // Starts of on-click, with, after, on-click give two click groups: the first holds sub-groups
  // {1, 2} and {3}, the second holds {4}. A with-previous effect added to an empty tree still gets
  // a click group and a sub-group of its own.
  if (clicks.empty() || effect->startType == kKwpAnimOnClick) clicks.push_back(newClick());
  GroupList& groups = clicks.back()->groups;
  if (groups.empty() || effect->startType != kKwpAnimWithPrevious) groups.push_back(newGroup());
  groups.back()->effects.push_back(std::move(owned));
}

// Regrouping preserves the order of the effects, so number n still means the same effect
// afterwards. The slide's first effect has nothing before it to join or split from, so its groups
// stay as they are and just the stored type may change.
bool KwpAnimTree::setStartType(int32_t n, int32_t start, bool store) {
  KwpAnimPlace at;
  KwpAnimEffect* effect = effectAt(n, &at);
  if (effect == nullptr) return false;
  const int32_t old = effect->startType;
  if (old == start) return true;
  const bool first = at.click == 0 && at.group == 0 && at.index == 0;
  const size_t c = static_cast<size_t>(at.click);
  const size_t s = static_cast<size_t>(at.group);
  const size_t e = static_cast<size_t>(at.index);
  if (!first) {
    // This reference stays valid when clicks grows, because the list lives in the click group's
    // own heap object. Erasing that click group ends it, so the branches that erase do so last.
    GroupList& groups = clicks[c]->groups;
    if (old == kKwpAnimOnClick && start == kKwpAnimAfterPrevious && c > 0) {
      // The click group joins the one before.
      moveTail(groups, 0, clicks[c - 1]->groups);
      clicks.erase(clicks.begin() + static_cast<std::ptrdiff_t>(c));
    } else if (old == kKwpAnimOnClick && start == kKwpAnimWithPrevious && c > 0) {
      // The sub-group's effects join the last sub-group before, the rest
      // of the click group its click group.
      GroupList& before = clicks[c - 1]->groups;
      if (!before.empty()) {
        // The effects that started together with this one come along, since they follow it in the
        // same sub-group.
        moveTail(groups[s]->effects, 0, before.back()->effects);
        groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(s));
      }
      moveTail(groups, 0, before);
      clicks.erase(clicks.begin() + static_cast<std::ptrdiff_t>(c));
    } else if (old == kKwpAnimAfterPrevious && start == kKwpAnimWithPrevious && s > 0) {
      moveTail(groups[s]->effects, 0, groups[s - 1]->effects);
      groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(s));
    } else if (old == kKwpAnimWithPrevious && start == kKwpAnimAfterPrevious) {
      std::unique_ptr<KwpAnimSubGroup> split = newGroup();
      // Effects from e on leave together: splitting {1, 2, 3} at effect 2 gives {1} and {2, 3}.
      moveTail(groups[s]->effects, e, split->effects);
      groups.insert(groups.begin() + static_cast<std::ptrdiff_t>(s + 1), std::move(split));
    } else if (old == kKwpAnimAfterPrevious && start == kKwpAnimOnClick) {
      std::unique_ptr<KwpAnimClickGroup> split = newClick();
      moveTail(groups, s, split->groups);
      clicks.insert(clicks.begin() + static_cast<std::ptrdiff_t>(c + 1), std::move(split));
    } else if (old == kKwpAnimWithPrevious && start == kKwpAnimOnClick) {
      std::unique_ptr<KwpAnimClickGroup> split = newClick();
      // The later sub-groups must move before the new front one is put ahead of them. Making
      // effect 2 of {1, 2, 3}, {4} on-click leaves {1} in the old click group and gives {2, 3},
      // {4} in the new one.
      moveTail(groups, s + 1, split->groups);
      std::unique_ptr<KwpAnimSubGroup> front = newGroup();
      moveTail(groups[s]->effects, e, front->effects);
      split->groups.insert(split->groups.begin(), std::move(front));
      clicks.insert(clicks.begin() + static_cast<std::ptrdiff_t>(c + 1), std::move(split));
    }
    prune();
  }
  if (store) {
    // The type is written after the regrouping, which chose its branch by the old value.
    effect->startType = start;
    effect->state = static_cast<uint8_t>(effect->state | kKwpAnimStartChanged);
  }
  return true;
}

KwpAnimEffect* KwpAnimTree::take(int32_t n) {
  // As a with-previous effect it no longer carries the sub-group or click group behind it, so
  // followers stay joined to what precedes them. The stored type is untouched, and move reads it
  // from the result.
  if (!setStartType(n, kKwpAnimWithPrevious, false)) return nullptr;
  // The place has to be looked up anew, because the regrouping may have moved the effect to
  // another group.
  KwpAnimPlace at;
  if (effectAt(n, &at) == nullptr) return nullptr;
  EffectList& effects =
      clicks[static_cast<size_t>(at.click)]->groups[static_cast<size_t>(at.group)]->effects;
  KwpAnimEffect* effect = effects[static_cast<size_t>(at.index)].release();
  effects.erase(effects.begin() + at.index);
  prune();
  return effect;
}

bool KwpAnimTree::move(int32_t from, int32_t to) {
  const int32_t count = effectCount();
  if (from < 1 || to < 1 || from > count || to > count || from == to) return false;
  // The count drops by one here, yet to - 1 still names the right predecessor. Moving 1 to 3 of
  // three inserts behind the second remaining effect, and moving 3 to 2 inserts behind the first.
  std::unique_ptr<KwpAnimEffect> moved(take(from));
  if (moved == nullptr) return false;
  if (to == 1) {
    if (clicks.empty()) {
      add(moved.release());
      return true;
    }
    // The chain of front() calls depends on take having pruned the tree. The old head's start type
    // decides how it follows the newcomer: in a click group of its own, in the same sub-group, or
    // in the next sub-group.
    const KwpAnimEffect* head = clicks.front()->groups.front()->effects.front().get();
    if (head->startType == kKwpAnimOnClick) {
      std::unique_ptr<KwpAnimClickGroup> click = newClick();
      click->groups.push_back(newGroup());
      click->groups.front()->effects.push_back(std::move(moved));
      clicks.insert(clicks.begin(), std::move(click));
    } else if (head->startType == kKwpAnimWithPrevious) {
      EffectList& effects = clicks.front()->groups.front()->effects;
      effects.insert(effects.begin(), std::move(moved));
    } else {
      std::unique_ptr<KwpAnimSubGroup> group = newGroup();
      group->effects.push_back(std::move(moved));
      GroupList& groups = clicks.front()->groups;
      groups.insert(groups.begin(), std::move(group));
    }
    return true;
  }
  KwpAnimPlace at;
  if (effectAt(to - 1, &at) == nullptr) {
    // Nowhere to go: the effect goes back at the end so nothing is lost.
    add(moved.release());
    return false;
  }
  const int32_t own = moved->startType;
  // The effect is first set in as with-previous beside its predecessor, which suits any sub-group.
  // setStartType then compares this temporary type with the real one and splits the groups to
  // match.
  moved->startType = kKwpAnimWithPrevious;
  KwpAnimEffect* effect = moved.get();
  EffectList& effects =
      clicks[static_cast<size_t>(at.click)]->groups[static_cast<size_t>(at.group)]->effects;
  effects.insert(effects.begin() + at.index + 1, std::move(moved));
  setStartType(to, own, false);
  effect->startType = own;
  return true;
}

void KwpAnimTree::regroup() {
  // The effects are moved out first, as clearing the clicks would destroy those still inside.
  std::vector<std::unique_ptr<KwpAnimEffect>> all;
  for (auto& c : clicks) {
    for (auto& g : c->groups) moveTail(g->effects, 0, all);
  }
  clicks.clear();
  for (auto& e : all) add(e.release());
}

void KwpAnimTree::prune() {
  // Indexes advance only when nothing was erased. Sub-groups go first, so a click group emptied by
  // that is dropped in the same pass.
  for (size_t c = 0; c < clicks.size();) {
    GroupList& groups = clicks[c]->groups;
    for (size_t g = 0; g < groups.size();) {
      if (groups[g]->effects.empty()) {
        groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(g));
      } else {
        ++g;
      }
    }
    if (groups.empty()) {
      clicks.erase(clicks.begin() + static_cast<std::ptrdiff_t>(c));
    } else {
      ++c;
    }
  }
}
