/*
 * Tests that a 400 x 300 XY plot exported to image files, byte arrays, the clipboard, printers and
 * PDFs matches what RenderImage draws, and that the plot is put back as it was afterwards. Helpers
 * build the plot, read files back, decode pictures and compare pixels channel by channel. A fake
 * printer rasterises each page into a 440 x 340 image and logs the dialog, title, orientation and
 * document start and end; a scope object installs it through the printer factory. Each test that
 * sets a static hook, folder or factory resets it afterwards, so later tests see the defaults.
 */
#include "plot/gPlotComponent.h"

#include "plot/gXYPlot.h"

#include "platform/gui/Dialogs.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Printing.h"

#include "ErrorOf.h"
#include "tests/support/InChild.h"
#include "tests/support/TempFiles.h"
#include "tests/support/TestOutput.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace kvtest {
using namespace kv;

namespace {

// Every test starts from the same picture and span: tracking is off, and the print tests later
// expect the X axis to come back to min 0 and span 30.
std::unique_ptr<TgXYPlot> ExportPlot() {
    auto plot = std::make_unique<TgXYPlot>(nullptr);
    plot->SetBounds(0, 0, 400, 300);
    plot->GetXAxis(0)->SetTrackingEnabled(false);
    plot->GetXAxis(0)->SetMinSpan(0, 30);
    return plot;
}

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector rather
// than an error, so a missing export shows up as a failed decode or size check.
std::vector<std::uint8_t> ExportReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The largest difference of one colour channel between two images of the same size.
int ExportMaxDiff(const QImage& a, const QImage& b) {
    // 1000 is above any possible channel difference of 255, so a size mismatch (including a null
    // image from a failed decode) fails every comparison that expects 0 instead of reading pixels
    // out of range.
    if (a.size() != b.size())
        return 1000;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // Alpha is ignored; for example pixels (10,20,30) and (12,15,30) differ by 5 in green,
            // so 5 becomes the worst unless a larger difference is already recorded.
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// The mean difference per channel, for lossy formats.
double ExportMeanDiff(const QImage& a, const QImage& b) {
    // Sums the absolute difference of red, green and blue over every pixel; the callers check the
    // sizes match or compare images of the plot's own size.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    // Divides by three channels times the pixel count: for a 400 x 300 image that is 360000, so a
    // total difference of 720000 gives a mean of 2.
    return sum / (3.0 * a.width() * a.height());
}

// Decodes through the program's own picture loader, so any format it reads is accepted; converting
// to RGB32 makes every decoded image comparable pixel by pixel with the reference.
QImage ExportDecode(const std::vector<std::uint8_t>& bytes) {
    TPicture picture;
    picture.LoadFromBytes(bytes);
    return picture.Graphic()->ToImage().convertToFormat(QImage::Format_RGB32);
}

// The PNG an SVG export carries.
QImage ExportSvgPicture(const std::vector<std::uint8_t>& svg) {
    // The export is only accepted as SVG when the text starts with an XML declaration, contains an
    // svg element and embeds a base64 PNG data URI; otherwise a null image comes back.
    const std::string text(svg.begin(), svg.end());
    const std::string key = "data:image/png;base64,";
    const std::size_t at = text.find(key);
    if (text.rfind("<?xml", 0) != 0 || text.find("<svg") == std::string::npos || at == std::string::npos)
        return {};
    // The payload runs from just after the data URI prefix up to the next double quote, which
    // closes the attribute holding it.
    const std::size_t end = text.find('"', at);
    const QByteArray png = QByteArray::fromBase64(
        QByteArray::fromStdString(text.substr(at + key.size(), end - at - key.size())));
    return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
}

// A printer that rasterises each page into an image at a known resolution.
class ExportImagePrinter : public TgPlotPrinter {
public:
    // Filled in by the printer and read by the tests; the printer only holds a reference, so the
    // log must outlive every printer made from it.
    struct Log {
        std::vector<QImage> pages;
        bool dialogAsked = false, begun = false, ended = false;
        std::string title;
        TPrinterOrientation orientation = TPrinterOrientation::poPortrait;
    };
    // dialogAnswer is what ExecuteDialog returns, so false stands for a user cancelling the print
    // dialog.
    ExportImagePrinter(Log& log, bool dialogAnswer) : FLog(log), FAnswer(dialogAnswer) {}
    // Closing the document here records a page still open when printing stops early, such as when
    // a page handler throws, and sets ended.
    ~ExportImagePrinter() override { EndDoc(); }
    void SelectPrinter(const std::string&) override {}
    void SetOrientation(TPrinterOrientation o) override { FLog.orientation = o; }
    void SetTitle(const std::string& title) override { FLog.title = title; }
    bool ExecuteDialog() override {
        FLog.dialogAsked = true;
        return FAnswer;
    }
    // Letter paper in landscape at 40 pixels per inch: 440 x 340.
    double PaperWidthInches() override { return 11; }
    // At 40 dots per inch the paper is 11 * 40 = 440 by 8.5 * 40 = 340 pixels, the size StartPage
    // allocates.
    double PaperHeightInches() override { return 8.5; }
    int DpiX() override { return 40; }
    int DpiY() override { return 40; }
    // The first page is opened at once, so a document of n pages takes BeginDoc, n - 1 calls of
    // NewPage and EndDoc.
    void BeginDoc() override {
        FLog.begun = true;
        StartPage();
    }
    QPainter& Painter() override { return FPainter; }
    void NewPage() override {
        FinishPage();
        StartPage();
    }
    // Only acts while a page is being painted, so the destructor's call after an explicit EndDoc
    // neither ends the painter twice nor stores a duplicate page.
    void EndDoc() override {
        if (FPainter.isActive()) {
            FinishPage();
            FLog.ended = true;
        }
    }

private:
    // Each page starts as a fresh white image, so any pixel the plot does not draw on reads back
    // as pure white in the margin checks.
    void StartPage() {
        FPage = QImage(440, 340, QImage::Format_RGB32);
        FPage.fill(Qt::white);
        FPainter.begin(&FPage);
    }
    void FinishPage() {
        // The painter is ended before the page is stored so all its drawing is in the image that
        // goes into the log.
        FPainter.end();
        FLog.pages.push_back(FPage);
    }
    Log& FLog;
    bool FAnswer;
    QImage FPage;
    QPainter FPainter;
};

// Installs the image printer for one test.
class ExportPrinterScope {
public:
    // The factory captures this scope, so a print must finish while the scope is alive; its
    // destructor clears the factory so later prints do not reach a dead log.
    explicit ExportPrinterScope(bool dialogAnswer = true) {
        TgPlotPrinter::PrinterFactory = [this, dialogAnswer] {
            return std::make_unique<ExportImagePrinter>(log, dialogAnswer);
        };
    }
    ~ExportPrinterScope() { TgPlotPrinter::PrinterFactory = nullptr; }
    ExportImagePrinter::Log log;
};

// A snapshot taken in OnBeforePrintPage: the page number, whether it is the last, the X axis min
// and span, and whether toolbar 0 is visible while printing.
struct ExportPageEvent {
    int page;
    bool last;
    double min, span;
    bool toolBarVisible;
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// Image files and byte arrays

TEST(PlotExport, FilesAndBytesDecodeBackToThePlotAsRendered) {
    // The reference is the on-screen render; every export below must decode to this size and to
    // these pixels, exactly for lossless formats.
    auto plot = ExportPlot();
    const QImage reference = plot->RenderImage();
    ASSERT_EQ(reference.size(), QSize(400, 300));
    TempDir dir;
    struct Case {
        const char* name;
        std::function<std::vector<std::uint8_t>()> bytes; // the export, read back from wherever it went
        bool lossy;
    };
    const std::vector<Case> cases = {
        {"bmp file",
         [&] {
             // Each lambda writes when the loop calls it, then reads the file back, so file
             // exports and byte exports are checked the same way.
             plot->SaveImageToBitmap(dir / "a.bmp");
             return ExportReadFile(dir / "a.bmp");
         },
         false},
        {"png file",
         [&] {
             plot->SaveImageToPNG(dir / "a.png", 9);
             return ExportReadFile(dir / "a.png");
         },
         false},
        {"jpeg file",
         [&] {
             plot->SaveImageToJPEG(dir / "a.jpg", 100, true);
             return ExportReadFile(dir / "a.jpg");
         },
         true},
        {"png bytes", [&] { return plot->GetBytesPNG(0); }, false},
        {"jpeg bytes", [&] { return plot->GetBytesJPEG(90, false); }, true},
        {"jpeg image", [&] { return plot->CreateJPEGImage(100, false)->SaveToBytes(); }, true},
    };
    // JPEG is lossy, so its cases pass on a mean channel difference under 3; the others must match
    // every pixel exactly.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage decoded = ExportDecode(c.bytes());
        ASSERT_EQ(decoded.size(), reference.size());
        if (c.lossy)
            EXPECT_LT(ExportMeanDiff(decoded, reference), 3.0);
        else
            EXPECT_EQ(ExportMaxDiff(decoded, reference), 0);
    }

    // The SVG export is checked through the PNG it embeds, which must equal the render exactly.
    plot->SaveImageToMetaFile(dir / "a.svg");
    EXPECT_EQ(ExportMaxDiff(ExportSvgPicture(ExportReadFile(dir / "a.svg")), reference), 0);
}

// Out-of-range compression raises with the message for the format's range: 1 to 100 for JPEG, 0 to
// 9 for PNG, checked just outside each end.
TEST(PlotExport, CompressionOutsideItsRangeRaisesAndWritesNothing) {
    auto plot = ExportPlot();
    TempDir dir;
    const std::string jpeg = "Compression must be in the range of 1-100",
                      png = "Compression must be in the range of 0-9";
    struct Case {
        std::function<void()> call;
        std::string message;
    };
    const std::vector<Case> cases = {
        {[&] { plot->SaveImageToJPEG(dir / "x", 0, false); }, jpeg},
        {[&] { plot->SaveImageToJPEG(dir / "x", 101, false); }, jpeg},
        {[&] { plot->GetBytesJPEG(0, false); }, jpeg},
        {[&] { plot->CreateJPEGImage(101, false); }, jpeg},
        {[&] { plot->SaveImageToPNG(dir / "x", -1); }, png},
        {[&] { plot->GetBytesPNG(10); }, png},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.call), c.message);
    // None of the rejected file saves may create the target, so the range check comes before any
    // file is opened.
    EXPECT_FALSE(std::filesystem::exists(dir / "x"));
    // A folder that does not exist is an error, not a silent success.
    EXPECT_NE(ErrorOf([&] { plot->SaveImageToPNG(dir / "none/x.png", 9); }), "");
}

// The file extension picks the format whatever its letter case; svg and emf both give XML, while
// an unknown extension, none at all or a path inside a missing folder returns false.
TEST(PlotExport, TheExtensionPicksTheFormatInAnyLetterCase) {
    auto plot = ExportPlot();
    const QImage reference = plot->RenderImage();
    TempDir dir;
    struct Case {
        const char* file;
        const char* magic; // the first bytes of the format, empty when nothing may be written
    };
    const Case cases[] = {{"p.BMP", "BM"},       {"p.bmp", "BM"},      {"p.jpeg", "\xFF\xD8"},
                          {"p.JPG", "\xFF\xD8"}, {"p.Png", "\x89PNG"}, {"p.svg", "<?xml"},
                          {"p.emf", "<?xml"},    {"p.txt", ""},        {"p", ""},
                          {"d.png/p", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir / c.file;
        const bool written = plot->SaveImageByExtension(path);
        // A non-empty magic string means the save must succeed; an empty one means it must return
        // false.
        EXPECT_EQ(written, *c.magic != 0);
        if (!written) {
            EXPECT_FALSE(std::filesystem::exists(path));
            continue;
        }
        const std::vector<std::uint8_t> bytes = ExportReadFile(path);
        // Compares only the first strlen(magic) bytes, for example 2 bytes FF D8 for JPEG or 4
        // bytes for PNG.
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(std::strlen(c.magic))),
                  c.magic);
    }
}

