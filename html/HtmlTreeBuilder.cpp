#include "html/HtmlTreeBuilder.h"

namespace {

const int16_t kBlockStops[] = {kHtmlTagDiv, kHtmlTagLi, kHtmlTagTd, kHtmlTagTh, kHtmlTagTable,
                               kHtmlTagBlockquote, kHtmlTagBody, kHtmlTagHtml, kHtmlTagCenter,
                               kHtmlTagDd, kHtmlTagDt, kHtmlTagUl, kHtmlTagOl};
const int16_t kListStops[] = {kHtmlTagUl, kHtmlTagOl, kHtmlTagMenu, kHtmlTagDir, kHtmlTagTable,
                              kHtmlTagBody};
const int16_t kDefStops[] = {kHtmlTagDl, kHtmlTagTable, kHtmlTagBody};
const int16_t kRowStops[] = {kHtmlTagTable, kHtmlTagBody};
const int16_t kCellStops[] = {kHtmlTagTr, kHtmlTagTable, kHtmlTagBody};
const int16_t kOptionStops[] = {kHtmlTagSelect, kHtmlTagBody};

template <size_t N>
constexpr size_t Count(const int16_t (&)[N]) {
  return N;
}

}  // namespace

HtmlTreeBuilder::HtmlTreeBuilder(HtmlElement* root) { m_open.push_back(root); }

void HtmlTreeBuilder::pop() {
  if (m_open.size() > 1) m_open.pop_back();
}

bool HtmlTreeBuilder::closeOpen(int16_t tag, const int16_t* stops, size_t stopCount) {
  for (size_t i = m_open.size(); i-- > 1;) {
    const int16_t t = m_open[i]->tag();
    if (t == tag) {
      m_open.resize(i);
      return true;
    }
    for (size_t k = 0; k < stopCount; ++k) {
      if (stops[k] == t) return false;
    }
    // A drawing's text box holds blocks of its own: a paragraph inside it
    // never closes the one the drawing stands in.
    if (t == kHtmlTagOther && m_open[i]->name == "v:textbox") return false;
  }
  return false;
}

void HtmlTreeBuilder::text(const char16_t* units, size_t count) {
  if (count == 0) return;
  HtmlElement* parent = current();
  if (!parent->children().empty() && parent->children().back()->isText()) {
    HtmlElement* last = parent->children().back();
    // Long runs are kept in pieces, so that one node never grows without end.
    if (last->text.size() < 4096) {
      last->text.append(units, count);
      return;
    }
  }
  HtmlElement* node = new HtmlElement(kHtmlTagText);
  node->text.assign(units, count);
  parent->append(node);
}

void HtmlTreeBuilder::startTag(int16_t tag, std::string name,
                               std::vector<std::pair<std::string, std::u16string>> attributes,
                               bool selfClosing) {
  const uint8_t flags = HtmlTagInfoOf(tag).flags;
  if ((flags & kHtmlTagClosesP) != 0) closeOpen(kHtmlTagP, kBlockStops, Count(kBlockStops));
  switch (tag) {
    case kHtmlTagLi:
      closeOpen(kHtmlTagLi, kListStops, Count(kListStops));
      break;
    case kHtmlTagDt:
    case kHtmlTagDd:
      if (!closeOpen(kHtmlTagDt, kDefStops, Count(kDefStops))) {
        closeOpen(kHtmlTagDd, kDefStops, Count(kDefStops));
      }
      break;
    case kHtmlTagTr:
      closeOpen(kHtmlTagTr, kRowStops, Count(kRowStops));
      break;
    case kHtmlTagTd:
    case kHtmlTagTh:
      if (!closeOpen(kHtmlTagTd, kCellStops, Count(kCellStops))) {
        closeOpen(kHtmlTagTh, kCellStops, Count(kCellStops));
      }
      break;
    case kHtmlTagOption:
      closeOpen(kHtmlTagOption, kOptionStops, Count(kOptionStops));
      break;
    case kHtmlTagTable:
      // A table inside a table's row but in no cell ends that table first
      // and follows it, as browsers and word processors read it (it was
      // taken as a cell of the row).
      for (size_t i = m_open.size(); i-- > 1;) {
        const int16_t t = m_open[i]->tag();
        if (t == kHtmlTagTd || t == kHtmlTagTh) break;
        if (t == kHtmlTagTable) {
          m_open.resize(i);
          break;
        }
        if (t != kHtmlTagTr && t != kHtmlTagTbody && t != kHtmlTagThead && t != kHtmlTagTfoot) break;
      }
      break;
    default:
      break;
  }
  HtmlElement* e = new HtmlElement(tag);
  e->name = std::move(name);
  e->attributes = std::move(attributes);
  current()->append(e);
  if ((flags & kHtmlTagVoid) != 0 || selfClosing) return;
  if (m_open.size() >= kMaxDepth) {
    ++m_overflow;
    return;
  }
  m_open.push_back(e);
}

void HtmlTreeBuilder::endTag(int16_t tag, const std::string& name) {
  if (tag == kHtmlTagBr) {
    startTag(kHtmlTagBr, "br", {}, true);
    return;
  }
  if ((HtmlTagInfoOf(tag).flags & kHtmlTagVoid) != 0) return;
  if (m_overflow > 0) {
    --m_overflow;
    return;
  }
  for (size_t i = m_open.size(); i-- > 1;) {
    HtmlElement* e = m_open[i];
    if (e->tag() == tag && (tag != kHtmlTagOther || e->name == name)) {
      m_open.resize(i);
      return;
    }
    // An end tag never reaches past a table but the table's own, and only
    // the table's parts reach out of a cell: a stray cell end tag
    // ("</td></td>") after a nested table's last cell left the nested
    // table standing, not the outer cell.
    if (e->tag() == kHtmlTagTable && tag != kHtmlTagTable) return;
    if ((e->tag() == kHtmlTagTd || e->tag() == kHtmlTagTh) && tag != kHtmlTagTable && tag != kHtmlTagTd &&
        tag != kHtmlTagTh && tag != kHtmlTagTr && tag != kHtmlTagTbody && tag != kHtmlTagThead &&
        tag != kHtmlTagTfoot)
      return;
  }
}

void HtmlTreeBuilder::rawText(int16_t tag, std::string name,
                              std::vector<std::pair<std::string, std::u16string>> attributes,
                              std::u16string content) {
  HtmlElement* e = new HtmlElement(tag);
  e->name = std::move(name);
  e->attributes = std::move(attributes);
  e->text = std::move(content);
  current()->append(e);
}

void HtmlTreeBuilder::closeAll() { m_open.resize(1); }
