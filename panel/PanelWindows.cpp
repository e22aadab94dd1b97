#include "panel/PanelWindows.h"

#include "panel/UFrmMonthChart.h"
#include "panel/UFrmWeatherCheck.h"
#include "shell/UFrmMain.h"

void OpenMonthChart(SizingFeed* feed, FormBase* beside) {
    if (FrmMain) FrmMain->ShowChildForm<TFrmMonthChart>()->Follow(feed, beside);
}

void OpenWeatherCheck(SizingFeed* feed) {
    if (FrmMain) FrmMain->ShowChildForm<TFrmWeatherCheck>()->Follow(feed);
}
