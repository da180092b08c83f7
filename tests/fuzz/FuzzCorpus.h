// The corpus the fuzz tests run over: the files the manifests list, the
// generated document that takes a picture to the engine's decoders, and the
// kept cases of a failing run.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/fuzz/CorpusMutator.h"

// A whole number from the environment, or `fallback` when it is unset or not positive.
int EnvInt(const char* name, int fallback);

struct CorpusFile {
  std::string path;      // folder/name under the corpus
  std::string password;  // from the manifest, for encrypted files
  bool hostile = false;
};

// Every file the manifests list, in a fixed order (KR_FUZZ_ONLY=TEXT keeps
// the files whose corpus path holds TEXT).
std::vector<CorpusFile> CorpusFiles();

// The extension of a path with its dot ("" without one).
std::string Extension(const std::string& path);

// Pictures and metafiles do not open on their own: each is shown as the one
// picture of a small generated DOCX, which takes it to the engine's decoder.
bool IsPicture(const std::string& path);
std::string PictureDocument(const std::string& path, const std::string& picture);

bool WriteFile(const std::string& path, const std::string& bytes);

// Waits for the child `pid`, killing it after `seconds` (counted again from
// each change of the `progress` file, when one is named); the fault, empty
// when it ended by itself (its exit code in `exitCode`).
std::string ReapChild(pid_t pid, int seconds, int* exitCode, const std::string& progress = std::string());

// Keeps a failing case (the document's bytes) and its .seed note in `dir`;
// the kept file's path.
std::string Keep(const std::string& dir, const CorpusFile& f, uint32_t seed, const Mutant& m,
                 const std::string& why);

// Where failing cases are kept: KR_FUZZ_KEEP_DIR, else the build folder's
// fuzz-kept/ (the test programs name it).
#if defined(KR_FUZZ_KEEP_DEFAULT)
inline std::string KeepDir() {
  const char* dir = std::getenv("KR_FUZZ_KEEP_DIR");
  return dir != nullptr && *dir ? dir : KR_FUZZ_KEEP_DEFAULT;
}
#endif
