#include "support/PdfReadBack.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "support/TempFolder.h"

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

bool PdfPage::Colour::Near(const Colour& other, int tolerance) const {
    return std::abs(red - other.red) <= tolerance && std::abs(green - other.green) <= tolerance &&
           std::abs(blue - other.blue) <= tolerance;
}

namespace {

// The value of attribute name="…" in a tag.
double Attribute(const std::string& tag, const std::string& name) {
    const auto start = tag.find(name + "=\"");
    if (start == std::string::npos) throw std::runtime_error("no " + name + " in " + tag);
    return std::stod(tag.substr(start + name.size() + 2));
}

// The next token of a binary portable pixmap's header.
std::string PpmToken(const std::string& bytes, std::size_t& at) {
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    const std::size_t start = at;
    while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    return bytes.substr(start, at - start);
}

}  // namespace

PdfPage::PdfPage(const std::string& path, int page) {
    const TempFolder dir;
    const std::string number = std::to_string(page);
    const std::string words = dir.File("words.html");
    Tool("pdftotext", {"-bbox", "-enc", "UTF-8", "-f", number, "-l", number, path, words});
    const std::string html = ReadFile(words);
    for (std::size_t at = 0; (at = html.find("<word ", at)) != std::string::npos;) {
        const std::size_t close = html.find('>', at);
        const std::size_t end = html.find("</word>", close);
        const std::string tag = html.substr(at, close - at);
        m_words.push_back({html.substr(close + 1, end - close - 1), Attribute(tag, "xMin"),
                           Attribute(tag, "yMin"), Attribute(tag, "xMax"), Attribute(tag, "yMax")});
        at = end;
    }
    Tool("pdftoppm",
         {"-r", "72", "-f", number, "-l", number, "-singlefile", path, dir.File("page")});
    const std::string ppm = ReadFile(dir.File("page.ppm"));
    std::size_t at = 0;
    if (PpmToken(ppm, at) != "P6") throw std::runtime_error("pdftoppm wrote no P6 picture");
    m_width = std::stoi(PpmToken(ppm, at));
    m_height = std::stoi(PpmToken(ppm, at));
    PpmToken(ppm, at);  // the largest value, 255
    m_pixels = ppm.substr(at + 1);
    if (m_pixels.size() < static_cast<std::size_t>(m_width) * m_height * 3)
        throw std::runtime_error("pdftoppm wrote a short picture");
}

std::vector<PdfPage::Word> PdfPage::Find(const std::string& text) const {
    std::vector<Word> found;
    for (const Word& word : m_words)
        if (word.text == text) found.push_back(word);
    return found;
}

PdfPage::Colour PdfPage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {255, 255, 255};
    const std::size_t at = (static_cast<std::size_t>(y) * m_width + x) * 3;
    const auto value = [this, at](std::size_t i) {
        return static_cast<int>(static_cast<unsigned char>(m_pixels[at + i]));
    };
    return {value(0), value(1), value(2)};
}

int PdfPage::CountIn(const Word& word, const Colour& colour) const {
    int count = 0;
    for (int y = static_cast<int>(word.yMin); y <= static_cast<int>(word.yMax); ++y)
        for (int x = static_cast<int>(word.xMin); x <= static_cast<int>(word.xMax); ++x)
            if (At(x, y).Near(colour)) ++count;
    return count;
}
