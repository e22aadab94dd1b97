// solvane-mktemplate DESCRIPTION OUTPUT
// Run by the build: turns a workbook description (data/templates/*.txt) into an OOXML
// spreadsheet template (.xltx) with one worksheet. The description, one item a line:
//   # comment
//   sheet NAME
//   column A WIDTH            column A:C WIDTH
//   row N HEIGHT
//   style NAME KEY[=VALUE]... bold, size=N, color=RRGGBB, fill=RRGGBB, border=thin|bottom,
//                             format=CODE, align=left|center|right, wrap
//   REF STYLE [VALUE]         STYLE a style name or -; VALUE "text", a number or =FORMULA
//   merge A1:G1
//   page portrait|landscape   printed on A4, scaled to the page's width
#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ZipPackage.h"

namespace {

const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* kPackageRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const std::string kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// Fixed entry times keep the generated file the same from build to build.
constexpr std::time_t kEntryTime = 1767225600;  // 2026-01-01

struct Style {
    bool bold = false;
    std::string size = "11";
    std::string color;
    std::string fill;
    std::string border;
    std::string format;
    std::string align;
    bool wrap = false;
    int xf = 0;  // index in cellXfs
};

struct Cell {
    int row = 0;
    int column = 0;
    int xf = 0;
    enum class Kind { None, Text, Number, Formula } kind = Kind::None;
    std::string value;
};

struct Description {
    std::string sheet = "Sheet1";
    std::vector<std::pair<std::pair<int, int>, std::string>> columns;  // (min, max) -> width
    std::map<int, std::string> rowHeights;
    std::map<std::string, Style> styles;
    std::vector<Cell> cells;
    std::vector<std::string> merges;
    std::string orientation = "portrait";
};

[[noreturn]] void Fail(int line, const std::string& what) {
    throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

int ColumnNumber(const std::string& letters) {
    int column = 0;
    for (char c : letters) {
        if (c < 'A' || c > 'Z') return 0;
        column = column * 26 + (c - 'A' + 1);
    }
    return column;
}

std::string ColumnName(int column) {
    std::string name;
    for (; column > 0; column = (column - 1) / 26)
        name.insert(name.begin(), 'A' + (column - 1) % 26);
    return name;
}

bool ParseReference(const std::string& ref, int& row, int& column) {
    const auto split = ref.find_first_of("0123456789");
    if (split == 0 || split == std::string::npos) return false;
    column = ColumnNumber(ref.substr(0, split));
    const auto [end, ec] = std::from_chars(ref.data() + split, ref.data() + ref.size(), row);
    return column > 0 && ec == std::errc() && end == ref.data() + ref.size() && row > 0;
}

bool IsNumber(const std::string& text) {
    double value;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Splits off the first word of text; text keeps the rest, trimmed.
std::string NextWord(std::string& text) {
    text = Trim(text);
    const auto space = text.find_first_of(" \t");
    std::string word = text.substr(0, space);
    text = space == std::string::npos ? "" : Trim(text.substr(space));
    return word;
}

Description Parse(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    Description d;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string rest = Trim(line);
        if (rest.empty() || rest.front() == '#') continue;
        const std::string word = NextWord(rest);
        if (word == "sheet") {
            if (rest.empty()) Fail(number, "sheet needs a name");
            d.sheet = rest;
        } else if (word == "column") {
            const std::string span = NextWord(rest);
            const auto colon = span.find(':');
            const int first = ColumnNumber(span.substr(0, colon));
            const int last =
                colon == std::string::npos ? first : ColumnNumber(span.substr(colon + 1));
            if (first == 0 || last < first || !IsNumber(rest)) Fail(number, "column SPAN WIDTH");
            d.columns.push_back({{first, last}, rest});
        } else if (word == "row") {
            const std::string row = NextWord(rest);
            if (!IsNumber(row) || !IsNumber(rest)) Fail(number, "row N HEIGHT");
            d.rowHeights[std::stoi(row)] = rest;
        } else if (word == "style") {
            Style style;
            const std::string name = NextWord(rest);
            while (!rest.empty()) {
                const std::string item = NextWord(rest);
                const auto eq = item.find('=');
                const std::string key = item.substr(0, eq);
                const std::string value = eq == std::string::npos ? "" : item.substr(eq + 1);
                if (key == "bold")
                    style.bold = true;
                else if (key == "wrap")
                    style.wrap = true;
                else if (key == "size" && IsNumber(value))
                    style.size = value;
                else if (key == "color" && value.size() == 6)
                    style.color = value;
                else if (key == "fill" && value.size() == 6)
                    style.fill = value;
                else if (key == "border" && (value == "thin" || value == "bottom"))
                    style.border = value;
                else if (key == "format" && !value.empty())
                    style.format = value;
                else if (key == "align" && !value.empty())
                    style.align = value;
                else
                    Fail(number, "unknown style item " + item);
            }
            style.xf = static_cast<int>(d.styles.size()) + 1;
            d.styles[name] = style;
        } else if (word == "page") {
            if (rest != "portrait" && rest != "landscape") Fail(number, "page portrait|landscape");
            d.orientation = rest;
        } else if (word == "merge") {
            d.merges.push_back(rest);
        } else {
            Cell cell;
            if (!ParseReference(word, cell.row, cell.column)) Fail(number, "no cell " + word);
            const std::string style = NextWord(rest);
            if (style != "-") {
                const auto found = d.styles.find(style);
                if (found == d.styles.end()) Fail(number, "unknown style " + style);
                cell.xf = found->second.xf;
            }
            if (rest.empty()) {
            } else if (rest.front() == '"') {
                if (rest.size() < 2 || rest.back() != '"') Fail(number, "unclosed text");
                cell.kind = Cell::Kind::Text;
                cell.value = rest.substr(1, rest.size() - 2);
            } else if (rest.front() == '=') {
                cell.kind = Cell::Kind::Formula;
                cell.value = rest.substr(1);
            } else if (IsNumber(rest)) {
                cell.kind = Cell::Kind::Number;
                cell.value = rest;
            } else {
                Fail(number, "a value is \"text\", a number or =formula: " + rest);
            }
            d.cells.push_back(cell);
        }
    }
    std::sort(d.cells.begin(), d.cells.end(), [](const Cell& a, const Cell& b) {
        return std::pair(a.row, a.column) < std::pair(b.row, b.column);
    });
    for (std::size_t i = 1; i < d.cells.size(); ++i) {
        if (d.cells[i].row == d.cells[i - 1].row && d.cells[i].column == d.cells[i - 1].column) {
            throw std::runtime_error("cell " + ColumnName(d.cells[i].column) +
                                     std::to_string(d.cells[i].row) + " is given twice");
        }
    }
    return d;
}

std::string Xml(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

pugi::xml_node Root(pugi::xml_document& doc, const char* name, const char* ns) {
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
    auto root = doc.append_child(name);
    root.append_attribute("xmlns") = ns;
    return root;
}

void AddRelationship(pugi::xml_node rels, const std::string& id, const std::string& type,
                     const std::string& target) {
    auto rel = rels.append_child("Relationship");
    rel.append_attribute("Id") = id.c_str();
    rel.append_attribute("Type") = (kRelType + type).c_str();
    rel.append_attribute("Target") = target.c_str();
}

std::string ContentTypes() {
    pugi::xml_document doc;
    auto types = Root(doc, "Types", "http://schemas.openxmlformats.org/package/2006/content-types");
    auto def = [&](const char* ext, const char* type) {
        auto d = types.append_child("Default");
        d.append_attribute("Extension") = ext;
        d.append_attribute("ContentType") = type;
    };
    auto part = [&](const char* name, const std::string& type) {
        auto o = types.append_child("Override");
        o.append_attribute("PartName") = name;
        o.append_attribute("ContentType") = type.c_str();
    };
    const std::string sml = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    def("rels", "application/vnd.openxmlformats-package.relationships+xml");
    def("xml", "application/xml");
    part("/xl/workbook.xml", sml + "template.main+xml");
    part("/xl/worksheets/sheet1.xml", sml + "worksheet+xml");
    part("/xl/styles.xml", sml + "styles+xml");
    part("/xl/sharedStrings.xml", sml + "sharedStrings+xml");
    return Xml(doc);
}

std::string PackageRelationships() {
    pugi::xml_document doc;
    auto rels = Root(doc, "Relationships", kPackageRelNs);
    AddRelationship(rels, "rId1", "officeDocument", "xl/workbook.xml");
    return Xml(doc);
}

std::string Workbook(const Description& d) {
    pugi::xml_document doc;
    auto workbook = Root(doc, "workbook", kMainNs);
    workbook.append_attribute("xmlns:r") = kRelNs;
    workbook.append_child("bookViews").append_child("workbookView").append_attribute("activeTab") =
        0;
    auto sheet = workbook.append_child("sheets").append_child("sheet");
    sheet.append_attribute("name") = d.sheet.c_str();
    sheet.append_attribute("sheetId") = 1;
    sheet.append_attribute("r:id") = "rId1";
    auto calc = workbook.append_child("calcPr");
    calc.append_attribute("calcId") = 191029;
    calc.append_attribute("fullCalcOnLoad") = 1;
    return Xml(doc);
}

std::string WorkbookRelationships() {
    pugi::xml_document doc;
    auto rels = Root(doc, "Relationships", kPackageRelNs);
    AddRelationship(rels, "rId1", "worksheet", "worksheets/sheet1.xml");
    AddRelationship(rels, "rId2", "styles", "styles.xml");
    AddRelationship(rels, "rId3", "sharedStrings", "sharedStrings.xml");
    return Xml(doc);
}

// The index of key in pool, added at the end when new; `added` tells which.
int Pooled(std::vector<std::string>& pool, const std::string& key, bool* added = nullptr) {
    const auto found = std::find(pool.begin(), pool.end(), key);
    if (added) *added = found == pool.end();
    if (found != pool.end()) return static_cast<int>(found - pool.begin());
    pool.push_back(key);
    return static_cast<int>(pool.size()) - 1;
}

std::string Styles(const Description& d) {
    pugi::xml_document doc;
    auto styleSheet = Root(doc, "styleSheet", kMainNs);
    auto numFmts = styleSheet.append_child("numFmts");
    auto fonts = styleSheet.append_child("fonts");
    auto fills = styleSheet.append_child("fills");
    auto borders = styleSheet.append_child("borders");

    std::vector<std::string> fontKeys, fillKeys, borderKeys, formatKeys;
    auto addFont = [&](const Style& s) {
        const std::string key = (s.bold ? "b" : "") + s.size + "/" + s.color;
        bool added;
        const int index = Pooled(fontKeys, key, &added);
        if (added) {
            auto font = fonts.append_child("font");
            if (s.bold) font.append_child("b");
            font.append_child("sz").append_attribute("val") = s.size.c_str();
            if (!s.color.empty()) {
                font.append_child("color").append_attribute("rgb") = ("FF" + s.color).c_str();
            }
            font.append_child("name").append_attribute("val") = "宋体";
            font.append_child("family").append_attribute("val") = 2;
            font.append_child("charset").append_attribute("val") = 134;
        }
        return index;
    };
    auto addFill = [&](const std::string& rgb, const char* pattern) {
        bool added;
        const int index = Pooled(fillKeys, std::string(pattern) + rgb, &added);
        if (added) {
            auto fill = fills.append_child("fill").append_child("patternFill");
            fill.append_attribute("patternType") = pattern;
            if (!rgb.empty()) {
                fill.append_child("fgColor").append_attribute("rgb") = ("FF" + rgb).c_str();
                fill.append_child("bgColor").append_attribute("indexed") = 64;
            }
        }
        return index;
    };
    auto addBorder = [&](const std::string& kind) {
        bool added;
        const int index = Pooled(borderKeys, kind, &added);
        if (added) {
            auto border = borders.append_child("border");
            for (const char* side : {"left", "right", "top", "bottom", "diagonal"}) {
                auto edge = border.append_child(side);
                const bool drawn = (kind == "thin" && std::string(side) != "diagonal") ||
                                   (kind == "bottom" && std::string(side) == "bottom");
                if (drawn) {
                    edge.append_attribute("style") = "thin";
                    edge.append_child("color").append_attribute("indexed") = 64;
                }
            }
        }
        return index;
    };

    addFont(Style{});
    addFill("", "none");
    addFill("", "gray125");
    addBorder("");

    std::vector<const Style*> ordered(d.styles.size());
    for (const auto& [name, style] : d.styles) ordered[style.xf - 1] = &style;
    auto addXf = [&](pugi::xml_node cellXfs, const Style& s) {
        auto xf = cellXfs.append_child("xf");
        int numFmt = 0;
        if (!s.format.empty()) {
            bool added;
            numFmt = 164 + Pooled(formatKeys, s.format, &added);
            if (added) {
                auto f = numFmts.append_child("numFmt");
                f.append_attribute("numFmtId") = numFmt;
                f.append_attribute("formatCode") = s.format.c_str();
            }
        }
        const int font = addFont(s);
        const int fill = s.fill.empty() ? 0 : addFill(s.fill, "solid");
        const int border = addBorder(s.border);
        xf.append_attribute("numFmtId") = numFmt;
        xf.append_attribute("fontId") = font;
        xf.append_attribute("fillId") = fill;
        xf.append_attribute("borderId") = border;
        xf.append_attribute("xfId") = 0;
        if (numFmt) xf.append_attribute("applyNumberFormat") = 1;
        if (font) xf.append_attribute("applyFont") = 1;
        if (fill) xf.append_attribute("applyFill") = 1;
        if (border) xf.append_attribute("applyBorder") = 1;
        if (!s.align.empty() || s.wrap) {
            xf.append_attribute("applyAlignment") = 1;
            auto alignment = xf.append_child("alignment");
            if (!s.align.empty()) alignment.append_attribute("horizontal") = s.align.c_str();
            alignment.append_attribute("vertical") = "center";
            if (s.wrap) alignment.append_attribute("wrapText") = 1;
        }
    };

    auto cellStyleXfs = styleSheet.append_child("cellStyleXfs");
    cellStyleXfs.append_attribute("count") = 1;
    auto normal = cellStyleXfs.append_child("xf");
    for (const char* a : {"numFmtId", "fontId", "fillId", "borderId"})
        normal.append_attribute(a) = 0;

    auto cellXfs = styleSheet.append_child("cellXfs");
    cellXfs.append_attribute("count") = static_cast<int>(ordered.size()) + 1;
    addXf(cellXfs, Style{});
    for (const Style* s : ordered) addXf(cellXfs, *s);

    auto cellStyles = styleSheet.append_child("cellStyles");
    cellStyles.append_attribute("count") = 1;
    auto normalStyle = cellStyles.append_child("cellStyle");
    normalStyle.append_attribute("name") = "常规";
    normalStyle.append_attribute("xfId") = 0;
    normalStyle.append_attribute("builtinId") = 0;

    if (formatKeys.empty()) {
        styleSheet.remove_child(numFmts);
    } else {
        numFmts.prepend_attribute("count") = static_cast<int>(formatKeys.size());
    }
    fonts.prepend_attribute("count") = static_cast<int>(fontKeys.size());
    fills.prepend_attribute("count") = static_cast<int>(fillKeys.size());
    borders.prepend_attribute("count") = static_cast<int>(borderKeys.size());
    return Xml(doc);
}

std::string Worksheet(const Description& d, std::vector<std::string>& strings) {
    pugi::xml_document doc;
    auto worksheet = Root(doc, "worksheet", kMainNs);
    worksheet.append_attribute("xmlns:r") = kRelNs;
    worksheet.append_child("sheetPr").append_child("pageSetUpPr").append_attribute("fitToPage") = 1;
    if (!d.cells.empty()) {
        int r1 = d.cells.front().row, r2 = d.cells.back().row, c1 = 16384, c2 = 1;
        for (const Cell& c : d.cells) c1 = std::min(c1, c.column), c2 = std::max(c2, c.column);
        const std::string ref =
            ColumnName(c1) + std::to_string(r1) + ":" + ColumnName(c2) + std::to_string(r2);
        worksheet.append_child("dimension").append_attribute("ref") = ref.c_str();
    }
    auto view = worksheet.append_child("sheetViews").append_child("sheetView");
    view.append_attribute("tabSelected") = 1;
    view.append_attribute("workbookViewId") = 0;
    worksheet.append_child("sheetFormatPr").append_attribute("defaultRowHeight") = "14.25";
    if (!d.columns.empty()) {
        auto cols = worksheet.append_child("cols");
        auto sorted = d.columns;
        std::sort(sorted.begin(), sorted.end());
        for (const auto& [span, width] : sorted) {
            auto col = cols.append_child("col");
            col.append_attribute("min") = span.first;
            col.append_attribute("max") = span.second;
            col.append_attribute("width") = width.c_str();
            col.append_attribute("customWidth") = 1;
        }
    }
    auto sheetData = worksheet.append_child("sheetData");
    std::vector<int> rows;
    for (const Cell& c : d.cells) rows.push_back(c.row);
    for (const auto& [row, height] : d.rowHeights) rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int r : rows) {
        auto row = sheetData.append_child("row");
        row.append_attribute("r") = r;
        if (const auto h = d.rowHeights.find(r); h != d.rowHeights.end()) {
            row.append_attribute("ht") = h->second.c_str();
            row.append_attribute("customHeight") = 1;
        }
        for (const Cell& cell : d.cells) {
            if (cell.row != r) continue;
            auto c = row.append_child("c");
            c.append_attribute("r") = (ColumnName(cell.column) + std::to_string(r)).c_str();
            if (cell.xf) c.append_attribute("s") = cell.xf;
            switch (cell.kind) {
                case Cell::Kind::None:
                    break;
                case Cell::Kind::Text:
                    c.append_attribute("t") = "s";
                    c.append_child("v").text() = Pooled(strings, cell.value);
                    break;
                case Cell::Kind::Number:
                    c.append_child("v").text() = cell.value.c_str();
                    break;
                case Cell::Kind::Formula:
                    c.append_child("f").text() = cell.value.c_str();
                    break;
            }
        }
    }
    if (!d.merges.empty()) {
        auto merges = worksheet.append_child("mergeCells");
        merges.append_attribute("count") = static_cast<int>(d.merges.size());
        for (const auto& ref : d.merges) {
            merges.append_child("mergeCell").append_attribute("ref") = ref.c_str();
        }
    }
    auto margins = worksheet.append_child("pageMargins");
    for (const auto& [side, inches] :
         std::vector<std::pair<const char*, const char*>>{{"left", "0.7"},
                                                          {"right", "0.7"},
                                                          {"top", "0.75"},
                                                          {"bottom", "0.75"},
                                                          {"header", "0.3"},
                                                          {"footer", "0.3"}}) {
        margins.append_attribute(side) = inches;
    }
    auto page = worksheet.append_child("pageSetup");
    page.append_attribute("paperSize") = 9;  // A4
    page.append_attribute("fitToHeight") = 0;
    page.append_attribute("orientation") = d.orientation.c_str();
    return Xml(doc);
}

std::string SharedStrings(const std::vector<std::string>& strings, int uses) {
    pugi::xml_document doc;
    auto sst = Root(doc, "sst", kMainNs);
    sst.append_attribute("count") = uses;
    sst.append_attribute("uniqueCount") = static_cast<int>(strings.size());
    for (const auto& s : strings) {
        sst.append_child("si").append_child("t").text() = s.c_str();
    }
    return Xml(doc);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: solvane-mktemplate DESCRIPTION OUTPUT\n";
        return 2;
    }
    try {
        const Description d = Parse(argv[1]);
        std::vector<std::string> strings;
        const std::string sheet = Worksheet(d, strings);
        const int uses =
            static_cast<int>(std::count_if(d.cells.begin(), d.cells.end(), [](const Cell& c) {
                return c.kind == Cell::Kind::Text;
            }));
        const std::vector<ZipEntry> entries{
            {"[Content_Types].xml", ContentTypes(), kEntryTime},
            {"_rels/.rels", PackageRelationships(), kEntryTime},
            {"xl/workbook.xml", Workbook(d), kEntryTime},
            {"xl/_rels/workbook.xml.rels", WorkbookRelationships(), kEntryTime},
            {"xl/styles.xml", Styles(d), kEntryTime},
            {"xl/sharedStrings.xml", SharedStrings(strings, uses), kEntryTime},
            {"xl/worksheets/sheet1.xml", sheet, kEntryTime},
        };
        ReplaceFileAtomically(argv[2], PackZip(entries));
    } catch (const std::exception& e) {
        std::cerr << "solvane-mktemplate: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
