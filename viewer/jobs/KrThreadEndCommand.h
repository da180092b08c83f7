// A command object that a job leaves on its thread record, run when the
// thread ends (after the job's last step, whatever ended it). Allocated from
// the engine heap and owned by the record.
#pragma once

#include <cstddef>

struct KrThreadEndCommand {
  virtual void run() = 0;
  virtual ~KrThreadEndCommand() = default;

  // Engine-heap allocation: the objects outlive the stack of their maker.
  // A failed allocation makes the new-expression answer null.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);
};
