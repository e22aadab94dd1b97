#include <gtest/gtest.h>

#include <filesystem>

#include "app/IniFile.h"
#include "support/TempFolder.h"

namespace {

using namespace std::string_literals;

enum class Fixture { File, Missing, Folder };

struct IniCase {
    const char* name;
    std::string bytes;
    const char* section;
    const char* key;
    std::string expected;
    Fixture fixture = Fixture::File;
};

void PrintTo(const IniCase& c, std::ostream* os) { *os << c.name; }

const std::string kDefault = "<default>";

std::string Repeat(char c, size_t n) { return std::string(n, c); }

class IniFileTest : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniFileTest, ReadsTheValueOrTheDefault) {
    const IniCase& c = GetParam();
    TempFolder dir;
    const std::string path = dir.File("settings.Ini");
    if (c.fixture == Fixture::File) WriteFile(path, c.bytes);
    if (c.fixture == Fixture::Folder) std::filesystem::create_directory(path);
    const IniFile ini = IniFile::Load(path);
    EXPECT_EQ(ini.ReadString(c.section, c.key, kDefault), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileTest,
    ::testing::Values(
        IniCase{"Crlf", "[Smtp]\r\nServerPort=26\r\nMailto=a@b\r\n", "Smtp", "Mailto", "a@b"},
        IniCase{"LoneCr", "[Smtp]\rServerPort=27\rMailto=c@d", "Smtp", "ServerPort", "27"},
        IniCase{"MixedLineEnds", "[A]\r\rx=1\n\r\ny=2\r", "A", "y", "2"},
        IniCase{"Bom", "\xEF\xBB\xBF[Local]\nPath=./data\n", "Local", "Path", "./data"},
        IniCase{"NoFinalNewline", "[Sap]\nLang=en", "Sap", "Lang", "en"},
        IniCase{"DuplicateKeyFirstWins", "[Sap]\nLang=en\nlang=de\n", "Sap", "Lang", "en"},
        IniCase{"DuplicateSectionFirstWins", "[Sap]\nLang=en\n[Other]\n[SAP]\nLang=de\n", "Sap",
                "Lang", "en"},
        IniCase{"KeysOfALaterDuplicateSectionAreNotSeen", "[Sap]\nLang=en\n[sap]\nClient=9\n",
                "Sap", "Client", kDefault},
        IniCase{"NamesIgnoreCase", "[SMTP]\nSERVERPORT=25\n", "smtp", "serverport", "25"},
        IniCase{"NamesIgnoreBlanks", "[ Local ]\n  Path\t= x\n", "Local", "Path", "x"},
        IniCase{"DoubleQuotes", "[A]\nk=\"a b \"\n", "A", "k", "a b "},
        IniCase{"SingleQuotes", "[A]\nk= 'x' \n", "A", "k", "x"},
        IniCase{"MismatchedQuotesStay", "[A]\nk=\"x'\n", "A", "k", "\"x'"},
        IniCase{"OnePairOfQuotesOnly", "[A]\nk=\"\"x\"\"\n", "A", "k", "\"x\""},
        IniCase{"ALoneQuoteStays", "[A]\nk=\"\n", "A", "k", "\""},
        IniCase{"BlanksAroundTheValue", "[A]\nk = \t value  with  blanks \t\n", "A", "k",
                "value  with  blanks"},
        IniCase{"FirstEqualsSplits", "[A]\nUrl=a=b = c\n", "A", "Url", "a=b = c"},
        IniCase{"EmptyValueIsNotTheDefault", "[A]\nk=\n", "A", "k", ""},
        IniCase{"LongValueIsCut", "[A]\nk=" + Repeat('x', 10000) + "\n", "A", "k",
                Repeat('x', 2047)},
        IniCase{"CutKeepsUtf8Whole", "[A]\nk=" + Repeat('x', 2045) + "\xE4\xB8\xAD" + "yy\n", "A",
                "k", Repeat('x', 2045)},
        IniCase{"LongLineDoesNotHideTheNext",
                "[A]\n" + Repeat(';', 12000) + "\nk=" + Repeat('y', 10000) + "\nnext=1", "A",
                "next", "1"},
        IniCase{"BinaryBytesAreJunkLines", "[A]\n\0\0\xff\xfe\x01\n\0[B]\n\x80=\n\xff\nk=v\n"s, "A",
                "k", "v"},
        IniCase{"KeysBeforeAnySectionAreIgnored", "k=1\n[A]\n", "A", "k", kDefault},
        IniCase{"UnclosedSectionIsNoSection", "[A]\n[B\nk=1\n", "B", "k", kDefault},
        IniCase{"LineWithoutEqualsIsNoKey", "[A]\nk\n", "A", "k", kDefault},
        IniCase{"MissingSection", "[A]\nk=1\n", "B", "k", kDefault},
        IniCase{"MissingKey", "[A]\nk=1\n", "A", "j", kDefault},
        IniCase{"MissingFile", "", "A", "k", kDefault, Fixture::Missing},
        IniCase{"FolderInsteadOfFile", "", "A", "k", kDefault, Fixture::Folder}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
