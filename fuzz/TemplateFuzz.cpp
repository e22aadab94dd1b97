// The spreadsheet template reader over any file: the zip package, the workbook's parts, filling
// a cell of every worksheet and packing the result, as the export does.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/AppError.h"
#include "fuzz/FuzzSupport.h"
#include "platform/OoxmlWorkbook.h"
#include "platform/ZipPackage.h"

namespace {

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TemplateFile file;
    const std::string& path = file.path;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        OoxmlWorkbook workbook(path);
        for (int sheet = 0; sheet < workbook.WorksheetCount(); ++sheet) {
            workbook.WorksheetName(sheet);
            workbook.SetCell(sheet, 4, 2, CellEntry::Typed("0.091", '.'));
            workbook.SetCell(sheet, 1, 1, CellEntry::Typed("光伏", '.'));
        }
        if (workbook.WorksheetCount() > 0) workbook.ActivateWorksheet(0);
        workbook.RecalculateOnOpen();
        workbook.MakeWorkbook();
        workbook.Package();
    } catch (const AppError&) {
    }
    return 0;
}
