#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One cell the export fills on the first worksheet: row and column as the spreadsheet counts
// them (from 1) and the text to write, produced only when the cell's turn comes (after the
// template is open), so a conversion that fails there fails at that step.
struct TemplateCell {
    std::int32_t row = 0;
    std::int32_t column = 0;
    std::function<std::string()> text;
};

// The run-time paths of the two templates, relative to the executable's folder.
inline constexpr const char* kPriceTemplate = "data/danjiacount.xltx";
inline constexpr const char* kProjectTemplate = "data/export1.xltx";

// Hands values to a workbook template through the spreadsheet program, as both exports do:
// creates "Excel.Application", shows the busy cursor, makes the program visible, opens the
// template read-only (Workbooks.Open with Filename, UpdateLinks omitted, ReadOnly true, ten
// omitted, Local 0), takes WorkSheets(1), activates it, then writes each cell's text to
// Cells(row, column).Value in the given order. The program is left open with the workbook.
// On every path the worksheet and application are released and the cursor restored; an error
// of any step then propagates unchanged.
void ExportToTemplate(const std::string& templatePath, const std::vector<TemplateCell>& cells);
