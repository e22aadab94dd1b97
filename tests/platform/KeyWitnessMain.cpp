// Another program on the desktop for the hot-key test: one window that reports on its standard
// output its X window id ("window <id>") once viewable, then every key it receives ("key <name>").
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>
#include <cstdio>

namespace {

class Witness : public QWidget {
protected:
    void keyPressEvent(QKeyEvent* event) override {
        std::printf("key %s\n", qPrintable(QKeySequence(event->key()).toString()));
        std::fflush(stdout);
    }
    // The first paint follows the server's exposure: only then is the window viewable and can
    // take the focus (a window only shown, not yet mapped, refuses it with BadMatch).
    void paintEvent(QPaintEvent*) override {
        if (m_reported) return;
        m_reported = true;
        std::printf("window %llu\n", static_cast<unsigned long long>(winId()));
        std::fflush(stdout);
    }

private:
    bool m_reported = false;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    Witness witness;
    witness.setWindowTitle("witness");
    witness.resize(200, 100);
    witness.show();
    return app.exec();
}
