// KwpViewEnv: the view-side switches and work values of the environment
// that insertion and the pointer gestures share. One per process, like the
// engine context.
#pragma once

#include <cstdint>
#include <string>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"

struct KwpViewEnv {
  // The default text size in points (0: none set); CSS font sizes that
  // read as nothing fall back to it.
  int16_t defaultSize = 0;
  // Set: inserted objects float (no object character in the text).
  uint8_t floatInsertedObjects = 0;
  // The default face (an index of the document's font table; -1: none
  // set, the base style's) and line spacing (kind -1: none set) of
  // imported text, and the id of the style an HTML import made of them
  // (-1: none yet).
  int32_t defaultFaceIndex = -1;
  int8_t defaultLineKind = -1;
  int32_t defaultLineValue = 0;
  int32_t defaultStyleId = -1;
  // Set: an HTML page read into an open document goes in at its caret.
  uint8_t insertHtml = 0;
  // The gaps around the note separator after a reset of the note settings,
  // twips; the view sets it.
  int32_t noteSpacing = 0;

  // ---- the pointer gesture in progress ----
  // The hit margin of the frame tests, set at every press: 150 twips at
  // 100 % in pixels, and those pixels back in twips at the current zoom.
  int32_t hitMarginPixels = 0;
  int32_t hitMarginTwips = 150;
  KrPoint lastPoint = KrPoint(0, 0);   // the last point a selection drag used
  KrPoint pressPoint = KrPoint(0, 0);  // the press of the current gesture (screen pixels)
  bool pressPointSet = false;
  // 1 when the last two-point pen stroke over text ran against the text's
  // order.
  uint8_t reversedStroke = 0;
  KrPoint markPoint = KrPoint(0, 0);  // the last point of a marking drag
  KrPoint anchorPoint = KrPoint(0, 0);  // a resize's fixed corner
  KrPoint draggedCorner = KrPoint(0, 0);
  uint8_t anchorCode = 255;
  int32_t rotationStart[2] = {0, 0};
  int32_t borderTouchWidth = 100;  // twips
  KrRect focusRect = KrRect(0, 0, 0, 0);
  KrRect selectionRect = KrRect(0, 0, 0, 0);

  // The identifier of the object last inserted without a caret (-1: none);
  // kept as an identifier so that a deleted frame leaves nothing dangling.
  int32_t lastInsertedFrameId = -1;

  // The engine's fit zoom as the last fit after a screen-size change set
  // it (0 before one); panning at that zoom keeps to the page.
  int32_t fitZoom = 0;

  // The slide-show parameters the host last sent (event 542), in their
  // order: six words, a byte and a word.
  struct SlideShowParams {
    int32_t words[6] = {0, 0, 0, 0, 0, 0};
    uint8_t byte = 0;
    int32_t last = 0;
  } slideShowParams;

  // The picture file of the marker icons drawn beside commented lines
  // (empty: none).
  std::string iconPath;

  static KwpViewEnv& current();
};
