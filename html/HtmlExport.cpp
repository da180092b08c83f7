#include "html/HtmlExport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <set>

#include "common/context/KrEngineContext.h"
#include "common/context/KrFile.h"
#include "common/arrays/KrTypedArray.h"
#include "common/context/KrHeap.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrPresetGeometry.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeFormat.h"
#include "graphics/shape/KrShapeGeometryData.h"
#include "html/HtmlCascade.h"
#include "html/HtmlClipImage.h"
#include "html/HtmlDocumentElement.h"
#include "html/HtmlElement.h"
#include "html/HtmlEntities.h"
#include "html/HtmlObject.h"
#include "html/HtmlOutputStream.h"
#include "html/HtmlTagAttributes.h"
#include "html/HtmlText.h"
#include "image/KrDib.h"
#include "image/PictureCache.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/text/KwpField.h"
#include "kwp/model/text/KwpFieldList.h"
#include "kwp/base/KwpFontRecord.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/base/KwpHtmlControl.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/tables/KwpTable.h"
#include "storage/KrContainerTimeCheck.h"

namespace {

// Tables nest this deep at most in the output; deeper ones give their text.
constexpr int32_t kMaxNesting = 32;
// Drawings past this many per export get no fallback picture.
constexpr int32_t kMaxFallbackPictures = 256;

void Ascii(std::u16string* out, const char* s) {
  for (; *s != 0; ++s) out->push_back(static_cast<unsigned char>(*s));
}

void Number(std::u16string* out, int64_t v) { Ascii(out, std::to_string(v).c_str()); }

// Points with up to two decimals ("10.5pt").
void Points(std::u16string* out, int32_t twips) {
  const int64_t hundredths = static_cast<int64_t>(twips) * 5;  // twips / 20 * 100
  Number(out, hundredths / 100);
  const int64_t rest = (hundredths < 0 ? -hundredths : hundredths) % 100;
  if (rest != 0) {
    char buf[8];
    std::snprintf(buf, sizeof buf, ".%02d", static_cast<int>(rest));
    if (buf[2] == '0') buf[2] = 0;
    Ascii(out, buf);
  }
  Ascii(out, "pt");
}

void Colour(std::u16string* out, uint32_t bgr) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
  Ascii(out, buf);
}

void Escaped(std::u16string* out, uint16_t c) {
  switch (c) {
    case u'&': Ascii(out, "&amp;"); break;
    case u'<': Ascii(out, "&lt;"); break;
    case u'>': Ascii(out, "&gt;"); break;
    case u'"': Ascii(out, "&quot;"); break;
    case 0xA0: Ascii(out, "&nbsp;"); break;
    default:
      if (const char* name = c >= 0x80 ? HtmlEntityName(c) : nullptr) {
        // A character with an entity name goes by its name.
        Ascii(out, "&");
        Ascii(out, name);
        Ascii(out, ";");
      } else if (c >= 0x80 && c <= 0xFF) {
        // Codes of no character of their own go as references.
        char buf[8];
        std::snprintf(buf, sizeof buf, "&#%u;", static_cast<unsigned>(c));
        Ascii(out, buf);
      } else {
        out->push_back(static_cast<char16_t>(c));
      }
      break;
  }
}

