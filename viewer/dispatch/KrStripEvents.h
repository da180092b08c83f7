// The continuous strip of pages takes the view events of the views it
// draws: the viewer's own page views (view kind 0) in continuous mode.
// Word-processor, slide and sheet views, the PDF viewer and the viewer's
// job queue keep their own handling.
#pragma once

class ContinuousLayout;
struct KrDocView;
struct KrEngineCommand;
struct KrEngineContext;

// The document's strip when its events go to it, else null.
ContinuousLayout* KrStripOf(KrDocView* doc);
// Hands page moves (code 3), scrolls and flings (24), zoom steps (23),
// screen changes (8), the fitting view modes and the zoom to a rectangle
// (5), page rotations (7) and the redraws of changed content (17) to the
// strip; true when it took the command
// (its view stage then ends: the rendering after the command answers the
// host).
bool KrRouteToStrip(KrEngineContext* ctx, KrDocView* doc, KrEngineCommand* command);
