#include "panel/PanelWindows.h"

#include <QMetaObject>

#include "app/AppError.h"
#include "panel/SizingFeed.h"
#include "shell/FormBase.h"
#include "shell/UFrmMain.h"

// The windows come from the chart module, which the panel cannot link: each is opened by its
// class name and asked to follow by its invokable Follow.
void OpenMonthChart(SizingFeed* feed, FormBase* beside) {
    if (!FrmMain) return;
    QWidget* chart = FrmMain->ShowChartWindow("TFrmMonthChart");
    if (!QMetaObject::invokeMethod(chart, "Follow", Q_ARG(SizingFeed*, feed),
                                   Q_ARG(FormBase*, beside)))
        throw AppError("月度图表无法跟随计算面板。");
}

void OpenWeatherCheck(SizingFeed* feed) {
    if (!FrmMain) return;
    QWidget* check = FrmMain->ShowChartWindow("TFrmWeatherCheck");
    if (!QMetaObject::invokeMethod(check, "Follow", Q_ARG(SizingFeed*, feed)))
        throw AppError("历史天气校核无法跟随计算面板。");
}
