// The painters of the page-list records that have no painter of their own
// elsewhere: pictures (56), point texts (78), glyph text blocks (94) and cell
// grids (58) of record documents, and the text lines of a reflowed page.
// Coordinates are document units, turned into pixels at the view's zoom and
// resolutions and moved by minus the scroll origin; in the reflow view the
// records' alternate rectangles are used where they have one.
#pragma once

#include <cstdint>

class KrDrawRecord;
class KrFontContext;
class KrRunList;
struct KrDocView;
struct KrFontEntry;

// Selects a font table entry (the 12-point default when null) into `ctx`
// for measuring and drawing in document units at the view's zoom; with a
// positive `sizeOverride` at that size. Answers the font's height: its size
// in document units.
int32_t ViewerSelectEntryFont(KrDocView* view, KrFontContext* ctx, const KrFontEntry* entry,
                              int32_t sizeOverride);

// A picture: the data item named by the record's index, decoded and drawn
// into the record's rectangle. Nothing when the item is missing or does not
// decode.
void ViewerPaintPicture(KrDocView* view, const KrDrawRecord* record);
// A point text in the document's first font, its baseline at the point.
void ViewerPaintPointText(KrDocView* view, const KrDrawRecord* record);
// The lines of a glyph text block, one below the other inside its rectangle.
void ViewerPaintGlyphText(KrDocView* view, const KrDrawRecord* record);
// A cell grid of a record page: its cells' texts on the rows and columns
// its spans size, with light grid lines, as far as the page shows them.
void ViewerPaintCellGrid(KrDocView* view, const KrDrawRecord* record);
// A text line of a reflowed page, one output line after the other at the
// places the reflow gave it. False when the line has no reflowed places
// (it is then painted as laid out).
bool ViewerPaintReflowedLine(KrDocView* view, KrRunList* line);
// The character boxes (document units) of a reflowed line's runs, at the
// places its pieces give: what the word finder compares a point with. False
// when the line has no pieces.
bool ViewerLayoutReflowedBoxes(KrDocView* view, KrRunList* line);
// The natural width of a line's text (document units) and its tallest
// font size.
int32_t ViewerMeasureLine(KrDocView* view, const KrRunList* line, int32_t* lineHeight);
