/*
 * Converts a slide's parsed time nodes into the animation tree of the document model. The walk
 * starts at the main sequence and goes down three levels of pars (click group, group, effect),
 * reading each par through its first cTn and that node's children. For an effect, the preset class
 * and id give a kind first; class and kind together then decide which child behaviour supplies the
 * duration and how subtype and colour are read. Nothing is kept between calls, and the time nodes
 * are only read.
 */
#include "ppt/pptx/PptxAnimationConverter.h"

#include "ppt/pptx/PptxTiming.h"
#include "ppt/pptx/PptxXmlNode.h"

namespace {

constexpr int32_t kEmphasis = 1, kEntrance = 2, kExit = 3, kMedia = 4, kPath = 5;
// Returned for an effect that carries no colour; a target colour that is present but cannot be
// resolved gives white instead.
constexpr uint32_t kNoColour = 0xFCFCFC;

// Kinds by preset id: emphasis, entrance, exit, path; `any` rows give the
// same kind to every class.
struct KindRow {
  // A 0 means the preset has no kind in that class.
  int32_t emph, entr, exit, path;
  bool any;
};
// Indexed directly by preset id, so the order of the rows is the mapping. Id 2, for example, is
// the third row: entrance gives kind 1, exit gives 52.
constexpr KindRow kKinds[65] = {
    {0, 0, 0, 154, false},      {69, 9, 51, 15, false},     {64, 1, 52, 105, false},
    {65, 5, 5, 2, false},       {0, 3, 3, 102, false},      {66, 4, 4, 95, false},
    {70, 15, 15, 106, false},   {68, 7, 54, 103, false},    {21, 2, 2, 100, false},
    {71, 18, 53, 109, false},   {72, 22, 22, 107, false},   {0, 17, 17, 96, false},
    {0, 10, 10, 99, false},     {0, 14, 14, 104, false},    {92, 13, 13, 108, false},
    {89, 48, 60, 101, false},   {79, 8, 8, 94, false},      {0, 24, 56, 97, false},
    {74, 6, 6, 98, false},      {78, 47, 47, 146, false},   {77, 19, 19, 143, false},
    {75, 12, 12, 144, false},   {76, 11, 11, 139, false},   {73, 32, 32, 142, false},
    {81, 16, 16, 141, false},   {84, 39, 39, 151, false},   {83, 38, 38, 140, false},
    {86, 30, 30, 145, false},   {87, 44, 44, 148, false},   {0, 27, 57, 152, false},
    {82, 41, 41, 147, false},   {93, 33, 59, 153, false},   {85, 0, 0, 14, false},
    {80, 0, 0, 150, false},     {91, 35, 35, 149, false},   {90, 37, 37, 128, false},
    {88, 0, 0, 119, false},     {0, 26, 58, 117, false},    {0, 42, 42, 136, false},
    {0, 43, 43, 138, false},    {0, 31, 31, 113, false},    {0, 49, 49, 130, false},
    {0, 63, 62, 115, false},    {0, 29, 29, 133, false},    {134, 134, 134, 134, true},
    {0, 21, 21, 112, false},    {124, 124, 124, 124, true}, {0, 62, 63, 91, false},
    {0, 40, 40, 131, false},    {0, 25, 25, 118, false},    {0, 28, 24, 116, false},
    {0, 34, 34, 127, false},    {0, 50, 61, 111, false},    {0, 20, 20, 114, false},
    {0, 36, 36, 125, false},    {0, 23, 55, 129, false},    {0, 46, 46, 120, false},
    {121, 121, 121, 121, true}, {0, 45, 45, 122, false},    {137, 137, 137, 137, true},
    {135, 135, 135, 135, true}, {126, 126, 126, 126, true}, {110, 110, 110, 110, true},
    {123, 123, 123, 123, true}, {132, 132, 132, 132, true},
};

bool inList(int32_t v, std::initializer_list<int32_t> list) {
  for (int32_t x : list) {
    if (x == v) return true;
  }
  return false;
}
bool inRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

template <typename T>
const T* firstOf(const std::vector<std::unique_ptr<T>>& list) {
  return list.empty() ? nullptr : list.front().get();
}
template <typename T>
const T* lastOf(const std::vector<std::unique_ptr<T>>& list) {
  return list.empty() ? nullptr : list.back().get();
}
// These three take null as 0, so the result of firstOf or lastOf on an empty list can be passed
// straight in.
int32_t durOf(const PptxBehaviourRecord* r) { return r != nullptr ? r->dur() : 0; }
int32_t durDelayOf(const PptxBehaviourRecord* r) { return r != nullptr ? r->durWithDelay() : 0; }
int32_t targetOf(const PptxBehaviourRecord* r) { return r != nullptr ? r->targetShape() : 0; }

// Adds the durations at the given positions. A position past the end adds nothing, and the 64-bit
// sum is held within 0 to INT32_MAX.
template <typename T>
int32_t sumDurs(const std::vector<std::unique_ptr<T>>& list, std::initializer_list<size_t> at) {
  int64_t sum = 0;
  for (size_t i : at) sum += i < list.size() ? list[i]->dur() : 0;
  return sum > INT32_MAX ? INT32_MAX : sum < 0 ? 0 : static_cast<int32_t>(sum);
}

// The child list of a par's first cTn, or null.
const PptxTimeNodeList* parChildren(const PptxPar& par) {
  if (par.nodes.empty() || par.nodes.front() == nullptr) return nullptr;
  return par.nodes.front()->children.get();
}

// Builds one group of effects. Null as soon as one par has no node or no children, which also
// discards the effects already built; effectGroups then leaves out this group alone.
std::unique_ptr<KwpAnimSubGroup> effects(const std::vector<std::unique_ptr<PptxPar>>& pars,
                                         const PptxAnimationConverter::ColourResolver& colour) {
  std::unique_ptr<KwpAnimSubGroup> group(new KwpAnimSubGroup());
  for (const auto& par : pars) {
    const PptxCommonTimeNode* e = par->nodes.empty() ? nullptr : par->nodes.front().get();
    const PptxTimeNodeList* c = e != nullptr ? e->children.get() : nullptr;
    if (c == nullptr) return nullptr;
    std::unique_ptr<KwpAnimEffect> item(new KwpAnimEffect());
    // A class outside 1 to 6 becomes 0, for which effectKind finds a kind only in the `any` rows.
    const int32_t cls = inRange(e->presetClass, 1, 6) ? e->presetClass : 0;
    // Must come before subtype, duration and colour, which are all chosen by this kind and not by
    // the preset id.
    const int32_t kind = PptxAnimationConverter::effectKind(e->presetID, cls);
    item->category = cls;
    item->preset = kind;
    item->subtype = PptxAnimationConverter::effectSubtype(e->presetSubtype, cls, kind);
    item->frameId = PptxAnimationConverter::effectTarget(*c, cls);
    item->startType = inRange(e->nodeType, 1, 9) ? e->nodeType : 0;
    // The two timing words: duration and delay (ms).
    item->timingA = PptxAnimationConverter::effectDuration(*c, cls, kind);
    // Without start conditions the effect has no delay; a negative delay is stored as 0 too.
    const int32_t delay = e->startConditions != nullptr ? e->startConditions->delay : 0;
    item->timingB = delay > 0 ? delay : 0;
    item->colour = PptxAnimationConverter::effectColour(*c, cls, kind, colour);
    item->nodeId = e->id;
    item->accel = e->accel;
    item->decel = e->decel;
    group->effects.push_back(std::move(item));
  }
  return group;
}

std::unique_ptr<KwpAnimClickGroup> effectGroups(
    const std::vector<std::unique_ptr<PptxPar>>& pars,
    const PptxAnimationConverter::ColourResolver& colour) {
  std::unique_ptr<KwpAnimClickGroup> click(new KwpAnimClickGroup());
  for (const auto& par : pars) {
    const PptxTimeNodeList* list = parChildren(*par);
    // Stricter than a null from effects below: a group par without children drops the whole click
    // group.
    if (list == nullptr) return nullptr;
    std::unique_ptr<KwpAnimSubGroup> group = effects(list->pars, colour);
    if (group != nullptr) click->groups.push_back(std::move(group));
  }
  return click;
}

}  // namespace

