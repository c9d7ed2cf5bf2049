/*
 * Tests print preview and the layout viewer against a real plot. gPlotPreviewChart runs the
 * callback with a form showing the plot, with OnBeforePrint raised before it and OnAfterPrint
 * after, and with the toolbar hidden meanwhile. TgPlotPreviewPlotSource writes preview settings
 * back onto the plot, and a plot without toolbars must also preview.
 */
#include "plot/editors/gPlotPreviewPlot.h"
#include "plot/editors/gComponentEditor.h"
#include "plot/editors/gPlotLayoutViewer.h"

#include "plot/gPlot.h"
#include "plot/gPlotToolBar.h"

#include "platform/gui/StdPanels.h"
#include "tests/support/TestOutput.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace kv;

namespace {

TEST(PlotPreviewOfAPlot, ShowsThePlotWithoutItsToolBarAndWritesSettingsBack) {
    TgPlot plot(nullptr);
    plot.SetBounds(0, 0, 400, 300);
    plot.SetPrintDocumentName("Levels");
    plot.SetPrintMarginLeft(0.5);
    std::string events;
    // While this handler runs, the sender is the preview form and the plot's first toolbar is
    // already hidden.
    plot.OnBeforePrint = [&](TObject* sender) {
        events += "before;";
        EXPECT_TRUE(dynamic_cast<TgPlotPreviewForm*>(sender));
        EXPECT_FALSE(plot.GetToolBar(0)->Visible());
    };
    plot.OnAfterPrint = [&](TObject*) { events += "after;"; };
    bool shown = false;
    gPlotPreviewChart(plot, [&](TgPlotPreviewForm& form) {
        shown = true;
        EXPECT_EQ(form.Caption(), "Levels (Preview)");
        EXPECT_EQ(form.gComponent, &plot);
        EXPECT_EQ(form.PrintMarginLeft, 0.5);
        EXPECT_EQ(form.PrintOrientation, plot.PrintOrientation());
        form.Show();
        form.Preview->Repaint();
        Application->ProcessMessages();
        QImage img = form.RenderToImage();
        img.save(QString::fromStdString(kvtest::OutputFile("plot_preview_of_plot.png")));
        form.Hide();
    });
    EXPECT_TRUE(shown);
    // rfind at position 0 checks that the events begin with the before call followed by the after
    // call.
    EXPECT_EQ(events.rfind("before;after;", 0), 0u);
    // The toolbar's visibility is restored once the preview ends.
    EXPECT_TRUE(plot.GetToolBar(0)->Visible());

    TgPlotPreviewPlotSource source(plot);
    // The second and fourth values land on the top and bottom margins.
    source.SetPreviewPrintSettings(1, 2, 3, 4, TPrinterOrientation::poPortrait, "Report");
    EXPECT_EQ(plot.PrintMarginTop(), 2);
    EXPECT_EQ(plot.PrintMarginBottom(), 4);
    EXPECT_EQ(plot.PrintOrientation(), TPrinterOrientation::poPortrait);
    EXPECT_EQ(plot.PrintDocumentName(), "Report");
}

TEST(PlotPreviewOfAPlot, APlotWithoutAToolBarPreviewsToo) {
    TgPlot plot(nullptr);
    plot.SetBounds(0, 0, 200, 150);
    plot.RemoveAllToolBars();
    TgPlotPreviewPlotSource source(plot);
    EXPECT_FALSE(source.PreviewToolBarVisible());
    TgPlotPreviewForm form(nullptr);
    form.SetSource(&source);
    form.Show();
    EXPECT_NO_THROW({
        form.Preview->Repaint();
        Application->ProcessMessages();
    });
    form.Hide();
}

TEST(LayoutViewerOfAPlot, DrawsTheDefaultLayout) {
    TgPlot plot(nullptr);
    TgPlotLayoutViewer viewer(nullptr);
    viewer.SetBounds(0, 0, 360, 260);
    viewer.SetLayoutManager(plot.LayoutManager());
    TBitmap bitmap(360, 260);
    viewer.gPaint(*bitmap.Canvas());
    bitmap.Image().save(QString::fromStdString(kvtest::OutputFile("plot_layout_viewer_of_plot.png")));
    // Top 5 is the viewer's 5-pixel margin, so the toolbar sits on the top-most row.
    EXPECT_EQ(plot.GetToolBar(0)->LayoutRect().Top, 5) << "the toolbar on the top-most row";
    EXPECT_GT(viewer.DataViewRect().Width(), 0);
}

} // namespace
