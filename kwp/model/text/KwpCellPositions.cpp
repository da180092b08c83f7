/*
 * Keeps a list of signed 32-bit positions packed in one heap block, in the narrowest of three
 * forms that fits them. assign scans the values, picks the form and swaps in a new block; at and
 * copyTo decode it. Changes to single values unpack the list, edit the array and go through assign
 * again, so the form can change with any edit. An empty list has no block at all, so a non-null
 * m_rep means at least one value. The new block is complete before the old one is freed, so a
 * failed change leaves the list as it was.
 */
#include "kwp/model/text/KwpCellPositions.h"

#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrHeap.h"

// One block: the header, then the values in one of three forms.
//   width 4: count signed 32-bit values.
//   width 2: count 16-bit offsets from base (the smallest value).
//   width 1: a 16-bit mark every 32 positions (position 32k less base, the
//            first value), then count byte steps (position i less position
//            i - 1; step 0 unused): position i is its mark plus the steps
//            after the mark up to i.
// The count takes the low 30 bits of its word, the width's code (0: 1,
// 1: 2, 2: 4) the top two.
struct KwpCellPositions::Rep {
  // Five values of width 2 are stored as 0x40000005.
  uint32_t countAndWidth;
  int32_t base;
  uint32_t count() const { return countAndWidth & kCountMask; }
  uint8_t width() const { return uint8_t(1u << (countAndWidth >> 30)); }
  static constexpr uint32_t kCountMask = 0x3FFFFFFFu;
};

namespace {

constexpr size_t kHeaderBytes = 8;  // the block's header, before the values
constexpr uint32_t kMarkEvery = 32;
constexpr uint32_t kStackValues = 256;

// Rounds up, so a last group of fewer than 32 still has its mark: 33 values need 2.
uint32_t MarkCount(uint32_t n) { return (n + kMarkEvery - 1) / kMarkEvery; }

// Worked out in 64 bits so that assign can compare the true size with its limit. For 40 values
// width 1 takes 2 * 2 + 40 = 44 bytes, against 80 and 160 for the wider forms.
uint64_t DataBytes(uint8_t width, uint32_t n) {
  return width == 1 ? uint64_t(MarkCount(n)) * 2 + n : uint64_t(n) * width;
}

uint8_t* DataOf(void* rep) { return static_cast<uint8_t*>(rep) + kHeaderBytes; }
const uint8_t* DataOf(const void* rep) { return static_cast<const uint8_t*>(rep) + kHeaderBytes; }

uint16_t Load16(const uint8_t* p, uint32_t i) {
  uint16_t v;
  // Copied rather than read through a uint16_t pointer, so the byte buffer needs no particular
  // alignment or type.
  std::memcpy(&v, p + 2 * size_t(i), 2);
  return v;
}
void Store16(uint8_t* p, uint32_t i, uint32_t v) {
  const uint16_t w = static_cast<uint16_t>(v);
  std::memcpy(p + 2 * size_t(i), &w, 2);
}

// Added as unsigned because signed overflow is undefined: base -5 and offset 7 give 0xFFFFFFFB +
// 7, which wraps to 2.
int32_t Plus(int32_t base, uint32_t offset) {
  return static_cast<int32_t>(static_cast<uint32_t>(base) + offset);
}

}  // namespace

KwpCellPositions::~KwpCellPositions() {
  static_assert(sizeof(Rep) == kHeaderBytes, "the values follow the header");
  clear();
}

uint32_t KwpCellPositions::count() const { return m_rep != nullptr ? m_rep->count() : 0; }

int32_t KwpCellPositions::at(uint32_t i) const {
  // An index past the end reads as 0, which a caller cannot tell from a stored 0.
  if (m_rep == nullptr || i >= m_rep->count()) return 0;
  const uint8_t* d = DataOf(m_rep);
  switch (m_rep->width()) {
    case 4: {
      int32_t v;
      std::memcpy(&v, d + 4 * size_t(i), 4);
      return v;
    }
    case 2:
      return Plus(m_rep->base, Load16(d, i));
    default: {
      const uint32_t mark = i / kMarkEvery;
      uint32_t offset = Load16(d, mark);
      const uint8_t* steps = d + 2 * size_t(MarkCount(m_rep->count()));
      // At most 31 steps are added. Position 35 starts from mark 1, the value at 32, and adds
      // steps 33 to 35; step 32 is left out because the mark already contains it.
      for (uint32_t j = mark * kMarkEvery + 1; j <= i; ++j) offset += steps[j];
      return Plus(m_rep->base, offset);
    }
  }
}

