// Command-line host for libtaveloexternel.so.
//
// Loads the engine library the way a host application does (dlopen) and
// drives it through its exported C entry points only: it opens a document,
// steps the engine's timer while the document loads, and writes every page
// as a PNG of the page's own size, or replays a script of host actions.
//
//   kmvhost --lib LIB [options] [DOCUMENT]
//   kmvhost --lib LIB --list-exports [--quiet]
//
// The README's Run section lists the options, the exit statuses and the
// script actions.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvExitStatus.h"
#include "tools/kmvhost/KmvExports.h"
#include "tools/kmvhost/KmvPages.h"
#include "tools/kmvhost/KmvScript.h"
#include "tools/kmvhost/KmvScriptRun.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

struct Options {
  std::string lib;
  std::string document;
  std::string outDir = "kmv-pages";
  int first = 1;
  int last = INT_MAX;
  KmvPageSettings pages;
  bool guides = false;
  bool listExports = false;
  bool quiet = false;
  bool strict = false;
  int heapMebibytes = 256;   // the engine's heap budget
  std::string passwordFile;  // the document password's file ("-" standard input)
  std::string script;        // the script's file ("-" standard input)
};

void usage(const char* self) {
  std::fprintf(
      stderr,
      "usage: %s --lib LIB [--out DIR] [--pages FIRST[-LAST]] [--dpi N | --width PIXELS]\n"
      "           [--guides] [--png-level 0-9] [--jobs N] [--heap-mib N] [--password-file FILE|-]\n"
      "           [--script FILE|- [--strict]] [DOCUMENT]\n"
      "       %s --lib LIB --list-exports [--quiet]\n",
      self, self);
}

bool parseInt(const char* text, int min, int max, int& out) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || v < min || v > max) return false;
  out = static_cast<int>(v);
  return true;
}

bool parsePages(const std::string& text, int& first, int& last) {
  const size_t dash = text.find('-');
  if (dash == std::string::npos) {
    if (!parseInt(text.c_str(), 1, INT_MAX, first)) return false;
    last = first;
    return true;
  }
  if (!parseInt(text.substr(0, dash).c_str(), 1, INT_MAX, first)) return false;
  if (dash + 1 == text.size()) {
    last = INT_MAX;
    return true;
  }
  return parseInt(text.substr(dash + 1).c_str(), 1, INT_MAX, last) && last >= first;
}

// False with `why` set for a bad command line.
bool parse(int argc, char** argv, Options& o, std::string& why) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    std::string v;
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        why = a + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    auto number = [&](int min, int max, int& out) {
      if (!value(v)) return false;
      if (parseInt(v.c_str(), min, max, out)) return true;
      why = a + " takes a number from " + std::to_string(min) + " to " + std::to_string(max);
      return false;
    };
    bool ok = true;
    if (a == "--lib") {
      ok = value(o.lib);
    } else if (a == "--out") {
      ok = value(o.outDir);
    } else if (a == "--pages") {
      ok = value(v) && parsePages(v, o.first, o.last);
      if (!ok && why.empty()) why = "--pages takes FIRST, FIRST-LAST or FIRST-";
    } else if (a == "--dpi") {
      ok = number(10, 1200, o.pages.dpi);
    } else if (a == "--width") {
      ok = number(10, 16384, o.pages.width);
    } else if (a == "--png-level") {
      ok = number(0, 9, o.pages.pngLevel);
    } else if (a == "--jobs") {
      ok = number(0, 64, o.pages.workers);
    } else if (a == "--heap-mib") {
      ok = number(16, 4095, o.heapMebibytes);
    } else if (a == "--guides") {
      o.guides = true;
    } else if (a == "--list-exports") {
      o.listExports = true;
    } else if (a == "--password-file") {
      ok = value(o.passwordFile);
    } else if (a == "--script") {
      ok = value(o.script);
    } else if (a == "--strict") {
      o.strict = true;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (!a.empty() && a[0] == '-') {
      why = "unknown option " + a;
      return false;
    } else if (o.document.empty()) {
      o.document = a;
    } else {
      why = "more than one document";
      return false;
    }
    if (!ok) return false;
  }
  if (o.lib.empty()) {
    why = "--lib LIB is needed";
    return false;
  }
  if (!o.listExports && o.document.empty() && o.script.empty()) {
    why = "no document";
    return false;
  }
  return true;
}

const char* tempRoot() {
  const char* t = std::getenv("TMPDIR");
  return t && *t ? t : "/tmp";
}

