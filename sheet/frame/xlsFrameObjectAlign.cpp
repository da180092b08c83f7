// The selected drawing objects lined up or spread out on the screen
// painted last; each move is the object's own move, the whole command one
// undo step.
#include <algorithm>
#include <climits>
#include <vector>

#include "sheet/frame/xlsFrame.h"
#include "sheet/paint/xlsObjectImage.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

constexpr int32_t kMaxAligned = 1024;

// One object with its rectangle from the last paint and the step it is to take. The steps are
// 64-bit because the difference of two 32-bit edges can overflow.
struct Placed {
  xlsSheetObj* object;
  KrRect rect;
  int64_t dx = 0, dy = 0;
};

// Limits to half the 32-bit range, so the difference of two clamped values still fits an int32_t.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN / 2, std::min<int64_t>(INT32_MAX / 2, v)));
}

// Spreads the objects along one axis: ordered by their leading edge, the
// first and last stay, each other one a gap after the one before.
void Distribute(std::vector<Placed>* items, bool across, const KrRect& bounds) {
  auto lead = [across](const Placed& p) { return across ? p.rect.left : p.rect.top; };
  auto size = [across](const Placed& p) {
    return across ? int64_t{p.rect.right} - p.rect.left : int64_t{p.rect.bottom} - p.rect.top;
  };
  // Stable, so objects with equal leading edges keep their selection order.
  std::stable_sort(items->begin(), items->end(), [&](const Placed& a, const Placed& b) { return lead(a) < lead(b); });
  int64_t sizes = 0;
  for (const Placed& p : *items) sizes += size(p);
  const int64_t extent = across ? int64_t{bounds.right} - bounds.left : int64_t{bounds.bottom} - bounds.top;
  // Needs at least two items, or this divides by zero; alignObjects checks that. The gap is
  // negative when the sizes add up to more than the extent. Example: spans 0-10, 15-35 and 90-100
  // give extent 100, sizes 40, gap 30, so the middle one starts at 40 and gets a step of 25.
  const int64_t gap = (extent - sizes) / static_cast<int64_t>(items->size() - 1);
  int64_t next = int64_t{lead(items->front())} + size(items->front()) + gap;
  for (size_t i = 1; i + 1 < items->size(); ++i) {
    Placed& p = (*items)[i];
    (across ? p.dx : p.dy) = next - lead(p);
    next += size(p) + gap;
  }
}

}  // namespace

int32_t xlsFrame::alignObjects(int32_t kind) {
  xlsSelection* selection = getSelection();
  xlsSheet* sheet = getCurrentSheet();
  const xlsSheetObjList* list = sheet != nullptr ? sheet->peekObjects() : nullptr;
  if (kind < 1 || kind > 8 || selection == nullptr || list == nullptr || selection->getObjectCount() < 2) return 0;
  if (isGroupProtected()) return kProtected;
  std::vector<Placed> items;
  // The cap counts accepted objects, not selected ones, so skipped entries don't use it up.
  for (int32_t i = 0; i < selection->getObjectCount() && static_cast<int32_t>(items.size()) < kMaxAligned; ++i) {
    xlsSheetObj* o = selection->objectAt(i);
    KrRect rect;
    // Only objects the sheet still holds and the last paint placed.
    if (o == nullptr || list->findById(o->getId()) != o || !m_painter.objectRect(o, &rect)) continue;
    items.push_back(Placed{o, rect});
  }
  // Counted again, since the filter above may have dropped some of the selection.
  if (items.size() < 2) return 0;
  KrRect bounds = items.front().rect;
  for (const Placed& p : items) {
    bounds.left = std::min(bounds.left, p.rect.left);
    bounds.top = std::min(bounds.top, p.rect.top);
    bounds.right = std::max(bounds.right, p.rect.right);
    bounds.bottom = std::max(bounds.bottom, p.rect.bottom);
  }
  const int64_t midX = (int64_t{bounds.left} + bounds.right) / 2, midY = (int64_t{bounds.top} + bounds.bottom) / 2;
  if (kind >= 7) {
    Distribute(&items, kind == 7, bounds);
  } else {
    for (Placed& p : items) {
      const KrRect& r = p.rect;
      switch (kind) {
        case 1: p.dx = int64_t{bounds.left} - r.left; break;
        // Centres meet the middle of the common bounds: for spans 0-10 and 20-60 midX is 30, so
        // the steps are 25 and -10.
        case 2: p.dx = midX - (int64_t{r.left} + r.right) / 2; break;
        case 3: p.dx = int64_t{bounds.right} - r.right; break;
        case 4: p.dy = int64_t{bounds.top} - r.top; break;
        case 5: p.dy = midY - (int64_t{r.top} + r.bottom) / 2; break;
        // Only kind 6 gets here, as the range check and the branch above take the other values.
        default: p.dy = int64_t{bounds.bottom} - r.bottom; break;
      }
    }
  }
  // Already in line: return before a gesture, a cell edit or the undo record is touched.
  if (std::none_of(items.begin(), items.end(), [](const Placed& p) { return p.dx != 0 || p.dy != 0; })) return 0;
  cancelObjectGesture();
  if (isCellEditing()) leaveEditing(true);
  // Recorded once, before the first object moves, so one undo covers them all.
  recordEdit(0xA0004, 1102);
  for (const Placed& p : items) {
    if (p.dx == 0 && p.dy == 0) continue;
    // The object's own move: its body dragged by the difference.
    const int32_t cx = Clamp32((int64_t{p.rect.left} + p.rect.right) / 2);
    const int32_t cy = Clamp32((int64_t{p.rect.top} + p.rect.bottom) / 2);
    // Handle 9 is the body. Pressing at the centre and releasing at centre plus step moves the
    // object by exactly that step, unless a clamp cuts in.
    p.object->beginTracking(p.rect, 9, cx, cy);
    p.object->finishTracking(&m_painter, Clamp32(cx + p.dx), Clamp32(cy + p.dy), false);
    dropCachedImage(p.object);
  }
  afterChange();
  return 1;
}

// Extends the selection, where selectObjectAt selects through selectObject. A running gesture is
// cancelled first because its followers were gathered from the selection as it stood at the press.
int32_t xlsFrame::addObjectToSelection(int32_t index) {
  xlsSheetObj* object = getSheetObjectAt(index);
  xlsSelection* selection = getSelection();
  if (object == nullptr || selection == nullptr) return 0;
  cancelObjectGesture();
  if (isCellEditing()) leaveEditing(true);
  selection->addObject(object);
  redraw(true);
  return 1;
}
