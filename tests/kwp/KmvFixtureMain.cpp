// kmv_fixture NAME OUT.kmv: writes one of the sample viewer files of the
// test writer (text, pictures, shapes, grid, mixed), for looking at them
// through tools/run.sh.
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/KrEngineContext.h"
#include "common/KrHeap.h"
#include "tests/kwp/KmvTestWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kmv_fixture text|pictures|shapes|grid|mixed OUT.kmv\n");
    return 2;
  }
  auto context = std::make_unique<KrEngineContext>();
  KrSetContext(context.get());
  int64_t budget = 64 << 20;
  KrHeapInit(budget);
  KrHeapCreate();
  KrCreateLargePool();
  KrCreateSmallPool();
  context->m_pHeap->limit = static_cast<int32_t>(budget);
  const bool ok = KmvWriteSample(argv[1], argv[2]);
  KrAuxRelease();
  KrHeapReleaseMainPool();
  KrHeapDestroy();
  KrFreeLargePool();
  KrFreeSmallPool();
  KrSetContext(nullptr);
  if (!ok) {
    std::fprintf(stderr, "kmv_fixture: cannot write %s as %s\n", argv[1], argv[2]);
    return 1;
  }
  return 0;
}
