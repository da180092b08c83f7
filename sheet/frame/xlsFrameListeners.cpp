/*
 * Turns numbered notices into a stored range, a changed mark on the frame's document or a plain
 * answer word.
 */
#include "sheet/frame/xlsFrameListeners.h"

#include "sheet/frame/xlsFrame.h"

int32_t xlsDocWindowListener::callback(int32_t n, const xlsListenerArgs& args) {
  switch (n) {
    case 3:
    case 4:
      return 0;
    case 5:
    case 19:
      return args.b;
    case 21:
      return args.e;
    case 10: {
      xlsListenerArgs range;
      range.a = args.a;
      range.b = args.b;
      range.c = 32768;
      range.d = largeGrid_ ? 1048576 : 65536;
      range.e = static_cast<int16_t>(largeGrid_ ? 16384 : 256);
      range.f = range.g = range.h = -2;
      // Virtual call, so a derived override sees the 11 before it lands in lastRange_; 16384 still
      // fits the 16-bit e.
      return callback(11, range);
    }
    case 11:
      lastRange_ = args;
      return 0;
    default:
      return 0;
  }
}

int32_t xlsFrameListener::callback(int32_t n, const xlsListenerArgs& args) {
  if (n == 9) {
    if (frame_ != nullptr) frame_->setDocChanged(true);
    return 0;
  }
  return xlsDocWindowListener::callback(n, args);
}
