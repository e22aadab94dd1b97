// The spreadsheet stand-in behind "Excel.Application": what it writes, read back from the
// saved workbook with libzip and pugixml.
#include "platform/SpreadsheetAutomation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <sstream>
#include <tuple>

#include "app/AppError.h"
#include "app/TextConversion.h"
#include "platform/Automation.h"
#include "platform/DocumentViewer.h"
#include "platform/OoxmlWorkbook.h"
#include "platform/TemplateExport.h"
#include "platform/UserDocuments.h"
#include "platform/ZipPackage.h"
#include "support/SavedWorkbook.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;

namespace {

class RecordingViewer : public DocumentViewer {
public:
    RecordingViewer() : m_previous(SetDocumentViewer(this)) {}
    ~RecordingViewer() override { SetDocumentViewer(m_previous); }
    bool ShowDocument(const std::string& path) override {
        shown.push_back(path);
        return answer;
    }

    std::vector<std::string> shown;
    bool answer = true;

private:
    DocumentViewer* m_previous;
};

// Sets an environment variable (or removes it) for the object's lifetime.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_previous = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (m_previous) {
            ::setenv(m_name, m_previous->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }

private:
    const char* m_name;
    std::optional<std::string> m_previous;
};

std::string PriceTemplate() { return std::string(SOLVANE_RUNTIME_DIR) + "/data/danjiacount.xltx"; }

std::vector<TemplateCell> Cells(const std::vector<std::tuple<int, int, std::string>>& cells) {
    std::vector<TemplateCell> result;
    for (const auto& [row, column, text] : cells) {
        result.push_back({row, column, [text] { return text; }});
    }
    return result;
}

class SpreadsheetStandInTest : public ::testing::Test {
protected:
    std::string OnlyWorkbook() const {
        const auto workbooks = docs.Workbooks();
        EXPECT_EQ(workbooks.size(), 1u);
        return workbooks.empty() ? std::string() : workbooks.front();
    }

    TestDocumentsFolder docs;
    RecordingViewer viewer;
    ScriptedMessageBoxes messages;
};

TEST_F(SpreadsheetStandInTest, FillsANewWorkbookAndLeavesTheTemplateAsItWas) {
    const std::string templateBytes = ReadFile(PriceTemplate());
    ExportToTemplate(PriceTemplate(), Cells({{4, 2, "0.091"}, {9, 1, "4.52"}}));

    EXPECT_EQ(ReadFile(PriceTemplate()), templateBytes);
    const std::string path = OnlyWorkbook();
    EXPECT_THAT(
        fs::path(path).filename().string(),
        MatchesRegex("danjiacount [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}-[0-9]{2}-[0-9]{2}\\.xlsx"));

    const SavedWorkbook original(PriceTemplate());
    const SavedWorkbook saved(path);
    EXPECT_EQ(original.ContentType("/xl/workbook.xml"), kTemplateContentType);
    EXPECT_EQ(saved.ContentType("/xl/workbook.xml"), kWorkbookContentType);

    // Typed numbers are number cells.
    for (const char* ref : {"B4", "A9"}) EXPECT_FALSE(saved.Cell(ref).attribute("t")) << ref;
    EXPECT_EQ(saved.Value("B4"), "0.091");
    EXPECT_EQ(saved.Value("A9"), "4.52");

    // Every cell keeps its style; the styles and the labels are untouched.
    for (auto row : original.Xml(SavedWorkbook::kFirstSheet)
                        .child("worksheet")
                        .child("sheetData")
                        .children("row")) {
        for (auto c : row.children("c")) {
            const std::string ref = c.attribute("r").value();
            EXPECT_STREQ(saved.Cell(ref).attribute("s").value(), c.attribute("s").value()) << ref;
        }
    }
    EXPECT_EQ(saved.Part("xl/styles.xml"), original.Part("xl/styles.xml"));
    EXPECT_EQ(saved.Part("xl/sharedStrings.xml"), original.Part("xl/sharedStrings.xml"));
    EXPECT_EQ(saved.Value("A4"), "组件功率(kW)");

    // The formulas are all there and compute afresh on opening.
    const auto formulas = original.Formulas();
    EXPECT_THAT(formulas, ::testing::Contains(::testing::Pair("F21", "SUM(F14:F20)")));
    EXPECT_EQ(saved.Formulas(), formulas);
    for (const auto& [ref, formula] : formulas) EXPECT_FALSE(saved.Cell(ref).child("v")) << ref;
    EXPECT_STREQ(saved.Xml("xl/workbook.xml")
                     .child("workbook")
                     .child("calcPr")
                     .attribute("fullCalcOnLoad")
                     .value(),
                 "1");

    // The parts keep their one XML declaration.
    const std::string& sheet = saved.Part(SavedWorkbook::kFirstSheet);
    EXPECT_EQ(
        sheet.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><worksheet", 0),
        0u);
    EXPECT_EQ(sheet.find("<?xml", 1), std::string::npos);

    // Released while visible: the user sees the workbook.
    EXPECT_THAT(viewer.shown, ElementsAre(path));
    EXPECT_THAT(messages.Shown(), IsEmpty());
}

