// The focus text-to-speech mode of the page-record views: the texts of the
// current page become a list of reading items; one is current, drawn as a
// line of large text in a band at the bottom of the screen that scrolls
// like a ticker on every timer tick while the host reads the same item
// aloud. The mode is bit 5 of the view flags; entering it fits the page
// into the screen, leaving it puts every saved view setting back.
#pragma once

#include <cstdint>

struct KrDocView;
class KrDib;

// Item states.
constexpr int16_t kFocusIdle = 100;
constexpr int16_t kFocusPaused = 200;
constexpr int16_t kFocusPlaying = 300;
constexpr int16_t kFocusFinished = 400;

// The host's commands (its mode word): 0 enter, 1 play or pause, 2 leave,
// 3 larger, 4 smaller, 5 faster, 6 slower, 7 previous, 8 next, 9 start at
// the vertical range (top, bottom) of screen pixels. The command's answer;
// every command but 0 answers 0 while the mode is off.
int32_t FocusCommand(KrDocView* view, int32_t mode, int32_t top, int32_t bottom);

int32_t FocusEnter(KrDocView* view);
int32_t FocusLeave(KrDocView* view);
// 1 playing, 2 paused, 0 otherwise.
int32_t FocusTogglePlay(KrDocView* view);
// 1 moved, 2 the index stayed, 0 idle or at the end of the list.
int32_t FocusMove(KrDocView* view, int32_t delta);
// 2 when the limit (30 / 20 points, delay level 1 / 5) is reached, else 1.
int32_t FocusFontLarger(KrDocView* view);
int32_t FocusFontSmaller(KrDocView* view);
int32_t FocusFaster(KrDocView* view);
int32_t FocusSlower(KrDocView* view);
int32_t FocusStartAt(KrDocView* view, int32_t top, int32_t bottom);
// One timer step: 1 the band scrolled, 2 the next item came, -1 nothing plays.
int32_t FocusTick(KrDocView* view);
// Builds the item list from the page (fromPoint 0) or finds the item at the
// vertical range (fromPoint 1): 1 after a hit or, rebuilding, once a text
// was met.
int32_t FocusCollect(KrDocView* view, int32_t top, int32_t bottom, int32_t fromPoint);
// FocusFree: RecordNeeds.h.

// What tests and the host look at.
struct FocusSnapshot {
  int16_t state;
  int16_t current;
  int32_t items;
  int16_t fontSize;
  int16_t delayLevel;
  int32_t segmentsLeft;
  int32_t marker0;
  int32_t marker1;
};
bool FocusGetSnapshot(const KrDocView* view, FocusSnapshot* out);
// The current item's text as UTF-8 (up to capacity - 1 bytes, terminated);
// its byte length, 0 without one.
int32_t FocusCurrentText(const KrDocView* view, char* out, int32_t capacity);
