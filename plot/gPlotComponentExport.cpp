// The plot rendered into other targets than its window: the clipboard, a snapshot picture, image files
// and the printer, where X axis 0's range is spread over pages.

#include "plot/gPlotComponent.h"

#include "platform/core/FileIO.h"
#include "platform/gui/Printing.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace kv {

// The test seam for printing: when set, ExportMakePrinter and PrintSizeToFillPage build their
// printer through this factory instead of Qt's system printer.
std::function<std::unique_ptr<TgPlotPrinter>()> TgPlotPrinter::PrinterFactory;
// When set, this replaces Qt's print dialog in ExecuteDialog; it gets the document title and its
// result counts as accepted or cancelled.
std::function<bool(const std::string& title)> TgPlotPrinter::DialogHook;

namespace {

// The runner lives in a function-local static, so it exists from the first call and
// gSetPlotPreviewRunner and PreviewChart share the same one.
TgPlotPreviewRunner& ExportPreviewRunner() {
    static TgPlotPreviewRunner runner;
    return runner;
}

// Qt's printer; `toFile` prints into a PDF in the platform's print folder.
class ExportSystemPrinter : public TgPlotPrinter {
public:
    explicit ExportSystemPrinter(bool toFile) : FPrinter(QPrinter::HighResolution), FToFile(toFile) {
        FPrinter.setFullPage(true); // the page's origin is the paper's corner; margins are ours
    }
    // A printer chosen by name only applies to real printing; a PDF file ignores it. A name that
    // matches no installed printer leaves the current printer selected.
    void SelectPrinter(const std::string& name) override {
        if (FToFile)
            return;
        for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
            if (info.printerName() == QString::fromStdString(name))
                FPrinter.setPrinterName(info.printerName());
    }
    void SetOrientation(TPrinterOrientation orientation) override {
        FPrinter.setPageOrientation(orientation == TPrinterOrientation::poLandscape ? QPageLayout::Landscape
                                                                                    : QPageLayout::Portrait);
    }
    void SetTitle(const std::string& title) override {
        FTitle = title;
        FPrinter.setDocName(QString::fromStdString(title));
    }
    // A true result means the dialog was accepted; PrintChart returns before touching the plot on
    // false.
    bool ExecuteDialog() override {
        if (DialogHook)
            return DialogHook(FTitle);
        QPrintDialog dialog(&FPrinter);
        return dialog.exec() == QDialog::Accepted;
    }
    double PaperWidthInches() override { return PaperInches().width(); }
    double PaperHeightInches() override { return PaperInches().height(); }
    // Both directions report the printer's single resolution, so pixels are square.
    int DpiX() override { return FPrinter.resolution(); }
    int DpiY() override { return FPrinter.resolution(); }
    // For a PDF, the title becomes the file name: slashes, backslashes and control characters
    // become '_', and a blank title gives "Document.pdf" in the print output folder.
    void BeginDoc() override {
        if (FToFile) {
            QString name = QString::fromStdString(FTitle).trimmed();
            for (QChar& c : name)
                if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
                    c = QLatin1Char('_');
            if (name.isEmpty())
                name = QStringLiteral("Document");
            FPrinter.setOutputFormat(QPrinter::PdfFormat);
            FFileName =
                QDir(QString::fromStdString(PrintOutputFolder())).filePath(name + ".pdf").toStdString();
            // The buffer is emptied and reopened for each document, so a second BeginDoc does not
            // append to the first PDF.
            FPdfBytes.setData(QByteArray());
            FPdfBytes.open(QIODevice::WriteOnly);
            FPdf = PdfWriterLike(FPrinter, FPdfBytes, FTitle);
        }
        // The painter draws on the PDF writer when there is one, otherwise on the printer; pages,
        // NewPage and EndDoc follow the same choice.
        if (!FPainter.begin(FPdf ? static_cast<QPaintDevice*>(FPdf.get()) : &FPrinter))
            throw EKvError("The printer could not start the document");
    }
    QPainter& Painter() override { return FPainter; }
    void NewPage() override {
        if (FPdf)
            FPdf->newPage();
        else
            FPrinter.newPage();
    }
    // The painter is ended before the writer is released, and the writer is released before the
    // buffer is closed and read, so the saved bytes are the finished document.
    void EndDoc() override {
        if (FPainter.isActive())
            FPainter.end();
        if (!FPdf)
            return;
        FPdf.reset();
        FPdfBytes.close();
        // The file is written in one call from the whole buffer; a write failure throws out of
        // EndDoc.
        WriteFileAtomicOrRaise(FFileName,
                               std::string_view(FPdfBytes.data().constData(),
                                                static_cast<std::size_t>(FPdfBytes.data().size())));
    }

private:
    QSizeF PaperInches() const { return FPrinter.pageLayout().fullRect(QPageLayout::Inch).size(); }
    QPrinter FPrinter;
    // A document for a file is drawn in memory and saved whole, like every other file.
    QBuffer FPdfBytes;
    std::unique_ptr<QPdfWriter> FPdf;
    std::string FFileName;
    QPainter FPainter;
    std::string FTitle;
    bool FToFile;
};

// With no printer installed, printing falls back to a PDF file rather than failing.
std::unique_ptr<TgPlotPrinter> ExportMakePrinter() {
    if (TgPlotPrinter::PrinterFactory)
        return TgPlotPrinter::PrinterFactory();
    return std::make_unique<ExportSystemPrinter>(QPrinterInfo::availablePrinters().isEmpty());
}

// Bytes go through unsigned char because std::tolower is undefined for negative char values.
std::string ExportLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Hides every toolbar for a rendering and gives each its own visibility back afterwards.
class ExportToolBarsHidden {
public:
    // Every visibility is recorded before any toolbar is hidden, so the destructor can give each
    // toolbar its own state back.
    explicit ExportToolBarsHidden(TgPlotComponent& plot) : FPlot(plot) {
        for (int i = 0; i < plot.ToolBarCount(); ++i)
            FVisible.push_back(plot.GetToolBar(i)->Visible());
        for (int i = 0; i < plot.ToolBarCount(); ++i)
            plot.GetToolBar(i)->SetVisible(false);
    }
    ~ExportToolBarsHidden() {
        // The loop is bounded by both the current toolbar count and the recorded count, in case
        // toolbars were added or removed while they were hidden.
        for (int i = 0; i < FPlot.ToolBarCount() && i < static_cast<int>(FVisible.size()); ++i)
            FPlot.GetToolBar(i)->SetVisible(FVisible[static_cast<std::size_t>(i)]);
    }
    ExportToolBarsHidden(const ExportToolBarsHidden&) = delete;
    ExportToolBarsHidden& operator=(const ExportToolBarsHidden&) = delete;

private:
    TgPlotComponent& FPlot;
    std::vector<bool> FVisible;
};

// BeginUpdate now, EndUpdate however the scope is left.
class ExportUpdateScope {
public:
    explicit ExportUpdateScope(TgPlotComponent& plot) : FPlot(plot) { FPlot.BeginUpdate(); }
    ~ExportUpdateScope() { FPlot.EndUpdate(); }
    ExportUpdateScope(const ExportUpdateScope&) = delete;
    ExportUpdateScope& operator=(const ExportUpdateScope&) = delete;

private:
    TgPlotComponent& FPlot;
};

// The bytes are copied into the QByteArray, so the vector may be freed afterwards.
QByteArray ExportByteArray(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

} // namespace

void gSetPlotPreviewRunner(TgPlotPreviewRunner runner) {
    ExportPreviewRunner() = std::move(runner);
}

// Returns null when no printer is installed, and unlike ExportMakePrinter it never falls back to a
// PDF file.
std::unique_ptr<TgPlotPrinter> TgPlotPrinter::CurrentSystemPrinter() {
    if (QPrinterInfo::availablePrinters().isEmpty())
        return nullptr;
    return std::make_unique<ExportSystemPrinter>(false);
}

// ---------------------------------------------------------------------------------------------------
// Clipboard and snapshot

void TgPlotComponent::CopyToClipBoard() {
    // The update scope is declared before the toolbar guard, so it is destroyed after it: toolbars
    // get their visibility back while updates are still held.
    ExportUpdateScope update(*this);
    ExportToolBarsHidden hidden(*this);
    // Selection is cleared so that selection marks do not appear in the copied image.
    FMaster->DeSelectAll();
    auto mime = std::make_unique<QMimeData>();
    switch (FCopyToClipBoardFormat) {
    case TgPlotExportFormat::ipefMetaFile:
        // The SVG is paired with a raster image, so programs that cannot paste SVG still get a
        // picture.
        mime->setData(QStringLiteral("image/svg+xml"), ExportByteArray(GetBytesMetaFile()));
        mime->setImageData(RenderImage());
        break;
    case TgPlotExportFormat::ipefBitmap:
        mime->setImageData(RenderImage());
        break;
    case TgPlotExportFormat::ipefJPEG: {
        // Quality 100 is used; the same JPEG supplies both the JPEG bytes and the plain image.
        std::unique_ptr<TJPEGImage> jpeg = CreateJPEGImage(100, false);
        mime->setData(QStringLiteral("image/jpeg"), ExportByteArray(jpeg->SaveToBytes()));
        mime->setImageData(jpeg->ToImage());
        break;
    }
    }
    // The clipboard takes ownership of the mime data, so release hands it over instead of deleting
    // it.
    QGuiApplication::clipboard()->setMimeData(mime.release());
}

// A single picture object is kept and re-rendered on every call; the returned pointer stays owned
// by the component.
TPicture* TgPlotComponent::GetSnapShotPicture() {
    if (!FSnapShotPicture)
        FSnapShotPicture = std::make_unique<TPicture>();
    TBitmap bitmap;
    bitmap.FromImage(RenderImage());
    FSnapShotPicture->SetGraphic(&bitmap);
    return FSnapShotPicture.get();
}

// ---------------------------------------------------------------------------------------------------
// Image files

bool TgPlotComponent::SaveImageByExtension(const std::string& fileName) {
    // The dot must come after the last slash or backslash: "C:\dir.x\plot" has no extension and
    // returns false.
    const std::size_t dot = fileName.find_last_of('.');
    const std::size_t slash = fileName.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    const std::string ext = ExportLower(fileName.substr(dot + 1));
    if (ext == "bmp")
        SaveImageToBitmap(fileName);
    else if (ext == "svg" || ext == "emf")
        SaveImageToMetaFile(fileName);
    else if (ext == "jpg" || ext == "jpeg")
        SaveImageToJPEG(fileName, 100, true);
    else if (ext == "png")
        SaveImageToPNG(fileName, 9);
    else
        return false;
    return true;
}

void TgPlotComponent::Save() {
    if (!FSaveDialog)
        FSaveDialog = std::make_unique<TSaveDialog>(nullptr);
    static const char* const extensions[] = {"bmp", "svg", "jpg", "png"};
    FSaveDialog->SetInitialDir(FDefaultSaveImageDirectory);
    FSaveDialog->SetFilter("Bitmap (*.bmp)|*.bmp|Scalable Vector Graphics (*.svg)|*.svg|JPEG File "
                           "(*.jpg)|*.jpg|PNG (*.png)|*.png");
    FSaveDialog->SetFileName("Untitled");
    // Filter indexes start at 1, so format value 0 selects the first filter, Bitmap.
    FSaveDialog->SetFilterIndex(static_cast<int>(FDefaultSaveImageFormat) + 1);
    if (!FSaveDialog->Execute())
        return;
    FMaster->DeSelectAll();
    std::string fileName = FSaveDialog->FileName();
    if (SaveImageByExtension(fileName))
        return;
    // No known extension: the chosen filter decides.
    const int filter = std::clamp(FSaveDialog->FilterIndex(), 1, 4);
    fileName += std::string(".") + extensions[filter - 1];
    SaveImageByExtension(fileName);
}

// ---------------------------------------------------------------------------------------------------
// Printing

void TgPlotComponent::ReadPaperSize(TgPlotPrinter& printer) {
    FPrinterPaperWidthInches = printer.PaperWidthInches();
    FPrinterPaperHeightInches = printer.PaperHeightInches();
    // The paper size is kept in three units. For example, 8.5 inches gives 21.59 cm, and 5100
    // pixels at 600 dpi.
    FPrinterPaperWidthCentimeters = FPrinterPaperWidthInches * 2.54;
    FPrinterPaperHeightCentimeters = FPrinterPaperHeightInches * 2.54;
    FPrinterPaperWidthPixels = static_cast<int>(std::lround(printer.DpiX() * FPrinterPaperWidthInches));
    FPrinterPaperHeightPixels = static_cast<int>(std::lround(printer.DpiY() * FPrinterPaperHeightInches));
}

// Any failure, including one from the printer itself, comes out as an EKvError that starts with
// "Error Printing : ".
void TgPlotComponent::PrintChart() {
    try {
        std::unique_ptr<TgPlotPrinter> printer = ExportMakePrinter();
        printer->SetOrientation(FPrintOrientation);
        printer->SetTitle(FPrintDocumentName);
        if (FPrintShowDialog && !printer->ExecuteDialog())
            return;
        ExportUpdateScope update(*this);
        // By default the print range is X axis 0's visible range, so without handler changes to
        // the span it fits on one page.
        if (XAxisCount() > 0) {
            FPrintXStart = GetXAxis(0)->Min();
            FPrintXStop = GetXAxis(0)->Min() + GetXAxis(0)->Span();
        }
        PrintPages(*printer);
    } catch (const std::exception& e) {
        throw EKvError(std::string("Error Printing : ") + e.what());
    }
}

void TgPlotComponent::PrintPages(TgPlotPrinter& printer) {
    // A blank printer name keeps the printer that is already selected.
    const std::string name = QString::fromStdString(FPrinterName).trimmed().toStdString();
    if (!name.empty())
        printer.SelectPrinter(name);
    ReadPaperSize(printer);
    const int dpiX = printer.DpiX(), dpiY = printer.DpiY();
    const int offX = printer.OffsetX(), offY = printer.OffsetY();

    printer.BeginDoc();
    TgPlotAxis* axis = XAxisCount() > 0 ? GetXAxis(0) : nullptr;
    // The axis range, size and outer margins are saved before any page is drawn, because paging
    // moves the axis and handlers may resize the plot.
    const double oldMin = axis ? axis->Min() : 0, oldSpan = axis ? axis->Span() : 0;
    const int oldWidth = Width(), oldHeight = Height();
    const int margins[] = {FOuterMarginLeft, FOuterMarginTop, FOuterMarginRight, FOuterMarginBottom};
    // The restore step runs on both the normal and the throwing path, so the document is always
    // ended and the plot put back. The axis is only reset if it is still X axis 0, since handlers
    // can remove axes.
    auto restore = [&] {
        if (axis && XAxisCount() > 0 && GetXAxis(0) == axis)
            axis->SetMinSpan(oldMin, oldSpan);
        SetBounds(Left(), Top(), oldWidth, oldHeight);
        FOuterMarginLeft = margins[0];
        FOuterMarginTop = margins[1];
        FOuterMarginRight = margins[2];
        FOuterMarginBottom = margins[3];
        printer.EndDoc();
    };
    try {
        ExportToolBarsHidden hidden(*this);
        FMaster->DeSelectAll();
        if (OnBeforePrint)
            OnBeforePrint(this);
        // Pages advance by one axis span. For example, a start of 0, a stop of 100 and a span of
        // 30 give pages at 0, 30, 60 and 90; the fourth is marked last.
        int page = 1;
        if (axis)
            axis->SetMin(FPrintXStart);
        for (;;) {
            // Without an X axis the whole plot is one page.
            if (axis && axis->Min() >= FPrintXStop)
                break;
            const bool last = !axis || axis->Min() + axis->Span() >= FPrintXStop;
            if (OnBeforePrintPage)
                OnBeforePrintPage(this, page, last);
            // Clamping to 1 keeps the scale division defined for a zero-sized plot.
            const int w = std::max(Width(), 1), h = std::max(Height(), 1);
            // The smaller of the two ratios keeps the aspect ratio. For example, 5100 pixels of
            // paper minus 1 inch of margins at 600 dpi leaves 4500, which over a plot 900 wide
            // gives a scale of 5.
            const double scale =
                std::min((FPrinterPaperWidthPixels - (FPrintMarginLeft + FPrintMarginRight) * dpiX) / w,
                         (FPrinterPaperHeightPixels - (FPrintMarginTop + FPrintMarginBottom) * dpiY) / h);
            // The printer offset is subtracted, because full-page mode puts the origin at the
            // paper's corner.
            const int left = static_cast<int>(std::lround(dpiX * FPrintMarginLeft - offX));
            const int top = static_cast<int>(std::lround(dpiY * FPrintMarginTop - offY));
            const int right = static_cast<int>(std::lround(dpiX * FPrintMarginLeft - offX + w * scale));
            const int bottom = static_cast<int>(std::lround(dpiY * FPrintMarginTop - offY + h * scale));
            ReCalcLayout();
            const QImage image = RenderImage();
            QPainter& painter = printer.Painter();
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(QRect(left, top, right - left, bottom - top), image);
            // A span that does not move the axis forward (zero or negative) also ends printing,
            // which would otherwise loop forever on the same page.
            if (!axis || axis->Min() + axis->Span() <= axis->Min() ||
                axis->Min() + axis->Span() >= FPrintXStop)
                break;
            printer.NewPage();
            ++page;
            axis->SetMin(axis->Min() + axis->Span());
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    if (OnAfterPrint)
        OnAfterPrint(this);
}

// Height becomes width times the paper's height-to-width ratio. For example, width 850 on 8.5 by
// 11 paper gives height 1100.
void TgPlotComponent::PrintSizeToFillPage() {
    if (FPrinterPaperWidthInches <= 0) {
        // Before the first print: ask the current printer, if there is one.
        std::unique_ptr<TgPlotPrinter> printer = TgPlotPrinter::PrinterFactory
                                                     ? TgPlotPrinter::PrinterFactory()
                                                     : TgPlotPrinter::CurrentSystemPrinter();
        if (!printer)
            return;
        printer->SetOrientation(FPrintOrientation);
        ReadPaperSize(*printer);
        if (FPrinterPaperWidthInches <= 0)
            return;
    }
    // An earlier print's paper size is reused as it stands, including its orientation.
    SetHeight(static_cast<int>(Width() * FPrinterPaperHeightInches / FPrinterPaperWidthInches));
    ReCalcLayout();
}

void TgPlotComponent::PrintAdjustXSpanToMinutesPerMillimeter(double minutesPerMillimeter) {
    // This needs a paper height from an earlier ReadPaperSize; without one it does nothing.
    if (XAxisCount() == 0 || Height() <= 0 || FPrinterPaperHeightInches <= 0)
        return;
    // Layout is recalculated first so the axis pixel ends are current.
    ReCalcLayout();
    TgPlotAxis* axis = GetXAxis(0);
    const double length = std::abs(axis->MaxPixels() - axis->MinPixels());
    // The span is the axis's printed length in millimetres times the minutes per millimetre,
    // divided by 1440, i.e. as a fraction of a day. For example, 500 axis pixels on a plot 1000
    // high over 10 printable inches is 5 inches, or 127 mm; at 2 that is 254 minutes, or about
    // 0.176.
    axis->SetSpan(length * (FPrinterPaperHeightInches - FPrintMarginTop - FPrintMarginBottom) / Height() *
                  25.4 * minutesPerMillimeter / 1440);
}

void TgPlotComponent::PreviewChart() {
    // Without a runner set by gSetPlotPreviewRunner, preview does nothing.
    if (ExportPreviewRunner())
        ExportPreviewRunner()(*this);
}

} // namespace kv
