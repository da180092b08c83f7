// Font extents of painted and laid-out text: the largest ascent or descent
// of a line's fonts, the descent of one character's font and the descent of
// the document's default font at a size. Answers are device pixels at the
// view's vertical resolution and zoom (the document's viewport) in documents
// whose kind byte is set, and twips otherwise; the default-font descent is
// always in pixels. The *At forms answer pixels at the viewport they are
// given, so that a painter at its own scale gets extents at that scale.
// Fonts are measured at their sizes in twips and the answers mapped, which
// keeps small sizes precise.
#pragma once

#include <cstdint>

class KrViewport;
class KwpDoc;
class KwpFrame;
class KwpLine;
struct KwpCharProps;

namespace KwpLayout {

// Document length to device pixels: twips x dpi x zoom / 14,400,000, rounded
// half away from zero (computed in double so long documents keep precision).
int32_t toDevicePixels(const KrViewport* viewport, int32_t twips, bool horizontal);

// The largest ascent (wantAscent) or descent among the fonts of the line's
// characters and inline equations; 0 for an empty line.
int32_t getLineFontExtent(KwpDoc* doc, KwpLine* line, bool wantAscent);
int32_t getLineFontExtentAt(KwpDoc* doc, KwpLine* line, bool wantAscent,
                            const KrViewport* viewport);
// The descent of the font of one character; 0 for paragraph marks and for
// characters other than text.
int32_t getCharDescent(KwpDoc* doc, KwpLine* line, int32_t index);
int32_t getCharDescentAt(KwpDoc* doc, KwpLine* line, int32_t index, const KrViewport* viewport);
// The descent of the document's default font (font table entry 0, or 1 for
// an East Asian font index) at the properties' size.
int32_t getDefaultFontDescent(KwpDoc* doc, KwpLine* line, const KwpCharProps* props);
// An inline equation frame's box about its baseline, in twips: the part above
// the baseline, the part below it and the descent of the equation's own font.
// False when the frame holds no measured equation.
bool inlineEquationSplit(const KwpFrame* frame, int32_t* above, int32_t* below,
                         int32_t* fontDescent);

}  // namespace KwpLayout
