/*
 * Loads a DOCX package's auxiliary parts and then serves them to the conversion. load() hands each
 * part to a handler object, but the font table and the main part come back to this class, whose
 * callbacks pick their case from the state in binding.user1. The prescan of the main part steps
 * only through the elements that can lead to a section or the page background and skips the rest.
 * collectCustomNoteMarks() is a separate walk of the main part with its own handler, and load()
 * does not run it.
 */
#include "officex/docx/DocxReader.h"

#include <algorithm>
#include <cstring>

#include "common/context/KrHeap.h"
#include "common/context/KrSetErrorCode.h"
#include "kwp/model/document/KwpDoc.h"
#include "xml_parser/OoxmlPackage.h"

DocxReader::DocxReader(OoxmlPackage* package, KwpDoc* doc) : m_package(package), m_doc(doc) {}

DocxReader::~DocxReader() = default;

// The result only borrows: its pointers lead into this reader, and the language strings into
// m_settings, so it must not outlive the reader. Parts that were not read stay null, and
// lineFactor, complexScript and storyStart keep their defaults for the caller to fill in.
DocxApplyEnv DocxReader::env() const {
  DocxApplyEnv e;
  e.doc = m_doc;
  e.theme = m_theme.get();
  e.styles = m_styles.get();
  e.fonts = &m_fonts;
  if (m_settings != nullptr) {
    e.latinLanguage = m_settings->themeLatinLanguage.c_str();
    e.eastAsianLanguage = m_settings->themeEastAsianLanguage.c_str();
  }
  return e;
}

bool DocxReader::load() {
  if (m_package == nullptr) return false;
  const XmlHandlerBinding self{this, kRoot, 0};
  // The result is ignored: entries join m_fonts as their elements are met, so a part that fails
  // midway still leaves the fonts read so far.
  m_package->readFontTable(self);
  {
    // Parsed into a local object and moved to the member only on success, so a half-read theme
    // never shows and theme() stays null. The settings, styles and numbering follow the same
    // pattern.
    auto theme = std::make_unique<DmlTheme>();
    if (m_package->readTheme(XmlHandlerBinding{theme.get(), 0, 0})) m_theme = std::move(theme);
  }
  {
    auto settings = std::make_unique<DocxSettings>();
    if (m_package->readSettings(XmlHandlerBinding{settings.get(), 0, 0})) {
      m_settings = std::move(settings);
    }
  }
  // Needs both parts, so it waits until the settings are read. The first four entries go over in
  // one call, the others one by one from the first accent: entry 4 to kAccent1, entry 5 to the
  // slot after it.
  if (m_theme != nullptr && m_settings != nullptr) {
    const int32_t* map = m_settings->colourMap;
    m_theme->setMapping(map[0], map[1], map[2], map[3]);
    for (int32_t i = 4; i < DocxSettings::kMapEntries; ++i) {
      m_theme->setSlotMapping(DmlTheme::kAccent1 + (i - 4), map[i]);
    }
  }
  // The prescan: sections and the background.
  if (!m_package->readMainDocument(XmlHandlerBinding{this, kPrescan, 0}, false)) {
    // The first recorded failure wins (an oversized part has set -1).
    KrSetErrorCode(-4);
    return false;
  }
  // CallbackEndElement gives a body without sections a default one, so an empty list here means
  // that no w:body was met.
  if (m_sections.empty()) {
    KrSetErrorCode(-4);
    return false;
  }
  {
    auto styles = std::make_unique<DocxStyles>();
    if (m_package->readStyles(XmlHandlerBinding{styles.get(), 3, 0})) m_styles = std::move(styles);
  }
  {
    // Comments are read before the body, which places them.
    auto comments = std::make_unique<DocxComments>();
    // A comments part without comments is dropped as well, so comments() is null in both cases.
    if (m_package->readComments(XmlHandlerBinding{comments.get(), 0, 0}) && comments->count() > 0) {
      m_comments = std::move(comments);
    }
  }
  // The pen drawings hang off the package itself, not the main part; a
  // package without them (or with a damaged part) loads the same.
  m_package->readPenDrawing(XmlHandlerBinding{&m_penDrawings, 0, 0});
  {
    // A package without a numbering part (or with a damaged one) has no
    // lists: numbered paragraphs show their text alone.
    auto numbering = std::make_unique<DocxNumbering>();
    if (m_package->readNumbering(XmlHandlerBinding{numbering.get(), 0, 0})) {
      m_numbering = std::move(numbering);
    }
  }
  return true;
}

