// A byte stream kept in a growable engine-heap buffer, with the FileStream
// interface, plus direct access to the buffer (getBuffer). Derived streams
// change where the memory comes from through the buffer hooks.
#pragma once

#include <cstdint>

#include "common/streams/FileStream.h"

class MemStream : public FileStream {
 public:
  // Getbuffer modes.
  enum : int32_t { kRead = 0, kWrite = 1, kCommit = 2, kNone = 3 };

  explicit MemStream(uint32_t growStep);
  ~MemStream() override;

  int32_t tell() override { return static_cast<int32_t>(m_position); }
  // The target may lie beyond the size; a negative one answers 0 and leaves
  // the position; an unknown whence answers -1.
  int32_t seek(int32_t offset, int32_t whence) override;
  int32_t getSize() override;
  int32_t read(void* buffer, uint32_t count) override;
  // Writing past the end zero-fills the gap first. Nothing is written (0)
  // when the room cannot be had.
  int32_t write(const void* buffer, uint32_t count) override;
  // Every byte is already in memory: nothing to flush.
  void flush() override {}
  // Empties the stream for good: the grow step becomes 0 too.
  void close() override;

  // Buffer hooks.
  virtual uint8_t* reallocBuffer(uint8_t* buffer, uint32_t size);
  virtual uint8_t* allocBuffer(uint32_t size);
  virtual void copyBytes(void* dest, const void* src, uint32_t count);
  // Makes the capacity at least `needed` bytes in whole grow steps; false
  // (nothing changed) when that cannot be had.
  virtual bool grow(uint64_t needed);
  virtual void freeBuffer(uint8_t* buffer);

  // Sets the size (growing when needed, new bytes zero); pulls the position back.
  virtual bool setSize(uint32_t n);
  virtual void closeStream(int32_t, int32_t) { close(); }
  // Direct access: kRead hands out [start, end) of the content and advances;
  // kWrite hands out room at the position (count bytes, growing first) without
  // moving; kCommit advances over `count` bytes written through kWrite.
  // Answers end - start (kCommit 0, kNone 1).
  virtual int32_t getBuffer(int32_t mode, int32_t count, uint8_t** start, uint8_t** end);
  virtual void rewind() { seek(0, 0); }
  virtual int32_t seekEnd() { return seek(0, 2); }

  uint32_t position() const { return m_position; }
  uint32_t capacity() const { return m_capacity; }
  uint32_t size() const { return m_size; }
  uint32_t growStep() const { return m_growStep; }
  const uint8_t* data() const { return m_buffer; }

 protected:
  uint32_t m_position = 0;
  uint32_t m_capacity = 0;
  uint32_t m_growStep = 0;
  uint32_t m_size = 0;
  uint8_t* m_buffer = nullptr;  // owned when m_bOwnsBuffer
  uint8_t m_bOwnsBuffer = 1;

 private:
  // Zeroes the bytes between the size and `upTo` (both within the capacity).
  void zeroGap(uint32_t upTo);
};
