#pragma once
// A read-only grid of figures (the old flex grid of the loan windows): a first row of column
// headings drawn as fixed cells, the rest plain text cells the window fills. Nothing can be
// typed into it; a cell can be selected to read it.
#include <QTableWidget>

namespace gx::ui {

class AmountGrid : public QTableWidget {
    Q_OBJECT
public:
    // rows and columns include the heading row.
    AmountGrid(const QString& objectName, int rows, int columns, QWidget* parent = nullptr);

    // Row 0 holds the headings.
    void setHeadings(const QStringList& headings, Qt::Alignment alignment = Qt::AlignCenter);
    void setCell(int row, int column, const QString& text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    QString cell(int row, int column) const;

    // Column widths in twips (1/1440 inch) at the screen's resolution.
    void setColumnWidthTwips(int column, int twips);
    // As wide and high as all columns and rows, so that nothing scrolls.
    void fitToContents();
};

} // namespace gx::ui
