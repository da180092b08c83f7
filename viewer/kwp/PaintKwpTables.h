// The word-processor painter's table and bookmark commands: the editing
// entries the command processor calls for the table events of the host
// (create, insert and delete rows and columns, merge, split, equal sizes,
// borders, cell properties, styles, templates, the table pen) and for the
// bookmark command. Each works on the current word-processor document and
// answers 1 when the document changed (CreateTable_KWP: 0 done, 2 refused),
// 0 when the command was refused (nothing changed then).
#pragma once

#include <cstddef>
#include <cstdint>

struct KrDocView;

// Event 513: a table of rows x columns at the caret; `style` 1..36 styles
// it, otherwise `colour` (0x00BBGGRR) gives its borders their colour.
int32_t CreateTable_KWP(KrDocView* view, int32_t rows, int32_t columns, int32_t colour,
                        int32_t style);
// Events 525 (insert: a's low byte 0 columns left, 1 columns right, 2 rows
// above, 3 rows below; its high byte the count, 0 for 1), 526 (delete: a
// 0 rows, 1 columns), 527 (merge), 528 (split into b rows by c columns),
// 546, 547, 548 (equal widths, heights, both).
int32_t TableCellCommand_KWP(KrDocView* view, int32_t code, int32_t a, int32_t b, int32_t c);
// Events 523 (the caret's cell as a block, or the block back to the caret)
// and 524 (the whole table as the block).
int32_t TableCellMode_KWP(KrDocView* view, int32_t code);
// Events 299 and 310: the border status record (the flags word, packed
// styles, eight colours, the fill) written into the selected cells.
int32_t TableBorders_KWP(KrDocView* view, int32_t code, const uint8_t* payload, size_t size);
// Event 326 (ISetCellProperty, ISetTableProperty): words 0 flags, 4 a
// single attribute (5 line type, 6 width, 7 fill, 8 colour; 0 none), 8 the
// edge mask, 12 the line style code (the attribute's value), 16 colour, 20
// fill colour, 24 width.
int32_t TableCellProperty_KWP(KrDocView* view, const uint8_t* payload, size_t size);
// Event 561: style `id` (0 keeps the table's), and with bit 0 of `flags`
// the options.
int32_t TableStyle_KWP(KrDocView* view, int32_t id, int32_t options, int32_t flags);
// Event 569: a template filled from comma-separated UTF-8 fields (a
// calendar in a table of at least 7 x 7 cells, else the sample table).
int32_t TableTemplate_KWP(KrDocView* view, const char* text);
// Events 578 (pen draws table lines), 579 (pen erases them), 580 (off).
int32_t TableDrawMode_KWP(KrDocView* view, int32_t code);
// The table pen's and the table drawing's share of a pointer action (0
// press, 1 move, 2 release; screen pixels): 1 when it took the action.
int32_t TableDrawTouch_KWP(KrDocView* view, int32_t action, int32_t x, int32_t y);
// A pointer action on a border of the current table (0 press, 1 move, 2
// release, 5 cancel; screen pixels): a press on a cell's bottom or right
// border, or on the side or bottom handle of a block, starts a border drag
// with its guide, moves follow it and the release applies it as one undo
// step. 1 when the action was the drag's, 0 when it is left to the view.
int32_t TableBorderTouch_KWP(KrDocView* view, int32_t action, int32_t x, int32_t y);
// The bookmark command: 0 add `name` at the selection, 1 go to it.
int32_t BookmarkEdit_KWP(KrDocView* view, int32_t command, const char* name);

// ---- table queries of the editor (PaintKwpTableQueries.cpp) ----
// The exported editor queries route here for word-processor views. Each
// reads the current document's table editing state without changing it;
// without a document or table they answer their fixed values (0, or the
// outputs left as the host set them).

// The delete kind of the block or the caret's cell (16 bits): 4 the whole
// table, 1 whole rows or columns, 2 rows only, 3 columns only, 0 none.
int32_t CanCellDelete_KWP();
// The most rows and columns a cell may be split into: 2 each, 10 where the
// page is larger than the cell in that direction; 0 without a cell.
int32_t GetSplitCellMaxNum_KWP(int32_t* rows, int32_t* columns);
// out: cell colour, border colour, border mask, line width type (not
// written), line style; 1 when the selection had cells.
int32_t GetCellProperty_KWP(int32_t out[5]);
// The 68-byte border status record; 1 when filled.
int32_t GetBorderProperty_KWP(uint8_t* record, size_t size);
// The last row and column index of the current (or the selected) table.
int32_t GetTableMaxRowCol_KWP(int32_t* row, int32_t* column);
// The style id and option bits of the current (or the selected) table.
int32_t GetTableStyleInfo_KWP(int32_t* id, int32_t* options);
// 1; with a block, its screen corners and the table's extents (8 values).
int32_t GetTableGuides_KWP(int32_t out[8]);
// What the current cell allows, as the host's mask (see the body).
int32_t GetCellStatusInfo_KWP();
// The table pen's line: host line types 3..21 are stored as codes (257
// for any other type) and read back as host types.
void SetDrawCellLineProperty_KWP(int32_t type, int32_t width, int32_t colour);
int32_t GetDrawCellLineProperty_KWP(int32_t* type, int32_t* width, int32_t* colour);
int32_t DrawCellLineCode(int32_t hostType);
int32_t DrawCellLineHostType(int32_t code);
