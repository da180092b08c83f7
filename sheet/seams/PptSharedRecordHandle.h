// A handle on a reference-counted record body of the presentation reader:
// copies share the body, the last handle to let go deletes it.
#pragma once

#include <cstdint>

struct PptSharedRecordBody {
  virtual ~PptSharedRecordBody() = default;
  int32_t count = 1;
};

class PptSharedRecordHandle {
 public:
  PptSharedRecordHandle();
  PptSharedRecordHandle(const PptSharedRecordHandle& other);
  PptSharedRecordHandle& operator=(const PptSharedRecordHandle& other);
  virtual ~PptSharedRecordHandle();

  PptSharedRecordBody* body() const { return body_; }
  int32_t a = 0, b = 0;
  uint16_t c = 0, d = 0, e = 0;

 private:
  void release();
  PptSharedRecordBody* body_;  // shared; deleted by the last handle
};
