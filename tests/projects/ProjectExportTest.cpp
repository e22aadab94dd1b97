// The project export: which project, which template, which cells and texts. The member sequence
// itself is the shared export's (tests/platform).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "projects/ProjectsFixture.h"
#include "support/RecordingAutomation.h"
#include "support/SavedWorkbook.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class ProjectExportTest : public ProjectsFixture {
protected:
    // The cells written, in order: "Cells(r, c) = text".
    std::vector<std::string> CellsWritten() const {
        std::vector<std::string> cells;
        std::string cell;
        for (const auto& line : excel.Log()) {
            if (line.rfind("get Cells", 0) == 0) cell = line.substr(4);
            if (line.rfind("set Value ", 0) == 0) cells.push_back(cell + " = " + line.substr(10));
        }
        return cells;
    }

    RecordingAutomation excel;
};

TEST_F(ProjectExportTest, AnEmptyProjectListStartsNothing) {
    projects.ExportProject();  // the list is not even open
    projects.SearchProjects(kEmptyRange);
    projects.ExportProject();
    EXPECT_THAT(excel.Log(), IsEmpty());
}

TEST_F(ProjectExportTest, WritesTheSevenCellsOfTheCurrentProjectIntoTheTemplateInOrder) {
    ShowProject(kFeb);
    projects.ExportProject();
    EXPECT_THAT(excel.Log(), Contains("call Open(\"" + installation.Folder() +
                                      "data/export1.xltx\", <omitted>, true, <omitted> x10, 0)"));
    EXPECT_THAT(CellsWritten(), ElementsAre("Cells(2, 3) = \"二月工程\"",
                                            "Cells(2, 10) = \"北京市\"", "Cells(4, 3) = \"39\"",
                                            "Cells(4, 11) = \"3\"", "Cells(4, 15) = \"4.5\"",
                                            "Cells(6, 11) = \"70\"", "Cells(8, 15) = \"12\""));
    EXPECT_EQ(excel.Log().back(), "release Excel.Application");
}

TEST_F(ProjectExportTest, AnUnpostedProjectIsExportedAsEnteredWithEmptyTextsForEmptyFields) {
    projects.SearchProjects(kRange);
    projects.NewProject();
    Set(projects.dtMaster, "protitle", "新工程");
    projects.dtMaster.FieldByName("suntime").SetAsFloat(0.1 + 0.2);
    projects.ExportProject();
    // A float's text is the shortest that reads back as the same number.
    EXPECT_THAT(CellsWritten(),
                ElementsAre("Cells(2, 3) = \"新工程\"", "Cells(2, 10) = \"\"", "Cells(4, 3) = \"\"",
                            "Cells(4, 11) = \"\"", "Cells(4, 15) = \"0.30000000000000004\"",
                            "Cells(6, 11) = \"\"", "Cells(8, 15) = \"\""));
    EXPECT_EQ(projects.dtMaster.State(), DataTableState::Insert);
}

// Through the spreadsheet stand-in and the delivered template: the saved workbook holds the
// project's values in its cells.
using ProjectTemplateExportTest = ProjectsFixture;

TEST_F(ProjectTemplateExportTest, FillsTheDeliveredTemplate) {
    std::filesystem::copy_file(std::string(SOLVANE_RUNTIME_DIR) + "/data/export1.xltx",
                               installation.Folder() + "data/export1.xltx");
    TestDocumentsFolder documents;
    ShowProject(kFeb);
    projects.dtMaster.Edit();
    projects.dtMaster.FieldByName("suntime").SetAsFloat(4.52);
    projects.ExportProject();
    const auto workbooks = documents.Workbooks();
    ASSERT_EQ(workbooks.size(), 1u);
    const SavedWorkbook saved(workbooks[0]);
    const std::vector<std::pair<const char*, const char*>> expected{
        {"C2", "二月工程"}, {"J2", "北京市"}, {"C4", "39"}, {"K4", "3"},
        {"O4", "4.52"},     {"K6", "70"},     {"O8", "12"}};
    for (const auto& [ref, text] : expected) EXPECT_EQ(saved.Value(ref), text) << ref;
}

}  // namespace