void KwpCellPositions::copyTo(int32_t* out, uint32_t n) const {
  if (m_rep == nullptr || out == nullptr) return;
  // With n above the count, the rest of out is left unwritten.
  if (n > m_rep->count()) n = m_rep->count();
  const uint8_t* d = DataOf(m_rep);
  switch (m_rep->width()) {
    case 4:
      std::memcpy(out, d, 4 * size_t(n));
      return;
    case 2:
      for (uint32_t i = 0; i < n; ++i) out[i] = Plus(m_rep->base, Load16(d, i));
      return;
    default: {
      const uint8_t* steps = d + 2 * size_t(MarkCount(m_rep->count()));
      uint32_t offset = 0;
      for (uint32_t i = 0; i < n; ++i) {
        // Restarts from the stored mark every 32 values and otherwise carries a running sum, so
        // unpacking the list takes one pass instead of a walk per value.
        offset = i % kMarkEvery == 0 ? Load16(d, i / kMarkEvery) : offset + steps[i];
        out[i] = Plus(m_rep->base, offset);
      }
      return;
    }
  }
}

bool KwpCellPositions::assign(const int32_t* values, uint32_t n) {
  if (n == 0 || values == nullptr) {
    clear();
    return true;
  }
  if (n > Rep::kCountMask) return false;
  // The smallest form the values fit.
  bool rising = true;
  int64_t lo = values[0], hi = values[0];
  for (uint32_t i = 1; i < n; ++i) {
    // Taken in 64 bits, as the difference of two 32-bit values may not fit in 32.
    const int64_t step = int64_t(values[i]) - values[i - 1];
    if (step < 0 || step > 255) rising = false;
    if (values[i] < lo) lo = values[i];
    if (values[i] > hi) hi = values[i];
  }
  const bool narrow = hi - lo <= 0xFFFF;
  // Width 1 needs both tests, since its marks are 16-bit offsets. 0, 100, 300 rises by at most 255
  // and takes width 1; 0, 300, 500 has a step of 300 and takes width 2; 0, 70000 spans more than
  // 0xFFFF and takes width 4.
  const uint8_t width = narrow && rising ? 1 : narrow ? 2 : 4;
  const uint64_t bytes = sizeof(Rep) + DataBytes(width, n);
  // The allocator takes a signed 32-bit size, so anything larger must be refused before the cast.
  if (bytes > 0x7FFFFFFFu) return false;
  auto* rep = static_cast<Rep*>(KrAuxMalloc(static_cast<int32_t>(bytes)));
  if (rep == nullptr) {
    KrTerminate();
    return false;
  }
  rep->countAndWidth = n | (uint32_t(width == 1 ? 0 : width == 2 ? 1 : 2) << 30);
  // In rising values the first is also the smallest. Width 4 stores a base too, but decoding does
  // not use it.
  rep->base = width == 1 ? values[0] : static_cast<int32_t>(lo);
  uint8_t* d = DataOf(rep);
  if (width == 4) {
    std::memcpy(d, values, 4 * size_t(n));
  } else if (width == 2) {
    for (uint32_t i = 0; i < n; ++i) Store16(d, i, static_cast<uint32_t>(int64_t(values[i]) - lo));
  } else {
    uint8_t* steps = d + 2 * size_t(MarkCount(n));
    steps[0] = 0;
    for (uint32_t i = 0; i < n; ++i) {
      if (i % kMarkEvery == 0)
        Store16(d, i / kMarkEvery, static_cast<uint32_t>(int64_t(values[i]) - values[0]));
      // Steps at mark positions are written as well, though both decoders skip them.
      if (i > 0) steps[i] = static_cast<uint8_t>(values[i] - values[i - 1]);
    }
  }
  // The old block goes last, so the failure returns above leave the list intact.
  clear();
  m_rep = rep;
  return true;
}

void KwpCellPositions::clear() {
  if (m_rep != nullptr) KrAuxFree(m_rep);
  m_rep = nullptr;
}

bool KwpCellPositions::duplicate(const KwpCellPositions& other) {
  if (&other == this) return true;
  if (other.m_rep == nullptr) {
    clear();
    return true;
  }
  // The block is copied as it stands, without choosing a form again; its size passed the limit in
  // assign, so the cast holds.
  const uint64_t bytes = sizeof(Rep) + DataBytes(other.m_rep->width(), other.m_rep->count());
  auto* rep = static_cast<Rep*>(KrAuxMalloc(static_cast<int32_t>(bytes)));
  if (rep == nullptr) {
    KrTerminate();
    return false;
  }
  std::memcpy(rep, other.m_rep, size_t(bytes));
  clear();
  m_rep = rep;
  return true;
}

