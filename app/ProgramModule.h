#pragma once

#include <string>
#include <utility>

// A part of the program kept in a shared library of its own and loaded only when it is first
// needed, so that every start does not pay for the libraries it brings (the sizing report of
// the command line brings Qt). The file "NAME.so" is looked for beside the executable (the
// build folder, a portable copy), then in the installation's module folder. Loaded once and
// kept for the rest of the run.
class ProgramModule {
public:
    // Fails with an AppError naming the module and why it could not be loaded.
    static const ProgramModule& Load(const std::string& name);

    // A function the module exports (extern "C"); fails with an AppError when it has none.
    template <class Function>
    Function Get(const char* symbol) const {
        return reinterpret_cast<Function>(Address(symbol));
    }

    const std::string& Path() const { return m_path; }

private:
    ProgramModule(std::string name, std::string path, void* handle)
        : m_name(std::move(name)), m_path(std::move(path)), m_handle(handle) {}
    void* Address(const char* symbol) const;

    std::string m_name;
    std::string m_path;
    void* m_handle;
};

// Where a module NAME is looked for, in this order.
std::string ModuleFileBeside(const std::string& executableFolder, const std::string& name);
std::string ModuleFileInstalled(const std::string& executableFolder, const std::string& name);
