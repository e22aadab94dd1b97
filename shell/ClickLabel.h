#pragma once

#include <QLabel>

// A label that answers a click of the left mouse button, with the hand cursor: the web links
// and pictures that open an address.
class ClickLabel : public QLabel {
    Q_OBJECT

public:
    explicit ClickLabel(QWidget* parent = nullptr);
    // Blue underlined text, as links are drawn.
    void ShowAsLink();

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