namespace {

// The values, edited by `change` (which answers the new count, at most the
// room given), stored again: on the stack for ordinary lines.
template <class Change>
bool Edit(KwpCellPositions& p, uint32_t room, Change&& change) {
  // The room has to cover the count before the change as well as after it, because all present
  // values are unpacked into the array first.
  int32_t local[kStackValues];
  int32_t* values = local;
  if (room > kStackValues) {
    // Keeps room * 4 within a signed 32-bit size: 0x1FFFFFFF * 4 is 0x7FFFFFFC.
    if (room > 0x1FFFFFFFu) return false;
    values = static_cast<int32_t*>(KrAuxMalloc(static_cast<int32_t>(room * 4)));
    if (values == nullptr) {
      KrTerminate();
      return false;
    }
  }
  p.copyTo(values, p.count());
  const uint32_t n = change(values);
  const bool ok = p.assign(values, n);
  if (values != local) KrAuxFree(values);
  return ok;
}

}  // namespace

bool KwpCellPositions::set(uint32_t i, int32_t x) {
  const uint32_t n = count();
  if (i >= n) return false;
  // Saves unpacking and rebuilding the block when nothing would change.
  if (at(i) == x) return true;
  return Edit(*this, n, [&](int32_t* v) {
    v[i] = x;
    return n;
  });
}

bool KwpCellPositions::insertAt(uint32_t i, int32_t x) {
  const uint32_t n = count();
  if (i > n || n == 0xFFFFFFFFu) return false;
  // Room for one more than the present count, since the tail moves up by one place. With i equal
  // to n nothing moves and x is appended.
  return Edit(*this, n + 1, [&](int32_t* v) {
    std::memmove(v + i + 1, v + i, 4 * size_t(n - i));
    v[i] = x;
    return n + 1;
  });
}

bool KwpCellPositions::eraseAt(uint32_t i) {
  const uint32_t n = count();
  if (i >= n) return false;
  return Edit(*this, n, [&](int32_t* v) {
    std::memmove(v + i, v + i + 1, 4 * size_t(n - i - 1));
    // Erasing the sole value answers 0, and assign then drops the block.
    return n - 1;
  });
}

bool KwpCellPositions::truncate(uint32_t n) {
  const uint32_t have = count();
  // Cannot lengthen the list: asking for the present count succeeds without work, asking for more
  // fails.
  if (n >= have) return n == have;
  return Edit(*this, have, [&](int32_t*) { return n; });
}

bool KwpCellPositions::shift(int32_t dx, uint32_t n) {
  const uint32_t have = count();
  if (n > have) n = have;
  if (dx == 0 || n == 0) return true;
  // Width 4 holds absolute values, so it has no base to move and takes the slow path. So does a
  // partial shift, which changes the gap after the last moved value and may need another form.
  if (n == have && m_rep->width() != 4) {
    // Offsets and steps stay; only the base moves.
    m_rep->base = Plus(m_rep->base, static_cast<uint32_t>(dx));
    return true;
  }
  return Edit(*this, have, [&](int32_t* v) {
    for (uint32_t i = 0; i < n; ++i) v[i] = Plus(v[i], static_cast<uint32_t>(dx));
    return have;
  });
}

uint32_t KwpCellPositions::storageBytes() const {
  return m_rep != nullptr ? uint32_t(sizeof(Rep) + DataBytes(m_rep->width(), m_rep->count())) : 0;
}

KwpCellPositions::Values::Values(const KwpCellPositions& positions) {
  const uint32_t n = positions.count();
  if (n == 0) return;
  int32_t* values = m_local;
  if (n > kLocal) {
    values = n <= 0x1FFFFFFFu ? static_cast<int32_t*>(KrAuxMalloc(static_cast<int32_t>(n * 4)))
                              : nullptr;
    // Leaves m_values and m_count unset by this constructor, so a failed allocation is not
    // reported here.
    if (values == nullptr) return;
  }
  positions.copyTo(values, n);
  m_values = values;
  m_count = n;
}

KwpCellPositions::Values::~Values() {
  // Short lists sit in m_local inside the object, which must not go to the heap's free.
  if (m_values != nullptr && m_values != m_local) KrAuxFree(m_values);
}
