/*
 * Keeps tags such as embeds, scripts and form markers as a name, attribute pairs, a size and a
 * content, so that they can pass through the document and be written out as markup again. An
 * HtmlObjectElement is filled from attribute text, a parsed element or a control record, and all
 * three go through add, which keeps attrNames and attrValues in step. A size above zero is a plain
 * length and one below zero a percentage, in the element as in the record.
 * HtmlConverter::objectFrame makes the way into the document: it copies the element into a
 * KwpHtmlControl, puts that in a frame and sets a character for the frame in the text.
 */
#include "html/HtmlObject.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/context/KrHeap.h"
#include "html/HtmlElement.h"
#include "html/HtmlImport.h"
#include "html/HtmlOutputStream.h"
#include "html/HtmlTable.h"
#include "html/HtmlText.h"
#include "html/HtmlValues.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/base/KwpHtmlControl.h"
#include "kwp/model/document/KwpPage.h"

namespace {

// A kept tag with its size when no attribute gives one. A container is written as a lone start or
// end tag, without content; embedded is what isEmbeddedTag answers.
struct ObjectTag {
  const char* name;
  int32_t width, height;
  bool container;
  bool embedded;
};

// The sizes of "object" and "embed" are repeated as numbers in attributeText, which leaves them
// out of the markup; a change here needs the same change there.
constexpr ObjectTag kObjectTags[] = {
    {"embed", 16, 16, false, true},   {"applet", 100, 50, false, true}, {"object", 100, 50, false, true},
    {"audio", 100, 50, false, true},  {"video", 300, 200, false, true}, {"map", 1, 1, false, false},
    {"script", 1, 1, false, false},   {"form", 1, 1, true, false},      {"marquee", 1, 1, true, false},
    {"menu", 1, 1, true, false},      {"samp", 1, 1, true, false},      {"tbody", 1, 1, true, false},
    {"tfoot", 1, 1, true, false},     {"thead", 1, 1, true, false},     {"tt", 1, 1, true, false},
    {"var", 1, 1, true, false},
};

const ObjectTag* Find(const char* name) {
  if (name == nullptr) return nullptr;
  for (const ObjectTag& t : kObjectTags) {
    if (HtmlEqualsNoCase(t.name, name)) return &t;
  }
  return nullptr;
}

bool IsBlank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

// Without the double quotes round it (a quote that only ends the value is
// part of it: 'say "hi"').
RcString Unquoted(const RcString& v) {
  const char* s = v.c_str();
  const int32_t n = v.length();
  // At least two characters are needed, so a lone quote is not taken for both ends. Only one pair
  // is removed.
  if (n >= 2 && s[0] == '"' && s[n - 1] == '"') return RcString(s + 1, n - 2);
  return v;
}

void AppendUtf8(std::u16string* out, const RcString& text) {
  HtmlUtf8Decode(reinterpret_cast<const uint8_t*>(text.c_str()), text.length(), out);
}

void Append(RcString* out, const char* s) { out->append(s, static_cast<int32_t>(std::strlen(s))); }

void AppendSize(RcString* out, const char* name, int32_t v) {
  Append(out, " ");
  Append(out, name);
  Append(out, "=");
  // A negative size is a percentage: -50 is written as 50%. Widening before the sign change keeps
  // the smallest int32_t from overflowing.
  const std::string n = std::to_string(v < 0 ? -static_cast<int64_t>(v) : v);
  Append(out, n.c_str());
  if (v < 0) Append(out, "%");
}

}  // namespace

HtmlObjectElement::HtmlObjectElement(const char* name) : tagName(name) {
  const ObjectTag* t = Find(name);
  // A name outside the table leaves the size and the container flag at their declared defaults.
  if (t != nullptr) {
    width = t->width;
    height = t->height;
    isContainer = t->container;
  }
}

bool HtmlObjectElement::isObjectTag(const char* name) { return Find(name) != nullptr; }

bool HtmlObjectElement::isEmbeddedTag(const char* name) {
  const ObjectTag* t = Find(name);
  return t != nullptr && t->embedded;
}

