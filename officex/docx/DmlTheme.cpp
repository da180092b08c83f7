/*
 * Reads a DrawingML theme from XML callbacks, then answers questions about its colours, fonts and
 * format styles. While parsing, the state in `binding.user1` says what the parent element was, and
 * a colour passes through one pending slot and is stored when its element ends. The format scheme
 * and the extra colour schemes are instead captured as node trees. Lookups turn a name into a
 * slot, through the mappings where they apply, and fail for a slot that was not filled. The
 * placeholder colour is state shared by everyone using the theme, set for the life of a scope
 * object.
 */
#include "officex/docx/DmlTheme.h"

#include <cstring>

#include "officex/docx/DmlShapeProps.h"
#include "officex/docx/DocxDrawing.h"
#include "officex/docx/DocxXml.h"

namespace {

// Indexed by slot number, so the order must match the slot constants of DmlTheme.
const char* const kSlotNames[DmlTheme::kSlots] = {"dk1",     "lt1",     "dk2",     "lt2",
                                                  "accent1", "accent2", "accent3", "accent4",
                                                  "accent5", "accent6", "hlink",   "folHlink"};

}  // namespace

DmlTheme::DmlTheme() {
  for (int32_t i = 0; i < kSlots; ++i) {
    m_colours[i] = 0;
    m_set[i] = false;
    m_slotMap[i] = i;
  }
  // Entries stand for text 1, background 1, text 2 and background 2, the order setMapping and
  // schemeColour also use.
  m_map[0] = kDk1;
  m_map[1] = kLt1;
  m_map[2] = kDk2;
  m_map[3] = kLt2;
}

DmlTheme::~DmlTheme() = default;

// The first entry for a script wins, and no match gives a reference to a static empty string, so
// the result can be held as long as the collection is unchanged.
const std::string& DmlTheme::FontCollection::scriptFace(const char* script) const {
  static const std::string kNone;
  if (script == nullptr) return kNone;
  for (const auto& s : scripts) {
    if (s.first == script) return s.second;
  }
  return kNone;
}

// Reads the captured list up to kMaxExtraSchemes. A scheme is added even when none of its colours
// resolve; those slots just stay unset.
void DmlTheme::readExtraSchemes(const DocxDrawingNode& list) {
  for (const auto& e : list.children) {
    if (m_extra.size() >= kMaxExtraSchemes) break;
    if (std::strcmp(DocxLocalName(e->node.name.c_str()), "extraClrScheme") != 0) continue;
    ExtraScheme x;
    for (const auto& part : e->children) {
      const char* local = DocxLocalName(part->node.name.c_str());
      if (std::strcmp(local, "clrScheme") == 0) {
        if (const char* n = part->attr("name")) x.name = n;
        for (const auto& slot : part->children) {
          const int32_t i = slotOf(DocxLocalName(slot->node.name.c_str()));
          if (i < 0 || i >= kSlots || slot->children.empty()) continue;
          uint32_t c = 0;
          if (DmlReadColourElement(*slot->children.front(), nullptr, &c, nullptr)) {
            x.colours[i] = c;
            x.set[i] = true;
          }
        }
      } else if (std::strcmp(local, "clrMap") == 0) {
        // Each attribute maps its name onto the slot its value names.
        for (const auto& a : part->node.attributes) {
          // The map is kept reversed, by slot: bg1="lt1" stores "bg1" at slot lt1. If two
          // attributes name the same slot, the later one stays.
          const int32_t i = slotOf(a.second.c_str());
          if (i >= 0 && i < kSlots) x.mappedFrom[i] = a.first;
        }
      }
    }
    m_extra.push_back(std::move(x));
  }
}

// Saves the previous placeholder before setting the new one, so scopes nest. They must end in
// reverse order, and before the theme does, or a stale colour is put back. A null theme makes both
// ends do nothing.
DmlTheme::Placeholder::Placeholder(const DmlTheme* theme, uint32_t colour)
    : m_theme(theme), m_had(false), m_old(0) {
  if (m_theme == nullptr) return;
  m_had = m_theme->m_hasPlaceholder;
  m_old = m_theme->m_placeholder;
  m_theme->m_hasPlaceholder = true;
  m_theme->m_placeholder = colour;
}

DmlTheme::Placeholder::~Placeholder() {
  if (m_theme == nullptr) return;
  m_theme->m_hasPlaceholder = m_had;
  m_theme->m_placeholder = m_old;
}

// The index counts from 1, so index 3 gives children[2]; 0 or an index past the end gives null.
// The node returned belongs to the theme.
const DocxDrawingNode* DmlTheme::formatStyle(FormatList list, int64_t index) const {
  static const char* const kLists[kFormatLists] = {"fillStyleLst", "lnStyleLst", "effectStyleLst",
                                                   "bgFillStyleLst"};
  if (m_formats == nullptr || list < 0 || list >= kFormatLists || index < 1) return nullptr;
  // A list given twice: the later one replaces the earlier.
  const DocxDrawingNode* found = nullptr;
  for (const auto& l : m_formats->children) {
    if (std::strcmp(DocxLocalName(l->node.name.c_str()), kLists[list]) == 0) found = l.get();
  }
  if (found == nullptr || index > static_cast<int64_t>(found->children.size())) return nullptr;
  return found->children[static_cast<size_t>(index - 1)].get();
}

