// Form controls of the element walk: each input, select, textarea and
// button becomes a small text box in the line that shows the control's
// caption, text or chosen option, with the fill and line of its kind; check
// boxes and radio buttons are pictures of their own. Hidden inputs show
// nothing.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "common/context/KrHeap.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "html/HtmlCss.h"
#include "html/HtmlElement.h"
#include "html/HtmlImport.h"
#include "html/HtmlTable.h"
#include "html/HtmlText.h"
#include "kwp/layout/KwpFieldText.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/base/KwpHtmlControl.h"
#include "kwp/model/document/KwpPage.h"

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

// The words of an element and of the elements in it (a button's label may
// sit in spans), blanks collapsed; bounded in depth and length.
void AppendWords(const HtmlElement* e, std::u16string* out, int32_t depth) {
  if (depth > 16) return;
  for (const HtmlElement* c : e->children()) {
    if (out->size() >= 1024) return;
    if (!c->isText()) {
      AppendWords(c, out, depth + 1);
      continue;
    }
    for (char16_t ch : c->text) {
      const bool blank = ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r';
      if (blank && (out->empty() || out->back() == u' ')) continue;
      out->push_back(blank ? u' ' : ch);
    }
  }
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

// The pictures of check boxes and radio buttons: 22 by 22 pixels of 8 bits,
// a 13-pixel grey box or circle 5 pixels from the top and the left, lightly
// shaded in its upper left part, with a tick or a dot when chosen.
constexpr int32_t kControlSide = 22;
constexpr int32_t kControlPictureBytes = 14 + 40 + 256 * 4 + 24 * kControlSide;  // 1,606

const char* const kControlPictureNames[4] = {"HTML_CHECKBOX1_IMAGE", "HTML_CHECKBOX2_IMAGE",
                                             "HTML_RADIO1_IMAGE", "HTML_RADIO2_IMAGE"};

void Put16(std::string* s, uint32_t v) {
  s->push_back(static_cast<char>(v & 0xFF));
  s->push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string* s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

std::string ControlPictureBytes(int32_t type) {
  enum : uint8_t { kWhite = 0, kGrey = 1, kShade = 2, kMark = 3 };
  uint8_t px[kControlSide][kControlSide] = {};  // rows from the top
  const bool radio = type >= 3;
  const bool chosen = type == 1 || type == 3;
  for (int32_t y = 0; y < kControlSide; ++y) {
    for (int32_t x = 0; x < kControlSide; ++x) {
      const int32_t bx = x - 5, by = y - 5;  // within the 13-pixel square
      if (bx < 0 || by < 0 || bx > 12 || by > 12) continue;
      bool edge = false, inside = false;
      if (radio) {
        const double dx = bx - 6.0, dy = by - 6.0;
        const double d = dx * dx + dy * dy;
        edge = d <= 6.5 * 6.5 && d >= 5.3 * 5.3;
        inside = d < 5.3 * 5.3;
      } else {
        edge = bx == 0 || by == 0 || bx == 12 || by == 12;
        inside = !edge;
      }
      if (edge) px[y][x] = kGrey;
      if (inside) px[y][x] = bx + by < 9 ? kShade : kWhite;
    }
  }
  if (chosen && radio) {
    for (int32_t y = 9; y <= 13; ++y) {
      for (int32_t x = 9; x <= 13; ++x) {
        const int32_t dx = x - 11, dy = y - 11;
        if (dx * dx + dy * dy <= 5) px[y][x] = kMark;
      }
    }
  } else if (chosen) {
    // A tick: down from (8, 10) to (10, 13), then up to (15, 8).
    static const int8_t kTick[][2] = {{8, 10},  {8, 11},  {9, 11},  {9, 12},  {10, 12},
                                      {10, 13}, {11, 12}, {11, 11}, {12, 11}, {12, 10},
                                      {13, 10}, {13, 9},  {14, 9},  {14, 8},  {15, 8}};
    for (const auto& t : kTick) px[t[1]][t[0]] = kMark;
  }
  std::string b;
  b.reserve(kControlPictureBytes);
  b += "BM";
  Put32(&b, kControlPictureBytes);
  Put32(&b, 0);
  Put32(&b, 14 + 40 + 256 * 4);
  Put32(&b, 40);
  Put32(&b, kControlSide);
  Put32(&b, kControlSide);
  Put16(&b, 1);
  Put16(&b, 8);
  Put32(&b, 0);
  Put32(&b, 24 * kControlSide);
  Put32(&b, 0);
  Put32(&b, 0);
  Put32(&b, 256);
  Put32(&b, 0);
  static const uint8_t kPalette[4] = {0xFF, 0x80, 0xE0, 0x20};  // grey levels
  for (int32_t i = 0; i < 256; ++i) {
    const uint8_t g = i < 4 ? kPalette[i] : 0;
    b.push_back(static_cast<char>(g));
    b.push_back(static_cast<char>(g));
    b.push_back(static_cast<char>(g));
    b.push_back('\0');
  }
  for (int32_t y = kControlSide - 1; y >= 0; --y) {  // bottom-up rows
    for (int32_t x = 0; x < kControlSide; ++x) b.push_back(static_cast<char>(px[y][x]));
    b.append(24 - kControlSide, '\0');
  }
  return b;
}

}  // namespace

void HtmlConverter::controlPicture(const HtmlElement* e, const HtmlStyle& s, int32_t type) {
  if (type < 1 || type > 4) return;
  const std::string name = kControlPictureNames[type - 1];
  uint32_t id = 0;
  const auto known = m_pictureIds.find(name);
  if (known != m_pictureIds.end()) {
    id = known->second;
    if (id != 0) m_doc->m_pictures.addUse(id);
  } else {
    const std::string bytes = ControlPictureBytes(type);
    auto* copy = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(bytes.size())));
    if (copy != nullptr) {
      std::memcpy(copy, bytes.data(), bytes.size());
      id = m_doc->m_pictures.addPictureBytes(copy, static_cast<uint32_t>(bytes.size()));
    }
    if (id != 0) m_pictureIds[name] = id;
  }
  KwpPage* page = currentPage();
  if (id == 0 || page == nullptr) return;
  constexpr int32_t kSide = 330;  // twips
  KwpFrame* f = m_doc->createFrame(kKwpFramePicture);
  if (f == nullptr) return;
  f->m_rect = KrRect(0, 0, kSide, kSide);
  f->setPage(page, 0);
  f->m_nCreationPage = page->m_nPageNumber;
  f->m_nOrderKey = page->nextOrderKey();
  if (KrShape* shape = KrShape::create(1, KrRect(0, 0, kSide, kSide))) {
    shape->m_fill.reset(kFillNone);
    shape->m_line.m_nStyle = 0;
    f->setShapeFormat(shape);
    shape->picture()->m_nPictureId = id;
    shape->picture()->m_nMode = 0;
    shape->preparePictures(&m_doc->m_pictures);
  }
  // A picture, in the text; the export writes the control back.
  f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x80 | 0x01);
  f->m_pAttachment = ControlOf(e);
  f->ensureStamp();
  m_doc->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
  if (f->m_nId <= 0 || f->m_nId > 0xFFFF) return;  // no cell can name it
  if (m_frameWidths.size() < 65536) {
    m_frameWidths[f->m_nId] = kSide;
    m_frameHeights[f->m_nId] = kSide;
  }
  anchorFrame(f, s);
}

