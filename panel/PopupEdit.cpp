#include "panel/PopupEdit.h"

#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The drop-down's window: closes on Escape as well as on a click outside it.
class PopupFrame : public QFrame {
public:
    explicit PopupFrame(QWidget* parent) : QFrame(parent, Qt::Popup) {
        setFrameShape(QFrame::Box);
        setLineWidth(1);
        // The click outside that closes the drop-down does nothing else (not even reopen it
        // through the drop-down button).
        setAttribute(Qt::WA_NoMouseReplay);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            hide();
            return;
        }
        QFrame::keyPressEvent(event);
    }
};

}  // namespace

PopupEdit::PopupEdit(QWidget* parent)
    : QLineEdit(parent), m_button(new QToolButton(this)), m_popup(new PopupFrame(this)) {
    setReadOnly(true);
    m_button->setObjectName("dropDownButton");
    m_button->setArrowType(Qt::DownArrow);
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setAutoRaise(true);
    connect(m_button, &QToolButton::clicked, this, &PopupEdit::ToggleDropDown);
    new QVBoxLayout(m_popup);
    m_popup->layout()->setContentsMargins(1, 1, 1, 1);
}

void PopupEdit::SetPopupControl(QWidget* control) {
    m_control = control;
    const QSize size = control->size();
    m_popup->layout()->addWidget(control);
    control->show();
    m_popup->resize(size + QSize(2, 2));
}

bool PopupEdit::DroppedDown() const { return m_popup->isVisible(); }

void PopupEdit::DropDown() {
    if (!m_control || DroppedDown()) return;
    QPoint place = mapToGlobal(QPoint(0, height()));
    // Above the field where the screen has no room below it.
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        if (place.y() + m_popup->height() > available.bottom() &&
            mapToGlobal(QPoint(0, 0)).y() - m_popup->height() >= available.top())
            place.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
    }
    m_popup->move(place);
    m_popup->show();
    m_control->setFocus(Qt::PopupFocusReason);
}

void PopupEdit::CloseUp() { m_popup->hide(); }

void PopupEdit::ToggleDropDown() {
    if (DroppedDown())
        CloseUp();
    else
        DropDown();
}

void PopupEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) ToggleDropDown();
}

void PopupEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    const int side = height() - 4;
    m_button->setGeometry(width() - side - 2, 2, side, side);
    setTextMargins(0, 0, side, 0);
}
