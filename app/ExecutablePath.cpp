#include "app/ExecutablePath.h"

#include <filesystem>

#include "app/AppError.h"
#include "app/SystemErrorText.h"

std::string ExecutablePath() {
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) throw AppError("找不到程序自身的文件：" + SystemErrorText(ec));
    return path.string();
}

std::string ExecutableFolder() {
    std::string folder = std::filesystem::path(ExecutablePath()).parent_path().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}
