#include "screens/UpdateProgressDialog.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <exception>
#include <thread>

#include "platform/BusyCursor.h"
#include "update/TransferProgress.h"

namespace {

constexpr int kQuietMs = 400;
constexpr int kRefreshMs = 100;
constexpr int kSteps = 1000;

QString Megabytes(std::uint64_t bytes) {
    return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 1) + " MB";
}

QString StageText(const TransferProgress::State& state) {
    switch (state.stage) {
        case TransferProgress::Stage::Connecting:
            return "正在连接更新服务器……";
        case TransferProgress::Stage::Receiving:
            return state.total > 0 ? "正在接收更新：已收到 " + Megabytes(state.done) + "，共 " +
                                         Megabytes(state.total) + "。"
                                   : "正在接收更新：已收到 " + Megabytes(state.done) + "。";
        case TransferProgress::Stage::Reading:
            return "正在读取收到的更新……";
    }
    return {};
}

void Show(QProgressDialog& dialog, const TransferProgress& progress) {
    if (progress.Cancelled()) return;  // the dialog says it is stopping
    const TransferProgress::State state = progress.Read();
    dialog.setLabelText(StageText(state));
    if (state.total == 0 || state.stage == TransferProgress::Stage::Connecting) {
        dialog.setMaximum(0);  // a busy bar while the size is unknown
        return;
    }
    dialog.setMaximum(kSteps);
    dialog.setValue(
        static_cast<int>(std::min<std::uint64_t>(state.done, state.total) * kSteps / state.total));
}

// The busy cursor for as long as the object lives.
class BusyScope {
public:
    BusyScope() { AppBusyCursor().SetBusy(); }
    ~BusyScope() { AppBusyCursor().Restore(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

}  // namespace

void UpdateProgressDialog::Run(const std::function<void(TransferProgress&)>& step) {
    TransferProgress progress;
    std::exception_ptr failure;
    std::atomic<bool> finished{false};
    QEventLoop loop;
    std::thread worker([&] {
        try {
            step(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    {
        BusyScope busy;
        // A quick update ends here: the window keeps drawing, the user's input waits.
        QTimer::singleShot(kQuietMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!finished) {
        QProgressDialog dialog(m_owner);
        dialog.setObjectName("UpdateProgress");
        dialog.setWindowTitle("检查更新");
        dialog.setCancelButtonText("取消");
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setMinimumDuration(0);
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        dialog.setMinimumWidth(360);
        Show(dialog, progress);
        QObject::connect(&dialog, &QProgressDialog::canceled, [&] {
            progress.Cancel();
            dialog.setLabelText("正在取消……");
        });
        QTimer refresh;
        QObject::connect(&refresh, &QTimer::timeout, [&] { Show(dialog, progress); });
        refresh.start(kRefreshMs);
        dialog.show();
        while (!finished) loop.exec();
    }
    worker.join();
    if (failure) std::rethrow_exception(failure);
}
