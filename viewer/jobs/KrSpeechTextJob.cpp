// The page-text job of event 355: the text of one page of a word-processor
// document, or of one slide, to the host as message 1286: the message's
// value is 1 while more text follows, its payload the UTF-8 text.
#include <cstdint>
#include <cstdlib>

#include "common/context/KibTry.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/kwp/PaintKwpQueries.h"

namespace {

// Chunks one job sends at most.
constexpr int32_t kMaxChunks = 1 << 20;

bool WordFormat(const KrDocView* doc) {
  const int32_t format = KrGetFileFormat();
  return format == 2 || format == 3 || format == 15 || KrGetDocumentClass(doc) == 1;
}

bool SlideFormat() {
  const int32_t format = KrGetFileFormat();
  return format == 11 || format == 20;
}

}  // namespace

int32_t KrSpeechTextJob(int32_t value, KrEventProcessFn callback) {
  KrDocView* doc = KrGetDocument();
  if (doc == nullptr) return 0;
  const bool slides = SlideFormat();
  if (!slides && !WordFormat(doc)) return 0;
  int32_t sent = 0;
  KrWithRecoveryPoint([&] {
    int32_t more = 1;
    while (more != 0 && sent < kMaxChunks) {
      more = 0;
      char* text = slides ? PageTextOfSlide(value, &more) : PageTextOfWordPage(value, &more);
      // A slide that is not there sends an empty text.
      static char empty[1] = {0};
      char* shown = text != nullptr ? text : empty;
      KrHostMessage message{355, 1286, more, shown};
      KrSendHostMessage(callback, message, more, shown);
      std::free(text);
      ++sent;
    }
  });
  return sent > 0 ? 1 : 0;
}
