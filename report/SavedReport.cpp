#include "report/SavedReport.h"

#include <unistd.h>

#include <ctime>

#include "app/MessageBox.h"
#include "platform/DocumentViewer.h"
#include "platform/UserDocuments.h"

std::string SaveAndShowSizingReport(const SizingResult& result, const ReportSite& site,
                                    const SystemConfiguration* configuration) {
    const std::string path =
        CreateFreshFile(UserDocumentsFolder(), "计算书", ".pdf", std::time(nullptr));
    try {
        WriteSizingReport(result, site, path, configuration);
    } catch (...) {
        ::unlink(path.c_str());  // no empty file claims a name for a report that failed
        throw;
    }
    if (!Viewer().ShowDocument(path)) {
        MessageRequest request;
        request.caption = "提示";
        request.text = "无法自动打开计算书，它已保存为：\n" + path;
        request.icon = MsgIcon::Information;
        Messages().Show(request);
    }
    return path;
}
