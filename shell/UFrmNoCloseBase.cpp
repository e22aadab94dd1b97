#include "shell/UFrmNoCloseBase.h"

#include <QAction>
#include <QCloseEvent>
#include <QToolBar>
#include <QVBoxLayout>

TFrmNoCloseBase::TFrmNoCloseBase(QWidget* owner) : FormBase(owner, FormKind::Child) {
    setObjectName("FrmNoCloseBase");
    BuildStandardActions(this, ActionFamily::ToolWindow);
    RootLayout()->addWidget(barMain);
    RootLayout()->addStretch(1);
    connect(actExit, &QAction::triggered, this, &TFrmNoCloseBase::actExitExecute);
}

void TFrmNoCloseBase::FormCreate() { PlaceByFamilyRule(); }

void TFrmNoCloseBase::FormClose(QCloseEvent* event) {
    event->ignore();
    Frame()->showMinimized();
}

void TFrmNoCloseBase::actExitExecute() { Close(); }