// Looks only under the root's first par. The result points into the root's own tree, so it is
// valid no longer than that tree.
const std::vector<std::unique_ptr<PptxSeq>>* PptxAnimationConverter::findSequences(
    const PptxTimeRoot& root) {
  if (root.nodes == nullptr || root.nodes->pars.empty()) return nullptr;
  const PptxTimeNodeList* list = parChildren(*root.nodes->pars.front());
  if (list == nullptr || list->seqs.empty()) return nullptr;
  return &list->seqs;
}

const PptxSeq* PptxAnimationConverter::findSequence(const PptxTimeRoot& root, int32_t nodeType) {
  const auto* seqs = findSequences(root);
  if (seqs == nullptr) return nullptr;
  for (const auto& s : *seqs) {
    // Sequences without a node are passed over, so a caller may use the node of a returned
    // sequence unchecked, as convert does.
    if (s->node != nullptr && s->node->nodeType == nodeType) return s.get();
  }
  return nullptr;
}

std::unique_ptr<KwpAnimTree> PptxAnimationConverter::convert(const PptxTimeRoot& root,
                                                             const ColourResolver& colour) {
  const PptxSeq* main = findSequence(root, 6);
  if (main == nullptr || main->node->children == nullptr || main->node->children->pars.empty())
    return nullptr;
  std::unique_ptr<KwpAnimTree> tree(new KwpAnimTree());
  for (const auto& par : main->node->children->pars) {
    const PptxTimeNodeList* list = parChildren(*par);
    // A click group without its groups leaves the slide without a list.
    if (list == nullptr) return nullptr;
    std::unique_ptr<KwpAnimClickGroup> click = effectGroups(list->pars, colour);
    // A click group that effectGroups gave up on is skipped and the others stay.
    if (click != nullptr) tree->clicks.push_back(std::move(click));
  }
  // The model keeps no empty group.
  tree->prune();
  // Pruning can remove everything, so emptiness is tested only after it.
  if (tree->empty()) return nullptr;
  return tree;
}

