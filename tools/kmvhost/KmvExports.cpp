// The export listing of the command-line host.
#include "tools/kmvhost/KmvExports.h"

#include <dlfcn.h>
#include <elf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The dynamic symbols of an ELF image of one class (32-bit for an ARM
// library, 64-bit here): Ehdr, Shdr and Sym are that class's records.
template <typename Ehdr, typename Shdr, typename Sym>
bool readDynamicNames(const std::vector<char>& data, std::vector<std::string>& names, std::string& error) {
  // Records are copied out with memcpy because the byte buffer promises no alignment for them. The
  // caller has already checked that the data holds a whole Ehdr.
  Ehdr eh;
  std::memcpy(&eh, data.data(), sizeof eh);
  // An offset of 0 means the file has no section table, and an entry size other than Shdr's would
  // make the array copy below misread it. The widening to 64 bits keeps the sum from wrapping for
  // 32-bit files.
  if (eh.e_shoff == 0 || eh.e_shentsize != sizeof(Shdr) ||
      eh.e_shoff + uint64_t(eh.e_shnum) * sizeof(Shdr) > data.size()) {
    error = "bad section table";
    return false;
  }
  std::vector<Shdr> sections(eh.e_shnum);
  std::memcpy(sections.data(), data.data() + eh.e_shoff, eh.e_shnum * sizeof(Shdr));
  for (const Shdr& sh : sections) {
    // For a symbol table, sh_link is the index of the section holding its names, so it must be in
    // range before it is used as one.
    if (sh.sh_type != SHT_DYNSYM || sh.sh_link >= sections.size()) continue;
    const Shdr& strtab = sections[sh.sh_link];
    if (uint64_t(sh.sh_offset) + sh.sh_size > data.size() ||
        uint64_t(strtab.sh_offset) + strtab.sh_size > data.size()) {
      error = "bad symbol table";
      return false;
    }
    size_t count = sh.sh_size / sizeof(Sym);
    // Entry 0 of an ELF symbol table is the reserved null symbol.
    for (size_t i = 1; i < count; ++i) {
      Sym sym;
      std::memcpy(&sym, data.data() + sh.sh_offset + i * sizeof(Sym), sizeof sym);
      // The st_info and st_other encodings are the same in both classes.
      int type = ELF64_ST_TYPE(sym.st_info);
      int bind = ELF64_ST_BIND(sym.st_info);
      // An undefined section index marks a symbol the library imports rather than exports.
      if (sym.st_shndx == SHN_UNDEF || sym.st_name >= strtab.sh_size) continue;
      if (bind != STB_GLOBAL && bind != STB_WEAK) continue;
      if (type != STT_FUNC && type != STT_OBJECT) continue;
      if (ELF64_ST_VISIBILITY(sym.st_other) != STV_DEFAULT) continue;
      const char* name = data.data() + strtab.sh_offset + sym.st_name;
      // The length is capped at the end of the string table, in case the terminator is missing:
      // with a table of 100 bytes and a name at 90, at most 10 are read.
      names.emplace_back(name, strnlen(name, strtab.sh_size - sym.st_name));
    }
  }
  return true;
}

}  // namespace

bool KmvReadExportedNames(const char* path, std::vector<std::string>& names, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the library file";
    return false;
  }
  std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The size test comes first, so that the magic and data[EI_CLASS] below lie inside the buffer.
  const bool elf = data.size() >= EI_NIDENT && std::memcmp(data.data(), ELFMAG, SELFMAG) == 0;
  bool read = false;
  if (elf && data[EI_CLASS] == ELFCLASS64 && data.size() >= sizeof(Elf64_Ehdr)) {
    read = readDynamicNames<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>(data, names, error);
  } else if (elf && data[EI_CLASS] == ELFCLASS32 && data.size() >= sizeof(Elf32_Ehdr)) {
    read = readDynamicNames<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>(data, names, error);
  } else {
    error = "not an ELF file";
    return false;
  }
  if (!read) return false;
  // Symbol table order means nothing to a reader; sorting makes listings easy to compare. Names
  // already in the caller's vector are sorted in with the new ones.
  std::sort(names.begin(), names.end());
  return true;
}

// Uses the library twice: loaded, to resolve names, and read as a file, to learn which names there
// are, since dlsym can only answer for a name it is given.
int KmvListExports(const char* libPath, bool quiet) {
  void* lib = dlopen(libPath, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::fprintf(stderr, "kmvhost: cannot load %s: %s\n", libPath, dlerror());
    return 1;
  }
  std::vector<std::string> names;
  std::string error;
  if (!KmvReadExportedNames(libPath, names, error)) {
    std::fprintf(stderr, "kmvhost: %s: %s\n", libPath, error.c_str());
    dlclose(lib);
    return 1;
  }
  int unresolved = 0;
  for (const std::string& name : names) {
    bool found = dlsym(lib, name.c_str()) != nullptr;
    if (!found) ++unresolved;
    if (!quiet) std::printf("%s%s\n", name.c_str(), found ? "" : "  (does not resolve)");
  }
  // The summary is printed even when quiet, and its count includes the names that did not resolve.
  std::printf("kmvhost: %s exports %zu entry points\n", libPath, names.size());
  dlclose(lib);
  return unresolved == 0 ? 0 : 1;
}
