// One engine context and heap for the whole test binary.
#include <gtest/gtest.h>

#include <memory>

#include "SheetEngineHeap.h"

namespace {
class SheetHeapEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { heap_ = std::make_unique<SheetEngineHeap>(); }
  void TearDown() override { heap_.reset(); }

 private:
  std::unique_ptr<SheetEngineHeap> heap_;
};

::testing::Environment* const gSheetHeap = ::testing::AddGlobalTestEnvironment(new SheetHeapEnvironment);
}  // namespace
