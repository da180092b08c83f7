// Layers of the element walk: a div whose style places it absolutely, with
// a width and a height, becomes a text box on the page at its left and top
// (from the page's text area), holding the div's paragraphs; the text
// around it is not moved. Other divs flow in the text.
#include <algorithm>
#include <new>

#include "graphics/shape/KrShape.h"
#include "html/HtmlCss.h"
#include "html/HtmlElement.h"
#include "html/HtmlImport.h"
#include "html/HtmlText.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"

namespace {

bool Length(const HtmlElement* e, const char* name, int32_t* out) {
  HtmlCssLength len;
  const std::string v = HtmlStyleValue(e, name);
  if (v.empty() || !HtmlCssParseLength(v, &len) || len.unit != kCssTwips) return false;
  *out = std::max(-31680, std::min(len.value, 31680));
  return true;
}

}  // namespace

std::string HtmlStyleValue(const HtmlElement* e, const char* name) {
  const std::u16string* style = e->attribute("style");
  if (style == nullptr) return std::string();
  const std::string text = HtmlToUtf8(*style);
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find(';', i);
    if (end == std::string::npos) end = text.size();
    const std::string decl = text.substr(i, end - i);
    i = end + 1;
    const size_t colon = decl.find(':');
    if (colon == std::string::npos) continue;
    std::string key;
    for (char c : decl.substr(0, colon)) {
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n') key.push_back(HtmlLowerAscii(c));
    }
    if (key != name) continue;
    std::string value = decl.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t\r\n"));
    value.erase(value.find_last_not_of(" \t\r\n") + 1);
    for (char& c : value) c = HtmlLowerAscii(c);
    return value;
  }
  return std::string();
}

HtmlConverter::Layer::~Layer() {
  for (KwpLine* line : lines) delete line;
}

bool HtmlConverter::beginLayer(const HtmlElement* e, Frame* f) {
  const std::string position = HtmlStyleValue(e, "position");
  if (position.compare(0, 8, "absolute") != 0 || m_layers.size() >= 8) return false;
  int32_t left = 0, top = 0, width = 0, height = 0;
  Length(e, "left", &left);
  Length(e, "top", &top);
  int32_t margin = 0;
  if (Length(e, "margin-left", &margin)) left += margin;
  if (Length(e, "margin-top", &margin)) top += margin;
  if (!Length(e, "width", &width) || !Length(e, "height", &height) || width <= 0 || height <= 0) return false;
  endParagraph();
  auto layer = std::make_unique<Layer>();
  layer->element = e;
  layer->left = left;
  layer->top = top;
  layer->width = width;
  layer->height = height;
  enterContext(&layer->saved, &layer->lines, e->style.get(), width);
  m_layers.push_back(std::move(layer));
  f->layer = true;
  return true;
}

void HtmlConverter::enterContext(Context* saved, std::vector<KwpLine*>* sink,
                                 const HtmlStyle* style, int32_t available, bool cell) {
  saved->sink = m_sink;
  saved->blocks = m_blocks;
  saved->blockStyle = m_blockStyle;
  saved->pendingSpace = m_pendingSpace;
  saved->paragraphs = m_paragraphs;
  saved->available = m_available;
  saved->pageBreak = m_pageBreak;
  saved->cellFlow = m_cellFlow;
  saved->firstSpace = m_firstSpace;
  saved->boxes = std::move(m_boxes);
  saved->lastParagraph = std::move(m_lastParagraph);
  m_boxes.clear();
  m_lastParagraph.clear();
  m_sink = sink;
  m_blocks.assign(1, Block());
  m_blockStyle = style;
  m_pendingSpace = 0;
  m_paragraphs = 0;
  m_pageBreak = false;
  m_cellFlow = cell;
  m_firstSpace = 0;
  m_available = available;
}