int32_t PptxAnimationConverter::effectKind(int32_t id, int32_t cls) {
  // Keeps the id inside the 65 rows of the table.
  if (id < 0 || id > 64) return 0;
  const KindRow& row = kKinds[id];
  // The four columns of such a row are equal, so any of them serves, and the class is not looked
  // at.
  if (row.any) return row.emph;
  switch (cls) {
    case kEmphasis:
      return row.emph;
    case kEntrance:
      return row.entr;
    case kExit:
      return row.exit;
    case kPath:
      return row.path;
    default:
      return 0;
  }
}

// Maps the preset's subtype to the model's code. Kind 12 as entrance or exit has codes of its own:
// subtype 1 gives 23 where other kinds give 1.
int32_t PptxAnimationConverter::effectSubtype(int32_t s, int32_t cls, int32_t kind) {
  const bool emph = cls == kEmphasis;
  const bool entrOrExit = cls == kEntrance || cls == kExit;
  // Picks from five codes for kinds 65 to 69, in that order. With {28, 33, 0, 28, 28}, kind 66
  // gives 33 and kind 67 gives 0.
  auto byKind = [kind](const int32_t(&five)[5]) {
    return inRange(kind, 65, 69) ? five[kind - 65] : 0;
  };
  switch (s) {
    case 12:
      return 10;
    case 0:
    case 1:
      if (emph && inList(kind, {65, 68, 69})) return 29;
      if (emph && kind == 66) return 32;
      if (entrOrExit) return kind == 12 ? 23 : 1;
      return s == 0 && kind == 20 ? 11 : 0;
    case 2:
      if (emph) return byKind({28, 33, 0, 28, 28});
      return entrOrExit ? (kind == 12 ? 24 : 2) : 0;
    case 3:
      if (emph) return kind == 66 ? 35 : 0;
      return entrOrExit ? (kind == 12 ? 25 : 3) : 0;
    case 4:
      if (emph) return kind == 66 ? 34 : 0;
      return entrOrExit ? (kind == 12 ? 26 : 4) : 0;
    case 5:
      if (emph) return kind == 66 ? 37 : 0;
      return entrOrExit ? 5 : 0;
    case 6:
      if (emph) return byKind({30, 36, 0, 30, 30});
      return entrOrExit ? 6 : 0;
    case 7:
      return emph && kind == 66 ? 38 : 0;
    case 8:
      return kind == 12 ? 27 : 7;
    case 9:
      return 8;
    case 10:
      if (emph) return inList(kind, {65, 68, 69}) ? 31 : 0;
      return entrOrExit ? 9 : 0;
    case 16:
      return 11;
    case 20:
      return 12;
    case 21:
      return 13;
    case 26:
      return 14;
    case 32:
      return 15;
    case 36:
      return 16;
    case 37:
      return 17;
    case 42:
      return 18;
    case 272:
      return 19;
    case 288:
      return 20;
    case 528:
      return 21;
    case 544:
      return 22;
    default:
      return 0;
  }
}

// The target shape is read from the behaviour typical of the class; 0 when there is none.
int32_t PptxAnimationConverter::effectTarget(const PptxTimeNodeList& c, int32_t cls) {
  switch (cls) {
    case kEmphasis:
      // The first list that is not empty decides, even if its target is 0; later lists are not
      // tried.
      if (!c.effects.empty()) return targetOf(firstOf(c.effects));
      if (!c.scales.empty()) return targetOf(firstOf(c.scales));
      if (!c.rotations.empty()) return targetOf(firstOf(c.rotations));
      return targetOf(firstOf(c.colourAnims));
    case kEntrance:
    case kExit:
      return targetOf(firstOf(c.sets));
    case kMedia:
      return targetOf(c.command.get());
    case kPath:
      return targetOf(c.motion.get());
    default:
      return 0;
  }
}

