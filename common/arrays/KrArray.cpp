#include "common/arrays/KrArray.h"

#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrHeap.h"

namespace {

// The auxiliary pool takes signed 32-bit sizes; larger requests (and size
// arithmetic that would wrap) fail without asking the heap.
constexpr uint32_t kMaxBytes = 0x7FFFFFFFu;

bool fitsWithHeadroom(uint64_t n) { return n + KrArray::kHeadroom <= kMaxBytes; }

// A zero-filled buffer from the auxiliary pool; null (after KrTerminate has
// returned) when the heap cannot supply it.
uint8_t* allocZeroed(uint32_t n) {
  if (n == 0 || n > kMaxBytes) return nullptr;
  auto* p = static_cast<uint8_t*>(KrAuxMalloc(static_cast<int32_t>(n)));
  if (p == nullptr) {
    KrTerminate();
    return nullptr;
  }
  std::memset(p, 0, n);
  return p;
}

}  // namespace

KrArray::KrArray() : block(nullptr) { block = newData(); }

KrArray::KrArray(int32_t n) : block(nullptr) {
  block = newData();
  if (n <= 0 || block == nullptr) return;
  if (!fitsWithHeadroom(static_cast<uint32_t>(n))) return;
  uint32_t capacity = static_cast<uint32_t>(n) + kHeadroom;
  uint8_t* bytes = allocZeroed(capacity);
  if (bytes == nullptr) return;
  block->data = bytes;
  block->size = static_cast<uint32_t>(n);
  block->capacity = capacity;
}

KrArray::KrArray(const KrArray& other) : block(other.block) {
  if (block != nullptr) {
    ++block->ref;
  } else {
    block = newData();
  }
}

KrArray::~KrArray() { release(block); }

KrArray::Block* KrArray::newData() {
  auto* b = static_cast<Block*>(KrAuxMalloc(static_cast<int32_t>(sizeof(Block))));
  if (b == nullptr) {
    KrTerminate();
    return nullptr;
  }
  b->ref = 1;
  b->data = nullptr;
  b->size = 0;
  b->capacity = 0;
  return b;
}

void KrArray::deleteData(Block* b) { KrAuxFree(b); }

void KrArray::release(Block* b) {
  if (b == nullptr) return;
  if (--b->ref != 0) return;
  if (b->data != nullptr) KrAuxFree(b->data);
  deleteData(b);
}

bool KrArray::ensureBlock() {
  if (block == nullptr) block = newData();
  return block != nullptr;
}

void KrArray::detach() { duplicate(*this); }

void KrArray::assign(const KrArray& other) {
  if (other.block == block) return;
  if (other.block != nullptr) ++other.block->ref;
  Block* old = block;
  block = other.block;
  release(old);
}

bool KrArray::isEqual(const KrArray& other) const {
  uint32_t n = size();
  if (n != other.size()) return false;
  if (n == 0 || data() == other.data()) return true;
  return std::memcmp(data(), other.data(), n) == 0;
}

bool KrArray::duplicate(const KrArray& other) {
  if (other.block != block) return duplicate(other.data(), other.size());

  // Detaching from our own block: only a shared one needs a copy.
  if (block == nullptr || block->ref <= 1) return true;
  uint32_t n = block->size;
  uint8_t* bytes = nullptr;
  if (n != 0) {
    bytes = allocZeroed(n);
    if (bytes == nullptr) return false;
    std::memcpy(bytes, block->data, n);
  }
  Block* fresh = newData();
  if (fresh == nullptr) {
    if (bytes != nullptr) KrAuxFree(bytes);
    return false;
  }
  --block->ref;
  block = fresh;
  block->data = bytes;
  block->size = n;
  block->capacity = n;
  return true;
}

bool KrArray::duplicate(const uint8_t* bytes, uint32_t length) {
  bool shared = block != nullptr && block->ref >= 2;

  if (bytes == nullptr || length == 0) {
    if (block == nullptr) return ensureBlock();
    if (shared) {
      // The old bytes stay with the other sharers.
      Block* fresh = newData();
      if (fresh == nullptr) return false;
      --block->ref;
      block = fresh;
      return true;
    }
    if (block->data != nullptr) KrAuxFree(block->data);
    block->data = nullptr;
    block->size = 0;
    block->capacity = 0;
    return true;
  }

  if (block != nullptr && !shared && block->data != nullptr && block->size == length) {
    std::memmove(block->data, bytes, length);
    return true;
  }

  uint8_t* copy = allocZeroed(length);
  if (copy == nullptr) return false;
  std::memcpy(copy, bytes, length);

  uint8_t* old = nullptr;
  if (block == nullptr || shared) {
    Block* fresh = newData();
    if (fresh == nullptr) {
      KrAuxFree(copy);
      return false;
    }
    if (shared) --block->ref;
    block = fresh;
  } else {
    old = block->data;
  }
  block->data = copy;
  block->size = length;
  block->capacity = length;
  if (old != nullptr) KrAuxFree(old);
  return true;
}

