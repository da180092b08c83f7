#include "html/HtmlImport.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/context/KrSetErrorCode.h"
#include "common/text/KrString.h"
#include "html/HtmlCascade.h"
#include "html/HtmlCss.h"
#include "html/HtmlDocumentElement.h"
#include "html/HtmlObject.h"
#include "html/HtmlElement.h"
#include "html/RcString.h"
#include "html/HtmlSource.h"
#include "html/HtmlText.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/text/KwpField.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/styles/KwpNumberLevel.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "kwp/model/styles/KwpNumberingList.h"

namespace {

// Indents in twips, held within 22 inches either way (styles give any
// length, and nested blocks add theirs up).
int32_t ClampIndent(int64_t v) {
  constexpr int32_t kMaxIndent = 31680;
  return static_cast<int32_t>(v < -kMaxIndent ? -kMaxIndent : v > kMaxIndent ? kMaxIndent : v);
}

// The body frame that takes the next line: the frame of the last body line,
// else the first body frame of the first page.
KwpLinkedText* InsertionText(KwpDoc* doc) {
  KwpLine* last = doc->getLastBodyLine();
  KwpFrame* frame = last != nullptr ? last->ownerFrame() : nullptr;
  if (frame == nullptr) {
    KwpPage* page = doc->getPageAt(1);
    frame = page != nullptr ? page->getFirstFrame() : nullptr;
  }
  return frame != nullptr ? frame->linkedText() : nullptr;
}

// Whether the engine heap keeps room for more text: a page that would fill
// it fails as out of memory instead of ending in the heap's termination.
bool HeapHasRoom() {
  KrEngineContext* ctx = KrGetContext();
  const KrHeap* heap = ctx != nullptr ? ctx->m_pHeap : nullptr;
  if (heap == nullptr || heap->limit <= 0) return true;
  constexpr int64_t kReserve = 4 << 20;
  return static_cast<int64_t>(heap->inUse) + kReserve < static_cast<int64_t>(heap->limit);
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

// Direction marks, embeddings, isolates, zero-width characters and the
// byte-order mark: formatting without a glyph. The runs carry the direction.
bool IsInvisibleFormat(char16_t c) {
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) ||
         c == 0xFEFF;
}

// Characters of the right-to-left scripts (Hebrew, Arabic, Syriac, Thaana,
// NKo and their presentation forms).
bool IsRightToLeft(char16_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// An object whose data is a picture: by its type, else by the data's name.
bool IsPictureObject(const HtmlElement* e) {
  std::string type = e->attributeUtf8("type");
  for (char& c : type) c = HtmlLowerAscii(c);
  if (!type.empty()) return type.compare(0, 6, "image/") == 0 && type != "image/svg+xml";
  std::string data = e->attributeUtf8("data");
  for (char& c : data) c = HtmlLowerAscii(c);
  const size_t cut = data.find_first_of("?#");
  if (cut != std::string::npos) data.resize(cut);
  static const char* const kExtensions[] = {".png", ".jpg", ".jpeg", ".gif", ".bmp"};
  for (const char* x : kExtensions) {
    const size_t n = std::strlen(x);
    if (data.size() > n && data.compare(data.size() - n, n, x) == 0) return true;
  }
  return false;
}

std::u16string Roman(int32_t n, bool upper) {
  static const struct {
    int32_t value;
    const char* text;
  } kDigits[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                 {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  std::u16string s;
  if (n <= 0 || n >= 4000) return s;
  for (const auto& d : kDigits) {
    while (n >= d.value) {
      for (const char* p = d.text; *p != 0; ++p) s.push_back(static_cast<char16_t>(upper ? *p - 32 : *p));
      n -= d.value;
    }
  }
  return s;
}

// A text block's CSS borders are its paragraphs' borders, sides taken in the
// order left, right, top, bottom: the last drawn side gives the shared line,
// colour and width, as the paragraph record keeps one of each.
bool DrawsBorder(const HtmlStyle& s) {
  for (const HtmlCssBorder& b : s.borders) {
    if (b.set && !b.none) return true;
  }
  return false;
}

void ParagraphBorders(const HtmlStyle& s, KwpParaProps* pp) {
  static const struct {
    int side;  // left, top, right, bottom as the style keeps them
    uint32_t flag;
  } kOrder[] = {{0, 4}, {2, 8}, {1, 1}, {3, 2}};
  for (const auto& o : kOrder) {
    const HtmlCssBorder& b = s.borders[o.side];
    if (!b.set || b.none) continue;
    pp->borderSides |= o.flag;
    pp->borderLine1 = (b.type >> 8) == 2 ? 2 : 1;
    pp->borderLine2 = static_cast<uint8_t>(b.type & 0xFF);
    pp->borderWidth = b.width;
    pp->borderAttrB = static_cast<int32_t>(b.colour);
  }
}

// Whether a list marker kind is a bullet (else a number, or none).
bool IsBulletKind(uint8_t kind) {
  return kind == kCssListDisc || kind == kCssListCircle || kind == kCssListSquare ||
         kind == HtmlConverter::kPlainBullet;
}

// The paragraph elements (p, and address, a paragraph in italics): their
// margins space them as paragraphs.
bool SpacesAsParagraph(const HtmlElement* e) {
  return e != nullptr && (e->tag() == kHtmlTagP || e->tag() == kHtmlTagAddress);
}

// Whether an element's content is one blank: text only, white space that
// collapses to one space, or a single no-break space.
bool BlankParagraph(const HtmlElement* e) {
  if (e->children().empty()) return false;
  int32_t breaks = 0;
  for (const HtmlElement* c : e->children()) {
    if (!c->isText()) return false;
    for (char16_t u : c->text) {
      if (u == 0xA0) {
        ++breaks;
      } else if (u != u' ' && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f') {
        return false;
      }
    }
  }
  return breaks <= 1;
}

}  // namespace

int32_t HtmlFindNumbering(const KwpNumberingList& list, const KwpNumbering& numbering) {
  for (int32_t i = 0; i < list.getCount(); ++i) {
    const KwpNumbering* n = list.getAt(i);
    if (n != nullptr && n->equals(numbering)) return i;
  }
  return -1;
}

bool HtmlCaretToFrameEnd(KwpDoc* doc, KwpFrame* frame) {
  if (doc == nullptr || frame == nullptr) return false;
  KwpLine* last = nullptr;
  if (frame->m_nType == kKwpFrameBody) {
    last = doc->getLastBodyLine();
  } else if (KwpLinkedText* text = frame->linkedText()) {
    last = text->last();
  }
  if (last == nullptr || last->getCount() < 1) return false;
  doc->m_caret.setLine(last, last->getCount() - 1, kKwpCaretInsert, true, false);
  return true;
}

int32_t HtmlConverter::ListNumbering(KwpDoc* doc, uint8_t kind) {
  if (doc == nullptr) return 0;
  uint16_t bullet = 0;
  int16_t format = -1;
  switch (kind) {
    case kPlainBullet:
      bullet = 0x2022;
      break;
    case kCssListDisc:
      bullet = 0x25CF;
      break;
    case kCssListCircle:
      bullet = 0x25CB;
      break;
    case kCssListSquare:
      bullet = 0x25A0;
      break;
    case kCssListLowerAlpha:
      format = 4;
      break;
    case kCssListUpperAlpha:
      format = 3;
      break;
    case kCssListLowerRoman:
      format = 2;
      break;
    case kCssListUpperRoman:
      format = 1;
      break;
    case kCssListDecimal:
    case kCssListDecimalZero:
      format = 0;
      break;
    default:
      return 0;  // no marker
  }
  KwpNumbering def;
  try {
    if (bullet != 0) {
      def.appendLevel(new KwpNumberLevel(0, bullet, kKwpNumberFormatBullet, 0, KrString(), KrString()));
    } else {
      for (int32_t i = 0; i < KwpNumbering::kMaxLevels; ++i)
        def.appendLevel(new KwpNumberLevel(0, 0, format, 0, KrString(), KrString(".")));
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  int32_t at = HtmlFindNumbering(doc->m_numbering, def);
  if (at < 0) at = doc->m_numbering.findOrAdd(def);
  return doc->m_numbering.getAt(at) != nullptr ? at + 1 : 0;
}

std::u16string HtmlConverter::ListLabel(uint8_t kind, int32_t n) {
  std::u16string s;
  switch (kind) {
    case kPlainBullet:
      return u"\u2022";
    case kCssListDisc:
      return u"\u25CF";
    case kCssListCircle:
      return u"\u25CB";
    case kCssListSquare:
      return u"\u25A0";
    case kCssListNone:
      return s;
    case kCssListLowerAlpha:
    case kCssListUpperAlpha: {
      // a..z, aa..zz, ... (bijective base 26)
      int64_t v = n < 1 ? 1 : n;
      while (v > 0 && s.size() < 8) {
        --v;
        s.insert(s.begin(), static_cast<char16_t>((kind == kCssListUpperAlpha ? u'A' : u'a') + v % 26));
        v /= 26;
      }
      break;
    }
    case kCssListDecimalZero:
      if (n >= 0 && n < 10) s.push_back(u'0');
      for (char c : std::to_string(n)) s.push_back(static_cast<char16_t>(c));
      break;
    case kCssListLowerRoman:
    case kCssListUpperRoman:
      s = Roman(n, kind == kCssListUpperRoman);
      if (!s.empty()) break;
      [[fallthrough]];
    default: {
      const std::string digits = std::to_string(n);
      for (char c : digits) s.push_back(static_cast<char16_t>(c));
      break;
    }
  }
  s.push_back(u'.');
  return s;
}

HtmlConverter::HtmlConverter(KwpDoc* doc) : m_doc(doc) { m_blocks.push_back(Block()); }


HtmlConverter::TableBuild::~TableBuild() {
  for (auto& c : cells) {
    for (KwpLine* line : c->lines) delete line;
  }
}

KwpPage* HtmlConverter::currentPage() {
  KwpLine* last = m_doc->getLastBodyLine();
  KwpFrame* frame = last != nullptr ? last->ownerFrame() : nullptr;
  KwpPage* page = frame != nullptr ? frame->storedPage() : nullptr;
  if (page == nullptr) page = m_doc->getPageAt(m_doc->getPageCount());
  return page;
}

int32_t HtmlConverter::textWidth() {
  if (m_available > 0) return m_available;
  KwpPage* page = currentPage();
  if (page == nullptr) return 9638;
  const int32_t w = page->getWidth() - page->getLeftMargin() - page->getRightMargin();
  return w > 0 ? w : 9638;
}

uint16_t HtmlConverter::fontIndex(const std::string& face) {
  const auto it = m_fonts.find(face);
  if (it != m_fonts.end()) return it->second;
  // The style keeps the name as UTF-8; the font table as UTF-16 (a name
  // outside ASCII, as Korean and Japanese pages name theirs, stays whole).
  std::u16string name;
  HtmlUtf8Decode(reinterpret_cast<const uint8_t*>(face.data()), static_cast<int32_t>(std::min<size_t>(face.size(), 256)),
                 &name);
  if (name.size() > 31) name.resize(name.size() >= 31 && (name[30] & 0xFC00) == 0xD800 ? 30 : 31);
  uint16_t units[32];
  for (size_t i = 0; i < name.size(); ++i) units[i] = name[i];
  units[name.size()] = 0;
  const int32_t index = m_doc->m_fonts.addFontName(units);
  const uint16_t result = index >= 0 ? static_cast<uint16_t>(index) : 0;
  if (m_fonts.size() < 4096) m_fonts[face] = result;
  return result;
}

uint16_t HtmlConverter::propsOf(const HtmlStyle& s, bool rtl) {
  if (&s == m_lastStyle && rtl == m_lastRtl && m_linkOpen == m_lastInLink) return m_lastIndex;
  KwpCharProps cp;
  cp.latinFont = cp.eastAsianFont = fontIndex(s.fontFamily);
  cp.size = cp.altSize = static_cast<uint16_t>(s.fontSize);
  uint16_t style = 0;
  if (s.bold) style |= kKwpStyleBold;
  if (s.italic) style |= kKwpStyleItalic;
  if (s.underline) style |= kKwpStyleUnderline;
  if (s.strike) style |= kKwpStyleStrike;
  if (s.verticalAlign == kCssVAlignSuper) style |= kKwpStyleSuperscript;
  if (s.verticalAlign == kCssVAlignSub) style |= kKwpStyleSubscript;
  cp.style = style;
  cp.textColour = s.color != kCssNoColour ? s.color : 0;
  // A colour the page gives is kept, black included: only link text without
  // one is drawn in the link colour.
  if (s.color != kCssNoColour) cp.extFlags |= kKwpExtColourGiven;
  if (s.background != kCssNoColour) {
    cp.backColour = s.background;
    cp.hasBackColour = 1;
  }
  if (s.letterSpacing != 0) {
    cp.spacing = s.letterSpacing;
    cp.extFlags |= kKwpExtSpacingGiven;
  }
  if (s.upperCase) cp.extFlags |= kKwpExtAllCaps;
  if (s.smallCaps) cp.extFlags |= kKwpExtSmallCaps;
  if (rtl) cp.extFlags |= kKwpExtRightToLeft;
  // A link's text is drawn with the link's own line under it; a link whose
  // style takes the underline away (text-decoration: none) keeps it off.
  if (m_linkOpen && !s.underline) cp.extFlags2 |= kKwpExt2NoUnderline;
  m_lastStyle = &s;
  m_lastRtl = rtl;
  m_lastInLink = m_linkOpen;
  m_lastIndex = m_doc->m_charProps.findOrAdd(cp);
  return m_lastIndex;
}

bool HtmlConverter::convert(const HtmlElement* root, size_t budget) {
  if (m_failed) return false;
  if (InsertionText(m_doc) == nullptr) {
    KrSetErrorCode(-4);
    return false;
  }
  if (!m_started) {
    m_started = true;
    Frame top;
    top.element = root;
    m_stack.push_back(top);
    m_page = dynamic_cast<const HtmlDocumentElement*>(root);
    m_topLevel = root->children().size();
    // The page's shape types by id, the first of an id winning, so that a
    // shape may name a type defined after it.
    if (m_page != nullptr) {
      for (const HtmlElement* t : m_page->shapeTypes()) {
        const std::string id = t->attributeUtf8("id");
        if (!id.empty()) m_shapeTypes.emplace(id, t);
      }
    }
  }
  // Styles of a portion converted before may be gone: no cached index
  // outlives a call.
  m_lastStyle = nullptr;
  while (!m_stack.empty() && budget > 0 && !m_failed) {
    Frame& f = m_stack.back();
    const auto& children = (f.content != nullptr ? f.content : f.element)->children();
    if (f.next < children.size()) {
      const HtmlElement* c = children[f.next++];
      --budget;
      enter(c);
      continue;
    }
    const Frame done = f;
    m_stack.pop_back();
    leave(done);
  }
  return !m_failed;
}

void HtmlConverter::releaseConverted(HtmlElement* root) {
  if (root == nullptr || m_stack.empty() || m_stack.front().element != root) return;
  // A paragraph opened by an inline element outside every open block keeps
  // that element's style: the tree stays whole until the paragraph ends.
  if (m_inPara && m_paraStyle != m_blockStyle) return;
  // Whether `e` lies in one of the first `count` children of `level`.
  auto within = [](const HtmlElement* e, const HtmlElement* level, size_t count) {
    while (e != nullptr && e->parent() != level) e = e->parent();
    if (e == nullptr) return false;
    const auto& children = level->children();
    return std::find(children.begin(), children.begin() + static_cast<std::ptrdiff_t>(count), e) !=
           children.begin() + static_cast<std::ptrdiff_t>(count);
  };
  HtmlElement* level = root;
  for (size_t i = 0; i < m_stack.size(); ++i) {
    Frame& f = m_stack[i];
    if (f.element != level || f.content != nullptr || f.page || f.table || f.row || f.cell || f.layer ||
        f.vmlGroup || f.vmlText) {
      break;
    }
    const bool deeper = i + 1 < m_stack.size();
    // The child being walked is the next level's element; those before it
    // are through.
    const size_t through = deeper ? (f.next > 0 ? f.next - 1 : 0) : f.next;
    if (through > 0 && through <= level->children().size()) {
      for (auto it = m_shapeTypes.begin(); it != m_shapeTypes.end(); ++it) {
        const HtmlElement* type = it->second;
        if (type == nullptr || !within(type, level, through)) continue;
        HtmlElement* parent = const_cast<HtmlElement*>(type->parent());
        const auto& siblings = parent->children();
        const size_t at = static_cast<size_t>(std::find(siblings.begin(), siblings.end(), type) - siblings.begin());
        if (HtmlElement* kept = parent->detachChild(at)) m_keptShapeTypes.emplace_back(kept);
      }
      if (m_vmlLastElement != nullptr && within(m_vmlLastElement, level, through)) {
        m_vmlLastElement = nullptr;
        m_vmlLastFrame = nullptr;
      }
      level->deleteFirstChildren(through);
      f.next -= through;
    }
    if (!deeper || f.next == 0 || f.next > level->children().size()) break;
    level = level->children()[f.next - 1];
  }
}

void HtmlConverter::enter(const HtmlElement* e) {
  if (e->isText()) {
    const HtmlElement* parent = e->parent();
    const HtmlStyle* s = parent != nullptr ? parent->style.get() : nullptr;
    if (s == nullptr || s->hidden) return;
    text(e->text, *s, s->preserveSpace);
    return;
  }
  const HtmlStyle* style = e->style.get();
  if (style == nullptr) return;
  const HtmlStyle& s = *style;
  const int16_t tag = e->tag();
  if ((tag == kHtmlTagInput || tag == kHtmlTagSelect || tag == kHtmlTagButton) && s.display != kCssDisplayNone) {
    formControl(e, s);
    return;
  }
  if ((tag == kHtmlTagIframe || tag == kHtmlTagFrameset || tag == kHtmlTagFrame) && s.display != kCssDisplayNone &&
      !s.hidden) {
    Frame f;
    f.element = e;
    if (beginFrame(e, &f)) m_stack.push_back(f);
    return;
  }
  if ((tag == kHtmlTagApplet || tag == kHtmlTagAudio || tag == kHtmlTagEmbed || tag == kHtmlTagObject ||
       tag == kHtmlTagVideo) &&
      s.display != kCssDisplayNone) {
    // An object of a picture shows it; any other stands for its content
    // (parameters and fallback text) as a plug-in.
    if (tag == kHtmlTagObject && IsPictureObject(e)) {
      picture(e, s, "data");
      return;
    }
    objectFrame(e, s);
    return;
  }
  // Scripts and image maps are kept whole, for an export to write back.
  if (tag == kHtmlTagScript || tag == kHtmlTagMap) {
    objectFrame(e, s);
    return;
  }
  if ((e->flags() & kHtmlTagHidden) != 0 || s.display == kCssDisplayNone) return;
  if (tag == kHtmlTagStyle) return;
  switch (tag) {
    case kHtmlTagBr:
      if (s.pageBreak) {
        // A break that asks for a page ends its line with the page: the
        // paragraph it stands in (or the one before it) ends the page.
        endParagraph();
        if (m_paragraphs > 0) m_pageBreak = true;
        return;
      }
      lineBreak(s);
      return;
    case kHtmlTagHr:
      horizontalRule(s);
      return;
    case kHtmlTagImg:
      picture(e, s);
      return;
    case kHtmlTagTextarea:
      formControl(e, s);
      return;
    case kHtmlTagOther:
      // The picture of a VML shape, or a VML picture of its own.
      if ((e->name == "v:imagedata" && e->parent() != nullptr && e->parent()->name == "v:shape") ||
          e->name == "v:image") {
        picture(e, s);
        return;
      }
      if (e->name == "v:textbox") {
        Frame t;
        t.element = e;
        if (beginVmlText(e, &t)) {
          m_stack.push_back(t);
          return;
        }
        break;
      }
      if (e->name == "v:stroke" || e->name == "v:fill" || e->name == "v:shadow") {
        vmlAppearance(e);
        return;
      }
      if (e->name == "v:group") {
        Frame g;
        g.element = e;
        if (beginVmlGroup(e, s, &g)) {
          m_stack.push_back(g);
          return;
        }
        break;
      }
      // VML shapes; their text boxes' text is walked after them. Shape
      // types only define.
      if (e->name.size() > 2 && e->name[0] == 'v' && e->name[1] == ':' && vmlShape(e, s) &&
          e->name == "v:shapetype") {
        return;
      }
      break;
    case kHtmlTagXmp:
    case kHtmlTagListing:
    case kHtmlTagPlaintext:
      // Raw content: the element's own text.
      if (s.display != kCssDisplayInline) endParagraph();
      text(e->text, s, true);
      if (s.display != kCssDisplayInline) endParagraph();
      return;
    default:
      break;
  }
  Frame f;
  f.element = e;
  // Tags the layout reads as structure only are kept as a start and an end
  // marker around their content, for an export to write back.
  if (tag == kHtmlTagForm || tag == kHtmlTagMarquee || tag == kHtmlTagMenu || tag == kHtmlTagSamp ||
      tag == kHtmlTagTbody || tag == kHtmlTagTfoot || tag == kHtmlTagThead || tag == kHtmlTagTt ||
      tag == kHtmlTagVar) {
    objectFrame(e, s, nullptr, kHtmlObjectContainerStart);
    f.keptTag = true;
  }
  if (tag == kHtmlTagDiv && beginLayer(e, &f)) {
    // A positioned layer: its content goes into a text box.
  } else if (tag == kHtmlTagTable && m_tables.size() < static_cast<size_t>(kMaxTableDepth)) {
    beginTable(e, &f);
  } else if (tag == kHtmlTagTr && !m_tables.empty() && m_tables.back()->open == nullptr) {
    beginRow(e, &f);
  } else if ((tag == kHtmlTagTd || tag == kHtmlTagTh) && !m_tables.empty() && m_tables.back()->open == nullptr) {
    beginCell(e, &f);
  } else if (s.display == kCssDisplayBlock || s.display == kCssDisplayListItem) {
    beginBlock(e, s, &f);
  } else {
    if (s.inlineBlock && s.width > 0 && (!m_inPara || m_cells.empty()) && m_boxStop == 0) f.boxWidth = s.width;
    if (tag == kHtmlTagA && e->attribute("href") == nullptr) addBookmark(e);
    f.link = tag == kHtmlTagA && e->attribute("href") != nullptr && !m_linkOpen;
    if (f.link) {
      const std::u16string* target = e->attribute("target");
      openLink(*e->attribute("href"), target != nullptr ? *target : std::u16string(u"_self"));
    }
  }
  m_stack.push_back(f);
}

void HtmlConverter::leave(const Frame& f) {
  if (f.element->style == nullptr) return;  // the document element
  if (f.page) leavePage(f);
  if (f.vmlGroup) {
    endVmlGroup(*f.element->style, f.element);
  } else if (f.vmlText) {
    endVmlText();
  } else if (f.layer) {
    endLayer();
  } else if (f.table) {
    endTable();
    if (f.cell) endCell();
  } else if (f.cell) {
    endCell();
  } else if (f.row) {
    // Nothing to close: the cells carry the row.
  } else if (f.block) {
    endBlock(f.element, *f.element->style, f);
  } else if (f.link) {
    closeLink();
  }
  if (f.keptTag) objectFrame(f.element, *f.element->style, nullptr, kHtmlObjectContainerEnd);
  if (f.boxWidth > 0 && m_inPara && !m_cells.empty() && m_boxStop == 0) {
    // The rest of the line starts where the box ends (or at the next stop
    // when its text is wider).
    KwpChar tab;
    tab.set(9, propsOf(*f.element->style, false), kKwpCharText, 0);
    m_cells.push_back(tab);
    m_lastSpace = true;
    m_boxStop = std::min(f.boxWidth, 31680);
  }
}

void HtmlConverter::beginBlock(const HtmlElement* e, const HtmlStyle& s, Frame* f) {
  const int16_t tag = e->tag();
  f->block = true;
  endParagraph();
  if (s.pageBreak) m_pageBreak = true;
  if (SpacesAsParagraph(e)) {
    // A paragraph element's margins, collapsed with the space before it;
    // in a table cell it takes none, and an empty one adds nothing.
    if (!m_cellFlow && !e->children().empty()) {
      m_pendingSpace = std::max(m_pendingSpace, s.marginTop);
      if (m_paragraphs == 0) m_firstSpace = std::max(m_firstSpace, std::max(0, s.marginTop) / 2);
    }
  } else {
    m_pendingSpace = std::max(m_pendingSpace, s.marginTop);
  }
  // Nested blocks add up their margins: held within 22 inches either way.
  Block b = m_blocks.back();
  // A block's margins indent its paragraphs, a margin below 0 counting 0.
  // Its paddings are room inside a border or background it draws, and a
  // list's indent for its labels; a plain block's do not indent (a column
  // layout's padding had squeezed the text into a strip of the page).
  const bool boxed = s.paragraphBox && (DrawsBorder(s) || s.background != kCssNoColour);
  const bool padded = boxed || tag == kHtmlTagUl || tag == kHtmlTagOl || tag == kHtmlTagDir ||
                      tag == kHtmlTagMenu || s.display == kCssDisplayListItem;
  b.left = ClampIndent(int64_t{b.left} + std::max(0, padded ? s.marginLeft : s.marginLeft - s.padding[0]));
  b.right = ClampIndent(int64_t{b.right} + std::max(0, padded ? s.marginRight : s.marginRight - s.padding[2]));
  m_blocks.push_back(b);
  if (boxed) {
    // The margins above stand outside the border and background, the
    // padding inside them.
    Box box;
    box.style = &s;
    box.left = ClampIndent(int64_t{b.left} - s.padding[0]);
    box.right = ClampIndent(int64_t{b.right} - s.padding[2]);
    box.outside = m_pendingSpace;
    box.inside = s.padding[1];
    m_boxes.push_back(box);
    m_pendingSpace = 0;
    f->box = true;
  }
  f->outerBlock = m_blockStyle;
  m_blockStyle = &s;
  f->list = tag == kHtmlTagUl || tag == kHtmlTagOl || tag == kHtmlTagDir || tag == kHtmlTagMenu;
  if (f->list) {
    List l;
    l.kind = s.listStyle;
    if (tag == kHtmlTagOl && !s.listStyleGiven) l.kind = kCssListDecimal;
    if (tag != kHtmlTagOl && !s.listStyleGiven) l.kind = kCssListDisc;
    if (tag == kHtmlTagOl) {
      const std::string start = e->attributeUtf8("start");
      if (!start.empty()) {
        int64_t v = 0;
        size_t i = start[0] == '-' ? 1 : 0;
        for (; i < start.size() && i < 10 && start[i] >= '0' && start[i] <= '9'; ++i) v = v * 10 + (start[i] - '0');
        l.next = static_cast<int32_t>(start[0] == '-' ? -v : v);
      }
    }
    m_lists.push_back(l);
  }
  // An item standing straight in a definition list takes no label.
  const bool definitionItem = tag == kHtmlTagLi && e->parent() != nullptr && e->parent()->tag() == kHtmlTagDl;
  if (s.display == kCssDisplayListItem && !definitionItem) {
    uint8_t kind = kCssListDisc;
    int32_t n = 1;
    if (!m_lists.empty()) {
      List& l = m_lists.back();
      kind = s.listStyleGiven ? s.listStyle : l.kind;
      // An item of the other family than its list's: a bullet list marks a
      // numbered item with a plain bullet, a numbered list numbers a bullet
      // item in digits.
      const bool bulletList = IsBulletKind(l.kind);
      if (s.listStyleGiven && bulletList && !IsBulletKind(kind) && kind != kCssListNone) kind = kPlainBullet;
      if (s.listStyleGiven && !bulletList && l.kind != kCssListNone && IsBulletKind(kind)) kind = kCssListDecimal;
      const std::string value = e->attributeUtf8("value");
      if (!value.empty() && value[0] >= '0' && value[0] <= '9') {
        int64_t v = 0;
        for (size_t i = 0; i < value.size() && i < 9 && value[i] >= '0' && value[i] <= '9'; ++i)
          v = v * 10 + (value[i] - '0');
        l.next = static_cast<int32_t>(v);
      }
      n = l.next;
      if (l.next < 0x7FFFFFFF) ++l.next;
    } else if (s.listStyleGiven) {
      kind = s.listStyle;
      // Outside any list a bullet type word numbers in digits too.
      if (tag == kHtmlTagLi && IsBulletKind(kind) && !e->attributeUtf8("type").empty()) kind = kCssListDecimal;
    } else if (tag == kHtmlTagLi) {
      // An item outside any list is numbered, as an ordered list's.
      kind = kCssListDecimal;
    }
    m_label = ListLabel(kind, n);
    m_labelStyle = &s;
    m_labelNumbering = m_label.empty() ? 0 : ListNumbering(m_doc, kind);
  }
  if (tag == kHtmlTagDd) m_ddTab = true;
}

void HtmlConverter::endBlock(const HtmlElement* e, const HtmlStyle& s, const Frame& f) {
  if (SpacesAsParagraph(e) && BlankParagraph(e)) {
    // A paragraph element holding only a blank is an empty paragraph.
    if (!m_inPara) beginParagraph(s);
    while (!m_cells.empty() && m_cells.back().getKind() == kKwpCharText &&
           (m_cells.back().code == u' ' || m_cells.back().code == 0xA0)) {
      m_cells.pop_back();
    }
  }
  endParagraph();
  m_label.clear();
  m_labelStyle = nullptr;
  m_labelNumbering = 0;
  if (f.box && !m_boxes.empty()) {
    // The box's last paragraph keeps the space inside its border; its
    // margin below goes outside.
    if (!m_boxes.back().fresh) {
      addSpaceAfterLast(ClampIndent(int64_t{m_pendingSpace} + s.padding[3]), true);
      m_pendingSpace = 0;
    } else {
      m_pendingSpace = std::max(m_pendingSpace, m_boxes.back().outside);  // an empty box takes no room
    }
    m_boxes.pop_back();
  }
  if (!SpacesAsParagraph(e) || (!m_cellFlow && !e->children().empty())) {
    m_pendingSpace = std::max(m_pendingSpace, s.marginBottom);
  }
  if (f.list && !m_lists.empty()) m_lists.pop_back();
  m_blockStyle = f.outerBlock;
  if (m_blocks.size() > 1) m_blocks.pop_back();
}

void HtmlConverter::text(const std::u16string& t, const HtmlStyle& s, bool pre) {
  size_t i = 0;
  if (pre && !t.empty() && t[0] == u'\n' && !m_inPara) i = 1;  // the break after <pre>
  bool tabs = false;  // the character before was a tab counted as spaces
  for (; i < t.size() && !m_failed; ++i) {
    const char16_t c = t[i];
    if (IsInvisibleFormat(c)) {
      // No cell, but a line of its own as a browser gives it.
      if (!m_inPara) beginParagraph(s);
      continue;
    }
    if (pre) {
      if (c == u'\r') continue;
      if (c == u'\n') {
        lineBreak(s);
        continue;
      }
      if (c == u'\t' || c >= 32) {
        appendCell(c, s);
        m_lastSpace = false;
      }
      continue;
    }
    if (c == u'\t' && m_inPara && i > 0 && (!IsSpace(t[i - 1]) || tabs)) {
      // A tab within a line of text is three spaces, each of a run of them;
      // one that indents a line, or follows other white space, is white
      // space as any.
      for (int k = 0; k < 3; ++k) appendCell(u' ', s);
      m_lastSpace = true;
      tabs = true;
      continue;
    }
    tabs = false;
    if (IsSpace(c)) {
      if (!m_inPara || m_lastSpace) continue;
      appendCell(u' ', s);
      m_lastSpace = true;
      continue;
    }
    if (c < 32) continue;
    appendCell(c, s);
    m_lastSpace = false;
  }
}

void HtmlConverter::beginParagraph(const HtmlStyle& s) {
  m_inPara = true;
  m_lastSpace = true;
  m_cells.clear();
  // A floating table before it is anchored at its start, in the body's flow.
  if (!m_floatAnchors.empty() && inBodyFlow() && m_tables.empty() && m_vmlTexts.empty() &&
      m_layers.empty()) {
    m_cells.swap(m_floatAnchors);
  }
  // Kept tags met since the last paragraph stand at this one's start.
  m_cells.insert(m_cells.end(), m_keptMarkers.begin(), m_keptMarkers.end());
  m_keptMarkers.clear();
  m_paraStyle = m_blockStyle != nullptr ? m_blockStyle : &s;
  m_hang = 0;
  m_paraNumbering = 0;
  if (!m_label.empty() && m_labelStyle != nullptr) {
    // The label and its tab are the paragraph's list label (marked so),
    // its list definition the paragraph's numbering.
    const uint8_t flags = m_labelNumbering != 0 ? 8 : 0;
    const uint16_t props = propsOf(*m_labelStyle, false);
    for (char16_t u : m_label) {
      KwpChar c;
      c.set(u, props, kKwpCharText, flags);
      m_cells.push_back(c);
    }
    KwpChar tab;
    tab.set(9, props, kKwpCharText, flags);
    m_cells.push_back(tab);
    m_hang = 400;
    m_paraNumbering = m_labelNumbering;
    m_labelNumbering = 0;
    m_label.clear();
  } else if (m_ddTab) {
    // A definition starts at a tab.
    KwpChar tab;
    tab.set(9, propsOf(s, false), kKwpCharText, 0);
    m_cells.push_back(tab);
  }
  m_ddTab = false;
}

void HtmlConverter::appendCell(uint16_t code, const HtmlStyle& s) {
  if (!m_inPara) beginParagraph(s);
  if (m_cellCount + static_cast<int64_t>(m_cells.size()) >= kMaxDocumentCells) {
    KrSetErrorCode(-1);
    m_failed = true;
    return;
  }
  KwpChar c;
  const uint16_t props = propsOf(s, IsRightToLeft(static_cast<char16_t>(code)));
  if (m_linkOpen) {
    c.set(code, props, kKwpCharField, 196);
    if (m_linkText.size() < 1024) m_linkText.push_back(static_cast<char16_t>(code));
  } else {
    c.set(code, props, kKwpCharText, 0);
  }
  m_cells.push_back(c);
}

void HtmlConverter::lineBreak(const HtmlStyle& s) {
  if (!m_inPara) beginParagraph(s);
  KwpChar c;
  c.set(11, propsOf(s, false), kKwpCharText, 0);
  m_cells.push_back(c);
  m_lastSpace = true;
}

void HtmlConverter::horizontalRule(const HtmlStyle& s) {
  endParagraph();
  // A rule right after a break (another rule's) stands at the top of the
  // next page and breaks no page again.
  const bool breaks = m_paragraphs > 0 && !m_pageBreak;
  // The rule is an empty paragraph of a line two pixels high (its mark set
  // that small, so that no text box of the line reaches into the line
  // above) whose bottom border is drawn across the block, half an em of
  // room on either side.
  HtmlStyle rule = s;
  rule.lineExact = 0;
  rule.lineHeight = 100;
  rule.fontSize = 30;
  rule.rtl = false;
  for (HtmlCssBorder& b : rule.borders) b = HtmlCssBorder();
  HtmlCssBorder& bottom = rule.borders[3];
  bottom.set = true;
  bottom.none = false;
  bottom.styled = true;
  bottom.colour = 0x808080;
  bottom.width = 15;
  bottom.parts = HtmlCssBorder::kAllParts;
  const int32_t room = std::max(15, s.fontSize / 2);
  m_pendingSpace = std::max(m_pendingSpace, room);
  Box box;
  box.style = &rule;
  box.left = m_blocks.back().left;
  box.right = m_blocks.back().right;
  box.outside = m_pendingSpace;
  m_pendingSpace = 0;
  m_boxes.push_back(box);
  const HtmlStyle* outer = m_blockStyle;
  m_blockStyle = &rule;
  const std::u16string label = m_label;
  m_label.clear();
  beginParagraph(rule);
  endParagraph();
  m_label = label;
  m_blockStyle = outer;
  m_boxes.pop_back();
  m_pendingSpace = room;
  // The page ends after the rule (a rule that opens the page breaks none);
  // the break stands on the rule's paragraph, so nothing after it makes a
  // page of its own.
  if (breaks) m_pageBreak = true;
}

void HtmlConverter::addBookmark(const HtmlElement* e) {
  const std::u16string* name = e->attribute("name");
  if (name == nullptr || name->empty() || *name == u"_top") return;
  const int32_t position = static_cast<int32_t>(m_cells.size());
  const int32_t id = m_doc->m_linkStore.m_hyperlinks.add(reinterpret_cast<const uint16_t*>(name->data()),
                                                static_cast<int32_t>(std::min<size_t>(name->size(), 255)),
                                                position, position);
  if (!m_doc->m_linkStore.m_hyperlinks.place(id)) return;
  // A named anchor is a point: its start and end marks side by side.
  if (!m_inPara) return;
  const uint16_t props = m_cells.empty() ? 0 : m_cells.back().propIndex;
  KwpChar start, end;
  start.set(static_cast<uint16_t>(id), props, kKwpCharHyperlink, 193);
  end.set(static_cast<uint16_t>(id), props, kKwpCharHyperlink, 194);
  m_cells.push_back(start);
  m_cells.push_back(end);
}

void HtmlConverter::openLink(const std::u16string& target, const std::u16string& frame) {
  m_linkOpen = true;
  m_linkTarget = target;
  m_linkFrame = frame.substr(0, 256);
  m_linkText.clear();
}

int32_t HtmlConverter::LinkKind(std::u16string* target) {
  auto lower = [](const std::u16string& t, size_t n) {
    std::string s;
    for (size_t i = 0; i < n && i < t.size(); ++i) s.push_back(t[i] < 0x80 ? HtmlLowerAscii(static_cast<char>(t[i])) : '?');
    return s;
  };
  const size_t scheme = target->find(u"://");
  if (scheme != std::u16string::npos) {
    static const char* const kSchemes[] = {"file", "ftp",  "gopher", "http", "https", "news",
                                           "nntp", "tel", "telnet", "wais", "mms"};
    const std::string name = lower(*target, scheme);
    for (const char* k : kSchemes) {
      if (name == k) return KwpField::kWebAddress;
    }
  }
  if (lower(*target, 7) == "mailto:") return KwpField::kMailAddress;
  if (lower(*target, target->size()) == "#_top") return 0;
  if (!target->empty() && (*target)[0] == u'#') {
    target->erase(0, 1);
    return 1;
  }
  return KwpField::kWebAddress;
}

void HtmlConverter::linkPicture(KwpFrame* frame) {
  if (!m_linkOpen || frame == nullptr || frame->m_nId <= 0) return;
  std::u16string target = m_linkTarget.substr(0, 2048);
  const int32_t kind = LinkKind(&target);
  // A relative address names a file beside the page.
  if (kind == KwpField::kWebAddress && target.find(u"://") == std::u16string::npos &&
      target.compare(0, 11, u"javascript:") != 0) {
    const std::string local = HtmlResolveLocal(m_folder, HtmlToUtf8(target));
    if (!local.empty()) {
      std::u16string units;
      HtmlUtf8Decode(reinterpret_cast<const uint8_t*>(local.data()), static_cast<int32_t>(local.size()), &units);
      target = units;
    }
  }
  KwpField* field = nullptr;
  try {
    field = new KwpField();
  } catch (const std::bad_alloc&) {
    return;
  }
  field->linkKind = kind;
  field->linkWord = frame->m_nId;
  field->target = KrString(reinterpret_cast<const KrChar*>(target.data()), static_cast<uint32_t>(target.size()));
  field->extraText = KrString(reinterpret_cast<const KrChar*>(m_linkFrame.data()),
                              static_cast<uint32_t>(m_linkFrame.size()));
  field->fieldName = KrString("HyperLink");
  bool stored = false;
  m_doc->m_fields.add(field, &stored);
  if (!stored) {
    delete field;
    return;
  }
  frame->m_nFlags3 = static_cast<uint8_t>(frame->m_nFlags3 | 0x01);
}

void HtmlConverter::closeLink() {
  if (!m_linkOpen) return;
  m_linkOpen = false;
  if (!m_inPara || m_linkText.empty()) return;
  KwpField* field = nullptr;
  try {
    field = new KwpField();
  } catch (const std::bad_alloc&) {
    return;
  }
  std::u16string target = m_linkTarget.substr(0, 2048);
  field->linkKind = LinkKind(&target);
  field->displayText = KrString(reinterpret_cast<const KrChar*>(m_linkText.data()),
                                static_cast<uint32_t>(m_linkText.size()));
  field->target = KrString(reinterpret_cast<const KrChar*>(target.data()), static_cast<uint32_t>(target.size()));
  field->extraText = KrString(reinterpret_cast<const KrChar*>(m_linkFrame.data()),
                              static_cast<uint32_t>(m_linkFrame.size()));
  field->fieldName = KrString("HyperLink");
  bool stored = false;
  const int32_t id = m_doc->m_fields.add(field, &stored);
  if (!stored) {
    delete field;
    return;
  }
  if (id > 0 && id <= 0xFFFF) {
    KwpChar c;
    c.set(static_cast<uint16_t>(id), m_cells.empty() ? 0 : m_cells.back().propIndex, kKwpCharField, 194);
    m_cells.push_back(c);
  }
}

void HtmlConverter::endParagraph() {
  if (!m_inPara || m_failed) return;
  if (m_linkOpen) {
    // A link never spans paragraphs: the rest of its text starts a new one.
    const std::u16string target = m_linkTarget;
    closeLink();
    m_linkOpen = true;
    m_linkTarget = target;
    m_linkText.clear();
  }
  while (!m_cells.empty() && m_cells.back().code == u' ' && m_cells.back().getKind() == kKwpCharText) {
    m_cells.pop_back();
  }
  const HtmlStyle& s = *m_paraStyle;
  KwpParaProps pp;
  pp.reset();
  const Block& b = m_blocks.back();
  int32_t first = ClampIndent(m_hang != 0 ? -int64_t{m_hang} : s.textIndent);
  int32_t left = b.left;
  if (first < 0 && left + first < 0) left = -first;  // a hanging label stays on the page
  pp.firstIndent = first;
  pp.leftIndent = left + (first < 0 ? first : 0);
  pp.rightIndent = b.right;
  if (m_boxStop > 0 && !s.rtl) {
    pp.tabPos[0] = pp.leftIndent + std::max(0, pp.firstIndent) + m_boxStop;
    if (pp.tabPos[0] <= 0) pp.tabPos[0] = 0;
    m_boxStop = 0;
  }
  m_boxStop = 0;
  if (s.rtl) std::swap(pp.leftIndent, pp.rightIndent);
  int32_t align = s.textAlign == kCssAlignRight ? 1 : s.textAlign == kCssAlignCenter ? 2
                  : s.textAlign == kCssAlignJustify ? 3 : 0;
  if (s.rtl) {
    pp.paraFlags |= 0x01;
    // Alignments are stored as they stand on the page, as Word's right-to-
    // left paragraphs keep theirs (CSS left and right are the page's too);
    // without one of its own the paragraph starts at its right (it was
    // stored as the left).
    if (!s.alignGiven) align = 1;
  }
  pp.align = static_cast<uint8_t>((pp.align & 0xF0) | align);
  int32_t before = m_paragraphs == 0 ? m_firstSpace : m_pendingSpace;
  m_firstSpace = 0;
  if (!m_boxes.empty() && m_boxes.back().fresh) {
    // The space inside the borders (their paddings) is the paragraph's own;
    // the space above the outermost new border ends the paragraph before,
    // where one can take it (a border is drawn round a paragraph's space
    // before).
    int64_t inside = m_pendingSpace;
    int32_t outside = -1;
    for (Box& b : m_boxes) {
      if (!b.fresh) continue;
      if (outside < 0) {
        outside = b.outside;
      } else {
        inside += b.outside;
      }
      inside += b.inside;
      b.fresh = false;
    }
    if (m_paragraphs > 0 && outside > 0 && !addSpaceAfterLast(outside, false)) inside += outside;
    before = ClampIndent(inside);
  }
  pp.spaceBefore = before;
  pp.spaceAfter = 0;
  pp.paraAttr = static_cast<int16_t>(s.wordSpacing);
  if (s.lineExact > 0) {
    pp.lineRule = 2;
    pp.lineValue = s.lineExact;
  } else {
    pp.lineRule = 1;
    pp.lineValue = s.lineHeight > 0 ? s.lineHeight : 120.0;
  }
  m_pendingSpace = 0;
  // The innermost bordered block gives the border, the innermost one with a
  // background the shading; both stand at the block's edges, its paddings
  // away from the text.
  const Box* edges = nullptr;
  bool bordered = false, shaded = false;
  for (auto it = m_boxes.rbegin(); it != m_boxes.rend() && !(bordered && shaded); ++it) {
    if (!bordered && DrawsBorder(*it->style)) {
      ParagraphBorders(*it->style, &pp);
      bordered = true;
      edges = &*it;
    }
    if (!shaded && it->style->background != kCssNoColour) {
      pp.shadeColour = it->style->background;
      shaded = true;
      if (edges == nullptr) edges = &*it;
    }
  }
  if (edges != nullptr) {
    const int32_t edgeLeft = s.rtl ? edges->right : edges->left;
    const int32_t edgeRight = s.rtl ? edges->left : edges->right;
    pp.borderWords[0] = std::max(0, pp.leftIndent - edgeLeft);
    pp.borderWords[2] = std::max(0, pp.rightIndent - edgeRight);
  }
  const int32_t index = m_doc->m_paraProps.findOrAdd(pp);
  // A page break before this paragraph ends the one before it with a break.
  if (m_sink != nullptr) m_pageBreak = false;
  if (m_pageBreak) {
    m_pageBreak = false;
    KwpLine* last = m_doc->getLastBodyLine();
    KwpChar* c = last != nullptr ? last->getLast() : nullptr;
    if (c != nullptr && c->code == 10 && c->getKind() == kKwpCharText && c->getFlags() == 0) c->setFlags(1);
  }
  KwpChar mark;
  mark.set(10, propsOf(s, false), kKwpCharText, 0);
  m_cells.push_back(mark);
  const size_t n = m_cells.size();
  m_lastParagraph.clear();
  for (size_t begin = 0; begin < n && !m_failed; begin += kPieceCells) {
    const size_t end = std::min(n, begin + kPieceCells);
    int32_t pos = begin == 0 ? 1 : 0;
    if (end == n) pos |= 2;
    KwpLine* line = appendLine(begin, end, pos);
    if (line == nullptr) break;
    line->m_nParaIndex = index >= 0 ? index : 0;
    line->m_nNumberingId = m_paraNumbering;
    m_lastParagraph.push_back(line);
  }
  m_cellCount += static_cast<int64_t>(n);
  m_cells.clear();
  m_paraNumbering = 0;
  m_inPara = false;
  m_lastSpace = true;
  ++m_paragraphs;
}

bool HtmlConverter::addSpaceAfterLast(int32_t space, bool bordered) {
  if (m_lastParagraph.empty() || space <= 0) return false;
  KwpLine* tail = m_sink != nullptr ? (m_sink->empty() ? nullptr : m_sink->back()) : m_doc->getLastBodyLine();
  if (tail != m_lastParagraph.back()) return false;
  KwpParaProps pp = m_doc->m_paraProps.getAt(tail->m_nParaIndex);
  // Space after a bordered paragraph is drawn inside its border.
  if (!bordered && ((pp.borderSides & 0xFF) != 0 || pp.shadeColour != 0xFFFFFFFFu)) return false;
  pp.spaceAfter = ClampIndent(int64_t{pp.spaceAfter} + space);
  const int32_t index = m_doc->m_paraProps.findOrAdd(pp);
  if (index < 0) return false;
  for (KwpLine* line : m_lastParagraph) line->m_nParaIndex = index;
  return true;
}

KwpLine* HtmlConverter::appendLine(size_t begin, size_t end, int32_t paraPos) {
  const int32_t n = static_cast<int32_t>(end - begin);
  KwpLinkedText* target = m_sink != nullptr ? nullptr : InsertionText(m_doc);
  if (!HeapHasRoom() || (target == nullptr && m_sink == nullptr)) {
    KrSetErrorCode(HeapHasRoom() ? -4 : -1);
    m_failed = true;
    return nullptr;
  }
  KwpItemList* cells = new KwpItemList(n);
  if (n > 0 && static_cast<int32_t>(cells->count()) != n) {
    delete cells;
    KrSetErrorCode(-1);
    m_failed = true;
    return nullptr;
  }
  for (int32_t i = 0; i < n; ++i) *cells->cellAt(i) = m_cells[begin + static_cast<size_t>(i)];
  KwpLine* line = new KwpLine();
  line->setCells(cells);
  line->m_nParaIndex = 0;
  // Pending at position 0: layout places it.
  line->m_nTop = 0;
  line->setFlag(kKwpLineParaPos, paraPos);
  line->setFlag(kKwpLineNeedsLayout, 1);
  for (int32_t i = 0; i < n; ++i) {
    if (cells->cellAt(i)->getKind() == kKwpCharObject) line->setFlag(kKwpLineHasObjects, 1);
  }
  placeLine(line);
  return line;
}

void HtmlConverter::placeLine(KwpLine* line) {
  if (m_sink != nullptr) {
    m_sink->push_back(line);
    return;
  }
  KwpLinkedText* target = InsertionText(m_doc);
  if (target == nullptr) {
    delete line;
    KrSetErrorCode(-4);
    m_failed = true;
    return;
  }
  target->append(line);
}

void HtmlConverter::finish() {
  // Text boxes, groups, tables and layers the page left open end with it.
  while (!m_vmlTexts.empty() && !m_failed) endVmlText();
  if (!m_vmlGroups.empty() && !m_failed) {
    HtmlStyle plain;
    while (!m_vmlGroups.empty()) endVmlGroup(plain);
    m_lastStyle = nullptr;
  }
  while (!m_layers.empty() && !m_failed) endLayer();
  while (!m_tables.empty() && !m_failed) {
    if (m_tables.back()->open != nullptr) endCell();
    endTable();
  }
  endParagraph();
  if (!m_failed) flushFloatAnchors();
  if (!m_keptMarkers.empty() && !m_failed) {
    // Kept tags after the last paragraph: a paragraph of their own ends
    // the page.
    HtmlStyle plain;
    beginParagraph(plain);
    endParagraph();
  }
  if (m_linkOpen) m_linkOpen = false;
  if (m_doc->getLastBodyLine() == nullptr && !m_failed) {
    HtmlStyle plain;
    m_paraStyle = &plain;
    m_inPara = true;
    m_cells.clear();
    endParagraph();
    m_lastStyle = nullptr;
  }
}