int32_t HtmlConverter::captionPixels(const std::u16string& caption, const HtmlStyle& s) {
  // The label as the layout measures it in the face and size it is drawn
  // in: an estimate per character left wide labels (Arabic, CJK, capitals)
  // a box too narrow, and they broke inside the button.
  const size_t n = std::min<size_t>(caption.size(), 2000);
  if (n == 0) return 0;
  std::vector<uint16_t> units(caption.begin(), caption.begin() + static_cast<std::ptrdiff_t>(n));
  const uint16_t flags = static_cast<uint16_t>((s.bold ? 0x8000 : 0) | (s.italic ? 0x4000 : 0));
  // The label's letter spacing widens it as it is drawn: every character
  // takes it (a spaced label measured without it lost its last letters).
  const int64_t twips = int64_t{KwpLayout::measureWideText(m_doc, units.data(), static_cast<int32_t>(n),
                                                           fontIndex(s.fontFamily), s.fontSize, flags, 0)} +
                        std::max<int64_t>(0, int64_t{s.letterSpacing} * static_cast<int64_t>(n));
  return std::max(TextPixels(caption), static_cast<int32_t>(std::min<int64_t>((twips + 14) / 15, 1 << 20)));
}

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
      controlPicture(e, s, (type == "radio" ? 3 : 1) + (checked ? 0 : 1));
      return;
    } else if (type == "button" || type == "submit" || type == "reset" || type == "image") {
      if (caption.empty() && type == "submit") caption = u"Submit";
      if (caption.empty() && type == "reset") caption = u"Reset";
      const int32_t w = captionPixels(caption, s);
      width = w > 0 ? w + w * 3 / 13 + 5 : 13;
      fill = 0xC5D0D6;
      line = 0x6A3C00;
    } else {
      const std::u16string* sizeAttr = e->attribute("size");
      const int32_t size = sizeAttr == nullptr ? 0 : std::max(1, Number(e, "size", 10, 1000));
      width = size > 0 ? size * 7 + 10 : 101;
      if (type != "text" && type != "password") {
        // A kind the reader does not know is a text field of a narrower
        // measure, or as wide as a button of its value.
        const int32_t w = TextPixels(caption);
        width = size > 0 ? size * 5 + 10 : w > 0 ? w + w * 3 / 13 + 5 : 13;
      }
      fill = 0xFFFFFF;
      line = 0xB99D7F;
      if (type == "password") caption.assign(caption.size(), u'\u2022');
    }
  } else if (tag == kHtmlTagButton) {
    // A button shows its content as its label, drawn as an input button is.
    AppendWords(e, &caption, 0);
    while (!caption.empty() && caption.back() == u' ') caption.pop_back();
    const int32_t w = captionPixels(caption, s);
    width = w > 0 ? w + w * 3 / 13 + 5 : 13;
    fill = 0xC5D0D6;
    line = 0x6A3C00;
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

  // The control is a box standing in the text where it is met, as a
  // picture does: the paragraph being built waits while the box's own
  // paragraph is made, then takes the box's anchor.
  if (!m_inPara) beginParagraph(s);
  const bool lastSpace = m_lastSpace, linkOpen = m_linkOpen;
  const HtmlStyle* paraStyle = m_paraStyle;
  const int32_t hang = m_hang, boxStop = m_boxStop;
  std::vector<KwpChar> waiting = std::move(m_cells);
  m_cells.clear();
  m_inPara = false;
  m_linkOpen = false;
  constexpr int32_t kInset = 30;  // twips
  const int32_t boxWidth = std::max(width * 15, 2 * kInset + 15);
  std::vector<KwpLine*> lines;
  Context saved;
  enterContext(&saved, &lines, &s, boxWidth - 2 * kInset);
  text(caption, s, tag == kHtmlTagTextarea);
  endParagraph();
  leaveContext(saved);
  m_cells = std::move(waiting);
  m_inPara = true;
  m_lastSpace = lastSpace;
  m_linkOpen = linkOpen;
  m_paraStyle = paraStyle;
  m_hang = hang;
  m_boxStop = boxStop;
  // A label larger than the box's rows makes it taller, as a cell grows.
  const int32_t boxHeight = std::max(height * 15, estimateHeight(lines, boxWidth - 2 * kInset) + 2 * kInset);
  controlBox(e, s, &lines, boxWidth, boxHeight, fill, line, kInset);
  for (KwpLine* l : lines) delete l;
}

