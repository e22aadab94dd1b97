#pragma once

#include <string>

// Shows a document to the user with the desktop's program for it (a saved workbook in the
// user's spreadsheet program). The core only asks; the windows install the desktop's opener.
class DocumentViewer {
public:
    virtual ~DocumentViewer() = default;
    // Answers whether the desktop took the document.
    virtual bool ShowDocument(const std::string& path) = 0;
};

// The installed viewer. Without one, ShowDocument runs nothing and answers false.
DocumentViewer& Viewer();
// Installs a viewer (not owned); nullptr restores the default. Returns the previous one.
DocumentViewer* SetDocumentViewer(DocumentViewer* viewer);
