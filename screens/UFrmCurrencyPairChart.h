#pragma once

#include "shell/UFrmDocBase.h"

// The test chart screen.
class TFrmCurrencyPairChart : public TFrmDocBase {
    Q_OBJECT

public:
    explicit TFrmCurrencyPairChart(QWidget* owner = nullptr);
};