// From 1001 the index means the background fill list: 1002 becomes its entry 2, while 2 is entry 2
// of the ordinary fills.
const DocxDrawingNode* DmlTheme::fillStyleFor(int64_t index) const {
  if (index >= 1001) return formatStyle(kBackgroundFills, index - 1000);
  return formatStyle(kFillStyles, index);
}

// Accepts the short names and the long word forms. Names such as "tx1" give -1, which schemeColour
// relies on to send them through m_map.
int32_t DmlTheme::slotOf(const char* name) {
  if (name == nullptr) return -1;
  for (int32_t i = 0; i < kSlots; ++i) {
    if (std::strcmp(kSlotNames[i], name) == 0) return i;
  }
  static const struct {
    const char* name;
    int32_t slot;
  } kWord[] = {{"dark1", kDk1},  {"light1", kLt1},      {"dark2", kDk2},
               {"light2", kLt2}, {"hyperlink", kHlink}, {"followedHyperlink", kFolHlink}};
  for (const auto& w : kWord) {
    if (std::strcmp(w.name, name) == 0) return w.slot;
  }
  return -1;
}

// An argument out of range leaves that entry as it was, so a caller can change some entries and
// pass -1 for the rest.
void DmlTheme::setMapping(int32_t text1, int32_t background1, int32_t text2, int32_t background2) {
  const int32_t given[4] = {text1, background1, text2, background2};
  for (int32_t i = 0; i < 4; ++i) {
    if (given[i] >= 0 && given[i] < kSlots) m_map[i] = given[i];
  }
}

void DmlTheme::setSlotMapping(int32_t slot, int32_t target) {
  // The dark and light slots can't be redirected here; the text and background names go through
  // m_map instead.
  if (slot >= kAccent1 && slot < kSlots && target >= 0 && target < kSlots) m_slotMap[slot] = target;
}

// Returns false and leaves `out` untouched when the name is unknown, its slot has no colour, or
// "phClr" is asked for outside a placeholder scope.
bool DmlTheme::schemeColour(const char* name, uint32_t* out) const {
  if (name == nullptr) return false;
  if (std::strcmp(name, "phClr") == 0) {
    if (!m_hasPlaceholder) return false;
    *out = m_placeholder;
    return true;
  }
  int32_t slot = slotOf(name);
  // One step only: with accent1 sent to accent2 and accent2 to accent3, "accent1" gives the colour
  // of accent2.
  if (slot >= kAccent1) slot = m_slotMap[slot];
  if (slot < 0) {
    static const char* const kMapped[4][2] = {
        {"tx1", "text1"}, {"bg1", "background1"}, {"tx2", "text2"}, {"bg2", "background2"}};
    for (int32_t i = 0; i < 4; ++i) {
      if (std::strcmp(name, kMapped[i][0]) == 0 || std::strcmp(name, kMapped[i][1]) == 0) {
        slot = m_map[i];
      }
    }
  }
  if (slot < 0 || !m_set[slot]) return false;
  *out = m_colours[slot];
  return true;
}

// Splits the name into collection and script: "majorEastAsia" with "ja-JP" gives the major font's
// jpan face. An empty result falls back to the latin face, including for a language not listed in
// byLanguage.
std::string DmlTheme::fontFor(const char* themeName, const char* latinLanguage,
                              const char* eastAsianLanguage) const {
  if (themeName == nullptr) return std::string();
  const bool isMajor = std::strncmp(themeName, "major", 5) == 0;
  const FontCollection& c = isMajor ? m_major : m_minor;
  const char* rest = themeName + 5;
  auto byLanguage = [&c](const char* language) -> std::string {
    if (language == nullptr) return std::string();
    if (std::strcmp(language, "ko-KR") == 0) return c.hang;
    if (std::strcmp(language, "zh-CN") == 0) return c.hans;
    if (std::strcmp(language, "ja-JP") == 0) return c.jpan;
    if (std::strcmp(language, "en-US") == 0) return c.latin;
    return std::string();
  };
  std::string face;
  if (std::strcmp(rest, "Ascii") == 0) {
    face = latinLanguage != nullptr && *latinLanguage != 0 ? byLanguage(latinLanguage) : c.latin;
  } else if (std::strcmp(rest, "HAnsi") == 0) {
    face = c.latin;
  } else if (std::strcmp(rest, "EastAsia") == 0) {
    face = eastAsianLanguage != nullptr && *eastAsianLanguage != 0 ? byLanguage(eastAsianLanguage)
                                                                   : c.eastAsian;
  } else if (std::strcmp(rest, "Bidi") == 0) {
    face = c.complex;
  }
  if (face.empty()) face = c.latin;
  return face;
}

