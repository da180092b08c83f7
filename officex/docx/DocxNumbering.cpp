/*
 * Reads the numbering part of a DOCX package (w:numbering) and turns it into list definitions and
 * paragraph labels. The parser callbacks store abstract numberings, their instances and picture
 * bullets; the first lookup by id then builds the indexes once, so reading must be finished before
 * it. findLevel follows a paragraph's reference through instance, abstract numbering, style links
 * and overrides to one level. nextLabel advances that level's counter and writes the label, so it
 * has to run once for each numbered paragraph, in document order. convert builds the model's
 * definition from an abstract numbering and leaves the counters alone.
 */
#include "officex/docx/DocxNumbering.h"

#include <cstdlib>
#include <cstring>

#include "common/text/KrChar.h"
#include "common/text/KrString.h"
#include "common/text/KrSymbolFaces.h"
#include "common/text/KrUtf8.h"
#include "kwp/model/styles/KwpNumberText.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "kwp/model/text/KwpParaProps.h"
#include "officex/docx/DocxStyles.h"
#include "officex/docx/DocxXml.h"

namespace {

bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Level texts longer than this are cut (a label is at most 255 characters).
constexpr int32_t kMaxLevelText = 255;

// Reads at most 1024 bytes. A UTF-16 text never has more units than its UTF-8 form has bytes, so
// 1025 units on the stack are enough. The copy ends at the first zero unit, and a conversion that
// yields nothing gives an empty string.
std::u16string toUtf16(const std::string& utf8) {
  const int32_t n = static_cast<int32_t>(utf8.size() < 1024 ? utf8.size() : 1024);
  if (n == 0) return std::u16string();
  uint16_t units[1025];
  const int32_t got = KrUtf8ToWide(reinterpret_cast<const uint8_t*>(utf8.data()), n, units, 1025);
  std::u16string out;
  for (int32_t i = 0; i < got && i < n; ++i) {
    if (units[i] == 0) break;
    out += static_cast<char16_t>(units[i]);
  }
  return out;
}

// The face of a level's label (w:rFonts w:ascii, else w:hAnsi), or "".
std::string labelFace(const DocxNumLevel& level) {
  const char* face = level.runProps.nodeAttr("w:rFonts", "w:ascii");
  if (face == nullptr) face = level.runProps.nodeAttr("w:rFonts", "w:hAnsi");
  return face != nullptr ? face : "";
}

// Symbol faces map the private-use codes U+F000-U+F0FF to their glyphs by
// the low byte.
bool isSymbolFace(const std::string& face) {
  // Compares only the beginning of the name, so numbered variants such as "Wingdings 2" count as
  // symbol faces too.
  auto starts = [&](const char* p) { return face.compare(0, std::strlen(p), p) == 0; };
  return starts("Symbol") || starts("Wingdings") || starts("Webdings") || starts("MT Extra");
}

std::u16string bulletText(const DocxNumLevel& level, const std::string& face) {
  std::u16string text = toUtf16(level.text);
  if (isSymbolFace(face)) {
    // The character a code of Symbol or Wingdings shows, where known.
    const KrSymbolFace symbol = KrSymbolFaceOf(face.c_str());
    // The mapped character is preferred. Without one, a private-use code falls back to its low
    // byte, so 0xF0B7 becomes 0xB7; a character outside that range stays as it is.
    for (char16_t& c : text) {
      const char16_t shown = KrSymbolFaceToUnicode(symbol, c);
      if (shown != 0) {
        c = shown;
      } else if ((c & 0xFF00) == 0xF000) {
        c = static_cast<char16_t>(c & 0xFF);
      }
    }
  }
  return text;
}

// A hexadecimal attribute (w:nsid "FFFFFF7F"); 0 without one.
uint32_t hexValue(const char* v) {
  uint32_t out = 0;
  // Eight digits fill the 32 bits, so the loop stops there and no digit is shifted out. The first
  // character that is no hexadecimal digit ends the number: "2F" gives 2, then 2 * 16 + 15 = 47,
  // and "2G" gives 2.
  for (int32_t i = 0; v != nullptr && v[i] != '\0' && i < 8; ++i) {
    const char c = v[i];
    const int32_t d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (d < 0) break;
    out = out << 4 | static_cast<uint32_t>(d);
  }
  return out;
}

// An on/off value: on when absent, off for "0", "false", "off".
bool onOff(const char* v) {
  return v == nullptr || !(is(v, "0") || is(v, "false") || is(v, "off"));
}

KrString toKrString(const std::u16string& s) {
  std::vector<KrChar> units;
  units.reserve(s.size());
  for (char16_t c : s) {
    KrChar k;
    k.ucs = static_cast<uint16_t>(c);
    units.push_back(k);
  }
  // The empty string takes the default constructor, so the data pointer of an empty vector is not
  // used.
  return units.empty() ? KrString() : KrString(units.data(), static_cast<uint32_t>(units.size()));
}

// A level's number in its format; ordinals and zero-padded numbers are
// variants of the decimal format.
int32_t levelNumberText(const DocxNumLevel& level, int32_t value, uint16_t* units) {
  // DocxNumberFormatCode has no code of its own for "ordinal" and "decimalZero": both come back as
  // 0, like plain decimal, and only the format's name tells them apart here.
  const int16_t code = level.formatCode();
  if (code == 0 && is(level.numFmt.c_str(), "ordinal")) {
    return FormatDecimalVariant(value, units, kKwpDecimalOrdinal);
  }
  if (code == 0 && is(level.numFmt.c_str(), "decimalZero")) {
    return FormatDecimalVariant(value, units, kKwpDecimalZero);
  }
  return FormatNumberText(value, units, code);
}

}  // namespace

