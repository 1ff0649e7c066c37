/*
 * Draws a wrapped caption with some phrases in another font. emphasise() stores each phrase as a
 * character range, and layOut() applies the stored ranges whenever the text is measured or
 * painted. Both uses share layOut(), so the height reported for a width matches the lines drawn at
 * that width. The ranges are positions in the caption as it stood at the call, so set the text
 * before emphasising.
 */
#include "shell/ui/emphasis_label.h"

#include <QPainter>
#include <QTextOption>
#include <cmath>

namespace gx::ui {

EmphasisLabel::EmphasisLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

bool EmphasisLabel::emphasise(const QString& phrase, const QFont& font, int from) {
    const int at = text().indexOf(phrase, from);
    // indexOf() can find an empty phrase, so that case needs its own test.
    if (phrase.isEmpty() || at < 0)
        return false;
    QTextLayout::FormatRange range;
    range.start = at;
    range.length = static_cast<int>(phrase.size());
    range.format.setFont(font);
    ranges_.append(range);
    // Another font can change the wrapping and so the height; update() alone would only repaint.
    updateGeometry();
    update();
    return true;
}

qreal EmphasisLabel::layOut(QTextLayout& layout, qreal width) const {
    // Only the horizontal part applies per line; paintEvent() handles the vertical part.
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.setFont(font());
    layout.setFormats(ranges_);
    layout.beginLayout();
    qreal y = 0;
    // Each line takes at least one character, so this ends after at most text().size() lines.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

int EmphasisLabel::heightForWidth(int width) const {
    QTextLayout layout(text());
    const QMargins m = contentsMargins();
    // Rounded up so the last line is not cut: 30.2 with margins of 2 gives 31 + 4 = 35.
    return static_cast<int>(std::ceil(layOut(layout, qMax(1, width - m.left() - m.right())))) + m.top() +
           m.bottom();
}

QSize EmphasisLabel::sizeHint() const {
    const int width = qMax(minimumWidth(), fontMetrics().averageCharWidth() * 60);
    return QSize(width, heightForWidth(width));
}

QSize EmphasisLabel::minimumSizeHint() const {
    const int width = fontMetrics().averageCharWidth() * 20;
    return QSize(width, heightForWidth(width));
}

void EmphasisLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = contentsRect();
    QTextLayout layout(text());
    const qreal used = layOut(layout, r.width());
    qreal top = r.top();
    if (alignment() & Qt::AlignVCenter)
        top += (r.height() - used) / 2;
    else if (alignment() & Qt::AlignBottom)
        top += r.height() - used;
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, QPointF(r.left(), top));
}

} // namespace gx::ui
