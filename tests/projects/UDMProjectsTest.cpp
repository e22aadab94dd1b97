/*
 * These tests drive a projects module that keeps two tables in memory, dtMaster for projects and
 * dtDetail for the lines of the project whose key is in CurrentProGUID. An edit passes through
 * three stages: the open row, then a pending change once posted, then the database when
 * SaveProject or DeleteProject writes it, which is why State, PendingChangeCount and Stored are
 * checked separately. A search has to open the project list before NewProject can be used, and
 * LoadLines needs a key before it opens the line list. The expected counts rest on the fixture's
 * rows: five stored projects, three of them inside kRange, and four stored lines, two of them
 * under kFeb.
 */
#include <gtest/gtest.h>

#include "app/AppError.h"
#include "projects/ProjectsFixture.h"

using ProjectsModuleTest = ProjectsFixture;

// --- search and lines ------------------------------------------------------------------------

TEST_F(ProjectsModuleTest, SearchSelectsByDateIncludingBothEndDays) {
    projects.SearchProjects(kRange);
    // The multiset ignores row order but still counts duplicates, so a project returned twice
    // would fail here.
    EXPECT_EQ(Column(projects.dtMaster, "pGUID"),
              (std::multiset<std::string>{kFeb, kEndDay, kStartDay}));
    EXPECT_EQ(projects.dtMaster.Filter(), kRange);
}

TEST_F(ProjectsModuleTest, SearchWithStartAfterEndIsEmptyAndLeavesTheLinesInPlace) {
    ShowProject(kFeb);
    // A search that finds nothing does not clear the key: CurrentProGUID stays kFeb and its two
    // lines stay loaded although dtMaster has no row. Other tests below start from this state on
    // purpose.
    projects.SearchProjects(kEmptyRange);
    EXPECT_TRUE(projects.dtMaster.Active());
    EXPECT_EQ(projects.dtMaster.RecordCount(), 0);
    EXPECT_EQ(projects.CurrentProGUID, kFeb);
    EXPECT_EQ(Column(projects.dtDetail, "pGUID"),
              (std::multiset<std::string>{"L-FEB-1", "L-FEB-2"}));
}

TEST_F(ProjectsModuleTest, SearchDropsUnsavedProjectChanges) {
    ShowProject(kFeb);
    projects.dtMaster.Edit();
    Set(projects.dtMaster, "address", "上海市");
    // Post only turns the edit into a pending change. The search then reads the rows from the
    // database again, so the stored address comes back.
    projects.dtMaster.Post();
    projects.SearchProjects(kRange);
    EXPECT_FALSE(projects.dtMaster.HasPendingChanges());
    CurrentIs(kFeb);
    EXPECT_EQ(Text(projects.dtMaster, "address"), "北京市");
}

TEST_F(ProjectsModuleTest, LoadLinesLoadsOnlyTheCurrentProjectsLinesAndNothingWithoutAKey) {
    projects.LoadLines();  // no project yet
    // Without a key the line table is not opened at all, which differs from being open with no
    // rows.
    EXPECT_FALSE(projects.dtDetail.Active());
    ShowProject(kFeb);
    EXPECT_EQ(projects.dtDetail.Filter(), "proGUID='" + kFeb + "'");
    EXPECT_EQ(Column(projects.dtDetail, "proGUID"), (std::multiset<std::string>{kFeb, kFeb}));
    // The same key again reloads: unsaved line changes go.
    projects.dtDetail.Edit();
    Set(projects.dtDetail, "equipmentname", "改过");
    projects.dtDetail.Post();
    projects.LoadLines();
    EXPECT_FALSE(projects.dtDetail.HasPendingChanges());
    EXPECT_EQ(Column(projects.dtDetail, "equipmentname"),
              (std::multiset<std::string>{"组件", "控制器"}));
}

// A key is spliced into the lines filter only as a quoted literal: no key can widen the
// selection or run a second statement.
class HostileKeyTest : public ProjectsFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(HostileKeyTest, LoadsNothingAndChangesNothing) {
    // The key is set directly, without a search, so the text reaches LoadLines exactly as given.
    projects.CurrentProGUID = GetParam();
    ASSERT_NO_THROW(projects.LoadLines());
    // An active table with no rows shows that the query ran and matched nothing, rather than being
    // skipped as it is for an empty key. The two counts then cover the whole seeded tables, so a
    // deleted row or a dropped table would show up.
    EXPECT_TRUE(projects.dtDetail.Active());
    EXPECT_EQ(projects.dtDetail.RecordCount(), 0);
    EXPECT_EQ(Stored("projectsd"), 4);
    EXPECT_EQ(Stored("projectsm"), 5);
}

