// Command-line host for libtaveloexternel.so.
//
// Loads the engine library the way a host application does (dlopen) and
// drives it through its exported C entry points only: it opens a document,
// steps the engine's timer while the document loads, shows every page whole
// on a screen of the page's shape and writes each screen image as a PNG.
//
//   kmvhost --lib LIB [--out DIR] [--pages FIRST[-LAST]] [--width PIXELS] [DOCUMENT]
//   kmvhost --lib LIB --list-exports [--quiet]
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvExports.h"
#include "tools/kmvhost/KmvPng.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

struct Options {
  std::string lib;
  std::string document;
  std::string outDir = "kmv-pages";
  int first = 1;
  int last = INT_MAX;
  int width = 1240;  // A4 at 150 dpi
  bool listExports = false;
  bool quiet = false;
  std::string passwordFile;  // the document password's file ("-" standard input)
};

void usage(const char* self) {
  std::fprintf(stderr,
               "usage: %s --lib LIB [--out DIR] [--pages FIRST[-LAST]] [--width PIXELS] "
               "[--password-file FILE|-] DOCUMENT\n"
               "       %s --lib LIB --list-exports [--quiet]\n",
               self, self);
}

bool parseInt(const char* text, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 1 || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

bool parsePages(const std::string& text, int& first, int& last) {
  const size_t dash = text.find('-');
  if (dash == std::string::npos) {
    if (!parseInt(text.c_str(), first)) return false;
    last = first;
    return true;
  }
  if (!parseInt(text.substr(0, dash).c_str(), first)) return false;
  if (dash + 1 == text.size()) {
    last = INT_MAX;
    return true;
  }
  return parseInt(text.substr(dash + 1).c_str(), last) && last >= first;
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--lib") {
      if (!value(o.lib)) return false;
    } else if (a == "--out") {
      if (!value(o.outDir)) return false;
    } else if (a == "--pages") {
      if (!value(v) || !parsePages(v, o.first, o.last)) return false;
    } else if (a == "--width") {
      if (!value(v) || !parseInt(v.c_str(), o.width) || o.width < 10 || o.width > 4096)
        return false;
    } else if (a == "--list-exports") {
      o.listExports = true;
    } else if (a == "--password-file") {
      if (!value(o.passwordFile)) return false;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (!a.empty() && a[0] == '-') {
      return false;
    } else if (o.document.empty()) {
      o.document = a;
    } else {
      return false;
    }
  }
  return !o.lib.empty() && (o.listExports || !o.document.empty());
}

const char* tempRoot() {
  const char* t = std::getenv("TMPDIR");
  return t && *t ? t : "/tmp";
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    usage(argv[0]);
    return 2;
  }
  if (o.listExports) return KmvListExports(o.lib.c_str(), o.quiet);

  KmvEngine engine;
  std::string error;
  if (!engine.load(o.lib.c_str(), error)) {
    std::fprintf(stderr, "kmvhost: %s: %s\n", o.lib.c_str(), error.c_str());
    return 1;
  }
  if (mkdir(o.outDir.c_str(), 0755) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "kmvhost: cannot make the output folder %s\n", o.outDir.c_str());
    return 1;
  }
  // A screen of the default page's shape (A4, 210 x 297 mm).
  const int height = static_cast<int>((static_cast<long>(o.width) * 297 + 105) / 210);
  KmvSession session(engine);
  if (!session.start(tempRoot(), o.width, height, 0, error)) {
    std::fprintf(stderr, "kmvhost: %s\n", error.c_str());
    return 1;
  }
  const bool tty = isatty(fileno(stderr));
  // The password is read from a file (or standard input), never from the
  // command line where other users could see it; its first line counts.
  std::string password;
  if (!o.passwordFile.empty()) {
    FILE* f = o.passwordFile == "-" ? stdin : std::fopen(o.passwordFile.c_str(), "r");
    if (f == nullptr) {
      std::fprintf(stderr, "kmvhost: cannot read the password file\n");
      return 1;
    }
    int c = 0;
    while ((c = std::fgetc(f)) != EOF && c != '\n' && c != '\r' && password.size() < 1000)
      password.push_back(static_cast<char>(c));
    if (f != stdin) std::fclose(f);
  }
  session.setPassword(password);
  explicit_bzero(&password[0], password.size());
  if (!session.open(
          o.document,
          [&](int pages) {
            if (tty) std::fprintf(stderr, "\rloading %s: %d pages", o.document.c_str(), pages);
          },
          error)) {
    if (tty) std::fputc('\n', stderr);
    std::fprintf(stderr, "kmvhost: %s\n", error.c_str());
    return 1;
  }
  const int pages = session.pageCount();
  if (tty) std::fputc('\n', stderr);
  std::fprintf(stderr, "%s: %d pages\n", o.document.c_str(), pages);
  const int last = o.last < pages ? o.last : pages;
  int written = 0;
  for (int page = o.first; page <= last; ++page) {
    KmvScreen screen;
    if (!session.showPage(page, screen, error)) {
      std::fprintf(stderr, "kmvhost: %s\n", error.c_str());
      return 1;
    }
    char name[32];
    std::snprintf(name, sizeof name, "/page-%04d.png", page);
    const std::string path = o.outDir + name;
    if (!KmvWritePng(path, screen.pixels.data(), screen.width, screen.height, screen.width * 2,
                     error)) {
      std::fprintf(stderr, "kmvhost: %s\n", error.c_str());
      return 1;
    }
    ++written;
    if (tty) std::fprintf(stderr, "\rwrote %d of %d pages", written, last - o.first + 1);
  }
  if (tty && written) std::fputc('\n', stderr);
  std::printf("kmvhost: %d pages written to %s\n", written, o.outDir.c_str());
  session.finish();
  return 0;
}
