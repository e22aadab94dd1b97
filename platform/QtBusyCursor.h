#pragma once

#include "platform/BusyCursor.h"

// The application-wide wait cursor (QApplication's override cursor).
class QtBusyCursor : public BusyCursor {
public:
    void SetBusy() override;
    void Restore() override;
};
