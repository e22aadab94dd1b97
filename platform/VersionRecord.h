#pragma once

#include <cstdint>
#include <string>

// The executable's version record: the stand-in for a version resource. The build puts one
// record into the ELF section ".solvane_version" of a stamped executable (the CMake function
// solvane_stamp_version generates its definition); the version helper reads it back from the
// file. The numbers are those of a version a.b.c.d: a and b in the high and low 16 bits of
// fileVersionMS, c and d in those of fileVersionLS, stored little-endian.
struct VersionRecord {
    char magic[8];
    std::uint32_t fileVersionMS;
    std::uint32_t fileVersionLS;
};
static_assert(sizeof(VersionRecord) == 16);

inline constexpr char kVersionSectionName[] = ".solvane_version";
inline constexpr char kVersionRecordMagic[8] = {'S', 'O', 'L', 'V', 'V', 'E', 'R', '\0'};

// The version text "a.b.c.d" (no leading zeros) of the record in an executable file; "0" for a
// file without the record, a file that is no 64-bit little-endian ELF file, or one that cannot
// be read.
std::string ReadFileVersionText(const std::string& executablePath);