// Spliced in raw, the first value would give proGUID='x' OR '1'='1', which is true for each line.
// With its quotes doubled it is one long literal that matches no stored key. The other values vary
// the closing quote, bracket, comment, second statement, backslash and double quote.
INSTANTIATE_TEST_SUITE_P(Keys, HostileKeyTest,
                         ::testing::Values("x' OR '1'='1", "' OR 1=1 --", "x') OR ('1'='1",
                                           "x'); DELETE FROM projectsd; --",
                                           "x'; DROP TABLE projectsm; SELECT '", "''", "'",
                                           "\\' OR 1=1 --", "x\" OR \"1\"=\"1"));

TEST_F(ProjectsModuleTest, AKeyWithQuotesFindsTheLinesStoredUnderIt) {
    // In SQL the doubled quote stands for one, so the stored key is "it's a key". LoadLines has to
    // escape the quote, not strip it, or this line would not be found. The line has no row in
    // projectsm, so loading lines does not depend on one.
    Run("INSERT INTO projectsd (pGUID, proGUID) VALUES ('L-Q', 'it''s a key')");
    projects.CurrentProGUID = "it's a key";
    projects.LoadLines();
    EXPECT_EQ(Column(projects.dtDetail, "pGUID"), (std::multiset<std::string>{"L-Q"}));
}

// --- new project -----------------------------------------------------------------------------

TEST_F(ProjectsModuleTest, NewProjectStartsARowWithItsDefaultsAndAnEmptyLineList) {
    // Starting from a project with two lines makes the empty line list below meaningful:
    // NewProject has to replace lines that were really loaded.
    ShowProject(kFeb);
    projects.NewProject();
    auto& m = projects.dtMaster;
    EXPECT_EQ(m.State(), DataTableState::Insert);
    const std::string key = Text(m, "pGUID");
    // 36 characters is the length of a GUID in text form without braces: 32 hex digits and 4
    // hyphens.
    EXPECT_EQ(key.size(), 36u);
    EXPECT_EQ(projects.CurrentProGUID, key);
    // The dates are compared with a constant day, so the test holds only while the module takes 1
    // March 2011 as its current day.
    for (const char* date : {"createdate", "editdate", "startdate"})
        EXPECT_EQ(m.FieldByName(date).AsDateTime(), EncodeDate(2011, 3, 1)) << date;
    EXPECT_EQ(m.FieldByName("state").AsInteger(), 1);
    // These fields must be null, not an empty string or zero, so that a value not yet entered can
    // be told from one that was.
    for (const char* empty : {"prono", "protitle", "vername", "enddate", "address", "latitude",
                              "raindays", "suntime", "worktime", "vdeep"})
        EXPECT_TRUE(m.FieldByName(empty).IsNull()) << empty;
    EXPECT_TRUE(projects.dtDetail.Active());
    EXPECT_EQ(projects.dtDetail.RecordCount(), 0);
    EXPECT_EQ(projects.dtDetail.Filter(), "proGUID='" + key + "'");
}

TEST_F(ProjectsModuleTest, NewProjectWhileANewProjectHasNoTitleDoesNothing) {
    projects.SearchProjects(kRange);
    projects.NewProject();
    const std::string first = projects.CurrentProGUID;
    projects.NewProject();
    EXPECT_EQ(projects.CurrentProGUID, first);
    EXPECT_EQ(projects.dtMaster.State(), DataTableState::Insert);
    // Three projects from the search plus the one row being inserted. RecordCount includes the
    // unposted row, while HasPendingChanges does not.
    EXPECT_EQ(projects.dtMaster.RecordCount(), 4);
    EXPECT_FALSE(projects.dtMaster.HasPendingChanges());
}

