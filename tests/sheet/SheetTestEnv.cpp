// One engine context and heap for the whole test binary (the model's texts
// are engine strings, which live on the engine heap).
#include <gtest/gtest.h>

#include <memory>

#include "common/KrEngineContext.h"
#include "common/KrHeap.h"

namespace {
class SheetHeapEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    context_ = std::make_unique<KrEngineContext>();
    KrSetContext(context_.get());
    int64_t budget = 256 << 20;
    KrHeapInit(budget);
    KrHeapCreate();
    KrCreateLargePool();
    KrCreateSmallPool();
    context_->m_pHeap->limit = static_cast<int32_t>(budget);
  }
  void TearDown() override {
    KrAuxRelease();
    KrHeapReleaseMainPool();
    KrHeapDestroy();
    KrFreeLargePool();
    KrFreeSmallPool();
    KrSetContext(nullptr);
    context_.reset();
  }

 private:
  std::unique_ptr<KrEngineContext> context_;
};

::testing::Environment* const gSheetHeap = ::testing::AddGlobalTestEnvironment(new SheetHeapEnvironment);
}  // namespace