bool KrArray::adopt(uint8_t* buffer, uint32_t length) {
  // A null buffer carries no bytes, whatever length the caller names.
  if (buffer == nullptr) length = 0;
  if (block == nullptr || block->ref >= 2) {
    Block* fresh = newData();
    if (fresh == nullptr) return false;
    if (block != nullptr) --block->ref;
    block = fresh;
  } else if (block->data != nullptr && block->data != buffer) {
    KrAuxFree(block->data);
  }
  block->data = buffer;
  block->size = length;
  block->capacity = length;
  return true;
}

void KrArray::setRawData(const uint8_t* bytes, uint32_t length) {
  if (!duplicate(nullptr, 0) || block == nullptr) return;
  if (bytes == nullptr) length = 0;
  block->data = const_cast<uint8_t*>(bytes);
  block->size = length;
  block->capacity = length;
}

void KrArray::resetRawData(const uint8_t* bytes, uint32_t length) {
  if (block == nullptr || block->data != bytes || block->size != length) return;
  block->data = nullptr;
  block->size = 0;
  block->capacity = 0;
}

// Reallocates to n + headroom zeroed bytes: the old bytes before position stay
// in place and those from position to the old size move up by gap.
bool KrArray::grow(uint32_t n, uint32_t position, uint32_t gap, uint32_t headroom) {
  if (!fitsWithHeadroom(n)) return false;
  uint32_t capacity = n + headroom;
  uint8_t* bytes = allocZeroed(capacity);
  if (bytes == nullptr) return false;
  uint8_t* old = block->data;
  if (old != nullptr) {
    std::memcpy(bytes, old, position);
    std::memcpy(bytes + position + gap, old + position, block->size - position);
    KrAuxFree(old);
  }
  block->data = bytes;
  block->capacity = capacity;
  return true;
}

bool KrArray::resize(uint32_t n) { return setSize(n, kHeadroom); }

bool KrArray::resizeExact(uint32_t n) { return setSize(n, 0); }

bool KrArray::setSize(uint32_t n, uint32_t headroom) {
  if (!ensureBlock()) return false;
  if (n == block->size) return true;
  if (n == 0) return duplicate(nullptr, 0);
  if (block->data == nullptr || n > block->capacity) {
    uint32_t keep = n < block->size ? n : block->size;
    if (!grow(n, keep, 0, headroom)) return false;
  }
  block->size = n;
  return true;
}

bool KrArray::insertGap(uint32_t newSize, uint32_t position, uint32_t gap) {
  if (!ensureBlock()) return false;
  uint32_t oldSize = block->size;
  if (newSize == oldSize) return true;
  if (newSize == 0) return duplicate(nullptr, 0);
  // The moved bytes must land inside the new size.
  if (position > oldSize || newSize < oldSize || gap > newSize - oldSize) return false;
  if (block->data == nullptr || newSize > block->capacity) {
    if (!grow(newSize, position, gap, kHeadroom)) return false;
  } else {
    std::memmove(block->data + position + gap, block->data + position, oldSize - position);
  }
  block->size = newSize;
  return true;
}

bool KrArray::insertWordAt(uint32_t index, int32_t value) {
  const uint32_t count = size() / 4;
  if (index > count || count >= 0x3FFFFFFFu) return false;
  if (!insertGap((count + 1) * 4, index * 4, 4)) return false;
  std::memcpy(block->data + index * 4, &value, 4);
  return true;
}

bool KrArray::fill(const void* value, int32_t count, uint32_t elementSize) {
  if (value == nullptr || elementSize == 0) return false;
  uint32_t n;
  if (count < 0) {
    n = size() / elementSize;
  } else {
    uint64_t bytes = static_cast<uint64_t>(count) * elementSize;
    if (!fitsWithHeadroom(bytes)) return false;
    if (!resize(static_cast<uint32_t>(bytes))) return false;
    n = static_cast<uint32_t>(count);
  }
  if (n == 0) return true;
  uint8_t* out = block->data;
  switch (elementSize) {
    case 1:
      std::memset(out, *static_cast<const uint8_t*>(value), n);
      break;
    case 2: {
      uint16_t v;
      std::memcpy(&v, value, 2);
      for (uint32_t i = 0; i < n; ++i) std::memcpy(out + 2 * i, &v, 2);
      break;
    }
    case 4: {
      uint32_t v;
      std::memcpy(&v, value, 4);
      for (uint32_t i = 0; i < n; ++i) std::memcpy(out + 4 * i, &v, 4);
      break;
    }
    default:
      // memmove: the value may be an element of this very array.
      for (uint32_t i = 0; i < n; ++i) {
        std::memmove(out + static_cast<size_t>(i) * elementSize, value, elementSize);
      }
      break;
  }
  return true;
}

int32_t KrArray::find(const void* value, int32_t start, uint32_t elementSize) const {
  if (value == nullptr || elementSize == 0 || start < 0) return -1;
  uint32_t total = size();
  if (static_cast<uint64_t>(start) * elementSize >= total) return -1;
  uint32_t n = total / elementSize;
  if (n > 0x7FFFFFFFu) n = 0x7FFFFFFFu;
  const uint8_t* bytes = block->data;
  for (uint32_t i = static_cast<uint32_t>(start); i < n; ++i) {
    if (std::memcmp(bytes + static_cast<size_t>(i) * elementSize, value, elementSize) == 0) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}