TEST_F(ProjectsModuleTest, NewProjectWithATitlePostsItUnsavedAndStartsTheNext) {
    projects.SearchProjects(kRange);
    projects.NewProject();
    const std::string first = projects.CurrentProGUID;
    Set(projects.dtMaster, "protitle", "新工程");
    projects.NewProject();
    EXPECT_NE(projects.CurrentProGUID, first);
    EXPECT_EQ(projects.dtMaster.State(), DataTableState::Insert);
    // Three found, one posted and one being inserted make five rows, but only the posted one is a
    // pending change. The five in Stored below is the untouched seed count and has nothing to do
    // with this sum.
    EXPECT_EQ(projects.dtMaster.RecordCount(), 5);
    EXPECT_EQ(projects.dtMaster.PendingChangeCount(), 1);
    EXPECT_EQ(Stored("projectsm"), 5);
}

TEST_F(ProjectsModuleTest, NewProjectDropsUnsavedLineChangesButKeepsTheProjectChange) {
    ShowProject(kFeb);
    projects.dtDetail.Edit();
    Set(projects.dtDetail, "equipmentname", "改过");
    // This leaves the line table with both a posted edit and an open insert, and NewProject has to
    // drop the two of them.
    projects.AddLine();  // posts the change, starts a line
    projects.dtMaster.Edit();
    Set(projects.dtMaster, "address", "上海市");
    // The line list is reloaded for the new key, which loses its changes. The project list is not
    // reloaded, so the open address edit is posted and stays pending.
    projects.NewProject();
    EXPECT_EQ(projects.dtDetail.RecordCount(), 0);
    EXPECT_FALSE(projects.dtDetail.HasPendingChanges());
    EXPECT_EQ(projects.dtMaster.PendingChangeCount(), 1);  // the edited address, posted
    // Cancelling the insert makes kFeb current again with its unsaved address. Its lines show
    // their stored names, because the line edit was dropped and not merely hidden.
    projects.dtMaster.Cancel();
    CurrentIs(kFeb);
    EXPECT_EQ(Text(projects.dtMaster, "address"), "上海市");
    EXPECT_EQ(Column(projects.dtDetail, "equipmentname"),
              (std::multiset<std::string>{"组件", "控制器"}));
}

TEST_F(ProjectsModuleTest, NewProjectNeedsTheSearchToHaveOpenedTheList) {
    EXPECT_THROW(projects.NewProject(), AppError);
    // A failed call must not leave the key of a project that was never started, since AddLine and
    // LoadLines work from that key.
    EXPECT_TRUE(projects.CurrentProGUID.empty());
}

// --- lines -----------------------------------------------------------------------------------

TEST_F(ProjectsModuleTest, AddLineBeforeAnyProjectDoesNothing) {
    // A search fills the project list but does not load lines, so AddLine finds no project to add
    // to and must not open the line table itself.
    projects.SearchProjects(kRange);
    projects.AddLine();
    EXPECT_FALSE(projects.dtDetail.Active());
}

TEST_F(ProjectsModuleTest, AddLineTwicePostsTheFirstAndAppendsASecond) {
    ShowProject(kFeb);
    projects.AddLine();
    const std::string first = Text(projects.dtDetail, "pGUID");
    projects.AddLine();
    auto& d = projects.dtDetail;
    EXPECT_EQ(d.State(), DataTableState::Insert);
    EXPECT_EQ(d.PendingChangeCount(), 1);
    // Two stored lines, the first added line, now posted, and the second still being inserted make
    // four. Only the posted one counts as pending.
    EXPECT_EQ(d.RecordCount(), 4);
    EXPECT_NE(Text(d, "pGUID"), first);
    EXPECT_EQ(Text(d, "pGUID").size(), 36u);
    // The added lines get their project key from AddLine. That value is what ties them to the
    // project when lines are loaded by proGUID.
    EXPECT_EQ(Column(d, "proGUID"), (std::multiset<std::string>{kFeb, kFeb, kFeb, kFeb}));
    EXPECT_TRUE(d.FieldByName("equipmentname").IsNull());
}

TEST_F(ProjectsModuleTest, DeleteLineOnNoOrAnEmptyLineListDoesNothing) {
    // Two separate cases are covered: a line table that was never opened, and below one that is
    // open but has no rows.
    projects.DeleteLine();  // not loaded
    EXPECT_FALSE(projects.dtDetail.Active());
    projects.SearchProjects(kRange);
    projects.NewProject();
    EXPECT_NO_THROW(projects.DeleteLine());
    EXPECT_EQ(projects.dtDetail.RecordCount(), 0);
    EXPECT_FALSE(projects.dtDetail.HasPendingChanges());
}