TEST(PlotExport, SaveWritesTheChosenFileOrTheChosenFiltersFormat) {
    auto plot = ExportPlot();
    // With PNG as the default save format, the dialog is expected to offer filter 4 and open in
    // the default directory.
    plot->SetDefaultSaveImageFormat(TgPlotImageFormatStyle::ipifPNG);
    TempDir dir;
    plot->SetDefaultSaveImageDirectory(dir.path().string());
    struct Case {
        std::string chosen;
        int filter;
        bool confirmed;
        std::string expectFile; // empty: nothing written
        const char* magic;
    };
    // A typed extension wins over the chosen filter (.JPEG with filter 1 gives JPEG); without one
    // the filter decides, 4 adding .png and 1 adding .bmp; a cancelled dialog writes nothing.
    const std::vector<Case> cases = {
        {dir / "shot.JPEG", 1, true, dir / "shot.JPEG", "\xFF\xD8"},
        {dir / "shot", 4, true, dir / "shot.png", "\x89PNG"},
        {dir / "shot2", 1, true, dir / "shot2.bmp", "BM"},
        {dir / "cancelled.png", 4, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        int seenFilter = 0;
        std::string seenDir;
        // The hook stands in for the user: it records what the dialog offered, then answers with
        // this case's file name, filter and confirmation.
        TOpenDialog::ExecuteHook = [&](TOpenDialog& d) {
            seenFilter = d.FilterIndex();
            seenDir = d.InitialDir();
            d.SetFileName(c.chosen);
            d.SetFilterIndex(c.filter);
            return c.confirmed;
        };
        plot->Save();
        // Reset before the checks so no later Save reaches a lambda that refers to this loop's
        // locals.
        TOpenDialog::ExecuteHook = nullptr;
        EXPECT_EQ(seenFilter, 4); // the default format's filter is offered
        EXPECT_EQ(seenDir, dir.path().string());
        if (c.expectFile.empty()) {
            EXPECT_FALSE(std::filesystem::exists(c.chosen));
            continue;
        }
        const std::vector<std::uint8_t> bytes = ExportReadFile(c.expectFile);
        // At least four bytes are needed before the longest magic prefix, the PNG signature, is
        // read.
        ASSERT_GE(bytes.size(), 4u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(std::strlen(c.magic))),
                  c.magic);
    }
}

