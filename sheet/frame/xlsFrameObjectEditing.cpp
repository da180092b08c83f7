// Drawing objects edited on the screen painted last: a press on a selected
// object's handle or body (or on an object, which it selects) starts a
// gesture, the moves track it and show its picture, the release commits it
// as one undo step. The host's object commands run the same protocol with
// the points a pointer would take.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <memory>
#include <string>
#include <vector>

#include "graphics/painter/KrPen.h"
#include "graphics/shape/KrShape.h"
#include "image/KrDib.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsFrameTouch_p.h"
#include "sheet/paint/xlsObjectImage.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/objects/xlsSheetObjEdit.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Shift (bit 8) keeps a corner's proportions.
constexpr int32_t kProportional = 8;
// The selection's extension (as cells take it) adds objects to the
// selection and takes them out again.
constexpr int32_t kAddToSelection = 4;
// A release this close to its press (pixels, either way) did not move.
constexpr int32_t kStill = 3;
// How far a touch may wander from its press and still be a tap, pixels.
constexpr int32_t kTapTolerance = 10;

KrPoint Centre(const KrRect& r) {
  return KrPoint(static_cast<int32_t>((int64_t{r.left} + r.right) / 2),
                 static_cast<int32_t>((int64_t{r.top} + r.bottom) / 2));
}

// The most objects a touch adds to the selection.
constexpr int32_t kMaxTouchSelectedObjects = 10;

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN / 2, std::min<int64_t>(INT32_MAX / 2, v)));
}

// Where an object shows on the screen: `rect` is its rectangle there and
// `shift` the step from the layout it is tracked in to the screen (under
// frozen panes the pane it belongs to places it). False when the object
// has no place, or when under frozen panes the point lies where a pane
// the object does not show in covers it.
bool ScreenPlace(xlsPainter& painter, const xlsSheetObj* o, int32_t x, int32_t y, KrRect* rect, KrPoint* shift) {
  if (!painter.objectRect(o, rect)) return false;
  *shift = KrPoint(0, 0);
  xlsPainter::ObjectPlacement place;
  const KrRect all(INT32_MIN / 4, INT32_MIN / 4, INT32_MAX / 4, INT32_MAX / 4);
  if (!painter.placeObject(o, all, 0, 0, &place)) return true;
  bool shown = false;
  for (int32_t i = 0; i < place.bandCount && i < 2; ++i) {
    const KrRect& b = place.bands[i];
    shown = shown || (x >= b.left && x < b.right && y >= b.top && y < b.bottom);
  }
  if (!shown) return false;
  *shift = KrPoint(place.rect.left - rect->left, place.rect.top - rect->top);
  *rect = place.rect;
  return true;
}

}  // namespace

xlsSheetObj* xlsFrame::getSheetObjectAt(int32_t index) const {
  xlsSheet* sheet = getCurrentSheet();
  const xlsSheetObjList* list = sheet != nullptr ? sheet->peekObjects() : nullptr;
  return list != nullptr ? list->at(index) : nullptr;
}

int32_t xlsFrame::selectObjectAt(int32_t index) {
  xlsSheetObj* object = getSheetObjectAt(index);
  xlsSelection* selection = getSelection();
  if (object == nullptr || selection == nullptr) return 0;
  cancelObjectGesture();
  if (isCellEditing()) leaveEditing(true);
  selection->selectObject(object);
  redraw(true);
  return 1;
}

xlsSheetObj* xlsFrame::getSelectedObject() const {
  xlsSelection* selection = getSelection();
  if (selection == nullptr || selection->getObjectCount() < 1) return nullptr;
  xlsSheetObj* object = selection->objectAt(0);
  // Only an object the current sheet still holds.
  xlsSheet* sheet = getCurrentSheet();
  const xlsSheetObjList* list = sheet != nullptr ? sheet->peekObjects() : nullptr;
  if (object == nullptr || list == nullptr || list->findById(object->getId()) != object) return nullptr;
  return object;
}

xlsSheetObj* xlsFrame::getTrackedObject() const {
  if (m_pObjectGesture == nullptr) return nullptr;
  xlsSheet* sheet = getCurrentSheet();
  if (sheet == nullptr || sheet != m_pObjectGesture->sheet) return nullptr;
  const xlsSheetObjList* list = sheet->peekObjects();
  return list != nullptr ? list->findById(m_pObjectGesture->id) : nullptr;
}

