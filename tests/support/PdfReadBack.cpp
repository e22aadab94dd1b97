#include "support/PdfReadBack.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <stdexcept>


namespace {

std::string Tool(const std::string& tool, const std::vector<std::string>& args) {
    const ProgramRun run = RunProgram(tool, args);
    if (run.exitCode != 0) throw std::runtime_error(tool + " failed: " + run.err);
    return run.out;
}

}  // namespace

PdfReadBack::PdfReadBack(const std::string& path)
    : text(Tool("pdftotext", {"-enc", "UTF-8", path, "-"})), fonts(Tool("pdffonts", {path})) {
    std::istringstream info(Tool("pdfinfo", {path}));
    std::string line;
    while (std::getline(info, line))
        if (line.rfind("Pages:", 0) == 0) pages = std::stoi(line.substr(6));
}

namespace {

std::string WithoutSpaces(std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\f'; });
    return text;
}

}  // namespace

bool PdfReadBack::Has(const std::string& part) const {
    return WithoutSpaces(text).find(WithoutSpaces(part)) != std::string::npos;
}

bool PdfReadBack::AllFontsEmbedded() const {
    // name type encoding emb sub uni object ID: the header, a rule, then one line a font. The
    // "emb" column is the fifth from the end (emb sub uni num gen), as the type may hold a space.
    std::istringstream table(fonts);
    std::string line;
    int fontsSeen = 0;
    for (int n = 0; std::getline(table, line); ++n) {
        if (n < 2) continue;
        std::istringstream words(line);
        std::vector<std::string> columns{std::istream_iterator<std::string>(words), {}};
        if (columns.size() < 6 || columns[columns.size() - 5] != "yes") return false;
        ++fontsSeen;
    }
    return fontsSeen > 0;
}

std::vector<std::string> FilesEndingWith(const std::string& folder, const std::string& extension) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= extension.size() &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}
