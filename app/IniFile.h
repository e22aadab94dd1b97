#pragma once

#include <map>
#include <string>

// A settings file in the Windows profile (INI) format, read once and never written.
//
// The profile rules: "[section]" lines open sections and "key=value" lines hold values.
// Section and key names match without regard to letter case (ASCII letters only) and without
// their surrounding blanks. A value is the text after the first '=' without surrounding spaces
// and tabs; a value enclosed in one pair of matching quotes (single or double) loses them; at
// most 2047 bytes of a value are used, cut before a UTF-8 sequence that would not fit whole.
// The first of duplicate sections or keys wins (keys of a later duplicate section are not
// seen). A missing or unreadable file, section or key yields the caller's default.
// The file is UTF-8 with or without a BOM, with CRLF, LF or lone CR line ends; any other line,
// whatever bytes it holds, is ignored.
class IniFile {
public:
    static constexpr size_t kMaxValueBytes = 2047;

    static IniFile Load(const std::string& path);
    static IniFile Parse(const std::string& bytes);

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;

private:
    // Folded section name -> folded key name -> value.
    std::map<std::string, std::map<std::string, std::string>> m_sections;
};
