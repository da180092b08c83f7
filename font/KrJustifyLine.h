// Justified and distributed lines: how many pixels to add after each space
// or each character so that a line of rich text fills its box. The caller
// applies the distribution while drawing.
#pragma once

#include <cstdint>

class KrFontContext;
class KrParagraphRun;
class KrParagraphRuns;
class KrString;

struct KrJustifyResult {
  int16_t gap = 0;           // pixels between the line and its box
  int16_t extraPerChar = 0;  // negative when the line is too wide
  int16_t remainder = 0;
  int16_t spaces = 0;
  int16_t extraPerSpace = 0;
};

struct KrJustifyInput {
  int32_t dpiX = 0;  // device scale of the conversion to pixels
  int32_t zoom = 10000;
  KrFontContext* context = nullptr;  // the caller's, borrowed
  bool deviceUnits = false;          // the caller's context measures in device units
  KrParagraphRuns* paragraph = nullptr;
  const KrParagraphRun* lineRun = nullptr;  // the line's character run (not read)
  int32_t viewZoom = 10000;                 // the view's device scale, for run contexts
  int32_t viewDpiX = 96;
  int32_t viewDpiY = 96;
  const KrString* text = nullptr;  // the line
  int32_t count = 0;               // its characters
  int32_t width = 0;               // twips already measured for it
  int32_t flag = 0;                // set: a multi-run line is left alone
};

// The engine's justification mode: when set, the later runs of a line are
// measured at size 240, bold, in the default face rather than in their own
// style. Off by default.
void KrSetJustifyUniformRuns(bool on);
bool KrJustifyUniformRuns();

// Writes the fields of out that apply (see the fields); nothing when the
// paragraph has no width.
void JustifyLine(const KrJustifyInput& in, KrJustifyResult* out);
