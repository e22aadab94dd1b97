#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// One file of a zip package (an OOXML workbook is one): its name inside the package, its bytes
// and its modification time.
struct ZipEntry {
    std::string name;
    std::string data;
    std::time_t mtime = 0;
};

// What a package may unpack to: each entry, and all of them together.
struct UnpackLimits {
    std::uint64_t entryBytes;
    std::uint64_t totalBytes;
};
inline constexpr UnpackLimits kDefaultUnpackLimits{std::uint64_t{256} << 20,
                                                   std::uint64_t{256} << 20};

// Reads every entry of a zip file, in the package's order. The file is only read. A missing
// file or one that is no zip package fails with an AppError naming the path; so does a package
// whose entries claim more than the limits (before anything is unpacked) or give more than
// they claim.
std::vector<ZipEntry> ReadZip(const std::string& path,
                              const UnpackLimits& limits = kDefaultUnpackLimits);

// Packs the entries, in order and deflated, into the bytes of a zip file.
std::string PackZip(const std::vector<ZipEntry>& entries);

// Replaces the file at path by bytes: they are written to a temporary file in the same folder,
// flushed to disk and renamed over path, so path holds either the old or the new bytes, never
// a part. A new file gets the permissions the user's umask gives; an existing one keeps its own.
void ReplaceFileAtomically(const std::string& path, const std::string& bytes);
