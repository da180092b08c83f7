// The command-line host run as a process of its own in a temporary folder:
// its exit status and what it writes to its two streams. The including
// test defines KR_KMVHOST and KR_ENGINE_LIBRARY.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/KrCorpusFiles.h"
#include "tests/tools/KmvTempDir.h"

// A cross build runs the host through its emulator.
#ifndef KR_TEST_EMULATOR
#define KR_TEST_EMULATOR ""
#endif

inline std::string quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct HostRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the host with `args` (already quoted where needed) in `dir`.
inline HostRun runHost(const std::string& dir, const std::string& args, const std::string& input = "") {
  const std::string outFile = dir + "/.stdout", errFile = dir + "/.stderr";
  std::string cmd = "cd " + quote(dir) + " && " + KR_TEST_EMULATOR + quote(KR_KMVHOST) + " --lib " +
                    quote(KR_ENGINE_LIBRARY) + " " + args + " >" + quote(outFile) + " 2>" +
                    quote(errFile);
  if (!input.empty()) {
    std::ofstream(dir + "/.stdin") << input;
    cmd += " <" + quote(dir + "/.stdin");
  }
  HostRun r;
  const int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = KrReadFile(outFile);
  r.err = KrReadFile(errFile);
  return r;
}

