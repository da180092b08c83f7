// The shape and path painters of record documents: line, rectangle and
// ellipse objects, and polygon objects with the view's stack of clip
// regions (paths push, clip and pop it while a page's objects are drawn).
// Object geometry is in twips; the view's zoom and resolutions turn it into
// device pixels, moved by minus the scroll origin.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"

class KrPolygonSet;
class KrBasicShape;
struct KrDocView;
class KrRecordView;

// Draws a line, rectangle or ellipse object with the view's painter.
void PaintShapeObject(KrDocView* view, const KrBasicShape* shape, const KrRecordView* styles,
                      const KrPoint& origin);
// Runs the object's command (paint, clip, push, pop). `styles` is the
// document's path style table.
void PaintPathCommand(KrDocView* view, const KrPolygonSet* path, const KrRecordView* styles,
                      const KrPoint& origin);
// Frees the view's clip stack and clears its path-error flag.
void ViewerFreeClipStack(KrDocView* view);