TEST_F(SpreadsheetStandInTest, EveryExportGetsAWorkbookOfItsOwn) {
    ExportToTemplate(PriceTemplate(), Cells({{4, 2, "0.091"}}));
    ExportToTemplate(PriceTemplate(), Cells({{4, 2, "0.092"}}));
    const auto workbooks = docs.Workbooks();
    ASSERT_EQ(workbooks.size(), 2u);
    EXPECT_EQ(SavedWorkbook(viewer.shown.at(0)).Value("B4"), "0.091");
    EXPECT_EQ(SavedWorkbook(viewer.shown.at(1)).Value("B4"), "0.092");
}

// The clock's local time is UTC while it lives.
class UtcTimeZone {
public:
    UtcTimeZone() { ::tzset(); }
    ~UtcTimeZone() {
        m_tz.reset();
        ::tzset();
    }

private:
    std::optional<ScopedEnvironment> m_tz{std::in_place, "TZ", "UTC"};
};

TEST(FreshFileTest, NeverReusesAName) {
    UtcTimeZone utc;
    TempFolder folder;
    const std::time_t when = 1797244205;  // 2026-12-14 10:30:05 UTC
    WriteFile(folder.File("danjiacount 2026-12-14 10-30-05 (2).xlsx"), "the user's own");

    const std::string first = CreateFreshFile(folder.Path(), "danjiacount", ".xlsx", when);
    const std::string second = CreateFreshFile(folder.Path(), "danjiacount", ".xlsx", when);
    EXPECT_EQ(first, folder.File("danjiacount 2026-12-14 10-30-05.xlsx"));
    EXPECT_EQ(second, folder.File("danjiacount 2026-12-14 10-30-05 (3).xlsx"));
    EXPECT_EQ(ReadFile(folder.File("danjiacount 2026-12-14 10-30-05 (2).xlsx")), "the user's own");
}

// A template that cannot be read fails with an error naming it, and nothing is written.
TEST_F(SpreadsheetStandInTest, AnUnreadableTemplateNamesItsPathAndWritesNothing) {
    TempFolder install;
    WriteFile(install.File("broken.xltx"), "not a zip package");
    for (const std::string& path :
         {install.File("data/danjiacount.xltx"), install.File("broken.xltx")}) {
        try {
            ExportToTemplate(path, Cells({{4, 2, "0.091"}}));
            ADD_FAILURE() << "no error for " << path;
        } catch (const AppError& e) {
            EXPECT_THAT(e.what(), HasSubstr(path));
        }
    }
    EXPECT_TRUE(fs::is_empty(docs.Path()));
    EXPECT_THAT(viewer.shown, IsEmpty());
    EXPECT_THAT(messages.Shown(), IsEmpty());
}

// What was written before a failing step stays in the saved workbook.
TEST_F(SpreadsheetStandInTest, KeepsWhatWasWrittenWhenALaterStepFails) {
    EXPECT_THROW(ExportToTemplate(PriceTemplate(), Cells({{4, 2, "0.091"}, {0, 1, "4.52"}})),
                 AppError);
    const SavedWorkbook saved(OnlyWorkbook());
    EXPECT_EQ(saved.Value("B4"), "0.091");
    EXPECT_THAT(viewer.shown, ElementsAre(OnlyWorkbook()));
}

