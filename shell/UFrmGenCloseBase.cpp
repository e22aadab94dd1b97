#include "shell/UFrmGenCloseBase.h"

#include <QCloseEvent>

TFrmGenCloseBase::TFrmGenCloseBase(QWidget* owner) : TFrmGenCloseBase(owner, FormKind::Separate) {}

TFrmGenCloseBase::TFrmGenCloseBase(QWidget* owner, FormKind kind) : FormBase(owner, kind) {}

void TFrmGenCloseBase::FormCreate() { PlaceByFamilyRule(); }

void TFrmGenCloseBase::FormClose(QCloseEvent* event) {
    Frame()->setAttribute(Qt::WA_DeleteOnClose);
    event->accept();
}
