// The sample images of the host's formatting dialogs: a character-format
// sample (event 290), a border sample of a 2 x 2 cell block (291) and a
// cell-format sample with a number over a 3 x 3 grid (359). Each is drawn
// into an image of the current view at the requested size; the event core
// hands the image to the host and releases it (FrameImageAnswer).
//
// The requests are the queued commands' payloads, byte offsets from the
// payload's start (all little-endian):
//
//   character and cell samples          border sample
//   +0   u16 width                      +0   u16 width
//   +2   u16 height                     +2   u16 height
//   +4   i32 font size (points, 0: 12)  +4   u32 options (0x100 fill given,
//   +8   u32 effect flags                          0x400 line style given,
//   +12  u32 text colour 0x00BBGGRR                0x800 draw the edges)
//   +16  u32 background colour          +8   u32 fill colour
//   +20  u32 line colour                +12  u32 edges (1 left, 2 top,
//   +24  i32 emphasis style                        4 right, 8 bottom,
//   +28  char[32] face name, UTF-8                 16 inner vertical,
//   cell sample only:                              32 inner horizontal)
//   +60  u8 horizontal alignment        +16  i32 line weight (2 thick)
//        (0 left, 1 right, else centre) +20  i32 line style index (3..11)
//   +61  u8 vertical alignment
//        (4 top, 6 bottom, else centre)
//   +62  u8 number kind (1..6 currency)
//   +63  u8 bit 0 percent, bit 1 thousands separator
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/text/KrString.h"
#include "viewer/views/KrFrameImageDescription.h"

struct KrDocView;
struct KrEngineCommand;
class KrDib;

// Effect flags of the character and cell samples.
enum : uint32_t {
  kPreviewSuperscript = 0x1,
  kPreviewSubscript = 0x2,
  kPreviewEngrave = 0x4,
  kPreviewEmboss = 0x8,
  kPreviewRenderFlag = 0x20,
  kPreviewStrikeout = 0x80,
  kPreviewEmphasis = 0x100,
  kPreviewItalic = 0x200,
  kPreviewBold = 0x400,
  kPreviewUnderline = 0x1000,
  kPreviewDoubleUnderline = 0x2000,
  kPreviewDoubleStrikeout = 0x4000,
};

struct KrTextPreviewRequest {
  int32_t width = 0, height = 0;
  int32_t fontSize = 0;
  uint32_t effects = 0;
  uint32_t textColor = 0;
  uint32_t backgroundColor = 0xFFFFFF;
  uint32_t lineColor = 0;
  int32_t emphasisStyle = 0;
  char face[32] = {};
  // Cell samples.
  uint8_t horizontal = 2, vertical = 5;
  uint8_t numberKind = 0;
  uint8_t percent = 0, thousands = 0;
};

struct KrBorderPreviewRequest {
  int32_t width = 0, height = 0;
  uint32_t options = 0;
  uint32_t fillColor = 0xFFFFFF;
  uint32_t edges = 0;
  int32_t lineWeight = 1;
  int32_t lineStyle = 0;
};

// The requests of a command's payload (`size` bytes); false when it is too
// short.
bool KrReadTextPreviewRequest(const uint8_t* payload, size_t size, bool cell,
                              KrTextPreviewRequest* out);
bool KrReadBorderPreviewRequest(const uint8_t* payload, size_t size, KrBorderPreviewRequest* out);

// The cell sample's text: a currency sign and "123" for number kinds 1 to
// 6, else "123%" with the percent flag, "1,234" with the thousands flag, or
// three Hangul syllables.
KrString KrCellPreviewText(uint8_t numberKind, bool percent, bool thousands);

// The pen style of a border line style index (3..11 with the style option);
// 1 for any other.
uint32_t KrBorderPenStyle(int32_t lineStyle, bool given);

// Each draws its sample into the view's preview image: 1, or 0 when the
// image could not be made (a size below 1 or above 4096 pixels either way,
// or no memory). The view must exist.
int32_t ViewerDrawTextPreview(KrDocView* view, const KrTextPreviewRequest& request);
int32_t ViewerDrawCellFormatPreview(KrDocView* view, const KrTextPreviewRequest& request);
int32_t ViewerDrawBorderPreview(KrDocView* view, const KrBorderPreviewRequest& request);

// The preview image a code's answer describes (the text-preview image for
// 290 and 359, the border-preview image for 291), or null; and its release.
KrDib* ViewerPreviewImage(KrDocView* view, int32_t code);
void ViewerReleasePreviewImage(KrDocView* view, int32_t code);

