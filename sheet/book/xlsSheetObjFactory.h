// Making sheet objects: from the insert menu's shape identifiers, from the
// kinds of the binary object record and for the readers, with the default
// sizes new shapes get.
#pragma once

#include <cstdint>

class xlsSheet;
class xlsSheetObj;

// The shape type an insert-menu identifier stands for: -1 for an
// identifier inside a block's hundred past its last entry, 0 outside every
// block; identifiers 1-12 are shape types themselves.
int32_t xlsMapShapeIdToType(int32_t shapeId);
// The other way: the first identifier of the blocks that gives the shape
// type, 101 when none does or the type lies outside 1-327.
int32_t xlsMapShapeTypeToId(int32_t shapeType);
// The default size (twips) of a new shape of the type; types not listed
// keep what the caller put in.
void xlsGetDefaultShapeSize(int32_t shapeType, int32_t* width, int32_t* height);
// A new chart's size: four by three inches.
constexpr int32_t kNewChartWidth = 5760;
constexpr int32_t kNewChartHeight = 4320;

// A new object (owned by the caller) for an insert-menu identifier, or
// null: the freehand identifiers (13, 110-112), those that map to no type
// and 14-100 make none. A picture gets shape type 75.
xlsSheetObj* xlsCreateSheetObjForShape(int32_t shapeId, xlsSheet* sheet, bool picture);
// A new object for a binary object kind: 1 line, 2 rectangle, 3 oval, 4 arc,
// 5 chart, 6 text, 8 picture, 9 polygon, 25 comment; null for the others.
xlsSheetObj* xlsCreateSheetObjForKind(int32_t kind, xlsSheet* sheet);
// A new object of a shape type for the readers and the clipboard: 201
// (charts, built by their loader) makes none, 209 a group.
xlsSheetObj* xlsCreateSheetObjForImport(int32_t shapeType, xlsSheet* sheet, bool picture);
// A freeform object (shape type 206).
xlsSheetObj* xlsCreateFreeformObj(xlsSheet* sheet);
// An ink drawing (a rectangle holding an empty pen-stroke content of its
// own, the picture flag set) made with the document's pen setting; null
// when memory fails.
xlsSheetObj* xlsCreateInkObj(xlsSheet* sheet, uint8_t pen);