int32_t DocxReader::CallbackStartElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  const char* name = e->name;
  const uintptr_t state = frame->binding.user1;
  // This reader stays the handler by default; the cases that hand an element to another object
  // replace it below.
  frame->binding.handler = this;
  switch (state) {
    case kRoot:
      DocxEnterChild(frame, {{"w:fonts", kFonts}});
      break;
    case kFonts:
      if (std::strcmp(name, "w:font") == 0 && m_fonts.size() < 4096) {
        auto entry = std::make_unique<DocxFontEntry>();
        const char* n = DocxAttr(e, "w:name");
        entry->name = n != nullptr ? n : "";
        // The raw pointer is taken before the move. It stays good when m_fonts grows, because the
        // vector moves the owning pointers and not the entries themselves.
        frame->binding.handler = entry.get();
        m_fonts.push_back(std::move(entry));
      } else {
        frame->flags |= kXmlSkip;
      }
      break;
    case kPrescan:
      if (std::strcmp(name, "w:body") == 0) {
        m_sawBody = true;
        frame->binding.user1 = kPrescanBody;
        // Asks for the end callback, where a body without a section gets its default one.
        frame->flags |= kXmlAlwaysEnd;
      } else if (std::strcmp(name, "w:background") == 0) {
        const char* c = DocxAttr(e, "w:color");
        uint32_t v = 0;
        if (DocxParseHexColour(c, &v)) {
          m_background = v;
          m_hasBackground = true;
        }
        frame->binding.user1 = kBackground;
      } else if (std::strcmp(name, "w:document") != 0) {
        // w:document itself passes with its state unchanged, so its children arrive in this same
        // case.
        frame->flags |= kXmlSkip;
      }
      break;
    case kBackground:
      // The VML fill of the page background.
      frame->flags |= kXmlSkip;
      // Skipping is the default set above; only the first v:background lifts it, so that its
      // v:fill child is reached.
      if (std::strcmp(name, "v:background") == 0 && m_vmlBackground == nullptr) {
        m_vmlBackground = std::make_unique<DocxShape>(DocxShape::kRect, false);
        const char* filled = DocxAttr(e, "filled");
        // A missing attribute counts as filled: none, "t", "true" and "1" give 1, while "f" and
        // "false" give 0.
        m_vmlBackground->m_filled = filled == nullptr || filled[0] == 't' || filled[0] == '1' ? 1 : 0;
        if (const char* colour = DocxAttr(e, "fillcolor")) m_vmlBackground->m_fillColor = colour;
        m_vmlBackground->m_stroked = 0;
        frame->flags &= static_cast<uint8_t>(~kXmlSkip);
        frame->binding.user1 = kVmlBackground;
      }
      break;
    case kVmlBackground:
      frame->flags |= kXmlSkip;
      // The fill is kept only when its read succeeds, so after a failed one a later v:fill still
      // gets its turn.
      if (std::strcmp(name, "v:fill") == 0 && m_vmlBackground->m_fill == nullptr) {
        auto fill = std::make_unique<VmlFillAttrs>();
        if (fill->read(e->attributes, false)) m_vmlBackground->m_fill = std::move(fill);
      }
      break;
    case kPrescanBody:
      // Sections are collected in document order. Paragraphs, their properties, content controls
      // and custom XML keep the state, so a w:sectPr inside a w:pPr is found too; tables and runs
      // are skipped whole.
      if (std::strcmp(name, "w:sectPr") == 0) {
        auto section = std::make_unique<DocxSection>();
        frame->binding.handler = section.get();
        frame->binding.user1 = 15;
        m_sections.push_back(std::move(section));
      } else if (std::strcmp(name, "w:p") != 0 && std::strcmp(name, "w:pPr") != 0 &&
                 std::strcmp(name, "w:sdt") != 0 && std::strcmp(name, "w:sdtContent") != 0 &&
                 std::strcmp(name, "w:customXml") != 0) {
        frame->flags |= kXmlSkip;
      }
      break;
    default:
      frame->flags |= kXmlSkip;
      break;
  }
  return 1;
}