// An image saved past the user's file-size limit (ulimit -f) fails like one on a full disk: the save
// raises with the reason instead of the limit's signal ending the program, the older file at the
// path stays whole and no temporary file is left, whichever format is written.
TEST(PlotExportDeathTest, AnImagePastTheFileSizeLimitRaisesAndKeepsTheOlderFile) {
    auto plot = ExportPlot();
    TempDir dir;
    // 500 bytes stays under the 2048-byte limit set below, so any change to these files would come
    // from the saves under test.
    const std::string older(500, 'o');
    const std::vector<std::string> files = {"p.bmp", "p.jpg", "p.png", "p.svg"};
    for (const std::string& f : files)
        WriteAll(dir / f, older);
    // Returns true only if all four saves raise with "File too large", one save per format plus
    // Save through its dialog.
    const auto saveUnderTheLimit = [&] {
        const std::vector<std::function<void()>> saves = {
            [&] { plot->SaveImageToBitmap(dir / "p.bmp"); },
            [&] { plot->SaveImageToJPEG(dir / "p.jpg", 100, true); },
            [&] {
                TOpenDialog::ExecuteHook = [&](TOpenDialog& d) {
                    d.SetFileName(dir / "p.png");
                    return true;
                };
                plot->Save();
            },
            [&] { plot->SaveImageToMetaFile(dir / "p.svg"); },
        };
        int refused = 0;
        for (const auto& save : saves) {
            const std::string error = ErrorOf(save);
            // Each error goes to stderr; the pattern passed to ExpectUnderFileSizeLimit expects
            // the bitmap's error to name p.bmp.
            std::fprintf(stderr, "%s\n", error.c_str());
            refused += error.find("File too large") != std::string::npos;
        }
        return refused == static_cast<int>(saves.size());
    };
    ExpectUnderFileSizeLimit(2048, saveUnderTheLimit, "p\\.bmp: File too large");
    // The older contents must survive each failed save, and the folder must hold just the four
    // original files, so no temporary file is left behind.
    for (const std::string& f : files)
        EXPECT_EQ(ReadAll(dir / f), older) << f;
    EXPECT_EQ(FilesIn(dir.path()), files);
}

