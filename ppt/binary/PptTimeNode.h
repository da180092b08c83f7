// The animation time nodes of a binary slide: the tree of extended time-node
// containers (0xF144) kept in the slide's version-10 tag, read from one
// buffer holding the body of the slide's top container. The objects mirror
// the records one to one: a node with its atom, property list, one
// behaviour of each kind, conditions, modifiers and child nodes.
//
// Every reader walks its buffer the same way: an 8-byte header, then the
// body (cut to what is left of the buffer), then on by the header's length.
// Nothing outside the buffer is read; an atom shorter than its layout
// reads 0 for the missing fields. Nodes nest at most kMaxDepth deep; deeper
// ones are skipped whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A typed value: bool, int, float or string, with the property identifier
// (the record's instance) when it sits in a property list.
struct PptTimeVariant {
  enum Type : int8_t { kBool = 0, kInt = 1, kFloat = 2, kString = 3, kNone = -1 };
  int8_t type = kNone;
  uint8_t boolValue = 0;
  int32_t intValue = 0;
  float floatValue = 0;
  std::u16string stringValue;
  uint16_t propertyId = 0;
  uint16_t recInstance = 0, recVer = 0;

  // Reads a variant body: the bytes read (2 bool, 5 int and float, 1 + 2 ×
  // units string, 1 for an empty string or an unknown type; 0 for an
  // empty body).
  uint32_t parse(const uint8_t* buffer, uint32_t length);
  // The value as an integer (a float truncated, a string or none 0).
  int32_t asInt() const;
};

struct PptTimeNodeAtom {
  uint32_t restart = 0, type = 0, fill = 0;
  int32_t duration = 0;
  uint32_t flags = 0;
  static constexpr uint32_t kSize = 32;
  uint32_t read(const uint8_t* b, uint32_t length);
};

struct PptTimeBehaviorAtom {
  uint32_t flags = 0, additive = 0, accumulate = 0, transform = 0;
  static constexpr uint32_t kSize = 16;
  uint32_t read(const uint8_t* b, uint32_t length);
};

// A colour of a colour behaviour: model (0 RGB, 1 HSL, 2 scheme index) and
// three components.
struct PptTimeColour {
  uint32_t model = 0;
  uint32_t c[3] = {0, 0, 0};
};

struct PptVisualElementAtom {
  uint16_t recordType = 0;  // 0x2AFB shape, 0x2B01 page
  uint32_t type = 0;        // 0 shape, 1 page, 2 text range, ...
  uint32_t refType = 0, idRef = 0, data1 = 0, data2 = 0;
  uint32_t read(uint16_t recordType, const uint8_t* b, uint32_t length);
};

struct PptClientVisualElement {
  std::unique_ptr<PptVisualElementAtom> atom;
  uint32_t read(const uint8_t* b, uint32_t length);
};

// The part every behaviour shares: its atom, attribute names, properties
// and the target.
struct PptTimeBehavior {
  std::unique_ptr<PptTimeBehaviorAtom> atom;
  std::vector<std::u16string> attributeNames;
  std::vector<PptTimeVariant> properties;
  std::unique_ptr<PptClientVisualElement> target;
  uint32_t read(const uint8_t* b, uint32_t length);
};

struct PptAnimationValue {
  int32_t time = 0;
  PptTimeVariant value, formula;
};

struct PptAnimateBehavior {
  uint32_t calcMode = 0, flags = 0, valueType = 0;  // the atom
  bool hasAtom = false;
  std::vector<PptAnimationValue> values;
  std::unique_ptr<PptTimeVariant> by, from, to;
  std::unique_ptr<PptTimeBehavior> behavior;
  uint32_t read(const uint8_t* b, uint32_t length);
};

struct PptColorBehavior {
  bool hasAtom = false;
  uint32_t flags = 0;
  PptTimeColour by, from, to;
  std::unique_ptr<PptTimeBehavior> behavior;
  uint32_t read(const uint8_t* b, uint32_t length);
};

struct PptEffectBehavior {
  bool hasAtom = false;
  uint32_t flags = 0, transition = 0;
  std::unique_ptr<PptTimeVariant> type, progress, runtimeContext;
  std::unique_ptr<PptTimeBehavior> behavior;
  uint32_t read(const uint8_t* b, uint32_t length);
};

// Motion, rotation, scale, set and command: an atom of its own kind kept as
// its words, at most one variant, the behaviour.
struct PptSimpleBehavior {
  uint16_t atomType = 0;  // the atom record this kind reads
  bool takesVariant = false;
  bool hasAtom = false;
  std::vector<uint32_t> atomWords;
  std::unique_ptr<PptTimeVariant> variant;
  std::unique_ptr<PptTimeBehavior> behavior;
  PptSimpleBehavior(uint16_t atom, bool variant) : atomType(atom), takesVariant(variant) {}
  uint32_t read(const uint8_t* b, uint32_t length);
};

struct PptTimeCondition {
  uint16_t kind = 0;  // the instance: 1 begin, 2 end, 3 next, 4 previous, 5 end sync
  bool hasAtom = false;
  uint32_t triggerObject = 0, triggerEvent = 0, id = 0;
  int32_t delay = 0;
  std::unique_ptr<PptClientVisualElement> target;
  uint32_t read(const uint8_t* b, uint32_t length);
};

struct PptTimeModifier {
  uint32_t type = 0, value = 0;
};

class PptTimeNode {
 public:
  static constexpr uint32_t kMaxDepth = 64;

  // A node at `depth` with the slide's eight scheme colours (0x00BBGGRR).
  PptTimeNode(const uint32_t* colorScheme, uint32_t depth);

  // Reads the body of one 0xF144 record; the bytes consumed.
  uint32_t read(const uint8_t* buffer, uint32_t length);
  // The integer value of a property of the node's lists (the last one
  // given wins), or 0.
  int32_t property(uint16_t id) const;

  std::unique_ptr<PptTimeNodeAtom> atom;
  std::unique_ptr<std::vector<PptTimeVariant>> propertyList;
  std::unique_ptr<PptAnimateBehavior> animate;
  std::unique_ptr<PptColorBehavior> colour;
  std::unique_ptr<PptEffectBehavior> effect;
  std::unique_ptr<PptSimpleBehavior> motion, rotation, scale, set, command;
  std::unique_ptr<PptClientVisualElement> visualElement;
  std::vector<uint32_t> iterateData, sequenceData;  // the atoms' words
  std::vector<std::unique_ptr<PptTimeCondition>> conditions;
  std::vector<PptTimeModifier> modifiers;
  // Null until the first child arrives.
  std::unique_ptr<std::vector<std::unique_ptr<PptTimeNode>>> children;
  uint32_t depth = 0;
  uint32_t colorScheme[8] = {};
};
