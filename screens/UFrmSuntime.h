#pragma once

#include "shell/UFrmInfoBase2.h"

// The sunshine screen: the city tree with the cities' sunshine coefficients.
class TFrmSuntime : public TFrmInfoBase2 {
    Q_OBJECT

public:
    explicit TFrmSuntime(QWidget* owner = nullptr);
};