void HtmlObjectElement::add(const char* name, int32_t nameLength, const char* value, int32_t valueLength) {
  // Pairs without a name, and those past the limit, are dropped whole, so that index i means the
  // same attribute in both lists.
  if (nameLength <= 0 || attrNames.size() >= kMaxAttributes) return;
  attrNames.emplace_back(name, nameLength);
  attrValues.emplace_back(value, valueLength);
}

void HtmlObjectElement::readAttributeText(const char* text) {
  if (text == nullptr) return;
  const char* p = text;
  // Text beyond kMaxText is not looked at, and end bounds every scan below, so a missing
  // terminator within that length does no harm.
  const char* end = text + strnlen(text, kMaxText);
  auto skipBlanks = [&]() {
    while (p < end && IsBlank(*p)) ++p;
  };
  // The first blank or "=" from p, or end.
  auto separator = [&]() {
    const char* q = p;
    while (q < end && !IsBlank(*q) && *q != '=') ++q;
    return q;
  };
  // A value from p: quoted to its closing quote (scanning goes on after the
  // next blank), else to the next blank.
  auto value = [&](const char* name, int32_t nameLength) {
    skipBlanks();
    if (p < end && (*p == '"' || *p == '\'')) {
      const char quote = *p++;
      const char* close = static_cast<const char*>(std::memchr(p, quote, static_cast<size_t>(end - p)));
      // A value whose quote is never closed runs to the end of the text.
      const char* stop = close != nullptr ? close : end;
      add(name, nameLength, p, static_cast<int32_t>(stop - p));
      // From the closing quote the scan moves to the next blank, so characters stuck to the quote
      // are lost: in a="x"y b=1 the y is dropped and b is read as usual.
      p = stop;
      while (p < end && !IsBlank(*p)) ++p;
    } else {
      const char* q = p;
      while (q < end && !IsBlank(*q)) ++q;
      add(name, nameLength, p, static_cast<int32_t>(q - p));
      p = q;
    }
    skipBlanks();
  };
  skipBlanks();
  // A name that was followed by a blank and waits to see whether "=" comes next. With "width = 50"
  // the name is held here, then the "=" is met and 50 becomes its value.
  const char* pending = nullptr;
  int32_t pendingLength = 0;
  while (p < end) {
    if (pending == nullptr) {
      const char* q = separator();
      // The last word of the text has neither "=" nor a blank after it and is a flag.
      if (q == end) {
        add(p, static_cast<int32_t>(end - p), "", 0);
        p = end;
        break;
      }
      // A stray "=" gives a name of length 0; its value is still read, which moves the scan on,
      // and add then drops the pair.
      if (*q == '=') {
        const char* name = p;
        p = q + 1;
        value(name, static_cast<int32_t>(q - name));
        continue;
      }
      pending = p;
      pendingLength = static_cast<int32_t>(q - p);
      p = q;
      skipBlanks();
      continue;
    }
    // After a name.
    if (*p == '=') {
      ++p;
      value(pending, pendingLength);
      pending = nullptr;
      continue;
    }
    // A name without a value: a flag; what follows is read afresh.
    add(pending, pendingLength, "", 0);
    // The scan position stays where it is, so in "loop autoplay=1" the flag "loop" is stored first
    // and "autoplay" is read as a new name in the next round.
    pending = nullptr;
  }
  // The text ended in blanks after a name.
  if (pending != nullptr) add(pending, pendingLength, "", 0);
  readSize();
}

bool HtmlObjectElement::sized() const {
  // For the other tags width and height are ordinary attributes, and the size keeps its value.
  return tagName.equalsNoCase("embed") || tagName.equalsNoCase("object") || tagName.equalsNoCase("applet") ||
         tagName.equalsNoCase("video");
}

