/*
 * Replaces a base letter and the combining mark after it with one composed character, looked up in
 * generated tables. ComposeVietnamese answers for a single pair, and the string and run versions
 * apply it from left to right, compacting the text in place. Both first look for a combining mark
 * and leave text without one untouched.
 */
#include "font/KrVietText.h"

#include "common/text/KrString.h"
#include "font/KrParagraphRun.h"
#include "font/KrParagraphRuns.h"

namespace {
#include "font/generated/VietComposition.inc"

bool isCombiningRange(uint32_t c) { return c >= 0x0300 && c <= 0x036F; }

// Composes units[0..n) in place (attrs follow when given); the new length.
int32_t composeUnits(uint16_t* units, uint8_t* attrs, int32_t n) {
  // w never passes r, so writing cannot overwrite unread units. A composed pair keeps the base's
  // attribute, and its result is not tried again with a further mark.
  int32_t w = 0;
  int32_t r = 0;
  while (r < n) {
    uint32_t next = r + 1 < n ? units[r + 1] : 0;
    uint16_t composed = ComposeVietnamese(units[r], 0, next);
    if (composed != 0) {
      if (attrs != nullptr) attrs[w] = attrs[r];
      units[w++] = composed;
      r += 2;
    } else {
      if (attrs != nullptr) attrs[w] = attrs[r];
      units[w++] = units[r];
      r += 1;
    }
  }
  return w;
}
}  // namespace

uint16_t ComposeVietnamese(uint32_t base, uint32_t /*unused*/, uint32_t mark) {
  int32_t m = -1;
  for (int32_t i = 0; i < 5; ++i) {
    if (kVietMarks[i] == mark) m = i;
  }
  // 0 means that the pair does not compose, and callers then copy the base unchanged.
  if (m < 0) return 0;
  for (int32_t b = 0; b < 24; ++b) {
    if (kVietBases[b] == base) return kVietComposed[b][m];
  }
  return 0;
}

void ComposeVietnameseString(KrString* text) {
  if (text == nullptr) return;
  int32_t n = text->length();
  bool any = false;
  for (int32_t i = 0; i < n && !any; ++i) any = isCombiningRange(text->at(i).unicode());
  if (!any) return;
  int32_t w = 0;
  int32_t r = 0;
  while (r < n) {
    uint32_t next = r + 1 < n ? text->at(r + 1).unicode() : 0;
    uint16_t composed = ComposeVietnamese(text->at(r).unicode(), 0, next);
    if (composed != 0) {
      text->setAt(w++, KrChar(composed));
      r += 2;
    } else {
      text->setAt(w++, text->at(r));
      r += 1;
    }
  }
  text->setLength(w);
}

void ComposeVietnameseRuns(KrFontContext* /*ctx*/, KrParagraphRuns* paragraph) {
  if (paragraph == nullptr) return;
  // Each run is composed alone, so a mark opening a run does not join a base ending the previous
  // one.
  for (int32_t i = 0; i < paragraph->count(); ++i) {
    KrParagraphRun* run = paragraph->run(i);
    if (run == nullptr || run->length() == 0) continue;
    bool any = false;
    for (int32_t k = 0; k < run->length() && !any; ++k) any = isCombiningRange(run->at(k));
    if (!any) continue;
    int32_t n = composeUnits(run->chars(), run->hasAttrs() ? run->attrs() : nullptr, run->length());
    run->truncate(n);
  }
}
