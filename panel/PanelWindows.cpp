#include "panel/PanelWindows.h"

#include "panel/UFrmMonthChart.h"
#include "panel/UFrmWeatherCheck.h"
#include "shell/UFrmMain.h"

void OpenMonthChart(SizingFeed* feed) {
    if (FrmMain) FrmMain->ShowChildForm<TFrmMonthChart>()->Follow(feed);
}

void OpenWeatherCheck(SizingFeed* feed) {
    if (FrmMain) FrmMain->ShowChildForm<TFrmWeatherCheck>()->Follow(feed);
}
