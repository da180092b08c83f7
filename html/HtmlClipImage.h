// Pictures of drawings for the HTML export: a frame rendered on white and
// saved as PNG, under names a process-wide counter gives.
#pragma once

#include <string>

class KwpFrame;

// "clipimg%d.png", the counter (1000 when the library loads) raised first:
// the first name of a process is clipimg1001.png.
std::string HtmlClipImageName();
// Renders the frame at 96 dpi and saves it as PNG at `path`. False when
// nothing could be drawn or the file was not written whole.
bool HtmlRenderFramePng(KwpFrame* frame, const char* path);