// The password is read from a file (or standard input), never from the
// command line where other users could see it; its first line counts.
bool readPassword(const std::string& file, std::string& password) {
  FILE* f = file == "-" ? stdin : std::fopen(file.c_str(), "r");
  if (f == nullptr) return false;
  int c = 0;
  while ((c = std::fgetc(f)) != EOF && c != '\n' && c != '\r' && password.size() < 1000)
    password.push_back(static_cast<char>(c));
  if (f != stdin) std::fclose(f);
  return true;
}

bool readScript(const Options& o, std::vector<KmvScriptStep>& steps, std::string& error) {
  if (o.script == "-") return KmvParseScript(std::cin, "-", KmvScriptActions(), steps, error);
  std::ifstream in(o.script);
  if (!in) {
    error = o.script + ": cannot read the script";
    return false;
  }
  return KmvParseScript(in, o.script, KmvScriptActions(), steps, error);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string why;
  if (!parse(argc, argv, o, why)) {
    std::fprintf(stderr, "kmvhost: %s\n", why.c_str());
    usage(argv[0]);
    return kKmvExitUsage;
  }
  if (o.listExports) return KmvListExports(o.lib.c_str(), o.quiet);
  if (!o.script.empty() && o.script == "-" && o.passwordFile == "-") {
    std::fprintf(stderr,
                 "kmvhost: the script and the password cannot both come from standard input\n");
    return kKmvExitUsage;
  }
  // A script is read whole before anything runs: a bad line stops it first.
  std::vector<KmvScriptStep> steps;
  if (!o.script.empty() && !readScript(o, steps, why)) {
    std::fprintf(stderr, "kmvhost: %s\n", why.c_str());
    return kKmvExitUsage;
  }
  std::string password;
  if (!o.passwordFile.empty() && !readPassword(o.passwordFile, password)) {
    std::fprintf(stderr, "kmvhost: cannot read the password file %s\n", o.passwordFile.c_str());
    return kKmvExitUsage;
  }
  // The pages' folder is made first, so that a run that cannot write its
  // pages ends before the work.
  const bool writePages = o.script.empty();
  if (writePages && !KmvMakeFolders(o.outDir, why)) {
    std::fprintf(stderr, "kmvhost: %s\n", why.c_str());
    return kKmvExitFailed;
  }

  KmvEngine engine;
  if (!engine.load(o.lib.c_str(), why)) {
    std::fprintf(stderr, "kmvhost: %s: %s\n", o.lib.c_str(), why.c_str());
    return kKmvExitFailed;
  }
  KmvSession session(engine);
  session.setGuides(o.guides);
  session.setHeapMebibytes(o.heapMebibytes);
  // The screen starts as an A4 page at the resolution asked; every page
  // then gets a screen of its own size.
  int startW = 0, startH = 0;
  KmvPageImageSize(session, 1, o.pages, startW, startH);
  if (!session.start(tempRoot(), startW, startH, o.pages.dpi, why)) {
    std::fprintf(stderr, "kmvhost: %s\n", why.c_str());
    return kKmvExitFailed;
  }
  const bool tty = isatty(fileno(stderr));
  KmvScriptContext context(engine, session, o.pages, stdout);
  context.setPassword(password);
  explicit_bzero(&password[0], password.size());
  if (!o.document.empty()) {
    const KmvActionResult opened = context.open(o.document, [&](int pages) {
      if (tty) std::fprintf(stderr, "\rloading %s: %d pages", o.document.c_str(), pages);
    });
    if (tty) std::fputc('\n', stderr);
    if (opened.status != KmvActionResult::kDone) {
      std::fprintf(stderr, "kmvhost: %s\n", opened.message.c_str());
      return opened.exitStatus;
    }
    const int sheetPages = KmvSheetPrintPageCount(session);
    std::fprintf(stderr, "%s: %d pages\n", o.document.c_str(), sheetPages != 0 ? sheetPages : session.pageCount());
  }
  if (!writePages) {
    const int status = KmvRunScript(context, steps, o.script, o.strict);
    session.finish();
    return status;
  }
  int written = 0;
  const bool ok = KmvWritePages(
      session, o.outDir, o.first, o.last, o.pages,
      [&](int done, int total) {
        if (tty) std::fprintf(stderr, "\rwrote %d of %d pages", done, total);
      },
      written, why);
  if (tty && written) std::fputc('\n', stderr);
  if (!ok) {
    std::fprintf(stderr, "kmvhost: %s\n", why.c_str());
    return kKmvExitFailed;
  }
  std::printf("kmvhost: %d pages written to %s\n", written, o.outDir.c_str());
  session.finish();
  return kKmvExitOk;
}