// ---------------------------------------------------------------------------------------------------
// Clipboard

TEST(PlotClipboard, EachFormatOffersItsTypesWithoutToolBarsAndKeepsEachToolBarsVisibility) {
    auto plot = ExportPlot();
    // AddToolBar returns the new toolbar's index; toolbar 1 is hidden and toolbar 0 stays shown,
    // so the test can check that each keeps its own visibility.
    plot->GetToolBar(plot->AddToolBar())->SetVisible(false); // toolbar 1 hidden, toolbar 0 shown
    const QImage withToolBar = plot->RenderImage();
    plot->GetToolBar(0)->SetVisible(false);
    const QImage withoutToolBars = plot->RenderImage();
    plot->GetToolBar(0)->SetVisible(true);
    // The two renders must differ, otherwise matching withoutToolBars below would not show that
    // the toolbars were left out of the copy.
    ASSERT_GT(ExportMaxDiff(withToolBar, withoutToolBars), 0);

    struct Case {
        TgPlotExportFormat format;
        QString extraType; // besides the image
        bool lossy;
    };
    const Case cases[] = {{TgPlotExportFormat::ipefMetaFile, "image/svg+xml", false},
                          {TgPlotExportFormat::ipefBitmap, "", false},
                          {TgPlotExportFormat::ipefJPEG, "image/jpeg", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        // Cleared first so each case reads only what this copy put on the clipboard.
        QGuiApplication::clipboard()->clear();
        plot->SetCopyToClipBoardFormat(c.format);
        plot->CopyToClipBoard();
        // Copying hides the toolbars only for the copy: toolbar 0 must be shown again and toolbar
        // 1 must still be hidden.
        EXPECT_TRUE(plot->GetToolBar(0)->Visible());
        EXPECT_FALSE(plot->GetToolBar(1)->Visible());
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(mime, nullptr);
        ASSERT_TRUE(mime->hasImage());
        const QImage image = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
        if (c.lossy)
            EXPECT_LT(ExportMeanDiff(image, withoutToolBars), 3.0);
        else
            EXPECT_EQ(ExportMaxDiff(image, withoutToolBars), 0);
        // The bitmap case offers only the image; SVG is checked through its embedded PNG and JPEG
        // by mean difference.
        if (!c.extraType.isEmpty()) {
            ASSERT_TRUE(mime->hasFormat(c.extraType));
            const QByteArray data = mime->data(c.extraType);
            const std::vector<std::uint8_t> bytes(data.begin(), data.end());
            if (c.lossy)
                EXPECT_LT(ExportMeanDiff(ExportDecode(bytes), withoutToolBars), 3.0);
            else
                EXPECT_EQ(ExportMaxDiff(ExportSvgPicture(bytes), withoutToolBars), 0);
        }
    }
}

TEST(PlotClipboard, APlotWithoutToolBarsCopies) {
    auto plot = ExportPlot();
    plot->RemoveAllToolBars();
    QGuiApplication::clipboard()->clear();
    plot->SetCopyToClipBoardFormat(TgPlotExportFormat::ipefBitmap);
    // With no toolbars there is nothing to hide or restore, and the copy must still neither raise
    // nor differ from the render.
    EXPECT_EQ(ErrorOf([&] { plot->CopyToClipBoard(); }), "");
    EXPECT_EQ(ExportMaxDiff(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                            plot->RenderImage()),
              0);
}

TEST(PlotClipboard, TheSnapShotIsOnePictureRenewedOnEachCall) {
    auto plot = ExportPlot();
    TPicture* first = plot->GetSnapShotPicture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(
        ExportMaxDiff(first->Graphic()->ToImage().convertToFormat(QImage::Format_RGB32), plot->RenderImage()),
        0);
    plot->SetBackGroundColor(clNavy);
    TPicture* second = plot->GetSnapShotPicture();
    // The same picture object is returned each time, but its contents are redrawn, so after the
    // background changes it must match the new render.
    EXPECT_EQ(second, first);
    EXPECT_EQ(ExportMaxDiff(second->Graphic()->ToImage().convertToFormat(QImage::Format_RGB32),
                            plot->RenderImage()),
              0);
}

// ---------------------------------------------------------------------------------------------------
// Printing

TEST(PlotPrint, ANarrowedSpanPrintsPagesUpToTheStopAndRestoresThePlot) {
    auto plot = ExportPlot();
    plot->SetPrintShowDialog(false);
    plot->SetPrintDocumentName("Trend");
    plot->GetToolBar(plot->AddToolBar())->SetVisible(false);
    std::vector<ExportPageEvent> events;
    int before = 0, after = 0;
    // Narrowing the span to 10 on the 0 to 30 axis makes three pages, starting at 0, 10 and 20.
    plot->OnBeforePrint = [&](TObject*) {
        ++before;
        plot->GetXAxis(0)->SetSpan(10);
    };
    plot->OnBeforePrintPage = [&](TObject*, int page, bool last) {
        TgPlotAxis& x = *plot->GetXAxis(0);
        // Recorded while each page prints, so it shows the axis and toolbar state the page is
        // drawn with.
        events.push_back({page, last, x.Min(), x.Span(), plot->GetToolBar(0)->Visible()});
    };
    plot->OnAfterPrint = [&](TObject*) { ++after; };
    ExportPrinterScope printer;
    plot->PrintChart();

    ASSERT_EQ(events.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].page, i + 1);
        EXPECT_EQ(events[i].last, i == 2);
        EXPECT_DOUBLE_EQ(events[i].min, 10.0 * i);
        EXPECT_DOUBLE_EQ(events[i].span, 10);
        EXPECT_FALSE(events[i].toolBarVisible);
    }
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    // PrintShowDialog(false) skips the dialog; the title comes from the document name and the
    // orientation is set to landscape.
    EXPECT_FALSE(printer.log.dialogAsked);
    EXPECT_EQ(printer.log.title, "Trend");
    EXPECT_EQ(printer.log.orientation, TPrinterOrientation::poLandscape);
    EXPECT_TRUE(printer.log.ended);
    // After printing the axis returns to min 0 and span 30 and each toolbar to its own visibility,
    // even though OnBeforePrint changed the span.
    EXPECT_DOUBLE_EQ(plot->GetXAxis(0)->Min(), 0);
    EXPECT_DOUBLE_EQ(plot->GetXAxis(0)->Span(), 30);
    EXPECT_TRUE(plot->GetToolBar(0)->Visible());
    EXPECT_FALSE(plot->GetToolBar(1)->Visible());
    // The paper size comes from the printer used last: 11 * 40 = 440 and 8.5 * 40 = 340 pixels,
    // and 11 inches * 2.54 = 27.94 cm.
    EXPECT_EQ(plot->PrinterPaperWidthPixels(), 440);
    EXPECT_EQ(plot->PrinterPaperHeightPixels(), 340);
    EXPECT_NEAR(plot->PrinterPaperWidthCentimeters(), 27.94, 1e-9);

    // At 40 dpi with 1-inch margins the 400 x 300 plot scales by min(360/400, 260/300) into
    // (40, 40)-(387, 300); the rest of the paper stays white.
    ASSERT_EQ(printer.log.pages.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const QImage& page = printer.log.pages[i];
        // Each page is saved under the test output folder so it can be looked at when a check
        // fails.
        page.save(QString::fromStdString(kvtest::OutputFile("export-print-page%1.png")).arg(i + 1));
        // Worked from the scale 260/300 ≈ 0.867: (20,20) is in the top-left margin, (395,200)
        // right of the plot, (200,310) below it, while (45,45) and (380,295) lie inside the drawn
        // plot.
        EXPECT_EQ(page.pixel(20, 20), qRgb(255, 255, 255));
        EXPECT_EQ(page.pixel(395, 200), qRgb(255, 255, 255));
        EXPECT_EQ(page.pixel(200, 310), qRgb(255, 255, 255));
        EXPECT_NE(page.pixel(45, 45), qRgb(255, 255, 255));
        EXPECT_NE(page.pixel(380, 295), qRgb(255, 255, 255));
    }
    // Each page shows its own span, so the X labels differ.
    EXPECT_NE(printer.log.pages[0], printer.log.pages[1]);
    EXPECT_NE(printer.log.pages[1], printer.log.pages[2]);
}