// 0 stands for decimal and is also the fallback for null, an empty string and names not listed. A
// caller that must tell a decimal variant from plain decimal has to look at the name itself, as
// levelNumberText does.
int16_t DocxNumberFormatCode(const char* v) {
  if (v == nullptr) return 0;
  if (is(v, "upperRoman")) return 1;
  if (is(v, "lowerRoman")) return 2;
  if (is(v, "upperLetter")) return 3;
  if (is(v, "lowerLetter")) return 4;
  if (is(v, "ganada") || is(v, "koreanDigital") || is(v, "koreanDigital2") ||
      is(v, "koreanLegal")) {
    return 5;
  }
  if (is(v, "decimalEnclosedCircle")) return 7;
  if (is(v, "chosung")) return 8;
  if (is(v, "bullet")) return kDocxFormatBullet;
  // A level without a number: its place in a label stays empty (it was
  // shown in decimal digits).
  if (is(v, "none")) return kKwpNumberFormatNone;
  return 0;
}

int16_t DocxNumLevel::formatCode() const { return DocxNumberFormatCode(numFmt.c_str()); }

// With several overrides for one level the last one wins, as the loop runs to the end. The result
// is not const although the method is: nextLabel marks a start override as applied through it.
DocxLevelOverride* DocxNum::findOverride(int32_t level) const {
  DocxLevelOverride* found = nullptr;
  for (const auto& o : overrides) {
    if (o->ilvl == level) found = o.get();
  }
  return found;
}

