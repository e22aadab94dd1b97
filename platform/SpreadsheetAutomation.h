#pragma once

#include <memory>

#include "platform/Automation.h"

// The spreadsheet program's application object ("Excel.Application") with the members the
// exports use, backed by OOXML files instead of a running program:
// - "Visible" (property), "Workbooks" (property) with the method "Open" (Excel's 15 positional
//   parameters, only Filename required), "WorkSheets"(index or name) of the active workbook;
// - worksheet: "Activate", "Cells"(row, column), "Name"; cell: "Value" (write).
// Open reads the template and never writes it: the workbook is saved at once as a new file in
// the user's documents folder ("<template name> <date time>.xlsx") and again after every
// change, so what was written is kept whatever fails later. When the application and all
// objects taken from it are released and the application was made visible, the saved
// workbooks are shown through Viewer(); where that fails the user is told where they are.
std::shared_ptr<AutomationObject> CreateSpreadsheetApplication();
