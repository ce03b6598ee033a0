/*
 * Parses an ELF32 file once, in the constructor, and keeps a map from symbol name to value and
 * size, so the later lookups need no file. The constructor loads the file whole, walks its section
 * headers and enters the named symbols of each symbol table it meets. Headers and symbols pass
 * through one reader that throws when they run past the end.
 */
#include "imagepc/elf_symbols.h"

#include <elf.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace image {

namespace {

template <typename T> T read_at(const std::vector<char> &file, size_t offset)
{
    if (offset + sizeof(T) > file.size())
        throw std::runtime_error("ELF file truncated");
    // Copied out rather than cast, since a file offset need not be aligned for T.
    T v;
    memcpy(&v, file.data() + offset, sizeof v);
    return v;
}

}  // namespace

Symbols::Symbols(const std::string &elf_path) : path_(elf_path)
{
    std::ifstream in(elf_path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + elf_path);
    std::vector<char> file((std::istreambuf_iterator<char>(in)),
                           std::istreambuf_iterator<char>());
    Elf32_Ehdr eh = read_at<Elf32_Ehdr>(file, 0);
    if (memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
        eh.e_ident[EI_CLASS] != ELFCLASS32)
        throw std::runtime_error(elf_path + " is no ELF32 file");
    for (unsigned k = 0; k < eh.e_shnum; k++) {
        Elf32_Shdr sh =
            read_at<Elf32_Shdr>(file, eh.e_shoff + k * eh.e_shentsize);
        if (sh.sh_type != SHT_SYMTAB)
            continue;
        // A symbol table's sh_link is the index of the section that holds its names.
        Elf32_Shdr strtab =
            read_at<Elf32_Shdr>(file, eh.e_shoff + sh.sh_link * eh.e_shentsize);
        for (uint32_t s = 0; s + sizeof(Elf32_Sym) <= sh.sh_size;
             s += sizeof(Elf32_Sym)) {
            Elf32_Sym sym = read_at<Elf32_Sym>(file, sh.sh_offset + s);
            if (sym.st_name == 0 || sym.st_name >= strtab.sh_size)
                continue;
            const char *name = file.data() + strtab.sh_offset + sym.st_name;
            // A name met again replaces the earlier entry, so the last of several equally named
            // symbols wins.
            symbols_[name] = Entry{sym.st_value, sym.st_size};
        }
    }
    if (symbols_.empty())
        throw std::runtime_error(elf_path + " has no symbol table");
}

bool Symbols::has(const std::string &name) const
{
    return symbols_.count(name) != 0;
}

uint32_t Symbols::at(const std::string &name) const
{
    auto it = symbols_.find(name);
    if (it == symbols_.end())
        throw std::runtime_error(path_ + " has no symbol " + name);
    return it->second.value;
}

// A symbol recorded with size 0 answers like an unknown one; has() tells them apart.
uint32_t Symbols::size(const std::string &name) const
{
    auto it = symbols_.find(name);
    return it == symbols_.end() ? 0 : it->second.size;
}

}  // namespace image