// Replaces %1 to %9 in a level text by the numbers of levels 0 to 8 and returns how many
// placeholders it met. Each output string may be null and is appended to, not cleared. The
// counters are only read, so nextLabel must have advanced them before. "(%1)" with the number 3
// gives output "(3)", prefix "(", suffix ")" and the result 1.
int32_t DocxFormatLevelText(const DocxAbstractNum& abstractNum, const DocxNumLevel& current,
                            const std::string& levelText, std::u16string* output,
                            std::u16string* prefix, std::u16string* suffix) {
  const std::u16string text = toUtf16(levelText);
  int32_t placeholders = 0;
  bool prefixOpen = true;
  bool suffixOpen = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A percent sign that ends the text has no digit after it and is copied like any other
    // character.
    if (c == u'%' && i + 1 < text.size()) {
      const char16_t d = text[i + 1];
      ++i;
      // A percent sign before anything but 1 to 9 vanishes together with the character after it,
      // so "%0" and "%%" add nothing. It still ends the prefix but is not counted as a
      // placeholder.
      if (d < u'1' || d > u'9') {
        prefixOpen = false;
        continue;
      }
      const int32_t l = d - u'1';
      ++placeholders;
      prefixOpen = false;
      // The suffix opens after the first placeholder and closes at a later one that names a level
      // other than the first. For "%1.%2)" it is therefore ".", and the ")" goes to the output
      // alone.
      if (placeholders == 1) {
        suffixOpen = true;
      } else if (l != 0) {
        suffixOpen = false;
      }
      // The level being labelled is taken from the argument, since it may be an override's
      // replacement that is not in the abstract numbering's array. The index l is 0 to 8 here,
      // within that array.
      const DocxNumLevel* level =
          l == current.ilvl ? &current : abstractNum.levels[static_cast<size_t>(l)].get();
      if (level == nullptr) {
        // A level the list does not define counts as a first decimal number.
        uint16_t units[kKwpNumberTextCapacity];
        const int32_t n = FormatNumberText(1, units, 0);
        if (output != nullptr) {
          for (int32_t k = 0; k < n; ++k) *output += static_cast<char16_t>(units[k]);
        }
        continue;
      }
      // A shallower level not yet numbered counts from its start.
      const int32_t value = level->used ? level->counter : level->start;
      uint16_t units[kKwpNumberTextCapacity];
      // A legal label shows every level's number in decimal digits.
      const int16_t code = level->formatCode();
      // The legal flag of the labelled level decides, not that of the level a placeholder names.
      // With an upper-Roman first level at 2 and a second level at 1, "%1.%2" gives "2.1" when
      // legal and "II.1" otherwise. Bullets and "none" have no digits to show and keep their own
      // format.
      const int32_t n = current.legal && code != kDocxFormatBullet && code != kKwpNumberFormatNone
                            ? FormatNumberText(value, units, 0)
                            : levelNumberText(*level, value, units);
      if (output != nullptr) {
        for (int32_t k = 0; k < n; ++k) *output += static_cast<char16_t>(units[k]);
      }
      continue;
    }
    if (output != nullptr) *output += c;
    if (prefixOpen && prefix != nullptr) *prefix += c;
    if (suffixOpen && suffix != nullptr) *suffix += c;
  }
  return placeholders;
}

