// A presentation's per-slide properties as the host's slide manager reads
// and changes them: the background colour, the hidden flag, the notes text
// and the layout code, and the slide commands with their undo steps (the
// slide order follows them). Slides are 1-based; every setter records its
// undo step before it changes anything and answers 0 when the slide is
// missing.
#pragma once

#include <cstdint>
#include <string>

class KwpDoc;
class KwpFrame;
class KwpPage;

// The frame of the slide's own ring that paints its background, or null.
KwpFrame* KwpSlideBackgroundFrame(KwpPage* page);
// The background's fill colour (0x00BBGGRR) as stored, -1 without one.
int32_t KwpSlideBackgroundColour(KwpDoc* doc, int32_t slide);
// A solid background of the colour (the slide gets a background frame when
// it has none).
int32_t KwpSlideSetBackgroundColour(KwpDoc* doc, int32_t slide, uint32_t colour);
int32_t KwpSlideSetHidden(KwpDoc* doc, int32_t slide, bool hidden);
int32_t KwpSlideSetNotes(KwpDoc* doc, int32_t slide, const std::u16string& text);
// The host's layout code of the slide's layout id (0 for ids it has none for).
int32_t KwpSlideLayoutCode(int32_t layoutId);

// Slide commands with their undo steps: 1 done, 0 refused.
int32_t KwpSlideDuplicate(KwpDoc* doc, int32_t slide);
int32_t KwpSlidePaste(KwpDoc* doc, int32_t after);
int32_t KwpSlideDelete(KwpDoc* doc, int32_t slide);
int32_t KwpSlideMove(KwpDoc* doc, int32_t from, int32_t to);