void xlsFrame::cancelObjectGesture() {
  if (m_pObjectGesture == nullptr) return;
  if (xlsSheetObj* object = getTrackedObject()) object->cancelTracking();
  xlsSheet* sheet = getCurrentSheet();
  const xlsSheetObjList* list = sheet != nullptr && sheet == m_pObjectGesture->sheet ? sheet->peekObjects() : nullptr;
  for (const ObjectGesture::Follower& f : m_pObjectGesture->followers)
    if (xlsSheetObj* o = list != nullptr ? list->findById(f.id) : nullptr) o->cancelTracking();
  m_pObjectGesture.reset();
  m_painter.screenPicture().invalidate();
}

int32_t xlsFrame::commitObjectEdit(xlsSheetObj* object, const xlsObjGeometry& before) {
  if (object == nullptr) return 0;
  if (object->saveGeometry() == before) return 0;
  dropCachedImage(object);
  addEdit(new (std::nothrow) xlsObjGeometryEdit(getBook(), object, before));
  afterChange();
  return 1;
}

xlsSheetObj* xlsObjectUnderTouch(xlsFrame* frame, int32_t x, int32_t y) {
  xlsSheet* sheet = frame != nullptr ? frame->getCurrentSheet() : nullptr;
  const xlsSelection* selection = frame != nullptr ? frame->getSelection() : nullptr;
  const xlsSheetObjList* list = sheet != nullptr ? sheet->peekObjects() : nullptr;
  if (selection == nullptr || list == nullptr || list->count() == 0) return nullptr;
  xlsPainter& painter = *frame->screenPainter();
  KrRect rect;
  KrPoint shift(0, 0);
  for (int32_t i = selection->getObjectCount() - 1; i >= 0; --i) {
    xlsSheetObj* o = selection->objectAt(i);
    if (o == nullptr || list->findById(o->getId()) != o || !ScreenPlace(painter, o, x, y, &rect, &shift)) continue;
    if (o->hitTestHandles(rect, x, y, nullptr) >= 0 || o->hitTestBody(rect, x, y)) return o;
  }
  for (int32_t i = list->count() - 1; i >= 0; --i) {
    xlsSheetObj* o = list->at(i);
    if (o == nullptr || o->visible == 0 || !ScreenPlace(painter, o, x, y, &rect, &shift)) continue;
    if (o->hitTestBody(rect, x, y)) return o;
  }
  return nullptr;
}

const char* xlsObjectTouchMenuName(const xlsSelection* selection, bool doubleTap) {
  const bool oneChart = selection != nullptr && selection->getObjectCount() == 1 &&
                        selection->objectAt(0) != nullptr && selection->objectAt(0)->isChart();
  if (oneChart) return doubleTap ? "ChartMouserItems" : "";
  return "ObjectMouserItems";
}

