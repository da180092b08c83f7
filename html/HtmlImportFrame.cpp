// Frames of the element walk. A frame set becomes a table whose cells are
// its slots (columns or rows, sized by its cols or rows), an iframe a table
// of one cell of its size (without a page to show, a plug-in frame of that
// size); each cell holds the page its frame names, parsed
// once per document and walked in place of the frame's children. Remote
// pages are not fetched; a page that includes itself, a nesting past the cap
// or pages past the count leave their frame empty.
#include <sys/stat.h>

#include <algorithm>
#include <climits>

#include "html/HtmlCascade.h"
#include "html/HtmlElement.h"
#include "html/HtmlImport.h"
#include "html/HtmlSource.h"
#include "html/HtmlTable.h"
#include "html/HtmlText.h"

namespace {

bool Remote(const std::string& s) {
  std::string head;
  for (size_t i = 0; i < s.size() && i < 8; ++i) head.push_back(HtmlLowerAscii(s[i]));
  return head.compare(0, 5, "http:") == 0 || head.compare(0, 6, "https:") == 0 || head.compare(0, 4, "ftp:") == 0 ||
         head.compare(0, 5, "data:") == 0;
}

// A slot of no size: its frame is not shown.
constexpr int32_t kNoSlot = INT32_MIN;

// "100,*,25%": pixels, negative percentages, 0 for a share of the rest,
// kNoSlot for 0; at most ten slots.
std::vector<int32_t> Slots(const std::string& text) {
  std::vector<int32_t> out;
  size_t i = 0;
  while (i <= text.size() && out.size() < 10) {
    size_t end = text.find(',', i);
    if (end == std::string::npos) end = text.size();
    std::string field = text.substr(i, end - i);
    field.erase(0, field.find_first_not_of(" \t"));
    field.erase(field.find_last_not_of(" \t") + 1);
    if (field.empty()) break;
    if (field.back() == '*') {
      out.push_back(0);
    } else {
      const int32_t v = HtmlParseLengthAttribute(field);
      out.push_back(v == 0 ? (field.find_first_not_of("0") == std::string::npos ? kNoSlot : 1) : v);
    }
    i = end + 1;
  }
  return out;
}

bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (HtmlLowerAscii(a[i]) != HtmlLowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

void HtmlConverter::enterPage(const HtmlElement* e, const std::string& src, Frame* f) {
  (void)e;
  const HtmlElement* root = nullptr;
  const std::string path = src.empty() || Remote(src) ? std::string() : HtmlResolveLocal(m_folder, src);
  bool refused = path.empty() || SameNoCase(path, m_pagePath) ||
                 static_cast<int32_t>(m_loading.size()) >= kMaxPageNesting;
  // A page inside itself (directly or through other pages) stays empty.
  for (const std::string& p : m_loading) refused = refused || SameNoCase(p, path);
  if (refused) {
    static const HtmlElement kNothing(kHtmlTagDocument);
    f->content = &kNothing;
    return;
  }
  const auto known = m_pages.find(path);
  if (known != m_pages.end()) {
    root = known->second != nullptr ? known->second->root() : nullptr;
  } else {
    if (static_cast<int32_t>(m_pages.size()) >= kMaxNestedPages) {
      static const HtmlElement kNothing(kHtmlTagDocument);
      f->content = &kNothing;
      return;
    }
    std::unique_ptr<HtmlParseDriver> driver;
    struct stat st;
    // Only regular files: a pipe or a device would never end.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        st.st_size <= HtmlParseDriver::kMaxPageBytes) {
      driver.reset(new HtmlParseDriver());
      // A nested page leaves the document's settings (its charset) alone.
      if (driver->parseFile(nullptr, path.c_str()) == nullptr) driver.reset();
    }
    root = driver != nullptr ? driver->root() : nullptr;
    m_pages[path] = std::move(driver);
  }
  if (root == nullptr) {
    // The frame's own children are what a browser shows without frames.
    static const HtmlElement kNothing(kHtmlTagDocument);
    f->content = &kNothing;
    return;
  }
  const HtmlParseDriver* driver = m_pages[path].get();
  f->content = root;
  f->page = true;
  f->folder = m_folder;
  f->archive = m_archive;
  m_folder = driver->folder();
  m_archive = &driver->archive();
  m_loading.push_back(path);
}

void HtmlConverter::leavePage(const Frame& f) {
  m_folder = f.folder;
  m_archive = f.archive;
  if (!m_loading.empty()) m_loading.pop_back();
}

bool HtmlConverter::beginFrame(const HtmlElement* e, Frame* f) {
  const int16_t tag = e->tag();
  if (tag == kHtmlTagFrame) {
    // A frame outside a frame set shows nothing.
    if (m_tables.empty() || !m_tables.back()->frameset || m_tables.back()->open != nullptr) return false;
    TableBuild* t = m_tables.back().get();
    if (t->nextSlot < t->slots.size() && t->slots[t->nextSlot] == kNoSlot) {
      ++t->nextSlot;
      return false;
    }
    if (!t->byColumns || t->rows.empty()) {
      TableRow row;
      row.element = e;
      t->rows.push_back(row);
    }
    beginCell(e, f);
    TableCell* cell = t->open;
    const int32_t slot = t->nextSlot < t->slots.size() ? t->slots[t->nextSlot] : 0;
    ++t->nextSlot;
    if (t->byColumns) {
      cell->width = slot;
      if (slot > 0) m_available = std::min(slot * 15, t->available);
      if (slot < 0) m_available = t->available * -slot / 100;
    } else {
      // Rows share the height of a page's text; star rows share what the
      // others leave of it.
      constexpr int32_t kPageHeight = 860;
      int32_t fixed = 0, stars = 0;
      for (int32_t v : t->slots) {
        if (v == 0) ++stars;
        if (v > 0) fixed += std::min(v, kPageHeight);
        if (v < 0 && v != kNoSlot) fixed += kPageHeight * std::min(-v, 100) / 100;
      }
      const int32_t share = stars > 0 ? std::max(0, kPageHeight - fixed) / stars : 0;
      cell->height = slot > 0 ? slot : slot < 0 ? kPageHeight * -slot / 100 : share;
    }
    enterPage(e, e->attributeUtf8("src"), f);
    return true;
  }
  if (tag == kHtmlTagFrameset) {
    // A frame set inside a frame set takes one of its slots.
    if (!m_tables.empty() && m_tables.back()->frameset && m_tables.back()->open == nullptr) {
      TableBuild* outer = m_tables.back().get();
      if (!outer->byColumns || outer->rows.empty()) {
        TableRow row;
        row.element = e;
        outer->rows.push_back(row);
      }
      beginCell(e, f);
      int32_t slot = outer->nextSlot < outer->slots.size() ? outer->slots[outer->nextSlot] : 0;
      if (slot == kNoSlot) slot = 1;
      ++outer->nextSlot;
      if (outer->byColumns) {
        outer->open->width = slot;
      } else {
        outer->open->height = slot > 0 ? slot : 0;
      }
    }
    if (m_tables.size() >= static_cast<size_t>(kMaxTableDepth)) {
      if (f->cell) endCell();
      return false;
    }
    beginTable(e, f);
    TableBuild* t = m_tables.back().get();
    t->frameset = true;
    t->frameLines = true;
    t->frameInsets = true;
    t->insets = 60;  // the 120 twips across the cell, for its widths
    t->width = -100;
    const std::string cols = e->attributeUtf8("cols");
    if (!cols.empty() && cols != "*") {
      t->byColumns = true;
      t->slots = Slots(cols);
    } else {
      t->slots = Slots(e->attributeUtf8("rows"));
    }
    return true;
  }
  // An iframe: one cell of its size, 300 by 150 pixels unless it says,
  // holding its page; without a page it can show (none named, about:blank,
  // unreadable, remote) a plug-in frame of that size keeps its place and
  // its tag.
  if (m_tables.size() >= static_cast<size_t>(kMaxTableDepth)) return false;
  const int32_t w = HtmlParseLengthAttribute(e->attributeUtf8("width"));
  const int32_t h = HtmlParseLengthAttribute(e->attributeUtf8("height"));
  enterPage(e, e->attributeUtf8("src"), f);
  if (!f->page) {
    const int32_t size[2] = {w != 0 ? w : 300, h > 0 ? h : 150};
    if (e->style != nullptr) objectFrame(e, *e->style, size);
    return false;
  }
  beginTable(e, f);
  TableBuild* t = m_tables.back().get();
  t->frameLines = e->attributeUtf8("frameborder") != "0";
  t->frameInsets = true;
  t->insets = 60;
  t->width = w != 0 ? w : 300;
  TableRow row;
  row.element = e;
  t->rows.push_back(row);
  beginCell(e, f);
  f->cell = false;  // the table's own cell: ending the table ends it
  t->open->width = t->width;
  t->open->height = h > 0 ? h : 150;
  if (t->width > 0) m_available = std::min(t->width * 15, t->available);
  return true;
}
