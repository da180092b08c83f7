// The scratch buffers that drawing borrows (the shared 1 MiB buffer and the
// reusable one) go back to the platform when a job has answered the host:
// the next command takes them afresh, so a large render does not keep its
// memory between commands.
#include "common/context/KrWorkBuffer.h"
#include "viewer/screen/commands/KrCommandSeams.h"

void ViewerReleaseDrawingBuffers() {
  KrFreeSharedBuffer();
  KrFreeReusableBuffer();
}