// A state machine over the element tree: binding.user1 says which element the parser is inside and
// binding.user2 points to the object being filled. Most states set kXmlSkip first and clear it
// only for a child they want to enter, so an element added here needs its flag cleared if its
// children matter.
int32_t DocxNumbering::CallbackStartElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  const char* name = e->name;
  const uintptr_t state = frame->binding.user1;
  frame->binding.handler = this;
  const char* val = DocxAttr(e, "w:val");
  switch (state) {
    case kRoot:
      DocxEnterChild(frame, {{"w:numbering", kNumbering}});
      break;
    case kNumbering:
      // Once a list is at its limit, further elements of that kind fall through to the last branch
      // and are skipped, which bounds the memory a document can claim.
      if (is(name, "w:abstractNum") && m_abstracts.size() < kMaxAbstracts) {
        auto a = std::make_unique<DocxAbstractNum>();
        AttrToInt(DocxAttr(e, "w:abstractNumId"), &a->id);
        frame->binding.user1 = kAbstract;
        // The raw pointer stays valid after the move: the vector holds unique_ptrs, so its growth
        // moves the pointers and not the objects.
        frame->binding.user2 = reinterpret_cast<uintptr_t>(a.get());
        m_abstracts.push_back(std::move(a));
      } else if (is(name, "w:numPicBullet") && m_picBullets.size() < kMaxPicBullets) {
        auto b = std::make_unique<DocxPicBullet>();
        AttrToInt(DocxAttr(e, "w:numPicBulletId"), &b->id);
        frame->binding.user1 = kPicBullet;
        frame->binding.user2 = reinterpret_cast<uintptr_t>(b.get());
        m_picBullets.push_back(std::move(b));
      } else if (is(name, "w:num") && m_nums.size() < kMaxNums) {
        auto n = std::make_unique<DocxNum>();
        AttrToInt(DocxAttr(e, "w:numId"), &n->numId);
        frame->binding.user1 = kNum;
        frame->binding.user2 = reinterpret_cast<uintptr_t>(n.get());
        m_nums.push_back(std::move(n));
      } else {
        frame->flags |= kXmlSkip;
      }
      break;
    case kAbstract: {
      auto* a = reinterpret_cast<DocxAbstractNum*>(frame->binding.user2);
      frame->flags |= kXmlSkip;
      if (is(name, "w:multiLevelType")) {
        a->multiLevelType = val != nullptr ? val : "";
      } else if (is(name, "w:nsid")) {
        a->nsid = hexValue(val);
      } else if (is(name, "w:tmpl")) {
        a->templateCode = hexValue(val);
      } else if (is(name, "w:numStyleLink")) {
        a->numStyleLink = val != nullptr ? val : "";
      } else if (is(name, "w:lvl")) {
        // Starting from -1 makes a level without a w:ilvl fail the range check below; it then
        // stays skipped.
        int32_t ilvl = -1;
        AttrToInt(DocxAttr(e, "w:ilvl"), &ilvl);
        // Levels outside 0-8 never index the level array.
        if (ilvl < 0 || ilvl >= DocxNumLevel::kLevels) break;
        auto level = std::make_unique<DocxNumLevel>();
        level->ilvl = ilvl;
        level->templateCode = hexValue(DocxAttr(e, "w:tplc"));
        frame->flags &= static_cast<uint8_t>(~kXmlSkip);
        frame->binding.user1 = kLevel;
        frame->binding.user2 = reinterpret_cast<uintptr_t>(level.get());
        // A second w:lvl with the same index replaces the first, which has been read to its end by
        // then.
        a->levels[ilvl] = std::move(level);
      }
      break;
    }
    case kPicBullet: {
      // Its picture, at whatever depth the drawing or shape holds it.
      auto* b = reinterpret_cast<DocxPicBullet*>(frame->binding.user2);
      // No branch of this state changes the state or sets the skip flag, so descendants arrive
      // here too with the same bullet. The first picture reference found is kept.
      if (is(name, "v:imagedata") || is(name, "a:blip")) {
        const char* id = DocxAttr(e, is(name, "a:blip") ? "r:embed" : "r:id");
        if (id != nullptr && b->relationshipId.empty()) b->relationshipId = id;
      } else if (is(name, "v:shape")) {
        const char* style = DocxAttr(e, "style");
        // Takes the number after the key as points and returns twips: "width:12pt" gives 12 * 20 =
        // 240. A missing key, a value of zero or less, or one of 1584 points (31680 twips) and
        // more gives 0.
        auto points = [style](const char* key) {
          const char* at = style != nullptr ? std::strstr(style, key) : nullptr;
          if (at == nullptr) return 0;
          const double v = std::atof(at + std::strlen(key));
          return v > 0 && v < 1584 ? static_cast<int32_t>(v * 20) : 0;
        };
        b->width = points("width:");
        b->height = points("height:");
      } else if (is(name, "wp:extent")) {
        int32_t cx = 0, cy = 0;
        AttrToInt(DocxAttr(e, "cx"), &cx);
        AttrToInt(DocxAttr(e, "cy"), &cy);
        // EMU to twips: 914400 EMU and 1440 twips are both one inch, so 457200 becomes 720. The
        // product is formed in 64 bits because it exceeds 32 bits well below the limit of 20116800
        // EMU (22 inches). An extent out of range leaves the earlier size in place.
        if (cx > 0 && cx < 20116800) b->width = static_cast<int32_t>(int64_t{cx} * 1440 / 914400);
        if (cy > 0 && cy < 20116800) b->height = static_cast<int32_t>(int64_t{cy} * 1440 / 914400);
      }
      break;
    }
    case kNum: {
      auto* n = reinterpret_cast<DocxNum*>(frame->binding.user2);
      frame->flags |= kXmlSkip;
      if (is(name, "w:abstractNumId")) {
        AttrToInt(val, &n->abstractId);
      } else if (is(name, "w:lvlOverride") && n->overrides.size() < kMaxOverrides) {
        auto o = std::make_unique<DocxLevelOverride>();
        AttrToInt(DocxAttr(e, "w:ilvl"), &o->ilvl);
        // Leaving here drops the new override and keeps its element skipped. An override that is
        // stored thus has an index findLevel can use.
        if (o->ilvl < 0 || o->ilvl >= DocxNumLevel::kLevels) break;
        frame->flags &= static_cast<uint8_t>(~kXmlSkip);
        frame->binding.user1 = kOverride;
        frame->binding.user2 = reinterpret_cast<uintptr_t>(o.get());
        n->overrides.push_back(std::move(o));
      }
      break;
    }
    case kOverride: {
      auto* o = reinterpret_cast<DocxLevelOverride*>(frame->binding.user2);
      frame->flags |= kXmlSkip;
      if (is(name, "w:startOverride")) {
        int32_t v = -1;
        // Zero is a valid start. Negative numbers are refused because nextLabel treats a negative
        // startOverride as none.
        if (AttrToInt(val, &v) && v >= 0) o->startOverride = v;
      } else if (is(name, "w:lvl")) {
        auto level = std::make_unique<DocxNumLevel>();
        // The index comes from the enclosing override, already checked to be 0 to 8; a w:ilvl on
        // the replacement level itself is not read.
        level->ilvl = o->ilvl;
        level->templateCode = hexValue(DocxAttr(e, "w:tplc"));
        frame->flags &= static_cast<uint8_t>(~kXmlSkip);
        frame->binding.user1 = kLevel;
        frame->binding.user2 = reinterpret_cast<uintptr_t>(level.get());
        o->level = std::move(level);
      }
      break;
    }
    // Levels of abstract numberings and replacement levels of overrides share this state, since
    // binding.user2 points to a DocxNumLevel in both cases.
    case kLevel: {
      auto* l = reinterpret_cast<DocxNumLevel*>(frame->binding.user2);
      frame->flags |= kXmlSkip;
      if (is(name, "w:start")) {
        int32_t v = 0;
        if (AttrToInt(val, &v) && v >= 0) l->start = v;
      } else if (is(name, "w:numFmt")) {
        l->numFmt = val != nullptr ? val : "";
      } else if (is(name, "w:lvlText")) {
        l->text = val != nullptr ? val : "";
        // The size counts UTF-8 bytes, so a text of three-byte characters keeps 85 of them.
        if (l->text.size() > static_cast<size_t>(kMaxLevelText)) l->text.resize(kMaxLevelText);
        l->hasText = true;
      } else if (is(name, "w:suff")) {
        l->suffix = val != nullptr ? val : "";
      } else if (is(name, "w:pStyle")) {
        l->styleId = val != nullptr ? val : "";
      } else if (is(name, "w:lvlPicBulletId")) {
        int32_t v = -1;
        if (AttrToInt(val, &v) && v >= 0) l->picBulletId = v;
      } else if (is(name, "w:isLgl")) {
        l->legal = onOff(val);
      } else if (is(name, "w:lvlRestart")) {
        int32_t v = -1;
        // The value counts levels from 1, with 0 for a level that never restarts; nextLabel
        // compares it with the zero-based index of the item just numbered.
        if (AttrToInt(val, &v) && v >= 0 && v <= DocxNumLevel::kLevels) l->restartLimit = v;
      } else if (is(name, "w:legacy")) {
        l->legacy = onOff(DocxAttr(e, "w:legacy"));
        int32_t v = 0;
        if (AttrToInt(DocxAttr(e, "w:legacySpace"), &v) && v >= 0 && v <= 31680) l->legacySpace = v;
        v = 0;
        if (AttrToInt(DocxAttr(e, "w:legacyIndent"), &v) && v >= -31680 && v <= 31680)
          l->legacyIndent = v;
      } else if (is(name, "w:lvlJc")) {
        l->justification = val == nullptr          ? 0
                           : is(val, "both")       ? 3
                           : is(val, "center")     ? 2
                           : is(val, "right")      ? 1
                           : is(val, "distribute") ? 6
                                                   : 0;
      } else if (is(name, "w:pPr")) {
        frame->flags &= static_cast<uint8_t>(~kXmlSkip);
        // Paragraph and run properties are read by the level's own handlers, so the children of
        // these elements do not pass through the states here.
        frame->binding.handler = &l->paraProps;
        frame->binding.user1 = 7;
      } else if (is(name, "w:rPr")) {
        frame->flags &= static_cast<uint8_t>(~kXmlSkip);
        frame->binding.handler = &l->runProps;
      }
      break;
    }
    default:
      frame->flags |= kXmlSkip;
      break;
  }
  return 1;
}

