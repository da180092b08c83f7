// Reading a word-processor document aloud: the host asks for the text to
// speak one chunk at a time (a chunk runs to the next paragraph end), the
// engine sends it as UTF-8, moves the caret to where reading began and keeps
// its reading place between requests. The line walker decides the reading
// order: the page's body frames in ring order, the cells of a table in cell
// order, and a table or text box anchored in the text where its anchor is.
//
// The reading place is kept as address-free positions (frame, paragraph,
// offset), so edits between two requests never leave it pointing at a line
// that is gone; a place that no longer resolves ends the reading.
#pragma once

#include <cstdint>

#include "viewer/host/KrHostMessage.h"

struct KrDocView;
class KwpFrame;
class KwpFrameList;
class KwpLine;
class KwpPage;

// The chunk record the host receives with (57, 26, 0): the UTF-8 text
// (terminated; null for an empty chunk), its length in bytes, and 1 when the
// chunk ended at a paragraph end or an object anchor, 0 at the end of a page,
// of a range or of the document.
struct KrSpeechChunk {
  const char* pText;
  int32_t nLength;
  int32_t nEndedAtBreak;
};

// Request flags of the host (the text-to-speech string command).
constexpr int32_t kSpeechReset = 0xFFFF;
constexpr int32_t kSpeechRestart = 0x4000;
constexpr int32_t kSpeechBackward = 0x3000;  // both bits: the previous chunk
constexpr int32_t kSpeechContinue = 0x0100;
constexpr int32_t kSpeechInRange = 0x0004;
constexpr int32_t kSpeechAtCaret = 0x0002;

// 1, or 0 for a view that is not a word-processor page view.
int32_t ReadAloud_KWP(KrDocView* view, int32_t flags, KrEventProcessFn callback, int32_t keepCaret);
// Gathers and sends one chunk; 1.
int32_t ReadAloudChunk_KWP(KrDocView* view, int32_t flags, KrEventProcessFn callback,
                           int32_t keepCaret);
// The next line to read after `line` (the first one without), direction 1
// forward, 0 backward; a return into the text an object is anchored in sets
// *anchorOffset to the anchor's offset (else -1). Null when none follows.
KwpLine* NextSpeechLine_KWP(KwpPage* page, KwpLine* line, int32_t* anchorOffset, int32_t direction,
                            bool stayInFrame, bool atCaret, bool inRange);
KwpFrame* NextFrameInRing_KWP(KwpFrameList* ring, KwpFrame* frame, int32_t direction);
KwpFrame* NextCellFrame_KWP(KwpFrame* table, KwpFrame* cell, int32_t direction);
// Whether reading can start at the caret (the host's focus question).
int32_t SupportFocusTextToSpeech_KWP(KrDocView* view);
// Whether reading runs (a chunk was read and the reading not reset).
bool SpeechReadingActive_KWP();

