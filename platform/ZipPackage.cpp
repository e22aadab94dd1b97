#include "platform/ZipPackage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/AppError.h"
#include "app/SystemErrorText.h"

namespace {

std::string ZipErrorText(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

// The text a spreadsheet program shows for a file it cannot read as a workbook.
AppError NotAWorkbook(const std::string& path) {
    return AppError(
        "“" + path +
        "”的文件格式或文件扩展名无效。请确定文件未损坏，并且文件扩展名与文件的格式匹配。");
}

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

std::string MegabytesText(std::uint64_t bytes) {
    return bytes % (1u << 20) == 0 ? std::to_string(bytes >> 20) + " MB"
                                   : std::to_string(bytes) + " 字节";
}

AppError TooLargeToUnpack(const std::string& path, const std::string& what, std::uint64_t limit) {
    return AppError("“" + path + "”" + what + "解压后超过 " + MegabytesText(limit) +
                    "，不是本程序可以读取的工作簿或模板。");
}

// The directory's claims of an entry against the file itself: packed bytes cannot be more than
// the file holds, and a stored entry unpacks to exactly its packed bytes.
void CheckClaimedSizes(const zip_stat_t& st, std::uintmax_t fileSize, const std::string& path) {
    if (!(st.valid & ZIP_STAT_COMP_SIZE)) return;
    if (st.comp_size > fileSize) throw NotAWorkbook(path);
    if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE &&
        st.comp_size != st.size)
        throw NotAWorkbook(path);
}

// Reads in pieces, so that memory follows the bytes really there, not the size the directory
// claims; an entry that gives more or fewer bytes than claimed is corrupt.
std::string ReadEntry(zip_t* archive, zip_uint64_t index, zip_uint64_t size,
                      const std::string& path) {
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file) throw NotAWorkbook(path);
    std::string data;
    char chunk[64 * 1024];
    zip_int64_t n = 0;
    while ((n = zip_fread(file, chunk, sizeof chunk)) > 0) {
        if (data.size() + static_cast<zip_uint64_t>(n) > size) break;
        data.append(chunk, static_cast<std::size_t>(n));
    }
    zip_fclose(file);
    if (n != 0 || data.size() != size) throw NotAWorkbook(path);
    return data;
}

// Why a file that is there cannot be read, as the system says it.
std::string OpenFailureText(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return SystemErrorText(EISDIR);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return SystemErrorText(errno);
    ::close(fd);
    return "读取文件时出错";
}

}  // namespace

std::vector<ZipEntry> ReadZip(const std::string& path, const UnpackLimits& limits) {
    int code = 0;
    Archive archive(zip_open(path.c_str(), ZIP_RDONLY, &code));
    if (!archive) {
        std::error_code folder;
        if (code == ZIP_ER_NOENT || code == ZIP_ER_OPEN || code == ZIP_ER_READ ||
            std::filesystem::is_directory(path, folder)) {
            std::error_code ec;
            if (!std::filesystem::exists(path, ec)) {
                throw AppError("找不到“" + path + "”。请检查文件名拼写，并确认文件位置正确。");
            }
            throw AppError("无法打开“" + path + "”：" + OpenFailureText(path) + "。");
        }
        throw NotAWorkbook(path);
    }
    std::error_code ec;
    const std::uintmax_t fileSize = std::filesystem::file_size(path, ec);
    if (ec) throw NotAWorkbook(path);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // Every entry takes at least its central directory record (46 bytes) of the file.
    if (count < 0 || static_cast<std::uintmax_t>(count) > fileSize / 46) throw NotAWorkbook(path);
    std::vector<ZipEntry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    // Every claim is checked before the first byte is unpacked.
    std::vector<zip_stat_t> stats(static_cast<std::size_t>(count));
    zip_uint64_t unpacked = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t& st = stats[static_cast<std::size_t>(i)];
        zip_stat_init(&st);
        if (zip_stat_index(archive.get(), i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE)) {
            throw NotAWorkbook(path);
        }
        CheckClaimedSizes(st, fileSize, path);
        if (st.size > limits.entryBytes)
            throw TooLargeToUnpack(path, std::string("的部件 ") + st.name + " ", limits.entryBytes);
        if (st.size > limits.totalBytes - unpacked)
            throw TooLargeToUnpack(path, "", limits.totalBytes);
        unpacked += st.size;
    }
    for (zip_int64_t i = 0; i < count; ++i) {
        const zip_stat_t& st = stats[static_cast<std::size_t>(i)];
        ZipEntry entry;
        entry.name = st.name;
        entry.mtime = (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0;
        entry.data = ReadEntry(archive.get(), i, st.size, path);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string PackZip(const std::vector<ZipEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) throw AppError("无法创建工作簿：" + ZipErrorText(&error));
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(buffer);
        throw AppError("无法创建工作簿：" + ZipErrorText(&error));
    }
    zip_error_fini(&error);
    // The buffer outlives the archive so the packed bytes can be read back from it.
    zip_source_keep(buffer);

    auto fail = [&](const std::string& what) {
        const std::string text = zip_strerror(archive);
        zip_discard(archive);
        zip_source_free(buffer);
        throw AppError("无法创建工作簿（" + what + "）：" + text);
    };
    for (const ZipEntry& entry : entries) {
        zip_int64_t index;
        if (!entry.name.empty() && entry.name.back() == '/') {
            index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* data =
                zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
            if (!data) fail(entry.name);
            index = zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                zip_source_free(data);
                fail(entry.name);
            }
            if (zip_set_file_compression(archive, index, ZIP_CM_DEFLATE, 0) != 0) fail(entry.name);
        }
        if (index < 0) fail(entry.name);
        if (entry.mtime != 0 && zip_file_set_mtime(archive, index, entry.mtime, 0) != 0) {
            fail(entry.name);
        }
    }
    if (zip_close(archive) != 0) fail("zip");

    std::string bytes;
    if (zip_source_open(buffer) != 0) {
        zip_source_free(buffer);
        throw AppError("无法创建工作簿：无法读取压缩数据");
    }
    char chunk[64 * 1024];
    zip_int64_t n;
    while ((n = zip_source_read(buffer, chunk, sizeof chunk)) > 0) bytes.append(chunk, n);
    zip_source_close(buffer);
    zip_source_free(buffer);
    if (n < 0) throw AppError("无法创建工作簿：无法读取压缩数据");
    return bytes;
}

void ReplaceFileAtomically(const std::string& path, const std::string& bytes) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    auto fail = [&](const std::string& step) {
        const std::string reason = SystemErrorText(errno);
        ::unlink(temp.c_str());
        throw AppError("无法保存“" + path + "”（" + step + "时出错）：" + reason + "。");
    };

    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        const std::string reason = SystemErrorText(errno);
        throw AppError("无法保存“" + path + "”：" + reason + "。");
    }
    // mkstemp makes the file private; give it the mode the target has or a new file would get.
    struct stat st;
    mode_t mode;
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            fail("写入");
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
        ::close(fd);
        fail("写入磁盘");
    }
    if (::close(fd) != 0) fail("关闭文件");
    if (::rename(temp.c_str(), path.c_str()) != 0) fail("换上新文件");
}
