#pragma once

#include <string>
#include <vector>

#include "support/ProgramRun.h"

// A PDF read back with the poppler tools, as a user's viewer sees it.
struct PdfReadBack {
    std::string text;   // pdftotext: the document's text, in reading order
    std::string fonts;  // pdffonts: the table of fonts
    int pages = 0;      // pdfinfo: the page count

    explicit PdfReadBack(const std::string& path);
    // Whether the text holds part. Spaces and line breaks count for nothing on either side:
    // the text tool puts them where the layout has gaps, not where the writer had them.
    bool Has(const std::string& part) const;
    // Whether every font of the table is embedded (the "emb" column says "yes").
    bool AllFontsEmbedded() const;
};

// The files of a folder whose names end with extension, sorted by name.
std::vector<std::string> FilesEndingWith(const std::string& folder, const std::string& extension);
