// The event core's names for operations of the view record, forwarded to
// the viewer's own (the strong definitions replace the event core's stand-ins).
#include <algorithm>

#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/extent/ViewerDocView.h"

// The display-scale command changes the resolution of the engine and the view.
void ViewerSetEngineSetting(KrDocView*, int32_t setting) {
  ViewerSetResolution(static_cast<int16_t>(std::min<int32_t>(setting, 32767)), 0);
}