TEST_F(ProjectsModuleTest, DeleteLineOfAnUnpostedLineRemovesItWithoutAPendingChange) {
    ShowProject(kFeb);
    projects.AddLine();
    Set(projects.dtDetail, "equipmentname", "新设备");
    // The line exists only as an open insert, so removing it means cancelling it. The table
    // returns to Browse with its two stored lines, and no delete is recorded for a row the
    // database does not have.
    projects.DeleteLine();
    EXPECT_EQ(projects.dtDetail.State(), DataTableState::Browse);
    EXPECT_EQ(projects.dtDetail.RecordCount(), 2);
    EXPECT_FALSE(projects.dtDetail.HasPendingChanges());
}

TEST_F(ProjectsModuleTest, DeleteLineOfAStoredLineBeingEditedDeletesItOnSave) {
    ShowProject(kFeb);
    projects.dtDetail.First();
    const std::string key = Text(projects.dtDetail, "pGUID");
    projects.dtDetail.Edit();
    Set(projects.dtDetail, "equipmentname", "改过");
    // The open edit is given up and the delete recorded instead, so there is one pending change
    // and not an update plus a delete. The row leaves the database only at SaveProject.
    projects.DeleteLine();
    EXPECT_EQ(projects.dtDetail.RecordCount(), 1);
    EXPECT_EQ(projects.dtDetail.PendingChangeCount(), 1);
    projects.SaveProject();
    EXPECT_EQ(Stored("projectsd", "pGUID = '" + key + "'"), 0);
    EXPECT_EQ(Stored("projectsd", "proGUID = '" + kFeb + "'"), 1);
}

// --- save ------------------------------------------------------------------------------------

TEST_F(ProjectsModuleTest, SaveProjectWritesTheNewProjectAndItsLinesAndReloadsShowThem) {
    projects.SearchProjects(kRange);
    projects.NewProject();
    const std::string key = projects.CurrentProGUID;
    Set(projects.dtMaster, "protitle", "路灯工程");
    projects.AddLine();
    Set(projects.dtDetail, "equipmentname", "组件");
    projects.AddLine();
    Set(projects.dtDetail, "equipmentname", "蓄电池");
    EXPECT_TRUE(projects.HasUnsavedChanges());
    // The project row and the second line are still open inserts at this point; only the first
    // line was posted, by the second AddLine. SaveProject therefore has to post both tables before
    // it writes them.
    projects.SaveProject();
    EXPECT_FALSE(projects.HasUnsavedChanges());
    EXPECT_FALSE(projects.dtMaster.ControlsDisabled());
    EXPECT_EQ(Stored("projectsm", "pGUID = '" + key + "' AND editdate = '2011-03-01'"), 1);
    EXPECT_EQ(Stored("projectsd", "proGUID = '" + key + "'"), 2);
    // The screen's default search (the last 31 days) finds it; its lines load again.
    ShowProject(key, kRange);
    EXPECT_EQ(Text(projects.dtMaster, "protitle"), "路灯工程");
    EXPECT_EQ(Column(projects.dtDetail, "equipmentname"),
              (std::multiset<std::string>{"组件", "蓄电池"}));
}

TEST_F(ProjectsModuleTest, SaveProjectWithNothingLoadedWritesNothing) {
    // The first call runs with neither table opened, the second after a search that opened an
    // empty project list. Neither may open the line table.
    EXPECT_NO_THROW(projects.SaveProject());
    projects.SearchProjects(kEmptyRange);
    EXPECT_NO_THROW(projects.SaveProject());
    EXPECT_FALSE(projects.dtDetail.Active());
    EXPECT_FALSE(projects.dtMaster.ControlsDisabled());
    EXPECT_EQ(Stored("projectsm"), 5);
    EXPECT_EQ(Stored("projectsd"), 4);
}