// Attribute text built with the helpers above (ASCII) for the tag emitters.
std::string Narrow(const std::u16string& s) {
  std::string out;
  out.reserve(s.size());
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

const char* PictureType(const std::string& bytes, const char** extension) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  if (n >= 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') return *extension = "png", "image/png";
  if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return *extension = "jpg", "image/jpeg";
  if (n >= 6 && std::memcmp(b, "GIF8", 4) == 0) return *extension = "gif", "image/gif";
  if (n >= 2 && b[0] == 'B' && b[1] == 'M') return *extension = "bmp", "image/bmp";
  *extension = "bin";
  return "application/octet-stream";
}

// The folder of a clipboard page being written, where its rendered
// pictures go beside it; empty otherwise.
std::string g_pictureFolder;

class Writer {
 public:
  Writer(KwpDoc* doc, std::vector<HtmlExportPart>* parts) : m_doc(doc), m_parts(parts), m_root(doc) {
    m_root.setPictureBaseName("image");
  }

  // The written document's root.
  HtmlDocumentElement& root() { return m_root; }
  // Whether a link written goes to the top of the document.
  bool linksToTop() const {
    for (int32_t i = 0; i <= m_root.links.lastIndex(); ++i) {
      const std::u16string* href = m_root.links.getAt(i)->attribute("href");
      if (href != nullptr && *href == u"#_top") return true;
    }
    return false;
  }
  // Everything goes into the stream; the writers below append to its text.
  HtmlOutputStream stream;
  std::u16string& out = stream.units();
  int32_t blocks = 0;

  // Writes the lines from `first` on, each next one given by `next`.
  template <typename Next>
  void flow(KwpLine* first, Next next) {
    for (KwpLine* l = first; l != nullptr; l = next(l)) {
      // A long document gives the engine's other threads their turn; a stop
      // asked meanwhile unwinds to the caller before anything is written.
      if ((++m_linesWritten & 63) == 0) KrContainerTimeCheck();
      const int32_t n = l->getCount();
      for (int32_t i = 0; i < n; ++i) cell(l, *l->getAt(i));
    }
    closeParagraph(false);
  }

 private:
  void openParagraph(const KwpLine* line) {
    if (m_open) return;
    m_afterTable = false;
    m_open = true;
    m_empty = true;
    m_lastSpace = false;
    m_paraIndex = line != nullptr ? line->m_nParaIndex : 0;
    KwpParaProps plain;
    plain.reset();
    const KwpParaProps& pp = line != nullptr ? m_doc->m_paraProps.getAt(line->m_nParaIndex) : plain;
    std::u16string style;
    Ascii(&style, "style=\"margin:0");
    // The model's start is the first line's when it hangs; the margin is
    // where the other lines start.
    const bool rtl = (pp.paraFlags & 0x01) != 0;
    const int32_t hang = pp.firstIndent < 0 ? pp.firstIndent : 0;
    const int32_t left = pp.leftIndent - (rtl ? 0 : hang);
    const int32_t right = pp.rightIndent - (rtl ? hang : 0);
    if (left != 0) Ascii(&style, ";margin-left:"), Points(&style, left);
    if (right != 0) Ascii(&style, ";margin-right:"), Points(&style, right);
    if (pp.firstIndent != 0) Ascii(&style, ";text-indent:"), Points(&style, pp.firstIndent);
    if (pp.spaceBefore > 0) Ascii(&style, ";margin-top:"), Points(&style, pp.spaceBefore);
    if (pp.spaceAfter > 0) Ascii(&style, ";margin-bottom:"), Points(&style, pp.spaceAfter);
    static const char* const kAlign[4] = {nullptr, "right", "center", "justify"};
    const int32_t a = pp.align & 0x0F;
    if (a > 0 && a < 4) Ascii(&style, ";text-align:"), Ascii(&style, kAlign[a]);
    // A page break after the paragraph before, or a section that starts on
    // a new page: the paragraph starts the next page.
    const KwpSection* section = line != nullptr ? line->getSection() : nullptr;
    const bool newSection = section != nullptr && section->continued == 0 && m_paragraphs > 0;
    borders(line, pp, &style);
    // A paragraph's shading, black among them.
    if (pp.shadeColour != 0xFFFFFFFFu)
      Ascii(&style, ";background:"), Colour(&style, pp.shadeColour & 0xFFFFFF);
    if (m_breakNext || newSection) Ascii(&style, ";page-break-before:always");
    m_breakNext = false;
    ++m_paragraphs;
    Ascii(&style, "\"");
    // The paragraph's runs stay on its line.
    stream.paragraphOpen = false;
    HtmlEmitStartTag(&stream, kHtmlTagP, Narrow(style));
  }

  // What was written since `mark` (a tag's attribute text, built with the
  // helpers above) becomes a start tag of `name` through the emitters.
  void startTag(size_t mark, const char* name) {
    const std::string attributes = HtmlToUtf8(out.substr(mark));
    out.resize(mark);
    HtmlEmitStartTag(&stream, name, attributes);
  }
  void endTag(const char* name) { HtmlEmitEndTag(&stream, name); }

  // Two records that differ only in the kind of their cells (a list
  // label's and its text's) write one span.
  bool sameLook(uint16_t a, uint16_t b) const {
    KwpCharProps x = KwpChar::recordIn(&m_doc->m_charProps, a);
    KwpCharProps y = KwpChar::recordIn(&m_doc->m_charProps, b);
    x.kind = y.kind = 0;
    x.kindFlags = y.kindFlags = 0;
    return x.equals(y);
  }

  void closeSpan() {
    if (!m_spanOpen) return;
    HtmlEmitEndTag(&stream, kHtmlTagSpan);
    m_spanOpen = false;
  }

  // Link text is written apart until its end names the target.
  void beginLink() {
    closeSpan();
    m_inLink = true;
    m_before.swap(out);
    out.clear();
  }
  void endLink(uint16_t fieldId) {
    if (!m_inLink) return;
    closeSpan();
    m_inLink = false;
    std::u16string text;
    text.swap(out);
    out.swap(m_before);
    m_before.clear();
    const KwpFieldBase* base = m_doc->m_fields.findById(fieldId);
    const HtmlAnchorElement* link = linkRecord(dynamic_cast<const KwpField*>(base));
    if (link != nullptr) HtmlEmitStartTag(&stream, kHtmlTagA, link->attributeText());
    out += text;
    if (link != nullptr) HtmlEmitEndTag(&stream, kHtmlTagA);
  }

  // The record of a link field, added to the document's links, or null
  // when it leads nowhere. The a tag is written from it: the address by the
  // link's kind (the top of the document, a bookmark of it, a web or a mail
  // address) and the frame it opens in.
  const HtmlAnchorElement* linkRecord(const KwpField* field) {
    if (field == nullptr) return nullptr;
    auto units = [](const KrString& s) {
      std::u16string text;
      const KrChar* u = s.unicode();
      for (int32_t i = 0; u != nullptr && i < s.length() && i < 2048; ++i) {
        if (u[i].ucs != 0) text.push_back(static_cast<char16_t>(u[i].ucs));
      }
      return text;
    };
    auto startsWith = [](const std::u16string& t, const char* prefix) {
      size_t i = 0;
      for (; prefix[i] != 0; ++i) {
        if (i >= t.size() || HtmlLowerAscii16(t[i]) != static_cast<char16_t>(prefix[i])) return false;
      }
      return true;
    };
    std::u16string href = units(field->target);
    switch (field->linkKind) {
      case 0:
        href = u"#_top";
        break;
      case 1:
        href.insert(0, u"#");
        break;
      case KwpField::kWebAddress:
        if (startsWith(href, "www.")) href.insert(0, u"http://");
        break;
      case KwpField::kMailAddress:
        if (!href.empty() && !startsWith(href, "mailto:")) href.insert(0, u"mailto:");
        break;
      default:
        break;
    }
    if (href.empty() || href == u"#") return nullptr;
    auto* record = new HtmlAnchorElement();
    record->attributes.emplace_back("href", href);
    const std::u16string frame = units(field->extraText);
    if (!frame.empty()) record->attributes.emplace_back("target", frame);
    m_root.links.setCurrent(m_root.links.add(record));
    return m_root.links.current();
  }

  void closeParagraph(bool always) {
    if (!m_open) return;
    if (m_inLink) endLink(0);
    closeSpan();
    // An empty paragraph keeps its line.
    if (m_empty && always) Ascii(&out, "&nbsp;");
    HtmlEmitEndTag(&stream, kHtmlTagP);
    m_open = false;
    ++blocks;
  }

  void span(uint16_t props) {
    if (m_spanOpen && (props == m_spanProps || sameLook(props, m_spanProps))) return;
    closeSpan();
    const KwpCharProps& cp = KwpChar::recordIn(&m_doc->m_charProps, props);
    const size_t mark = out.size();
    Ascii(&out, "style=\"");
    const KwpFontRecord* font = m_doc->m_fonts.getAt(cp.latinFont);
    if (font != nullptr && font->faceName[0] != 0) {
      Ascii(&out, "font-family:'");
      for (int i = 0; i < 32 && font->faceName[i] != 0; ++i) {
        const uint16_t c = font->faceName[i];
        if (c != '\'' && c != '"' && c != '<' && c != '>' && c != '&' && c >= 32) out.push_back(static_cast<char16_t>(c));
      }
      Ascii(&out, "';");
    }
    if (cp.size > 0) Ascii(&out, "font-size:"), Points(&out, cp.size), Ascii(&out, ";");
    if ((cp.style & kKwpStyleBold) != 0) Ascii(&out, "font-weight:bold;");
    if ((cp.style & kKwpStyleItalic) != 0) Ascii(&out, "font-style:italic;");
    if ((cp.style & kKwpStyleUnderline) != 0) Ascii(&out, "text-decoration:underline;");
    if ((cp.style & kKwpStyleStrike) != 0) Ascii(&out, "text-decoration:line-through;");
    if ((cp.style & kKwpStyleSuperscript) != 0) Ascii(&out, "vertical-align:super;");
    if ((cp.style & kKwpStyleSubscript) != 0) Ascii(&out, "vertical-align:sub;");
    if ((cp.extFlags & kKwpExtAllCaps) != 0) Ascii(&out, "text-transform:uppercase;");
    if ((cp.extFlags & kKwpExtSmallCaps) != 0) Ascii(&out, "font-variant:small-caps;");
    if (cp.textColour != 0 && cp.textColour != 0xFFFFFFFFu) Ascii(&out, "color:"), Colour(&out, cp.textColour), Ascii(&out, ";");
    Ascii(&out, "\"");
    startTag(mark, "span");
    m_spanOpen = true;
    m_spanProps = props;
  }

  // The paragraph's lines as CSS borders. Paragraphs boxed on all four
  // sides one after another make one box: the upper one gives up its
  // bottom line, the lower one its top line.
  void borders(const KwpLine* line, const KwpParaProps& pp, std::u16string* style) {
    const uint32_t sides = pp.borderSides & 15;
    const bool boxedBefore = m_prevBoxed;
    m_prevBoxed = sides == 15;
    if (sides == 0) return;
    bool top = (sides & 1) != 0, bottom = (sides & 2) != 0;
    const bool left = (sides & 4) != 0, right = (sides & 8) != 0;
    if (sides == 15) {
      if (boxedBefore) top = false;
      // The next paragraph: after this one's last line.
      const KwpLine* l = line;
      for (int32_t guard = 0; l != nullptr && guard < 100000; ++guard) {
        const KwpChar* last = l->getCount() > 0 ? l->getAt(l->getCount() - 1) : nullptr;
        if (last != nullptr && last->code == 10) break;
        l = l->nextInFlow();
      }
      const KwpLine* next = l != nullptr ? l->nextInFlow() : nullptr;
      if (next != nullptr && (m_doc->m_paraProps.getAt(next->m_nParaIndex).borderSides & 15) == 15)
        bottom = false;
    }
    auto side = [&](const char* name) {
      Ascii(style, name);
      Ascii(style, pp.borderLine1 == 2   ? "double "
                   : pp.borderLine2 == 2 ? "dotted "
                   : pp.borderLine2 >= 3 ? "dashed "
                                         : "solid ");
      Points(style, std::max(1, pp.borderWidth));
      Ascii(style, " ");
      Colour(style, static_cast<uint32_t>(pp.borderAttrB) & 0xFFFFFF);
    };
    if (top) side(";border-top:");
    if (bottom) side(";border-bottom:");
    if (left) side(";border-left:");
    if (right) side(";border-right:");
  }

  void cell(const KwpLine* line, const KwpChar& c) {
    const uint8_t kind = c.getKind();
    if (kind == kKwpCharObject) {
      object(line, c);
      return;
    }
    if (kind == kKwpCharField && c.getFlags() == 194) {
      endLink(c.code);
      return;
    }
    const bool link = kind == kKwpCharField && c.getFlags() == 196;
    const bool text = kind == kKwpCharText || link;
    if (!text) return;
    if (link && !m_inLink && c.code != 10) {
      openParagraph(line);
      beginLink();
    }
    if (c.code == 10) {
      // The mark of a table's own line.
      if (!m_open && m_afterTable) {
        m_afterTable = false;
        return;
      }
      if (!m_open) openParagraph(line);
      if (m_empty) {
        // An empty paragraph keeps its line at its mark's size.
        span(c.propIndex);
        Ascii(&out, "&nbsp;");
        m_empty = false;
      }
      closeParagraph(true);
      if ((c.getFlags() & 1) != 0) m_breakNext = true;
      return;
    }
    openParagraph(line);
    if (c.code == 11) {
      closeSpan();
      HtmlEmitStartTag(&stream, kHtmlTagBr, nullptr);
      // The text after the break starts a line of the page's own.
      Ascii(&out, "\r\n");
      m_empty = false;
      m_lastSpace = true;  // a line's first space would be lost too
      return;
    }
    if (c.code == 9) {
      span(c.propIndex);
      Ascii(&out, "&nbsp;&nbsp;&nbsp; ");
      m_empty = false;
      m_lastSpace = true;
      return;
    }
    if (c.code < 32 || c.code == 0xFFFE || c.code == 0xFFFF) return;
    span(c.propIndex);
    // A space after a space, or one that opens a paragraph or a line,
    // would be collapsed by a reader: it goes as a no-break space.
    if (c.code == 32 && (m_empty || m_lastSpace)) {
      Ascii(&out, "&nbsp;");
    } else {
      Escaped(&out, c.code);
    }
    m_lastSpace = c.code == 32;
    m_empty = false;
  }

  void object(const KwpLine* line, const KwpChar& c) {
    KwpFrame* f = m_doc->m_floatFrames.findById(c.code);
    if (f != nullptr) frame(line, f);
  }

 public:
  // A selection of frames: each in one paragraph of its own (a table
  // alone stands without one).
  void frames(const std::vector<KwpFrame*>& list) {
    // Frames of a selection stand on their own: a picture as a picture, a
    // plain text box as a layer, wherever they were placed.
    m_selection = true;
    for (KwpFrame* f : list) {
      if (f == nullptr) continue;
      frame(nullptr, f);
      closeParagraph(false);
    }
    m_selection = false;
  }

 private:
  // `line` gives the paragraph the frame stands in (null: a plain one).
  void frame(const KwpLine* line, KwpFrame* f) {
    if (f->m_pAttachment != nullptr) {
      // A form control's box or picture: the control itself.
      if (const auto* control = dynamic_cast<const KwpHtmlControl*>(f->m_pAttachment)) {
        formControl(line, f, *control);
        return;
      }
    }
    if (f->m_nType == kKwpFrameTable && f->table() != nullptr) {
      // A table ends the paragraph around it; what follows opens another.
      closeParagraph(false);
      table(f->table(), f->m_outerMargins);
      m_afterTable = true;
      m_prevBoxed = false;
      return;
    }
    if (f->m_nType == kKwpFrameTextBox && f->linkedText() != nullptr && m_depth < kMaxNesting) {
      if (ShapedTextBox(f)) {
        // A text box drawn as a shape: the shape, its text inside it.
        shape(line, f);
      } else if (f->isInline() && !m_selection) {
        textBoxTable(line, f);
      } else {
        layer(f, [this, f] {
          KwpLinkedText* text = f->linkedText();
          flow(text->first(), [text](KwpLine* l) { return text->nextInList(l); });
        });
      }
      return;
    }
    if (f->m_nType == kKwpFrameHtmlControl) {
      plugIn(line, f);
      return;
    }
    KrShapeFormat* format = f->shapeFormat();
    const KrPictureFormat* pf = format != nullptr ? format->m_pPicture : nullptr;
    const uint32_t id = pf != nullptr ? pf->m_nPictureId : 0;
    if (id == 0) {
      // Drawings: VML keeps their shape and place.
      shape(line, f);
      return;
    }
    // A picture in the text stands where it is; one the text wraps round at
    // its sides stands there too, on its side; any other floating picture
    // keeps its place in a layer.
    const bool sides = ((f->m_nFlags0 >> 4) & 3) == 1;
    if (f->isInline() || sides || m_selection || m_depth >= kMaxNesting) {
      const int32_t side = (f->m_nFlags1 >> 2) & 3;
      picture(line, f, f->isInline() || !sides || m_selection ? nullptr : side == 1 ? "left" : side == 2 ? "right" : nullptr);
      return;
    }
    layer(f, [this, f] {
      picture(nullptr, f, nullptr);
      closeParagraph(false);
    });
  }

  // The paragraphs of a frame's text written where the writer stands (in a
  // shape inside a paragraph, say): the paragraph around keeps its state.
  void nestedFlow(KwpLinkedText* text) {
    const bool open = m_open, empty = m_empty, spanOpen = m_spanOpen, lastSpace = m_lastSpace;
    const bool afterTable = m_afterTable, prevBoxed = m_prevBoxed, inLink = m_inLink;
    const bool paragraphOpen = stream.paragraphOpen;
    const uint16_t spanProps = m_spanProps;
    const int32_t paraIndex = m_paraIndex;
    std::u16string before;
    before.swap(m_before);  // the output before an open link of the paragraph around
    m_open = m_spanOpen = m_inLink = false;
    m_afterTable = m_prevBoxed = false;
    ++m_depth;
    flow(text->first(), [text](KwpLine* l) { return text->nextInList(l); });
    --m_depth;
    m_before.swap(before);
    m_open = open, m_empty = empty, m_spanOpen = spanOpen, m_lastSpace = lastSpace;
    m_afterTable = afterTable, m_prevBoxed = prevBoxed, m_inLink = inLink;
    stream.paragraphOpen = paragraphOpen;
    m_spanProps = spanProps;
    m_paraIndex = paraIndex;
  }

  // A text box that carries a preset shape is drawn as that shape.
  static bool ShapedTextBox(const KwpFrame* f) {
    const auto* shape = dynamic_cast<const KrShape*>(f->shapeFormat());
    const int32_t preset = shape != nullptr ? shape->presetNumber() : 0;
    return preset >= 1 && preset <= 902;
  }

  // A floating frame in a layer placed where the frame is, from the page's
  // text area; `content` writes what the layer holds.
  template <typename Content>
  void layer(KwpFrame* f, Content content) {
    closeParagraph(false);
    KwpPage* page = f->storedPage();
    const int32_t left = f->m_rect.left - (page != nullptr ? page->getLeftMargin() : 0);
    const int32_t top = f->m_rect.top - (page != nullptr ? page->getTopMargin() : 0);
    const size_t mark = out.size();
    Ascii(&out, "style=\"position:absolute;left:");
    Points(&out, left);
    Ascii(&out, ";top:");
    Points(&out, top);
    Ascii(&out, ";width:");
    Points(&out, f->m_rect.right - f->m_rect.left);
    Ascii(&out, ";height:");
    Points(&out, f->m_rect.bottom - f->m_rect.top);
    KrShapeFormat* box = f->shapeFormat();
    if (box != nullptr && box->m_fill.m_nType == kFillSolid && f->m_nType == kKwpFrameTextBox) {
      Ascii(&out, ";background:"), Colour(&out, box->m_fill.m_crColor);
    }
    Ascii(&out, "\"");
    startTag(mark, "div");
    ++m_depth;
    content();
    --m_depth;
    HtmlEmitEndTag(&stream, kHtmlTagDiv);
    m_afterTable = true;
    m_prevBoxed = false;
  }

  // A text box placed in the text: a table of one cell holding its text,
  // the cell of the box's size and the table's padding its side insets.
  void textBoxTable(const KwpLine* line, KwpFrame* f) {
    (void)line;
    closeParagraph(false);
    std::string attributes;
    attributes += HtmlFormatAttrName(kHtmlTagTable, kTableCellpadding) + "\"" +
                  std::to_string(Pixels((f->m_textInsets[0] + f->m_textInsets[2]) / 2)) + "\"";
    HtmlEmitStartTag(&stream, kHtmlTagTable, attributes);
    HtmlEmitStartTag(&stream, kHtmlTagTr, nullptr);
    static const char* const kVertical[4] = {"top", "middle", "bottom", "top"};
    const std::string cell = HtmlFormatAttrName(kHtmlTagTd, kTdValign) + "\"" + kVertical[f->verticalAlignment()] +
                             "\"" + HtmlFormatAttrName(kHtmlTagTd, kTdWidth) + "\"" +
                             std::to_string(Pixels(f->m_rect.right - f->m_rect.left)) + "\"" +
                             HtmlFormatAttrName(kHtmlTagTd, kTdHeight) + "\"" +
                             std::to_string(Pixels(f->m_rect.bottom - f->m_rect.top)) + "\"";
    HtmlEmitStartTag(&stream, kHtmlTagTd, cell);
    // An empty box (one line holding at most its paragraph mark) gives an
    // empty cell.
    KwpLinkedText* text = f->linkedText();
    KwpLine* first = text->first();
    if (first != nullptr && (text->nextInList(first) != nullptr || first->getCount() > 1)) {
      ++m_depth;
      flow(first, [text](KwpLine* l) { return text->nextInList(l); });
      --m_depth;
    }
    HtmlEmitEndTag(&stream, kHtmlTagTd);
    HtmlEmitEndTag(&stream, kHtmlTagTr);
    HtmlEmitEndTag(&stream, kHtmlTagTable);
    ++blocks;
    m_afterTable = true;
    m_prevBoxed = false;
  }

  // A picture frame as an img, inside its own link when it has one; `align`
  // the side the text goes round it, or null.
  void picture(const KwpLine* line, KwpFrame* f, const char* align) {
    const KrShapeFormat* format = f->shapeFormat();
    const uint32_t id = format != nullptr && format->m_pPicture != nullptr ? format->m_pPicture->m_nPictureId : 0;
    const std::string name = pictureName(id);
    if (name.empty()) return;
    openParagraph(line);
    closeSpan();
    const HtmlAnchorElement* link = nullptr;
    if (!m_inLink) {
      const int32_t linkId = f->getHyperlink();
      if (linkId != 0) link = linkRecord(dynamic_cast<const KwpField*>(m_doc->m_fields.findById(linkId)));
    }
    if (link != nullptr) HtmlEmitStartTag(&stream, kHtmlTagA, link->attributeText());
    const int32_t tw = std::max(1, f->m_rect.right - f->m_rect.left);
    const int32_t th = std::max(1, f->m_rect.bottom - f->m_rect.top);
    const int32_t w = std::max(1, (tw + 7) / 15);
    const int32_t h = std::max(1, (th + 7) / 15);
    const size_t mark = out.size();
    if (align != nullptr) Ascii(&out, "align=\""), Ascii(&out, align), Ascii(&out, "\" ");
    // A border drawn round the picture: its width in pixels.
    const auto* shape = dynamic_cast<const KrShape*>(format);
    if (shape != nullptr && shape->m_line.m_nStyle != 0 && shape->m_line.m_nWidth > 0) {
      Ascii(&out, "border=\""), Number(&out, Pixels(shape->m_line.m_nWidth)), Ascii(&out, "\" ");
    }
    Ascii(&out, "width=\"");
    Number(&out, w);
    Ascii(&out, "\" height=\"");
    Number(&out, h);
    Ascii(&out, "\"");
    // The space kept round it from the text, in pixels.
    const int32_t hspace = Pixels((f->m_outerMargins[0] + f->m_outerMargins[2]) / 2);
    const int32_t vspace = Pixels((f->m_outerMargins[1] + f->m_outerMargins[3]) / 2);
    if (hspace > 0) Ascii(&out, " hspace=\""), Number(&out, hspace), Ascii(&out, "\"");
    if (vspace > 0) Ascii(&out, " vspace=\""), Number(&out, vspace), Ascii(&out, "\"");
    // The pixel attributes are for readers without styles; the style keeps
    // the size to the twip.
    Ascii(&out, " style=\"width:");
    Points(&out, tw);
    Ascii(&out, ";height:");
    Points(&out, th);
    Ascii(&out, "\" src=\"cid:");
    Ascii(&out, name.c_str());
    Ascii(&out, "\" alt=\"\"");
    startTag(mark, "img");
    if (link != nullptr) HtmlEmitEndTag(&stream, kHtmlTagA);
    m_empty = false;
  }

  // The form control a frame stands for: its kind (1 a checked check box,
  // 2 a check box, 3 a chosen radio button, 4 a radio button, 5 a button,
  // 6 a text field, 7 a text area, 8 a selection list; 0 none), its text,
  // and a list's entries with the chosen one.
  struct Control {
    int32_t kind = 0;
    std::string text;
    std::vector<std::string> entries;
    int32_t selected = -1;
  };
  static Control ControlOf(const KwpHtmlControl& c) {
    Control k;
    if (c.name == nullptr) return k;
    const std::string tag = c.name;
    std::string type = "text";
    bool checked = false;
    for (uint16_t i = 0; c.options != nullptr && i < c.optionCount; ++i) {
      const KwpHtmlControl::Option& o = c.options[i];
      if (o.first == nullptr) continue;
      const std::string name = o.first, value = o.second != nullptr ? o.second : "";
      if (name == "#option" || name == "#selected") {
        if (name == "#selected" && k.selected < 0) k.selected = static_cast<int32_t>(k.entries.size());
        k.entries.push_back(value);
      } else if (name == "type") {
        type.clear();
        for (char ch : value) type.push_back(HtmlLowerAscii(ch));
      } else if (name == "checked") {
        checked = true;
      } else if (name == "value" && tag == "input") {
        k.text = value;
      }
    }
    if (tag == "textarea") {
      k.kind = 7;
      k.text = c.value != nullptr ? c.value : "";
    } else if (tag == "select") {
      k.kind = 8;
    } else if (tag == "input") {
      if (type == "checkbox") {
        k.kind = checked ? 1 : 2;
      } else if (type == "radio") {
        k.kind = checked ? 3 : 4;
      } else if (type == "button" || type == "submit" || type == "reset" || type == "image") {
        k.kind = 5;
      } else if (type != "hidden") {
        k.kind = 6;  // text and password fields, and kinds shown as one
      }
    }
    return k;
  }

  // A form control as its element: an input of its kind with its text, a
  // text area or a selection list sized from the frame.
  void formControl(const KwpLine* line, const KwpFrame* f, const KwpHtmlControl& c) {
    const Control k = ControlOf(c);
    if (k.kind < 1 || k.kind > 8) return;
    openParagraph(line);
    closeSpan();
    auto text = [this](const std::string& utf8) {
      std::u16string units;
      HtmlUtf8Decode(reinterpret_cast<const uint8_t*>(utf8.data()), static_cast<int32_t>(utf8.size()), &units);
      for (char16_t u : units) Escaped(&out, u);
    };
    const int32_t width = Pixels(f->m_rect.right - f->m_rect.left);
    const int32_t height = Pixels(f->m_rect.bottom - f->m_rect.top);
    const size_t mark = out.size();
    if (k.kind <= 6) {
      static const char* const kTypes[7] = {"", "checkbox", "checkbox", "radio", "radio", "button", "text"};
      Ascii(&out, "type=\""), Ascii(&out, kTypes[k.kind]), Ascii(&out, "\"");
      if (!k.text.empty()) Ascii(&out, " value=\""), text(k.text), Ascii(&out, "\"");
      if (k.kind == 1 || k.kind == 3) Ascii(&out, " checked");
      const int32_t size = (width - 10) / 7;
      if (k.kind == 6 && size > 0) Ascii(&out, " size=\""), Number(&out, size), Ascii(&out, "\"");
      startTag(mark, "input");
    } else if (k.kind == 7) {
      Ascii(&out, "rows=\""), Number(&out, std::max(1, (height - 5) / 15));
      Ascii(&out, "\" cols=\""), Number(&out, std::max(1, (width - 21) / 7)), Ascii(&out, "\"");
      startTag(mark, "textarea");
      text(k.text);
      endTag("textarea");
      HtmlEmitStartTag(&stream, kHtmlTagBr, nullptr);
    } else {
      const int32_t size = height / 20;
      Ascii(&out, "size=\""), Number(&out, size < 0 ? 1 : size), Ascii(&out, "\"");
      startTag(mark, "select");
      for (size_t i = 0; i < k.entries.size(); ++i) {
        HtmlEmitStartTag(&stream, kHtmlTagOption, static_cast<int32_t>(i) == k.selected ? "selected" : nullptr);
        text(k.entries[i]);
        HtmlEmitEndTag(&stream, kHtmlTagOption);
      }
      endTag("select");
    }
    m_empty = false;
  }

  // A plug-in frame: the tag it was read from, written back. A tag the tag
  // table does not know writes nothing.
  void plugIn(const KwpLine* line, KwpFrame* f) {
    auto* control = dynamic_cast<KwpHtmlControl*>(static_cast<KwpObject*>(f->content()));
    if (control == nullptr || control->name == nullptr) return;
    std::u16string name;
    for (const char* p = control->name; *p != 0 && name.size() < 32; ++p) name.push_back(static_cast<unsigned char>(*p));
    const int16_t tag = HtmlTagIdFromName(name.data(), static_cast<int32_t>(name.size()));
    if (tag < 0) return;
    HtmlObjectElement object(HtmlTagInfoOf(tag).name);
    object.readControl(*control);
    openParagraph(line);
    closeSpan();
    object.write(&stream);
    m_empty = false;
  }

  // A drawing frame or a group as VML, in a conditional comment for the
  // readers that draw VML, then a picture of the drawing for the others
  // (left out when it could not be made).
  void shape(const KwpLine* line, KwpFrame* f) {
    if (f->isGroup()) {
      if (f->memberList() == nullptr || f->memberList()->first() == nullptr) return;
    } else {
      const auto* shape = dynamic_cast<const KrShape*>(f->shapeFormat());
      if (shape == nullptr || (f->m_nType != kKwpFramePicture && f->m_nType != kKwpFrameTextBox)) return;
    }
    openParagraph(line);
    closeSpan();
    Ascii(&out, "<!--[if gte vml 1]>");
    vml(f, nullptr, 0);
    Ascii(&out, "<![endif]-->");
    const std::string fallback = fallbackPicture(f);
    if (!fallback.empty()) {
      Ascii(&out, "<![if !vml]>");
      const size_t mark = out.size();
      Ascii(&out, "width=\"");
      Number(&out, Pixels(f->m_rect.right - f->m_rect.left));
      Ascii(&out, "\" height=\"");
      Number(&out, Pixels(f->m_rect.bottom - f->m_rect.top));
      Ascii(&out, "\" src=\"");
      Ascii(&out, fallback.c_str());
      Ascii(&out, "\" alt=\"\"");
      startTag(mark, "img");
      Ascii(&out, "<![endif]>");
    }
    m_empty = false;
  }

  static int32_t Pixels(int32_t twips) { return HtmlTwipsToPixels(twips); }

  // One frame's VML. Members of a group take their place in the group's
  // coordinate space: twips from the group's corner, bare numbers (so that
  // they come back to the twip).
  void vml(KwpFrame* f, const KwpFrame* group, int32_t depth) {
    const int32_t w = std::max(1, f->m_rect.right - f->m_rect.left);
    const int32_t h = std::max(1, f->m_rect.bottom - f->m_rect.top);
    auto place = [&]() {
      Ascii(&out, " style=\"");
      if (group != nullptr) {
        Ascii(&out, "position:absolute;left:");
        Number(&out, f->m_rect.left - group->m_rect.left);
        Ascii(&out, ";top:");
        Number(&out, f->m_rect.top - group->m_rect.top);
        Ascii(&out, ";width:");
        Number(&out, w);
        Ascii(&out, ";height:");
        Number(&out, h);
      } else {
        if (!f->isInline()) floatingPlace(f);
        Ascii(&out, "width:");
        Points(&out, f->m_rect.right - f->m_rect.left);
        Ascii(&out, ";height:");
        Points(&out, f->m_rect.bottom - f->m_rect.top);
      }
    };
    if (f->isGroup()) {
      if (depth >= kMaxNesting || f->memberList() == nullptr) return;
      const size_t mark = out.size();
      place();
      Ascii(&out, "\" coordsize=\"");
      Number(&out, w);
      Ascii(&out, ",");
      Number(&out, h);
      Ascii(&out, "\"");
      startTag(mark, "v:group");
      for (KwpFrame* m = f->memberList()->first(); m != nullptr; m = f->memberList()->next(m)) vml(m, f, depth + 1);
      endTag("v:group");
      return;
    }
    const auto* shape = dynamic_cast<const KrShape*>(f->shapeFormat());
    if (shape == nullptr) return;
    const KrPictureFormat* pf = static_cast<const KrShapeFormat*>(shape)->m_pPicture;
    const uint32_t pictureId = pf != nullptr ? pf->m_nPictureId : 0;
    const int32_t preset = shape->presetNumber();
    // The drawing kind: the built-in VML elements by their kinds, the line
    // preset as the line kind; everything else (pictures too) a v:shape.
    const int32_t kind = pictureId != 0 ? 75 : preset == 20 ? 1002 : preset;
    const std::string element = std::string("v:") + VmlShapeElementName(kind);
    const char* tag = element.c_str();
    const bool ownType = element == "v:shape" && pictureId == 0;
    std::string name;
    if (pictureId != 0) {
      name = pictureName(pictureId);
      if (name.empty()) return;
    }
    size_t shapeMark = 0;  // where the shape's attribute text starts
    if (ownType) {
      // The shape's own type: its preset number, or its outline as a path.
      const int32_t id = ++m_shapeTypes;
      size_t mark = out.size();
      Ascii(&out, "id=\"_kelo");
      Number(&out, id);
      Ascii(&out, "\"");
      int32_t space[2] = {21600, 21600};
      std::u16string path;
      const bool custom = preset <= 0 || !IsSupportedPresetNumber(preset);
      // The outline of the built geometry, so that a reader without the
      // preset (or a custom shape's guides) still draws it; the literal
      // points of a custom shape when it builds none.
      const std::string built = VmlBuildPathFromGeometry(const_cast<KrShape*>(shape));
      for (char c : built) path.push_back(static_cast<unsigned char>(c));
      if (path.empty() && custom) customPath(const_cast<KrShape*>(shape), &path, space);
      Ascii(&out, " coordsize=\"");
      Number(&out, space[0]);
      Ascii(&out, ",");
      Number(&out, space[1]);
      Ascii(&out, "\"");
      if (!custom) Ascii(&out, " o:spt=\""), Number(&out, preset), Ascii(&out, "\"");
      if (!path.empty()) Ascii(&out, " path=\""), out += path, Ascii(&out, "\"");
      startTag(mark, "v:shapetype");
      // Where a preset's text goes, in the type's coordinate space: worked
      // out on a shape of its own, the document's shape keeps its state.
      KrShape* probe = !custom ? KrShape::create(preset, KrRect(0, 0, space[0], space[1])) : nullptr;
      if (probe != nullptr) {
        ShapeAdjustValues adjust{};
        shape->getAdjustValues(&adjust);
        probe->setAdjustValues(adjust);
        probe->computeTextRect(KrRect(0, 0, space[0], space[1]));
        const KrRect text = probe->textRectInBox(KrRect(0, 0, space[0], space[1]));
        delete probe;
        const size_t pathMark = out.size();
        Ascii(&out, "textboxrect=\"");
        Number(&out, text.left), Ascii(&out, ","), Number(&out, text.top), Ascii(&out, ",");
        Number(&out, text.right), Ascii(&out, ","), Number(&out, text.bottom), Ascii(&out, "\"/");
        startTag(pathMark, "v:path");
      }
      endTag("v:shapetype");
      mark = out.size();
      Ascii(&out, "type=\"#_kelo");
      Number(&out, id);
      Ascii(&out, "\"");
      shapeMark = mark;
    } else {
      shapeMark = out.size();
      if (pictureId != 0) Ascii(&out, " o:spt=\"75\" filled=\"f\" stroked=\"f\"");
    }
    if (preset == 20 && pictureId == 0) {
      // A line from corner to corner, its flips telling which.
      const bool fx = shape->m_bFlipH != 0, fy = shape->m_bFlipV != 0;
      const int32_t x0 = group != nullptr ? f->m_rect.left - group->m_rect.left : 0;
      const int32_t y0 = group != nullptr ? f->m_rect.top - group->m_rect.top : 0;
      auto corner = [&](bool right, bool bottom) {
        const int32_t x = x0 + (right ? w : 0), y = y0 + (bottom ? h : 0);
        if (group != nullptr) {
          Number(&out, x);
          Ascii(&out, ",");
          Number(&out, y);
        } else {
          Points(&out, x);
          Ascii(&out, ",");
          Points(&out, y);
        }
      };
      Ascii(&out, " from=\"");
      corner(fx, fy);
      Ascii(&out, "\" to=\"");
      corner(!fx, !fy);
      Ascii(&out, "\"");
    } else {
      place();
      if (preset != 20) {
        const bool fx = shape->m_bFlipH != 0, fy = shape->m_bFlipV != 0;
        if (fx || fy) Ascii(&out, ";flip:"), Ascii(&out, fx && fy ? "x y" : fx ? "x" : "y");
      }
      const int32_t rotation = ((shape->m_nRotation % 360) + 360) % 360;
      if (rotation != 0) Ascii(&out, ";rotation:"), Number(&out, rotation);
      Ascii(&out, "\"");
    }
    if (pictureId == 0 && preset == 2) {
      // A rounded rectangle's corner as the share of its shorter side that
      // the reader takes back (without it the corner came back as the
      // default one).
      ShapeAdjustValues adjust{};
      shape->getAdjustValues(&adjust);
      if (adjust.given[0] != 0) {
        char share[32];
        std::snprintf(share, sizeof share, "%.6g", std::clamp(adjust.value[0], 0, 50000) / 50000.0);
        Ascii(&out, " arcsize=\""), Ascii(&out, share), Ascii(&out, "\"");
      }
    }
    if (pictureId == 0) {
      if (shape->m_fill.m_nType == kFillNone || preset == 20) {
        Ascii(&out, " filled=\"f\"");
      } else {
        Ascii(&out, " fillcolor=\""), Colour(&out, shape->m_fill.m_crColor), Ascii(&out, "\"");
      }
      if (shape->m_line.m_nStyle == 0 || shape->m_line.m_nWidth <= 0) {
        Ascii(&out, " stroked=\"f\"");
      } else {
        Ascii(&out, " strokecolor=\""), Colour(&out, shape->m_line.m_crColor), Ascii(&out, "\" strokeweight=\"");
        Points(&out, shape->m_line.m_nWidth);
        Ascii(&out, "\"");
      }
    }
    startTag(shapeMark, ownType ? "v:shape" : tag);
    // Empty elements: their attribute text ends in the "/" of "/>".
    if (pictureId != 0) {
      const size_t mark = out.size();
      Ascii(&out, "src=\"cid:"), Ascii(&out, name.c_str()), Ascii(&out, "\"/");
      startTag(mark, "v:imagedata");
    }
    if (pictureId == 0 && shape->m_line.m_nStyle != 0) stroke(shape->m_line);
    if (const KrShadowFormat* shadow = static_cast<const KrShapeFormat*>(shape)->m_pShadow) {
      if (shadow->m_nShadowType >= 0 && shadow->m_nType != kFillNone) {
        // The default pair is 2 pt each way.
        const bool standard = shadow->usesDefaultOffset();
        const size_t mark = out.size();
        Ascii(&out, "on=\"t\" color=\"");
        Colour(&out, shadow->m_crColor);
        Ascii(&out, "\" offset=\"");
        Points(&out, standard ? 40 : shadow->m_nOffsetX);
        Ascii(&out, ",");
        Points(&out, standard ? 40 : shadow->m_nOffsetY);
        Ascii(&out, "\"/");
        startTag(mark, "v:shadow");
      }
    }
    if (group == nullptr && !f->isInline()) {
      const int32_t wrap = (f->m_nFlags0 >> 4) & 3;
      if (wrap == 1) HtmlEmitStartTag(&stream, "w:wrap", "type=\"square\"/");
      if (wrap == 2) HtmlEmitStartTag(&stream, "w:wrap", "type=\"topAndBottom\"/");
    }
    // A text box drawn as a shape holds its paragraphs in its text box.
    if (f->m_nType == kKwpFrameTextBox && f->linkedText() != nullptr && m_depth < kMaxNesting) {
      HtmlEmitStartTag(&stream, "v:textbox", std::string());
      nestedFlow(f->linkedText());
      endTag("v:textbox");
    }
    endTag(ownType ? "v:shape" : tag);
  }

  // A floating shape's place: across from the page's edge, down from its
  // paragraph's start (or the page's edge), stacked as the document's
  // frames are, the shapes behind the text below the others.
  void floatingPlace(const KwpFrame* f) {
    Ascii(&out, "position:absolute;mso-position-horizontal-relative:page;left:");
    Points(&out, f->m_rect.left);
    if ((f->m_nFlags3 & 0x40) != 0) {
      Ascii(&out, ";margin-top:");
      Points(&out, f->m_nParagraphOffsetY);
    } else {
      Ascii(&out, ";mso-position-vertical-relative:page;top:");
      Points(&out, f->m_rect.top);
    }
    if (m_stacking.empty()) {
      // The stacking order is the order of the document's frame list.
      int32_t n = 0;
      for (KwpFrame* g = m_doc->m_floatFrames.first(); g != nullptr; g = m_doc->m_floatFrames.next(g)) {
        m_stacking[g] = ++n;
      }
    }
    const auto it = m_stacking.find(f);
    const int32_t order = it != m_stacking.end() ? it->second : 0;
    const bool behind = (f->m_nFlags0 & 0x02) != 0;
    Ascii(&out, ";z-index:");
    Number(&out, behind ? order - 0x10000000 : order);
    Ascii(&out, ";");
  }

  // A line's dash, compound style and ends, when it has any of them.
  void stroke(const KrLineFormat& line) {
    const int32_t dash = line.m_nStyle, compound = line.m_nCompound;
    const char* dashText = dash == 2 || dash == 3 ? "dot" : dash == 5 ? "dash" : dash == 8 ? "longdash"
                           : dash == 6 || dash == 9 || dash == 11 ? "dashdot" : dash == 10 ? "longdashdotdot"
                                                                                              : nullptr;
    static const char* const kCompound[6] = {nullptr, nullptr, "thinthin", "thickthin", "thinthick", "thickbetweenthin"};
    const char* compoundText = compound >= 2 && compound <= 5 ? kCompound[compound] : nullptr;
    const int32_t head = line.startKind(), tail = line.endKind();
    if (dashText == nullptr && compoundText == nullptr && head <= 0 && tail <= 0) return;
    static const char* const kEnds[6] = {nullptr, "block", "open", "classic", "diamond", "oval"};
    const size_t mark = out.size();
    if (dashText != nullptr) Ascii(&out, " dashstyle=\""), Ascii(&out, dashText), Ascii(&out, "\"");
    if (compoundText != nullptr) Ascii(&out, " linestyle=\""), Ascii(&out, compoundText), Ascii(&out, "\"");
    if (head > 0) Ascii(&out, " startarrow=\""), Ascii(&out, kEnds[head <= 5 ? head : 1]), Ascii(&out, "\"");
    if (tail > 0) Ascii(&out, " endarrow=\""), Ascii(&out, kEnds[tail <= 5 ? tail : 1]), Ascii(&out, "\"");
    // The arrowheads' widths and lengths (the line's size codes: width
    // class times three plus length class, plus one), and, when both ends
    // are of one size, the writer's own size code for them (the width
    // class plus three times the length class).
    static const char* const kWidths[3] = {"narrow", "medium", "wide"};
    static const char* const kLengths[3] = {"short", "medium", "long"};
    const int32_t startSize = head > 0 ? line.startSize() : 0, endSize = tail > 0 ? line.endSize() : 0;
    auto size = [&](const char* end, int32_t code) {
      if (code < 1 || code > 9) return;
      Ascii(&out, " "), Ascii(&out, end), Ascii(&out, "arrowwidth=\""), Ascii(&out, kWidths[(code - 1) / 3]);
      Ascii(&out, "\" "), Ascii(&out, end), Ascii(&out, "arrowlength=\""), Ascii(&out, kLengths[(code - 1) % 3]);
      Ascii(&out, "\"");
    };
    size("start", startSize);
    size("end", endSize);
    const int32_t shared = startSize >= 1 && startSize <= 9 ? startSize : endSize;
    if (shared >= 1 && shared <= 9 && (startSize == 0 || endSize == 0 || startSize == endSize)) {
      Ascii(&out, " k:arrowsize=\"");
      Number(&out, (shared - 1) / 3 + ((shared - 1) % 3) * 3);
      Ascii(&out, "\"");
    }
    Ascii(&out, "/");
    startTag(mark, "v:stroke");
  }

  // A custom outline's path ("m x,y l x,y,... x e") from its literal points
  // and segments; `space` gets its coordinate space.
  static void customPath(KrShape* shape, std::u16string* path, int32_t space[2]) {
    KrTypedArray<ShapeCustomProp>* props = shape->customProps();
    const KrTypedArray<GeometryVertex>* vertices = nullptr;
    const KrTypedArray<GeometrySegment>* segments = nullptr;
    for (uint32_t i = 0; props != nullptr && i < props->count(); ++i) {
      const ShapeCustomProp* p = props->elementAt(i);
      if (p->data == nullptr) continue;
      if (p->kind == 1) {
        const auto* rect = static_cast<const int32_t*>(p->data);
        space[0] = std::max(1, rect[2] - rect[0]);
        space[1] = std::max(1, rect[3] - rect[1]);
      } else if (p->kind == 3) {
        vertices = static_cast<const KrTypedArray<GeometryVertex>*>(p->data);
      } else if (p->kind == 4) {
        segments = static_cast<const KrTypedArray<GeometrySegment>*>(p->data);
      }
    }
    if (vertices == nullptr || vertices->count() == 0) return;
    uint32_t next = 0;
    auto point = [&](bool comma) {
      if (next >= vertices->count()) return false;
      const GeometryVertex* v = vertices->elementAt(next++);
      if (comma) Ascii(path, ",");
      Number(path, v->x.kind == 0 ? static_cast<int32_t>(v->x.value) : 0);
      Ascii(path, ",");
      Number(path, v->y.kind == 0 ? static_cast<int32_t>(v->y.value) : 0);
      return true;
    };
    if (segments == nullptr || segments->count() == 0) {
      // Points only: one open line through them.
      Ascii(path, "m");
      point(false);
      Ascii(path, "l");
      for (bool first = true; point(!first); first = false) {
      }
      Ascii(path, "e");
      return;
    }
    for (uint32_t i = 0; i < segments->count() && path->size() < (1u << 24); ++i) {
      const GeometrySegment* seg = segments->elementAt(i);
      const uint32_t count = std::max<uint32_t>(1, seg->count);
      switch (seg->command) {
        case kSegMoveTo:
          Ascii(path, "m");
          point(false);
          break;
        case kSegLineTo:
        case kSegCurveTo:
          Ascii(path, seg->command == kSegLineTo ? "l" : "c");
          for (uint32_t k = 0; k < count * (seg->command == kSegCurveTo ? 3u : 1u); ++k) point(k > 0);
          break;
        case kSegClose:
          Ascii(path, "x");
          break;
        case kSegEnd:
          Ascii(path, "e");
          break;
        default:
          break;
      }
    }
  }

  // The drawing as a PNG picture: a part of the archive ("cid:" name), or
  // for the memory form a file in the engine's temporary folder ("file://"
  // address). Empty when it could not be rendered and saved.
  std::string fallbackPicture(KwpFrame* f) {
    if (m_fallbacks >= kMaxFallbackPictures) return std::string();
    ++m_fallbacks;
    // The memory form's pictures stay in the engine's temporary folder
    // (none without one); the archive's pass through it, or through /tmp,
    // under names of this process.
    std::string folder = g_pictureFolder;
    if (KrEngineContext* ctx = KrGetContext()) {
      if (folder.empty() && ctx->m_szEngineTempFolder[0] != 0) folder = ctx->m_szEngineTempFolder;
    }
    if (folder.empty() && m_parts == nullptr) return std::string();
    if (folder.empty()) folder = "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::string name = HtmlClipImageName();
    const std::string path = folder + "/" + (m_parts != nullptr ? "~" + std::to_string(static_cast<long>(getpid())) : std::string()) + name;
    if (!HtmlRenderFramePng(f, path.c_str())) {
      std::remove(path.c_str());
      return std::string();
    }
    if (m_parts == nullptr) return "file://" + path;
    HtmlExportPart part;
    const bool read = HtmlReadFile(path, &part.bytes, 64 << 20);
    std::remove(path.c_str());
    if (!read || part.bytes.empty()) return std::string();
    part.name = name;
    part.contentType = "image/png";
    m_parts->push_back(std::move(part));
    return "cid:" + name;
  }

  // The part name of a picture, its bytes kept once; empty when it has no
  // bytes to give.
  std::string pictureName(uint32_t id) {
    const auto it = m_names.find(id);
    if (it != m_names.end()) return it->second;
    std::string name;
    PictureCacheEntry* entry = m_doc->m_pictures.find(id);
    uint32_t size = 0;
    const uint8_t* data = entry != nullptr && entry->m_pImage != nullptr ? entry->m_pImage->sourceData(&size, 1) : nullptr;
    if (data != nullptr && size > 0 && m_parts != nullptr) {
      HtmlExportPart part;
      part.bytes.assign(reinterpret_cast<const char*>(data), size);
      const char* extension = nullptr;
      part.contentType = PictureType(part.bytes, &extension);
      part.name = m_root.getPictureBaseName().c_str() + std::to_string(m_parts->size() + 1) + "." + extension;
      name = part.name;
      m_parts->push_back(std::move(part));
    }
    m_names[id] = name;
    return name;
  }

  // `margins`: the table frame's outer margins (left, top, right,
  // bottom, twips), or null.
  void table(KwpTable* t, const int32_t* margins = nullptr) {
    if (m_depth >= kMaxNesting) return;
    ++m_depth;
    // Column and row edges of every cell, deduplicated in order: a cell
    // spans the columns between its left and right edge.
    // A cell cut by a page break goes out once, as its first piece with the
    // text of all its pieces: the later pieces (and rows of them only) are
    // no cells of their own.
    auto laterPiece = [](const KwpCell* c) { return c->m_nPieceState >= 2; };
    std::set<int32_t> xs, ys;
    for (KwpRow* r = t->getRowAt(0); r != nullptr; r = r->next()) {
      for (int32_t i = 0; i < r->getCellCount(); ++i) {
        KwpCell* c = r->getCellAt(i);
        if (c == nullptr || c->m_pFrame == nullptr || laterPiece(c)) continue;
        xs.insert(c->getLeft());
        xs.insert(c->getRight());
        ys.insert(c->getTop());
        ys.insert(c->getBottom());
      }
    }
    const std::vector<int32_t> x(xs.begin(), xs.end()), y(ys.begin(), ys.end());
    auto indexOf = [](const std::vector<int32_t>& v, int32_t e) {
      return static_cast<int32_t>(std::lower_bound(v.begin(), v.end(), e) - v.begin());
    };
    std::string tableAttributes;
    for (int32_t k : {kTableBorder, kTableCellspacing, kTableCellpadding}) {
      tableAttributes += HtmlFormatAttrName(kHtmlTagTable, k) + "\"0\"";
    }
    // The cells draw the lines: the table itself none.
    std::string style = " style=\"border-collapse:collapse;border:none";
    if (margins != nullptr &&
        (margins[0] != 0 || margins[1] != 0 || margins[2] != 0 || margins[3] != 0)) {
      // The distances to the text around, in pixels: one value when all
      // four agree, else top, right, bottom and left.
      auto px = [](int32_t twips) { return std::to_string(twips / 15); };
      style += ";margin:";
      if (margins[0] == margins[1] && margins[1] == margins[2] && margins[2] == margins[3]) {
        style += px(margins[0]);
      } else {
        style +=
            px(margins[1]) + " " + px(margins[2]) + " " + px(margins[3]) + " " + px(margins[0]);
      }
    }
    style += "\"";
    HtmlEmitStartTag(&stream, kHtmlTagTable, tableAttributes + style);
    int32_t rowIndex = 0;  // rows written
    for (KwpRow* r = t->getRowAt(0); r != nullptr; r = r->next()) {
      bool whole = false;
      for (int32_t i = 0; i < r->getCellCount() && !whole; ++i) {
        const KwpCell* c = r->getCellAt(i);
        whole = c != nullptr && c->m_pFrame != nullptr && !laterPiece(c);
      }
      if (!whole) continue;
      // The row's height: down to the next row, or its first cell's for the
      // last one.
      const KwpCell* first = FirstCell(r);
      const KwpCell* below = r->next() != nullptr ? FirstCell(r->next()) : nullptr;
      const int32_t rowHeight = first == nullptr ? 0
                                : below != nullptr ? below->getTop() - first->getTop()
                                                   : first->getBottom() - first->getTop();
      const std::string rowPixels = std::to_string(std::max(0, HtmlTwipsToPixels(rowHeight)));
      HtmlEmitStartTag(&stream, kHtmlTagTr, "height=\"" + rowPixels + "\"");
      bool rowSpanning = false;
      bool heightGiven = false;  // only the first cell of one row says the height
      int32_t column = 0;  // the cell's place in the written row
      for (int32_t i = 0; i < r->getCellCount(); ++i) {
        KwpCell* c = r->getCellAt(i);
        if (c == nullptr || c->m_pFrame == nullptr || laterPiece(c)) continue;
        const int32_t colspan = std::max(1, indexOf(x, c->getRight()) - indexOf(x, c->getLeft()));
        const int32_t rowspan = std::max(1, indexOf(y, c->getBottom()) - indexOf(y, c->getTop()));
        std::string cell;
        if (colspan > 1) cell += HtmlFormatAttrName(kHtmlTagTd, kTdColspan) + "\"" + std::to_string(colspan) + "\"";
        if (rowspan > 1) cell += HtmlFormatAttrName(kHtmlTagTd, kTdRowspan) + "\"" + std::to_string(rowspan) + "\"";
        // Readers centre a cell's text unless told: top and bottom are said.
        const int32_t valign = c->m_pFrame->verticalAlignment();
        if (valign != 1) {
          cell += HtmlFormatAttrName(kHtmlTagTd, kTdValign) + "\"" +
                  (valign == 0 ? "top" : valign == 2 ? "bottom" : "middle") + "\"";
        }
        // A solid fill is the cell's background colour.
        KrShapeFormat* fill = c->m_pFrame->shapeFormat();
        if (fill != nullptr && fill->m_fill.m_nType == kFillSolid) {
          std::u16string colour;
          Colour(&colour, fill->m_fill.m_crColor);
          cell += HtmlFormatAttrName(kHtmlTagTd, kTdBgcolor) + "\"" + Narrow(colour) + "\"";
        }
        cell += HtmlFormatAttrName(kHtmlTagTd, kTdWidth) + "\"" +
                std::to_string(std::max(1, (c->getRight() - c->getLeft() + 7) / 15)) + "\"";
        if (rowspan == 1 && !heightGiven) {
          heightGiven = true;
          const int32_t h = c->m_pFrame->m_rect.bottom - c->m_pFrame->m_rect.top;
          cell += HtmlFormatAttrName(kHtmlTagTd, kTdHeight) + "\"" + std::to_string(std::max(0, HtmlTwipsToPixels(h))) + "\"";
        }
        std::u16string style;
        Ascii(&style, " style=\"");
        // Top, left, bottom, right; a cell below the first row or right of
        // the first column leaves the edge it shares with its neighbour to
        // that neighbour, so the line is not drawn twice.
        static const int kOrder[4] = {1, 0, 3, 2};  // the border block is left, top, right, bottom
        static const char* const kSides[4] = {"border-left:", "border-top:", "border-right:", "border-bottom:"};
        for (int k : kOrder) {
          const KwpBorder& b = c->m_borders.m_sides[k];
          Ascii(&style, kSides[k]);
          const bool shared = (k == 1 && rowIndex > 0) || (k == 0 && column > 0);
          if (shared || b.width <= 0 || b.colour == kKwpNoColour) {
            Ascii(&style, "none;");
            continue;
          }
          Ascii(&style, b.compoundKind() == 2 ? "double " : b.dashKind() == 2 ? "dotted " : b.dashKind() >= 3 ? "dashed " : "solid ");
          Points(&style, b.width);
          Ascii(&style, " ");
          Colour(&style, b.colour);
          Ascii(&style, ";");
        }
        // The text's distance from each side, less half that side's line.
        int32_t padding[4];
        bool padded = false;
        for (int k = 0; k < 4; ++k) {
          const KwpBorder& b = c->m_borders.m_sides[k];
          const int32_t line = b.width > 0 && b.colour != kKwpNoColour ? b.width : 0;
          padding[k] = c->m_pFrame->m_textInsets[k] - line / 2;
          padded = padded || padding[k] != 0;
        }
        if (padded) {
          Ascii(&style, "padding:");
          for (int k : {1, 2, 3, 0}) {  // top, right, bottom, left
            if (k != 1) Ascii(&style, " ");
            if (padding[k] >= 1) Points(&style, padding[k]);
            else Ascii(&style, "0");
          }
          Ascii(&style, ";");
        }
        ++column;
        Ascii(&style, "\"");
        HtmlEmitStartTag(&stream, kHtmlTagTd, cell + Narrow(style));
        int32_t pieces = 0;
        for (KwpCell* piece = c; piece != nullptr && pieces < 256; ++pieces) {
          KwpLinkedText* text = piece->m_pFrame != nullptr ? piece->m_pFrame->linkedText() : nullptr;
          if (text != nullptr) flow(text->first(), [text](KwpLine* l) { return text->nextInList(l); });
          piece = piece->isSplitPiece() && piece->m_nPieceState != 3 ? piece->findNextPiece() : nullptr;
        }
        HtmlEmitEndTag(&stream, kHtmlTagTd);
        rowSpanning = rowSpanning || rowspan > 1;
      }
      if (rowSpanning) {
        // Readers that cannot stretch a row under a cell spanning rows get
        // the row's height from a hidden cell of no width.
        // One piece, the cell right after the condition.
        stream.writeText("\r\n<![if !supportMisalignedRows]><td" + HtmlFormatAttrName(kHtmlTagTd, kTdWidth) +
                         "\"0\"" + HtmlFormatAttrName(kHtmlTagTd, kTdHeight) + "\"" + rowPixels +
                         "\" style=\"border:none\"></td><![endif]>\r\n");
      }
      HtmlEmitEndTag(&stream, kHtmlTagTr);
      ++rowIndex;
    }
    // Cells whose edges do not line up from row to row: a hidden row of one
    // borderless cell per column fixes the column widths for readers that
    // cannot place misaligned cells by their spans.
    int32_t widest = 1;
    for (KwpRow* r = t->getRowAt(0); r != nullptr; r = r->next()) {
      int32_t cells = 0;
      for (int32_t i = 0; i < r->getCellCount(); ++i) {
        KwpCell* c = r->getCellAt(i);
        if (c != nullptr && c->m_pFrame != nullptr) ++cells;
      }
      widest = std::max(widest, cells);
    }
    if (x.size() > 1 && static_cast<int64_t>(x.size()) - 1 > widest) {
      Ascii(&out, "\r\n<![if !supportMisalignedColumns]>");
      HtmlEmitStartTag(&stream, kHtmlTagTr, "height=\"0\"");
      for (size_t k = 1; k < x.size(); ++k) {
        const std::string width = std::to_string(std::max(0, HtmlTwipsToPixels(x[k] - x[k - 1])));
        HtmlEmitStartTag(&stream, kHtmlTagTd, HtmlFormatAttrName(kHtmlTagTd, kTdWidth) + "\"" + width +
                                                  "\" style=\"border:none\"");
        HtmlEmitEndTag(&stream, kHtmlTagTd);
      }
      HtmlEmitEndTag(&stream, kHtmlTagTr);
      Ascii(&out, "\r\n<![endif]>");
    }
    HtmlEmitEndTag(&stream, kHtmlTagTable);
    ++blocks;
    --m_depth;
  }

  // The first cell of a row that has a text frame, or null.
  static const KwpCell* FirstCell(KwpRow* r) {
    for (int32_t i = 0; i < r->getCellCount(); ++i) {
      const KwpCell* c = r->getCellAt(i);
      if (c != nullptr && c->m_pFrame != nullptr) return c;
    }
    return nullptr;
  }

  KwpDoc* m_doc;
  std::vector<HtmlExportPart>* m_parts;
  std::map<uint32_t, std::string> m_names;
  int32_t m_shapeTypes = 0;  // _kelo numbers given
  int32_t m_fallbacks = 0;
  bool m_open = false, m_empty = true, m_spanOpen = false, m_afterTable = false, m_inLink = false;
  bool m_breakNext = false;  // the next paragraph starts a new page
  bool m_selection = false;  // the frames of a selection are written
  bool m_prevBoxed = false;  // the paragraph before had lines on all four sides
  bool m_lastSpace = false;  // the paragraph's last character written was a space
  int32_t m_paragraphs = 0;  // paragraphs opened so far
  std::u16string m_before;  // the output before an open link
  uint16_t m_spanProps = 0;
  int32_t m_paraIndex = 0;
  int32_t m_depth = 0;
  uint32_t m_linesWritten = 0;
  std::map<const KwpFrame*, int32_t> m_stacking;  // frame list order, made on first use
  // The written document's root: its link records and picture base name.
  HtmlDocumentElement m_root;
};

}  // namespace