void HtmlObjectElement::readSize() {
  if (!sized()) return;
  for (size_t i = 0; i < attrNames.size(); ++i) {
    // A flag such as a bare "width" says nothing about the size.
    if (attrNames[i].empty() || attrValues[i].empty()) continue;
    // The size read as a length of the page (millimetres, percentages,
    // leading digits); a value it cannot read keeps the size as it is.
    const std::string v = Unquoted(attrValues[i]).c_str();
    // The present size is handed in as the fallback. The pairs are read in order, so of two widths
    // the later one counts.
    if (attrNames[i].equalsNoCase("width")) width = HtmlParseLength(v.c_str(), width);
    if (attrNames[i].equalsNoCase("height")) height = HtmlParseLength(v.c_str(), height);
  }
}

void HtmlObjectElement::readElement(const HtmlElement* e) {
  if (e == nullptr) return;
  for (const auto& a : e->attributes) {
    const std::string v = HtmlToUtf8(a.second);
    // The value is cut to kMaxText bytes after its conversion to UTF-8; the content below is cut
    // before it, in characters of the element's text.
    add(a.first.data(), static_cast<int32_t>(a.first.size()), v.data(),
        static_cast<int32_t>(std::min<size_t>(v.size(), kMaxText)));
  }
  if (!e->text.empty()) {
    const std::string raw = HtmlToUtf8(e->text.substr(0, kMaxText));
    content = RcString(raw.data(), static_cast<int32_t>(raw.size()));
  }
  readSize();
}

void HtmlObjectElement::readControl(const KwpHtmlControl& c) {
  for (uint16_t i = 0; c.options != nullptr && i < c.optionCount; ++i) {
    // A null string is read as empty; for a name that means add drops the pair.
    const char* n = c.options[i].first != nullptr ? c.options[i].first : "";
    const char* v = c.options[i].second != nullptr ? c.options[i].second : "";
    add(n, static_cast<int32_t>(strnlen(n, kMaxText)), v, static_cast<int32_t>(strnlen(v, kMaxText)));
  }
  if (c.value != nullptr) content = RcString(c.value, static_cast<int32_t>(strnlen(c.value, kMaxText)));
  // Zero means that the record has no size, and the tag's default stays. readSize is not called
  // here, so the record's size counts and not the one in its attributes.
  if (c.width != 0) width = c.width;
  if (c.height != 0) height = c.height;
  isEndMarker = c.kind == kHtmlObjectContainerEnd;
  // The end marker is a container too, which keeps write from giving it content or a second end
  // tag.
  if (c.kind == kHtmlObjectContainerStart || c.kind == kHtmlObjectContainerEnd) isContainer = true;
}

RcString HtmlObjectElement::getAttribute(const char* name) const {
  for (size_t i = 0; i < attrNames.size(); ++i) {
    // The first attribute of that name is answered. A flag without a value and an absent attribute
    // both give an empty string.
    if (attrNames[i].equalsNoCase(name)) return Unquoted(attrValues[i]);
  }
  return RcString();
}

RcString HtmlObjectElement::attributeText() const {
  RcString pairs;
  bool namedWidth = false, namedHeight = false;
  for (size_t i = 0; i < attrNames.size(); ++i) {
    const RcString v = Unquoted(attrValues[i]);
    if (attrNames[i].equalsNoCase("width")) namedWidth = true;
    if (attrNames[i].equalsNoCase("height")) namedHeight = true;
    Append(&pairs, " ");
    pairs.append(attrNames[i].c_str(), attrNames[i].length());
    // A flag is written as its bare name.
    if (v.empty()) continue;
    // The value goes between double quotes unless it holds one itself: say "hi" is put between
    // single quotes.
    const bool quote = std::memchr(v.c_str(), '"', static_cast<size_t>(v.length())) != nullptr;
    if (quote && std::memchr(v.c_str(), '\'', static_cast<size_t>(v.length())) != nullptr) {
      // Both quotes inside: the double ones become references.
      Append(&pairs, "=\"");
      for (int32_t k = 0; k < v.length(); ++k) {
        if (v.at(k) == '"') {
          Append(&pairs, "&quot;");
        } else {
          pairs.append(v.at(k));
        }
      }
      Append(&pairs, "\"");
      continue;
    }
    Append(&pairs, quote ? "='" : "=\"");
    pairs.append(v.c_str(), v.length());
    Append(&pairs, quote ? "'" : "\"");
  }
  // A container's own attributes are all it has; no size is added.
  if (isContainer) return pairs;
  RcString size;
  const bool applet = tagName.equalsNoCase("applet");
  const bool object = tagName.equalsNoCase("object");
  const bool embed = tagName.equalsNoCase("embed");
  // A size is added only when no attribute named it. An applet then gets it in any case, "object"
  // and "embed" only when it differs from their defaults, and the other tags not at all.
  if (!namedWidth && (applet || (object && width != 100) || (embed && width != 16))) AppendSize(&size, "width", width);
  if (!namedHeight && (applet || (object && height != 50) || (embed && height != 16))) {
    AppendSize(&size, "height", height);
  }
  // The added size stands before the attributes, not after them.
  size.append(pairs.c_str(), pairs.length());
  return size;
}

