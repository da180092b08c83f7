// A transparency group on the display list: its items drawn together off
// screen over the group's visible part, then laid on the page with the
// group's opacity and soft mask. In a knockout group each item replaces
// what earlier items left under its shape instead of covering it.
#pragma once

#include <cstdint>

#include "pdf/render/PdfDisplayItem.h"

class PdfGroupItem : public PdfDisplayItem {
 public:
  PdfGroupItem(bool isolated, bool knockout) : isolated(isolated), knockout(knockout) {}
  ~PdfGroupItem() override;

  int32_t kind() const override { return 4; }
  int64_t byteSize() const override;
  void draw(const PdfRenderContext& ctx) const override;
  void releasePath() override;

  // Takes over `item` (its reference); with `widen` the bounds grow to
  // hold it.
  bool addChild(PdfDisplayItem* item, bool widen = true);
  unsigned childCount() const { return unsigned(m_children.size()); }
  const PdfDisplayItem* child(unsigned i) const { return m_children[i]; }

  uint8_t isolated, knockout;
  uint8_t borrowed = 0;  // the children belong to someone else

  // The offscreen layer of a group is at most this large.
  static constexpr uint64_t kMaxLayerBytes = 64ull << 20;

 private:
  // The children in order, runs sharing their clip through one clip.
  void drawChildren(const PdfRenderContext& ctx) const;
  PdfItemList m_children;
};
