// Files the writing tests make: a scratch folder of the test, the bytes of
// a written file, and its check by qpdf (installed by tools/install-deps.sh;
// every file a writer makes in the tests passes through it).
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

// A folder of its own for this process and `name`, made fresh.
inline std::string PdfTestScratch(const std::string& name) {
  const std::string dir =
      ::testing::TempDir() + "/pdfw-" + name + "-" + std::to_string(getpid());
  std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
  if (std::system(cmd.c_str()) != 0) return ::testing::TempDir();
  return dir;
}

// KR_KEEP_SCRATCH=1 keeps the folders for a look after the run.
inline void PdfTestRemoveTree(const std::string& dir) {
  if (std::getenv("KR_KEEP_SCRATCH") != nullptr) return;
  std::string cmd = "rm -rf '" + dir + "'";
  (void)std::system(cmd.c_str());
}

inline std::string PdfTestReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool PdfTestExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Runs `command` and answers its exit status with its output in *output.
inline int PdfTestRun(const std::string& command, std::string* output) {
  output->clear();
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return -1;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output->append(buf, n);
  const int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// qpdf --check of a written file: no errors and no warnings.
inline ::testing::AssertionResult PdfQpdfChecks(const std::string& path) {
  std::string out;
  if (PdfTestRun("command -v qpdf", &out) != 0) {
    return ::testing::AssertionFailure() << "qpdf is missing (tools/install-deps.sh installs it)";
  }
  const int status = PdfTestRun("qpdf --check '" + path + "'", &out);
  if (status != 0 || out.find("WARNING") != std::string::npos) {
    return ::testing::AssertionFailure() << "qpdf --check " << path << " (" << status << "):\n"
                                         << out;
  }
  return ::testing::AssertionSuccess();
}

// The page count qpdf reports, or -1.
inline int PdfQpdfPages(const std::string& path) {
  std::string out;
  if (PdfTestRun("qpdf --show-npages '" + path + "'", &out) != 0) return -1;
  return std::atoi(out.c_str());
}
