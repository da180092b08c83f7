// The filter buttons of a running autofilter, over the right quarter of
// each header cell: the button picture of the resource folder when there
// is one, else a framed square with a downward triangle (inverted while
// the column's menu is open). Each button's rectangle goes to the filter's
// menu record for the host, with the combos each column pane shows.
#include <algorithm>
#include <memory>

#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "sheet/filter/FilterButtonImages.h"
#include "sheet/filter/FilterIndexComboControl.h"
#include "sheet/filter/FilterPopupRecord.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/book/xlsAutoFilter.h"
#include "sheet/book/xlsSheet.h"

namespace {
constexpr uint32_t kButtonFace = 0xF0F0F0;
constexpr uint32_t kButtonInk = 0x404040;

// The combos (counted from the first) each column pane shows go to the
// host's menu record: true when that changed.
bool TellPanes(xlsAutoFilter* filter, const rclist& rows, const rclist& cols) {
  FilterPopupRecord* record = filter->popup.get();
  if (record == nullptr) return false;
  // The frozen records come first in the column layout.
  int32_t frozen[2] = {-1, -1}, scrolling[2] = {-1, -1};
  bool headerShown = false;
  for (size_t i = 0; i < filter->combos.size(); ++i) {
    const FilterIndexComboControl* combo = filter->combos[i].get();
    const int32_t ri = rows.find(combo->headerRow), ci = cols.find(combo->headerCol);
    if (ri < 0) continue;
    headerShown = true;
    if (ci < 0) continue;
    int32_t* span = ci < cols.getFrozenRecords() ? frozen : scrolling;
    if (span[0] < 0) span[0] = static_cast<int32_t>(i);
    span[1] = static_cast<int32_t>(i);
  }
  // A header row off the screen leaves what the panes showed last.
  if (!headerShown) return false;
  const int32_t was[5] = {record->frozenFirst, record->frozenLast, record->scrollFirst, record->scrollLast,
                          record->frozenShown};
  record->frozenShown = cols.getFrozenCount() > 0 ? 1 : 0;
  if (record->frozenShown != 0) record->frozenFirst = frozen[0], record->frozenLast = frozen[1];
  record->scrollFirst = scrolling[0], record->scrollLast = scrolling[1];
  return was[0] != record->frozenFirst || was[1] != record->frozenLast || was[2] != record->scrollFirst ||
         was[3] != record->scrollLast || was[4] != record->frozenShown;
}

}  // namespace

void xlsPainter::paintFilterButtons(KrPainter* painter) {
  xlsAutoFilter* filter = m_pSheet != nullptr ? m_pSheet->getAutoFilter() : nullptr;
  if (m_bPrintedPage || painter == nullptr || filter == nullptr || !filter->isRunning()) return;
  bool moved = TellPanes(filter, m_rows, m_cols);
  for (auto& combo : filter->combos) {
    const int32_t ri = m_rows.find(combo->headerRow), ci = m_cols.find(combo->headerCol);
    if (ri < 0 || ci < 0) {
      // Off the screen (scrolled away): the host hears the button is gone,
      // once, with (-1, -1, -1, -1).
      if (FilterItemList* list = filter->popup->column(combo->listIndex)) {
        if (list->buttonRect[0] != -1 || list->buttonRect[1] != -1 || list->buttonRect[2] != -1 ||
            list->buttonRect[3] != -1) {
          list->buttonRect[0] = list->buttonRect[1] = list->buttonRect[2] = list->buttonRect[3] = -1;
          moved = true;
        }
      }
      continue;
    }
    if (!inPane(ri, ci)) continue;
    const int32_t left = m_cols.at(ci).startPx, right = m_cols.at(ci).endPx;
    const int32_t top = m_rows.at(ri).startPx, bottom = m_rows.at(ri).endPx;
    if (right - left < 4 || bottom - top < 4) continue;
    const int32_t width = right - left;
    KrRect button{left + (width / 4) * 3, top, right, bottom};
    combo->buttonRect = button;
    if (FilterItemList* list = filter->popup->column(combo->listIndex)) {
      moved = moved || list->buttonRect[0] != left || list->buttonRect[1] != top ||
              list->buttonRect[2] != right || list->buttonRect[3] != bottom;
      list->buttonRect[0] = left, list->buttonRect[1] = top;
      list->buttonRect[2] = right, list->buttonRect[3] = bottom;
    }
    filter->popup->addButtonRect(
        FilterButtonRect{button.left, button.top, button.right, button.bottom});
    // A square at the cell's right edge, as high as the cell allows.
    const int32_t side = std::max(4, std::min(bottom - top - 2, right - button.left - 1));
    const int32_t x1 = right - 1, x0 = x1 - side, y1 = bottom - 1, y0 = y1 - side;
    const bool pressed = combo->expanded != 0;
    if (KrDib* picture = FilterButtonImages::instance().image(pressed ? 1 : 0)) {
      std::unique_ptr<KrDib> scaled(picture->clone(side, side));
      if (scaled != nullptr) {
        painter->drawImage(x0, y0, scaled.get(), 0, 0, side, side, 0x00CC0020, nullptr);
        continue;
      }
    }
    const uint32_t face = pressed ? kButtonInk : kButtonFace,
                   ink = pressed ? kButtonFace : kButtonInk;
    painter->fillSolidRect(x0, y0, x1, y1, ink);
    painter->fillSolidRect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, face);
    // The triangle: rows shrinking by one pixel each side, point down.
    const int32_t half = std::max(1, (side - 4) / 3);
    const int32_t cx = x0 + side / 2, cy = y0 + side / 2 - half / 2;
    for (int32_t k = 0; k <= half; ++k)
      painter->fillSolidRect(cx - half + k, cy + k, cx + half - k + 1, cy + k + 1, ink);
  }
  // The host hears of buttons that moved (scrolled, zoomed, first drawn,
  // gone off the screen).
  if (moved) filter->sendResult(xlsAutoFilter::kResultButtons);
}
