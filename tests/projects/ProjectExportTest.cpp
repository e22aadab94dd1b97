#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppError.h"
#include "platform/Automation.h"
#include "projects/ProjectsFixture.h"

namespace {

std::string Describe(const AutoValue& v) {
    switch (v.kind) {
        case AutoValue::Kind::Empty:
            return "empty";
        case AutoValue::Kind::Omitted:
            return "omitted";
        case AutoValue::Kind::Boolean:
            return v.boolean ? "true" : "false";
        case AutoValue::Kind::Integer:
            return std::to_string(v.integer);
        case AutoValue::Kind::String:
            return "\"" + v.text + "\"";
        case AutoValue::Kind::Object:
            return "object";
    }
    return "?";
}

std::string Describe(const std::vector<AutoValue>& args) {
    std::string text;
    for (const auto& a : args) text += (text.empty() ? "" : ", ") + Describe(a);
    return text;
}

// One line per automation call, naming the object the call went to; the busy cursor's
// changes go into the same log.
struct CallLog {
    std::vector<std::string> lines;
    std::string failOn;  // a call whose line starts so fails
};

class RecordingObject : public AutomationObject {
public:
    RecordingObject(std::shared_ptr<CallLog> log, std::string name)
        : m_log(std::move(log)), m_name(std::move(name)) {}

    AutoValue Get(const std::string& member, const std::vector<AutoValue>& args) override {
        const std::string child = member + (args.empty() ? "" : "(" + Describe(args) + ")");
        Record(m_name + "." + child);
        return AutoValue(std::make_shared<RecordingObject>(m_log, child));
    }
    void Set(const std::string& member, const AutoValue& value) override {
        Record(m_name + "." + member + " = " + Describe(value));
    }
    AutoValue Call(const std::string& member, const std::vector<AutoValue>& args) override {
        Record(m_name + "." + member + "(" + Describe(args) + ")");
        return {};
    }

private:
    void Record(const std::string& line) {
        m_log->lines.push_back(line);
        if (!m_log->failOn.empty() && line.rfind(m_log->failOn, 0) == 0)
            throw AppError("spreadsheet refused: " + line);
    }

    std::shared_ptr<CallLog> m_log;
    std::string m_name;
};

class ProjectExportTest : public ProjectsFixture {
protected:
    ProjectExportTest() {
        m_previous = SetAutomationFactory([log = log](const std::string& progId) {
            log->lines.push_back("create " + progId);
            if (log->failOn == "create") throw AppError("no spreadsheet program: " + progId);
            return std::make_shared<RecordingObject>(log, progId);
        });
        projects.SetBusyCursor([log = log](bool busy) {
            log->lines.push_back(busy ? "cursor busy" : "cursor default");
        });
    }
    ~ProjectExportTest() override { SetAutomationFactory(m_previous); }

    std::vector<std::string> Opening() const {
        return {
            "create Excel.Application",
            "cursor busy",
            "Excel.Application.Visible = true",
            "Excel.Application.Workbooks",
            "Workbooks.Open(\"" + installation.Folder() +
                "data/export1.xltx\", omitted, true, "
                "omitted, omitted, omitted, omitted, omitted, omitted, omitted, omitted, omitted, "
                "omitted, 0)",
            "Excel.Application.WorkSheets(1)",
            "WorkSheets(1).Activate()"};
    }
    static std::vector<std::string> Cell(int row, int column, const std::string& text) {
        const std::string cell =
            "Cells(" + std::to_string(row) + ", " + std::to_string(column) + ")";
        return {"WorkSheets(1)." + cell, cell + ".Value = \"" + text + "\""};
    }

    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();

private:
    AutomationFactory m_previous;
};

TEST_F(ProjectExportTest, AnEmptyProjectListStartsNothing) {
    projects.ExportProject();  // the list is not even open
    projects.SearchProjects(kEmptyRange);
    projects.ExportProject();
    EXPECT_TRUE(log->lines.empty());
}

TEST_F(ProjectExportTest, WritesTheSevenCellsOfTheCurrentProjectInOrder) {
    ShowProject(kFeb);
    projects.ExportProject();
    auto expected = Opening();
    for (const auto& cell :
         {Cell(2, 3, "二月工程"), Cell(2, 10, "北京市"), Cell(4, 3, "39"), Cell(4, 11, "3"),
          Cell(4, 15, "4.5"), Cell(6, 11, "70"), Cell(8, 15, "12")})
        expected.insert(expected.end(), cell.begin(), cell.end());
    expected.push_back("cursor default");
    EXPECT_EQ(log->lines, expected);
}

TEST_F(ProjectExportTest, AnUnpostedProjectIsExportedAsEnteredWithEmptyCellsForEmptyFields) {
    projects.SearchProjects(kRange);
    projects.NewProject();
    Set(projects.dtMaster, "protitle", "新工程");
    projects.dtMaster.FieldByName("suntime").SetAsFloat(0.1 + 0.2);
    projects.ExportProject();
    auto expected = Opening();
    for (const auto& cell : {Cell(2, 3, "新工程"), Cell(2, 10, ""), Cell(4, 3, ""), Cell(4, 11, ""),
                             Cell(4, 15, "0.30000000000000004"), Cell(6, 11, ""), Cell(8, 15, "")})
        expected.insert(expected.end(), cell.begin(), cell.end());
    expected.push_back("cursor default");
    EXPECT_EQ(log->lines, expected);
    EXPECT_EQ(projects.dtMaster.State(), DataTableState::Insert);
}

// Where the spreadsheet program fails, the error goes on and the cursor comes back.
struct ExportFailure {
    const char* failOn;
    std::vector<std::string> tail;  // the last lines of the log
};

class ProjectExportFailureTest : public ProjectExportTest,
                                 public ::testing::WithParamInterface<ExportFailure> {};

TEST_P(ProjectExportFailureTest, PassesTheErrorOnAndRestoresTheCursor) {
    ShowProject(kFeb);
    log->failOn = GetParam().failOn;
    EXPECT_THROW(projects.ExportProject(), AppError);
    const auto& tail = GetParam().tail;
    ASSERT_GE(log->lines.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(log->lines.end() - tail.size(), log->lines.end()), tail);
}

INSTANTIATE_TEST_SUITE_P(Steps, ProjectExportFailureTest,
                         ::testing::Values(
                             // Not started: the cursor was never changed.
                             ExportFailure{"create", {"create Excel.Application"}},
                             ExportFailure{"Workbooks.Open", {"cursor default"}},
                             ExportFailure{"Cells(4, 15).Value",
                                           {"Cells(4, 15).Value = \"4.5\"", "cursor default"}}));

}  // namespace
