#include "kwp/records/KrRecordFactory.h"

#include "kwp/records/KrCellGrid.h"
#include "kwp/records/KrDrawRecords.h"
#include "kwp/records/KrGlyphText.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRunList.h"
#include "kwp/records/KrShapeObject.h"

KrDrawRecord* KrCreateRecord(int32_t type) {
  switch (type) {
    case KrRunList::kType:
      return new KrRunList();
    case KrStyledBox::kType:
      return new KrStyledBox();
    case KrBasicShape::kType:
      return new KrBasicShape();
    case KrCellGrid::kType:
      return new KrCellGrid();
    case KrPolygonSet::kType:
      return new KrPolygonSet();
    case KrPointText::kType:
      return new KrPointText();
    case KrBox::kType:
      return new KrBox();
    case KrGlyphText::kType:
      return new KrGlyphText();
    case KrValueBox::kType:
      return new KrValueBox();
    case KrIndexedBox::kType:
      return new KrIndexedBox();
    case KrShapeObject::kType:
      return new KrShapeObject();
    case KrShapeGroup::kType:
      return new KrShapeGroup();
    case KrPathSet::kType:
      return new KrPathSet();
    case KrValueRecord::kType:
      return new KrValueRecord();
    case KrKindBox::kType:
      return new KrKindBox();
    case KrTextBoxRecord::kType:
      return new KrTextBoxRecord();
    default:
      return nullptr;
  }
}

KrDrawRecord* KrAppendRecord(KrObjectList* list, int32_t type) {
  if (list == nullptr) return nullptr;
  KrDrawRecord* record = KrCreateRecord(type);
  if (record == nullptr || !list->append(record)) return nullptr;
  return record;
}

KrTextRun* KrAppendRun(KrRunList* line) { return line != nullptr ? line->appendRun() : nullptr; }