TEST_F(ProjectsModuleTest, SaveProjectWritesTheLinesEvenWhenTheProjectWriteFails) {
    // The trigger aborts updates of projectsm only. Line inserts still succeed, so the test can
    // tell the two writes apart.
    Run("CREATE TRIGGER projects_refused BEFORE UPDATE ON projectsm"
        " BEGIN SELECT RAISE(ABORT, 'projects are locked'); END;");
    ShowProject(kFeb);
    projects.dtMaster.Edit();
    Set(projects.dtMaster, "address", "上海市");
    projects.AddLine();
    Set(projects.dtDetail, "equipmentname", "逆变器");
    try {
        projects.SaveProject();
        FAIL() << "the project write should fail";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("projects are locked"), std::string::npos) << e.what();
    }
    // The new line is in the database although the call threw, so the failed project write neither
    // prevents the line write nor undoes it.
    EXPECT_EQ(Stored("projectsd", "equipmentname = '逆变器'"), 1);
    EXPECT_FALSE(projects.dtDetail.HasPendingChanges());
    EXPECT_EQ(projects.dtMaster.PendingChangeCount(), 1);
    // ControlsDisabled must be reset on the path that throws as well, or the controls would stay
    // disabled after a failed save.
    EXPECT_FALSE(projects.dtMaster.ControlsDisabled());
    // The kept change is written once the database takes it.
    Run("DROP TRIGGER projects_refused");
    projects.SaveProject();
    EXPECT_EQ(Stored("projectsm", "address = '上海市'"), 1);
}

TEST_F(ProjectsModuleTest, SaveProjectStopsAtANewProjectWithoutATitle) {
    projects.SearchProjects(kRange);
    projects.NewProject();
    projects.AddLine();
    try {
        projects.SaveProject();
        FAIL() << "posting without a title should fail";
    } catch (const AppError& e) {
        EXPECT_STREQ(e.what(), "Field 'protitle' must have a value");
    }
    EXPECT_EQ(projects.dtMaster.State(), DataTableState::Insert);
    EXPECT_FALSE(projects.dtMaster.ControlsDisabled());
    // A failed post differs from a failed write. The line is posted first, then posting the
    // project throws before anything is written, so the line stays pending and no line is stored
    // without its project.
    EXPECT_EQ(Stored("projectsd"), 4);  // the lines were posted, not written
    EXPECT_EQ(projects.dtDetail.PendingChangeCount(), 1);
}

// --- unsaved changes -------------------------------------------------------------------------

TEST_F(ProjectsModuleTest, UnsavedChangesCountPostedChangesAndRowsThatPostingWouldKeep) {
    EXPECT_FALSE(projects.HasUnsavedChanges());
    ShowProject(kFeb);
    EXPECT_FALSE(projects.HasUnsavedChanges());

    projects.dtMaster.Edit();  // editing without a change: posting would keep nothing
    EXPECT_FALSE(projects.HasUnsavedProjectChanges());
    Set(projects.dtMaster, "vername", "张工");
    // The change is still in the open row, so a check of pending changes alone would miss it.
    EXPECT_TRUE(projects.HasUnsavedProjectChanges());
    EXPECT_FALSE(projects.HasUnsavedLineChanges());
    projects.CancelProject();
    EXPECT_FALSE(projects.HasUnsavedChanges());

    projects.dtDetail.Edit();
    Set(projects.dtDetail, "unitq", "8");
    EXPECT_TRUE(projects.HasUnsavedLineChanges());
    projects.dtDetail.Post();
    EXPECT_TRUE(projects.HasUnsavedLineChanges());
    EXPECT_FALSE(projects.HasUnsavedProjectChanges());
    EXPECT_TRUE(projects.HasUnsavedChanges());
    projects.LoadLines();  // the reload the screen asks about first
    EXPECT_FALSE(projects.HasUnsavedChanges());

    projects.AddLine();
    // A line just added counts as unsaved before the user types anything, unlike the untouched
    // edit above, because posting it would keep a new row.
    EXPECT_TRUE(projects.HasUnsavedLineChanges());
    projects.DeleteLine();
    EXPECT_FALSE(projects.HasUnsavedChanges());

    projects.NewProject();  // a new project being entered, title or not
    EXPECT_TRUE(projects.HasUnsavedProjectChanges());
}

// --- cancel ----------------------------------------------------------------------------------

