// kmv_fixture NAME OUT.kmv: writes one of the sample viewer files of the
// test writer (text, pictures, shapes, grid, mixed, sheet, links), for looking at them
// through tools/run.sh.
#include <cstdint>
#include <cstdio>

#include "tests/kwp/KmvTestWriter.h"
#include "tools/inspect/KrInspectEngine.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kmv_fixture text|pictures|shapes|grid|mixed|sheet|links OUT.kmv\n");
    return 2;
  }
  bool ok = false;
  {
    KrInspectEngine engine(int64_t{64} << 20);
    ok = KmvWriteSample(argv[1], argv[2]);
  }
  if (!ok) {
    std::fprintf(stderr, "kmv_fixture: cannot write %s as %s\n", argv[1], argv[2]);
    return 1;
  }
  return 0;
}