int32_t DocxNumbering::CallbackEndElement(XmlCallbackFrame* frame) {
  (void)frame;
  // Nothing is left to do at an end tag: the objects were stored in their lists at the start tag
  // and filled in place.
  return 1;
}

// Runs its body once, at the first lookup; entries read later would not be found. emplace keeps
// the first entry of a duplicate id. The abstract numberings go first because an instance is
// indexed only if its abstract numbering exists, and findNum returns null for the others.
void DocxNumbering::index() const {
  if (m_indexed) return;
  m_indexed = true;
  for (const auto& a : m_abstracts) m_abstractById.emplace(a->id, a.get());
  for (const auto& n : m_nums) {
    if (m_abstractById.count(n->abstractId) != 0) m_numById.emplace(n->numId, n.get());
  }
}

const DocxPicBullet* DocxNumbering::findPicBullet(int32_t id) const {
  for (const auto& b : m_picBullets) {
    if (b->id == id) return b.get();
  }
  return nullptr;
}

DocxAbstractNum* DocxNumbering::findAbstract(int32_t id) const {
  index();
  auto it = m_abstractById.find(id);
  return it != m_abstractById.end() ? it->second : nullptr;
}

const DocxNum* DocxNumbering::findNum(int32_t numId) const {
  index();
  auto it = m_numById.find(numId);
  return it != m_numById.end() ? it->second : nullptr;
}

