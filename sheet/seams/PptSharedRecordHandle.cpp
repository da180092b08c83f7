/*
 * Shares one counted body between handles. A new body starts with a count of 1 for its creator,
 * copies add one, and release() deletes the body at 0. The count is a plain integer, not atomic.
 */
#include "sheet/seams/PptSharedRecordHandle.h"

PptSharedRecordHandle::PptSharedRecordHandle() : body_(new PptSharedRecordBody()) {}

PptSharedRecordHandle::PptSharedRecordHandle(const PptSharedRecordHandle& other) : e(other.e), body_(other.body_) {
  ++body_->count;
}

PptSharedRecordHandle& PptSharedRecordHandle::operator=(const PptSharedRecordHandle& other) {
  if (&other == this || other.body_ == body_) return *this;
  release();
  body_ = other.body_;
  ++body_->count;
  return *this;
}

PptSharedRecordHandle::~PptSharedRecordHandle() { release(); }

void PptSharedRecordHandle::release() {
  if (body_ != nullptr && --body_->count == 0) delete body_;
  body_ = nullptr;
}
