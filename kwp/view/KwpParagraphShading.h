// Paragraph shading and paragraph borders of a painted text frame: runs of
// adjacent lines whose paragraphs share the settings are shaded or boxed
// together.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"

class KrPainter;
class KrViewport;
class KwpDoc;
class KwpFrame;
class KwpLine;
class KwpView;

namespace KwpLayout {

// The line's rectangle (twips) with paragraph spacing and border distances;
// 0 for an unplaced line.
int32_t getLineBorderRect(KwpDoc* doc, KwpFrame* frame, KwpLine* line, KrRect* out);
void paintParagraphShading(KwpView* view, KrPainter* painter, const KrViewport* viewport,
                           KwpFrame* frame);
void paintParagraphBorders(KwpView* view, KrPainter* painter, const KrViewport* viewport,
                           KwpFrame* frame);

}  // namespace KwpLayout