// Gives the level a reference stands for, or null without a number, with an index outside 0 to 8
// or with a broken link. The two output pointers are written only on success, and the override may
// be null even then.
DocxNumLevel* DocxNumbering::findLevel(const DocxNumRef& given, const DocxStyles* styles,
                                       DocxAbstractNum** outAbstract,
                                       DocxLevelOverride** outOverride) const {
  DocxNumRef ref = given;
  if (!ref.hasNumId || ref.numId == 0) return nullptr;
  if (ref.ilvl < 0 || ref.ilvl >= DocxNumLevel::kLevels) return nullptr;
  const DocxNum* num = findNum(ref.numId);
  if (num == nullptr) return nullptr;
  DocxAbstractNum* a = findAbstract(num->abstractId);
  // A numbering-style link leads to the abstract numbering of the style's
  // own reference; a link that loops or leads nowhere gives no level.
  for (int32_t hops = 0; a != nullptr && !a->numStyleLink.empty(); ++hops) {
    // The hop limit ends loops over several abstract numberings; a link straight back to the same
    // one is caught below by comparing the pointers.
    if (hops >= kMaxLinks || styles == nullptr) return nullptr;
    const DocxStyle* style = styles->find(a->numStyleLink.c_str());
    if (style == nullptr) return nullptr;
    DocxNumRef linked = ref;
    linked.merge(style->paraProps.numRef());
    if (!linked.hasNumId || linked.numId == 0) return nullptr;
    const DocxNum* next = findNum(linked.numId);
    DocxAbstractNum* b = next != nullptr ? findAbstract(next->abstractId) : nullptr;
    if (b == nullptr || b == a) return nullptr;
    a = b;
  }
  if (a == nullptr) return nullptr;
  // The override comes from the paragraph's own instance, even when a style link has led to
  // another abstract numbering.
  DocxLevelOverride* o = num->findOverride(ref.ilvl);
  DocxNumLevel* level = nullptr;
  if (o != nullptr && o->level != nullptr) {
    // A replacement level goes before the single-level rule. Without one, a "singleLevel" list
    // uses level 0 for every index, so a reference to level 3 gets a level whose ilvl is 0, and
    // nextLabel counts and reports it as such.
    level = o->level.get();
  } else if (a->multiLevelType == "singleLevel") {
    level = a->levels[0].get();
  } else {
    level = a->levels[static_cast<size_t>(ref.ilvl)].get();
  }
  if (level == nullptr) return nullptr;
  *outAbstract = a;
  *outOverride = o;
  return level;
}