struct TypedCase {
    const char* name;
    std::string typed;
    const char* type;      // the cell's t attribute: "" for a number or an empty cell
    std::string stored;    // the number or the text of the cell
    std::string rawXml;    // a piece of the sheet's XML the entry must produce, if any
    char separator = '.';  // the desktop's decimal separator
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class TypedEntryTest : public SpreadsheetStandInTest,
                       public ::testing::WithParamInterface<TypedCase> {};

// A text is stored as a user typing it into B4 would have it.
TEST_P(TypedEntryTest, StoresTheTextAsTyped) {
    const TypedCase& c = GetParam();
    SetUserDecimalSeparator(c.separator);
    ExportToTemplate(PriceTemplate(), Cells({{4, 2, c.typed}}));
    SetUserDecimalSeparator('.');
    const SavedWorkbook saved(OnlyWorkbook());
    const SavedWorkbook original(PriceTemplate());
    const auto cell = saved.Cell("B4");
    EXPECT_STREQ(cell.attribute("t").value(), c.type);
    EXPECT_EQ(saved.Value("B4"), c.stored);
    EXPECT_STREQ(cell.attribute("s").value(), original.Cell("B4").attribute("s").value());
    if (!c.rawXml.empty()) {
        EXPECT_THAT(saved.Part(SavedWorkbook::kFirstSheet), HasSubstr(c.rawXml));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, TypedEntryTest,
    ::testing::Values(
        TypedCase{"Decimal", "0.091", "", "0.091", "<c r=\"B4\" s=\"5\"><v>0.091</v></c>"},
        TypedCase{"NegativeInteger", "-12", "", "-12", ""},
        TypedCase{"PlusSign", "+3.5", "", "3.5", ""},
        TypedCase{"Exponent", "1.5E3", "", "1500", ""},
        TypedCase{"LeadingPoint", ".5", "", "0.5", ""},
        TypedCase{"TrailingPoint", "4.", "", "4", ""}, TypedCase{"MinusZero", "-0", "", "0", ""},
        TypedCase{"CommaSeparator", "4,5", "inlineStr", "4,5", ""},
        // A desktop whose separator is ',' reads numbers with it, and '.' as no number.
        TypedCase{"CommaDesktop", "0,091", "", "0.091", "<v>0.091</v>", ','},
        TypedCase{"CommaDesktopExponent", "-1,5E3", "", "-1500", "", ','},
        TypedCase{"PointOnACommaDesktop", "0.091", "inlineStr", "0.091", "", ','},
        TypedCase{"GroupedDigits", "1 000", "inlineStr", "1 000", ""},
        TypedCase{"Hexadecimal", "0x1A", "inlineStr", "0x1A", ""},
        TypedCase{"OutOfRange", "1e999", "inlineStr", "1e999", ""},
        TypedCase{"ExponentOnly", "e5", "inlineStr", "e5", ""},
        // Exported data never turns into a formula.
        TypedCase{"FormulaText", "=B5*2", "inlineStr", "=B5*2", "<is><t>=B5*2</t></is>"},
        TypedCase{"XmlSpecials", "<&>\"'", "inlineStr", "<&>\"'", "<t>&lt;&amp;&gt;\"'</t>"},
        TypedCase{"OuterBlanks", " 两端空格 ", "inlineStr", " 两端空格 ",
                  "<t xml:space=\"preserve\"> 两端空格 </t>"},
        // Characters XML cannot hold, and look-alikes of their escapes, are escaped.
        TypedCase{"ControlCharacter",
                  "a\x01"
                  "b",
                  "inlineStr", "a_x0001_b", ""},
        TypedCase{"EscapeLookAlike", "_x0041_", "inlineStr", "_x005F_x0041_", ""},
        TypedCase{"Empty", "", "", "", "<c r=\"B4\" s=\"5\"/>"}),
    [](const auto& info) { return std::string(info.param.name); });

// Cells and rows that do not exist yet are made in their place; a typed entry replaces a
// formula but not the cell's style.
TEST_F(SpreadsheetStandInTest, MakesCellsInOrderAndTypesOverFormulas) {
    ExportToTemplate(
        PriceTemplate(),
        Cells({{30, 8, "H"}, {30, 2, "B"}, {25, 1, "A"}, {21, 6, "100"}, {4, 7, "G"}}));
    const SavedWorkbook saved(OnlyWorkbook());
    const SavedWorkbook original(PriceTemplate());
    auto worksheet = saved.Xml(SavedWorkbook::kFirstSheet).child("worksheet");

    std::vector<int> rows;
    for (auto row : worksheet.child("sheetData").children("row")) {
        rows.push_back(row.attribute("r").as_int());
        std::vector<std::string> refs;
        for (auto c : row.children("c")) refs.push_back(c.attribute("r").value());
        if (rows.back() == 30) {
            EXPECT_THAT(refs, ElementsAre("B30", "H30"));
        } else if (rows.back() == 4) {
            EXPECT_THAT(refs, ElementsAre("A4", "B4", "C4", "D4", "G4"));
        }
    }
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    EXPECT_TRUE(std::adjacent_find(rows.begin(), rows.end()) == rows.end());
    EXPECT_THAT(rows, ::testing::Contains(25));
    EXPECT_EQ(saved.Value("A25"), "A");
    EXPECT_EQ(saved.Value("H30"), "H");
    EXPECT_STREQ(worksheet.child("dimension").attribute("ref").value(), "A1:H30");

    EXPECT_FALSE(saved.Cell("F21").child("f"));
    EXPECT_EQ(saved.Value("F21"), "100");
    EXPECT_STREQ(saved.Cell("F21").attribute("s").value(),
                 original.Cell("F21").attribute("s").value());
}

// A template written by a program that caches results and keeps a calculation chain.
std::string TemplateWithCachedResults(const TempFolder& folder) {
    auto entries = ReadZip(PriceTemplate());
    auto edit = [&](const std::string& name, auto change) {
        for (auto& entry : entries) {
            if (entry.name != name) continue;
            pugi::xml_document doc;
            doc.load_buffer(entry.data.data(), entry.data.size(),
                            pugi::parse_default | pugi::parse_declaration);
            change(doc);
            std::ostringstream out;
            doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
            entry.data = out.str();
        }
    };
    edit("xl/worksheets/sheet1.xml", [](pugi::xml_document& doc) {
        for (auto row : doc.child("worksheet").child("sheetData").children("row")) {
            for (auto c : row.children("c")) {
                if (!c.child("f")) continue;
                c.append_attribute("t") = "str";
                c.append_child("v").text() = "999";
            }
        }
    });
    edit("xl/workbook.xml", [](pugi::xml_document& doc) {
        doc.child("workbook").remove_child("calcPr");
        doc.child("workbook").append_child("extLst");
    });
    edit("xl/_rels/workbook.xml.rels", [](pugi::xml_document& doc) {
        auto rel = doc.child("Relationships").append_child("Relationship");
        rel.append_attribute("Id") = "rId9";
        rel.append_attribute("Type") =
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain";
        rel.append_attribute("Target") = "calcChain.xml";
    });
    edit("[Content_Types].xml", [](pugi::xml_document& doc) {
        auto part = doc.child("Types").append_child("Override");
        part.append_attribute("PartName") = "/xl/calcChain.xml";
        part.append_attribute("ContentType") =
            "application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml";
    });
    entries.push_back(
        {"xl/calcChain.xml",
         "<?xml version=\"1.0\"?><calcChain xmlns=\"http://schemas.openxmlformats.org/"
         "spreadsheetml/2006/main\"><c r=\"F21\" i=\"1\"/></calcChain>",
         0});
    const std::string path = folder.File("cached.xltx");
    WriteFile(path, PackZip(entries));
    return path;
}

TEST_F(SpreadsheetStandInTest, DropsCachedResultsAndTheCalculationChain) {
    TempFolder folder;
    const std::string cached = TemplateWithCachedResults(folder);
    ASSERT_TRUE(SavedWorkbook(cached).Cell("F21").child("v"));
    ExportToTemplate(cached, Cells({{4, 2, "0.091"}}));

    const SavedWorkbook saved(OnlyWorkbook());
    for (const auto& [ref, formula] : saved.Formulas()) {
        EXPECT_FALSE(saved.Cell(ref).child("v")) << ref;
        EXPECT_FALSE(saved.Cell(ref).attribute("t")) << ref;
    }
    EXPECT_FALSE(saved.HasPart("xl/calcChain.xml"));
    EXPECT_THAT(saved.Part("xl/_rels/workbook.xml.rels"), Not(HasSubstr("calcChain")));
    EXPECT_THAT(saved.Part("[Content_Types].xml"), Not(HasSubstr("calcChain")));
    // calcPr goes where the schema has it: before extLst.
    auto calcPr = saved.Xml("xl/workbook.xml").child("workbook").child("calcPr");
    EXPECT_STREQ(calcPr.attribute("fullCalcOnLoad").value(), "1");
    EXPECT_STREQ(calcPr.next_sibling().name(), "extLst");
}

// The members answer errors where the spreadsheet program does.
TEST_F(SpreadsheetStandInTest, RefusesWhatTheProgramRefuses) {
    try {
        CreateAutomationObject("Word.Application");
        ADD_FAILURE() << "created";
    } catch (const AppError& e) {
        EXPECT_THAT(e.what(), EndsWith("Word.Application"));
    }

    auto application = CreateAutomationObject("excel.application");
    EXPECT_THROW(application->Get("WorkSheets", {std::int32_t{1}}), AppError);  // nothing open
    EXPECT_THROW(application->Call("Quit"), AppError);
    auto workbooks = application->Get("Workbooks").object;
    EXPECT_THROW(workbooks->Call("Open"), AppError);
    EXPECT_THROW(workbooks->Call("Open", {AutoValue::Omitted()}), AppError);
    workbooks->Call("Open", {PriceTemplate()});

    EXPECT_THROW(application->Get("WorkSheets", {std::int32_t{2}}), AppError);
    EXPECT_THROW(application->Get("WorkSheets", {std::int32_t{0}}), AppError);
    auto byName = application->Get("Worksheets", {"价格核算"}).object;
    EXPECT_EQ(byName->Get("Name").text, "价格核算");
    auto sheet = application->Get("WorkSheets", {std::int32_t{1}}).object;
    EXPECT_THROW(sheet->Get("Cells", {std::int32_t{0}, std::int32_t{1}}), AppError);
    EXPECT_THROW(sheet->Get("Cells", {std::int32_t{1}, std::int32_t{16385}}), AppError);
    EXPECT_THROW(sheet->Get("Cells", {"B", std::int32_t{4}}), AppError);
}

// The user sees the workbook once the program and everything taken from it are released;
// where the desktop cannot show it, a message says where it is.
TEST_F(SpreadsheetStandInTest, ShowsTheWorkbookWhenTheLastReferenceGoes) {
    viewer.answer = false;
    auto application = CreateAutomationObject("Excel.Application");
    application->Set("Visible", true);
    application->Get("Workbooks").object->Call("Open", {PriceTemplate()});
    auto sheet = application->Get("WorkSheets", {std::int32_t{1}}).object;
    application.reset();
    EXPECT_THAT(viewer.shown, IsEmpty());
    sheet.reset();

    const std::string path = OnlyWorkbook();
    EXPECT_THAT(viewer.shown, ElementsAre(path));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].caption, "提示");
    EXPECT_EQ(messages.Shown()[0].icon, MsgIcon::Information);
    EXPECT_THAT(messages.Shown()[0].text, HasSubstr(path));
}

