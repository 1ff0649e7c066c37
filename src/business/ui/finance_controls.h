#pragma once
// Small builders the loan comparison, inflation and daily-balance windows share.
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/spin_buttons.h"

namespace gx::ui {

inline QPushButton* namedButton(const char* name, const char* caption, QWidget* parent) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// A spin pair with its caption underneath.
inline QVBoxLayout* labelledSpin(SpinButtons* spin, const char* caption, QWidget* parent) {
    auto* box = new QVBoxLayout;
    box->setSpacing(2);
    box->addWidget(spin, 0, Qt::AlignHCenter);
    box->addWidget(new QLabel(QString::fromLatin1(caption), parent), 0, Qt::AlignHCenter);
    return box;
}

// One line of a figures grid: caption | "R" or nothing | figure | unit. Returns the caption.
inline QLabel* addFigureLine(QGridLayout* grid, int& row, const char* caption, const char* before, QWidget* figure,
                             const char* after) {
    QWidget* parent = figure->parentWidget();
    auto* c = new QLabel(QString::fromLatin1(caption), parent);
    c->setBuddy(figure);
    grid->addWidget(c, row, 0);
    grid->addWidget(new QLabel(QString::fromLatin1(before), parent), row, 1);
    grid->addWidget(figure, row, 2, Qt::AlignLeft);
    grid->addWidget(new QLabel(QString::fromLatin1(after), parent), row, 3);
    ++row;
    return c;
}

} // namespace gx::ui
