#pragma once

#include "shell/UFrmInfoBase2.h"

// The city coordinates screen: the city tree with longitude and latitude.
class TFrmLocation : public TFrmInfoBase2 {
    Q_OBJECT

public:
    explicit TFrmLocation(QWidget* owner = nullptr);
};
