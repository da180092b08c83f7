// Differential formats: the font, fill and border a conditional format (or
// a table style) lays over a cell's own format. Each part is optional.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class xlsCellBorder;
class xlsCellFill;
class xlsFont;
class xlsDxfList;
class xlsPalette;

class xlsDxf {
 public:
  xlsDxf() = default;
  ~xlsDxf();
  xlsDxf(const xlsDxf&) = delete;
  xlsDxf& operator=(const xlsDxf&) = delete;

  // The parts (owned; null when the format leaves that part alone).
  xlsFont* getFont() const { return font_; }
  xlsCellFill* getFill() const { return fill_; }
  xlsCellBorder* getBorder() const { return border_; }
  // Made on first use.
  xlsFont* takeFont();
  xlsCellFill* takeFill();
  xlsCellBorder* takeBorder();

  // A format of the given colours (0x00RRGGBB; 0: that part is left out),
  // each matched to the nearest palette slot: a font of that colour, a
  // solid fill, a border whose four sides and diagonal are thin lines.
  // Appended to `list`; null when the list is full.
  static xlsDxf* create(xlsDxfList* list, const xlsPalette* palette, uint32_t fontColour, uint32_t fillColour,
                        uint32_t borderColour);
  // A copy with copies of the parts (owned by the caller).
  xlsDxf* clone() const;
  // Each part this format lacks becomes a copy of the other's.
  void fillFrom(const xlsDxf* other);
  // The parts compare equal (a part missing on both sides counts as equal).
  bool equals(const xlsDxf* other) const;

 private:
  xlsFont* font_ = nullptr;
  xlsCellFill* fill_ = nullptr;
  xlsCellBorder* border_ = nullptr;
};

class xlsDxfList {
 public:
  // The most differential formats a workbook keeps (16-bit indexes).
  static constexpr int32_t kMaxCount = 65535;

  xlsDxfList() = default;
  ~xlsDxfList();
  xlsDxfList(const xlsDxfList&) = delete;
  xlsDxfList& operator=(const xlsDxfList&) = delete;

  // Appends a new empty format and answers it (the current one); null when
  // the list is full.
  xlsDxf* add();
  // Takes `dxf` (deleted when the list is full: false).
  bool append(xlsDxf* dxf);
  int32_t getCount() const { return static_cast<int32_t>(items_.size()); }
  const xlsDxf* getAt(int32_t i) const {
    return i < 0 || i >= getCount() ? nullptr : items_[static_cast<size_t>(i)];
  }
  // The format appended last, or null.
  xlsDxf* current() const { return items_.empty() ? nullptr : items_.back(); }

 private:
  std::vector<xlsDxf*> items_;  // owned
};
