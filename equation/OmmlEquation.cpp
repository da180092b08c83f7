// The Office Math readers: a paragraph reader, containers (m:oMath and the
// arguments such as m:e, m:num, m:sub) and one object reader per math
// object (m:f, m:sSup, m:d ...). Property elements are recorded and read
// when their object ends. Each reader keeps its element's children under a
// state word (the binding's first word) so that one reader serves its
// element, its property element, m:ctrlPr and the run's text.
#include "equation/OmmlEquation.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/text/KrCodePage.h"
#include "common/geometry/KrMath.h"
#include "font/KrFontContext.h"
#include "storage/KrContainerTimeCheck.h"

namespace {

// The start and end of every equation and equation paragraph are points where
// a load whose time slice is spent yields, and where a cancelled load unwinds
// (through the XML reader, which passes the unwind on after the parse).
void timeCheck() { KrContainerTimeCheck(); }

// States (the first binding word) under which children arrive.
enum : uintptr_t {
  // A state word belongs to the frame whose start tag set it, and the elements inside that frame
  // arrive with it. A reader therefore learns where it stands from the binding and keeps no stack
  // of its own.
  kStatePara = 1,
  kStateParaPr = 2,
  kStateMath = 3,
  kStateCtrl = 4,
  kStateObject = 5,
  kStateWordRunPr = 8,
  kStateRun = 9,
  kStateRunPr = 10,
  kStateText = 11,
  kStateArg = 15,
  kStateProp = 21,
  kStateArgPr = 48,
  // This also serves as the ignore state. OmmlObject has no case for it, so elements that arrive
  // under it fall to the default branch and leave no record.
  kStateDmlRunPr = 49,
};

// Second binding word: what the bound reader is.
enum : uintptr_t { kTagContainer = 0x6F6D31, kTagObject = 0x6F6D32, kTagPara = 0x6F6D33 };

// A null first argument compares as unequal, so attribute values that may be missing can be passed
// straight in. The second argument must not be null.
bool is(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

// A missing value is not off. Callers that test with this function treat a bare w:b or w:i as
// switched on.
bool offValue(const char* v) {
  return is(v, "off") || is(v, "0") || is(v, "none") || is(v, "false");
}

// Null text or a length of zero or less gives an empty string. The buffer has one unit per byte
// plus one, which is enough because UTF-8 never yields more UTF-16 units than it has bytes.
KrString utf8Text(const char* text, int32_t length) {
  if (text == nullptr || length <= 0) return KrString();
  std::vector<uint16_t> units(static_cast<size_t>(length) + 1);
  int32_t n = KrMultiByteToWideChar(kKrCodePageUtf8, text, length, units.data(), length + 1);
  // A failed conversion is taken as empty text.
  if (n < 0) n = 0;
  // The string ends at the first zero unit, so an embedded NUL cuts off what follows it.
  int32_t end = 0;
  while (end < n && units[static_cast<size_t>(end)] != 0) ++end;
  return KrString(reinterpret_cast<const KrChar*>(units.data()), static_cast<uint32_t>(end));
}

KrString utf8Text(const char* text) {
  return utf8Text(text, text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0);
}

// RRGGBB as COLORREF; "auto" and anything else leave the colour as it is.
bool hexColour(const char* v, uint32_t* out) {
  // The length test already turns "auto" away, and the end pointer below catches six characters
  // that are not all part of the number. *out is written only on success. For "FF8000" the red
  // byte FF moves to the bottom, 80 stays in the middle and 00 goes to the top, which gives
  // 0x0080FF.
  if (v == nullptr || std::strlen(v) != 6) return false;
  char* end = nullptr;
  const unsigned long rgb = std::strtoul(v, &end, 16);
  if (end == nullptr || *end != '\0') return false;
  *out = static_cast<uint32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
  return true;
}

// Names and values are copied into strings because the record is read when the object ends, long
// after this callback has returned. The attribute array holds name and value pairs and stops at a
// null name; a null value is stored as an empty string.
void record(std::vector<OmmlRecord>* list, const XmlElementInfo* e) {
  OmmlRecord r;
  r.name = e->name != nullptr ? e->name : "";
  if (e->attributes != nullptr) {
    for (const char** a = e->attributes; a[0] != nullptr; a += 2) {
      r.attributes.emplace_back(a[0], a[1] != nullptr ? a[1] : "");
    }
  }
  list->push_back(std::move(r));
}

// Reads an optional minus sign and the digits after it, and stops at the first other character:
// "12pt" gives 12, "-5" gives -5, and null or text without leading digits gives 0.
int32_t leadingInt(const char* v) {
  if (v == nullptr) return 0;
  // The sum is kept in 64 bits and the loop stops once it reaches 0x7FFFFFFF, so one more digit
  // cannot overflow it. The result is then cut to that limit before the sign is applied.
  int64_t n = 0;
  bool neg = false;
  if (*v == '-') {
    neg = true;
    ++v;
  }
  while (*v >= '0' && *v <= '9' && n < 0x7FFFFFFF) n = n * 10 + (*v++ - '0');
  if (n > 0x7FFFFFFF) n = 0x7FFFFFFF;
  return static_cast<int32_t>(neg ? -n : n);
}

// A spacing rule "0" to "4"; anything else leaves the rule as it is.
void ruleValue(const char* v, int32_t* rule) {
  // Exactly one character is accepted, so "12" does not pass as rule 1.
  if (v != nullptr && v[0] >= '0' && v[0] <= '4' && v[1] == '\0') *rule = v[0] - '0';
}

// on 1, off 0, else unchanged.
void onOff(const char* v, uint8_t* flag) {
  // A missing value matches neither list and leaves the flag alone. Unlike offValue, "none" is not
  // taken as off here.
  if (is(v, "on") || is(v, "1") || is(v, "true")) *flag = 1;
  else if (is(v, "off") || is(v, "0") || is(v, "false")) *flag = 0;
}

}  // namespace

// Fields whose attribute is absent keep what the caller put there, which lets apply tell an unset
// style from a set one. A null attribute array is allowed.
void OmmlReadRunStyle(const char** attributes, OmmlRunStyle* out) {
  for (const char** a = attributes; a != nullptr && a[0] != nullptr; a += 2) {
    if (is(a[0], "b")) out->bold = is(a[1], "1") || is(a[1], "true") ? 1 : 0;
    if (is(a[0], "i")) out->italic = is(a[1], "1") || is(a[1], "true") ? 1 : 0;
    if (is(a[0], "sz")) out->size = leadingInt(a[1]);
  }
}

namespace {

// Control and run properties gathered for one node.
struct OmmlProps {
  std::vector<OmmlRecord> marks;     // w:ins, w:del and others met directly
  std::vector<OmmlRecord> wordRun;   // children of w:rPr
  OmmlRunStyle dml;                  // a:rPr
  bool dmlSeen = false;

