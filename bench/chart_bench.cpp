// The picture of the longest loan (600 months): its series built from the model's schedule,
// and drawn with Qt Charts onto a window-sized image and onto a PDF page. Aim: under 50 ms for
// building and drawing together.
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "business/business_charts.h"
#include "business/loans.h"
#include "charts/chart_render.h"

namespace {

void typeLongestLoan(gx::LoansModel& m) {
    m.setPrincipal(99999999.99);
    m.setPeriod(600);
    m.setRate(11.75);
    m.calculate();
}

void BM_LoanChartBuild600(benchmark::State& state) {
    gx::SharedState s;
    gx::LoansModel m(s);
    typeLongestLoan(m);
    for (auto _ : state) {
        gx::ChartData d = gx::loansChart(m);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_LoanChartBuild600)->Unit(benchmark::kMillisecond);

// Built and drawn, as the chart window does on a Calculate.
void BM_LoanChartBuildAndDraw600(benchmark::State& state) {
    gx::SharedState s;
    gx::LoansModel m(s);
    typeLongestLoan(m);
    QImage image(1000, 760, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const gx::ChartData d = gx::loansChart(m);
        image.fill(Qt::white);
        QPainter p(&image);
        gx::charts::paint(p, d, QRectF(0, 0, 1000, 760));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_LoanChartBuildAndDraw600)->Unit(benchmark::kMillisecond);

// Built and drawn into a PDF page, as a printout does.
void BM_LoanChartBuildAndDrawPdf600(benchmark::State& state) {
    gx::SharedState s;
    gx::LoansModel m(s);
    typeLongestLoan(m);
    for (auto _ : state) {
        const gx::ChartData d = gx::loansChart(m);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        QPainter p(&pdf);
        gx::charts::paint(p, d, QRectF(0, 0, pdf.width(), pdf.height() / 2.0));
        p.end();
        benchmark::DoNotOptimize(buffer.data().size());
    }
}
BENCHMARK(BM_LoanChartBuildAndDrawPdf600)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
