/*
 * Walks a slide's time-node tree from root to sequences, click nodes, group nodes and effect
 * nodes, and builds the matching KwpAnimTree. For each effect node the preset class, id, subtype
 * and node type go through lookup tables, where an unknown code becomes 0 instead of failing the
 * build. One child of the effect node, chosen by the translated class and kind, then supplies the
 * target shape and the colour. The class and kind must therefore be translated before the child is
 * picked. Nodes are only borrowed, while the new tree owns all it holds.
 */
#include "ppt/binary/PptAnimationList.h"

#include "ppt/binary/PptTimeNode.h"

namespace {

// Property identifiers of a node's list.
constexpr uint16_t kPresetId = 9;
constexpr uint16_t kPresetSubtype = 10;
constexpr uint16_t kPresetClass = 11;
constexpr uint16_t kNodeType = 20;

constexpr uint32_t kNoColour = 0xFCFCFC;

// Entrance and exit kinds by preset id 1..58.
constexpr int32_t kEntranceKinds[58] = {9,  1,  5,  3,  4,  15, 7,  2,  18, 22, 17, 10, 14, 13, 48,
                                        8,  24, 6,  47, 19, 12, 11, 32, 16, 39, 38, 30, 44, 27, 41,
                                        33, 0,  0,  35, 37, 0,  26, 42, 43, 31, 49, 63, 29, 0,  21,
                                        0,  62, 40, 25, 28, 34, 0,  20, 36, 23, 46, 0,  45};
// Emphasis kinds by preset id 1..36.
constexpr int32_t kEmphasisKinds[36] = {69, 64, 65, 67, 66, 70, 68, 0,  71, 72, 0,  0,
                                        0,  16, 89, 79, 0,  0,  78, 77, 75, 76, 73, 81,
                                        84, 72, 86, 87, 0,  82, 93, 85, 80, 91, 90, 88};
// Motion path kinds by preset id 0..64.
constexpr int32_t kPathKinds[65] = {
    154, 15,  105, 2,   102, 95,  106, 103, 100, 109, 107, 96,  99,  104, 108, 101, 94,
    97,  98,  146, 143, 144, 139, 142, 141, 151, 140, 145, 148, 152, 147, 153, 14,  150,
    149, 128, 119, 117, 136, 138, 113, 130, 115, 121, 134, 112, 124, 113, 131, 118, 116,
    127, 111, 114, 125, 129, 120, 121, 122, 137, 135, 126, 110, 123, 132};

// `from` is the code of the first entry, and N comes from the array, so the bound follows a table
// that grows. A code outside the table gives 0, just as a hole in it does. With kEntranceKinds and
// from 1, id 3 reads entry 2 and gives 5.
template <size_t N>
int32_t pick(const int32_t (&table)[N], int32_t from, int32_t i) {
  return i >= from && i - from < static_cast<int32_t>(N) ? table[i - from] : 0;
}

// Answers null for a null node, a node without children or an index past the end, so callers can
// pass the result on unchecked. The parent keeps ownership.
const PptTimeNode* childAt(const PptTimeNode* n, size_t i) {
  if (n == nullptr || n->children == nullptr || i >= n->children->size()) return nullptr;
  return (*n->children)[i].get();
}

}  // namespace

// The numbers change meaning between file and show: 1 is entrance in the file but emphasis in the
// result. PptEffectKind and PptEffectSubtype take the file's number, PptEffectColour the
// translated one.
int32_t PptEffectClass(int32_t c) {
  switch (c) {
    case 1:
      return 2;  // entrance
    case 2:
      return 3;  // exit
    case 3:
      return 1;  // emphasis
    case 4:
      return 5;  // motion path
    case 5:
      return 6;  // object verb
    case 6:
      return 4;  // media
    default:
      return 0;
  }
}

int32_t PptEffectTrigger(int32_t nodeType) {
  static const int32_t kTriggers[9] = {3, 8, 1, 6, 5, 4, 9, 2, 7};
  // Node types count from 1, so type 1 gives 3 and type 9 gives 7; 0 and anything above 9 give 0.
  return pick(kTriggers, 1, nodeType);
}