// Changes the counters with each numbered label, so a repeated call yields the next number and not
// the same one. Two levels that start at 1, the second with the text "%1.%2", number items on
// levels 0, 1, 1, 0, 1 with 1, 1.1, 1.2, 2, 2.1. False means no label, and out is then untouched.
bool DocxNumbering::nextLabel(const DocxNumRef& ref, const DocxStyles* styles, DocxListLabel* out) {
  DocxAbstractNum* a = nullptr;
  DocxLevelOverride* o = nullptr;
  DocxNumLevel* level = findLevel(ref, styles, &a, &o);
  if (level == nullptr) return false;
  out->text.clear();
  out->level = level;
  out->abstractNum = a;
  out->ilvl = level->ilvl;
  // A bullet takes no part in the counting: it neither advances a counter nor restarts the deeper
  // levels.
  if (level->formatCode() == kDocxFormatBullet) {
    out->text = bulletText(*level, labelFace(*level));
  } else {
    // A replacement level of an override takes the format; the count stays
    // with the abstract numbering's level when it has one, so that the
    // instances of the list go on counting together.
    DocxNumLevel* counting = a->levels[static_cast<size_t>(level->ilvl)].get();
    if (counting == nullptr) counting = level;
    // startApplied belongs to the override, so each instance restarts a level once: with a start
    // override of 5 its first item shows 5 and the next 6.
    if (o != nullptr && o->startOverride >= 0 && !o->startApplied) {
      // The instance restarts the level the first time it numbers it.
      o->startApplied = true;
      counting->counter = o->startOverride;
    } else {
      // A level not in use begins at the start of the level that gives the format, which may be
      // the replacement one.
      counting->counter = counting->used ? counting->counter + 1 : level->start;
    }
    counting->used = true;
    // DocxFormatLevelText reads the number from the level it is given. If that is a replacement
    // level, the shared count has to be copied into it first; otherwise both are the same object
    // and nothing changes.
    level->counter = counting->counter;
    level->used = true;
    // A shallower level skipped over shows its start and counts on from it:
    // the next item on that level takes the number after.
    for (int32_t i = 0; i < level->ilvl; ++i) {
      DocxNumLevel* shallower = a->levels[static_cast<size_t>(i)].get();
      // If the list opens on level 2 with "%1.%2.%3" and every level starts at 1, the label is
      // 1.1.1 and the next item on level 0 shows 2.
      if (shallower != nullptr && !shallower->used) {
        shallower->used = true;
        shallower->counter = shallower->start;
      }
    }
    DocxFormatLevelText(*a, *level, level->text, &out->text, nullptr, nullptr);
    for (int32_t i = level->ilvl + 1; i < DocxNumLevel::kLevels; ++i) {
      DocxNumLevel* deeper = a->levels[static_cast<size_t>(i)].get();
      // Clearing the flag is enough, as the next item there begins at its start again. A negative
      // limit restarts the level after any shallower item, 1 only after an item on level 0, and 0
      // never.
      if (deeper != nullptr && (deeper->restartLimit < 0 || level->ilvl < deeper->restartLimit))
        deeper->used = false;
    }
  }
  // The suffix applies to bullets as well, and an empty or unknown value gives a tab. It is added
  // before the cut below and so counts towards the 255 units.
  if (level->suffix == "space") {
    out->text += u' ';
  } else if (level->suffix != "nothing") {
    out->text += u'\t';
  }
  if (out->text.size() > static_cast<size_t>(kMaxLevelText)) out->text.resize(kMaxLevelText);
  return true;
}

