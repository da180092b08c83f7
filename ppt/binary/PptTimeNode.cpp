/*
 * Turns the nested records of a slide's animation timing into a tree of PptTimeNode objects.
 * PptTimeNode::read hands its buffer to walk, which cuts it into child records, and passes each
 * body it recognises to the reader for that kind; an extended time node inside recurses into a new
 * PptTimeNode. The behaviour readers work the same way and hand their common part to
 * PptTimeBehavior::read. Sub-objects are created when their record is first met, so a null pointer
 * means the record was not there. PptTimeNode::property looks values up afterwards in what read
 * has gathered.
 */
#include "ppt/binary/PptTimeNode.h"

#include <cstring>

#include "ppt/binary/PptRecord.h"

namespace {

// Record types as the header's type() gives them. Several containers have an atom of their own
// inside: kColour (0xF12C) holds kColourAtom (0xF135). The enum is unscoped so the values compare
// with a uint16_t without a cast.
enum : uint16_t {
  kCondition = 0xF125,
  kNodeAtom = 0xF127,
  kConditionAtom = 0xF128,
  kModifierAtom = 0xF129,
  kBehavior = 0xF12A,
  kAnimate = 0xF12B,
  kColour = 0xF12C,
  kEffect = 0xF12D,
  kMotion = 0xF12E,
  kRotation = 0xF12F,
  kScale = 0xF130,
  kSet = 0xF131,
  kCommand = 0xF132,
  kBehaviorAtom = 0xF133,
  kAnimateAtom = 0xF134,
  kColourAtom = 0xF135,
  kEffectAtom = 0xF136,
  kMotionAtom = 0xF137,
  kRotationAtom = 0xF138,
  kScaleAtom = 0xF139,
  kSetAtom = 0xF13A,
  kCommandAtom = 0xF13B,
  kVisualElement = 0xF13C,
  kPropertyList = 0xF13D,
  kStringList = 0xF13E,
  kValueList = 0xF13F,
  kIterateAtom = 0xF140,
  kSequenceAtom = 0xF141,
  kVariant = 0xF142,
  kValueAtom = 0xF143,
  kExtTimeNode = 0xF144,
  kVisualShapeAtom = 0x2AFB,
  kVisualPageAtom = 0x2B01,
};

// One child record of a buffer: its header and its body cut to the buffer.
struct Child {
  PptRecordHeader header;
  // Points into the walked buffer and owns nothing, so it must not be kept once that buffer is
  // gone.
  const uint8_t* body;
  // May be smaller than header.recLen when the record claims more than the buffer holds; body
  // readers must go by this length.
  uint32_t length;
};

// Walks the records of a buffer, handing each to `fn`; the position it
// reached (never past the buffer).
template <typename Fn>
uint32_t walk(const uint8_t* buffer, uint32_t length, Fn fn) {
  PptBytes bytes(buffer, length);
  uint32_t p = 0;
  while (p < length) {
    Child c;
    if (!bytes.header(p, &c.header)) return length;  // a header cut short ends the walk
    // Cannot wrap below zero: a header was just read at p, so at least 8 bytes are left.
    const uint32_t room = length - p - 8;
    c.body = buffer + p + 8;
    c.length = c.header.recLen < room ? c.header.recLen : room;
    fn(c);
    // Leaving before the addition keeps p from overflowing on a huge recLen. With length 20 and a
    // first recLen of 4, room is 12 and p moves to 12; there room is 0, so the walk ends and
    // returns 20.
    if (c.header.recLen >= room) return length;
    p += 8 + c.header.recLen;
  }
  // Reached only for an empty buffer, giving 0: a step taken above leaves p below length, and the
  // other ways out return length. A container's read therefore returns the length it was given.
  return p;
}

// Replaces what `out` held with exactly `count` little words of data, zeros standing in for those
// a short body lacks, so callers may index up to count. The result is the nominal size, not the
// bytes present.
uint32_t readWords(const uint8_t* b, uint32_t length, uint32_t count, std::vector<uint32_t>* out) {
  PptBytes bytes(b, length);
  out->assign(count, 0);
  for (uint32_t i = 0; i < count; ++i) (*out)[i] = bytes.u32(4 * i);
  return 4 * count;
}

// Creates the object on first use and returns the same one afterwards. A repeated record is thus
// read into the existing object: its plain fields are overwritten, while vectors filled by
// push_back go on growing.
template <typename T>
T* ensure(std::unique_ptr<T>* slot) {
  if (*slot == nullptr) slot->reset(new T());
  return slot->get();
}

// The instance and version live in the record header, which parse never sees, so they are copied
// here. propertyId stays 0, since these variants are not in a property list.
void readVariantInto(std::unique_ptr<PptTimeVariant>* slot, const Child& c) {
  PptTimeVariant* v = ensure(slot);
  v->recInstance = c.header.instance();
  v->recVer = c.header.version();
  v->parse(c.body, c.length);
}

void readBehaviorInto(std::unique_ptr<PptTimeBehavior>* slot, const Child& c) {
  ensure(slot)->read(c.body, c.length);
}

}  // namespace

