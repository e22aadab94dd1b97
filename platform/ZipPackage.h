#pragma once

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

// Reads every entry of a zip file, in the package's order. The file is only read. A missing
// file or one that is no zip package fails with an AppError naming the path.
std::vector<ZipEntry> ReadZip(const std::string& path);

// Packs the entries, in order and deflated, into the bytes of a zip file.
std::string PackZip(const std::vector<ZipEntry>& entries);

// Replaces the file at path by bytes: they are written to a temporary file in the same folder,
// flushed to disk and renamed over path, so path holds either the old or the new bytes, never
// a part. A new file gets the permissions the user's umask gives; an existing one keeps its own.
void ReplaceFileAtomically(const std::string& path, const std::string& bytes);
