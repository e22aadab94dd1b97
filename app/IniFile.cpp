#include "app/IniFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string Fold(std::string_view s) {
    std::string folded(s);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// At most kMaxValueBytes, without splitting a UTF-8 sequence at the cut.
std::string_view Limit(std::string_view value) {
    if (value.size() <= IniFile::kMaxValueBytes) return value;
    size_t cut = IniFile::kMaxValueBytes;
    // Back up over continuation bytes to the start of the sequence the cut falls into.
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    return value.substr(0, cut);
}

}  // namespace

IniFile IniFile::Load(const std::string& path) {
    // Anything but a readable regular file (missing, a folder, no permission) reads as empty.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return IniFile();
    std::ifstream in(path, std::ios::binary);
    if (!in) return IniFile();
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return IniFile();
    return Parse(bytes);
}

IniFile IniFile::Parse(const std::string& bytes) {
    IniFile ini;
    std::string_view rest(bytes);
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);

    std::map<std::string, std::string>* current = nullptr;  // null: no section, or a duplicate
    while (!rest.empty()) {
        const size_t end = rest.find_first_of("\r\n");
        const std::string_view line = Trim(rest.substr(0, end));
        if (end == std::string_view::npos)
            rest = {};
        else
            rest.remove_prefix(rest.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1);

        if (line.starts_with('[')) {
            const size_t close = line.find(']');
            if (close == std::string_view::npos) continue;
            const auto [it, added] =
                ini.m_sections.try_emplace(Fold(Trim(line.substr(1, close - 1))));
            current = added ? &it->second : nullptr;
            continue;
        }
        const size_t equals = line.find('=');
        if (!current || equals == std::string_view::npos) continue;
        const std::string_view key = Trim(line.substr(0, equals));
        if (key.empty()) continue;
        current->try_emplace(Fold(key), Limit(Unquote(Trim(line.substr(equals + 1)))));
    }
    return ini;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    const auto s = m_sections.find(Fold(Trim(section)));
    if (s == m_sections.end()) return defaultValue;
    const auto k = s->second.find(Fold(Trim(key)));
    return k == s->second.end() ? defaultValue : k->second;
}