// The first byte gives the type and the value follows unaligned at offset 1. Only the member
// belonging to that type is written; the others keep their earlier values, so readers must check
// type first.
uint32_t PptTimeVariant::parse(const uint8_t* b, uint32_t length) {
  // An empty body leaves the variant untouched, so a fresh one stays kNone.
  if (length == 0) return 0;
  PptBytes bytes(b, length);
  type = static_cast<int8_t>(bytes.u8(0));
  switch (type) {
    case kBool:
      boolValue = bytes.u8(1);
      return 2;
    case kInt:
      intValue = bytes.i32(1);
      return 5;
    case kFloat: {
      const uint32_t bits = bytes.u32(1);
      // Copies the bit pattern into the float; a cast from bits would convert the number instead.
      std::memcpy(&floatValue, &bits, sizeof floatValue);
      return 5;
    }
    case kString: {
      // An odd byte at the end is ignored: a length of 6 gives 2 units, and 5 bytes are reported
      // as read.
      const uint32_t units = (length - 1) / 2;
      stringValue.clear();
      for (uint32_t i = 0; i < units; ++i) {
        const char16_t u = static_cast<char16_t>(bytes.u16(1 + 2 * i));
        stringValue.push_back(u);
      }
      // A trailing terminator is not part of the text.
      while (!stringValue.empty() && stringValue.back() == 0) stringValue.pop_back();
      return 1 + 2 * units;
    }
    default:
      type = kNone;
      return 1;
  }
}

int32_t PptTimeVariant::asInt() const {
  switch (type) {
    case kBool:
      return boolValue;
    case kInt:
      return intValue;
    // Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2. The limits are powers of two, which
    // a float holds exactly; INT32_MAX would be rounded up to 2147483648.
    case kFloat:
      // Out-of-range floats (and NaN) give 0 rather than an undefined cast.
      return floatValue > -2147483648.0f && floatValue < 2147483648.0f
                 ? static_cast<int32_t>(floatValue)
                 : 0;
    default:
      return 0;
  }
}

// Picks fields by fixed offset; the words at 0, 16 and 20 are not kept. The result is the layout's
// size even when the body is shorter.
uint32_t PptTimeNodeAtom::read(const uint8_t* b, uint32_t length) {
  PptBytes bytes(b, length);
  restart = bytes.u32(4);
  type = bytes.u32(8);
  fill = bytes.u32(12);
  duration = bytes.i32(24);
  flags = bytes.u32(28);
  return kSize;
}

uint32_t PptTimeBehaviorAtom::read(const uint8_t* b, uint32_t length) {
  PptBytes bytes(b, length);
  flags = bytes.u32(0);
  additive = bytes.u32(4);
  accumulate = bytes.u32(8);
  transform = bytes.u32(12);
  return kSize;
}

uint32_t PptVisualElementAtom::read(uint16_t record, const uint8_t* b, uint32_t length) {
  PptBytes bytes(b, length);
  recordType = record;
  type = bytes.u32(0);
  // An element of type 1 is taken as this one word, so the reference fields are left as they were.
  if (type == 1) return 4;
  refType = bytes.u32(4);
  idRef = bytes.u32(8);
  data1 = bytes.u32(12);
  data2 = bytes.u32(16);
  return 20;
}

uint32_t PptClientVisualElement::read(const uint8_t* b, uint32_t length) {
  return walk(b, length, [this](const Child& c) {
    const uint16_t t = c.header.type();
    // Both record types share one layout and one slot. The type is passed along because the atom's
    // body does not tell which it was, and the last such record wins.
    if (t == kVisualShapeAtom || t == kVisualPageAtom) ensure(&atom)->read(t, c.body, c.length);
  });
}

uint32_t PptTimeBehavior::read(const uint8_t* b, uint32_t length) {
  return walk(b, length, [this](const Child& c) {
    switch (c.header.type()) {
      case kBehaviorAtom:
        ensure(&atom)->read(c.body, c.length);
        break;
      case kStringList:
        walk(c.body, c.length, [this](const Child& s) {
          if (s.header.type() != kVariant) return;
          PptTimeVariant v;
          v.parse(s.body, s.length);
          // A variant that is not a string still adds an empty name, so names keep the positions
          // of their variants in the list.
          attributeNames.push_back(v.stringValue);
        });
        break;
      case kPropertyList:
        walk(c.body, c.length, [this](const Child& s) {
          PptTimeVariant v;
          v.propertyId = s.header.instance();
          v.recInstance = s.header.instance();
          v.recVer = s.header.version();
          v.parse(s.body, s.length);
          properties.push_back(std::move(v));
        });
        break;
      case kVisualElement:
        ensure(&target)->read(c.body, c.length);
        break;
      default:
        break;
    }
  });
}