// One empty paragraph (its end mark alone, in props' look) appended to text.
void HtmlConverter::appendEmptyParagraph(KwpLinkedText* text, uint16_t props) {
  KwpItemList* items = new KwpItemList(1);
  items->cellAt(0)->set(10, props, kKwpCharText, 0);
  KwpLine* line = new KwpLine();
  line->setCells(items);
  line->m_nParaIndex = 0;
  line->m_nTop = 0;
  line->setFlag(kKwpLineParaPos, 3);
  line->setFlag(kKwpLineNeedsLayout, 1);
  text->append(line);
}

void HtmlConverter::controlBox(const HtmlElement* e, const HtmlStyle& s, std::vector<KwpLine*>* lines,
                               int32_t width, int32_t height, uint32_t fill, uint32_t line, int32_t inset) {
  KwpPage* page = currentPage();
  if (m_failed || page == nullptr) return;
  KwpFrame* f = newTextBox(page, KrRect(0, 0, width, height));
  if (f == nullptr) return;
  KwpLinkedText* text = f->linkedText();
  if (KrShape* shape = KrShape::create(1, KrRect(0, 0, width, height))) {
    KrFillFormat solid(kFillSolid);
    solid.setColor(fill);
    shape->setFill(solid);
    shape->m_line.m_crColor = line;
    shape->m_line.m_nWidth = 15;
    f->setShapeFormat(shape);
  }
  for (KwpLine* l : *lines) text->append(l);
  lines->clear();
  if (text->first() == nullptr) {
    // An empty box still holds its paragraph.
    appendEmptyParagraph(text, propsOf(s, false));
  }
  for (int k = 0; k < 4; ++k) f->m_textInsets[k] = inset;
  f->m_bClipsText = 1;
  // In the text; the export writes the control back.
  f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x01);
  f->m_pAttachment = ControlOf(e);
  f->ensureStamp();
  m_doc->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
  if (m_frameWidths.size() < 65536) {
    m_frameWidths[f->m_nId] = width;
    m_frameHeights[f->m_nId] = height;
  }
  anchorFrame(f, s);
}
