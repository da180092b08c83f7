// A small table of records keyed by an owner's address, for state kept
// beside an owner record that has no room for it. Only the thread that
// holds the engine's turn touches it. When every slot is taken the oldest
// record is given up: the engine has one document per engine handle and few
// handles.
#pragma once

#include <cstdint>

template <class T, int N>
struct KrStateTable {
  struct Slot {
    const void* key = nullptr;
    uint32_t stamp = 0;
    T value;
  };
  Slot slots[N];
  uint32_t nextStamp = 1;

  T* find(const void* key, bool create) {
    if (!key) return nullptr;
    Slot* oldest = &slots[0];
    for (Slot& s : slots) {
      if (s.key == key) return &s.value;
      if (!s.key) {
        oldest = &s;
        oldest->stamp = 0;
      } else if (oldest->key && s.stamp < oldest->stamp) {
        oldest = &s;
      }
    }
    if (!create) return nullptr;
    *oldest = Slot{};
    oldest->key = key;
    oldest->stamp = nextStamp++;
    return &oldest->value;
  }
  void forget(const void* key) {
    for (Slot& s : slots) {
      if (key && s.key == key) s = Slot{};
    }
  }
};