TEST_F(ProjectsModuleTest, CancelProjectOfTheOnlyNewProjectLeavesNoKeyAndTheLineList) {
    ShowProject(kFeb);
    // The empty search leaves kFeb as the key but no project row to return to. Cancelling the new
    // project must then clear the key, not fall back to kFeb.
    projects.SearchProjects(kEmptyRange);
    projects.NewProject();
    const std::string filter = projects.dtDetail.Filter();
    projects.CancelProject();
    EXPECT_EQ(projects.dtMaster.RecordCount(), 0);
    EXPECT_EQ(projects.dtMaster.State(), DataTableState::Browse);
    EXPECT_TRUE(projects.CurrentProGUID.empty());
    EXPECT_TRUE(projects.dtDetail.Active());
    // The line list stays open on the cancelled project's filter. It is the empty key, not a
    // closed table, that tells the module there is no current project.
    EXPECT_EQ(projects.dtDetail.Filter(), filter);
    EXPECT_EQ(projects.dtDetail.RecordCount(), 0);
    EXPECT_FALSE(projects.HasUnsavedChanges());
}

TEST_F(ProjectsModuleTest, CancelProjectOfANewProjectReturnsToThePreviousProjectAndItsLines) {
    ShowProject(kFeb);
    projects.NewProject();
    Set(projects.dtMaster, "protitle", "不要了");
    projects.AddLine();
    // The open line belongs to the key being dropped, so it must go together with the project.
    // Three rows remain, the ones the search found.
    projects.CancelProject();
    EXPECT_EQ(projects.dtMaster.RecordCount(), 3);
    EXPECT_EQ(projects.CurrentProGUID, kFeb);
    EXPECT_EQ(Text(projects.dtMaster, "pGUID"), kFeb);
    EXPECT_EQ(Column(projects.dtDetail, "pGUID"),
              (std::multiset<std::string>{"L-FEB-1", "L-FEB-2"}));
    EXPECT_FALSE(projects.HasUnsavedChanges());
}

TEST_F(ProjectsModuleTest, CancelProjectOfAnEditKeepsPostedChangesPending) {
    ShowProject(kFeb);
    projects.dtMaster.Edit();
    Set(projects.dtMaster, "vername", "张工");
    projects.dtMaster.Post();
    projects.dtMaster.Edit();
    Set(projects.dtMaster, "vername", "李工");
    projects.dtDetail.Edit();
    Set(projects.dtDetail, "unitq", "9");
    // Only the open edits are undone. The posted name stays as one pending change and the later
    // one is lost, while the line's open edit is cancelled because it was never posted.
    projects.CancelProject();
    EXPECT_EQ(Text(projects.dtMaster, "vername"), "张工");
    EXPECT_EQ(projects.dtMaster.PendingChangeCount(), 1);
    EXPECT_EQ(projects.dtDetail.State(), DataTableState::Browse);
    EXPECT_FALSE(projects.dtDetail.HasPendingChanges());
    EXPECT_EQ(projects.CurrentProGUID, kFeb);
}

// --- delete ----------------------------------------------------------------------------------

TEST_F(ProjectsModuleTest, DeleteProjectRemovesTheProjectAndItsLinesAndShowsTheNext) {
    ShowProject(kFeb);
    // DeleteProject writes to the database at once; no SaveProject follows. Of the four stored
    // lines, kFeb's two go and two remain.
    projects.DeleteProject();
    EXPECT_EQ(Stored("projectsm", "pGUID = '" + kFeb + "'"), 0);
    EXPECT_EQ(Stored("projectsd", "proGUID = '" + kFeb + "'"), 0);
    EXPECT_EQ(Stored("projectsd"), 2);
    EXPECT_EQ(projects.dtMaster.RecordCount(), 2);
    EXPECT_FALSE(projects.HasUnsavedChanges());
    EXPECT_FALSE(projects.dtMaster.ControlsDisabled());
    // The test does not fix which project comes next. It requires that the key matches the current
    // row and that the loaded lines all carry that key, which also holds for a project without
    // lines.
    EXPECT_EQ(projects.CurrentProGUID, Text(projects.dtMaster, "pGUID"));
    EXPECT_EQ(Column(projects.dtDetail, "proGUID").count(projects.CurrentProGUID),
              static_cast<size_t>(projects.dtDetail.RecordCount()));
}