// Builds a new definition from one abstract numbering and hands it to the caller. Overrides of
// instances play no part in it.
KwpNumbering* DocxNumbering::convert(const DocxAbstractNum& a) {
  auto* def = new KwpNumbering();
  int32_t count = 0;
  for (int32_t i = 0; i < DocxNumLevel::kLevels; ++i) {
    // The count runs up to the last defined level. With only levels 0 and 2 defined it is 3, and
    // index 1 gets a level with default values, so that the later ones keep their index.
    if (a.levels[static_cast<size_t>(i)] != nullptr) count = i + 1;
  }
  const DocxNumLevel* first = a.levels[0].get();
  const int16_t firstCode = first != nullptr ? first->formatCode() : 0;
  static const uint8_t kStyles[8] = {11, 15, 16, 13, 14, 0, 0, 12};
  // The range is tested before the table is read, because codes such as 8 lie outside its eight
  // entries. A list without a first level is treated as decimal.
  def->builtinKind = firstCode == kDocxFormatBullet    ? 127
                     : firstCode >= 0 && firstCode < 8 ? kStyles[firstCode]
                                                       : 0;
  def->defByteA = 19;
  for (int32_t i = 0; i < count; ++i) {
    const DocxNumLevel* src = a.levels[static_cast<size_t>(i)].get();
    auto* level = new KwpNumberLevel();
    if (src != nullptr) {
      KwpParaProps pp;
      // The properties start from a reset state, so the indents come from this level alone and not
      // from the one before.
      pp.reset();
      src->paraProps.applyOwn(&pp, DocxApplyEnv(), 720);
      level->firstIndent = static_cast<int16_t>(pp.firstIndent);
      level->leftIndent = static_cast<int16_t>(pp.leftIndent);
      level->format = src->formatCode();
      level->justification = static_cast<uint8_t>(src->justification);
      if (level->format == kDocxFormatBullet) {
        const std::u16string text = bulletText(*src, labelFace(*src));
        // The model keeps one character for a bullet: the first of the converted text, or 0 if
        // there is none.
        level->bulletChar = text.empty() ? 0 : static_cast<uint16_t>(text[0]);
      } else {
        std::u16string prefix, suffix;
        // Only the fixed text round the numbers is wanted, so no output string is passed. The
        // suffix here is the text after the number in w:lvlText, not the w:suff value in
        // DocxNumLevel::suffix. "%1.%2" has two placeholders and sets includeParent; "%2." has one
        // and does not.
        const int32_t n = DocxFormatLevelText(a, *src, src->text, nullptr, &prefix, &suffix);
        level->includeParent = n > 1 ? 1 : 0;
        level->prefix = toKrString(prefix);
        level->suffix = toKrString(suffix);
      }
    }
    def->appendLevel(level);
  }
  // A first level without a suffix takes the second level's.
  KwpNumberLevel* l0 = count > 1 ? def->getLevel(0) : nullptr;
  KwpNumberLevel* l1 = count > 1 ? def->getLevel(1) : nullptr;
  // With "%1" on the first level and "%1.%2" on the second, the second's suffix is "." and the
  // first level takes it over. Bullets on the first level are left alone.
  if (l0 != nullptr && l1 != nullptr && l0->format != kDocxFormatBullet &&
      l0->suffix.length() == 0 && l1->suffix.length() > 0) {
    l0->suffix = l1->suffix;
    def->defByteB = 0;
  }
  return def;
}
