// The word-processor painter's find and replace driver: the find and
// replace calls of the engine core (UTF-8 texts, modes 0 find, 1 replace, 2
// replace all, 16 stop) and the one-step replace of event 535 (UTF-16
// texts). The driver keeps the search run: repeated calls continue one
// search from the caret until the engine reports that it is over (or the
// texts or options change), and it keeps the caret and the current page in
// step with the match.
#pragma once

#include <cstdint>

struct KrDocView;

// Result codes handed on from the find engine.
enum : int32_t {
  kKwpFindNothing = 0,
  kKwpFindFound = 1,
  kKwpFindDone = 2,
  kKwpFindOver = 16,
  kKwpFindReplacedAll = 49,  // the count is in the view's replace count
  kKwpFindBackAtStart = 50,
  kKwpFindReplaced = 51,
};

// direction 1 forward, 0 or 2 backward, any other value keeps the last one.
// 1 when carried out (the code in *result), 0 without document, painter or
// engine.
int32_t FindReplace_KWP(KrDocView* view, const char* findText, int32_t matchCase, int32_t wholeWord,
                        int32_t direction, const char* replaceText, int32_t mode, uint8_t* result);
// op 0 find next, 1 replace and find; the result code.
int32_t ReplaceStep_KWP(KrDocView* view, int32_t op, int32_t direction, const uint16_t* findText,
                        const uint16_t* replaceText);
// The number of replacements of the last replace-all (0 after a stop).
int32_t ReplaceCount_KWP(const KrDocView* view);
