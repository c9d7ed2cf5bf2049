// Printing through Qt's print support; a PDF file stands in for the printer where none exists.

#include "platform/gui/Printing.h"

#include "platform/core/FileIO.h"

#include <QBuffer>
#include <QDir>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace kv {

namespace {
std::string& OutputFolder() {
    static std::string folder;
    return folder;
}

QString SafeFileName(const std::string& caption) {
    QString name = QString::fromStdString(caption).trimmed();
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    return name.isEmpty() ? QStringLiteral("Document") : name;
}
} // namespace

void SetPrintOutputFolder(const std::string& folder) {
    OutputFolder() = folder;
}

std::string PrintOutputFolder() {
    if (!OutputFolder().empty())
        return OutputFolder();
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        docs = QDir::homePath();
    return docs.toStdString();
}

bool PrintJob(const std::string& caption, const std::function<bool(TPrintPage& page, int pageIndex)>& render,
              std::string* outputFile) {
    // A PDF at screen resolution keeps the page's pixel arithmetic the same as on screen.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setDocName(QString::fromStdString(caption));
    const bool toFile = !OutputFolder().empty() || QPrinterInfo::availablePrinters().isEmpty();
    // A PDF is drawn in memory and saved like every other file, so a failed save is reported and
    // leaves no part of a document behind.
    QBuffer pdfBytes;
    std::unique_ptr<QPdfWriter> pdf;
    QString path;
    if (toFile) {
        path = QDir(QString::fromStdString(PrintOutputFolder())).filePath(SafeFileName(caption) + ".pdf");
        printer.setOutputFormat(QPrinter::PdfFormat);
        pdfBytes.open(QIODevice::WriteOnly);
        pdf = PdfWriterLike(printer, pdfBytes, caption);
        if (outputFile)
            *outputFile = path.toStdString();
    }
    QPagedPaintDevice& device = pdf ? static_cast<QPagedPaintDevice&>(*pdf) : printer;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QRect page = device.pageLayout().paintRectPixels(printer.resolution());
    for (int index = 0;; ++index) {
        TPrintPage p;
        p.painter = &painter;
        p.dpiX = device.logicalDpiX();
        p.dpiY = device.logicalDpiY();
        p.pageRect = QRect(QPoint(0, 0), page.size());
        if (!render(p, index))
            break;
        if (index > 10000 || !device.newPage())
            break;
    }
    painter.end();
    if (!pdf)
        return true;
    pdf.reset();
    const QByteArray& bytes = pdfBytes.data();
    return WriteFileAtomic(path.toStdString(),
                           std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

std::unique_ptr<QPdfWriter> PdfWriterLike(const QPrinter& printer, QIODevice& target,
                                          const std::string& title) {
    auto pdf = std::make_unique<QPdfWriter>(&target);
    pdf->setTitle(QString::fromStdString(title));
    pdf->setResolution(printer.resolution());
    pdf->setPageLayout(printer.pageLayout());
    return pdf;
}

} // namespace kv
