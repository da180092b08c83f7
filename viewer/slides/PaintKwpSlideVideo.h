// Videos on slides: which video frame is selected or touched, where it lies
// on the screen and the path of its file, for the host that plays it. A
// video is a frame of type 28 whose object record is a media object of the
// video kind; its record names the file.
#pragma once

#include <cstdint>

class KwpDoc;
class KwpFrame;

// The host's path buffer.
constexpr int32_t kKrVideoPathBytes = 1024;
// The largest video taken out of a presentation's package into a file.
constexpr uint32_t kKrVideoExtractMaxBytes = 256u << 20;

// Whether the frame shows a video.
bool ViewerFrameIsVideo(const KwpFrame* frame);
// The video frame on the current slide under a screen point, or null.
KwpFrame* VideoFindFrameAt(KwpDoc* doc, int32_t x, int32_t y);
// The frame's index (its id) with its file's path in UTF-8 in `buffer`
// (kKrVideoPathBytes, NUL-terminated); the selected object when frame is
// null. -1 no current slide or nothing selected, -3 several objects
// selected, 0 a video whose file is not known or could not be taken out of
// the package. A video stored in the presentation's package is written once
// into the engine's temporary folder (a name of its own, made new), and
// that file's path answers. A selected frame that is no
// video object answers its index and writes nothing.
int32_t ViewerGetSelectedVideoPath(KwpDoc* doc, char* buffer, KwpFrame* frame);
// The frame's screen rectangle and its index; the selected object when
// frame is null. -3 no document, no current slide or several objects
// selected, -2 nothing selected or no video.
int32_t ViewerGetSelectedVideoRect(KwpDoc* doc, int32_t* left, int32_t* top, int32_t* right,
                                   int32_t* bottom, KwpFrame* frame);
// The video touched at a screen point in the show: its rectangle and path
// as above and the path query's answer; 0 when no video is there.
int32_t ViewerGetSlideShowVideoInfo(KwpDoc* doc, int32_t x, int32_t y, int32_t* left,
                                    int32_t* top, int32_t* right, int32_t* bottom, char* buffer);