int32_t PptxAnimationConverter::effectDuration(const PptxTimeNodeList& c, int32_t cls,
                                               int32_t kind) {
  // Must stay ahead of the range test: most path kinds in the table lie above 93 and would
  // otherwise get 0.
  if (cls == kPath) return durOf(c.motion.get());
  if (!inRange(cls, 1, 3) || !inRange(kind, 1, 93)) return 0;
  const bool exit = cls == kExit;
  const bool entrance = cls == kEntrance;
  if (inList(kind, {1,  7,  20, 23, 24, 25, 27, 28, 30, 32, 33, 36, 40, 43,
                    44, 45, 47, 48, 49, 52, 54, 55, 56, 57, 59, 60, 72, 90})) {
    return durOf(firstOf(c.anims));
  }
  if (inList(kind, {2,  3,  4,  5,  6,  8,  10, 11, 12, 13, 14, 15, 18,
                    19, 22, 26, 31, 37, 39, 50, 53, 58, 61, 62, 63, 83})) {
    return durOf(firstOf(c.effects));
  }
  if (inList(kind, {9, 16, 51})) {
    // An appearance: the moment it happens.
    const PptxSet* set = firstOf(c.sets);
    const PptxCommonTimeNode* n =
        set != nullptr && set->behaviour != nullptr ? set->behaviour->node.get() : nullptr;
    // Only a set of zero duration counts, and its start delay is then the result.
    if (n == nullptr || n->startConditions == nullptr || n->dur != 0) return 0;
    return n->startConditions->delay > 0 ? n->startConditions->delay : 0;
  }
  if (inList(kind, {17, 64, 66, 71, 74, 79, 80, 89, 93})) {
    return exit ? durDelayOf(firstOf(c.sets)) : durOf(firstOf(c.sets));
  }
  switch (kind) {
    case 21:
      // Kind 21 comes from two presets: id 8 as emphasis, timed by its rotation, and id 45 as
      // entrance or exit, timed by its effect. Hence the test of the class.
      return entrance || exit ? durOf(firstOf(c.effects)) : durOf(firstOf(c.rotations));
    case 29:
      // Needs four animations but adds only the first and third; with fewer the duration is 0, not
      // a partial sum.
      if (entrance) return c.anims.size() >= 4 ? sumDurs(c.anims, {0, 2}) : 0;
      return durDelayOf(firstOf(c.sets));
    case 34:
      return c.scales.size() >= 2 ? sumDurs(c.scales, {0, 1}) : 0;
    case 35:
      // Exactly three are expected here; any other count gives 0.
      if (entrance) return c.anims.size() == 3 ? sumDurs(c.anims, {0, 1, 2}) : 0;
      return durDelayOf(firstOf(c.sets));
    case 38:
    case 92:
      return durDelayOf(lastOf(c.scales));
    case 41:
    case 42:
      return durDelayOf(lastOf(c.anims));
    case 46:
      return durOf(firstOf(c.rotations));
    case 70:
      return durOf(lastOf(c.scales));
    case 77:
      return c.sets.size() >= 3 ? sumDurs(c.sets, {0, 1}) : 0;
    case 86:
      return c.sets.size() >= 2 ? sumDurs(c.sets, {0, 1}) : 0;
    case 85: {
      // Multiplied in 64 bits so that a long duration is capped and does not overflow: 500 gives
      // 5000, while 214748365 gives INT32_MAX.
      const int64_t ten = int64_t(durOf(firstOf(c.colourAnims))) * 10;
      return ten > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ten);
    }
    case 88:
      return c.anims.size() >= 2 ? sumDurs(c.anims, {0, 1}) : 0;
    case 91:
      return c.rotations.size() >= 4 ? sumDurs(c.rotations, {0, 1, 2, 3}) : 0;
    default:
      break;
  }
  if (inList(kind, {65, 68, 69, 73, 75, 76, 78, 81, 82, 84, 87}))
    return durOf(firstOf(c.colourAnims));
  return 0;
}

uint32_t PptxAnimationConverter::effectColour(const PptxTimeNodeList& c, int32_t cls, int32_t kind,
                                              const ColourResolver& colour) {
  if (cls != kEmphasis || !inList(kind, {68, 69, 78, 86, 87, 92})) return kNoColour;
  const PptxColourAnim* clr = firstOf(c.colourAnims);
  if (clr == nullptr || clr->to == nullptr) return kNoColour;
  uint32_t out = 0;
  // The resolver is tested first because calling an empty std::function throws.
  if (!colour || !colour(clr->to, &out)) return 0xFFFFFF;
  // Keeps the three colour bytes and clears the top one.
  return out & 0xFFFFFF;
}
