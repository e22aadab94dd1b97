#include "platform/VersionRecord.h"

#include <elf.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

namespace {

// Reads exactly size bytes at offset; nothing when the file is shorter.
bool ReadAt(std::ifstream& in, std::uint64_t offset, void* buffer, std::uint64_t size) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    if (!in) return false;
    in.read(static_cast<char*>(buffer), static_cast<std::streamsize>(size));
    return in.gcount() == static_cast<std::streamsize>(size);
}

std::uint32_t LittleEndian32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The record's 16 bytes, found by section name. The fields of the ELF headers are read in
// the host's byte order, which is the file's on the little-endian machines this runs on.
std::optional<std::vector<unsigned char>> FindRecord(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Elf64_Ehdr header{};
    if (!ReadAt(in, 0, &header, sizeof header)) return std::nullopt;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shoff == 0)
        return std::nullopt;

    // With many sections the real count and string-table index sit in section 0.
    Elf64_Shdr first{};
    if (!ReadAt(in, header.e_shoff, &first, sizeof first)) return std::nullopt;
    const std::uint64_t count = header.e_shnum != 0 ? header.e_shnum : first.sh_size;
    const std::uint64_t namesIndex =
        header.e_shstrndx != SHN_XINDEX ? header.e_shstrndx : first.sh_link;
    if (count == 0 || count > 65536 || namesIndex >= count) return std::nullopt;

    std::vector<Elf64_Shdr> sections(count);
    if (!ReadAt(in, header.e_shoff, sections.data(), count * sizeof(Elf64_Shdr)))
        return std::nullopt;
    const Elf64_Shdr& namesSection = sections[namesIndex];
    if (namesSection.sh_size > (std::uint64_t{1} << 24)) return std::nullopt;
    std::vector<char> names(namesSection.sh_size + 1, '\0');  // always terminated
    if (!ReadAt(in, namesSection.sh_offset, names.data(), namesSection.sh_size))
        return std::nullopt;

    for (const Elf64_Shdr& section : sections) {
        if (section.sh_name >= namesSection.sh_size ||
            std::strcmp(names.data() + section.sh_name, kVersionSectionName) != 0)
            continue;
        if (section.sh_type != SHT_PROGBITS || section.sh_size < sizeof(VersionRecord))
            return std::nullopt;
        std::vector<unsigned char> record(sizeof(VersionRecord));
        if (!ReadAt(in, section.sh_offset, record.data(), record.size())) return std::nullopt;
        return record;
    }
    return std::nullopt;
}

}  // namespace

std::string ReadFileVersionText(const std::string& executablePath) {
    const auto record = FindRecord(executablePath);
    if (!record || std::memcmp(record->data(), kVersionRecordMagic, 8) != 0) return "0";
    const std::uint32_t ms =
        LittleEndian32(record->data() + offsetof(VersionRecord, fileVersionMS));
    const std::uint32_t ls =
        LittleEndian32(record->data() + offsetof(VersionRecord, fileVersionLS));
    return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xffff) + "." +
           std::to_string(ls >> 16) + "." + std::to_string(ls & 0xffff);
}
