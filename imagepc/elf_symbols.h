// The symbol table of the linked DOS image (an ELF32 file): where the
// entries, globals and stack bounds of this build lie.  Looked up by name, so
// that the harness follows the image when its layout changes.
#ifndef KAVIX_IMAGEPC_ELF_SYMBOLS_H
#define KAVIX_IMAGEPC_ELF_SYMBOLS_H

#include <stdint.h>

#include <map>
#include <string>

namespace image {

class Symbols {
public:
    // Reads every named symbol of the file; throws std::runtime_error when
    // the file is missing or is no ELF32 file with a symbol table.
    explicit Symbols(const std::string &elf_path);

    bool has(const std::string &name) const;
    // The symbol's value (for the image: its offset in the program's
    // segment); throws std::runtime_error when the image has no such symbol.
    uint32_t at(const std::string &name) const;
    uint32_t size(const std::string &name) const;  // 0 when unknown

private:
    struct Entry {
        uint32_t value;
        uint32_t size;
    };
    std::map<std::string, Entry> symbols_;
    std::string path_;
};

}  // namespace image

#endif