uint32_t PptAnimateBehavior::read(const uint8_t* b, uint32_t length) {
  return walk(b, length, [this](const Child& c) {
    switch (c.header.type()) {
      case kAnimateAtom: {
        PptBytes bytes(c.body, c.length);
        hasAtom = true;
        calcMode = bytes.u32(0);
        flags = bytes.u32(4);
        valueType = bytes.u32(8);
        break;
      }
      case kValueList: {
        // A time opens an entry; its value, then its formula closes it.
        bool open = false;
        PptAnimationValue entry;
        walk(c.body, c.length, [&](const Child& v) {
          if (v.header.type() == kValueAtom) {
            // Starts from a clean entry, since the previous one was moved from and its numbers
            // would linger. A second time before the formula only replaces the time and keeps the
            // value already read.
            if (!open) entry = PptAnimationValue();
            open = true;
            entry.time = PptBytes(v.body, v.length).i32(0);
          } else if (v.header.type() == kVariant && open) {
            if (v.header.instance() == 0) {
              entry.value.parse(v.body, v.length);
            } else if (v.header.instance() == 1) {
              entry.formula.parse(v.body, v.length);
              // The instance 1 variant is what stores the entry. Clearing `open` afterwards makes
              // further variants be ignored until the next time atom.
              values.push_back(std::move(entry));
              open = false;
            }
          }
        });
        break;
      }
      case kVariant:
        // The header's instance tells which role the variant plays: 1 by, 2 from, 3 to. Other
        // instances are ignored.
        if (c.header.instance() == 1) readVariantInto(&by, c);
        if (c.header.instance() == 2) readVariantInto(&from, c);
        if (c.header.instance() == 3) readVariantInto(&to, c);
        break;
      case kBehavior:
        readBehaviorInto(&behavior, c);
        break;
      default:
        break;
    }
  });
}

uint32_t PptColorBehavior::read(const uint8_t* b, uint32_t length) {
  return walk(b, length, [this](const Child& c) {
    if (c.header.type() == kColourAtom) {
      //   0 flags, 4 by, 20 from, 36 to; a colour is its model and three
      //   components (16 bytes)
      PptBytes bytes(c.body, c.length);
      hasAtom = true;
      flags = bytes.u32(0);
      PptTimeColour* colours[3] = {&by, &from, &to};
      for (int k = 0; k < 3; ++k) {
        // For k = 1 this is 20: the model of `from` is read there and its components at 24, 28 and
        // 32.
        const uint32_t at = 4 + 16 * static_cast<uint32_t>(k);
        colours[k]->model = bytes.u32(at);
        for (int i = 0; i < 3; ++i)
          colours[k]->c[i] = bytes.u32(at + 4 + 4 * static_cast<uint32_t>(i));
      }
    } else if (c.header.type() == kBehavior) {
      readBehaviorInto(&behavior, c);
    }
  });
}

uint32_t PptEffectBehavior::read(const uint8_t* b, uint32_t length) {
  return walk(b, length, [this](const Child& c) {
    switch (c.header.type()) {
      case kEffectAtom: {
        PptBytes bytes(c.body, c.length);
        hasAtom = true;
        flags = bytes.u32(0);
        transition = bytes.u32(4);
        break;
      }
      case kVariant:
        // Here the instances mean 1 type, 2 progress and 3 runtime context, unlike those of the
        // animate behaviour.
        if (c.header.instance() == 1) readVariantInto(&type, c);
        if (c.header.instance() == 2) readVariantInto(&progress, c);
        if (c.header.instance() == 3) readVariantInto(&runtimeContext, c);
        break;
      case kBehavior:
        readBehaviorInto(&behavior, c);
        break;
      default:
        break;
    }
  });
}

// One reader serves five kinds, steered by the constructor's two values: only an atom of type
// atomType is taken, and a variant is skipped unless takesVariant is set.
uint32_t PptSimpleBehavior::read(const uint8_t* b, uint32_t length) {
  return walk(b, length, [this](const Child& c) {
    const uint16_t t = c.header.type();
    if (t == atomType) {
      // Motion and scale atoms are 32 bytes, rotation 20, set and command 8.
      const uint32_t words = t == kMotionAtom || t == kScaleAtom ? 8 : t == kRotationAtom ? 5 : 2;
      hasAtom = true;
      readWords(c.body, c.length, words, &atomWords);
    } else if (t == kVariant && takesVariant) {
      readVariantInto(&variant, c);
    } else if (t == kBehavior) {
      readBehaviorInto(&behavior, c);
    }
  });
}

