#pragma once

#include <cstdint>

#include "shell/UFrmInfoBase2.h"

class QLabel;

// The sunshine screen: the city tree with the cities' sunshine coefficients and the date of the
// last online update. The coefficients change only through the online update ("检查更新").
class TFrmSuntime : public TFrmInfoBase2 {
    Q_OBJECT

public:
    explicit TFrmSuntime(QWidget* owner = nullptr);

    // The family's creation step, the tree on DMSuntime's sunshine table, then the stored
    // update mark in cxLabel2.
    void FormCreate() override;

    // "添加系数": the sunshine list page of the product's web server, in the browser.
    void dxBarButton1Click();
    // "检查更新": the online update; a new mark shows in cxLabel2.
    void actAddItemClick();

    QLabel* cxLabel2;

private:
    void ShowUpdateMark(std::int64_t mark);
};
