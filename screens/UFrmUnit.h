#pragma once

#include "shell/UFrmInfoBase.h"

// The units screen: the measurement units of the equipment lines.
class TFrmUnit : public TFrmInfoBase {
    Q_OBJECT

public:
    explicit TFrmUnit(QWidget* owner = nullptr);
};