uint32_t PptTimeCondition::read(const uint8_t* b, uint32_t length) {
  return walk(b, length, [this](const Child& c) {
    if (c.header.type() == kConditionAtom) {
      PptBytes bytes(c.body, c.length);
      hasAtom = true;
      triggerObject = bytes.u32(0);
      triggerEvent = bytes.u32(4);
      id = bytes.u32(8);
      delay = bytes.i32(12);
    } else if (c.header.type() == kVisualElement) {
      ensure(&target)->read(c.body, c.length);
    }
  });
}

PptTimeNode::PptTimeNode(const uint32_t* scheme, uint32_t nodeDepth) : depth(nodeDepth) {
  // A given scheme must point to eight words, as the whole array is copied; null leaves the
  // colours 0.
  if (scheme != nullptr) std::memcpy(colorScheme, scheme, sizeof colorScheme);
}

uint32_t PptTimeNode::read(const uint8_t* buffer, uint32_t length) {
  return walk(buffer, length, [this](const Child& c) {
    switch (c.header.type()) {
      case kCondition: {
        std::unique_ptr<PptTimeCondition> condition(new PptTimeCondition());
        // Set here because the kind is in the record's header, while the condition's own read gets
        // only the body.
        condition->kind = c.header.instance();
        condition->read(c.body, c.length);
        conditions.push_back(std::move(condition));
        break;
      }
      case kNodeAtom:
        ensure(&atom)->read(c.body, c.length);
        break;
      case kPropertyList:
        // Made even for a list without entries. Later lists append to the same vector, which
        // property() relies on for its order.
        if (propertyList == nullptr) propertyList.reset(new std::vector<PptTimeVariant>());
        walk(c.body, c.length, [this](const Child& s) {
          if (s.header.type() != kVariant) return;
          PptTimeVariant v;
          v.propertyId = s.header.instance();
          v.recInstance = s.header.instance();
          v.recVer = s.header.version();
          v.parse(s.body, s.length);
          propertyList->push_back(std::move(v));
        });
        break;
      case kAnimate:
        ensure(&animate)->read(c.body, c.length);
        break;
      case kColour:
        ensure(&colour)->read(c.body, c.length);
        break;
      case kEffect:
        ensure(&effect)->read(c.body, c.length);
        break;
      case kMotion:
        // The simple behaviours have no default constructor, so `ensure` cannot make them; each is
        // given its atom type and whether it accepts a variant.
        if (motion == nullptr) motion.reset(new PptSimpleBehavior(kMotionAtom, true));
        motion->read(c.body, c.length);
        break;
      case kRotation:
        if (rotation == nullptr) rotation.reset(new PptSimpleBehavior(kRotationAtom, false));
        rotation->read(c.body, c.length);
        break;
      case kScale:
        if (scale == nullptr) scale.reset(new PptSimpleBehavior(kScaleAtom, false));
        scale->read(c.body, c.length);
        break;
      case kSet:
        if (set == nullptr) set.reset(new PptSimpleBehavior(kSetAtom, true));
        set->read(c.body, c.length);
        break;
      case kCommand:
        if (command == nullptr) command.reset(new PptSimpleBehavior(kCommandAtom, true));
        command->read(c.body, c.length);
        break;
      case kVisualElement:
        ensure(&visualElement)->read(c.body, c.length);
        break;
      case kIterateAtom:
        readWords(c.body, c.length, 5, &iterateData);
        break;
      case kSequenceAtom:
        readWords(c.body, c.length, 5, &sequenceData);
        break;
      case kModifierAtom: {
        PptBytes bytes(c.body, c.length);
        modifiers.push_back(PptTimeModifier{bytes.u32(0), bytes.u32(4)});
        break;
      }
      case kExtTimeNode: {
        // Nodes deeper than the cap are left out with their subtree.
        if (depth + 1 > kMaxDepth) break;
        // The child copies the colours, so it does not depend on its parent's array.
        std::unique_ptr<PptTimeNode> child(new PptTimeNode(colorScheme, depth + 1));
        child->read(c.body, c.length);
        if (children == nullptr) children.reset(new std::vector<std::unique_ptr<PptTimeNode>>());
        children->push_back(std::move(child));
        break;
      }
      default:
        break;
    }
  });
}

// Searches from the back, so if an id was given as 3 and later as 7 the result is 7. A 0 may mean
// an absent property, a stored zero or a string; callers that must tell them apart need
// propertyList itself.
int32_t PptTimeNode::property(uint16_t id) const {
  if (propertyList == nullptr) return 0;
  // A later list of the node overrides an earlier one.
  for (auto v = propertyList->rbegin(); v != propertyList->rend(); ++v) {
    if (v->propertyId == id) return v->asInt();
  }
  return 0;
}
