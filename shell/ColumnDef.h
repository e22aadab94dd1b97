#pragma once

#include <QString>
#include <string>

// A column of a grid or tree list over a data table, as the screen defines it.
struct ColumnDef {
    std::string fieldName;
    QString caption;
    int width = 80;
    bool visible = true;
};
