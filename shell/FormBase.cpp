#include "shell/FormBase.h"

#include <algorithm>

#include "shell/ErrorMessage.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "shell/FormPlacement.h"

FormBase::FormBase(QWidget* owner, FormKind kind)
    : QWidget(kind == FormKind::Separate ? owner : nullptr,
              kind == FormKind::Separate ? Qt::Window : Qt::Widget),
      m_kind(kind),
      m_owner(owner),
      m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The window colour of the palette is the platform's dialog face.
    setAutoFillBackground(true);
    resize(m_clientSize);
}

QWidget* FormBase::Frame() {
    if (m_subWindow) return m_subWindow;
    return this;
}

bool FormBase::Close() { return Frame()->close(); }

void FormBase::SetClientSize(int width, int height) {
    m_clientSize = QSize(width, height);
    updateGeometry();
    resize(m_clientSize);
    if (m_subWindow) m_subWindow->resize(m_subWindow->sizeHint());
}

QMdiArea* FormBase::OwnerArea() const {
    if (!m_owner) return nullptr;
    if (auto* area = qobject_cast<QMdiArea*>(m_owner.data())) return area;
    return m_owner->findChild<QMdiArea*>();
}

void FormBase::Realize() {
    if (m_kind != FormKind::Child || m_subWindow) return;
    QMdiArea* area = OwnerArea();
    if (!area) return;
    auto* sub = new QMdiSubWindow;
    sub->setWidget(this);
    area->addSubWindow(sub);
    m_subWindow = sub;
    // A new child window gets its design size; the sub-window adds its frame around it.
    sub->resize(sub->sizeHint());
    sub->show();
}

void FormBase::SetContent(QWidget* content) {
    for (int i = m_layout->count() - 1; i >= 0; --i)
        if (m_layout->itemAt(i)->spacerItem()) delete m_layout->takeAt(i);
    m_layout->addWidget(content, 1);
}

void FormBase::FormClose(QCloseEvent* event) { event->accept(); }

bool FormBase::MayClose() {
    try {
        return FormCloseQuery();
    } catch (...) {
        // A close query that fails (a save refused by the database) keeps the window open with
        // its data; the error is shown here, since the close would otherwise go through.
        ShowErrorMessage(CurrentErrorText());
        return false;
    }
}

void FormBase::closeEvent(QCloseEvent* event) {
    if (!MayClose()) {
        event->ignore();
        return;
    }
    FormClose(event);
    if (event->isAccepted()) emit FormClosed();
}

void FormBase::ShowModal() {
    setWindowModality(Qt::ApplicationModal);
    show();
    if (!isVisible()) return;
    QEventLoop loop;
    connect(this, &FormBase::FormClosed, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
}

void FormBase::PlaceByFamilyRule() {
    Frame()->setGeometry(FamilyPlacement(Frame()->size(), PrimaryScreenSize()));
}

void FormBase::KeepWithinOwnerArea() {
    if (!m_subWindow || !m_subWindow->parentWidget()) return;
    const QSize room = m_subWindow->parentWidget()->size();
    if (room.isEmpty()) return;
    QWidget* frame = Frame();
    frame->resize(frame->size().boundedTo(room));
    const QPoint place(std::clamp(frame->x(), 0, room.width() - frame->width()),
                       std::clamp(frame->y(), 0, room.height() - frame->height()));
    frame->move(place);
}

void FormBase::PlaceCentredOnScreen() {
    Frame()->move(CentredPlacement(Frame()->size(), PrimaryScreenSize()));
}

void FormBase::CentreOnOwner() {
    QWidget* frame = Frame();
    QSize area;
    if (m_subWindow && m_subWindow->parentWidget())
        area = m_subWindow->parentWidget()->size();
    else if (m_owner)
        area = m_owner->size();
    else
        area = PrimaryScreenSize();
    // Clamped so that the title bar stays reachable when the owner is smaller than the window.
    QPoint topLeft(std::max(0, (area.width() - frame->width()) / 2),
                   std::max(0, (area.height() - frame->height()) / 2));
    if (!m_subWindow && m_owner) topLeft += m_owner->mapToGlobal(QPoint(0, 0));
    frame->move(topLeft);
}

void FormBase::MoveFrameBy(int dx, int dy) {
    QWidget* frame = Frame();
    frame->move(frame->pos() + QPoint(dx, dy));
}