void HtmlConverter::leaveContext(const Context& c) {
  m_sink = c.sink;
  m_blocks = c.blocks;
  if (m_blocks.empty()) m_blocks.push_back(Block());
  m_blockStyle = c.blockStyle;
  m_pendingSpace = c.pendingSpace;
  m_paragraphs = c.paragraphs;
  m_available = c.available;
  m_pageBreak = c.pageBreak;
  m_cellFlow = c.cellFlow;
  m_firstSpace = c.firstSpace;
  m_boxes = c.boxes;
  m_lastParagraph = c.lastParagraph;
}

// A text box on the page, at rect, ordered after the page's frames so far;
// nullptr when it cannot be made or its number does not fit the 16 bits an
// anchor names its frame with.
KwpFrame* HtmlConverter::newTextBox(KwpPage* page, const KrRect& rect) {
  KwpFrame* f = nullptr;
  try {
    f = m_doc->createFrame(kKwpFrameTextBox);
    f->setContent(f->createContent(kKwpFrameTextBox));
  } catch (const std::bad_alloc&) {
    delete f;
    return nullptr;
  }
  if (f->linkedText() == nullptr || f->m_nId <= 0 || f->m_nId > 0xFFFF) {
    delete f;
    return nullptr;
  }
  f->m_rect = rect;
  f->setPage(page, 0);
  f->m_nCreationPage = page->m_nPageNumber;
  f->m_nOrderKey = page->nextOrderKey();
  return f;
}

void HtmlConverter::endLayer() {
  if (m_layers.empty()) return;
  endParagraph();
  std::unique_ptr<Layer> layer = std::move(m_layers.back());
  m_layers.pop_back();
  leaveContext(layer->saved);
  if (m_failed || layer->lines.empty()) return;
  KwpPage* page = currentPage();
  if (page == nullptr) return;
  const int32_t x = page->getLeftMargin() + layer->left, y = page->getTopMargin() + layer->top;
  const HtmlStyle* style = layer->element->style.get();
  // A layer that holds one object in the text and nothing else places the
  // object itself where the layer is; no text box is made for it.
  if (layer->lines.size() == 1 && layer->lines[0]->getCount() == 2 && style != nullptr) {
    const KwpChar* anchor = layer->lines[0]->getAt(0);
    const KwpChar* mark = layer->lines[0]->getAt(1);
    KwpFrame* object = anchor->getKind() == kKwpCharObject ? m_doc->findFrameById(anchor->code) : nullptr;
    if (object != nullptr && object->isInline() && mark->code == 10 && object->m_nType != kKwpFrameTable) {
      const int32_t w = object->m_rect.right - object->m_rect.left, h = object->m_rect.bottom - object->m_rect.top;
      object->m_rect = KrRect(x, y, x + w, y + h);
      object->m_nFlags1 = static_cast<uint8_t>(object->m_nFlags1 & ~0x0F);  // floating
      object->m_nHAnchor = 0;
      object->m_nVAnchor = 0;
      object->m_nFlags0 = static_cast<uint8_t>((object->m_nFlags0 & ~0x30) | (3 << 4));
      anchorFrame(object, *style);
      return;  // the layer's line goes with the layer
    }
  }
  KwpFrame* f = newTextBox(page, KrRect(x, y, x + layer->width, y + layer->height));
  if (f == nullptr) return;
  KwpLinkedText* text = f->linkedText();
  // Placed against the page, over or under the text.
  f->m_nHAnchor = 0;
  f->m_nVAnchor = 0;
  f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 & ~0x30) | (3 << 4));
  const HtmlStyle* s = style;
  KrShape* shape = KrShape::create(1, KrRect(0, 0, layer->width, layer->height));
  if (shape != nullptr) {
    shape->m_line.m_nStyle = 0;
    if (s != nullptr && s->background != kCssNoColour) {
      KrFillFormat fill(kFillSolid);
      fill.setColor(s->background);
      shape->setFill(fill);
    } else {
      shape->m_fill.reset(kFillNone);
    }
    f->setShapeFormat(shape);
  }
  for (KwpLine* line : layer->lines) text->append(line);
  layer->lines.clear();
  for (int k = 0; k < 4; ++k) f->m_textInsets[k] = 0;
  f->ensureStamp();
  m_doc->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
  if (s != nullptr) anchorFrame(f, *s);
}
