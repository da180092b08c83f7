// The host's clipboard record of a sheet copy (the layout the host reads).
#pragma once

#include <cstddef>
#include <cstdint>

// The host's clipboard record a copy fills (the edit commands' extras
// record): a 16-bit mode at +6 (2 the record carries the path of an
// object's clip image, 1 the text of copied objects, 0 the text of copied
// cells or nothing) and two engine-heap copies of the same UTF-8 text from
// +8, pointer-sized (+8 and +12 on 32-bit targets), both null without text.
// The record's owner frees them with KrFree.
struct xlsHostClipboardRecord {
  uint16_t head[3];
  uint16_t mode;
  char* pText;
  char* pCopy;
};
static_assert(offsetof(xlsHostClipboardRecord, mode) == 6, "+6 the mode");
static_assert(offsetof(xlsHostClipboardRecord, pText) == 8, "+8 the first text");
static_assert(offsetof(xlsHostClipboardRecord, pCopy) == 8 + sizeof(void*), "the second text, pointer-sized");