int32_t PptEffectKind(int32_t c, int32_t id) {
  // Entrance and exit share one table, so the kind alone doesn't tell them apart; the category
  // does. Motion paths are the one table that starts at id 0, where id 0 gives 154.
  if (c == 1 || c == 2) return pick(kEntranceKinds, 1, id);
  if (c == 3) return pick(kEmphasisKinds, 1, id);
  if (c == 4) return pick(kPathKinds, 0, id);
  return 0;
}

// The same subtype number means different things under different presets, so the preset id selects
// the table first. Subtype 1 gives 1 for entrance preset 2 but 23 for preset 21.
int32_t PptEffectSubtype(int32_t c, int32_t id, int32_t s) {
  if (c == 1 || c == 2) {
    switch (id) {
      case 2:
      case 7: {
        // Presets 2 and 7 differ only at subtype 9, which gives 8 or 3. The table depends on the
        // id, so it can't be static like the others.
        const int32_t x = id == 2 ? 8 : 3;
        const int32_t table[12] = {1, 2, 3, 4, 0, 6, 0, 7, x, 0, 0, 10};
        return s >= 1 && s <= 12 ? table[s - 1] : 0;
      }
      case 3:
      case 5:
      case 14:
      case 19: {
        // The table starts at subtype 5: 5 gives 5, 10 gives 9, and the values between give 0.
        static const int32_t table[6] = {5, 0, 0, 0, 0, 9};
        return pick(table, 5, s);
      }
      case 4:
      case 6:
      case 8:
      case 13:
        return s == 16 ? 11 : s == 32 ? 15 : 0;
      case 12:
      case 17:
      case 22: {
        static const int32_t table[8] = {1, 2, 0, 4, 0, 0, 0, 7};
        return pick(table, 1, s);
      }
      case 16:
        return s == 21 ? 13 : s == 26 ? 14 : s == 37 ? 17 : s == 42 ? 18 : 0;
      case 18: {
        // Starts at 3, so 3, 6, 9 and 12 give 3, 6, 8 and 10, the same answers preset 2 has for
        // them.
        static const int32_t table[10] = {3, 0, 0, 6, 0, 0, 8, 0, 0, 10};
        return pick(table, 3, s);
      }
      case 21: {
        static const int32_t table[8] = {23, 24, 25, 26, 0, 0, 0, 27};
        return pick(table, 1, s);
      }
      case 23:
        switch (s) {
          case 16:
            return 11;
          case 32:
            return 15;
          case 36:
            return 16;
          case 272:
            return 19;
          case 288:
            return 20;
          case 528:
            return 12;
          default:
            return 0;
        }
      default:
        return 0;
    }
  }
  if (c == 3) {
    if (id == 1 || id == 3 || id == 7) {
      // The used subtypes are 1, 2, 6 and 10, giving 29, 28, 30 and 31. Emphasis preset 4 below
      // knows only the first two.
      static const int32_t table[10] = {29, 28, 0, 0, 0, 30, 0, 0, 0, 31};
      return pick(table, 1, s);
    }
    if (id == 4) return s == 1 ? 29 : s == 2 ? 28 : 0;
    if (id == 5) {
      static const int32_t table[4] = {32, 33, 0, 34};
      return pick(table, 1, s);
    }
  }
  return 0;
}

// The three outputs are cleared before the first return, so they are defined even when no target
// is found. The pointers themselves must not be null.
uint32_t PptEffectTarget(const PptTimeNode* b, uint32_t* type, uint32_t* data1, uint32_t* data2) {
  *type = *data1 = *data2 = 0;
  if (b == nullptr) return 0;
  // The first behaviour present decides, in this order.
  const PptTimeBehavior* behavior = nullptr;
  // The choice goes by which member is present, not by whether it has a target. A node with `set`
  // but no behaviour in it answers 0, even if its `animate` names a shape.
  if (b->set != nullptr)
    behavior = b->set->behavior.get();
  else if (b->animate != nullptr)
    behavior = b->animate->behavior.get();
  else if (b->motion != nullptr)
    behavior = b->motion->behavior.get();
  else if (b->scale != nullptr)
    behavior = b->scale->behavior.get();
  else if (b->colour != nullptr)
    behavior = b->colour->behavior.get();
  else if (b->effect != nullptr)
    behavior = b->effect->behavior.get();
  else if (b->rotation != nullptr)
    behavior = b->rotation->behavior.get();
  else if (b->command != nullptr)
    behavior = b->command->behavior.get();
  if (behavior == nullptr || behavior->target == nullptr || behavior->target->atom == nullptr)
    return 0;
  const PptVisualElementAtom& atom = *behavior->target->atom;
  *type = atom.type;
  *data1 = atom.data1;
  *data2 = atom.data2;
  return atom.idRef;
}