bool xlsFrame::objectPress(int32_t x, int32_t y, int32_t modifier) {
  // A gesture whose release never came ends here.
  cancelObjectGesture();
  xlsSheet* sheet = getCurrentSheet();
  xlsSelection* selection = getSelection();
  const xlsSheetObjList* list = sheet != nullptr ? sheet->peekObjects() : nullptr;
  if (selection == nullptr || list == nullptr || list->count() == 0) return false;
  xlsSheetObj* hit = nullptr;
  int32_t handle = 9, adjust = 0;
  KrRect rect;
  KrPoint shift(0, 0);
  // The handles and bodies of the selected objects (the geometry's adjust
  // handles first when one is selected), then the body of any object,
  // topmost first.
  const int32_t selected = selection->getObjectCount();
  for (int32_t i = selected - 1; i >= 0 && hit == nullptr; --i) {
    xlsSheetObj* o = selection->objectAt(i);
    if (o == nullptr || list->findById(o->getId()) != o || !ScreenPlace(m_painter, o, x, y, &rect, &shift)) continue;
    const int32_t a = selected == 1 ? o->hitAdjustHandle(rect, x, y) : 0;
    const int32_t h = a > 0 ? -1 : o->hitTestHandles(rect, x, y, nullptr);
    if (a > 0) {
      hit = o, adjust = a;
    } else if (h >= 0) {
      hit = o, handle = h;
    } else if (o->hitTestBody(rect, x, y)) {
      hit = o;
    }
  }
  for (int32_t i = list->count() - 1; i >= 0 && hit == nullptr; --i) {
    xlsSheetObj* o = list->at(i);
    if (o == nullptr || o->visible == 0 || !ScreenPlace(m_painter, o, x, y, &rect, &shift)) continue;
    if (o->hitTestBody(rect, x, y)) hit = o;
  }
  if (hit == nullptr) return false;
  const bool wasSelected = selection->containsObject(hit);
  // Ten selected objects take no more: the selection stays as it is.
  if (!wasSelected && selection->getObjectCount() >= kMaxTouchSelectedObjects) {
    if (m_pTouch != nullptr) m_pTouch->objectLimit = true;
    return true;
  }
  if (isCellEditing()) leaveEditing(true);
  const bool adding = (modifier & kAddToSelection) != 0;
  // A control not selected is worked, not edited (the selection modifier
  // selects it instead).
  const bool control = !wasSelected && !adding && hit->isClickableControl();
  if (!wasSelected && !control) {
    if (adding) {
      selection->addObject(hit);
    } else {
      selection->selectObject(hit);
    }
    redraw(true);
  }
  auto* g = new (std::nothrow) ObjectGesture();
  if (g == nullptr) return false;
  g->deselect = adding && wasSelected && handle == 9 && adjust == 0;
  g->onSelectedBody = wasSelected && handle == 9 && adjust == 0;
  g->startX = x, g->startY = y;
  g->sheet = sheet;
  g->id = hit->getId();
  g->before = hit->saveGeometry();
  g->proportional = (modifier & kProportional) != 0;
  g->control = control;
  g->shift = shift;
  m_pObjectGesture.reset(g);
  // Tracked in the layout the anchor is read through.
  const KrRect laid(rect.left - shift.x, rect.top - shift.y, rect.right - shift.x, rect.bottom - shift.y);
  if (control) {
    hit->controlPress(laid, x - shift.x, y - shift.y);
    // Shown pressed from the press on.
    redraw(true);
    return true;
  }
  if (adjust > 0) {
    hit->beginAdjustTracking(laid, adjust, x - shift.x, y - shift.y);
  } else {
    hit->beginTracking(laid, handle, x - shift.x, y - shift.y);
  }
  hit->track.snap = m_bSnapToGrid;
  // The others of a selection of several follow a move, a resize or a
  // turn (charts do not turn).
  if (adjust == 0 && !g->deselect && selection->getObjectCount() >= 2) {
    for (int32_t i = 0; i < selection->getObjectCount(); ++i) {
      xlsSheetObj* o = selection->objectAt(i);
      KrRect r;
      KrPoint s(0, 0);
      if (o == nullptr || o == hit || list->findById(o->getId()) != o) continue;
      if (handle == 8 && (o->isChart() || o->getHandleCount() < 9)) continue;
      if (!ScreenPlace(m_painter, o, x, y, &r, &s) && !m_painter.objectRect(o, &r)) continue;
      ObjectGesture::Follower f;
      f.id = o->getId();
      f.before = o->saveGeometry();
      f.shift = s;
      g->followers.push_back(f);
      o->beginTracking(KrRect(r.left - s.x, r.top - s.y, r.right - s.x, r.bottom - s.y), handle, x - shift.x,
                       y - shift.y);
      o->track.snap = m_bSnapToGrid;
    }
  }
  return true;
}

void xlsFrame::trackFollowers(int32_t x, int32_t y, bool finish) {
  if (m_pObjectGesture == nullptr || m_pObjectGesture->followers.empty()) return;
  xlsSheetObj* lead = getTrackedObject();
  xlsSheet* sheet = getCurrentSheet();
  const xlsSheetObjList* list = sheet != nullptr ? sheet->peekObjects() : nullptr;
  if (lead == nullptr || list == nullptr) return;
  const KrPoint shift = m_pObjectGesture->shift;
  for (const ObjectGesture::Follower& f : m_pObjectGesture->followers) {
    xlsSheetObj* o = list->findById(f.id);
    if (o == nullptr || o->track.armed == 0) continue;
    if (lead->track.handle == 8) {
      // The same turn, about its own centre.
      o->track.rotationChange = lead->track.rotationChange;
      o->track.tracking = o->track.rotationChange != 0 ? 1 : 0;
      if (finish) {
        const int32_t change = o->track.rotationChange;
        o->cancelTracking();
        if (change != 0) o->applyRotation(int64_t{o->getRotation()} + change);
      }
      continue;
    }
    // The same step from the same start: the pointer moved the pressed
    // object's handle by it.
    if (finish) {
      o->finishTracking(&m_painter, x - shift.x, y - shift.y, m_pObjectGesture->proportional);
    } else {
      o->trackTo(&m_painter, x - shift.x, y - shift.y, m_pObjectGesture->proportional);
    }
  }
}

