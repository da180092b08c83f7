/*
 * Builds, copies and compares differential formats, whose font, fill and border stay null until
 * something asks for them. The take methods make a missing part, and create uses them to turn
 * plain colours into palette slots before handing the result to a list. A format owns its parts
 * and a list owns its formats, so both delete what they hold. Cloning goes through fillFrom, which
 * fills gaps and leaves existing parts alone.
 */
#include "sheet/book/xlsDxf.h"

#include "sheet/book/xlsCellFormat.h"
#include "sheet/base/xlsPalette.h"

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

bool xlsDxfList::append(xlsDxf* dxf) {
  if (dxf == nullptr) return false;
  if (getCount() >= kMaxCount) {
    // Ownership passes to the list even on failure, so the caller must not touch or delete the
    // pointer after a false answer.
    delete dxf;
    return false;
  }
  items_.push_back(dxf);
  return true;
}

xlsDxf* xlsDxf::create(xlsDxfList* list, const xlsPalette* palette, uint32_t fontColour, uint32_t fillColour,
                       uint32_t borderColour) {
  if (list == nullptr) return nullptr;
  auto slotOf = [palette](uint32_t c) -> uint16_t {
    if (palette == nullptr || palette->getCount() <= 8) return 8;
    return static_cast<uint16_t>(palette->findIndex(c & 0xFFFFFF, -1, false));
  };
  auto* dxf = new xlsDxf();
  // The top byte is masked off before the test, so 0xFF000000 counts as 0 and leaves the part out.
  if ((fontColour & 0xFFFFFF) != 0) dxf->takeFont()->colourIndex = slotOf(fontColour);
  if ((fillColour & 0xFFFFFF) != 0) {
    xlsCellFill* fill = dxf->takeFill();
    fill->pattern = 1;
    fill->foreColour = slotOf(fillColour);
  }
  if ((borderColour & 0xFFFFFF) != 0) {
    const uint16_t c = slotOf(borderColour);
    dxf->takeBorder()->set(1, 1, 1, 1, 1, c, c, c, c, c, 0);
  }
  // On failure append has already deleted the format, so there is nothing left to free here.
  if (!list->append(dxf)) return nullptr;
  return dxf;
}

xlsDxf* xlsDxf::clone() const {
  auto* copy = new xlsDxf();
  // The new format has no parts yet, so filling its gaps copies each part there is.
  copy->fillFrom(this);
  return copy;
}

void xlsDxf::fillFrom(const xlsDxf* other) {
  if (other == nullptr) return;
  if (font_ == nullptr && other->font_ != nullptr) font_ = static_cast<xlsFont*>(other->font_->clone(nullptr));
  if (fill_ == nullptr && other->fill_ != nullptr) fill_ = static_cast<xlsCellFill*>(other->fill_->clone(nullptr));
  if (border_ == nullptr && other->border_ != nullptr)
    border_ = static_cast<xlsCellBorder*>(other->border_->clone(nullptr));
}

bool xlsDxf::equals(const xlsDxf* other) const {
  if (other == nullptr) return false;
  auto same = [](const xlsObj* a, const xlsObj* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return a->compareTo(b) == 0;
  };
  return same(font_, other->font_) && same(fill_, other->fill_) && same(border_, other->border_);
}
