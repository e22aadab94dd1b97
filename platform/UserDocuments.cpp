#include "platform/UserDocuments.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/AppError.h"
#include "app/SystemErrorText.h"

namespace fs = std::filesystem;

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeFolder() {
    std::string home = Environment("HOME");
    if (home.empty()) {
        if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) home = user->pw_dir;
    }
    if (home.empty()) throw AppError("找不到用户的主文件夹");
    return home;
}

// The value of XDG_DOCUMENTS_DIR in user-dirs.dirs: a quoted "$HOME/..." or absolute path.
// Empty when the file or the line is missing, or the entry points at the home folder itself
// (the way that file switches a folder off).
std::string XdgDocumentsFolder(const std::string& home) {
    std::string config = Environment("XDG_CONFIG_HOME");
    if (config.empty() || config.front() != '/') config = home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, 18, "XDG_DOCUMENTS_DIR=") != 0) {
            continue;
        }
        std::string value = line.substr(start + 18);
        if (value.size() < 2 || value.front() != '"') return {};
        std::string path;
        for (std::size_t i = 1; i < value.size() && value[i] != '"'; ++i) {
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            path += value[i];
        }
        if (path.rfind("$HOME", 0) == 0) {
            path = home + path.substr(5);
        } else if (path.empty() || path.front() != '/') {
            return {};
        }
        auto trimmed = [](std::string p) {
            while (p.size() > 1 && p.back() == '/') p.pop_back();
            return p;
        };
        return trimmed(path) == trimmed(home) ? std::string() : path;
    }
    return {};
}

std::string TimeText(std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H-%M-%S", &local);
    return buffer;
}

}  // namespace

std::string UserDocumentsFolder() {
    std::string folder = Environment("SOLVANE_DOCUMENTS_DIR");
    if (folder.empty()) {
        const std::string home = HomeFolder();
        folder = XdgDocumentsFolder(home);
        if (folder.empty()) folder = home + "/Documents";
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        throw AppError("无法创建文件夹“" + folder + "”：" +
                       (ec ? SystemErrorText(ec) : std::string("不是文件夹")));
    }
    return folder;
}

std::string CreateFreshFile(const std::string& folder, const std::string& stem,
                            const std::string& extension, std::time_t when) {
    const std::string base = stem + " " + TimeText(when);
    for (int n = 1; n <= 1000; ++n) {
        const std::string name = base + (n == 1 ? "" : " (" + std::to_string(n) + ")") + extension;
        const std::string path = (fs::path(folder) / name).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) {
            throw AppError("无法创建文件“" + path + "”：" + SystemErrorText(errno));
        }
    }
    throw AppError("无法在“" + folder + "”中为“" + base + extension + "”找到未使用的文件名");
}
