#pragma once

#include "platform/DocumentViewer.h"

// Shows documents with the desktop's program for their type (QDesktopServices).
class QtDocumentViewer : public DocumentViewer {
public:
    bool ShowDocument(const std::string& path) override;
};
