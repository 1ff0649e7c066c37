#pragma once
// A word-wrapped plain-text label that sets some of its phrases in another font (bold,
// underlined), as the update notice does with "Software downloads". text() stays the plain
// caption; the phrases are drawn in place, so the lines flow around their wider glyphs.
#include <QLabel>
#include <QList>
#include <QTextLayout>

namespace gx::ui {

class EmphasisLabel : public QLabel {
    Q_OBJECT
public:
    explicit EmphasisLabel(const QString& text, QWidget* parent = nullptr);

    // Draws the first occurrence of `phrase` at or after `from` in `font`. Returns false when
    // the phrase is not in the text.
    bool emphasise(const QString& phrase, const QFont& font, int from = 0);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the text out within `width` and returns the height used.
    qreal layOut(QTextLayout& layout, qreal width) const;
    QList<QTextLayout::FormatRange> ranges_;
};

} // namespace gx::ui
