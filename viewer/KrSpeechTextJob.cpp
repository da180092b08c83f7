// The speech job of event 355: the whole text of the document, chunk by
// chunk, to the host as message 1286 (value: 1 while more text follows).
#include <cstdint>

#include "common/KibTry.h"
#include "common/KrHeap.h"
#include "viewer/KrCommandCore_p.h"
#include "viewer/KrCommandSeams.h"
#include "viewer/KrContextAccess.h"
#include "viewer/KrDocView.h"
#include "viewer/KrHostMessagePosters.h"
#include "viewer/PaintKwpSpeech.h"

namespace {

// Chunks one job sends at most; a longer text goes on with a new request
// from the paragraph after the last one sent.
constexpr int32_t kMaxChunks = 1 << 20;

bool WordFormat(const KrDocView* doc) {
  const int32_t format = KrGetFileFormat();
  return format == 2 || format == 3 || format == 15 || KrGetDocumentClass(doc) == 1;
}

}  // namespace

int32_t KrSpeechTextJob(int32_t value, KrEventProcessFn callback) {
  KrDocView* doc = KrGetDocument();
  if (doc == nullptr || !WordFormat(doc)) return 0;
  KrSpeechCursor cursor;
  cursor.nParagraph = value > 0 ? value : 0;
  int32_t sent = 0;
  KrWithRecoveryPoint([&] {
    int32_t more = 1;
    while (more != 0 && sent < kMaxChunks) {
      int32_t length = 0;
      char* text = ViewerSpeechTextWord(&cursor, &length, &more);
      if (text == nullptr) break;
      KrHostMessage message{355, 1286, more, text};
      KrSendHostMessage(callback, message, more, text);
      KrFree(text);
      ++sent;
    }
  });
  return sent > 0 ? 1 : 0;
}
