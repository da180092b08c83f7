/*
 * Reads a p:transition element into numeric codes and flags. PptxTransition::read takes the timing
 * attributes, then hands each child to readChild, which finds the kind by element name and the
 * options by attribute; prstTrans goes on to readPresetTransition. Children write to the same
 * fields in document order, so a later one overrides an earlier one where both set a value. Names
 * without a match leave the defaults in place. Nothing is reset at the start, so read expects a
 * fresh object.
 */
#include "ppt/pptx/PptxTransition.h"

#include <cstring>

#include "ppt/pptx/PptxXmlNode.h"

namespace {

struct NamedCode {
  const char* name;
  int32_t code;
};

// Transition elements by local name (the 2010 kinds come with the p14
// prefix; the prefix is not looked at).
constexpr NamedCode kKinds[] = {
    {"cut", PptxTransition::kCut},
    {"random", PptxTransition::kRandom},
    {"blinds", PptxTransition::kBlinds},
    {"checker", PptxTransition::kChecker},
    {"cover", PptxTransition::kCover},
    {"dissolve", PptxTransition::kDissolve},
    {"fade", PptxTransition::kFade},
    {"pull", PptxTransition::kPull},
    {"randomBar", PptxTransition::kRandomBar},
    {"strips", PptxTransition::kStrips},
    {"wipe", PptxTransition::kWipe},
    {"zoom", PptxTransition::kZoom},
    {"split", PptxTransition::kSplit},
    {"diamond", PptxTransition::kDiamond},
    {"plus", PptxTransition::kPlus},
    {"wedge", PptxTransition::kWedge},
    {"push", PptxTransition::kPush},
    {"comb", PptxTransition::kComb},
    {"newsflash", PptxTransition::kNewsflash},
    {"wheel", PptxTransition::kWheel},
    {"circle", PptxTransition::kCircle},
    {"reveal", PptxTransition::kReveal},
    {"flash", PptxTransition::kFlash},
    {"ripple", PptxTransition::kRipple},
    {"honeycomb", PptxTransition::kHoneycomb},
    {"glitter", PptxTransition::kGlitter},
    {"vortex", PptxTransition::kVortex},
    {"shred", PptxTransition::kShred},
    {"switch", PptxTransition::kSwitch},
    {"flip", PptxTransition::kFlip},
    {"gallery", PptxTransition::kGallery},
    {"prism", PptxTransition::kPrism},
    {"doors", PptxTransition::kDoors},
    {"warp", PptxTransition::kWarp},
    {"pan", PptxTransition::kPan},
    {"ferris", PptxTransition::kFerris},
    {"conveyor", PptxTransition::kConveyor},
    {"window", PptxTransition::kWindow},
    {"flythrough", PptxTransition::kFlythrough},
    {"wheelReverse", PptxTransition::kWheelReverse},
};

// Kept apart from kKinds because these names are matched against the prst attribute of prstTrans:
// an element that is itself called wind sets no kind.
constexpr NamedCode kPresets[] = {
    {"fallOver", PptxTransition::kFallOver},
    {"drape", PptxTransition::kDrape},
    {"curtains", PptxTransition::kCurtains},
    {"wind", PptxTransition::kWind},
    {"prestige", PptxTransition::kPrestige},
    {"fracture", PptxTransition::kFracture},
    {"crush", PptxTransition::kCrush},
    {"peelOff", PptxTransition::kPeelOff},
    {"pageCurlDouble", PptxTransition::kPageCurlDouble},
    {"pageCurlSingle", PptxTransition::kPageCurlSingle},
    {"airplane", PptxTransition::kAirplane},
    {"origami", PptxTransition::kOrigami},
};

// Here horz and vert are directions, 14 and 13. The same words in an orient attribute are handled
// in readChild and give 11 and 12.
constexpr NamedCode kDirections[] = {
    {"in", PptxTransition::kIn},        {"out", PptxTransition::kOut},
    {"d", PptxTransition::kDown},       {"l", PptxTransition::kLeft},
    {"r", PptxTransition::kRight},      {"u", PptxTransition::kUp},
    {"ld", PptxTransition::kLeftDown},  {"lu", PptxTransition::kLeftUp},
    {"rd", PptxTransition::kRightDown}, {"ru", PptxTransition::kRightUp},
    {"horz", PptxTransition::kHorz},    {"vert", PptxTransition::kVert},
};

// Leaves *out untouched on a null name or a miss. Callers pass a field directly and count on that
// to keep its earlier value.
template <size_t N>
bool lookup(const NamedCode (&table)[N], const char* name, int32_t* out) {
  if (name == nullptr) return false;
  for (const NamedCode& n : table) {
    if (std::strcmp(n.name, name) == 0) {
      *out = n.code;
      return true;
    }
  }
  return false;
}

bool is(const char* value, const char* wanted) {
  return value != nullptr && std::strcmp(value, wanted) == 0;
}

}  // namespace