TEST(PlotPrint, OnePageWithoutHandlersAndWithoutAnXAxisOrToolBar) {
    struct Case {
        const char* name;
        std::function<void(TgXYPlot&)> prepare;
    };
    // Without an OnBeforePrint narrowing the span, and also with no X axis or no toolbar, the
    // print must be a single page marked last and must not raise.
    const std::vector<Case> cases = {
        {"whole span", [](TgXYPlot&) {}},
        {"no X axis", [](TgXYPlot& p) { p.RemoveAllXAxes(); }},
        {"no toolbar", [](TgXYPlot& p) { p.RemoveAllToolBars(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto plot = ExportPlot();
        plot->SetPrintShowDialog(false);
        c.prepare(*plot);
        std::vector<std::pair<int, bool>> pages;
        plot->OnBeforePrintPage = [&](TObject*, int page, bool last) { pages.emplace_back(page, last); };
        ExportPrinterScope printer;
        EXPECT_EQ(ErrorOf([&] { plot->PrintChart(); }), "");
        EXPECT_EQ(pages, (std::vector<std::pair<int, bool>>{{1, true}}));
        EXPECT_EQ(printer.log.pages.size(), 1u);
    }
}

TEST(PlotPrint, AFailingPageIsReportedAndThePlotIsRestored) {
    auto plot = ExportPlot();
    plot->SetPrintShowDialog(false);
    plot->OnBeforePrint = [&](TObject*) { plot->GetXAxis(0)->SetSpan(10); };
    // Throwing on page 2 stops the print part-way; the error comes back with "Error Printing : "
    // in front of the handler's message.
    plot->OnBeforePrintPage = [&](TObject*, int page, bool) {
        if (page == 2)
            throw EKvError("paper jam");
    };
    ExportPrinterScope printer;
    EXPECT_EQ(ErrorOf([&] { plot->PrintChart(); }), "Error Printing : paper jam");
    // The document is still closed and the plot's axis and toolbar are restored after the failure.
    EXPECT_TRUE(printer.log.ended);
    EXPECT_DOUBLE_EQ(plot->GetXAxis(0)->Min(), 0);
    EXPECT_DOUBLE_EQ(plot->GetXAxis(0)->Span(), 30);
    EXPECT_TRUE(plot->GetToolBar(0)->Visible());
}

TEST(PlotPrint, ACancelledDialogPrintsNothing) {
    auto plot = ExportPlot();
    int before = 0;
    plot->OnBeforePrint = [&](TObject*) { ++before; };
    {
        // The fake printer's dialog answers no: the dialog is asked, but no document begins and no
        // page is drawn.
        ExportPrinterScope printer(false);
        EXPECT_EQ(ErrorOf([&] { plot->PrintChart(); }), "");
        EXPECT_TRUE(printer.log.dialogAsked);
        EXPECT_FALSE(printer.log.begun);
        EXPECT_TRUE(printer.log.pages.empty());
    }
    // The system printer's dialog, answered by the test: no document is written.
    TempDir dir;
    SetPrintOutputFolder(dir.path().string());
    std::string asked;
    // With no printer factory installed, the system dialog hook is asked with the document name as
    // its title, and answering false must leave the output folder empty.
    TgPlotPrinter::DialogHook = [&](const std::string& title) {
        asked = title;
        return false;
    };
    plot->SetPrintDocumentName("Cancelled");
    plot->PrintChart();
    TgPlotPrinter::DialogHook = nullptr;
    SetPrintOutputFolder("");
    EXPECT_EQ(asked, "Cancelled");
    // OnBeforePrint is not called by either cancelled print, so handlers run only once printing is
    // confirmed.
    EXPECT_EQ(before, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(PlotPrint, ThreePagesGoToAPdfWithoutAPrinter) {
    // Only runs without a real printer, where a confirmed print goes to a PDF named after the
    // document in the print output folder.
    if (TgPlotPrinter::CurrentSystemPrinter())
        GTEST_SKIP() << "a real printer is installed";
    auto plot = ExportPlot();
    plot->SetPrintShowDialog(true);
    plot->SetPrintDocumentName("Three pages");
    plot->OnBeforePrint = [&](TObject*) { plot->GetXAxis(0)->SetSpan(10); };
    TempDir dir;
    SetPrintOutputFolder(dir.path().string());
    TgPlotPrinter::DialogHook = [](const std::string&) { return true; };
    EXPECT_EQ(ErrorOf([&] { plot->PrintChart(); }), "");
    TgPlotPrinter::DialogHook = nullptr;
    SetPrintOutputFolder("");
    const std::vector<std::uint8_t> pdf = ExportReadFile(dir / "Three pages.pdf");
    const QString text =
        QString::fromLatin1(reinterpret_cast<const char*>(pdf.data()), static_cast<qsizetype>(pdf.size()));
    ASSERT_TRUE(text.startsWith("%PDF"));
    // Counts page objects; the negative lookahead skips /Type /Pages, the page tree, so only the
    // three pages count.
    EXPECT_EQ(text.count(QRegularExpression("/Type\\s*/Page(?!s)")), 3);
    EXPECT_DOUBLE_EQ(plot->GetXAxis(0)->Span(), 30);

    // The pages as a printer puts them on paper, at 30 dots per inch: three landscape pages, each with
    // the plot's black background inside the margins and white paper outside them.
    const QString rasteriser = QStandardPaths::findExecutable("pdftoppm");
    if (rasteriser.isEmpty())
        GTEST_SKIP() << "no pdftoppm to read the PDF back";
    const std::string out = dir / "page";
    const std::string command =
        rasteriser.toStdString() + " -r 30 -png '" + (dir / "Three pages.pdf") + "' '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Looks for a fourth image only to check that it is absent, which proves there are exactly
    // three pages.
    for (int page = 1; page <= 4; ++page) {
        const QImage image(QString::fromStdString(out + "-" + std::to_string(page) + ".png"));
        if (page == 4) {
            EXPECT_TRUE(image.isNull()) << "three pages only";
            break;
        }
        ASSERT_FALSE(image.isNull()) << page;
        EXPECT_GT(image.width(), image.height()) << "landscape";
        EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white)) << "the margin";
        // Lightness 0 at the centre shows the plot's black background was printed there.
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2).lightness(), 0) << "the plot";
        // Setting KV_PRINT_PNG_DIR keeps copies of the rasterised pages for inspection.
        if (const char* keep = std::getenv("KV_PRINT_PNG_DIR"))
            image.save(QString::fromLocal8Bit(keep) + QStringLiteral("/print-page-%1.png").arg(page));
    }
}

// Printed to a PDF past the user's file-size limit (ulimit -f), the print fails like one on a full
// disk: it raises with the reason instead of the limit's signal ending the program, the older file
// stays whole and no temporary file is left.
TEST(PlotPrintDeathTest, APdfPastTheFileSizeLimitRaisesAndKeepsTheOlderFile) {
    if (TgPlotPrinter::CurrentSystemPrinter())
        GTEST_SKIP() << "a real printer is installed";
    auto plot = ExportPlot();
    plot->SetPrintShowDialog(false);
    plot->SetPrintDocumentName("Limited");
    TempDir dir;
    const std::string older(500, 'o');
    WriteAll(dir / "Limited.pdf", older);
    SetPrintOutputFolder(dir.path().string());
    const auto printUnderTheLimit = [&] {
        const std::string error = ErrorOf([&] { plot->PrintChart(); });
        std::fprintf(stderr, "%s\n", error.c_str());
        // Any error counts as refused; the pattern below requires that the error names Limited.pdf
        // and the size limit.
        return !error.empty();
    };
    ExpectUnderFileSizeLimit(2048, printUnderTheLimit, "Error Printing : .*Limited\\.pdf: File too large");
    SetPrintOutputFolder("");
    // The older PDF must keep its contents and be the only file left in the folder.
    EXPECT_EQ(ReadAll(dir / "Limited.pdf"), older);
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"Limited.pdf"});
}