int32_t DocxReader::CallbackEndElement(XmlCallbackFrame* frame) {
  // The name is checked as well as the state, because the paragraphs and other containers inside
  // the body carry the same state.
  if (frame->binding.user1 == kPrescanBody && std::strcmp(frame->element->name, "w:body") == 0) {
    // A body without a w:sectPr takes one default section (A4 portrait).
    if (m_sections.empty()) m_sections.push_back(std::make_unique<DocxSection>());
  }
  return 1;
}

namespace {

// Walks a story for the text that follows each endnote reference written
// with w:customMarkFollows (in the same run).
class CustomMarkCollector : public XmlHandler {
 public:
  explicit CustomMarkCollector(std::vector<std::string>* marks) : m_marks(marks) {}

  int32_t CallbackStartElement(XmlCallbackFrame* frame) override {
    const char* name = frame->element->name;
    frame->binding.handler = this;
    if (std::strcmp(name, "w:r") == 0) {
      // A new run drops a pending reference, so text in a later run is not taken for its mark.
      m_follows = false;
    } else if (std::strcmp(name, "w:endnoteReference") == 0) {
      m_follows = DocxAttr(frame->element, "w:customMarkFollows") != nullptr;
    } else if (std::strcmp(name, "w:t") == 0 && m_follows) {
      // The text is read in the end callback, which recognises this w:t by the kMarkText state.
      frame->flags |= kXmlAlwaysEnd;
      frame->binding.user1 = kMarkText;
    }
    return 1;
  }

  int32_t CallbackEndElement(XmlCallbackFrame* frame) override {
    const XmlElementInfo* e = frame->element;
    if (frame->binding.user1 != kMarkText || std::strcmp(e->name, "w:t") != 0) return 1;
    // Cleared after one w:t, so just the first text after the reference becomes the mark.
    m_follows = false;
    if (e->text != nullptr && e->textLength >= 0 && m_marks->size() < 1024) {
      m_marks->emplace_back(e->text, static_cast<size_t>(e->textLength));
    }
    return 1;
  }

 private:
  static constexpr uintptr_t kMarkText = 1;
  std::vector<std::string>* m_marks;
  bool m_follows = false;
};

}  // namespace

void DocxReader::collectCustomNoteMarks() {
  m_customNoteMarks.clear();
  if (m_package == nullptr) return;
  // Most documents have none: the part is only walked when it names the
  // attribute at all.
  KrString path;
  m_package->getMainPartPath(&path);
  const char* name = path.latin1();
  uint32_t size = 0;
  uint8_t* bytes = name != nullptr ? m_package->loadPart(name, &size) : nullptr;
  if (bytes == nullptr) return;
  static const char kAttribute[] = "customMarkFollows";
  const char* begin = reinterpret_cast<const char*>(bytes);
  // A plain byte search; sizeof counts the terminating zero, so one is taken off and the 17
  // letters alone are compared.
  const bool named = std::search(begin, begin + size, kAttribute, kAttribute + sizeof kAttribute - 1) != begin + size;
  // The search result no longer needs the bytes, so they are freed before either way out.
  KrFree(bytes);
  if (!named) return;
  CustomMarkCollector collector(&m_customNoteMarks);
  m_package->readMainDocument(XmlHandlerBinding{&collector, 0, 0}, false);
}

// Uses m_package without a test, so it needs a reader whose load() succeeded.
bool DocxReader::parseHeaderFooter(const char* id, bool footer, XmlHandler* handler) {
  const XmlHandlerBinding binding{handler, 0, 0};
  return footer ? m_package->readFooter(binding, id) : m_package->readHeader(binding, id);
}
