// xlsHyperlink: a hyperlink of a range of cells (kinds as the shapes' click
// hyperlinks: 1 a file or address as written, 3 http, 7 a local file,
// 15 mail, 31 telephone, 32 a place in the workbook), with its address,
// the place (text mark) inside the target, the tooltip and the text shown;
// xlsHyperlinkList: the hyperlinks of a sheet in the order read.
#pragma once

#include <cstdint>
#include <vector>

#include "common/text/KrString.h"
#include "sheet/ranges/xlsRange.h"

struct xlsHyperlink {
  xlsRange range;
  int32_t kind = 0;
  KrString address;
  KrString location;
  KrString tooltip;
  KrString display;

  // The kind is stored whatever the text; an empty text empties the address.
  void setAddress(const KrString& text, int32_t newKind) {
    kind = newKind;
    address = text.isEmpty() ? KrString() : text;
  }
};

class xlsHyperlinkList {
 public:
  int32_t count() const { return static_cast<int32_t>(m_items.size()); }
  const xlsHyperlink* at(int32_t i) const {
    return i >= 0 && i < count() ? &m_items[static_cast<size_t>(i)] : nullptr;
  }
  // False once the list holds the most hyperlinks a sheet keeps.
  bool add(const xlsHyperlink& link);
  // The last hyperlink whose range holds the cell (full 32-bit rows and
  // columns), or null.
  const xlsHyperlink* find(int32_t row, int32_t col) const;
  // The hyperlink of exactly that range (the last one added), or null.
  xlsHyperlink* findRange(const xlsRange& range);
  void clear() { m_items.clear(); }

  // The edits of cells carry their links along (xlsHyperlinkEdit.cpp).
  xlsHyperlink* at(int32_t i) {
    return i >= 0 && i < count() ? &m_items[static_cast<size_t>(i)] : nullptr;
  }
  void removeAt(int32_t i);
  bool anyIntersects(const xlsRange& range) const;
  // Links inside the range go; links overlapping it are cut to their pieces
  // outside it (up to four each). 1.
  int32_t clearIn(const xlsRange& range);
  // The cells of `range` moved by rows and cols (rows or columns inserted
  // before them, or, negative, deleted): links inside move, links in the
  // deleted lines go (unless keep), links across the edge grow or shrink. 1.
  int32_t shift(const xlsRange& range, int32_t rows, int32_t cols, bool keep);
  // Appends copies of the source's links that meet sourceRange; moved: each
  // copy covers the one destination cell of its first cell (a link already
  // there is cleared first).
  void copyInto(const xlsHyperlinkList& source, const xlsRange& sourceRange,
                const xlsRange& destRange, bool moved);

  static constexpr int32_t kMaxLinks = 1 << 20;

 private:
  std::vector<xlsHyperlink> m_items;
};
