/*
 * Builds a table in which every cell has an item from the start, so the setters only write into
 * existing items. Scroll bars are off and the size policy is fixed, so the grid depends on
 * fitToContents() for its size; that size is a snapshot, and column widths have to be set before
 * it is taken.
 */
#include "widgets/amount_grid.h"

#include <QHeaderView>

namespace gx::ui {

AmountGrid::AmountGrid(const QString& objectName, int rows, int columns, QWidget* parent)
    : QTableWidget(rows, columns, parent) {
    setObjectName(objectName);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            setItem(r, c, new QTableWidgetItem);
}

void AmountGrid::setHeadings(const QStringList& headings, Qt::Alignment alignment) {
    const QBrush fixed = palette().button();
    // Stops at the shorter of the two: surplus headings are dropped, and columns without one stay
    // as they are.
    for (int c = 0; c < columnCount() && c < headings.size(); ++c) {
        QTableWidgetItem* it = item(0, c);
        it->setText(headings.at(c));
        it->setTextAlignment(alignment);
        it->setBackground(fixed);
        // Without the selectable flag a heading cannot be picked like a figure.
        it->setFlags(Qt::ItemIsEnabled);
    }
}

void AmountGrid::setCell(int row, int column, const QString& text, Qt::Alignment alignment) {
    QTableWidgetItem* it = item(row, column);
    it->setText(text);
    it->setTextAlignment(alignment);
}

QString AmountGrid::cell(int row, int column) const {
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

void AmountGrid::setColumnWidthTwips(int column, int twips) {
    // At 96 dpi, 1500 twips give 1500 * 96 / 1440 = 100 pixels.
    setColumnWidth(column, qRound(twips * logicalDpiX() / 1440.0));
}

void AmountGrid::fitToContents() {
    int width = 2 * frameWidth();
    for (int c = 0; c < columnCount(); ++c)
        width += columnWidth(c);
    int height = 2 * frameWidth();
    for (int r = 0; r < rowCount(); ++r)
        height += rowHeight(r);
    setFixedSize(width, height);
}

} // namespace gx::ui