// Skips leading spaces, takes one sign and stops at the first non-digit: "12.5" gives 12, "-7x"
// gives -7, and "abc" gives 0.
int32_t PptxTransition::decimal(const char* value) {
  if (value == nullptr) return 0;
  const char* p = value;
  while (*p == ' ') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    // Parks v one above INT32_MAX. A further digit makes it larger and brings it back here, so v
    // can't overflow however long the number is. "2147483648" ends as INT32_MAX, and with a minus
    // sign as INT32_MIN.
    if (v > 0x7FFFFFFF) v = 0x80000000LL;  // saturates either way
  }
  if (negative) return v >= 0x80000000LL ? INT32_MIN : static_cast<int32_t>(-v);
  return v > 0x7FFFFFFF ? INT32_MAX : static_cast<int32_t>(v);
}

void PptxTransition::read(const PptxXmlNode* transition) {
  if (transition == nullptr) return;
  const char* spd = transition->attr("spd");
  // A missing or unknown spd counts as fast.
  speed = is(spd, "med") ? 1 : is(spd, "slow") ? 0 : 2;
  if (const char* click = transition->attr("advClick")) {
    // A boolean: "true"/"1" keep the click, "false", "0" and values
    // without digits clear it.
    bool on = is(click, "true");
    if (!on) {
      bool digits = false;
      for (const char* p = click; *p != 0; ++p) digits = digits || (*p >= '0' && *p <= '9');
      // "1" has a digit and a nonzero number, so the click stays on; "0" fails on the number and
      // "false" on the digits. An absent attribute leaves the default of 1.
      on = digits && decimal(click) != 0;
    }
    advanceOnClick = on ? 1 : 0;
  }
  if (const char* tm = transition->attr("advTm")) {
    // Kept as a separate flag because advTm="0" is a valid wait of 0 ms, which advanceAfter alone
    // can't tell from no advTm.
    hasAdvanceAfter = 1;
    advanceAfter = decimal(tm);
  }
  if (const char* dur = transition->attr("dur")) duration = decimal(dur);
  for (const auto& c : transition->children) readChild(c.get());
}

void PptxTransition::readChild(const PptxXmlNode* child) {
  if (child == nullptr) return;
  const char* name = child->name.c_str();
  if (std::strcmp(name, "prstTrans") == 0) {
    readPresetTransition(child);
  } else if (lookup(kKinds, name, &kind)) {
    // The kind's own pattern has to be set before the pattern attribute is read below, so that it
    // can be overridden: glitter starts at 1 and pattern="hexagon" makes it 2.
    if (kind == kGlitter) pattern = 1;
    if (kind == kShred) pattern = 3;
  } else if (std::strcmp(name, "sndAc") == 0) {
    hasSound = 1;
  }
  // Runs for each child, whether or not its name was known; without a listed dir the direction
  // stays as it is.
  lookup(kDirections, child->attr("dir"), &direction);
  if (is(child->attr("thruBlk"), "1") || is(child->attr("thruBlk"), "true")) throughBlack = 1;
  const char* orient = child->attr("orient");
  if (is(orient, "horz")) orientation = kOrientHorz;
  if (is(orient, "vert")) orientation = kOrientVert;
  if (const char* s = child->attr("spokes")) spokes = decimal(s);
  const char* pat = child->attr("pattern");
  if (is(pat, "hexagon")) pattern = 2;
  if (is(pat, "rectangle")) pattern = 4;
  auto flag = [child](const char* attr, uint8_t* out) {
    if (is(child->attr(attr), "1") || is(child->attr(attr), "true")) *out = 1;
  };
  flag("isInverted", &isInverted);
  flag("isContent", &isContent);
  flag("hasBounce", &hasBounce);
}

void PptxTransition::readPresetTransition(const PptxXmlNode* prstTrans) {
  // A preset without prst is the default one (fallOver is listed first).
  const char* prst = prstTrans->attr("prst");
  // The lookup in the condition is what sets kind. A prst that isn't listed leaves kind as it was,
  // kNone if nothing set it before.
  if (prst == nullptr || !lookup(kPresets, prst, &kind)) {
    if (prst == nullptr) kind = kFallOver;
  }
  const char* x = prstTrans->attr("invX");
  const char* y = prstTrans->attr("invY");
  if (x != nullptr && (x[0] == '1' || is(x, "true"))) invX = 1;
  if (y != nullptr && (y[0] == '1' || is(y, "true"))) invY = 1;
}
