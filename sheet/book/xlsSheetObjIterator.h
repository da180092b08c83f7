// xlsSheetObjIterator: walks a sheet's drawing objects in drawing order,
// forward or backward, passing over the objects marked to be skipped
// (`xlsSheetObj::skipInWalks`). The list is borrowed; the walk follows the
// list as it is when each step is taken, so objects may be added or taken
// out between steps (a current object taken out ends the walk).
#pragma once

#include <cstdint>

class xlsSheetObj;
class xlsSheetObjList;

class xlsSheetObjIterator {
 public:
  xlsSheetObjIterator() = default;
  explicit xlsSheetObjIterator(xlsSheetObjList* list) { init(list); }

  // Binds the walk to a list (null: an empty walk); no current object.
  void init(xlsSheetObjList* list);
  // The first (last) object not skipped: 1, or 0 when there is none (the
  // current object is then null).
  int32_t first();
  int32_t last();
  int32_t initFirst(xlsSheetObjList* list) {
    init(list);
    return first();
  }
  int32_t initLast(xlsSheetObjList* list) {
    init(list);
    return last();
  }
  // The next (previous) object not skipped: 1, or 0 at the end of the walk.
  int32_t next();
  int32_t prev();
  xlsSheetObj* current() const { return m_pCurrent; }
  xlsSheetObjList* list() const { return m_pList; }
  // Forgets the current object; the list stays bound.
  void reset() {
    m_pCurrent = nullptr;
    m_nIndex = -1;
  }

 private:
  // Walks from `from` in steps of `step` to the first object not skipped.
  int32_t seek(int32_t from, int32_t step);
  // The current object's place in the list now, or -1.
  int32_t place() const;

  xlsSheetObjList* m_pList = nullptr;
  xlsSheetObj* m_pCurrent = nullptr;
  int32_t m_nIndex = -1;
};
