#include "charts/chart_render.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHorizontalStackedBarSeries>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QSaveFile>
#include <QStackedBarSeries>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

namespace gx::charts {

namespace {

constexpr double kWidth = 720;      // the width every picture is laid out at, in points
constexpr double kPlotHeight = 300; // each plot
constexpr double kTitleHeight = 30;
constexpr double kNoteHeight = 18;
const char* const kFamily = "DejaVu Sans";

// Sizes in the picture's own units, never in points: a point grows with the device's
// resolution, and the picture is drawn on screens, images and 1200 dpi PDF pages alike.
QFont font(int pixels, bool bold = false) {
    QFont f(QString::fromLatin1(kFamily));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// A finite figure for the axes: a value that is not a number never reaches the picture.
double finite(double v) {
    return std::isfinite(v) ? v : 0;
}

const QColor kColours[] = {QColor("#1f5f99"), QColor("#d9822b"), QColor("#3c8d40"), QColor("#b03a48"),
                           QColor("#6a4c93"), QColor("#8c6d31"), QColor("#2a9d8f"), QColor("#7f7f7f")};

QColor colour(std::size_t i) {
    return kColours[i % (sizeof kColours / sizeof kColours[0])];
}

void styleAxis(QAbstractAxis* axis, const std::string& title) {
    axis->setLabelsFont(font(11));
    axis->setTitleFont(font(11, true));
    axis->setTitleText(q(title));
}

// A figure on an axis: grouped in threes by spaces as every figure of the program is, with as
// many decimals as the step between the ticks needs; never "-0".
QString axisFigure(double v, int decimals) {
    QString text = QString::number(std::abs(v), 'f', decimals);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    for (qsizetype i = (point < 0 ? text.size() : point) - 3; i > 0; i -= 3)
        text.insert(i, QLatin1Char(' '));
    const bool zero = std::none_of(text.begin(), text.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    return v < 0 && !zero ? QLatin1Char('-') + text : text;
}

// The step between ticks: 1, 2 or 5 times a power of ten, giving at most `most` ticks over the
// span; on an axis that counts whole months or years, a whole number.
double tickStep(double span, int most, bool whole) {
    const double rough = span / std::max(1, most - 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = 10 * magnitude;
    for (double m : {1.0, 2.0, 5.0})
        if (m * magnitude >= rough * (1 - 1e-9)) {
            step = m * magnitude;
            break;
        }
    return whole ? std::max(1.0, std::round(step)) : step;
}

// An axis labelled by the program itself, at values it chose. A money axis reaches from and to
// a tick below and above the figures; an axis of whole months or years spans exactly the
// figures (a curve that ends at 12 years ends at the axis's end) with ticks on whole numbers
// only.
QCategoryAxis* figureAxis(double low, double high, const std::string& title, bool whole, int most) {
    if (!(high > low))
        high = low + 1;
    const double step = tickStep(high - low, most, whole);
    if (!whole) {
        low = std::floor(low / step + 1e-9) * step;
        high = std::ceil(high / step - 1e-9) * step;
    }
    const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setRange(low, high);
    axis->setStartValue(low);
    const double first = std::ceil(low / step - 1e-9) * step;
    for (int k = 0; k < 200; ++k) {
        const double tick = first + k * step;
        if (tick > high + step * 1e-9)
            break;
        axis->append(axisFigure(tick, decimals), tick);
    }
    styleAxis(axis, title);
    return axis;
}

bool wholeNumbers(const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(),
                       [](double v) { return std::isfinite(v) && v == std::floor(v); });
}

} // namespace

std::unique_ptr<QChart> buildChart(const ChartPlot& plot) {
    auto chart = std::make_unique<QChart>();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setDropShadowEnabled(false);
    chart->setBackgroundRoundness(0);
    chart->setBackgroundBrush(Qt::white);
    chart->setTheme(QChart::ChartThemeLight);
    chart->setBackgroundVisible(false);
    chart->setTitleFont(font(13, true));
    chart->setTitle(q(plot.title));
    chart->legend()->setFont(font(11));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setMargins(QMargins(4, 4, 4, 4));

    switch (plot.kind) {
    case ChartPlot::Kind::Lines: {
        double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
        bool first = true;
        std::vector<QLineSeries*> lines;
        for (std::size_t i = 0; i < plot.series.size(); ++i) {
            const auto& s = plot.series[i];
            auto* line = new QLineSeries;
            line->setName(q(s.name));
            QPen pen(colour(i));
            pen.setWidthF(2);
            line->setPen(pen);
            QList<QPointF> points;
            const std::size_t n = std::min(s.x.size(), s.y.size());
            points.reserve(static_cast<qsizetype>(n));
            for (std::size_t k = 0; k < n; ++k) {
                const double x = finite(s.x[k]), y = finite(s.y[k]);
                points.append(QPointF(x, y));
                if (first) {
                    xLow = xHigh = x;
                    yLow = yHigh = y;
                    first = false;
                }
                xLow = std::min(xLow, x);
                xHigh = std::max(xHigh, x);
                yLow = std::min(yLow, y);
                yHigh = std::max(yHigh, y);
            }
            line->replace(points);
            chart->addSeries(line);
            lines.push_back(line);
        }
        const bool wholeX = std::all_of(plot.series.begin(), plot.series.end(),
                                        [](const ChartSeries& s) { return wholeNumbers(s.x); });
        auto* x = figureAxis(xLow, xHigh, plot.xTitle, wholeX, 8);
        auto* y = figureAxis(std::min(0.0, yLow), yHigh, plot.yTitle, false, 7);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        for (auto* line : lines) {
            line->attachAxis(x);
            line->attachAxis(y);
        }
        break;
    }
    case ChartPlot::Kind::Bars:
    case ChartPlot::Kind::StackedBars: {
        QAbstractBarSeries* bars = plot.kind == ChartPlot::Kind::Bars
                                       ? static_cast<QAbstractBarSeries*>(new QBarSeries)
                                       : static_cast<QAbstractBarSeries*>(new QStackedBarSeries);
        double yLow = 0, yHigh = 0;
        std::vector<double> stackUp(plot.categories.size(), 0), stackDown(plot.categories.size(), 0);
        for (std::size_t i = 0; i < plot.series.size(); ++i) {
            auto* set = new QBarSet(q(plot.series[i].name));
            set->setColor(colour(i));
            set->setBorderColor(colour(i));
            for (std::size_t k = 0; k < plot.categories.size(); ++k) {
                const double v = k < plot.series[i].y.size() ? finite(plot.series[i].y[k]) : 0;
                set->append(v);
                if (plot.kind == ChartPlot::Kind::Bars) {
                    yLow = std::min(yLow, v);
                    yHigh = std::max(yHigh, v);
                } else {
                    (v < 0 ? stackDown[k] : stackUp[k]) += v;
                    yLow = std::min(yLow, stackDown[k]);
                    yHigh = std::max(yHigh, stackUp[k]);
                }
            }
            bars->append(set);
        }
        bars->setBarWidth(0.7);
        chart->addSeries(bars);
        auto* x = new QBarCategoryAxis;
        QStringList cats;
        // A long schedule gets every n-th year labelled, so the labels stay legible. The axis
        // needs each category distinct: an unlabelled one is that many zero-width spaces.
        const std::size_t step = plot.categories.size() <= 20 ? 1 : plot.categories.size() / 10;
        for (std::size_t k = 0; k < plot.categories.size(); ++k)
            cats << (k % step == 0 ? q(plot.categories[k]) : QString(static_cast<int>(k), QChar(0x200B)));
        x->append(cats);
        styleAxis(x, plot.xTitle);
        auto* y = figureAxis(yLow, yHigh, plot.yTitle, false, 7);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        bars->attachAxis(x);
        bars->attachAxis(y);
        break;
    }
    case ChartPlot::Kind::PartsBar: {
        auto* bars = new QHorizontalStackedBarSeries;
        double low = 0, high = 0;
        for (std::size_t i = 0; i < plot.series.size(); ++i) {
            const double v = plot.series[i].y.empty() ? 0 : finite(plot.series[i].y.front());
            auto* set = new QBarSet(i < plot.labels.size() ? q(plot.labels[i]) : q(plot.series[i].name));
            set->setColor(colour(i));
            set->setBorderColor(Qt::white);
            set->append(v);
            (v < 0 ? low : high) += v;
            bars->append(set);
        }
        bars->setBarWidth(0.9);
        chart->addSeries(bars);
        auto* y = new QBarCategoryAxis;
        y->append(QStringList{QString()});
        y->setVisible(false);
        auto* x = figureAxis(low, high, plot.yTitle, false, 6);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        bars->attachAxis(x);
        bars->attachAxis(y);
        chart->legend()->setAlignment(Qt::AlignRight);
        break;
    }
    }
    return chart;
}

QSizeF naturalSize(const ChartData& data) {
    double h = data.title.empty() ? 0 : kTitleHeight;
    for (const auto& p : data.plots)
        h += kPlotHeight + kNoteHeight * static_cast<double>(p.notes.size());
    return QSizeF(kWidth, h);
}

void paint(QPainter& painter, const ChartData& data, const QRectF& target) {
    if (data.empty() || target.width() <= 0 || target.height() <= 0)
        return;
    const QSizeF natural = naturalSize(data);
    const double scale = std::min(target.width() / natural.width(), target.height() / natural.height());
    const QSizeF shown = natural * scale;
    const QPointF origin(target.x() + (target.width() - shown.width()) / 2,
                         target.y() + (target.height() - shown.height()) / 2);

    painter.save();
    painter.translate(origin);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    double y = 0;
    if (!data.title.empty()) {
        painter.setFont(font(16, true));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, 0, kWidth, kTitleHeight), Qt::AlignCenter, q(data.title));
        y += kTitleHeight;
    }
    for (const auto& plot : data.plots) {
        // The chart lives in a scene of its own only while it is drawn.
        QGraphicsScene scene;
        auto chart = buildChart(plot);
        QChart* c = chart.release();
        scene.addItem(c);
        c->setGeometry(QRectF(0, 0, kWidth, kPlotHeight));
        c->layout()->activate();
        scene.setSceneRect(0, 0, kWidth, kPlotHeight);
        scene.render(&painter, QRectF(0, y, kWidth, kPlotHeight), QRectF(0, 0, kWidth, kPlotHeight));
        y += kPlotHeight;
        painter.setFont(font(12));
        painter.setPen(Qt::black);
        for (const auto& note : plot.notes) {
            painter.drawText(QRectF(12, y, kWidth - 24, kNoteHeight), Qt::AlignLeft | Qt::AlignVCenter, q(note));
            y += kNoteHeight;
        }
    }
    painter.restore();
}

QImage toImage(const ChartData& data, const QSize& size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter, data, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

namespace {

// A regular file (or a name not yet taken) is written beside the name and put in place once
// complete, so that a failed write leaves no half picture. Anything else under the name (a
// device, a FIFO, a socket) is written directly, every write checked: putting a file in its
// place would replace the device itself.
bool writeBytes(const QByteArray& bytes, const QString& path, QString* error) {
    auto failed = [&](const QFileDevice& file) {
        if (error)
            *error = file.errorString();
        return false;
    };
    const QFileInfo target(path);
    if (target.exists() && !target.isFile()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size())
            return failed(file);
        file.close();
        if (file.error() != QFileDevice::NoError)
            return failed(file);
        return true;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        failed(file);
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return failed(file);
    return true;
}

} // namespace

bool writePng(const ChartData& data, const QString& path, QString* error) {
    const QSizeF n = naturalSize(data) * 1.5;
    const QImage image = toImage(data, n.toSize());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        if (error)
            *error = QStringLiteral("the picture could not be made");
        return false;
    }
    return writeBytes(buffer.data(), path, error);
}

bool writeSvg(const ChartData& data, const QString& path, QString* error) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        const QSizeF n = naturalSize(data);
        svg.setSize(n.toSize());
        svg.setViewBox(QRectF(QPointF(0, 0), n));
        svg.setTitle(q(data.title));
        svg.setDescription(QStringLiteral("Grossup 2025"));
        QPainter painter(&svg);
        painter.fillRect(QRectF(QPointF(0, 0), n), Qt::white);
        paint(painter, data, QRectF(QPointF(0, 0), n));
        painter.end();
    }
    return writeBytes(buffer.data(), path, error);
}

} // namespace gx::charts
