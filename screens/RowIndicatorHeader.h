#pragma once

#include <QHeaderView>

// The row indicator column of a grid: a narrow vertical header without row numbers that marks
// the focused row with an arrow. Rows are as high as a line of the grid's text.
class RowIndicatorHeader : public QHeaderView {
    Q_OBJECT

public:
    static constexpr int kWidth = 18;

    explicit RowIndicatorHeader(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    void setSelectionModel(QItemSelectionModel* selectionModel) override;

protected:
    bool event(QEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};
