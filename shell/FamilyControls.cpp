#include "shell/FamilyControls.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The client area of a page of a page control that fills a form of the design size below the
// tool bar.
constexpr int kPageWidth = 684;
constexpr int kPageHeight = 399;
}  // namespace

QTabWidget* NewPageControl(QWidget* form, const char* name) {
    auto* pages = new QTabWidget(form);
    pages->setObjectName(name);
    return pages;
}

QWidget* NewLightBluePage(QTabWidget* pages, const char* name) {
    auto* page = new QWidget;
    page->setObjectName(name);
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, QColor(164, 196, 235));
    page->setPalette(palette);
    pages->addTab(page, name);
    return page;
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption, int left, int top,
                 bool bold) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    label->adjustSize();
    label->move(left, top);
    return label;
}

void AnchorToAllSides(QWidget* page, QWidget* control, int left, int top, int width, int height) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(left, top, kPageWidth - left - width, kPageHeight - top - height);
    layout->addWidget(control);
}
