// Form controls of the element walk: each input, select and textarea
// becomes a small box, made as a table of one cell that shows the control's
// caption, text or chosen option, with the fill and line of its kind.
// Hidden inputs show nothing.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "common/KrHeap.h"
#include "html/HtmlCss.h"
#include "html/HtmlElement.h"
#include "html/HtmlImport.h"
#include "html/HtmlTable.h"
#include "html/HtmlText.h"
#include "kwp/KwpFrame.h"
#include "kwp/KwpHtmlControl.h"

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = HtmlLowerAscii(c);
  return s;
}

// The width a text takes at the controls' size, in pixels.
int32_t TextPixels(const std::u16string& text) { return static_cast<int32_t>(std::min<size_t>(text.size(), 2000)) * 8; }

int32_t Number(const HtmlElement* e, const char* name, int32_t unset, int32_t limit) {
  const std::u16string* v = e->attribute(name);
  if (v == nullptr) return unset;
  const int32_t n = HtmlParseLengthAttribute(HtmlToUtf8(*v));
  return n > 0 ? std::min(n, limit) : unset;
}

char* HeapCopy(const std::string& s) {
  auto* copy = static_cast<char*>(KrMalloc(static_cast<int32_t>(s.size() + 1)));
  if (copy != nullptr) std::memcpy(copy, s.c_str(), s.size() + 1);
  return copy;
}

// The text of an element's text children.
std::u16string TextOf(const HtmlElement* e) {
  std::u16string s;
  for (const HtmlElement* c : e->children()) {
    if (c->isText() && s.size() < 4096) s += c->text;
  }
  return s;
}

// The control as the export writes it back: its tag, its attributes, and
// its text (a text area's) or its options ("#option" pairs, "#selected"
// for the chosen ones). Null when memory runs out.
KwpHtmlControl* ControlOf(const HtmlElement* e) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& a : e->attributes) {
    if (pairs.size() >= 256) break;
    pairs.emplace_back(a.first, HtmlToUtf8(a.second));
  }
  std::string value;
  if (e->tag() == kHtmlTagTextarea) value = HtmlToUtf8(e->text.substr(0, 1 << 16));
  if (e->tag() == kHtmlTagSelect) {
    for (const HtmlElement* c : e->children()) {
      if (c->tag() != kHtmlTagOption || pairs.size() >= 1024) continue;
      pairs.emplace_back(c->attribute("selected") != nullptr ? "#selected" : "#option", HtmlToUtf8(TextOf(c)));
    }
  }
  KwpHtmlControl* control = nullptr;
  try {
    control = new KwpHtmlControl();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  control->setName(HtmlTagInfoOf(e->tag()).name);
  if (!value.empty()) control->setValue(value.c_str());
  if (!pairs.empty()) {
    control->options = static_cast<KwpHtmlControl::Option*>(
        KrMalloc(static_cast<int32_t>(pairs.size() * sizeof(KwpHtmlControl::Option))));
    for (size_t i = 0; control->options != nullptr && i < pairs.size(); ++i) {
      KwpHtmlControl::Option& o = control->options[i];
      o.first = HeapCopy(pairs[i].first);
      o.second = HeapCopy(pairs[i].second);
      control->optionCount = static_cast<uint16_t>(i + 1);
    }
  }
  return control;
}

}  // namespace

void HtmlConverter::formControl(const HtmlElement* e, const HtmlStyle& s) {
  if (s.hidden || m_tables.size() >= static_cast<size_t>(kMaxTableDepth)) return;
  const int16_t tag = e->tag();
  std::u16string caption;
  int32_t width = 0, height = 20;
  uint32_t fill = 0xC0C0C0, line = 0x808080;
  if (tag == kHtmlTagInput) {
    const std::u16string* typeAttr = e->attribute("type");
    const std::string type = typeAttr != nullptr ? Lower(HtmlToUtf8(*typeAttr)) : "text";
    const bool checked = e->attribute("checked") != nullptr;
    const std::u16string* value = e->attribute("value");
    if (value != nullptr) caption = *value;
    if (type == "hidden") return;
    if (type == "checkbox" || type == "radio") {
      caption = checked ? (type == "radio" ? u"\u25CF" : u"\u2713") : u"";
      width = height = 22;
      fill = 0xFFFFFF;
    } else if (type == "button" || type == "submit" || type == "reset" || type == "image") {
      if (caption.empty() && type == "submit") caption = u"Submit";
      if (caption.empty() && type == "reset") caption = u"Reset";
      const int32_t w = TextPixels(caption);
      width = w > 0 ? w + w * 3 / 13 + 5 : 13;
      fill = 0xC5D0D6;
      line = 0x6A3C00;
    } else {
      const std::u16string* sizeAttr = e->attribute("size");
      const int32_t size = sizeAttr == nullptr ? 0 : std::max(1, Number(e, "size", 10, 1000));
      width = size > 0 ? size * 7 + 10 : 101;
      fill = 0xFFFFFF;
      line = 0xB99D7F;
      if (type == "password") caption.assign(caption.size(), u'\u2022');
    }
  } else if (tag == kHtmlTagSelect) {
    std::u16string chosen, longest;
    bool any = false;
    for (const HtmlElement* c : e->children()) {
      const HtmlElement* option = c;
      if (option->tag() != kHtmlTagOption) continue;
      const std::u16string text = TextOf(option);
      if (!any || option->attribute("selected") != nullptr) chosen = text;
      any = true;
      if (text.size() > longest.size()) longest = text;
    }
    caption = chosen;
    width = TextPixels(longest.empty() ? u"  " : longest) + 23;
    height = Number(e, "size", 1, 100) * 20;
    line = 0;
  } else {
    caption = e->text;  // the raw content of the text area
    while (!caption.empty() && (caption.back() == u'\n' || caption.back() == u'\r')) caption.pop_back();
    width = Number(e, "cols", 20, 1000) * 7 + 21;
    height = Number(e, "rows", 1, 1000) * 15 + 5;
    fill = 0xFFFFFF;
    line = 0;
  }

  // The layout places tables on lines of their own: the control ends the
  // paragraph before it, and the text after it starts another.
  endParagraph();
  auto t = std::make_unique<TableBuild>();
  t->element = e;
  t->available = textWidth();
  t->width = width;
  t->fill = fill;
  t->lineColour = line;
  t->lineWidth = 15;
  t->insets = 30;
  TableRow row;
  row.element = e;
  t->rows.push_back(row);
  m_tables.push_back(std::move(t));
  Frame f;
  f.element = e;
  beginCell(e, &f);
  m_tables.back()->attachment.reset(ControlOf(e));
  TableBuild* built = m_tables.back().get();
  built->open->width = width;
  built->open->height = height;
  text(caption, s, tag == kHtmlTagTextarea);
  endCell();
  endTable();
}
