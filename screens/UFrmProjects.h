#pragma once

#include "shell/UFrmBillMasterDetailBase.h"

// The projects screen: the engineering projects and their equipment lines.
class TFrmProjects : public TFrmBillMasterDetailBase {
    Q_OBJECT

public:
    explicit TFrmProjects(QWidget* owner = nullptr);
};
