// The host's memo commands on the open word-processor document: one record
// whose first word selects the operation (show or hide memos, add, set the
// text, delete, read, find at a point, count, select, step to the previous
// or next, go to, first and last), and the three editor calls of the memo
// text. Changes bring the view up to date and tell the host (0, 560,
// operation) through the callback given.
#pragma once

#include <cstdint>

#include "common/geometry/KrExport.h"
#include "viewer/host/KrHostMessage.h"

// The memo command record: the operation, the visible flag (or a result),
// the memo id (or a result), the UTF-8 text (operation 6: the caller's text
// buffer), its length (operation 6: the caller's 256-byte author buffer,
// operation 5: the text length), the position, and the rectangle area.
struct KrMemoRecord {
  int32_t nCommand;
  int32_t nFlag;
  int32_t nMemoId;
  char* pText;
  intptr_t nLength;
  int32_t nX;
  int32_t nY;
  int32_t rect[4];
};

KR_BEGIN_C
// The operation's answer (see KrMemoCommand.cpp); 0 without a word-processor
// document or for an unknown operation.
KR_EXPORT_ATTR int32_t KrMemoCmd(KrMemoRecord* record, KrEventProcessFn callback);
KR_EXPORT_ATTR int32_t KrGetMemoBufferLength_Editor(int32_t id);
KR_EXPORT_ATTR int32_t KrSetMemoString_Editor(int32_t id, const char* utf8);
KR_EXPORT_ATTR int32_t KrDeleteMemo_Editor(int32_t id);
KR_END_C
