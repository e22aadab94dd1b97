#include "shell/UFrmLog.h"

#include <QPlainTextEdit>
#include <QToolBar>

TFrmLog::TFrmLog(QWidget* owner) : TFrmNoCloseBase(owner) {
    setObjectName("FrmLog");
    setWindowTitle("Recorded Logs");
    barMain->hide();
    memoLog = new QPlainTextEdit;
    memoLog->setObjectName("memoLog");
    SetContent(memoLog);
}

void TFrmLog::FormCreate() {
    Frame()->resize(Frame()->width(), 520);
    PlaceByFamilyRule();
    MoveFrameBy(10, 40);
}
