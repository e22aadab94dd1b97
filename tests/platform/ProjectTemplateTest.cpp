// The project template (data/export1.xltx) filled through the spreadsheet stand-in as the
// projects screen's export fills it: seven fields beside their labels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/TemplateExport.h"
#include "support/SavedWorkbook.h"
#include "support/TempFolder.h"

namespace {

std::string ProjectTemplate() { return std::string(SOLVANE_RUNTIME_DIR) + "/data/export1.xltx"; }

struct Field {
    const char* ref;
    std::int32_t row;
    std::int32_t column;
    const char* label;  // the cell with the label and its text
    const char* labelText;
    std::string text;  // the field's text as the export writes it
    bool number;
};

const std::vector<Field> kFields{
    {"C2", 2, 3, "B2", "工程名称：", "光伏路灯 <&> \"一期\"", false},
    {"J2", 2, 10, "I2", "安装地址：", "北京市朝阳区 1 号", false},
    {"C4", 4, 3, "B4", "纬度：", "40", true},
    {"K4", 4, 11, "J4", "连续阴雨天数：", "3", true},
    {"O4", 4, 15, "N4", "日照系数：", "4.52", true},
    {"K6", 6, 11, "J6", "放电深度(%)：", "70", true},
    {"O8", 8, 15, "N8", "每日工作时间(h)：", "8", true},
};

TEST(ProjectTemplateTest, TheSevenFieldsLandBesideTheirLabels) {
    TestDocumentsFolder docs;
    const std::string templateBytes = ReadFile(ProjectTemplate());
    std::vector<TemplateCell> cells;
    for (const Field& f : kFields) cells.push_back({f.row, f.column, [&f] { return f.text; }});
    ExportToTemplate(ProjectTemplate(), cells);

    EXPECT_EQ(ReadFile(ProjectTemplate()), templateBytes);
    const auto workbooks = docs.Workbooks();
    ASSERT_EQ(workbooks.size(), 1u);
    EXPECT_THAT(workbooks[0], ::testing::HasSubstr("/export1 "));
    const SavedWorkbook original(ProjectTemplate());
    const SavedWorkbook saved(workbooks[0]);
    for (const Field& f : kFields) {
        SCOPED_TRACE(f.ref);
        EXPECT_EQ(original.Value(f.label), f.labelText);
        EXPECT_EQ(saved.Value(f.label), f.labelText);
        EXPECT_EQ(saved.Value(f.ref), f.text);
        EXPECT_STREQ(saved.Cell(f.ref).attribute("t").value(), f.number ? "" : "inlineStr");
        EXPECT_STRNE(original.Cell(f.ref).attribute("s").value(), "");
        EXPECT_STREQ(saved.Cell(f.ref).attribute("s").value(),
                     original.Cell(f.ref).attribute("s").value());
    }
    EXPECT_THAT(saved.Part(SavedWorkbook::kFirstSheet),
                ::testing::HasSubstr("光伏路灯 &lt;&amp;&gt; \"一期\""));
    // The merged field areas stay as they were.
    const auto merges = [](const SavedWorkbook& w) {
        std::vector<std::string> refs;
        for (auto m :
             w.Xml(SavedWorkbook::kFirstSheet).child("worksheet").child("mergeCells").children())
            refs.push_back(m.attribute("ref").value());
        return refs;
    };
    EXPECT_THAT(merges(saved), ::testing::Contains("C2:G2"));
    EXPECT_EQ(merges(saved), merges(original));
}

}  // namespace