bool xlsFrame::objectMove(int32_t x, int32_t y) {
  xlsSheetObj* object = getTrackedObject();
  if (object == nullptr) {
    m_pObjectGesture.reset();
    return false;
  }
  const KrPoint shift = m_pObjectGesture->shift;
  if (m_pObjectGesture->control) {
    if (object->controlMove(x - shift.x, y - shift.y)) redraw(true);
    return true;
  }
  object->trackTo(&m_painter, x - shift.x, y - shift.y, m_pObjectGesture->proportional);
  trackFollowers(x, y, false);
  // An adjust handle reshapes the object itself: drawn again, not dragged.
  if (object->track.adjustHandle > 0) {
    dropCachedImage(object);
    redraw(true);
    return true;
  }
  // The kept screen is drawn whole again under the next picture.
  m_painter.screenPicture().invalidate();
  redraw(false);
  return true;
}

bool xlsFrame::objectRelease(int32_t x, int32_t y) {
  xlsSheetObj* object = getTrackedObject();
  if (object == nullptr) {
    m_pObjectGesture.reset();
    return false;
  }
  const xlsObjGeometry before = m_pObjectGesture->before;
  const bool proportional = m_pObjectGesture->proportional;
  const bool still = std::abs(x - m_pObjectGesture->startX) < kStill &&
                     std::abs(y - m_pObjectGesture->startY) < kStill;
  const bool deselect = m_pObjectGesture->deselect && still;
  m_bObjectClicked = still && m_pObjectGesture->onSelectedBody && !deselect ? 1 : 0;
  const bool control = m_pObjectGesture->control;
  // A release within the touch tolerance of the press is a tap: the object
  // (and every follower) ends where it was, whatever the finger wandered.
  // The crop frame is cut by its own handles to the pixel.
  if (!control && isCropMode() == 0 && std::abs(x - m_pObjectGesture->startX) <= kTapTolerance &&
      std::abs(y - m_pObjectGesture->startY) <= kTapTolerance) {
    x = m_pObjectGesture->startX;
    y = m_pObjectGesture->startY;
  }
  const KrPoint shift = m_pObjectGesture->shift;
  std::vector<ObjectGesture::Follower> followers;
  if (!deselect && !control && !isGroupProtected()) {
    // The pressed object's last step first: the followers turn by it.
    if (object->track.handle == 8) object->trackTo(&m_painter, x - shift.x, y - shift.y, proportional);
    trackFollowers(x, y, true);
    followers = m_pObjectGesture->followers;
  } else {
    xlsSheet* sheet = getCurrentSheet();
    const xlsSheetObjList* list = sheet != nullptr ? sheet->peekObjects() : nullptr;
    for (const ObjectGesture::Follower& f : m_pObjectGesture->followers)
      if (xlsSheetObj* o = list != nullptr ? list->findById(f.id) : nullptr) o->cancelTracking();
  }
  m_pObjectGesture.reset();
  if (control) {
    // A click on a protected sheet still works the control (it is what a
    // protected form is for); the sheet's copy keeps the other buttons.
    if (object->controlRelease(x - shift.x, y - shift.y) != 0) {
      recordEdit(0x4a0008, 1103);
      object->clickControl();
      afterChange();
    }
    redraw(true);
    return true;
  }
  if (deselect) {
    object->cancelTracking();
    if (xlsSelection* selection = getSelection()) selection->removeObject(object);
    redraw(true);
    return true;
  }
  if (isGroupProtected()) {
    object->cancelTracking();
    redraw(true);
    return true;
  }
  object->finishTracking(&m_painter, x - shift.x, y - shift.y, proportional);
  if (followers.empty()) {
    if (commitObjectEdit(object, before) == 0) redraw(true);
    return true;
  }
  // The whole selection's change as one step.
  auto* all = new (std::nothrow) xlsCompoundEdit();
  if (all == nullptr) return true;
  std::unique_ptr<xlsCompoundEdit> held(all);
  xlsSheet* sheet = getCurrentSheet();
  const xlsSheetObjList* list = sheet != nullptr ? sheet->peekObjects() : nullptr;
  auto add = [&](xlsSheetObj* o, const xlsObjGeometry& was) {
    if (o == nullptr || o->saveGeometry() == was) return;
    dropCachedImage(o);
    if (auto* e = new (std::nothrow) xlsObjGeometryEdit(getBook(), o, was)) {
      if (!all->addEdit(e)) delete e;
    }
  };
  add(object, before);
  for (const ObjectGesture::Follower& f : followers) add(list != nullptr ? list->findById(f.id) : nullptr, f.before);
  all->end();
  if (all->getEditCount() == 0) {
    redraw(true);
    return true;
  }
  addEdit(held.release());
  afterChange();
  return true;
}

