// Builds the help document: reads the user manual (Markdown, or HTML by its extension) and writes
// it as an A4 PDF with a footer on every page.
//
//   make_help <manual.md|manual.html> <output.pdf>
#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <cstdio>

namespace {

// Loads the manual into a QTextDocument, restyles its tables and headings, and paints it page by
// page through a QPainter onto a QPdfWriter. The order matters: content is loaded before styling,
// and styling and page size are settled before the page count is read, since the layout depends on
// them. The writer also serves as the layout's paint device, so text is measured at the resolution
// it is drawn at.
const QColor kHeading(0x1f, 0x3f, 0x66);
const QColor kRule(0x9f, 0xb3, 0xc4);
const QColor kHeaderCell(0xe4, 0xeb, 0xf1);

// Tables get thin ruled cells across the page, and a shaded header row.
void styleTables(QTextFrame* frame) {
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            // Works on a copy of the current format, so properties not set here survive
            // setFormat().
            QTextTableFormat format = table->format();
            format.setBorder(0.6);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderBrush(kRule);
            format.setBorderCollapse(true);
            format.setCellSpacing(0);
            format.setCellPadding(4);
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            format.setHeaderRowCount(1);
            table->setFormat(format);
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell cell = table->cellAt(0, column);
                QTextCharFormat cellFormat = cell.format();
                cellFormat.setBackground(kHeaderCell);
                cell.setFormat(cellFormat);
            }
        }
        // Recurses into tables too, so a table nested in a cell or other frame is also styled.
        styleTables(child);
    }
}

// Headings in the house colour, with some air above them.
void styleHeadings(QTextDocument& doc) {
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        // Level 0 marks a block that is not a heading.
        if (level == 0)
            continue;
        QTextCursor cursor(block);
        QTextBlockFormat blockFormat = block.blockFormat();
        blockFormat.setTopMargin(level == 1 ? 4 : 14);
        blockFormat.setBottomMargin(6);
        // setBlockFormat() replaces the whole format, so it must start from the block's own copy
        // or the heading level would be lost.
        cursor.setBlockFormat(blockFormat);
        cursor.select(QTextCursor::BlockUnderCursor);
        QTextCharFormat charFormat;
        charFormat.setForeground(kHeading);
        // Merging changes the colour alone; the size and weight the heading already has stay.
        cursor.mergeCharFormat(charFormat);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    // Qt's font handling needs the application object, so it must exist before any text is laid
    // out.
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_help <manual.md|manual.html> <output.pdf>\n");
        return 2;
    }
    const QString input = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    QFile source(input);
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make_help: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString text = QString::fromUtf8(source.readAll());

    QPdfWriter writer(output);
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 18, 20, 16), QPageLayout::Millimeter);
    writer.setTitle("Grossup 2025 Help");
    writer.setCreator("Grossup 2025");

    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&writer);
    QFont font("DejaVu Sans");
    font.setPointSizeF(9.5);
    doc.setDefaultFont(font);
    // Lower-casing lets "manual.HTML" take the HTML branch; any other suffix, or none, is read as
    // Markdown.
    const QString suffix = QFileInfo(input).suffix().toLower();
    if (suffix == "html" || suffix == "htm")
        doc.setHtml(text);
    else
        doc.setMarkdown(text, QTextDocument::MarkdownDialectGitHub);
    styleTables(doc.rootFrame());
    styleHeadings(doc);

    const int dpi = writer.resolution();
    const QRectF page = writer.pageLayout().paintRectPixels(dpi);
    // 0.3 inch, or 90 pixels at 300 dpi, is taken off the page height so body text never flows
    // into the footer.
    const qreal footerHeight = dpi * 0.3;
    doc.setPageSize(QSizeF(page.width(), page.height() - footerHeight));
    // Counted before painting because every footer prints the total.
    const int pages = doc.pageCount();
    const qreal bodyHeight = doc.pageSize().height();

    QPainter painter(&writer);
    if (!painter.isActive()) {
        std::fprintf(stderr, "make_help: cannot write %s\n", argv[2]);
        return 1;
    }
    QFont footerFont = font;
    footerFont.setPointSizeF(7.5);
    for (int i = 0; i < pages; ++i) {
        // The painter starts on the first page, so only later pages need a new one.
        if (i > 0)
            writer.newPage();
        painter.save();
        // Blocks that straddle a page boundary are drawn whole; the clip keeps the part that
        // belongs to the previous page out of this page's top margin.
        painter.setClipRect(QRectF(0, 0, page.width(), bodyHeight));
        // The document is one tall strip; for i = 2 it shifts up by two body heights, bringing the
        // third slice to the top. The clip above was set first, so it stays in page coordinates,
        // while context.clip below is in document coordinates.
        painter.translate(0, -i * bodyHeight);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, i * bodyHeight, page.width(), bodyHeight);
        doc.documentLayout()->draw(&painter, context);
        // Drops the shift and the clip, either of which would keep the footer from showing in its
        // place.
        painter.restore();

        // The footer uses the lower 70% of its strip, 63 of 90 pixels, leaving a 27-pixel gap
        // under the body.
        const QRectF footer(0, page.height() - footerHeight * 0.7, page.width(), footerHeight * 0.7);
        painter.setPen(QPen(kRule, dpi / 150.0));
        painter.drawLine(footer.topLeft(), footer.topRight());
        painter.setFont(footerFont);
        painter.setPen(Qt::darkGray);
        painter.drawText(footer, Qt::AlignLeft | Qt::AlignBottom, "Grossup 2025 Help");
        painter.drawText(footer, Qt::AlignRight | Qt::AlignBottom,
                         QString("Page %1 of %2").arg(i + 1).arg(pages));
    }
    painter.end();
    return 0;
}