void HtmlObjectElement::write(std::u16string* out) const {
  if (out == nullptr || tagName.empty()) return;
  const RcString attributes = attributeText();
  out->append(isEndMarker ? u"</" : u"<");
  AppendUtf8(out, tagName);
  if (!isEndMarker) AppendUtf8(out, attributes);
  out->push_back(u'>');
  // A container's start and end are separate objects, so one tag is all that each writes.
  if (isContainer) return;
  if (!content.empty()) AppendUtf8(out, content);
  out->append(u"</");
  AppendUtf8(out, tagName);
  out->push_back(u'>');
}

void HtmlObjectElement::write(HtmlOutputStream* stream) const {
  if (stream == nullptr || tagName.empty()) return;
  if (isEndMarker) {
    HtmlEmitClosingStartTag(stream, tagName.c_str(), nullptr);
    return;
  }
  // The start tag takes the same attribute text as the string form above, so both outputs quote
  // values and leave out default sizes alike.
  HtmlEmitStartTag(stream, tagName.c_str(), attributeText().c_str());
  if (isContainer) return;
  if (!content.empty()) stream->writeText(content.c_str());
  HtmlEmitEndTag(stream, tagName.c_str());
}

void HtmlConverter::objectFrame(const HtmlElement* e, const HtmlStyle& s, const int32_t* size,
                                uint16_t kind) {
  const bool marker = kind == kHtmlObjectContainerStart || kind == kHtmlObjectContainerEnd;
  // Markers are made even for a hidden container, so that its start and its end both reach the
  // document.
  if (s.hidden && !marker) return;
  KwpPage* page = currentPage();
  if (page == nullptr) return;
  HtmlObjectElement object(e->name.empty() ? HtmlTagInfoOf(e->tag()).name : e->name.c_str());
  // An end marker stands for an end tag, which has no attributes to read.
  if (kind != kHtmlObjectContainerEnd) object.readElement(e);
  // Markers are written without content, so their record holds none.
  if (marker) object.content = RcString();
  // A size handed in by the caller takes the place of the one read from the attributes.
  if (size != nullptr) {
    object.width = size[0];
    object.height = size[1];
  }
  // Percentages of the text's width (and of the page's text height).
  int64_t w = object.width, h = object.height;
  // The result is divided by 15 because the frame size below multiplies by 15 again. With a text
  // width of 9000 and a size of -50, w is 9000 * 50 / 100 / 15 = 300, and the frame gets 4500.
  if (w < 0) w = static_cast<int64_t>(textWidth()) * -w / 100 / 15;
  if (h < 0) {
    const int32_t tall = page->getHeight() - page->getTopMargin() - page->getBottomMargin();
    // Where the margins leave no height, 14000 is used so that the percentage still gives one.
    h = static_cast<int64_t>(tall > 0 ? tall : 14000) * -h / 100 / 15;
  }
  // A kept tag (a container's marker, a script, a map) shows nothing: its
  // frame takes no room in the line, or a pixel of it would wrap onto a
  // line of its own after a picture that fills a narrow cell. Its record
  // keeps the size it was read with.
  const bool keptTag = marker || e->tag() == kHtmlTagScript || e->tag() == kHtmlTagMap;
  // The product is formed in 64 bits and brought into 1 to 31680 before it is narrowed, so a huge
  // attribute cannot overflow, and a visible object never shrinks to nothing.
  const int32_t width =
      keptTag ? 0 : static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(w * 15, 31680)));
  const int32_t height =
      keptTag ? 0 : static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(h * 15, 31680)));

  KwpHtmlControl* control = nullptr;
  // Without memory for the record the tag is left out; no frame exists yet that would have to be
  // undone.
  try {
    control = new KwpHtmlControl();
  } catch (const std::bad_alloc&) {
    return;
  }
  control->setName(object.tagName.c_str());
  if (!object.content.empty()) control->setValue(object.content.c_str());
  control->kind = kind;
  // The record takes the size as it was read, percentages still negative, so that writing gives
  // "50%" again and not the measured width.
  control->width = object.width;
  control->height = object.height;
  const size_t n = object.attrNames.size();
  if (n > 0) {
    control->options = static_cast<KwpHtmlControl::Option*>(
        KrMalloc(static_cast<int32_t>(n * sizeof(KwpHtmlControl::Option))));
    if (control->options != nullptr) {
      for (size_t i = 0; i < n; ++i) {
        KwpHtmlControl::Option& o = control->options[i];
        // Both pointers are cleared before the count includes the entry, so the record never
        // counts an option with unset pointers. A failed allocation leaves null, which readControl
        // takes for an empty string.
        o.first = o.second = nullptr;
        control->optionCount = static_cast<uint16_t>(i + 1);
        const RcString* texts[2] = {&object.attrNames[i], &object.attrValues[i]};
        char** slots[2] = {&o.first, &o.second};
        for (int k = 0; k < 2; ++k) {
          const int32_t len = texts[k]->length();
          *slots[k] = static_cast<char*>(KrMalloc(len + 1));
          // The extra byte copies the terminator, as readers of the record measure its strings.
          if (*slots[k] != nullptr) std::memcpy(*slots[k], texts[k]->c_str(), static_cast<size_t>(len) + 1);
        }
      }
    }
  }
  KwpFrame* f = m_doc->createFrame(kKwpFrameHtmlControl);
  f->setContent(control);
  f->m_rect = KrRect(0, 0, width, height);
  f->setPage(page, 0);
  f->m_nCreationPage = page->m_nPageNumber;
  f->m_nOrderKey = page->nextOrderKey();
  f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x01);  // in the text
  f->ensureStamp();
  m_doc->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
  // The character that stands for the frame in the text carries the id as a 16-bit code, so an id
  // outside 1 to 0xFFFF gets no character.
  if (f->m_nId <= 0 || f->m_nId > 0xFFFF) return;
  if (m_frameWidths.size() < 65536) {
    m_frameWidths[f->m_nId] = width;
    m_frameHeights[f->m_nId] = height;
  }
  // A kept tag (a container's marker, a script, a map) between paragraphs
  // waits for the next one rather than opening a line of its own.
  if (keptTag && m_inPara && m_lastSpace && !m_cells.empty() && m_cells.back().getKind() == kKwpCharText &&
      m_cells.back().code == u' ') {
    // Before the space that ends the words so far: the space still
    // collapses with what follows, and a line full to that space does not
    // wrap for the marker.
    KwpChar c;
    c.set(static_cast<uint16_t>(f->m_nId), propsOf(s, false), kKwpCharObject, 0);
    // The cells "a" and " " become "a", marker, " ". The space is still the last cell, so
    // m_lastSpace stays true without being touched.
    m_cells.insert(m_cells.end() - 1, c);
    return;
  }
  if (keptTag && !m_inPara) {
    KwpChar c;
    c.set(static_cast<uint16_t>(f->m_nId), propsOf(s, false), kKwpCharObject, 0);
    // The character waits here until there is a paragraph to hold it; the limit bounds a page made
    // of nothing but markers.
    if (m_keptMarkers.size() < 4096) m_keptMarkers.push_back(c);
    return;
  }
  // Visible objects come here, and so do kept tags inside a paragraph that does not end in a plain
  // space.
  anchorFrame(f, s);
}