TEST(PlotPrint, SizeToFillPageTakesThePapersAspectOrLeavesTheHeight) {
    auto plot = ExportPlot();
    // No print yet and no printer: nothing changes.
    if (!TgPlotPrinter::CurrentSystemPrinter()) {
        // Without any printer there is no paper to fit, so the height stays 300.
        plot->PrintSizeToFillPage();
        EXPECT_EQ(plot->Height(), 300);
    }
    // The current printer's paper: 11 x 8.5 inches.
    ExportPrinterScope printer;
    plot->PrintSizeToFillPage();
    // The height takes the paper's aspect from the fake printer's 11 x 8.5 inches: 400 * 8.5 / 11
    // = 309.09, which gives 309.
    EXPECT_EQ(plot->Height(), 309); // 400 * 8.5 / 11
    // Sizing only reads the paper size; nothing is printed.
    EXPECT_TRUE(printer.log.pages.empty());
}

TEST(PlotPrint, MinutesPerMillimeterSetsASpanProportionalToTheScale) {
    auto plot = ExportPlot();
    plot->PrintAdjustXSpanToMinutesPerMillimeter(1); // no paper known yet: nothing changes
    EXPECT_DOUBLE_EQ(plot->GetXAxis(0)->Span(), 30);
    plot->SetPrintShowDialog(false);
    {
        ExportPrinterScope printer;
        // One print inside a scope is what makes the paper known; the scope ends before the span
        // is adjusted.
        plot->PrintChart();
    }
    plot->PrintAdjustXSpanToMinutesPerMillimeter(1);
    const double one = plot->GetXAxis(0)->Span();
    // The axis's printed length in millimetres, each worth one minute (a span in days).
    const double printedMm = std::abs(plot->GetXAxis(0)->MaxPixels() - plot->GetXAxis(0)->MinPixels()) *
                             (8.5 - 2) / plot->Height() * 25.4;
    EXPECT_NEAR(one, printedMm / 1440, 1e-12);
    plot->PrintAdjustXSpanToMinutesPerMillimeter(3);
    // Three minutes per millimetre gives exactly three times the span of one.
    EXPECT_NEAR(plot->GetXAxis(0)->Span(), 3 * one, 1e-12);
}

TEST(PlotPreview, PreviewChartHandsThePlotToTheInstalledPreview) {
    auto plot = ExportPlot();
    // With no preview runner installed, PreviewChart does nothing and does not raise.
    EXPECT_EQ(ErrorOf([&] { plot->PreviewChart(); }), ""); // none installed
    TgPlotComponent* shown = nullptr;
    gSetPlotPreviewRunner([&](TgPlotComponent& p) { shown = &p; });
    plot->PreviewChart();
    // The runner is cleared so later tests see no preview installed; it must have received this
    // very plot.
    gSetPlotPreviewRunner(nullptr);
    EXPECT_EQ(shown, plot.get());
}

} // namespace kvtest