bool HtmlExporter::exportText(KwpDoc* doc, KwpLine* lines, bool wholePage, std::u16string* out,
                              std::vector<HtmlExportPart>* parts, KwpLine* last) {
  out->clear();
  if (doc == nullptr) return false;
  KwpLine* first = lines != nullptr ? lines : doc->getFirstBodyLine();
  if (first == nullptr) return false;
  KrContainerTimeCheck();
  Writer w(doc, parts);
  w.flow(first, [last](KwpLine* l) { return l == last ? nullptr : l->nextInFlow(); });
  // Links to the top of the document find their anchor first.
  if (w.linksToTop()) w.out.insert(0, u"\r\n<a name=\"_top\"></a>");
  if (!wholePage) {
    *out = std::move(w.out);
    // The body content starts with its first tag.
    if (out->size() >= 2 && (*out)[0] == u'\r' && (*out)[1] == u'\n') out->erase(0, 2);
    return w.blocks > 0;
  }
  // The page's settings: the document's page colour (white is the page's
  // own) and the first page's margins, in pixels.
  HtmlDocumentElement& root = w.root();
  if (doc->m_nBackgroundColour != 0xFFFFFFFFu && doc->m_nBackgroundColour != 0xFFFFFF) {
    root.backgroundColour = doc->m_nBackgroundColour;
  }
  if (KwpPage* page = doc->getPageAt(1)) {
    root.leftMargin = HtmlTwipsToPixels(page->getLeftMargin());
    root.topMargin = HtmlTwipsToPixels(page->getTopMargin());
  }
  HtmlOutputStream page;
  root.write(&page, w.out);
  *out = page.take();
  return true;
}

