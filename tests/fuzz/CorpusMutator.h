// Mutants of real documents: a file's bytes and a seed give one mutant and a
// line saying what was done to it. The same file and seed always give the
// same mutant.
//
//   ZIP packages  each of one to three parts is mutated as its kind (XML as
//                 text, the rest as bytes) and the package is written again
//   text formats  numbers set to extremes, spans deleted or repeated,
//                 elements (or RTF groups) nested up to 5,000 deep, a little
//                 byte noise, truncation
//   binary        bytes flipped, 32-bit fields set to 0, -1 and 0x7FFFFFFF,
//                 truncation, spans duplicated or zeroed
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class MutantKind { kBinary, kText, kZip };

struct Mutant {
  std::string bytes;
  std::string mutation;  // what was done, for the report
};

class CorpusMutator {
 public:
  // The kind a file is mutated as, from its name and first bytes.
  static MutantKind kindOf(const std::string& name, const std::string& bytes);

  // The mutant of `bytes` (the file `name`) for `seed`.
  static Mutant mutate(const std::string& name, const std::string& bytes, uint32_t seed);

  // The parts of a ZIP archive, in order, uncompressed; false for an archive
  // this reader does not take apart (encrypted, ZIP64, damaged, or a part
  // that inflates beyond `maxPart` bytes).
  struct Part {
    std::string name;
    std::string data;
    uint16_t method = 8;
  };
  static bool readZip(const std::string& bytes, std::vector<Part>* parts, size_t maxPart);
  static std::string writeZip(const std::vector<Part>& parts);
};
