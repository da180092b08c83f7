// Members of KwpTypesetter for measuring, character widths, break rules,
// the line formatter and alignment. Included inside the class body of
// KwpTypesetter (kwp/layout/KwpTypesetter.h); never include it elsewhere.
//
// This file belongs to the measuring/formatting half of the layout; it may
// add, change or remove any declaration here (members and scratch fields).
// The placement half calls only: measureLine, placeLine, alignLine,
// lineRect and measureChar, with the signatures below.

// Measuring pass from a character index; fills advances, spacing, heights,
// shapedCodes and the height extremes, and publishes lineHeight/extraHeight.
bool measureLine(int32_t start);
// Width of one code drawn with one record, in twips (0 without document,
// record or code). chars/index locate the character in its line (may be null).
static int32_t measureChar(KwpDoc* doc, const KwpCharProps* props, uint16_t code,
                           const KwpItemList* chars, int32_t index, int32_t uprightClass);
// The line formatter: 1 formatted, 6 lay out again, 8 frame full, 0 nothing to place.
int32_t placeLine(bool allowPullBack);
// Alignment of the finished line's positions (alignment kinds other than left).
void alignLine();
void alignRange(int32_t first, int32_t end, int32_t segX, int32_t segWidth);
// The line rectangle; also stores ascent and descent in the line record.
void lineRect(KrRect* out);

// ---- break rules (a candidate break index in, a corrected one out) ----
int32_t findWordBreak(int32_t index);
int32_t findKinsokuBreak(int32_t index);
// A break right after opening punctuation (which may not end a line) moves
// before it, and before the run of it; kept where it is when that leaves
// the line nothing.
int32_t breakBeforeOpening(int32_t index);
// Whether the text character at the index may hang past the margin: closing
// punctuation when the paragraph allows hanging punctuation, unless the
// character after it is such punctuation too.
bool mayHang(int32_t index);
int32_t findObjectBreak(int32_t index);
bool isHangingStop(int32_t index);
// Characters of another line, from start, that fit into the room.
int32_t fitCount(KwpLine* other, int32_t room, int32_t start, int32_t mode);
int32_t roomAfterSegment(int32_t room);
// Characters after the tab that a right/centre/decimal tab aligns; their
// width in and out through width.
int32_t alignedRunWidth(int32_t tabIndex, int32_t tabKind, int32_t space, int32_t* width);

// Lines longer than this are cut into lines of this many cells before they
// are measured, so that one line attempt touches a bounded number of cells
// and every 16-bit index list stays in range.
static constexpr int32_t kMaxLineCells = 1024;
// A cut moves past a run of spaces, up to this many cells in the line.
static constexpr int32_t kMaxHangingLineCells = 32768;
// State bit of a line cut off by that bound: the cut is no line break, so
// the line before it always pulls text back from it.
static constexpr uint16_t kChunkTail = 0x1000;

// ---- formatter internals ----
int32_t overflowIndex = -1;  // first character that does not fit (-1 none)
int32_t runningWidth = 0;    // measuring: advance + spacing so far
int32_t lineEnd = 0;         // x of the line's end
uint8_t leadingSpace = 0;
uint8_t pulled = 0;

int32_t countCells() const;
const KwpChar* cellAt(int32_t i) const;
const KwpCharProps& propsAt(int32_t i) const;
int32_t adv(int32_t i) const;
int32_t spc(int32_t i) const;
int32_t pos(int32_t i) const;
void setAdv(int32_t i, int32_t v);
void setSpc(int32_t i, int32_t v);
void setPos(int32_t i, int32_t v);
bool isTextCell(int32_t i) const;
bool isRtlMarker(int32_t i) const;
int32_t spacingFor(const KwpCharProps& p, int32_t advance, bool space) const;
bool chunkLongLine();
// Gives a tail split off the line being formatted the paragraph end the
// line came with.
void handEndToTail(KwpLine* tail);
int32_t splitAt(int32_t index);
int32_t breakInLastSegment(int32_t index, int32_t segX, int32_t segWidth, int32_t runX);
int32_t expandTab(int32_t index, int32_t segX, int32_t segWidth, int32_t x);
void placeRightToLeft(int32_t first, int32_t end, int32_t segX);
int32_t pullBack(int32_t segX, int32_t segWidth, int32_t x, bool allowed);
// Whether the frame's text wraps at its right edge (text boxes may not).
bool frameWrapsText() const;
// The current segment's x (relative to the frame's text area) and width.
void segmentAt(int32_t index, int32_t* x, int32_t* width) const;
bool isRtlChar(int32_t i) const;
bool isDigitAt(int32_t i) const;
// A break inside a run of marker characters moves to the run's edge, and a
// break right after an opening marker moves before it; never to or before
// segFirst.
int32_t adjustMarkerBreak(int32_t index, int32_t segFirst) const;
// Word layout: how far a later segment of a numbered paragraph's line moves
// right (and narrows): the left indent less a hanging first-line indent.
int32_t numberedSegmentIndent() const;
// Word layout: how far left of the first-line start a list label begins:
// its width for a right-justified level, half of it for a centred one (never
// past the text area's left edge); 0 when the line opens with no label.
int32_t labelShift(int32_t segX) const;
// How far the line's one inline table (beside marker characters and its
// paragraph mark) runs past the segment width; 0 when the line holds
// anything else or the table fits.
int32_t wideTableExcess(int32_t count, int32_t segWidth) const;
// In a no-wrap text box that is still wrapped, one of the last three
// characters may run up to 25 units past the segment.
static bool mayOverflowNoWrapBox(int32_t index, int32_t count, int32_t after, int32_t segWidth);
bool frameHasNoWrapBit() const;
// Moves count cells of next to the end of this line; a next line that
// empties hands its paragraph end (and the caret) over and goes away.
void joinFromNext(KwpLine* next, int32_t count);
// A lone object anchor that fills the line takes the paragraph mark that
// begins the next line along, so that no empty line is left behind.
bool pullParaMarkAfterObject(int32_t index);
KwpLine* nextNonEmptyLine() const;
