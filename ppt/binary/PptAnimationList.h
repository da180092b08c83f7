// A binary slide's animation list from its time-node tree: one click group
// per click node of each sequence, one sub-group per group node, one effect
// per effect node, with the effect kind, direction, class and start
// translated from the file's preset codes. Durations and delays are not in
// the file's presets: they stay 0 and the show applies its defaults.
#pragma once

#include <cstdint>
#include <memory>

#include "kwp/model/document/KwpAnimation.h"

class PptTimeNode;

// Null when the root has no children or a sequence has none. Effects name
// their targets by shape id.
std::unique_ptr<KwpAnimTree> PptBuildAnimationList(const PptTimeNode& root);

// The tables behind it, for the tests.
int32_t PptEffectClass(int32_t fileClass);
int32_t PptEffectTrigger(int32_t nodeType);
int32_t PptEffectKind(int32_t fileClass, int32_t presetId);
int32_t PptEffectSubtype(int32_t fileClass, int32_t presetId, int32_t presetSubtype);
// The shape a behaviour node animates (0: none), with the visual element's
// type and two data words.
uint32_t PptEffectTarget(const PptTimeNode* behaviourNode, uint32_t* type, uint32_t* data1,
                         uint32_t* data2);
// The colour of a colour emphasis (0x00BBGGRR), else 0xFCFCFC.
uint32_t PptEffectColour(const PptTimeNode* behaviourNode, int32_t presetType, int32_t kind);
