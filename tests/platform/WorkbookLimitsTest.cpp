// What a template costs to read is bounded: row and column numbers stay within the
// spreadsheet's limits, and a package that would unpack or parse to far more than any template
// is refused before it is unpacked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppError.h"
#include "platform/OoxmlWorkbook.h"
#include "platform/ZipPackage.h"
#include "support/TempFolder.h"

using ::testing::HasSubstr;

namespace {

const char* const kSheet = "xl/worksheets/sheet1.xml";

std::string PriceTemplate() { return std::string(SOLVANE_RUNTIME_DIR) + "/data/danjiacount.xltx"; }

// The price template with its first sheet's data replaced, or with extra entries.
class ChangedTemplate {
public:
    explicit ChangedTemplate(const std::string& sheetData) {
        m_entries = ReadZip(PriceTemplate());
        for (ZipEntry& entry : m_entries) {
            if (entry.name != kSheet) continue;
            const auto begin = entry.data.find("<sheetData");
            const auto close = entry.data.find("</sheetData>");
            const auto end =
                close == std::string::npos ? entry.data.find("/>", begin) + 2 : close + 12;
            entry.data.replace(begin, end - begin, "<sheetData>" + sheetData + "</sheetData>");
        }
    }
    void Add(const std::string& name, std::string data) {
        m_entries.push_back({name, std::move(data), 0});
    }
    std::string Write(const TempFolder& folder, const std::string& name = "changed.xltx") const {
        const std::string path = folder.File(name);
        std::ofstream(path, std::ios::binary) << PackZip(m_entries);
        return path;
    }

private:
    std::vector<ZipEntry> m_entries;
};

// Opens the package and types into a cell, as an export does; answers the error or "".
std::string ExportError(const std::string& path) {
    try {
        OoxmlWorkbook workbook(path);
        workbook.SetCell(0, 4, 2, CellEntry::Number(1));
        workbook.Package();
    } catch (const AppError& error) {
        return error.what();
    }
    return "";
}

struct NumberCase {
    const char* name;
    const char* sheetData;
    const char* error;  // a part of it; "" for none
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class RowAndColumnNumberTest : public ::testing::TestWithParam<NumberCase> {};

}  // namespace

TEST_P(RowAndColumnNumberTest, StayWithinTheSpreadsheetsLimits) {
    TempFolder folder;
    const std::string path = ChangedTemplate(GetParam().sheetData).Write(folder);
    const std::string error = ExportError(path);
    if (*GetParam().error == '\0') {
        EXPECT_EQ(error, "");
        return;
    }
    EXPECT_THAT(error, HasSubstr("“" + path + "”已损坏：工作表 xl/worksheets/sheet1.xml 中"));
    EXPECT_THAT(error, HasSubstr(GetParam().error));
    EXPECT_THAT(error, HasSubstr("超出了电子表格的范围（最多 1048576 行、16384 列）"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RowAndColumnNumberTest,
    ::testing::Values(NumberCase{"LargestIntegerThenUnnumbered", R"(<row r="2147483647"/><row/>)",
                                 "的行号 2147483647 "},
                      NumberCase{"BeyondTheLastRow", R"(<row r="1048577"/>)", "的行号 1048577 "},
                      NumberCase{"NotANumber", R"(<row r="4x"/>)", "的行号 4x "},
                      NumberCase{"UnnumberedAfterTheLastRow", R"(<row r="1048576"/><row/>)",
                                 "第 1048576 行之后的行"},
                      NumberCase{"UnnumberedCellAfterTheLastColumn",
                                 R"(<row r="1"><c r="XFD1"/><c><v>1</v></c></row>)",
                                 "第 1 行最后一列之后的单元格"},
                      NumberCase{"LastRowAndColumnAreFine",
                                 R"(<row r="1048575"/><row><c r="XFC1048576"/><c/></row>)", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A sheet far beyond a template's size is refused before it is unpacked, naming the part; so is
// a package whose parts together are.
TEST(TemplateSizeTest, APackageBeyondATemplatesSizeIsRefusedBeforeItIsUnpacked) {
    TempFolder folder;
    ChangedTemplate bigSheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" +
                             std::string((8u << 20) + 1, ' '));
    const std::string big = bigSheet.Write(folder, "big.xltx");
    EXPECT_THAT(ExportError(big), HasSubstr("“" + big +
                                            "”的部件 xl/worksheets/sheet1.xml 解压后超过 8 MB，"
                                            "不是本程序可以读取的工作簿或模板。"));

    ChangedTemplate manyParts("");
    for (int part = 0; part < 4; ++part)
        manyParts.Add("xl/media/image" + std::to_string(part) + ".bin", std::string(7u << 20, 'x'));
    const std::string many = manyParts.Write(folder, "many.xltx");
    EXPECT_THAT(ExportError(many), HasSubstr("“" + many + "”解压后超过 24 MB"));

    // The limits are the template's: the package reader itself takes larger ones.
    EXPECT_EQ(ReadZip(big).size(), ReadZip(PriceTemplate()).size());
}

// A folder where the template should be says so in Chinese, not in the C library's English.
TEST(TemplateSizeTest, AFolderInTheTemplatesPlaceSaysSoInChinese) {
    TempFolder folder;
    const std::string path = folder.File("folder.xltx");
    std::filesystem::create_directory(path);
    EXPECT_EQ(ExportError(path), "无法打开“" + path + "”：这是一个文件夹，不是文件。");
}
