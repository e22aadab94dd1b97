#include "support/SavedWorkbook.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/ZipPackage.h"

SavedWorkbook::SavedWorkbook(const std::string& path) {
    for (auto& entry : ReadZip(path)) m_parts[entry.name] = std::move(entry.data);
}

const std::string& SavedWorkbook::Part(const std::string& name) const {
    const auto found = m_parts.find(name);
    if (found == m_parts.end()) throw std::runtime_error("no part " + name);
    return found->second;
}

const pugi::xml_document& SavedWorkbook::Xml(const std::string& name) const {
    auto& xml = m_xml[name];
    if (!xml) {
        xml = std::make_unique<pugi::xml_document>();
        const std::string& data = Part(name);
        const auto result =
            xml->load_buffer(data.data(), data.size(), pugi::parse_default | pugi::parse_ws_pcdata);
        if (!result) throw std::runtime_error(name + ": " + result.description());
    }
    return *xml;
}

std::string SavedWorkbook::ContentType(const std::string& partName) const {
    return Xml("[Content_Types].xml")
        .child("Types")
        .find_child_by_attribute("Override", "PartName", partName.c_str())
        .attribute("ContentType")
        .value();
}

pugi::xml_node SavedWorkbook::Cell(const std::string& ref) const {
    for (auto row : Xml(kFirstSheet).child("worksheet").child("sheetData").children("row")) {
        if (auto c = row.find_child_by_attribute("c", "r", ref.c_str())) return c;
    }
    return {};
}

std::string SavedWorkbook::Value(const std::string& ref) const {
    const auto c = Cell(ref);
    const std::string type = c.attribute("t").value();
    if (type == "inlineStr") return c.child("is").child("t").text().get();
    if (type == "s") {
        const int index = c.child("v").text().as_int();
        auto si = Xml("xl/sharedStrings.xml").child("sst").children("si").begin();
        std::advance(si, index);
        return si->child("t").text().get();
    }
    return c.child("v").text().get();
}

std::map<std::string, std::string> SavedWorkbook::Formulas() const {
    std::map<std::string, std::string> formulas;
    for (auto row : Xml(kFirstSheet).child("worksheet").child("sheetData").children("row")) {
        for (auto c : row.children("c")) {
            if (auto f = c.child("f")) formulas[c.attribute("r").value()] = f.text().get();
        }
    }
    return formulas;
}

std::vector<std::string> SavedWorkbooks(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".xlsx") files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TestDocumentsFolder::TestDocumentsFolder() {
    const char* previous = std::getenv("SOLVANE_DOCUMENTS_DIR");
    m_hadPrevious = previous != nullptr;
    if (previous) m_previous = previous;
    ::setenv("SOLVANE_DOCUMENTS_DIR", m_dir.Path().c_str(), 1);
}

TestDocumentsFolder::~TestDocumentsFolder() {
    if (m_hadPrevious) {
        ::setenv("SOLVANE_DOCUMENTS_DIR", m_previous.c_str(), 1);
    } else {
        ::unsetenv("SOLVANE_DOCUMENTS_DIR");
    }
}
