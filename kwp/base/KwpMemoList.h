// KwpMemoList: memo records kept in ascending id order. The list owns its
// memos (its destructor deletes them); moving slots never deletes one. The
// document holds one for the whole text.
#pragma once

#include <cstdint>

#include "common/arrays/KrVector.h"
#include "kwp/base/KwpHeapNew.h"
#include "kwp/base/KwpMemo.h"

class KrString;

class KwpMemoList : public KrVector {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpMemoList() = default;
  ~KwpMemoList() override;
  KwpMemoList(const KwpMemoList&) = delete;
  KwpMemoList& operator=(const KwpMemoList&) = delete;

  int32_t getCount() const { return static_cast<int32_t>(size()); }
  KwpMemo* findById(int32_t id) const;
  // Null outside 0..count-1.
  KwpMemo* getAt(int32_t index) const {
    return index >= 0 ? static_cast<KwpMemo*>(at(static_cast<uint32_t>(index))) : nullptr;
  }
  // Index 0 to count; other indexes or a failed growth change nothing.
  bool insertAt(int32_t index, KwpMemo* memo);
  // Gives the memo the lowest id not in use, stores it in id order (the
  // list owns it then) and answers the id. When the list cannot grow the
  // memo keeps that id but is not stored (*stored false; the caller owns it).
  int32_t insertWithLowestFreeId(KwpMemo* memo, bool* stored = nullptr);
  // The id in the last slot (the highest); -1 for an empty list.
  int32_t lastId() const;
  // Takes the first memo with the id out of the list without deleting it
  // (the caller owns it then); false when there is none.
  bool removeById(int32_t id);
  // Deletes every memo and empties the list; true.
  bool deleteAll();

 private:
  KrString* m_pStringA = nullptr;  // owned
  KrString* m_pStringB = nullptr;  // owned
};
