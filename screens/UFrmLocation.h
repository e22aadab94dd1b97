#pragma once

#include "shell/UFrmInfoBase2.h"

// The city coordinates screen: the city tree with longitude and latitude, read only. The tree
// fills the page; the only command is closing.
class TFrmLocation : public TFrmInfoBase2 {
    Q_OBJECT

public:
    explicit TFrmLocation(QWidget* owner = nullptr);

    // The family's creation step, then the tree on DMSuntime's city table with coordinates.
    void FormCreate() override;
};