void xlsFrame::paintObjectFeedback(KrPainter* painter) {
  xlsSheetObj* object = getTrackedObject();
  if (object == nullptr || painter == nullptr || object->track.tracking == 0 || object->track.adjustHandle > 0) return;
  const KrRect saved = painter->getClipRect();
  // The picture of an object stays on the cells: off the heading bands,
  // and right of and below the frozen panes when the object stands in the
  // scrolling cells.
  auto draw = [&](xlsSheetObj* o, const KrPoint& shift) {
    KrRect area = saved;
    if (area.isNull() && painter->m_pTarget != nullptr) {
      int32_t w = 0, h = 0;
      painter->m_pTarget->size(&w, &h);
      area = KrRect(0, 0, w, h);
    }
    area.left = std::max(area.left, m_painter.headerEndPx(false) + 1);
    area.top = std::max(area.top, m_painter.headerEndPx(true) + 1);
    xlsPainter::ObjectPlacement placed;
    KrRect scrolling;
    if (m_painter.hasPaneLayout() && m_painter.placeObject(o, area, 0, 0, &placed) && placed.pane == 3 &&
        !placed.crossesRows && !placed.crossesCols && m_painter.getPaneRect(3, &scrolling)) {
      area.intersectWith(scrolling);
    }
    if (area.left >= area.right || area.top >= area.bottom) return;
    painter->setClipRect(&area);
    drawTrackingImage(&m_painter, o, painter, shift.x, shift.y);
    painter->setClipRect(saved.isNull() ? nullptr : &saved);
  };
  draw(object, m_pObjectGesture != nullptr ? m_pObjectGesture->shift : KrPoint(0, 0));
  // A crop drag shows where the whole picture lies, the frame being cut
  // from it: its outline, turned as the object is.
  KrRect full;
  if (object->track.cropMode != 0 && object->track.rotationChange == 0 &&
      object->getUncroppedRect(object->track.start, &full)) {
    const double a = object->getRotation() * kPi / 180.0, c = std::cos(a), sn = std::sin(a);
    const double cx = (double{full.left} + full.right) / 2, cy = (double{full.top} + full.bottom) / 2;
    const double corners[4][2] = {{double{full.left}, double{full.top}},
                                  {double{full.right}, double{full.top}},
                                  {double{full.right}, double{full.bottom}},
                                  {double{full.left}, double{full.bottom}}};
    KrPoint outline[5];
    for (int32_t i = 0; i < 4; ++i) {
      const double dx = corners[i][0] - cx, dy = corners[i][1] - cy;
      outline[i] = KrPoint(Clamp32(std::llround(cx + dx * c - dy * sn)), Clamp32(std::llround(cy + dx * sn + dy * c)));
    }
    outline[4] = outline[0];
    KrPen pen(0, 1, 0x000000);
    KrPen* kept = painter->selectPen(&pen);
    painter->drawPolyline(outline, 5);
    painter->selectPen(kept);
  }
  xlsSheet* sheet = getCurrentSheet();
  const xlsSheetObjList* list = sheet != nullptr ? sheet->peekObjects() : nullptr;
  for (const ObjectGesture::Follower& f : m_pObjectGesture->followers) {
    xlsSheetObj* o = list != nullptr ? list->findById(f.id) : nullptr;
    if (o != nullptr && o->track.tracking != 0) draw(o, f.shift);
  }
  // The screen kept for scrolling must not hold the picture.
  m_painter.screenPicture().invalidate();
}

int32_t xlsFrame::moveSelectedObject(int32_t dx, int32_t dy) {
  xlsSheetObj* object = getSelectedObject();
  KrRect rect;
  if (object == nullptr || !m_painter.objectRect(object, &rect)) return 0;
  if (isGroupProtected()) return kProtected;
  cancelObjectGesture();
  const xlsObjGeometry before = object->saveGeometry();
  const KrPoint c = Centre(rect);
  object->beginTracking(rect, 9, c.x, c.y);
  object->finishTracking(&m_painter, Clamp32(int64_t{c.x} + dx), Clamp32(int64_t{c.y} + dy), false);
  return commitObjectEdit(object, before);
}

