// KrArray: the engine's byte array. Its bytes live in a reference-counted
// block that copies share EXPLICITLY: copying an array (constructor or
// assignment) shares the block, and every write through any holder (resize,
// insertGap, fill, stores through at) is seen by all of them. This is not
// copy-on-write: a holder that must not disturb the others calls detach()
// before writing. Only duplicate, detach, adopt and setRawData give an array a
// block of its own.
//
// Storage (the block record and the bytes) comes from the auxiliary pool of
// the engine heap, so arrays survive the release of the main pool at document
// close. Growth leaves exactly 100 bytes of headroom beyond the requested size
// (no doubling). When the heap cannot supply a buffer the operation calls
// KrTerminate; if that returns, the operation answers false and the array is
// left as it was.
//
// Typed arrays derive from this class and convert element indexes into byte
// offsets (see KrTypedArray).
#pragma once

#include <cstdint>

class KrArray {
 public:
  // The shared block. Invariant: size <= capacity while data is the array's
  // own allocation; data null means size 0.
  struct Block {
    uint32_t ref;       // number of arrays pointing at this block
    uint8_t* data;      // the bytes, null when nothing is allocated
    uint32_t size;      // bytes in use
    uint32_t capacity;  // bytes allocated at data
  };

  // Bytes allocated beyond the requested size whenever an array grows.
  static constexpr uint32_t kHeadroom = 100;

  KrArray();
  // n < 0 behaves as the default constructor, n = 0 gives an empty block and
  // n > 0 gives n zeroed bytes (with headroom).
  explicit KrArray(int32_t n);
  // Shares the other array's block.
  KrArray(const KrArray& other);
  KrArray& operator=(const KrArray& other) {
    assign(other);
    return *this;
  }
  virtual ~KrArray();

  // Gives this array a private copy of a shared block; an unshared block is
  // left alone.
  virtual void detach();
  // A fresh block {ref 1, data null, size 0, capacity 0}; null only when the
  // heap refused and KrTerminate returned.
  virtual Block* newData();
  // Frees a block record (not its bytes).
  virtual void deleteData(Block* block);

  // Shares the other array's block (self-assignment changes nothing).
  void assign(const KrArray& other);
  bool isEqual(const KrArray& other) const;

  // Makes this array's content a private copy of the other's.
  bool duplicate(const KrArray& other);
  // Makes the content a private copy of the bytes; null or 0 empties it.
  bool duplicate(const uint8_t* bytes, uint32_t length);
  // Takes ownership of a buffer from KrAuxMalloc: data = buffer,
  // size = capacity = length.
  bool adopt(uint8_t* buffer, uint32_t length);
  // Points the array at external memory without copying. The caller must
  // call resetRawData with the same pointer and length before the array is
  // destroyed or regrown, or the external memory would be handed to the heap.
  void setRawData(const uint8_t* bytes, uint32_t length);
  // Forgets memory given to setRawData (only when pointer and length match).
  void resetRawData(const uint8_t* bytes, uint32_t length);

  // Sets the size in bytes. Growth keeps the old bytes; bytes that reappear
  // within the capacity keep what an earlier, larger size left there.
  bool resize(uint32_t n);
  // resize without the headroom: an array that must grow gets exactly n
  // bytes. For arrays made once at their final size and seldom grown (the
  // cells of a loaded line), where the headroom would be a third of them.
  bool resizeExact(uint32_t n);
  // Grows the content to newSize and moves the bytes from position up by gap,
  // leaving room at position. False (nothing changes) unless
  // position <= size and size + gap <= newSize.
  bool insertGap(uint32_t newSize, uint32_t position, uint32_t gap);
  // An array of 32-bit values: inserts the value at the index, moving the
  // later values up by one. An index beyond the count changes nothing
  // (false); the count itself appends.
  bool insertWordAt(uint32_t index, int32_t value);
  // Sets count elements (count < 0: every whole element, no resize) to the
  // element value.
  bool fill(const void* value, int32_t count, uint32_t elementSize);
  // Index of the first element at or after start that equals the value, -1
  // when none (or when start is outside the array).
  int32_t find(const void* value, int32_t start, uint32_t elementSize) const;

  // data + offset, unchecked: callers size the array first.
  uint8_t* at(uint32_t offset) const {
    return block != nullptr && block->data != nullptr ? block->data + offset : nullptr;
  }

  uint32_t size() const { return block != nullptr ? block->size : 0; }
  uint32_t capacity() const { return block != nullptr ? block->capacity : 0; }
  uint8_t* data() const { return block != nullptr ? block->data : nullptr; }
  // How many arrays share this array's block.
  uint32_t refCount() const { return block != nullptr ? block->ref : 0; }
  bool sharesWith(const KrArray& other) const { return block == other.block; }

 protected:
  // Owned share of the block: one of its ref counts is this array's. Null
  // only after an allocation failure that KrTerminate let through.
  Block* block;

 private:
  void release(Block* b);
  bool ensureBlock();
  bool setSize(uint32_t n, uint32_t headroom);
  bool grow(uint32_t n, uint32_t position, uint32_t gap, uint32_t headroom);
};