uint16_t* HtmlExporter::exportToBuffer(KwpDoc* doc, KwpLine* first, KwpLine* last) {
  std::u16string text;
  try {
    if (!exportText(doc, first, false, &text, nullptr, last) || text.empty()) return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  const size_t bytes = (text.size() + 1) * sizeof(uint16_t);
  if (bytes > 0x7FFFFFFF) return nullptr;
  auto* buffer = static_cast<uint16_t*>(KrMalloc(static_cast<int32_t>(bytes)));
  if (buffer == nullptr) return nullptr;
  for (size_t i = 0; i < text.size(); ++i) buffer[i] = text[i];
  buffer[text.size()] = 0;
  return buffer;
}

uint16_t* HtmlExporter::exportFramesToBuffer(KwpDoc* doc, const std::vector<KwpFrame*>& frames) {
  if (doc == nullptr || frames.empty()) return nullptr;
  std::u16string text;
  try {
    Writer w(doc, nullptr);
    w.frames(frames);
    if (w.blocks == 0) return nullptr;
    text = std::move(w.out);
    if (text.size() >= 2 && text[0] == u'\r' && text[1] == u'\n') text.erase(0, 2);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (text.empty() || (text.size() + 1) * sizeof(uint16_t) > 0x7FFFFFFF) return nullptr;
  auto* buffer = static_cast<uint16_t*>(KrMalloc(static_cast<int32_t>((text.size() + 1) * sizeof(uint16_t))));
  if (buffer == nullptr) return nullptr;
  for (size_t i = 0; i < text.size(); ++i) buffer[i] = text[i];
  buffer[text.size()] = 0;
  return buffer;
}

std::string HtmlEncodeQuotedPrintable(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  size_t column = 0;
  auto put = [&](const char* s, size_t n) {
    // Soft line breaks keep lines within 76 characters.
    if (column + n > 75) {
      out += "=\r\n";
      column = 0;
    }
    out.append(s, n);
    column += n;
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      // A line break stays one; blanks before it are encoded.
      if (!out.empty() && column > 0 && (out.back() == ' ' || out.back() == '\t')) {
        const char last = out.back();
        out.pop_back();
        const char enc[3] = {'=', kHex[last >> 4], kHex[last & 15]};
        --column;
        put(enc, 3);
      }
      out += "\r\n";
      column = 0;
      ++i;
      continue;
    }
    if ((c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t') {
      const char ch = static_cast<char>(c);
      put(&ch, 1);
    } else {
      const char enc[3] = {'=', kHex[c >> 4], kHex[c & 15]};
      put(enc, 3);
    }
  }
  return out;
}

std::string HtmlEncodeBase64(const std::string& bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve(bytes.size() * 4 / 3 + bytes.size() / 57 * 2 + 8);
  size_t column = 0;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t a = static_cast<unsigned char>(bytes[i]);
    const uint32_t b = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    const uint32_t c = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0;
    const uint32_t v = a << 16 | b << 8 | c;
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += i + 1 < bytes.size() ? kAlphabet[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
    column += 4;
    if (column >= 76) {
      out += "\r\n";
      column = 0;
    }
  }
  if (column > 0) out += "\r\n";
  return out;
}

std::string HtmlExporter::mhtBytes(const std::string& pageUtf8, const std::vector<HtmlExportPart>& parts) {
  // A boundary that no quoted-printable or base64 line can hold ("_" and
  // "=" at its start never begin an encoded line this way).
  const std::string boundary = "----=_NextPart_KTX_0001";
  std::string s;
  s += "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"" + boundary +
       "\"; type=\"text/html\"\r\n\r\nThis is a multi-part message in MIME format.\r\n\r\n";
  s += "--" + boundary + "\r\nContent-Type: text/html; charset=\"utf-8\"\r\n"
       "Content-Transfer-Encoding: quoted-printable\r\nContent-Location: page.htm\r\n\r\n";
  s += HtmlEncodeQuotedPrintable(pageUtf8);
  s += "\r\n";
  for (const HtmlExportPart& p : parts) {
    s += "\r\n--" + boundary + "\r\nContent-Type: " + p.contentType +
         "\r\nContent-Transfer-Encoding: base64\r\nContent-ID: <" + p.name + ">\r\nContent-Location: " + p.name +
         "\r\n\r\n";
    s += HtmlEncodeBase64(p.bytes);
  }
  s += "\r\n--" + boundary + "--\r\n";
  return s;
}

namespace {

// Writes bytes to path through "<path>.qbk" renamed over it; false (and no
// file) when any of it failed.
bool WriteWhole(const std::string& target, const std::string& bytes) {
  const std::string temporary = target + ".qbk";
  KrFile* file = KrFileOpen(temporary.c_str(), "wb", 0, 0, 0);
  if (file == nullptr) return false;
  bool ok = true;
  for (size_t at = 0; at < bytes.size() && ok;) {
    const int32_t n = static_cast<int32_t>(std::min<size_t>(bytes.size() - at, 1 << 20));
    ok = KrFileWrite(file, bytes.data() + at, n) == n;
    at += static_cast<size_t>(n);
  }
  ok = KrFileClose(file) == 0 && ok;
  if (ok) ok = std::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

// Sets the clipboard page's picture folder for one write and clears it
// again, also when the write unwinds.
struct PictureFolderScope {
  explicit PictureFolderScope(const char* folder) { g_pictureFolder = folder != nullptr ? folder : ""; }
  ~PictureFolderScope() { g_pictureFolder.clear(); }
  PictureFolderScope(const PictureFolderScope&) = delete;
  PictureFolderScope& operator=(const PictureFolderScope&) = delete;
};

}  // namespace

int32_t HtmlExporter::writeBlockFile(KwpDoc* doc, KwpLine* first, const std::vector<KwpFrame*>& frames,
                                     const char* path, const char* pictureFolder) {
  if (path == nullptr || *path == 0 || doc == nullptr || (first == nullptr && frames.empty())) return 0;
  std::string bytes;
  try {
    PictureFolderScope scope(pictureFolder);
    std::u16string page;
    if (first != nullptr) {
      if (!exportText(doc, first, true, &page, nullptr)) return 0;
    } else {
      Writer w(doc, nullptr);
      w.frames(frames);
      if (w.blocks == 0) return 0;
      HtmlOutputStream out;
      w.root().write(&out, w.out);
      page = out.take();
    }
    bytes = HtmlToUtf8(page);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return WriteWhole(path, bytes) ? 1 : 0;
}

int32_t HtmlExporter::exportToTempFile(const char* path, KwpDoc* doc, KwpLine* lines) {
  if (path == nullptr || *path == 0 || doc == nullptr) return 0;
  std::string bytes;
  try {
    std::u16string page;
    std::vector<HtmlExportPart> parts;
    if (!exportText(doc, lines, true, &page, &parts)) return 0;
    bytes = mhtBytes(HtmlToUtf8(page), parts);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return WriteWhole(path, bytes) ? 1 : 0;
}
