#pragma once

#include "shell/UFrmGenCloseBase.h"

class ClickLabel;
class QLabel;
class QPushButton;

// The about box: the product's name and version, banner pictures that open the forum and the
// maker's site, and the address of the software-update page. A separate window, shown modally by
// its opener, who frees it.
class TFrmAbout : public TFrmGenCloseBase {
    Q_OBJECT

public:
    explicit TFrmAbout(QWidget* owner = nullptr);

    // Centred on the screen (no enlargement), the version label filled in.
    void FormCreate() override;

    void Image1Click();
    void Image2Click();
    void lbURLClick();
    void cxbCloseClick();

    ClickLabel* Image1;
    ClickLabel* Image2;
    QLabel* cxLabel1;
    QLabel* lbVersion;
    QLabel* cxLabel4;
    QLabel* cxLabel3;
    ClickLabel* lbURL;
    QPushButton* cxbClose;
};