  // The order decides who wins: revision marks first, then the a:rPr styles, then the w:rPr
  // records. A w:color therefore replaces the revision colour, and a w:sz replaces an a:rPr size.
  // A null node is ignored.
  void apply(OmmlEquation* eq, MathNode* node) const {
    if (node == nullptr) return;
    for (const OmmlRecord& r : marks) {
      if (r.name == "w:del") node->m_deleted = 1;
      if (r.name == "w:ins") node->m_inserted = 1;
      // The colour has red in its low byte, the same layout hexColour produces, so this is pure
      // red.
      if (r.name == "w:del" || r.name == "w:ins") node->m_colour = 0x0000FF;
    }
    if (dmlSeen) {
      // A presentation's default run style comes first, then the run's own.
      if (const OmmlRunStyle* base = eq != nullptr ? eq->presentationRunStyle() : nullptr) applyStyle(eq, node, *base);
      // Applied second so that the run's own size replaces the default: a default of 1800 sets 18
      // points, and an own size of 2400 then sets 24.
      applyStyle(eq, node, dml);
    }
    for (const OmmlRecord& r : wordRun) {
      const char* v = r.value();
      if (r.name == "w:color") {
        uint32_t c;
        if (hexColour(v, &c)) node->m_colour = c;
      } else if (r.name == "w:sz") {
        // w:sz counts half points, so 24 sets 12 points. A value of 1 halves to 0 and is dropped.
        if (v != nullptr && leadingInt(v) / 2 > 0) setSize(eq, node, leadingInt(v) / 2);
      } else if (r.name == "w:b") {
        node->m_bold = offValue(v) ? 0 : 1;
      } else if (r.name == "w:i") {
        node->m_italic = offValue(v) ? 0 : 1;
      } else if (r.name == "w:position" && eq != nullptr && v != nullptr) {
        // The position is handed to the equation and not stored in the node, because it concerns
        // how the whole equation sits in its text.
        eq->notePosition(leadingInt(v));
      }
    }
  }

  // Sizes arrive in hundredths of a point and lose their fraction: 1850 becomes 18.
  static void applyStyle(OmmlEquation* eq, MathNode* node, const OmmlRunStyle& style) {
    if (style.bold == 1) node->m_bold = 1;
    if (style.italic == 1) node->m_italic = 1;
    if (style.size > 0) setSize(eq, node, style.size / 100);
  }

  // Sizes outside 1 to 1638 points are ignored and leave the earlier size in place. The root takes
  // the size too, since rootMetric and the offsets work from it. Objects finish from the inside
  // out, so the last one to carry a size decides the root's.
  static void setSize(OmmlEquation* eq, MathNode* node, int32_t points) {
    if (points <= 0 || points > 1638) return;
    node->m_size = points;
    if (eq != nullptr && eq->root() != nullptr) eq->root()->m_size = points;
  }

  // Start tags inside m:ctrlPr (or a run): records them by state.
  void start(XmlCallbackFrame* f, uintptr_t state) {
    const XmlElementInfo* e = f->element;
    if (state == kStateCtrl || state == kStateRun) {
      if (is(e->name, "w:rPr")) {
        // Only the state changes, not the handler, so the children of w:rPr come back to the same
        // reader and are recorded in wordRun.
        f->binding.user1 = kStateWordRunPr;
      } else if (is(e->name, "a:rPr")) {
        // The values of a:rPr are its own attributes, so they are read at the start tag. dmlSeen
        // is set even when it has none, because its mere presence brings in the presentation's
        // default style.
        dmlSeen = true;
        OmmlReadRunStyle(e->attributes, &dml);
        f->binding.user1 = kStateDmlRunPr;
      } else if (state == kStateCtrl) {
        // Whatever else stands directly in m:ctrlPr is kept as a mark; apply looks for w:ins and
        // w:del among them. In a run this branch is not taken.
        record(&marks, e);
        f->binding.user1 = kStateDmlRunPr;  // nothing inside is read
      }
    } else if (state == kStateWordRunPr) {
      record(&wordRun, e);
    }
  }
};

class OmmlObject;

// m:oMath and the argument elements: math objects and runs inside become
// nodes added to the receiving node.
class OmmlContainer : public OmmlReaderBase {
 public:
  OmmlContainer(OmmlEquation* eq, MathNode* node, uintptr_t state)
      : OmmlReaderBase(eq), m_pNode(node), m_state(state) {}
  int32_t CallbackStartElement(XmlCallbackFrame* f) override;
  int32_t CallbackEndElement(XmlCallbackFrame* f) override;
  void finish() override;

  // The reader does not own this node. It was linked to the tree before the reader was made, so
  // dropping the reader leaves it in place.
  MathNode* m_pNode;
  // Holds kStateMath or kStateArg. Start tags are read for math objects only while the frame still
  // carries this same state.
  uintptr_t m_state;
  std::vector<OmmlRecord> m_argPr;
};

// One math object (or run): its node, its property records, its control
// properties and its arguments.
class OmmlObject : public OmmlReaderBase {
 public:
  OmmlObject(OmmlEquation* eq, MathNode* node, const char* element)
      : OmmlReaderBase(eq), m_pNode(node), m_element(element) {}
  int32_t CallbackStartElement(XmlCallbackFrame* f) override;
  int32_t CallbackEndElement(XmlCallbackFrame* f) override;
  void finish() override;

  MathNode* m_pNode;
  // The tag name is kept beside the node because several tags share one node kind, and
  // isPropertyElement needs the name to find the matching property element.
  std::string m_element;
  // A flat list in document order that includes nested property elements. The matrix columns in
  // finish depend on that order.
  std::vector<OmmlRecord> m_props;
  // Children of m:rPr, used only for runs and read by finishRun.
  std::vector<OmmlRecord> m_runProps;
  // For an object this comes from m:ctrlPr. For a run it holds the w:rPr and a:rPr found directly
  // in m:r.
  OmmlProps m_ctrl;