TEST_F(ProjectsModuleTest, DeleteProjectOfANewUnsavedProjectLeavesNothingBehind) {
    ShowProject(kFeb);
    projects.NewProject();
    const std::string key = projects.CurrentProGUID;
    Set(projects.dtMaster, "protitle", "新工程");
    projects.AddLine();
    // This second call posts the first line and opens another, so the delete has to clear a posted
    // line, an open line and an open project row, none of which is stored.
    projects.AddLine();
    projects.DeleteProject();
    EXPECT_EQ(projects.dtMaster.RecordCount(), 3);
    EXPECT_EQ(Column(projects.dtMaster, "pGUID").count(key), 0u);
    EXPECT_FALSE(projects.HasUnsavedChanges());
    EXPECT_EQ(Stored("projectsm", "pGUID = '" + key + "'"), 0);
    EXPECT_EQ(Stored("projectsd", "proGUID = '" + key + "'"), 0);
    EXPECT_EQ(Stored("projectsd"), 4);
    EXPECT_EQ(projects.CurrentProGUID, kFeb);
    EXPECT_EQ(projects.dtDetail.RecordCount(), 2);
}

TEST_F(ProjectsModuleTest, DeleteProjectOnAnEmptyListDeletesOnlyTheLoadedLines) {
    ShowProject(kFeb);
    projects.SearchProjects(kEmptyRange);
    // The list is empty but the key and lines of kFeb are still loaded. The delete removes those
    // lines, while the five projects stay because there is no current project row.
    projects.DeleteProject();
    EXPECT_EQ(Stored("projectsd", "proGUID = '" + kFeb + "'"), 0);
    EXPECT_EQ(Stored("projectsd"), 2);
    EXPECT_EQ(Stored("projectsm"), 5);
    EXPECT_EQ(projects.dtDetail.RecordCount(), 0);
    EXPECT_FALSE(projects.dtMaster.ControlsDisabled());
}

// Unlike the test above, no project was shown first, so there are no loaded lines for the delete
// to act on.
TEST_F(ProjectsModuleTest, DeleteProjectWithNoLinesLoadedWritesNoLine) {
    projects.SearchProjects(kEmptyRange);
    projects.DeleteProject();
    EXPECT_FALSE(projects.dtDetail.Active());
    EXPECT_EQ(Stored("projectsm"), 5);
    EXPECT_EQ(Stored("projectsd"), 4);
}

TEST_F(ProjectsModuleTest, DeleteProjectWritesTheProjectFirst) {
    // A failing line write leaves the project deleted in the database and the lines pending.
    Run("CREATE TRIGGER lines_refused BEFORE DELETE ON projectsd"
        " BEGIN SELECT RAISE(ABORT, 'lines are locked'); END;");
    ShowProject(kFeb);
    EXPECT_THROW(projects.DeleteProject(), DatabaseError);
    // The two deletes are not undone together: the project is already gone when the line delete
    // aborts. Both lines are still stored and both deletes stay pending.
    EXPECT_EQ(Stored("projectsm", "pGUID = '" + kFeb + "'"), 0);
    EXPECT_EQ(Stored("projectsd", "proGUID = '" + kFeb + "'"), 2);
    EXPECT_EQ(projects.dtDetail.PendingChangeCount(), 2);
    EXPECT_FALSE(projects.dtMaster.ControlsDisabled());
}

TEST_F(ProjectsModuleTest, LinesOfACancelledOnlyNewProjectAreNeverSavedWithoutIt) {
    projects.SearchProjects(kEmptyRange);
    projects.NewProject();
    Set(projects.dtMaster, "protitle", "草稿");
    projects.AddLine();
    projects.AddLine();
    projects.CancelProject();
    EXPECT_TRUE(projects.CurrentProGUID.empty());
    EXPECT_FALSE(projects.HasUnsavedChanges());
    // Lines left pending after the cancel would be written here under a key that has no project.
    // The count of four shows that the posted line was dropped along with the open one.
    projects.SaveProject();
    EXPECT_EQ(Stored("projectsd"), 4);
}

TEST_F(ProjectsModuleTest, AfterDeletingTheLastProjectNoLineCanBeAddedToIt) {
    projects.SearchProjects(kEmptyRange);
    projects.NewProject();
    Set(projects.dtMaster, "protitle", "唯一");
    projects.SaveProject();
    projects.DeleteProject();
    EXPECT_TRUE(projects.CurrentProGUID.empty());
    // The empty key makes AddLine do nothing. Had the deleted project's key been kept, the next
    // save would store a line for a project that no longer exists.
    projects.AddLine();
    projects.SaveProject();
    EXPECT_EQ(Stored("projectsd"), 4);
    // One project was stored and deleted again, which brings the count back to the five seeded
    // rows.
    EXPECT_EQ(Stored("projectsm"), 5);
}
