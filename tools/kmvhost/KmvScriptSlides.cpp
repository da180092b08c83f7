// The presentation actions of the host's scripts: the slide show, the
// slide manager's commands and properties, the animation list and the
// slide queries. Each builds the GUI-event record the host's slide
// functions send, or reads the exported slide queries.
#include <png.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/gles/KrGlesSurfaceless.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvPages.h"
#include "tools/kmvhost/KmvPng.h"
#include "tools/kmvhost/KmvScript.h"
#include "tools/kmvhost/KmvScriptRun.h"
#include "tools/kmvhost/KmvSession.h"
#include "viewer/slides/PaintKwpSlideImages.h"

namespace {

using A = KmvArg;

// A record in the engine's little-endian layout.
struct Record {
  // The size is fixed by the constructor and the put methods do not grow it. All bytes start as 0,
  // so a field that a caller leaves out goes to the engine as 0.
  std::vector<uint8_t> bytes;
  Record(uint16_t type, size_t size) : bytes(size, 0) { put16(0, type); }
  // Low byte first whatever the machine's own order: 1034 (0x040A) is stored as 0A 04. The caller
  // keeps `at + 1` below the record's size.
  void put16(size_t at, uint16_t v) {
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  void put32(size_t at, int32_t v) {
    // The value becomes unsigned before the shift, so a negative one keeps its bit pattern: -1 is
    // stored as FF FF FF FF.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  }
};

constexpr uint16_t kSlideShow = 1034;      // start, or end a running show
constexpr uint16_t kSlideShowPlay = 1038;  // +4 action, +8 slide
// A word's position is the number slideShow() works with: start is 0, end 6 and frame 7. A word
// put in between would shift the tests there and the kActions index.
constexpr const char* kShowSteps = "start|next|prev|first|last|goto|end|frame";
constexpr uint16_t kTimer = 46;  // +4 kind: 1 the slide show's tick
// slideCommand() switches on the position: duplicate 0, move 1, delete 2, hide 3, note 4;
// background takes the default case.
constexpr const char* kSlideCommands = "duplicate|move|delete|hide|note|background";

// Looks up an exported function by name. `Fn` must be the function's exact type, since the cast
// hides a mismatch from the compiler. Callers compare the result with null before they call it, as
// a library may lack the name.
template <typename Fn>
Fn entry(const KmvEngine& e, const char* name) {
  return reinterpret_cast<Fn>(e.symbol(name));
}

// A library without the query counts as one with no show running; slideShow() then lets a start
// through and refuses an end.
bool slideShowRuns(KmvScriptContext& run) {
  auto showing = entry<int32_t (*)()>(run.engine(), "KrIsSlideShowing");
  return showing != nullptr && showing() == 1;
}

// Declared ahead because slideShowFrames() parses its words with it before the definition further
// down.
bool wholeNumber(const std::string& s, long lo, long hi, long& out);

// The surfaceless context the show's frames are drawn in: made by the first
// frame action at the screen's size and kept for the run, so that every
// later station of the show draws into it too.
KrGlesSurfaceless& frameContext() {
  static KrGlesSurfaceless context;
  return context;
}

// Expects width * height * 4 bytes in `rgba`. The alpha byte of each pixel is dropped, and false
// means that libpng could not write the file.
bool writeFrame(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
  // The framebuffer's rows come bottom first.
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (int y = 0; y < height; ++y) {
    // Turns the picture the right way up: with a height of 4, output row 0 comes from source row 3
    // and output row 3 from source row 0.
    const uint8_t* from =
        rgba.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4;
    uint8_t* to = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
    for (int x = 0; x < width; ++x) {
      to[3 * x] = from[4 * x];
      to[3 * x + 1] = from[4 * x + 1];
      to[3 * x + 2] = from[4 * x + 2];
    }
  }
  png_image io{};
  io.version = PNG_IMAGE_VERSION;
  io.width = static_cast<png_uint_32>(width);
  io.height = static_cast<png_uint_32>(height);
  io.format = PNG_FORMAT_RGB;
  // A row stride of 0 tells libpng that the rows are packed without padding, as they are in `rgb`.
  return png_image_write_to_file(&io, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// slideshow frame DIR N: plays the next station (the show's first when none
// runs) on a surfaceless OpenGL ES context and writes DIR/frame-001.png ...
// once k/N of the station's duration (or of MS milliseconds) has passed, on
// the real clock.
KmvActionResult slideShowFrames(KmvScriptContext& run, const KmvArgs& a) {
  long frames = 0;
  // The limit of 999 matches the three digits of the file names.
  if (!a[1].present || !a[2].present || !wholeNumber(a[2].text, 1, 999, frames)) {
    return KmvActionResult::failed("slideshow frame: DIR and a frame count N (1-999) are needed");
  }
  const std::string dir = a[1].text;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return KmvActionResult::failed("slideshow frame: " + dir + ": " + ec.message());
  auto play = entry<int32_t (*)(int32_t*, int32_t*)>(run.engine(), "KrGetSlideShowPlay");
  auto effect = entry<int32_t (*)(int32_t, int32_t*)>(run.engine(), "KrGetSlideShowEffect_Editor");
  // Tested before a record is sent, so that a library without the queries leaves the show where it
  // was.
  if (play == nullptr || effect == nullptr)
    return KmvActionResult::notDone("the library has no slide-show queries");
  KmvSession& session = run.session();
  const int width = session.screenWidth(), height = session.screenHeight();
  KrGlesSurfaceless& gl = frameContext();
  // The context is opened again only when the screen's size has changed, because the frames are
  // read back and written at exactly that size.
  if (!gl.isOpen() || gl.width() != width || gl.height() != height) {
    if (!gl.open(width, height))
      return KmvActionResult::notDone("no OpenGL ES context: " + gl.error());
  }
  // Taken before the record goes out, so the time spent on the send counts towards the first
  // frame's wait.
  const auto start = std::chrono::steady_clock::now();
  KmvActionResult begun = KmvActionResult::done();
  // A running show gets action 2, the one that `slideshow next` sends; otherwise a show is started
  // with slide 1.
  if (slideShowRuns(run)) {
    Record r(kSlideShowPlay, 20);
    r.put32(4, 2);
    begun = run.send(r.bytes.data());
  } else {
    Record r(kSlideShow, 36);
    r.put32(4, 1);
    begun = run.send(r.bytes.data());
  }
  if (begun.status != KmvActionResult::kDone) return begun;
  int32_t slide = 0, step = -1;
  // Asked after the send, so that `slide` is the one the show has reached and the effect record
  // read next belongs to it.
  play(&slide, &step);
  int32_t record[9] = {};
  // Field 5 is the duration. A failed query or a value that is not positive gives 0, and unless MS
  // is given the frames then follow one another without a wait.
  int32_t duration = effect(slide, record) == 1 && record[5] > 0 ? record[5] : 0;
  // A span of the caller's: an object step runs longer than the transition.
  long span = 0;
  if (a[3].present) {
    if (!wholeNumber(a[3].text, 1, 600000, span))
      return KmvActionResult::failed("slideshow frame: MS is a span of 1 to 600000 milliseconds");
    duration = static_cast<int32_t>(span);
  }
  for (long k = 1; k <= frames; ++k) {
    // The wait counts from `start` and not from the last frame, so the time for drawing and
    // writing does not add up. With a duration of 1000 and 4 frames the targets are 250, 500, 750
    // and 1000 ms; a target already past causes no wait.
    std::this_thread::sleep_until(start + std::chrono::milliseconds(duration * k / frames));
    Record tick(kTimer, 8);
    tick.put32(4, 1);
    // The tick goes out before readPixels(), so that the frame shows the show after this tick and
    // not before it.
    session.sendRecord(tick.bytes.data());
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%03ld.png", k);
    if (!writeFrame(dir + name, gl.readPixels(), width, height)) {
      return KmvActionResult::failed("slideshow frame: cannot write " + dir + name);
    }
  }
  std::fprintf(run.out(), "slideshow frames %ld slide %d transition %d duration %d\n", frames,
               slide, record[2], duration);
  return KmvActionResult::done();
}

// Accepts a decimal number from `lo` to `hi` that runs to the end of the text: "12x" fails because
// strtol() stops at the x. `out` is written on success alone, so a caller's starting value
// survives a failure.
bool wholeNumber(const std::string& s, long lo, long hi, long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (end == nullptr || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Frame has its own function, start and end share one event, and the remaining words become an
// action number of the play event. Whether a show runs is tested here for start and end only.
KmvActionResult slideShow(KmvScriptContext& run, const KmvArgs& a) {
  const long step = a[0].number;
  if (step == 7) return slideShowFrames(run, a);
  long n = 0;
  const bool hasN = a[1].present;
  // Only a start takes a third word: the second display's size.
  if (hasN && ((a[2].present && step != 0) || !wholeNumber(a[1].text, 0, INT_MAX, n))) {
    return KmvActionResult::failed("slideshow: N is not a slide number");
  }
  if (step == 0 || step == 6) {
    // One event starts the show and ends it.
    const bool runs = slideShowRuns(run);
    // As the same event starts and ends the show, a start during a show would end it and an end
    // without one would start it. Both cases are turned away here.
    if ((step == 0) == runs) return KmvActionResult::notDone(runs ? "the show runs already" : "no show runs");
    Record r(kSlideShow, 36);
    r.put32(4, hasN ? static_cast<int32_t>(n) : 1);
    if (a[2].present) {
      // A second display of WIDTHxHEIGHT pixels shows the show as well.
      long w = 0, h = 0;
      const size_t x = a[2].text.find('x');
      // "1280x720" is split at the x into 1280 for +16 and 720 for +20. A missing x, a side of 0
      // or a side above 65535 is refused before anything is sent.
      if (step != 0 || x == std::string::npos || !wholeNumber(a[2].text.substr(0, x), 1, 65535, w) ||
          !wholeNumber(a[2].text.substr(x + 1), 1, 65535, h)) {
        return KmvActionResult::failed("slideshow start: the second display is not WIDTHxHEIGHT");
      }
      r.put32(16, static_cast<int32_t>(w));
      r.put32(20, static_cast<int32_t>(h));
    }
    return run.send(r.bytes.data());
  }
  if (step == 5 && !hasN) return KmvActionResult::failed("slideshow goto: a slide number is missing");
  // Indexed by the word's position, because the engine's numbers run in another order: next (1)
  // sends 2 and prev (2) sends 1. Start, end and frame have returned by now, so `step` is 1 to 5
  // here.
  static const int32_t kActions[] = {0, 2, 1, 3, 4, 5};
  Record r(kSlideShowPlay, 20);
  r.put32(4, kActions[step]);
  r.put32(8, hasN ? static_cast<int32_t>(n) : 0);
  return run.send(r.bytes.data());
}

// The UTF-16 units of UTF-8 text (bytes of broken sequences become U+FFFD).
std::u16string utf16(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many bytes follow it. A stray continuation byte, or a byte from F8
    // up, gives -1 and counts as broken.
    const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    uint32_t cp = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
    // A sequence cut off by the end of the text is caught here, before the loop would read beyond
    // it.
    bool ok = extra >= 0 && i + static_cast<size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      ok = (d & 0xC0) == 0x80;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (!ok) {
      out.push_back(u'\uFFFD');
      // Only one byte is skipped, so decoding tries again at the very next one: E2 82 41 gives
      // U+FFFD twice and then the letter A.
      ++i;
      continue;
    }
    i += static_cast<size_t>(extra) + 1;
    if (cp >= 0x10000) {
      // Code points from 0x10000 up need a surrogate pair: U+1F600 less 0x10000 is 0xF600, which
      // gives D83D and DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}


// The table leaves ARGUMENT optional because duplicate and delete need none. A missing one becomes
// empty text, which move, hide and background refuse and note sends with length 0.
KmvActionResult slideCommand(KmvScriptContext& run, const KmvArgs& a) {
  const int32_t n = static_cast<int32_t>(a[1].number);
  const std::string arg = a[2].present ? a[2].text : std::string();
  switch (a[0].number) {
    case 0:  // duplicate
    case 2: {  // delete
      Record r(a[0].number == 0 ? 1024 : 1025, 12);
      r.put32(4, n);
      return run.send(r.bytes.data());
    }
    case 1: {  // move FROM TO
      long to = 0;
      if (!wholeNumber(arg, 1, INT_MAX, to)) return KmvActionResult::failed("slide move: TO is not a slide number");
      Record r(1027, 12);
      r.put32(4, n);
      r.put32(8, static_cast<int32_t>(to));
      return run.send(r.bytes.data());
    }
    case 3: {  // hide N on|off
      if (arg != "on" && arg != "off") return KmvActionResult::failed("slide hide: on or off is missing");
      Record r(1040, 12);
      r.put32(4, n);
      r.put32(8, arg == "on" ? 1 : 0);
      return run.send(r.bytes.data());
    }
    case 4: {  // note N TEXT
      std::u16string text = utf16(arg);
      // 2050 units fill the record exactly: 12 + 2 * 2050 = 4112 bytes. A longer text is cut,
      // since the loop below would otherwise write past the record's end.
      if (text.size() > 2050) text.resize(2050);
      Record r(1031, 4112);
      // Unlike in the other slide commands, the slide number sits at +8 here, and +4 holds the
      // text's length in bytes: "Hi" has length 4 and its units at 12 and 14.
      r.put32(8, n);
      r.put32(4, static_cast<int32_t>(2 * text.size()));
      for (size_t i = 0; i < text.size(); ++i) r.put16(12 + 2 * i, static_cast<uint16_t>(text[i]));
      return run.send(r.bytes.data());
    }
    default: {  // background N RRGGBB
      char* end = nullptr;
      const unsigned long rgb = std::strtoul(arg.c_str(), &end, 16);
      // The length is tested too, because strtoul() by itself would also take shorter and longer
      // numbers.
      if (arg.size() != 6 || end == nullptr || *end != '\0') {
        return KmvActionResult::failed("slide background: the colour is not RRGGBB");
      }
      // The engine's colours are 0x00BBGGRR.
      const uint32_t bgr = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
      Record r(1039, 12);
      r.put32(4, n);
      r.put32(8, static_cast<int32_t>(bgr));
      return run.send(r.bytes.data());
    }
  }
}

// List asks the engine directly and sends no record. Move needs FROM and TO, which the table has
// to leave optional because list takes neither.
KmvActionResult animation(KmvScriptContext& run, const KmvArgs& a) {
  const int32_t n = static_cast<int32_t>(a[1].number);
  if (a[0].number == 0) {  // list
    auto count = entry<int32_t (*)(int32_t, int32_t*)>(run.engine(), "KrGetSlideAnimationCount_Editor");
    if (count == nullptr) return KmvActionResult::notDone("the library has no KrGetSlideAnimationCount_Editor");
    int32_t c = 0;
    if (count(n, &c) != 1) return KmvActionResult::notDone("no such slide");
    std::fprintf(run.out(), "animations %d: %d\n", n, c);
    return KmvActionResult::done();
  }
  if (!a[2].present || !a[3].present) return KmvActionResult::failed("animation move: FROM and TO are missing");
  Record r(1045, 64);
  r.put32(4, n);
  r.put32(8, static_cast<int32_t>(a[2].number));
  r.put32(12, static_cast<int32_t>(a[3].number));
  return run.send(r.bytes.data());
}

// `animation add N CODE DIRECTION O2 O3 O4 CATEGORY START [A B]` gives the
// one selected object of slide N an effect; `animation set N K CODE ...`
// changes effect K (code 0 deletes it); `animation delete N K`.
KmvActionResult animationEdit(KmvScriptContext& run, const KmvArgs& a) {
  const int32_t slide = static_cast<int32_t>(a[1].number);
  std::vector<long> words;
  if (a[2].present) {
    // The words after N arrive as one text and are split at white space here. One word that is not
    // a number ends the action before a record is sent.
    std::istringstream in(a[2].text);
    std::string w;
    while (in >> w) {
      long v = 0;
      if (!wholeNumber(w, -1000000, 1000000, v)) return KmvActionResult::failed("animation-edit: " + w + " is no number");
      words.push_back(v);
    }
  }
  const long kind = a[0].number;  // 0 add, 1 set, 2 delete
  if (kind == 2) {
    if (words.size() != 1) return KmvActionResult::failed("animation-edit delete: the effect number K is needed");
    Record r(1044, 64);
    r.put32(4, slide);
    r.put32(8, static_cast<int32_t>(words[0]));
    return run.send(r.bytes.data());
  }
  // For set the first word is the effect number K, so the effect's own words begin one later.
  const size_t first = kind == 1 ? 1 : 0;
  // Seven words are required and A and B may follow, so add takes 7 to 9 words and set takes 8 to
  // 10.
  if (words.size() < first + 7 || words.size() > first + 9) {
    return KmvActionResult::failed("animation-edit: CODE DIRECTION O2 O3 O4 CATEGORY START [A B] are needed");
  }
  Record r(1043, 64);
  r.put32(4, slide);
  r.put32(8, kind == 1 ? static_cast<int32_t>(words[0]) : 0);
  // CODE goes to +16 and the others follow in steps of four: START, the seventh, lands at +40 and
  // B, the ninth, at +48, still within the 64 bytes.
  for (size_t i = first; i < words.size(); ++i) r.put32(16 + 4 * static_cast<int>(i - first), static_cast<int32_t>(words[i]));
  return run.send(r.bytes.data());
}

// Turns UTF-16 into UTF-8 and keeps the result on one line: a line break becomes a backslash and
// an n, so a note of several paragraphs still fits the single line that KmvQuerySlide() prints.
std::string utf8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The `++i` uses up the second unit, so
      // the loop does not meet it again.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
    }
    // Doubled so that a reader of the output can tell a backslash in the text from an escaped line
    // break.
    if (cp == '\\') {
      out += "\\\\";
    } else if (cp == '\r') {
      // CR LF ends a paragraph.
      if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
      out += "\\n";
    } else if (cp == '\n') {
      out += "\\n";
    } else if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// One slide picture as the host's callback handed it over.
struct SlidePicture {
  int32_t slide = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;  // RGB565, rows top first, unpadded
};

// The position also picks the event type from kTypes in slideImage(), so the two lists must keep
// the same order.
constexpr const char* kPictureKinds = "fitted|native|strip|exact";

// slideimage fitted|native|strip|exact N WIDTH HEIGHT PATH: the slide pictures
// the host asks for outside the show (N 0: the current slide; native takes
// no size, strip no slide and writes PATH/slide-N.png).
KmvActionResult slideImage(KmvScriptContext& run, const KmvArgs& a) {
  const long kind = a[0].number;
  const int32_t n = static_cast<int32_t>(a[1].number);
  const int32_t w = static_cast<int32_t>(a[2].number), h = static_cast<int32_t>(a[3].number);
  const std::string& path = a[4].text;
  std::vector<SlidePicture> pictures;
  int32_t sizeOnly = 0;
  const int32_t notice = kind == 1 ? kKrSlideNativeNotice : kKrSlideImageNotice;
  // Set before the send, because the pictures are gathered while run.send() is at work. The
  // listener fills this function's locals through references.
  run.session().setMessageListener([&](const KrHostMessageView& m) {
    if (m.nCode != notice || m.pPayload == nullptr) return;
    // The record and its image are valid only while the callback runs.
    const KrSlideThumbInfo* r = static_cast<const KrSlideThumbInfo*>(m.pPayload);
    // A record without pixels, or with a side outside 1 to 8192, is counted but not copied; the
    // limit also bounds the size computed below.
    if (r->pBits == nullptr || r->nWidth < 1 || r->nHeight < 1 || r->nWidth > 8192 || r->nHeight > 8192) {
      ++sizeOnly;
      return;
    }
    SlidePicture p;
    p.slide = r->nSlide;
    p.width = r->nWidth;
    p.height = r->nHeight;
    const uint8_t* bits = static_cast<const uint8_t*>(r->pBits);
    // Two bytes a pixel without row padding: a picture of 320 x 240 copies 153,600 bytes.
    p.pixels.assign(bits, bits + static_cast<size_t>(r->nWidth) * 2 * static_cast<size_t>(r->nHeight));
    pictures.push_back(std::move(p));
  });
  // ISlideObjStartEx (1036) draws the slide at exactly WIDTH x HEIGHT.
  static const uint16_t kTypes[] = {1037, 1049, 1032, 1036};
  Record r(kTypes[kind], 36);
  r.put32(4, kind == 2 ? 0 : n);
  r.put32(8, w);
  r.put32(12, h);
  const KmvActionResult sent = run.send(r.bytes.data());
  // Removed before any return, since the listener refers to locals that end with this call.
  run.session().setMessageListener(nullptr);
  if (sent.status != KmvActionResult::kDone) return sent;
  // This also covers an answer made up of records without pixels; their count is then not printed.
  if (pictures.empty()) return KmvActionResult::notDone("no slide picture came back");
  // Strip can bring several pictures, so PATH is a folder for it and is made if needed. For the
  // other kinds PATH is the file itself.
  if (kind == 2) {
    std::string error;
    if (!KmvMakeFolders(path, error)) return KmvActionResult::failed(error);
  }
  for (const SlidePicture& p : pictures) {
    const std::string file = kind == 2 ? path + "/slide-" + std::to_string(p.slide) + ".png" : path;
    std::string error;
    if (!KmvWritePng(file, p.pixels.data(), p.width, p.height, p.width * 2, error)) {
      return KmvActionResult::failed(error);
    }
    std::fprintf(run.out(), "slideimage: slide %d %dx%d written to %s\n", p.slide, p.width, p.height,
                 file.c_str());
  }
  if (sizeOnly > 0) std::fprintf(run.out(), "slideimage: %d slides without a picture\n", sizeOnly);
  return KmvActionResult::done();
}

}  // namespace

KmvActionResult KmvQuerySlideShow(KmvScriptContext& run) {
  const KmvEngine& e = run.engine();
  auto play = entry<int32_t (*)(int32_t*, int32_t*)>(e, "KrGetSlideShowPlay");
  auto last = entry<int32_t (*)(int32_t)>(e, "KrIsLastSlideShow");
  if (play == nullptr || last == nullptr) return KmvActionResult::notDone("the library has no slide-show queries");
  // This query is optional: without it the line ends in `next 0`, while a library without either
  // of the other two gets no line.
  auto nextEffect = entry<int32_t (*)()>(e, "KrIsNextEffect");
  int32_t slide = 0, step = -1;
  play(&slide, &step);
  std::fprintf(run.out(), "slideshow running %d slide %d step %d last %d next %d\n", slideShowRuns(run) ? 1 : 0,
               slide, step, last(0), nextEffect != nullptr ? nextEffect() : 0);
  return KmvActionResult::done();
}

KmvActionResult KmvQuerySlideArea(KmvScriptContext& run) {
  auto area = entry<int32_t (*)(int32_t*, int32_t*, int32_t*, int32_t*)>(run.engine(), "KrGetSlideAreaForSlideShow");
  if (area == nullptr) return KmvActionResult::notDone("the library has no slide-area query");
  int32_t box[4] = {0, 0, 0, 0};
  // An answer other than 1 prints `none` and still counts as done.
  if (area(&box[0], &box[1], &box[2], &box[3]) == 1) {
    std::fprintf(run.out(), "slidearea %d %d %d %d\n", box[0], box[1], box[2], box[3]);
  } else {
    std::fprintf(run.out(), "slidearea none\n");
  }
  return KmvActionResult::done();
}

KmvActionResult KmvQuerySlide(KmvScriptContext& run, int32_t n) {
  const KmvEngine& e = run.engine();
  auto noteLength = entry<int32_t (*)(int32_t*, int32_t)>(e, "KrGetSlideNoteStringLen_editor");
  auto note = entry<int32_t (*)(uint16_t*, int32_t)>(e, "KrGetSlideNoteString_Editor");
  auto background = entry<int32_t (*)(int32_t)>(e, "KrGetSlideBackgroundColor_Editor");
  auto layout = entry<int32_t (*)(int32_t)>(e, "KrGetSlideLayout_Editor");
  auto hidden = entry<int32_t (*)(int32_t)>(e, "KrIsSlideHide_Editor");
  auto effect = entry<int32_t (*)(int32_t, int32_t*)>(e, "KrGetSlideShowEffect_Editor");
  if (!noteLength || !note || !background || !layout || !hidden || !effect) {
    return KmvActionResult::notDone("the library has no slide queries");
  }
  int32_t record[9] = {};
  // The effect query doubles as the test of the slide number, so the remaining queries run only
  // once the engine has accepted `n`.
  if (effect(n, record) != 1) return KmvActionResult::notDone("no such slide");
  int32_t length = 0;
  std::u16string text;
  // A failed query, or a length that is not positive or reaches 1,048,576 units, leaves the note
  // empty, so that such a length never sizes the buffer.
  if (noteLength(&length, n) == 1 && length > 0 && length < (1 << 20)) {
    // The extra unit leaves room for a closing zero. Copying stops at the first zero or after
    // `length` units, whichever comes first.
    std::vector<uint16_t> units(static_cast<size_t>(length) + 1, 0);
    if (note(units.data(), n) == 1) {
      for (size_t i = 0; i < static_cast<size_t>(length) && units[i] != 0; ++i) text.push_back(static_cast<char16_t>(units[i]));
    }
  }
  const int32_t bgr = background(n);
  char colour[16] = "none";
  // A negative answer keeps "none". The low byte is red, so 0x0080FF is printed as FF8000, the
  // form that `slide background` takes.
  if (bgr >= 0) {
    std::snprintf(colour, sizeof colour, "%02X%02X%02X", bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
  }
  std::fprintf(run.out(), "slide %d hidden %d layout %d background %s transition %d duration %d note %s\n", n,
               hidden(n), layout(n), colour, record[2], record[5], utf8(text).c_str());
  return KmvActionResult::done();
}

KmvActionResult KmvQueryDualPosition(KmvScriptContext& run, int32_t x, int32_t y) {
  auto map = entry<void (*)(int32_t*, int32_t*)>(run.engine(), "KrGetDualViewPosForSlideShow");
  if (map == nullptr) return KmvActionResult::notDone("the library has no KrGetDualViewPosForSlideShow");
  // The engine changes both values in place; copies are passed so that the printed line can show
  // the point before and after.
  int32_t mx = x, my = y;
  map(&mx, &my);
  std::fprintf(run.out(), "dualpos %d %d -> %d %d\n", x, y, mx, my);
  return KmvActionResult::done();
}

KmvActionResult KmvQueryVideo(KmvScriptContext& run, bool atPoint, int32_t x, int32_t y) {
  const KmvEngine& e = run.engine();
  auto path = entry<int32_t (*)(char*)>(e, "KrGetSelectedVideoPath");
  auto rect = entry<int32_t (*)(int32_t*, int32_t*, int32_t*, int32_t*)>(e, "KrGetSelectedVideoRect");
  auto at = entry<int32_t (*)(int32_t, int32_t, int32_t*, int32_t*, int32_t*, int32_t*, char*)>(
      e, "KrGetSlideShowVideoInfo");
  if (path == nullptr || rect == nullptr || at == nullptr) {
    return KmvActionResult::notDone("the library has no video queries");
  }
  std::vector<char> buffer(1024, 0);
  int32_t box[4] = {0, 0, 0, 0};
  int32_t answer;
  if (atPoint) {
    answer = at(x, y, &box[0], &box[1], &box[2], &box[3], buffer.data());
  } else {
    answer = path(buffer.data());
    // The rectangle counts only if its query gives the same answer as the path's. Otherwise it is
    // cleared, and the path is printed with four zeros.
    if (answer > 0 && rect(&box[0], &box[1], &box[2], &box[3]) != answer) box[0] = box[1] = box[2] = box[3] = 0;
  }
  // Ends the text at the buffer's last byte at the latest, as it is printed as a C string.
  buffer.back() = 0;
  if (answer <= 0) {
    std::fprintf(run.out(), "video none %d\n", answer);
  } else {
    std::fprintf(run.out(), "video %d path %s rect %d %d %d %d\n", answer, buffer.data(), box[0], box[1], box[2],
                 box[3]);
  }
  return KmvActionResult::done();
}

// Ties the script words to the handlers above. These read their arguments by position and count on
// the declared limits when they cast to int32_t, so an entry and its handler have to change
// together.
const std::vector<KmvScriptAction>& KmvSlideScriptActions() {
  // Built on the first call and kept, so the returned reference stays valid afterwards.
  static const std::vector<KmvScriptAction> table = {
      {"slideshow",
       {{A::kChoice, "start|next|prev|first|last|goto N|end|frame DIR N [MS]", false, 0, 0, kShowSteps},
        {A::kWord, "N|DIR", true},
        {A::kWord, "N|WIDTHxHEIGHT", true},
        {A::kWord, "MS", true}},
       slideShow},
      {"slide",
       {{A::kChoice, "COMMAND", false, 0, 0, kSlideCommands},
        {A::kInteger, "N", false, 1, INT_MAX},
        {A::kText, "ARGUMENT", true}},
       slideCommand},
      {"animation",
       {{A::kChoice, "list|move", false, 0, 0, "list|move"},
        {A::kInteger, "N", false, 1, INT_MAX},
        {A::kInteger, "FROM", true, 1, INT_MAX},
        {A::kInteger, "TO", true, 1, INT_MAX}},
       animation},
      {"animation-edit",
       {{A::kChoice, "add|set|delete", false, 0, 0, "add|set|delete"},
        {A::kInteger, "N", false, 1, INT_MAX},
        {A::kText, "WORDS", true}},
       animationEdit},
      {"slideimage",
       {{A::kChoice, "fitted|native|strip|exact", false, 0, 0, kPictureKinds},
        {A::kInteger, "N", false, 0, INT_MAX},
        {A::kInteger, "WIDTH", false, 0, 8192},
        {A::kInteger, "HEIGHT", false, 0, 8192},
        {A::kWord, "PATH"}},
       slideImage},
  };
  return table;
}
