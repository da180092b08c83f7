// A PPTX slide's animation list from its time nodes: the main sequence's
// click groups, their groups of effects that start together and the
// effects, each with its kind, direction, class, start, target shape,
// duration, delay and, for colour emphasis, the target colour. Interactive
// sequences are not converted.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "kwp/model/document/KwpAnimation.h"

class PptxXmlNode;
struct PptxTimeRoot;
struct PptxTimeNodeList;
struct PptxSeq;
struct PptxCommonTimeNode;

class PptxAnimationConverter {
 public:
  // Resolves the colour element inside a holder (through the page's theme
  // and colour map) as 0x00BBGGRR; false when it holds none.
  using ColourResolver = std::function<bool(const PptxXmlNode* holder, uint32_t* out)>;

  // The list (effects name their targets by spid); null when the tree has
  // no main sequence with click groups, or every group came out empty.
  static std::unique_ptr<KwpAnimTree> convert(const PptxTimeRoot& root,
                                              const ColourResolver& colour);

  // The root's sequences (null: none), and the first of a node type.
  static const std::vector<std::unique_ptr<PptxSeq>>* findSequences(const PptxTimeRoot& root);
  static const PptxSeq* findSequence(const PptxTimeRoot& root, int32_t nodeType);

  static int32_t effectKind(int32_t presetId, int32_t presetClass);
  static int32_t effectSubtype(int32_t presetSubtype, int32_t presetClass, int32_t kind);
  static int32_t effectTarget(const PptxTimeNodeList& children, int32_t presetClass);
  static int32_t effectDuration(const PptxTimeNodeList& children, int32_t presetClass,
                                int32_t kind);
  static uint32_t effectColour(const PptxTimeNodeList& children, int32_t presetClass, int32_t kind,
                               const ColourResolver& colour);
};