int32_t xlsFrame::resizeSelectedObject(int32_t handle, int32_t dx, int32_t dy) {
  xlsSheetObj* object = getSelectedObject();
  KrRect rect;
  if (object == nullptr || handle < 0 || handle > 7 || !m_painter.objectRect(object, &rect)) return 0;
  if (isGroupProtected()) return kProtected;
  cancelObjectGesture();
  const xlsObjGeometry before = object->saveGeometry();
  const KrRect h = object->getHandleRect(rect, handle);
  const KrPoint c = Centre(h);
  object->beginTracking(rect, handle, c.x, c.y);
  // The step is along the object's own axes: turned onto the screen.
  const double a = object->getRotation() * kPi / 180.0;
  const double sx = dx * std::cos(a) - dy * std::sin(a), sy = dx * std::sin(a) + dy * std::cos(a);
  object->finishTracking(&m_painter, Clamp32(c.x + std::llround(sx)), Clamp32(c.y + std::llround(sy)), false);
  return commitObjectEdit(object, before);
}

int32_t xlsFrame::rotateSelectedObject(int64_t degrees) {
  xlsSheetObj* object = getSelectedObject();
  KrRect rect;
  if (object == nullptr || object->getHandleCount() < 9 || !m_painter.objectRect(object, &rect)) return 0;
  if (isGroupProtected()) return kProtected;
  cancelObjectGesture();
  const xlsObjGeometry before = object->saveGeometry();
  const int64_t turn = ((degrees % 360) + 360) % 360;
  if (turn == 0) return 0;
  // The turning handle dragged round the centre to the new angle, far
  // enough out for whole pixels to give whole degrees.
  const KrPoint c = Centre(rect);
  const KrRect h = object->getHandleRect(rect, 8);
  const KrPoint start = Centre(h);
  const double a = ((object->getRotation() + turn) % 360 - 90) * kPi / 180.0;
  const int32_t x = Clamp32(c.x + std::llround(std::cos(a) * 4000)), y = Clamp32(c.y + std::llround(std::sin(a) * 4000));
  object->beginTracking(rect, 8, start.x, start.y);
  object->finishTracking(&m_painter, x, y, false);
  return commitObjectEdit(object, before);
}

int32_t xlsFrame::cropSelectedObject(double left, double top, double right, double bottom) {
  xlsSheetObj* object = getSelectedObject();
  if (object == nullptr) return 0;
  if (isGroupProtected()) return kProtected;
  cancelObjectGesture();
  const xlsObjGeometry before = object->saveGeometry();
  if (!object->setPictureCrop(left, top, right, bottom)) return 0;
  return commitObjectEdit(object, before);
}

std::string xlsFrame::describeObjects() const {
  std::string out;
  xlsSheet* sheet = getCurrentSheet();
  const xlsSheetObjList* list = sheet != nullptr ? sheet->peekObjects() : nullptr;
  const xlsSelection* selection = getSelection();
  const int32_t count = list != nullptr ? list->count() : 0;
  for (int32_t i = 0; i < count; ++i) {
    const xlsSheetObj* o = list->at(i);
    if (o == nullptr) continue;
    KrRect r(0, 0, 0, 0);
    m_painter.objectRect(o, &r);
    double cl = 0, ct = 0, cr = 0, cb = 0;
    if (o->pictureId != 0 || (o->shape() != nullptr && o->shape()->hasPictureSource()))
      o->getPictureCrop(&cl, &ct, &cr, &cb);
    const xlsAnchor& a = o->anchor;
    char line[512];
    std::snprintf(line, sizeof line,
                  "object %d kind %d type %d anchor %d %d %d %d %d %d %d %d rect %d %d %d %d rotation %d flip %d %d "
                  "crop %.4f %.4f %.4f %.4f selected %d\n",
                  static_cast<int>(i), static_cast<int>(o->getObjectType()), static_cast<int>(o->getShapeType()),
                  static_cast<int>(a.col1), static_cast<int>(a.row1), static_cast<int>(a.dx1), static_cast<int>(a.dy1),
                  static_cast<int>(a.col2), static_cast<int>(a.row2), static_cast<int>(a.dx2), static_cast<int>(a.dy2),
                  static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
                  static_cast<int>(r.bottom), static_cast<int>(o->getRotation()), o->isFlippedH() ? 1 : 0,
                  o->isFlippedV() ? 1 : 0, cl, ct, cr, cb,
                  selection != nullptr && selection->containsObject(o) ? 1 : 0);
    out += line;
  }
  out += "objects " + std::to_string(count) + "\n";
  return out;
}