uint32_t PptEffectColour(const PptTimeNode* b, int32_t presetType, int32_t kind) {
  // presetType is the translated class, where 1 is emphasis. The four kinds come from emphasis
  // presets 7, 1, 19 and 27; other effects never look at the node's colour.
  if (presetType != 1 || !(kind == 68 || kind == 69 || kind == 78 || kind == 86)) return kNoColour;
  if (b == nullptr || b->colour == nullptr || !b->colour->hasAtom) return kNoColour;
  const PptTimeColour& to = b->colour->to;
  // Model 0 holds the three components directly, red first. The masks keep each in its own byte,
  // so 255, 128, 0 gives 0x0080FF.
  if (to.model == 0) return (to.c[0] & 0xFF) | (to.c[1] & 0xFF) << 8 | (to.c[2] & 0xFF) << 16;
  // Model 2 holds an index into the colour scheme carried by the same node. An index of 8 or more
  // gets no colour, and the scheme entry loses its top byte.
  if (to.model == 2 && to.c[0] < 8) return b->colorScheme[to.c[0]] & 0xFFFFFF;
  return kNoColour;
}

std::unique_ptr<KwpAnimTree> PptBuildAnimationList(const PptTimeNode& root) {
  if (root.children == nullptr) return nullptr;
  std::unique_ptr<KwpAnimTree> tree(new KwpAnimTree());
  for (size_t i = 0; i < root.children->size(); ++i) {
    // The root's second child is no sequence of clicks.
    if (i == 1) continue;
    const PptTimeNode& seq = *(*root.children)[i];
    // One sequence without children drops the whole list, including clicks already built from
    // earlier sequences. The skipped second child never reaches this test.
    if (seq.children == nullptr) return nullptr;
    for (const auto& clickNode : *seq.children) {
      std::unique_ptr<KwpAnimClickGroup> click(new KwpAnimClickGroup());
      // A click or group node without children still adds an empty group, which is left to prune()
      // at the end.
      if (clickNode->children != nullptr) {
        for (const auto& groupNode : *clickNode->children) {
          std::unique_ptr<KwpAnimSubGroup> group(new KwpAnimSubGroup());
          if (groupNode->children != nullptr) {
            for (const auto& effectNode : *groupNode->children) {
              const PptTimeNode* e = effectNode.get();
              std::unique_ptr<KwpAnimEffect> item(new KwpAnimEffect());
              const int32_t fileClass = e->property(kPresetClass);
              const int32_t id = e->property(kPresetId);
              item->startType = PptEffectTrigger(e->property(kNodeType));
              item->category = PptEffectClass(fileClass);
              item->preset = PptEffectKind(fileClass, id);
              item->subtype = PptEffectSubtype(fileClass, id, e->property(kPresetSubtype));
              const PptTimeNode* b = nullptr;
              // Emphasis kind 71 has its behaviour in the second child, the other kinds in the
              // first. Object verbs (6) and unknown classes (0) leave b null, which gives frame 0
              // and no colour.
              if (item->category == 1)
                b = childAt(e, item->preset == 71 ? 1 : 0);
              else if (item->category >= 2 && item->category <= 5)
                b = childAt(e, 0);
              uint32_t type = 0, data1 = 0, data2 = 0;
              const uint32_t target = PptEffectTarget(b, &type, &data1, &data2);
              // The frame id is signed, so a larger id becomes 0, the same value as no target.
              item->frameId = target <= 0x7FFFFFFF ? static_cast<int32_t>(target) : 0;
              // Visual element type 2: a range of the shape's text.
              if (type == 2) {
                item->textTarget = true;
                item->startRange = static_cast<int32_t>(data1);
                item->endRange = static_cast<int32_t>(data2);
              }
              item->colour = PptEffectColour(b, item->category, item->preset);
              group->effects.push_back(std::move(item));
            }
          }
          click->groups.push_back(std::move(group));
        }
      }
      tree->clicks.push_back(std::move(click));
    }
  }
  // The model keeps no empty group.
  tree->prune();
  return tree;
}
