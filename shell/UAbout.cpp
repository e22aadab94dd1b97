#include "shell/UAbout.h"

#include <QPixmap>
#include <QPushButton>

#include "app/UCommon.h"
#include "platform/DesktopServices.h"
#include "shell/ClickLabel.h"
#include "shell/WebAddresses.h"

static void InitShellResources() { Q_INIT_RESOURCE(shell); }

namespace {

// A font height is that of the character cell, internal leading included, as the form designer
// counts it; the glyphs are about an eighth smaller. So "软件更新地址：" ends before the address.
int PixelSizeOfCellHeight(int cellHeight) { return cellHeight * 7 / 8; }

template <class Label>
Label* NewAboutLabel(QWidget* parent, const char* name, const QString& text, int left, int top,
                     int cellHeight, bool bold = false) {
    auto* label = new Label(parent);
    label->setObjectName(name);
    label->setText(text);
    QFont font = label->font();
    font.setPixelSize(PixelSizeOfCellHeight(cellHeight));
    font.setBold(bold);
    label->setFont(font);
    label->adjustSize();
    label->move(left, top);
    return label;
}

ClickLabel* NewPicture(QWidget* parent, const char* name, const QString& resource, QRect place) {
    auto* picture = new ClickLabel(parent);
    picture->setObjectName(name);
    picture->setPixmap(QPixmap(resource));
    picture->setAlignment(Qt::AlignCenter);
    picture->setGeometry(place);
    return picture;
}

}  // namespace

TFrmAbout::TFrmAbout(QWidget* owner) : TFrmGenCloseBase(owner) {
    InitShellResources();
    setObjectName("FrmAbout");
    setWindowTitle("关于");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    SetClientSize(462, 340);
    setFixedSize(462, 340);

    Image1 = NewPicture(this, "Image1", ":/shell/images/forum-banner.png", {30, 8, 401, 97});
    Image2 = NewPicture(this, "Image2", ":/shell/images/maker-banner.png", {30, 104, 401, 60});
    cxLabel1 =
        NewAboutLabel<QLabel>(this, "cxLabel1", "Solvane - 光电系统设计软件", 25, 175, 24, true);
    lbVersion = NewAboutLabel<QLabel>(this, "lbVersion", "版本 Alpha ", 25, 215, 15);
    cxLabel4 =
        NewAboutLabel<QLabel>(this, "cxLabel4", "Korvex 软件出品，保留所有权利。", 25, 237, 15);
    cxLabel3 = NewAboutLabel<QLabel>(this, "cxLabel3", "软件更新地址：", 25, 279, 15);
    lbURL = NewAboutLabel<ClickLabel>(this, "lbURL", SoftwareUpdateAddress(), 119, 279, 15);
    lbURL->ShowAsLink();

    cxbClose = new QPushButton("关 闭", this);
    cxbClose->setObjectName("cxbClose");
    cxbClose->setGeometry(197, 306, 75, 25);

    connect(Image1, &ClickLabel::clicked, this, &TFrmAbout::Image1Click);
    connect(Image2, &ClickLabel::clicked, this, &TFrmAbout::Image2Click);
    connect(lbURL, &ClickLabel::clicked, this, &TFrmAbout::lbURLClick);
    connect(cxbClose, &QPushButton::clicked, this, &TFrmAbout::cxbCloseClick);
}

void TFrmAbout::FormCreate() {
    PlaceCentredOnScreen();
    lbVersion->setText("版本 Alpha " + QString::fromStdString(GetFileVersionText()));
    lbVersion->adjustSize();
}

void TFrmAbout::Image1Click() { Desktop().OpenUrl(QUrl(ForumHomeAddress())); }

void TFrmAbout::Image2Click() { Desktop().OpenUrl(QUrl(MakerAddress())); }

void TFrmAbout::lbURLClick() { Desktop().OpenUrl(QUrl(lbURL->text())); }

void TFrmAbout::cxbCloseClick() { Close(); }
