// The template reader at full size: the input is the first worksheet's XML, of any length up to
// past the template limit, packed into the real price template as an export would find it, then
// read, filled and packed again. Reaches the XML parser and the row and column numbering with
// inputs the zip level of fuzz_template seldom gets through.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppError.h"
#include "fuzz/FuzzSupport.h"
#include "platform/OoxmlWorkbook.h"
#include "platform/ZipPackage.h"

namespace {

const char* const kSheet = "xl/worksheets/sheet1.xml";

// One temporary file per fuzzing process, removed at its end.
class TemplateFile {
public:
    TemplateFile() {
        char name[] = "/tmp/solvane-fuzz-XXXXXX.xltx";
        const int fd = ::mkstemps(name, 5);
        if (fd < 0) FuzzFailure("no temporary file");
        ::close(fd);
        path = name;
    }
    ~TemplateFile() { ::unlink(path.c_str()); }

    std::string path;
};

std::vector<ZipEntry> PriceTemplate() {
    std::vector<ZipEntry> entries = ReadZip(SOLVANE_SOURCE_DIR "/fuzz/corpus/template/price.xltx");
    bool found = false;
    for (const ZipEntry& entry : entries) found = found || entry.name == kSheet;
    if (!found) FuzzFailure("the price template has no first sheet");
    return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TemplateFile file;
    static std::vector<ZipEntry> entries = PriceTemplate();
    for (ZipEntry& entry : entries)
        if (entry.name == kSheet) entry.data.assign(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(file.path, std::ios::binary | std::ios::trunc);
        const std::string bytes = PackZip(entries);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    try {
        OoxmlWorkbook workbook(file.path);
        for (int sheet = 0; sheet < workbook.WorksheetCount(); ++sheet) {
            workbook.SetCell(sheet, 4, 2, CellEntry::Typed("0.091", '.'));
            workbook.SetCell(sheet, 1048576, 16384, CellEntry::Typed("光伏", '.'));
            workbook.SetCell(sheet, 1, 1, CellEntry::Typed("=1", '.'));
        }
        if (workbook.WorksheetCount() > 0) workbook.ActivateWorksheet(0);
        workbook.RecalculateOnOpen();
        workbook.MakeWorkbook();
        workbook.Package();
    } catch (const AppError&) {
    }
    return 0;
}
