#include "app/ProgramModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "app/AppError.h"
#include "app/ExecutablePath.h"

#ifndef SOLVANE_MODULE_FOLDER
#define SOLVANE_MODULE_FOLDER "../lib/solvane/"
#endif

std::string ModuleFileBeside(const std::string& executableFolder, const std::string& name) {
    return executableFolder + name + ".so";
}

std::string ModuleFileInstalled(const std::string& executableFolder, const std::string& name) {
    return executableFolder + SOLVANE_MODULE_FOLDER + name + ".so";
}

const ProgramModule& ProgramModule::Load(const std::string& name) {
    static std::mutex guard;
    static std::map<std::string, std::unique_ptr<ProgramModule>> loaded;
    const std::lock_guard lock(guard);
    if (const auto it = loaded.find(name); it != loaded.end()) return *it->second;

    const std::string folder = ExecutableFolder();
    std::string path = ModuleFileBeside(folder, name);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) path = ModuleFileInstalled(folder, name);
    // Its symbols stay its own: the executable keeps its copies of what both contain.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        throw AppError("无法加载程序模块“" + name + "”（" + path + "）：" +
                       (why ? why : "未知原因"));
    }
    auto module = std::unique_ptr<ProgramModule>(new ProgramModule(name, path, handle));
    return *loaded.emplace(name, std::move(module)).first->second;
}

void* ProgramModule::Address(const char* symbol) const {
    dlerror();
    void* address = dlsym(m_handle, symbol);
    if (!address)
        throw AppError("程序模块“" + m_name + "”（" + m_path + "）缺少函数 " + symbol + "。");
    return address;
}
