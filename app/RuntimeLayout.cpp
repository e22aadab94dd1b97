#include "app/RuntimeLayout.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/AppError.h"
#include "app/SystemErrorText.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDatabase = "data/tmpData.db";
constexpr const char* kSettings = "settings.Ini";
// Set by the build from the install folders; "../share/solvane/" by default.
constexpr const char* kInstalledFolder = SOLVANE_INSTALLED_FOLDER;
constexpr const char* kOwnFolder = "solvane/";

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeFolder() {
    std::string home = Environment("HOME");
    if (!home.empty()) return home;
    // A service or a su without a login shell may leave HOME unset.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        return found->pw_dir;
    throw AppError("找不到当前用户的主文件夹（HOME 未设置）。");
}

// An XDG folder variable counts only when it holds an absolute path.
std::string XdgFolder(const char* variable, const char* fallbackBelowHome) {
    const std::string value = Environment(variable);
    if (!value.empty() && value.front() == '/') return WithSlash(value);
    return WithSlash(HomeFolder()) + fallbackBelowHome;
}

bool Writable(const std::string& path) { return access(path.c_str(), W_OK) == 0; }

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

std::string SystemText(int error) { return SystemErrorText(error); }

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }
    // Closes now, so that a failing close (a full disk) is seen.
    int Close() {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

void CopyBytes(int from, int to, const std::string& source, const std::string& target) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got == 0) return;
        if (got < 0) {
            if (errno == EINTR) continue;
            throw AppError("读取数据库文件失败：" + source + "（" + SystemText(errno) + "）");
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer.data() + done, got - done);
            if (put < 0) {
                if (errno == EINTR) continue;
                throw AppError("写入数据库副本失败：" + target + "（" + SystemText(errno) + "）");
            }
            done += put;
        }
    }
}

// Moves temporary into place unless target exists. Answers false when it exists.
bool RenameWithoutReplacing(const std::string& temporary, const std::string& target) {
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS)
        throw AppError("无法保存数据库副本：" + target + "（" + SystemText(errno) + "）");
    // A file system without the no-replace rename: a hard link refuses an existing name too.
    if (::link(temporary.c_str(), target.c_str()) == 0) return true;
    if (errno == EEXIST) return false;
    throw AppError("无法保存数据库副本：" + target + "（" + SystemText(errno) + "）");
}

}  // namespace

UserFolders UserFoldersFromEnvironment() {
    return {XdgFolder("XDG_DATA_HOME", ".local/share/"), XdgFolder("XDG_CONFIG_HOME", ".config/")};
}

RuntimeLayout RuntimeLayout::BesideFolder(const std::string& folder) {
    RuntimeLayout layout;
    layout.executableFolder = layout.programFolder = WithSlash(folder);
    layout.settingsFile = layout.executableFolder + kSettings;
    layout.deliveredDatabase = layout.databaseFile = layout.programFolder + kDatabase;
    return layout;
}

RuntimeLayout FindRuntimeLayout(const std::string& executableFolder, const UserFolders& user) {
    RuntimeLayout layout = RuntimeLayout::BesideFolder(executableFolder);
    // The executable's path has its links resolved, so "bin/.." may be shortened as text.
    const std::string installed = WithSlash(
        fs::path(layout.executableFolder + kInstalledFolder).lexically_normal().string());
    const bool besideExecutable = Exists(layout.executableFolder + "data");
    if (!besideExecutable && Exists(installed)) {
        layout.programFolder = installed;
        layout.deliveredDatabase = installed + kDatabase;
    }
    if (!Exists(layout.settingsFile))
        layout.settingsFile = WithSlash(user.configHome) + kOwnFolder + kSettings;

    // An installation's files belong to the package manager, even for a user who could write
    // them; a folder of its own is used in place where the user may change the database.
    const bool inPlace = besideExecutable && Writable(layout.programFolder + "data") &&
                         (!Exists(layout.deliveredDatabase) || Writable(layout.deliveredDatabase));
    if (!inPlace && (besideExecutable || layout.programFolder == installed)) {
        layout.usesUserCopy = true;
        layout.databaseFile = WithSlash(user.dataHome) + kOwnFolder + "tmpData.db";
    }
    return layout;
}

void EnsureUserDatabase(const RuntimeLayout& layout) {
    if (!layout.usesUserCopy || Exists(layout.databaseFile)) return;
    const std::string folder = fs::path(layout.databaseFile).parent_path().string();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw AppError("无法创建用户数据文件夹：" + folder + "（" + SystemErrorText(ec) + "）");

    FileDescriptor source(::open(layout.deliveredDatabase.c_str(), O_RDONLY | O_CLOEXEC));
    if (source.Get() < 0)
        throw AppError("找不到程序的数据库文件：" + layout.deliveredDatabase + "（" +
                       SystemText(errno) + "）");
    std::string temporary = folder + "/.tmpData.db.XXXXXX";
    FileDescriptor target(::mkostemp(temporary.data(), O_CLOEXEC));
    if (target.Get() < 0)
        throw AppError("无法在用户数据文件夹中创建文件：" + folder + "（" + SystemText(errno) +
                       "）");
    try {
        CopyBytes(source.Get(), target.Get(), layout.deliveredDatabase, temporary);
        if (::fsync(target.Get()) != 0 || target.Close() != 0)
            throw AppError("写入数据库副本失败：" + temporary + "（" + SystemText(errno) + "）");
        RenameWithoutReplacing(temporary, layout.databaseFile);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    // After a link (or when another start won the race) the temporary name is still there.
    ::unlink(temporary.c_str());
}

std::string DatabaseToRead(const RuntimeLayout& layout) {
    return layout.usesUserCopy && Exists(layout.databaseFile) ? layout.databaseFile
                                                              : layout.deliveredDatabase;
}
