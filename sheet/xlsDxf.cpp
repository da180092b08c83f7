/*
 * Each part of a format is made at its first take call and stays owned by the xlsDxf, so callers
 * must not delete it; add answers null once the list is full.
 */
#include "sheet/xlsDxf.h"

#include "sheet/xlsCellFormat.h"

xlsDxf::~xlsDxf() {
  delete font_;
  delete fill_;
  delete border_;
}

xlsFont* xlsDxf::takeFont() {
  if (font_ == nullptr) font_ = new xlsFont();
  return font_;
}

xlsCellFill* xlsDxf::takeFill() {
  if (fill_ == nullptr) fill_ = new xlsCellFill(0, 1, 0);
  return fill_;
}

xlsCellBorder* xlsDxf::takeBorder() {
  if (border_ == nullptr) border_ = new xlsCellBorder();
  return border_;
}

xlsDxfList::~xlsDxfList() {
  for (xlsDxf* d : items_) delete d;
}

xlsDxf* xlsDxfList::add() {
  if (getCount() >= kMaxCount) return nullptr;
  items_.push_back(new xlsDxf());
  return items_.back();
}