 private:
  // Returns a new node if this object takes the named argument, and null if it does not or if the
  // node could not be made. level is the script level to set, with 1 meaning none. attach tells
  // whether the node joins the child list or goes into a slot of its own.
  MathNode* argumentNode(const char* name, int32_t* level, bool* attach);
  void finishRun();
};

// m:oMathPara: its justification and its m:oMath elements.
class OmmlParaReader : public OmmlReaderBase {
 public:
  explicit OmmlParaReader(OmmlEquation* eq) : OmmlReaderBase(eq) {}
  int32_t CallbackStartElement(XmlCallbackFrame* f) override;
  int32_t CallbackEndElement(XmlCallbackFrame* f) override;
  void finish() override;
  std::vector<OmmlRecord> m_paraPr;
};

struct ObjectKind {
  const char* element;
  int32_t kind;
};

// Some tags share a kind: the two limits and the four script objects. createObject tells them
// apart again by name and stores the difference in the node.
const ObjectKind kObjects[] = {
    {"m:f", MT_FRACTION},      {"m:acc", MT_ACCENT},     {"m:bar", MT_BAR},
    {"m:rad", MT_RADICAL},     {"m:borderBox", MT_BORDERBOX}, {"m:box", MT_BOX},
    {"m:d", MT_DELIMITER},     {"m:nary", MT_NARY},      {"m:limLow", MT_LIMIT},
    {"m:limUpp", MT_LIMIT},    {"m:phant", MT_PHANTOM},  {"m:eqArr", MT_EQARR},
    {"m:groupChr", MT_GROUPCHR}, {"m:func", MT_FUNC},    {"m:sSub", MT_SUBSUP},
    {"m:sSup", MT_SUBSUP},     {"m:sSubSup", MT_SUBSUP}, {"m:sPre", MT_SUBSUP},
    {"m:m", MT_MATRIX},        {"m:r", MT_TEXTRUN},
};

// Zero means the name is not a math object. Containers then leave the binding as it is, so math
// objects inside an unknown wrapper are still found.
int32_t objectKind(const char* name) {
  for (const ObjectKind& o : kObjects) {
    if (is(name, o.element)) return o.kind;
  }
  return 0;
}

// Creates the reader and node of a math object met inside `parent`.
bool createObject(OmmlEquation* eq, MathNode* parent, XmlCallbackFrame* f, int32_t kind) {
  // m_depth counts the object readers now open. It goes up here and for matrix rows, and down in
  // finishObject, so the two sides must stay paired.
  if (eq->m_depth >= OmmlEquation::kMaxDepth) {
    // Too deep: the element and its content are skipped.
    f->flags |= kXmlSkip;
    eq->setFailed();
    return false;
  }
  MathTree* tree = eq->tree();
  MathNode* node = tree != nullptr ? tree->createNode(kind) : nullptr;
  // Once addChild succeeds the parent owns the node. If it refuses, the node still belongs to this
  // function and has to be deleted here.
  if (node == nullptr || !parent->addChild(node)) {
    MathDeleteSubtree(node);
    f->flags |= kXmlSkip;
    eq->setFailed();
    return false;
  }
  const char* name = f->element->name;
  if (kind == MT_LIMIT) static_cast<MathLimit*>(node)->m_position = is(name, "m:limUpp") ? 1 : 0;
  if (kind == MT_SUBSUP) {
    auto* s = static_cast<MathSubSup*>(node);
    // The script types are 1 for a subscript, 2 for a superscript, 3 for scripts placed before the
    // base, and 0 for m:sSubSup.
    s->m_scriptType = is(name, "m:sSub") ? 1 : is(name, "m:sSup") ? 2 : is(name, "m:sPre") ? 3 : 0;
  }
  if (kind == MT_TEXTRUN) node->m_text = KrString();  // a run without m:t shows nothing
  OmmlObject* reader = eq->makeReader<OmmlObject>(node, name);
  ++eq->m_depth;
  f->binding.handler = reader;
  // A run starts in a state of its own because its children are text and formatting, not
  // arguments.
  f->binding.user1 = kind == MT_TEXTRUN ? kStateRun : kStateObject;
  f->binding.user2 = kTagObject;
  // The end callback runs finish, lowers the depth and drops the reader, so it has to come for
  // this element.
  f->flags |= kXmlAlwaysEnd;
  return true;
}

void finishObject(OmmlEquation* eq, XmlCallbackFrame* f) {
  // The reader around an object gets its end callback, with the object's binding in the frame. The
  // tag must be tested before the cast: elements that made no object still carry an inherited
  // binding, and theirs may name a container.
  if (f->binding.user2 != kTagObject || f->binding.handler == nullptr) return;
  auto* reader = static_cast<OmmlObject*>(f->binding.handler);
  reader->finish();
  --eq->m_depth;
  eq->dropReader(reader);
}

// The name without its last two letters must equal the object's own tag: "m:fPr" becomes "m:f" and
// is accepted in m:f, but not in m:d.
bool isPropertyElement(const char* name, const std::string& element) {
  if (name == nullptr) return false;
  const size_t n = std::strlen(name);
  if (n < 4 || std::strncmp(name, "m:", 2) != 0 || std::strcmp(name + n - 2, "Pr") != 0) {
    return false;
  }
  // These have readers or states of their own. Without this line m:rPr would pass as the property
  // element of "m:r".
  if (is(name, "m:ctrlPr") || is(name, "m:argPr") || is(name, "m:rPr")) return false;
  // m:limLow and m:limUpp take either limit property element.
  if (element == "m:limLow" || element == "m:limUpp") {
    return is(name, "m:limLowPr") || is(name, "m:limUppPr");
  }
  return std::string(name, n - 2) == element;
}

}  // namespace

// ---- records -------------------------------------------------------------------

const char* OmmlRecord::attribute(const char* key) const {
  // The first attribute of that name wins. The pointer leads into the record and is good only as
  // long as the record is unchanged.
  for (const auto& a : attributes) {
    if (a.first == key) return a.second.c_str();
  }
  return nullptr;
}

const char* OmmlRecord::value() const {
  // The math attribute comes before the word processor's, so one call serves m: and w: elements
  // alike. Null means neither is present, which many callers treat differently from an empty
  // value.
  const char* v = attribute("m:val");
  return v != nullptr ? v : attribute("w:val");
}

// ---- containers ----------------------------------------------------------------

int32_t OmmlContainer::CallbackStartElement(XmlCallbackFrame* f) {
  const uintptr_t state = f->binding.user1;
  // This test comes before the one against m_state, which would otherwise discard the children of
  // m:argPr.
  if (state == kStateArgPr) {
    record(&m_argPr, f->element);
    return 1;
  }
  if (state != m_state || f->binding.handler != this) return 1;
  const char* name = f->element->name;
  // Only arguments have this element. In an m:oMath it falls through, and objectKind does not know
  // it either.
  if (is(name, "m:argPr") && m_state == kStateArg) {
    f->binding.user1 = kStateArgPr;
    f->flags |= kXmlAlwaysEnd;
    return 1;
  }
  const int32_t kind = objectKind(name);
  // The result is not needed: on failure createObject has already marked the element to be skipped
  // and the equation as failed.
  if (kind != 0) createObject(m_pEquation, m_pNode, f, kind);
  return 1;
}

int32_t OmmlContainer::CallbackEndElement(XmlCallbackFrame* f) {
  if (f->binding.handler == this && f->binding.user1 == kStateArgPr) {
    // m:argSz changes the level of the argument and of what follows in it.
    for (const OmmlRecord& r : m_argPr) {
      // The record counts only if m:val is its first attribute.
      if (r.name != "m:argSz" || r.attributes.empty() || r.attributes[0].first != "m:val") {
        continue;
      }
      const std::string& v = r.attributes[0].second;
      int32_t d = 0;
      if (v == "-2") d = -2;
      else if (v == "-1") d = -1;
      else if (v == "1") d = 1;
      else if (v == "2") d = 2;
      // The step is added to the level the argument already has. A subscript starts at -1, so "-1"
      // takes it to -2, while "-2" would give -3 and is held at -2. An unknown value leaves the
      // step at 0.
      int32_t level = m_pNode->m_scriptLevel + d;
      // Bounded: levels below -2 draw at the -2 size anyway.
      if (level < -2) level = -2;
      if (level > 2) level = 2;
      m_pNode->m_scriptLevel = level;
    }
    // Emptied so that another end tag arriving in this state does not add the same step again.
    m_argPr.clear();
    return 1;
  }
  // Other end tags may close a math object; finishObject sorts them out by the tag.
  finishObject(m_pEquation, f);
  return 1;
}

// Nothing is left to do, because child nodes were linked as their start tags came in. The
// paragraph reader relies on this and drops its containers without calling finish.
void OmmlContainer::finish() {}

// ---- objects -------------------------------------------------------------------

MathNode* OmmlObject::argumentNode(const char* name, int32_t* level, bool* attach) {
  *level = 1;  // 1: keep the inherited level
  *attach = true;
  const int32_t k = m_pNode->m_nKind;
  bool accepted = false;
  if (is(name, "m:e")) {
    // A matrix takes no m:e of its own: its cells belong to the row nodes, which do accept it. A
    // fraction has m:num and m:den instead.
    accepted = k != MT_FRACTION && k != MT_MATRIX;
  } else if (is(name, "m:num") || is(name, "m:den")) {
    accepted = k == MT_FRACTION;
  } else if (is(name, "m:fName")) {
    accepted = k == MT_FUNC;
  } else if (is(name, "m:lim")) {
    accepted = k == MT_LIMIT;
    *level = -1;
  } else if (is(name, "m:deg")) {
    accepted = k == MT_RADICAL;
    *level = -2;
  } else if (is(name, "m:sub") || is(name, "m:sup")) {
    // Scripts and limits are held by named pointers in their node and not in the child list, so
    // the caller has to place them itself.
    accepted = k == MT_SUBSUP || k == MT_NARY;
    *level = -1;
    *attach = false;
  }
  if (!accepted) return nullptr;
  return m_pEquation->tree()->createNode(MT_VARIABLE);
}

int32_t OmmlObject::CallbackStartElement(XmlCallbackFrame* f) {
  const uintptr_t state = f->binding.user1;
  const XmlElementInfo* e = f->element;
  // Frames bound to an inner reader are not this one's business.
  if (f->binding.handler != this) return 1;
  switch (state) {
    case kStateProp:
      if (is(e->name, "m:ctrlPr")) {
        f->binding.user1 = kStateCtrl;
      } else {
        // The state does not change, so elements nested deeper are added to the same list. A
        // matrix thus yields m:mcPr, m:count and m:mcJc one after another.
        record(&m_props, e);
      }
      return 1;
    case kStateCtrl:
    case kStateWordRunPr:
      m_ctrl.start(f, state);
      return 1;
    case kStateRunPr:
      record(&m_runProps, e);
      return 1;
    case kStateRun:
      if (is(e->name, "m:rPr")) {
        f->binding.user1 = kStateRunPr;
      } else if (is(e->name, "m:t")) {
        f->binding.user1 = kStateText;
        // The text is complete only at the end tag, so the end callback is requested for it.
        f->flags |= kXmlAlwaysEnd;
      } else if (is(e->name, "w:rPr") || is(e->name, "a:rPr")) {
        // The state is passed as kStateRun so that start takes the branch that accepts w:rPr and
        // a:rPr.
        m_ctrl.start(f, kStateRun);
      } else {
        f->binding.user1 = kStateDmlRunPr;  // w:ins inside runs and others: ignored
      }
      return 1;
    case kStateObject:
      break;
    default:
      return 1;
  }
  const char* name = e->name;
  if (isPropertyElement(name, m_element)) {
    f->binding.user1 = kStateProp;
    return 1;
  }
  if (m_pNode->m_nKind == MT_MATRIX && is(name, "m:mr")) {
    // A row gets a node and an OmmlObject of its own, so its m:e cells go through the same
    // argument code as those of other objects.
    MathNode* row = m_pEquation->tree()->createNode(MT_MATRIXROW);
    if (row == nullptr || !m_pNode->addChild(row)) {
      MathDeleteSubtree(row);
      f->flags |= kXmlSkip;
      m_pEquation->setFailed();
      return 1;
    }
    OmmlObject* reader = m_pEquation->makeReader<OmmlObject>(row, "m:mr");
    // The row ends through finishObject, which lowers the depth, so it has to be raised here.
    ++m_pEquation->m_depth;
    f->binding.handler = reader;
    f->binding.user1 = kStateObject;
    f->binding.user2 = kTagObject;
    f->flags |= kXmlAlwaysEnd;
    return 1;
  }
  int32_t level;
  bool attach;
  MathNode* arg = argumentNode(name, &level, &attach);
  if (arg == nullptr) {
    if (m_pEquation->tree() != nullptr && (is(name, "m:e") || is(name, "m:sub"))) {
      // Allowed but not made: the heap refused.
    }
    // The binding is left alone, so the children of an element that is not an argument still come
    // to this reader.
    return 1;
  }
  bool ok = true;
  if (attach) {
    ok = m_pNode->addChild(arg) != 0;
  } else {
    // addChild is not used for a slot, so the link to the parent is set by hand.
    arg->m_pParent = m_pNode;
    const bool sub = is(name, "m:sub");
    MathNode** slot;
    // For an n-ary operator m:sub is the lower limit and m:sup the upper one.
    if (m_pNode->m_nKind == MT_NARY) {
      auto* n = static_cast<MathNary*>(m_pNode);
      slot = sub ? &n->m_pLower : &n->m_pUpper;
    } else {
      auto* s = static_cast<MathSubSup*>(m_pNode);
      slot = sub ? &s->m_pSub : &s->m_pSup;
    }
    // A repeated m:sub or m:sup replaces the earlier one, whose nodes are freed first; otherwise
    // nothing would point to them any more.
    MathDeleteSubtree(*slot);
    *slot = arg;
  }
  if (!ok) {
    MathDeleteSubtree(arg);
    f->flags |= kXmlSkip;
    m_pEquation->setFailed();
    return 1;
  }
  // 1 is the marker from argumentNode for an argument without a level of its own, not a level to
  // be stored.
  if (level != 1) arg->m_scriptLevel = level;
  // Argument readers do not count towards m_depth. Their end is handled by dropReader alone,
  // without finishObject.
  OmmlContainer* reader = m_pEquation->makeReader<OmmlContainer>(arg, kStateArg);
  f->binding.handler = reader;
  f->binding.user1 = kStateArg;
  f->binding.user2 = kTagContainer;
  f->flags |= kXmlAlwaysEnd;
  return 1;
}

int32_t OmmlObject::CallbackEndElement(XmlCallbackFrame* f) {
  if (f->binding.handler == this) {
    // The handler is this object, so the frame belongs to one of its own plain children; of these
    // only m:t has something to store.
    if (f->binding.user1 == kStateText) {
      m_pNode->m_text = utf8Text(f->element->text, f->element->textLength);
    }
    return 1;
  }
  // The end of an argument. The tag shows that the handler is an OmmlContainer, which makes the
  // cast below valid.
  if (f->binding.user2 == kTagContainer && f->binding.handler != nullptr) {
    auto* reader = static_cast<OmmlContainer*>(f->binding.handler);
    reader->finish();
    m_pEquation->dropReader(reader);
    return 1;
  }
  finishObject(m_pEquation, f);
  return 1;
}

// Works through the m:rPr records in document order on top of what m_ctrl.apply has set, so a
// later record can undo an earlier one.
void OmmlObject::finishRun() {
  auto* run = static_cast<MathTextRun*>(m_pNode);
  for (const OmmlRecord& r : m_runProps) {
    const char* v = r.value();
    if (r.name == "m:aln") {
      onOff(v, &run->m_aligned);
    } else if (r.name == "m:brk") {
      // The element's presence is enough: without a value it counts as on, and just "off" clears
      // it.
      run->m_break = is(v, "off") ? 0 : 1;
    } else if (r.name == "m:lit") {
      run->m_literal = is(v, "off") ? 0 : 1;
    } else if (r.name == "m:nor") {
      run->m_normal = is(v, "off") ? 0 : 1;
      run->m_bold = 0;
      run->m_italic = 0;
    } else if (r.name == "m:scr" && v != nullptr) {
      static const char* const kScripts[] = {"double-struck", "fraktur", "monospace",
                                             "roman",         "sans-serif", "script"};
      // Only the six listed names are stored. Any other leaves the script name as it was.
      for (const char* s : kScripts) {
        if (is(v, s)) run->m_scriptName = KrString(v);
      }
    } else if (r.name == "m:sty" && v != nullptr) {
      if (is(v, "p")) {
        run->m_bold = 0;
        run->m_italic = 0;
      } else if (is(v, "b")) {
        run->m_bold = 1;
      } else if (is(v, "i")) {
        run->m_italic = 1;
      } else if (is(v, "bi")) {
        run->m_bold = 1;
        run->m_italic = 1;
      } else {
        // An unknown style must not reach the line that stores the style name.
        continue;
      }
      run->m_styleName = KrString(v);
    }
  }
}

void OmmlObject::finish() {
  MathNode* n = m_pNode;
  if (n->m_nKind == MT_TEXTRUN) {
    // Run properties of the word processor first, then the math styles in
    // the order given (m:nor turns bold and italic off, a later m:sty on).
    m_ctrl.apply(m_pEquation, n);
    finishRun();
    return;
  }
  MathDelimiter* delimiter = n->m_nKind == MT_DELIMITER ? static_cast<MathDelimiter*>(n) : nullptr;
  if (delimiter != nullptr) {
    // The bracket nodes have to exist before the records are read, because m:begChr and m:endChr
    // write their text into them.
    delimiter->beginNode(m_pEquation->tree());
    delimiter->endNode(m_pEquation->tree());
  }
  // Gathered over all records and stored once after the loop, so a border box without any property
  // ends up with 0.
  uint32_t borderFlags = 0;
  // Used by matrices only. It starts at 1 so that an m:mcJc without a count describes one column.
  int32_t columnCount = 1;
  for (const OmmlRecord& r : m_props) {
    const char* v = r.value();
    const std::string& p = r.name;
    switch (n->m_nKind) {
      case MT_FRACTION:
        if (p == "m:type" && v != nullptr) {
          auto* f = static_cast<MathFraction*>(n);
          if (is(v, "bar")) f->m_type = 0;
          else if (is(v, "lin")) f->m_type = 1;
          else if (is(v, "noBar")) f->m_type = 2;
          else if (is(v, "skw")) f->m_type = 3;
        }
        break;
      case MT_GROUPCHR: {
        auto* g = static_cast<MathGroupChr*>(n);
        if (p == "m:chr" && v != nullptr) g->m_text = utf8Text(v);
        // An unknown value keeps the position the node already has.
        if (p == "m:pos") g->m_position = is(v, "top") ? 0 : is(v, "bot") ? 1 : g->m_position;
        if (p == "m:vertJc") g->m_vertJc = is(v, "top") ? 0 : is(v, "bot") ? 1 : g->m_vertJc;
        break;
      }
      case MT_MATRIX: {
        auto* m = static_cast<MathMatrix*>(n);
        if (p == "m:baseJc" && v != nullptr) m->m_baseJc = is(v, "top") ? 1 : is(v, "bot") ? 2 : 0;
        if (p == "m:cGp" && v != nullptr) m->m_columnGap = leadingInt(v);
        if (p == "m:cGpRule") ruleValue(v, &m->m_columnGapRule);
        if (p == "m:cSp" && v != nullptr) m->m_columnSpacing = leadingInt(v);
        if (p == "m:plcHide") onOff(v, &m->m_placeholderHide);
        if (p == "m:rSp" && v != nullptr) m->m_rowSpacing = leadingInt(v);
        if (p == "m:rSpRule") ruleValue(v, &m->m_rowSpacingRule);
        // Each column group's properties stand alone; its records count
        // only as a single m:val.
        if (p == "m:mcPr") columnCount = 1;
        const bool onlyVal = r.attributes.size() == 1 && r.attributes[0].first == "m:val";
        if (p == "m:count" && onlyVal) {
          // The count must come before its m:mcJc to have an effect. A count of 3 followed by
          // "left" adds 1, 1, 1 to m_columnJc; a following group without a count adds a single
          // entry.
          columnCount = leadingInt(v);
        }
        if (p == "m:mcJc" && onlyVal) {
          // 1 is left, 2 is right, and anything else is centred as 0.
          const int32_t jc = is(v, "left") ? 1 : is(v, "right") ? 2 : 0;
          // Bounded by the columns a row can hold.
          for (int32_t i = 0; i < columnCount && m->m_columnJc.size() < 65536; ++i) {
            m->m_columnJc.push_back(jc);
          }
          // Back to 1, so that another m:mcJc does not reuse this count.
          columnCount = 1;
        }
        break;
      }
      case MT_NARY: {
        auto* a = static_cast<MathNary*>(n);
        if (p == "m:chr" && v != nullptr) a->m_text = utf8Text(v);
        if (p == "m:grow") onOff(v, &a->m_grow);
        if (p == "m:limLoc") {
          // m_locationDecided records that the document named a location, which a default value in
          // m_limitLocation could not show.
          if (is(v, "subSup")) a->m_limitLocation = 1, a->m_locationDecided = 1;
          if (is(v, "undOvr")) a->m_limitLocation = 0, a->m_locationDecided = 1;
        }
        if (p == "m:subHide") onOff(v, &a->m_lowerHidden);
        if (p == "m:supHide") onOff(v, &a->m_upperHidden);
        break;
      }
      case MT_PHANTOM: {
        auto* a = static_cast<MathPhantom*>(n);
        if (p == "m:show") onOff(v, &a->m_show);
        if (p == "m:transp") onOff(v, &a->m_transparent);
        if (p == "m:zeroAsc") onOff(v, &a->m_zeroAscent);
        if (p == "m:zeroDesc") onOff(v, &a->m_zeroDescent);
        if (p == "m:zeroWid") onOff(v, &a->m_zeroWidth);
        break;
      }
      case MT_RADICAL:
        if (p == "m:degHide") onOff(v, &static_cast<MathRadical*>(n)->m_degreeHidden);
        break;
      case MT_SUBSUP:
        if (p == "m:alnScr") onOff(v, &static_cast<MathSubSup*>(n)->m_alignScripts);
        break;
      case MT_ACCENT:
        if (p == "m:chr" && v != nullptr) n->m_text = utf8Text(v);
        break;
      case MT_BAR:
        if (p == "m:pos") {
          auto* b = static_cast<MathBar*>(n);
          b->m_position = is(v, "top") ? 0 : is(v, "bot") ? 1 : b->m_position;
        }
        break;
      case MT_BORDERBOX: {
        static const char* const kFlags[] = {"m:hideBot",   "m:hideLeft", "m:hideRight",
                                             "m:hideTop",   "m:strikeBLTR", "m:strikeH",
                                             "m:strikeTLBR", "m:strikeV"};
        // The position in kFlags is the bit number, so the order of the table must not change.
        // m:hideTop is entry 3 and gives 8, m:strikeV is entry 7 and gives 128; both together make
        // 136. A flag without a value counts as set.
        for (int i = 0; i < 8; ++i) {
          if (p == kFlags[i] && (v == nullptr || is(v, "on") || is(v, "1"))) {
            borderFlags |= 1u << i;
          }
        }
        break;
      }
      case MT_BOX: {
        auto* b = static_cast<MathBox*>(n);
        if (p == "m:aln") onOff(v, &b->m_aligned);
        if (p == "m:diff") onOff(v, &b->m_differential);
        if (p == "m:noBreak") onOff(v, &b->m_noBreak);
        if (p == "m:opEmu") onOff(v, &b->m_operatorEmulator);
        if (p == "m:brk") b->m_break = is(v, "off") ? 0 : 1;
        break;
      }
      case MT_DELIMITER:
        // The opening and closing characters belong to the two bracket nodes, while the separator
        // is the text of the delimiter itself. A record without a value leaves the text as it is.
        if (p == "m:begChr" && v != nullptr) delimiter->m_pBegin->m_text = utf8Text(v);
        if (p == "m:endChr" && v != nullptr) delimiter->m_pEnd->m_text = utf8Text(v);
        if (p == "m:sepChr" && v != nullptr) n->m_text = utf8Text(v);
        if (p == "m:grow") onOff(v, &delimiter->m_grow);
        if (p == "m:shp") delimiter->m_shape = is(v, "match") ? 1 : 0;
        break;
      case MT_EQARR: {
        auto* a = static_cast<MathEqArray*>(n);
        if (p == "m:baseJc") {
          if (is(v, "center")) a->m_baseJc = 0;
          else if (is(v, "top")) a->m_baseJc = 1;
          else if (is(v, "bot")) a->m_baseJc = 2;
        }
        if (p == "m:maxDist") {
          onOff(v, &a->m_fullWidthFlag);
          // Spread over the host's text: only a word-processor host has one.
          if (a->m_fullWidthFlag != 0) a->m_fullWidth = m_pEquation->hostTextWidth();
        }
        if (p == "m:objDist") onOff(v, &a->m_objectDistance);
        if (p == "m:rSp" && v != nullptr) a->m_rowSpacing = leadingInt(v);
        if (p == "m:rSpRule" && v != nullptr) {
          // The two words map to rules 3 and 4, and the digits "0" to "4" are accepted as well
          // through ruleValue.
          if (is(v, "Exactly")) a->m_rowSpacingRule = 3;
          else if (is(v, "Multiple")) a->m_rowSpacingRule = 4;
          else ruleValue(v, &a->m_rowSpacingRule);
        }
        break;
      }
      default:
        break;
    }
  }
  if (n->m_nKind == MT_BORDERBOX) static_cast<MathBorderBox*>(n)->m_flags = borderFlags;
  // Its arguments are read: the first measuring sees what the phantom asks.
  if (n->m_nKind == MT_PHANTOM) static_cast<MathPhantom*>(n)->markArguments();
  if (delimiter != nullptr) {
    // The brackets are nodes of their own outside the child list, so the control formatting has to
    // be given to them separately.
    m_ctrl.apply(m_pEquation, delimiter->m_pBegin);
    m_ctrl.apply(m_pEquation, delimiter->m_pEnd);
  }
  m_ctrl.apply(m_pEquation, n);
  // This comes last, when the arguments, the array's properties and its formatting are all in
  // place. A failed split marks the equation as failed.
  if (n->m_nKind == MT_EQARR && !static_cast<MathEqArray*>(n)->splitRows(m_pEquation->tree())) {
    m_pEquation->setFailed();
  }
}

// ---- paragraph -----------------------------------------------------------------

int32_t OmmlParaReader::CallbackStartElement(XmlCallbackFrame* f) {
  if (f->binding.handler != this) return 1;
  const XmlElementInfo* e = f->element;
  if (f->binding.user1 == kStateParaPr) {
    // Only recorded here. The justification is worked out in finish, when the whole paragraph has
    // been read.
    record(&m_paraPr, e);
    return 1;
  }
  if (f->binding.user1 != kStatePara) return 1;
  if (is(e->name, "m:oMathParaPr")) {
    f->binding.user1 = kStateParaPr;
    return 1;
  }
  if (is(e->name, "m:oMath")) {
    timeCheck();
    MathTree* tree = m_pEquation->tree();
    MathNode* root = tree->root();
    // Later m:oMath elements of the paragraph go on new lines of one root.
    if (root == nullptr) root = tree->createRoot(MT_EQUATION);
    if (root == nullptr) {
      f->flags |= kXmlSkip;
      m_pEquation->setFailed();
      return 1;
    }
    // The first m:oMath writes straight into the root. The test is for children, not for an
    // earlier m:oMath, so after an empty one the next still uses the root and starts no new line.
    MathNode* line = root;
    if (root->childCount() > 0) {
      line = tree->createNode(MT_BOX);
      if (line == nullptr || !root->addChild(line)) {
        MathDeleteSubtree(line);
        f->flags |= kXmlSkip;
        return 1;
      }
      // The break on the box is what puts this equation on a new line.
      line->m_break = 1;
    }
    OmmlContainer* reader = m_pEquation->makeReader<OmmlContainer>(line, kStateMath);
    f->binding.handler = reader;
    f->binding.user1 = kStateMath;
    f->binding.user2 = kTagContainer;
    f->flags |= kXmlAlwaysEnd;
  }
  return 1;
}

int32_t OmmlParaReader::CallbackEndElement(XmlCallbackFrame* f) {
  // Only frames bound to a container belong to an m:oMath; the end of m:oMathParaPr passes by. The
  // time check follows the drop, so an unwind from it finds the reader already gone.
  if (f->binding.user2 == kTagContainer && f->binding.handler != nullptr) {
    m_pEquation->dropReader(static_cast<OmmlContainer*>(f->binding.handler));
    timeCheck();
  }
  return 1;
}

void OmmlParaReader::finish() {
  // If m:jc is repeated, the last valid one counts.
  for (const OmmlRecord& r : m_paraPr) {
    if (r.name != "m:jc") continue;
    if (r.attributes.empty() || r.attributes[0].first != "m:val") continue;
    const std::string& v = r.attributes[0].second;
    // 1 is centred (alone or as a group), 2 is left, 3 is right and 0 is anything else.
    // alignmentForText and alignmentForShape translate these numbers for the hosts.
    m_pEquation->m_nJustification =
        v == "center" || v == "centerGroup" ? 1 : v == "right" ? 3 : v == "left" ? 2 : 0;
  }
}

// ---- document math settings -----------------------------------------------------

void OmmlMathPrReader::bind(XmlCallbackFrame* f) {
  if (f == nullptr) return;
  f->binding.handler = this;
  f->binding.user1 = kState;
}

int32_t OmmlMathPrReader::CallbackStartElement(XmlCallbackFrame* f) {
  if (f == nullptr || f->element == nullptr || f->element->name == nullptr) return 1;
  // Binding the frame again brings nested elements to this reader too, so all of them end up in
  // one flat list.
  f->binding.handler = this;
  f->binding.user1 = kState;
  // Beyond the limit an element is counted in dropped and skipped with its content, which keeps
  // the list bounded whatever the document holds.
  if (records.size() >= kMaxRecords) {
    ++dropped;
    f->flags |= kXmlSkip;
    return 1;
  }
  // The record is built aside and moved in at the end, so running out of memory half way leaves no
  // partial entry. The exception is caught here and the element is treated like one over the
  // limit.
  try {
    OmmlRecord r;
    r.name = f->element->name;
    for (const char** a = f->element->attributes; a != nullptr && a[0] != nullptr; a += 2) {
      r.attributes.emplace_back(a[0], a[1] != nullptr ? a[1] : "");
    }
    records.push_back(std::move(r));
  } catch (const std::bad_alloc&) {
    ++dropped;
    f->flags |= kXmlSkip;
  }
  return 1;
}

// ---- equation object -----------------------------------------------------------

OmmlEquation::OmmlEquation(int32_t hostKind) : m_nHostKind(hostKind) {}

OmmlEquation::~OmmlEquation() = default;

// Copies the settings and the node tree. Open readers and the host store are not carried over, so
// a clone must not be counted on to continue a parse. Null means memory ran out; the unique_ptr
// then frees what was already made.
OmmlEquation* OmmlEquation::clone() const {
  std::unique_ptr<OmmlEquation> copy(new (std::nothrow) OmmlEquation(m_nHostKind));
  if (copy == nullptr) return nullptr;
  copy->m_nJustification = m_nJustification;
  copy->m_bParagraph = m_bParagraph;
  copy->m_bFailed = m_bFailed;
  copy->m_nDefaultSize = m_nDefaultSize;
  copy->m_nHostTextWidth = m_nHostTextWidth;
  copy->m_nPosition = m_nPosition;
  copy->m_bPositionSeen = m_bPositionSeen;
  // An equation that has read nothing yet has no tree, and its clone has none either.
  if (m_pTree == nullptr) return copy.release();
  copy->m_pTree.reset(new (std::nothrow) MathTree(m_nHostKind));
  if (copy->m_pTree == nullptr) return nullptr;
  copy->m_pTree->m_drawWord1 = m_pTree->m_drawWord1;
  copy->m_pTree->m_drawWord2 = m_pTree->m_drawWord2;
  copy->m_pTree->m_name = m_pTree->m_name;
  if (MathNode* r = m_pTree->root()) {
    MathNode* c = MathCloneSubtree(r);
    if (c == nullptr) return nullptr;
    // The copy's tree owns the cloned nodes from here on.
    copy->m_pTree->adoptRoot(c);
  }
  return copy.release();
}

void OmmlEquation::dropReader(OmmlReaderBase* reader) {
  // m_self is the reader's own place in m_readers, so no search is needed. The reader is destroyed
  // by this call and must not be used afterwards.
  if (reader != nullptr) m_readers.erase(reader->m_self);
}

int32_t OmmlEquation::startElement(XmlCallbackFrame* f) {
  if (f == nullptr || f->element == nullptr) return 0;
  // The tree is made at the first element and then kept, which is how several m:oMath elements of
  // one paragraph come to share a root.
  if (m_pTree == nullptr) {
    m_pTree.reset(new (std::nothrow) MathTree(m_nHostKind));
    if (m_pTree == nullptr) return 0;
    m_pTree->setDefaultSize(m_nDefaultSize);
  }
  const char* name = f->element->name;
  // Checked before anything is bound, so an unwind here leaves no reader behind for this element.
  if (is(name, "m:oMathPara") || is(name, "m:oMath")) timeCheck();
  if (is(name, "m:oMathPara")) {
    // Marks a displayed equation. Without it both alignment functions ignore the justification.
    m_bParagraph = true;
    OmmlParaReader* reader = makeReader<OmmlParaReader>();
    m_pBound = reader;
    f->binding.handler = reader;
    f->binding.user1 = kStatePara;
    f->binding.user2 = kTagPara;
    f->flags |= kXmlAlwaysEnd;
  } else if (is(name, "m:oMath")) {
    MathNode* root = m_pTree->root();
    MathNode* line = root;
    if (root == nullptr) {
      line = root = m_pTree->createRoot(MT_EQUATION);
    } else {
      // Another bare m:oMath of the same paragraph continues the root.
      line = m_pTree->createNode(MT_VARIABLE);
      if (line != nullptr && !root->addChild(line)) {
        MathDeleteSubtree(line);
        line = nullptr;
      }
    }
    if (line == nullptr) {
      f->flags |= kXmlSkip;
      setFailed();
      return 0;
    }
    OmmlContainer* reader = makeReader<OmmlContainer>(line, kStateMath);
    // Remembered so that ownsEnd can tell the end of the outermost element from the ends inside
    // it.
    m_pBound = reader;
    f->binding.handler = reader;
    f->binding.user1 = kStateMath;
    f->binding.user2 = kTagContainer;
    f->flags |= kXmlAlwaysEnd;
  }
  return 1;
}

bool OmmlEquation::ownsEnd(const XmlCallbackFrame* f) const {
  // Compares the handler of the frame with the reader bound in startElement. With nothing bound
  // the answer is false, and endElement then does nothing.
  return f != nullptr && m_pBound != nullptr && f->binding.handler == m_pBound;
}

int32_t OmmlEquation::endElement(XmlCallbackFrame* f) {
  if (!ownsEnd(f)) return 1;
  // finish must run before the readers are cleared, because the justification is still held in the
  // paragraph reader's records.
  m_pBound->finish();
  // Whatever an unfinished parse left open goes with the element.
  m_readers.clear();
  // The reader it pointed to has just been destroyed.
  m_pBound = nullptr;
  // Objects left open never reached finishObject, so the count is set back here and the next
  // equation starts with its full depth.
  m_depth = 0;
  timeCheck();
  return 1;
}

int32_t OmmlEquation::rootMetric(bool ascent) const {
  MathNode* r = root();
  // Without a root or a size there is no font to measure, and the metric is 0.
  if (r == nullptr || r->m_size <= 0) return 0;
  KrFontContext ctx;
  // The size in points times 20 is in twips. The result is too: 1440 twips to the inch over 96
  // pixels is 15, so an ascent of 16 pixels returns 240.
  r->applyFontTo(&ctx, r->m_size * 20);
  // The metrics come in pixels at 96 dpi.
  return (ascent ? ctx.ascent() : ctx.metric()) * 15;
}

void OmmlEquation::draw(KrPainter* painter, const MathDevice& device, const KrRect& rect) {
  if (painter == nullptr || m_pTree == nullptr) return;
  m_pTree->draw(painter, device, rect);
}

namespace {
// Shared by all equations of the process. It is atomic so that one thread can set it while another
// loads.
std::atomic<OmmlEquation::SlideObjectMaker> g_slideObjectMaker{nullptr};
}  // namespace

void OmmlEquation::setSlideObjectMaker(SlideObjectMaker maker) { g_slideObjectMaker.store(maker); }

void* OmmlEquation::createHostObject() {
  if (m_nHostKind != 20 || m_pHostStore == nullptr || root() == nullptr) return nullptr;
  // Read once into a local, so the pointer that is tested is also the one that is called.
  const SlideObjectMaker maker = g_slideObjectMaker.load();
  if (maker == nullptr) return nullptr;
  KrRect rect(0, 0, 0, 0);
  m_pTree->measure(&rect);
  // An equation that measures to an empty rectangle gets no host object.
  if (rect.right <= rect.left || rect.bottom <= rect.top) return nullptr;
  return maker(m_pHostStore, m_nHostSlide, rect, *this);
}

int32_t OmmlEquation::baselineOffset() const {
  MathNode* r = root();
  if (r == nullptr) return 0;
  // Ten times the size is half the font height in twips. With a baseline of 200, 12 points and an
  // ascent of 240 the result is 200 - 120 + 240 = 320. The stored baseline is used as it is, so
  // the tree should have been measured before.
  return r->m_baseline - 10 * r->m_size + rootMetric(true);
}

int32_t OmmlEquation::descentOffset() const {
  MathNode* r = root();
  if (r == nullptr) return 0;
  // The same sum for the part below the baseline. A box 400 high with its baseline at 250 leaves
  // 150; at 12 points and a metric of 300 that gives 150 - 120 + 300 = 330.
  return (r->m_box.bottom - r->m_box.top - r->m_baseline) - 10 * r->m_size + rootMetric(false);
}

void OmmlEquation::setFontSize(int32_t points) {
  if (root() != nullptr) root()->setFontSize(points);
}

int32_t OmmlEquation::height() {
  MathNode* r = root();
  if (r == nullptr) return 0;
  int32_t h = r->m_box.bottom - r->m_box.top;
  // A height of 0 is taken as not measured yet, so the tree is measured on demand. This is why the
  // method is not const.
  if (h == 0) {
    KrRect box(0, 0, 0, 0);
    m_pTree->measure(&box);
    h = box.bottom - box.top;
  }
  return h;
}

int32_t OmmlEquation::width() {
  MathNode* r = root();
  if (r == nullptr) return 0;
  int32_t w = r->m_box.right - r->m_box.left;
  // Works like height: a stored width is returned as it is, and 0 leads to a measuring.
  if (w == 0) {
    KrRect box(0, 0, 0, 0);
    m_pTree->measure(&box);
    w = box.right - box.left;
  }
  return w;
}

void OmmlEquation::alignmentForText(int32_t* out) const {
  // For an equation inside a line of text *out stays as the caller set it. In a paragraph, left
  // gives 5, right gives 6, and centred or unset gives 1.
  if (out == nullptr || !m_bParagraph) return;
  *out = m_nJustification == 2 ? 5 : m_nJustification == 3 ? 6 : 1;
}

int32_t OmmlEquation::alignmentForShape() const {
  if (!m_bParagraph) return 2;
  // Shapes use other numbers than text: 0 for left, 1 for right and 2 for centred, which is also
  // the answer for an equation that is not a paragraph.
  return m_nJustification == 2 ? 0 : m_nJustification == 3 ? 1 : 2;
}

int32_t OmmlEquation::fontAscent() const { return rootMetric(true); }
int32_t OmmlEquation::fontMetric() const { return rootMetric(false); }
// width may have to measure the tree first, which changes it, hence the cast.
int32_t OmmlEquation::extent() const { return const_cast<OmmlEquation*>(this)->width(); }

void OmmlEquation::paint(KrPainter* painter, int32_t x, int32_t y,
                         const KrTextBoxDrawContext& context) {
  MathDevice d;
  d.dpiX = context.resX;
  d.dpiY = context.resY;
  d.zoom = context.zoom;
  // The size is taken before drawing, so an equation not yet measured is measured here and the
  // rectangle is not empty for want of it.
  const int32_t w = width(), h = height();
  draw(painter, d, KrRect(x, y, x + w, y + h));
}

// ---- outline -------------------------------------------------------------------

namespace {

// Writes one line per node: two spaces per level, the kind number, the role if there is one, the
// text in quotes and the script level. It keeps its own stack instead of calling itself, so deep
// nesting does not use up the call stack.
void outlineNode(const MathNode* n, int32_t depth, const char* role, std::string* out) {
  struct Item {
    const MathNode* node;
    int32_t depth;
    const char* role;
  };
  std::vector<Item> stack;
  stack.push_back({n, depth, role});
  while (!stack.empty()) {
    Item it = stack.back();
    stack.pop_back();
    // Script, limit and bracket pointers are pushed without a test, so unset ones are dropped
    // here.
    if (it.node == nullptr) continue;
    out->append(static_cast<size_t>(it.depth) * 2, ' ');
    const int32_t code = it.node->m_nKind == MT_EQRUN ? 0 : it.node->m_nKind;
    out->append(std::to_string(code));
    if (it.role[0] != '\0') {
      out->append(" ");
      out->append(it.role);
    }
    char* text = nullptr;
    const KrString& t = it.node->m_text;
    if (t.length() > 0 && (code == MT_TEXTRUN || code == 0 || code == MT_NARY ||
                           code == MT_ACCENT || code == MT_GROUPCHR || code == MT_DELIMITER)) {
      // Three bytes per UTF-16 unit are enough for UTF-8, since a surrogate pair needs four bytes
      // for its two units. Five units get 16 bytes, with one to spare.
      std::vector<char> utf8(static_cast<size_t>(t.length()) * 3 + 1);
      const int32_t k = KrWideCharToMultiByte(kKrCodePageUtf8, reinterpret_cast<const uint16_t*>(t.unicode()), t.length(),
                                              utf8.data(), static_cast<int32_t>(utf8.size()));
      out->append(" \"");
      // A failed conversion leaves empty quotes and does not stop the outline.
      out->append(utf8.data(), k > 0 ? static_cast<size_t>(k) : 0);
      out->append("\"");
    }
    (void)text;
    out->append(" ");
    out->append(std::to_string(it.node->m_scriptLevel));
    out->append("\n");
    // Pushed in reverse so that they come out in order.
    const int32_t d = it.depth + 1;
    for (size_t i = it.node->m_children.size(); i-- > 0;) {
      stack.push_back({it.node->m_children[i], d, ""});
    }
    // The named parts are pushed after the children and so come out before them. Within a pair the
    // last one pushed is printed first: sub before sup, beg before end.
    switch (it.node->m_nKind) {
      case MT_SUBSUP: {
        auto* s = static_cast<const MathSubSup*>(it.node);
        stack.push_back({s->m_pSup, d, "sup"});
        stack.push_back({s->m_pSub, d, "sub"});
        break;
      }
      case MT_NARY: {
        auto* s = static_cast<const MathNary*>(it.node);
        stack.push_back({s->m_pUpper, d, "sup"});
        stack.push_back({s->m_pLower, d, "sub"});
        break;
      }
      case MT_DELIMITER: {
        auto* s = static_cast<const MathDelimiter*>(it.node);
        stack.push_back({s->m_pEnd, d, "end"});
        stack.push_back({s->m_pBegin, d, "beg"});
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

std::string MathOutline(const MathTree* tree) {
  std::string out;
  // A missing tree or root gives an empty string, so callers need no test of their own.
  if (tree != nullptr && tree->root() != nullptr) outlineNode(tree->root(), 0, "", &out);
  return out;
}
