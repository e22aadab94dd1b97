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

// One page of a PDF as a viewer shows it at 72 dots per inch (a dot is a PDF point): its words
// with their boxes, and the colour of any dot.
class PdfPage {
public:
    struct Word {
        std::string text;
        double xMin, yMin, xMax, yMax;
        double CentreX() const { return (xMin + xMax) / 2; }
    };
    struct Colour {
        int red, green, blue;
        bool Near(const Colour& other, int tolerance = 8) const;
    };

    PdfPage(const std::string& path, int page);

    const std::vector<Word>& Words() const { return m_words; }
    // The words of that text, top to bottom and left to right.
    std::vector<Word> Find(const std::string& text) const;
    Colour At(int x, int y) const;
    // How many dots within a word's box have (nearly) that colour.
    int CountIn(const Word& word, const Colour& colour) const;

private:
    std::vector<Word> m_words;
    int m_width = 0;
    int m_height = 0;
    std::string m_pixels;  // RGB, row by row
};