TEST_F(SpreadsheetStandInTest, AnInvisibleProgramShowsNothing) {
    {
        auto application = CreateAutomationObject("Excel.Application");
        application->Get("Workbooks").object->Call("Open", {PriceTemplate()});
    }
    EXPECT_EQ(docs.Workbooks().size(), 1u);
    EXPECT_THAT(viewer.shown, IsEmpty());
    EXPECT_THAT(messages.Shown(), IsEmpty());
}

struct FolderCase {
    const char* name;
    std::optional<std::string> userDirs;  // content of user-dirs.dirs; "@HOME" is the home folder
    std::string expected;                 // relative to the home folder
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class DocumentsFolderTest : public ::testing::TestWithParam<FolderCase> {
protected:
    TempFolder home;
    ScopedEnvironment noOverride{"SOLVANE_DOCUMENTS_DIR", std::nullopt};
    ScopedEnvironment homeVariable{"HOME", home.Path().substr(0, home.Path().size() - 1)};
    ScopedEnvironment config{"XDG_CONFIG_HOME", std::nullopt};
};

TEST_P(DocumentsFolderTest, FollowsTheUsersDirectorySettings) {
    const FolderCase& c = GetParam();
    if (c.userDirs) {
        std::string text = *c.userDirs;
        for (auto at = text.find("@HOME/"); at != std::string::npos; at = text.find("@HOME/")) {
            text.replace(at, 6, home.Path());
        }
        fs::create_directories(home.File(".config"));
        WriteFile(home.File(".config/user-dirs.dirs"), text);
    }
    const std::string folder = UserDocumentsFolder();
    EXPECT_EQ(fs::path(folder).lexically_normal(),
              fs::path(home.File(c.expected)).lexically_normal());
    EXPECT_TRUE(fs::is_directory(folder));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DocumentsFolderTest,
    ::testing::Values(
        FolderCase{"NoSettings", std::nullopt, "Documents"},
        FolderCase{"HomeRelative",
                   "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\n"
                   "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n",
                   "文档"},
        FolderCase{"Absolute", "  XDG_DOCUMENTS_DIR=\"@HOME/elsewhere/docs\"\n", "elsewhere/docs"},
        FolderCase{"SwitchedOff", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "Documents"},
        FolderCase{"OtherFoldersOnly", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "Documents"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
