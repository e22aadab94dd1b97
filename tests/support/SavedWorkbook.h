#pragma once

#include <pugixml.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/TempFolder.h"

// A spreadsheet package read back with libzip and pugixml for checks: a workbook the
// spreadsheet stand-in saved, or a template.
class SavedWorkbook {
public:
    explicit SavedWorkbook(const std::string& path);

    bool HasPart(const std::string& name) const { return m_parts.count(name) != 0; }
    const std::string& Part(const std::string& name) const;
    const pugi::xml_document& Xml(const std::string& name) const;
    // The content type [Content_Types].xml gives a part ("/xl/workbook.xml").
    std::string ContentType(const std::string& partName) const;

    // The <c> element of a cell of the first worksheet ("B4"); empty when there is none.
    pugi::xml_node Cell(const std::string& ref) const;
    // What the cell holds as text: its number, its string (inline or shared), "" when empty.
    std::string Value(const std::string& ref) const;
    // Every cell of the first worksheet that has a formula: reference -> formula text.
    std::map<std::string, std::string> Formulas() const;

    static constexpr const char* kFirstSheet = "xl/worksheets/sheet1.xml";

private:
    std::map<std::string, std::string> m_parts;
    mutable std::map<std::string, std::unique_ptr<pugi::xml_document>> m_xml;
};

// The workbooks (*.xlsx) in a folder, sorted by name.
std::vector<std::string> SavedWorkbooks(const std::string& folder);

// A temporary documents folder for the spreadsheet stand-in ($SOLVANE_DOCUMENTS_DIR) for the
// object's lifetime.
class TestDocumentsFolder {
public:
    TestDocumentsFolder();
    ~TestDocumentsFolder();
    TestDocumentsFolder(const TestDocumentsFolder&) = delete;
    TestDocumentsFolder& operator=(const TestDocumentsFolder&) = delete;

    const std::string& Path() const { return m_dir.Path(); }
    std::vector<std::string> Workbooks() const { return SavedWorkbooks(Path()); }

private:
    TempFolder m_dir;
    std::string m_previous;
    bool m_hadPrevious;
};
