#pragma once
// Small builders the loan comparison, inflation and daily-balance windows share.
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <initializer_list>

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

// One line of a figures grid: caption | "R" or nothing | figure and unit. Returns the caption.
inline QLabel* addFigureLine(QGridLayout* grid, int& row, const char* caption, const char* before, QWidget* figure,
                             const char* after) {
    QWidget* parent = figure->parentWidget();
    auto* c = new QLabel(QString::fromLatin1(caption), parent);
    c->setBuddy(figure);
    grid->addWidget(c, row, 0);
    grid->addWidget(new QLabel(QString::fromLatin1(before), parent), row, 1);
    // The unit stands right after its figure, however wide the other figures are.
    auto* cell = new QHBoxLayout;
    cell->setSpacing(6);
    cell->addWidget(figure);
    if (*after)
        cell->addWidget(new QLabel(QString::fromLatin1(after), parent));
    cell->addStretch(1);
    grid->addLayout(cell, row, 2);
    ++row;
    return c;
}

// The buttons along the bottom: OK on the left, Calculate and Print on the right.
struct WindowButtons {
    QPushButton* ok;
    QPushButton* calculate;
    QPushButton* print;
    QHBoxLayout* row;
};

inline WindowButtons windowButtons(QWidget* parent) {
    WindowButtons b{namedButton("cmdOK", "&OK", parent), namedButton("cmdCalculate", "&Calculate", parent),
                    namedButton("cmdPrint", "&Print", parent), new QHBoxLayout};
    b.row->addWidget(b.ok);
    b.row->addStretch(1);
    b.row->addWidget(b.calculate);
    b.row->addWidget(b.print);
    return b;
}

// Two spin pairs side by side, each over its caption.
inline QHBoxLayout* spinRow(SpinButtons* first, const char* firstCaption, SpinButtons* second,
                            const char* secondCaption, QWidget* parent) {
    auto* spins = new QHBoxLayout;
    spins->addStretch(1);
    spins->addLayout(labelledSpin(first, firstCaption, parent));
    spins->addSpacing(24);
    spins->addLayout(labelledSpin(second, secondCaption, parent));
    spins->addStretch(1);
    return spins;
}

// The window's layout: the parts top to bottom.
inline void stackLayouts(QWidget* window, std::initializer_list<QLayout*> parts) {
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(16, 14, 16, 14);
    outer->setSpacing(12);
    for (QLayout* part : parts)
        outer->addLayout(part);
}

// Tab goes through the controls in this order.
inline void tabChain(std::initializer_list<QWidget*> controls) {
    const QWidget* previous = nullptr;
    for (QWidget* w : controls) {
        if (previous)
            QWidget::setTabOrder(const_cast<QWidget*>(previous), w);
        previous = w;
    }
}

} // namespace gx::ui
