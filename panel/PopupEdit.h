#pragma once

#include <QLineEdit>

class QFrame;
class QToolButton;

// A read-only text field with a drop-down button whose drop-down is another control (a tree
// list, say): the user cannot type, the program writes the text. A click on the field or on
// the button opens the drop-down below the field; a click outside it or Escape closes it.
class PopupEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit PopupEdit(QWidget* parent = nullptr);

    // Makes control the drop-down: it moves into the pop-up frame and keeps its size there.
    void SetPopupControl(QWidget* control);
    QWidget* PopupControl() const { return m_control; }

    bool DroppedDown() const;
    void DropDown();
    void CloseUp();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ToggleDropDown();

    QToolButton* m_button;
    QFrame* m_popup;
    QWidget* m_control = nullptr;
};