int32_t DmlTheme::CallbackStartElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  const char* name = e->name;
  // Read before the switch changes it: this is the state the parent left, and what is written back
  // applies to the children.
  const uintptr_t state = frame->binding.user1;
  frame->binding.handler = this;
  switch (state) {
    case kRoot:
      // Only the first format scheme is kept. Both kinds of capture share m_capture, so
      // m_capturingExtra records which one the end callback is to finish.
      if (std::strcmp(name, "a:fmtScheme") == 0 && m_formats == nullptr) {
        if (m_capture == nullptr) m_capture = std::make_unique<DocxDrawingCapture>();
        m_capturingExtra = false;
        m_capture->begin(frame);
        return 1;
      }
      if (std::strcmp(name, "a:extraClrSchemeLst") == 0 && m_extra.empty()) {
        if (m_capture == nullptr) m_capture = std::make_unique<DocxDrawingCapture>();
        m_capturingExtra = true;
        m_capture->begin(frame);
        return 1;
      }
      // A theme override part (a chart's) holds the scheme under its root.
      DocxEnterChild(frame, {{"a:theme", kRoot},
                             {"a:themeOverride", kRoot},
                             {"a:themeElements", kRoot},
                             {"a:clrScheme", kScheme},
                             {"a:fontScheme", kFonts}});
      break;
    case kScheme: {
      // Reset first, so that an unknown child of the scheme leaves -1 and its colours are skipped
      // rather than stored in the previous slot.
      m_pendingSlot = -1;
      const char* local = DocxLocalName(name);
      for (int32_t i = 0; i < kSlots; ++i) {
        if (std::strcmp(local, kSlotNames[i]) == 0) m_pendingSlot = i;
      }
      frame->binding.user1 = kSchemeSlot;
      break;
    }
    case kSchemeSlot:
      if (m_pendingSlot >= 0 && m_pending.readColour(e)) {
        frame->binding.user1 = kColour;
        // The end callback stores the colour, so it is needed even for a colour element without
        // children.
        frame->flags |= kXmlAlwaysEnd;
      } else {
        frame->flags |= kXmlSkip;
      }
      break;
    case kColour:
      // Transforms add to the pending colour, which is resolved once they have all been read.
      m_pending.readTransform(e);
      frame->flags |= kXmlSkip;
      break;
    case kFonts:
      DocxEnterChild(frame, {{"a:majorFont", kMajor}, {"a:minorFont", kMinor}});
      break;
    case kMajor:
    case kMinor: {
      FontCollection& c = state == kMajor ? m_major : m_minor;
      const char* face = DocxAttr(e, "typeface");
      std::string value = face != nullptr ? face : "";
      if (std::strcmp(name, "a:latin") == 0) {
        c.latin = value;
      } else if (std::strcmp(name, "a:ea") == 0) {
        c.eastAsian = value;
      } else if (std::strcmp(name, "a:cs") == 0) {
        c.complex = value;
      } else if (std::strcmp(name, "a:sym") == 0) {
        c.symbol = value;
      } else if (std::strcmp(name, "a:font") == 0) {
        const char* script = DocxAttr(e, "script");
        // The cap of 64 limits the general list only; the three faces below are still set after it
        // is full, and there a later entry replaces an earlier one.
        if (script != nullptr && c.scripts.size() < 64) c.scripts.emplace_back(script, value);
        if (script != nullptr && std::strcmp(script, "Hang") == 0) c.hang = value;
        if (script != nullptr && std::strcmp(script, "Hans") == 0) c.hans = value;
        if (script != nullptr && std::strcmp(script, "Jpan") == 0) c.jpan = value;
      }
      frame->flags |= kXmlSkip;
      break;
    }
    default:
      frame->flags |= kXmlSkip;
      break;
  }
  return 1;
}

int32_t DmlTheme::CallbackEndElement(XmlCallbackFrame* frame) {
  // Checked first, because the end of a captured element belongs to the capture and not to the
  // colour states below.
  if (m_capture != nullptr && m_capture->owns(frame)) {
    if (m_capturingExtra) {
      std::unique_ptr<DocxDrawingNode> list = m_capture->finish(frame);
      // The extra schemes are copied out and their tree dropped, while the format tree is kept
      // because formatStyle returns pointers into it.
      if (list != nullptr) readExtraSchemes(*list);
      m_capturingExtra = false;
    } else if (m_formats == nullptr) {
      m_formats = m_capture->finish(frame);
    }
    return 1;
  }
  if (frame->binding.user1 == kColour && m_pendingSlot >= 0) {
    uint32_t c = 0;
    // A colour that does not resolve leaves the slot as it was.
    if (m_pending.resolve(nullptr, &c)) {
      m_colours[m_pendingSlot] = c;
      m_set[m_pendingSlot] = true;
    }
    // Clearing the slot makes a second colour element under the same slot be skipped, so the first
    // one counts.
    m_pendingSlot = -1;
  }
  return 1;
}
