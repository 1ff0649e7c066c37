#pragma once
// Draws a picture (gx::ChartData, the model's figures) with Qt Charts onto any painter: the
// chart window, a printout page (vectors into the PDF), a PNG or an SVG file.
// Qt Charts is made of graphics widgets: a QApplication must exist before anything is drawn.
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <memory>

#include "core/chart_data.h"

class QChart;
class QPainter;

namespace gx::charts {

// One plot as a Qt chart (no animation, no shadow: the same picture on every device).
std::unique_ptr<QChart> buildChart(const ChartPlot& plot);

// The size the picture is laid out at before it is scaled into a target: a picture keeps its
// proportions and its lettering wherever it is drawn.
QSizeF naturalSize(const ChartData& data);

// Draws the whole picture (title, plots one under the other, their notes) into target, scaled
// to fit and centred. Draws nothing for an empty picture.
void paint(QPainter& painter, const ChartData& data, const QRectF& target);

// The picture on white, `size` pixels.
QImage toImage(const ChartData& data, const QSize& size);
// Writes the picture as a PNG or an SVG file; false (and `error` set) when the file cannot be
// written. A file is written beside the target first and put in place once complete; a device
// or a FIFO under the name is written directly (never replaced).
bool writePng(const ChartData& data, const QString& path, QString* error = nullptr);
bool writeSvg(const ChartData& data, const QString& path, QString* error = nullptr);

} // namespace gx::charts
