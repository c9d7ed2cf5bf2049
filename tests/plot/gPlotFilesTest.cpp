// The plot control's property, annotation, data and log files.

#include "plot/gPlot.h"
#include "plot/gPlotLayoutManager.h"
#include "plot/gPropText.h"
#include "plot/gXYPlot.h"

#include "ErrorOf.h"
#include "tests/plot/PlotFileFuzzTarget.h"
#include "tests/support/InChild.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace kvtest {
using namespace kv;

namespace {

// Every channel's points as "x:y" (y "Null" or "Empty" for flagged points), channels split by " | ".
std::string FilesDump(TgPlotComponent& plot) {
    std::string out;
    for (int c = 0; c < plot.ChannelCount(); ++c) {
        if (c)
            out += " | ";
        const TgPlotChannelCustom* ch = plot.GetChannel(c);
        for (int i = 0; i < ch->Count(); ++i) {
            if (i)
                out += ' ';
            // Null is tested before Empty, so a point carrying both flags dumps as Null.
            out += gChannelValueText(ch->GetDataX(i)) + ":" +
                   (ch->GetDataNull(i)    ? std::string("Null")
                    : ch->GetDataEmpty(i) ? std::string("Empty")
                                          : gChannelValueText(ch->GetDataY(i)));
        }
    }
    return out;
}

// Packs each float's 32 bits as four chars, least significant byte first whatever the host's byte
// order, so expected compact-interval file bytes can be built from plain numbers.
std::string FilesFloats(std::initializer_list<float> values) {
    std::string out;
    for (float v : values) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
    return out;
}

// An XY plot with `n` channels titled A, B, ...
std::unique_ptr<TgXYPlot> FilesPlot(int n) {
    // Channels are added, or deleted from the end, until exactly n remain, whatever count a new
    // plot starts with.
    auto plot = std::make_unique<TgXYPlot>(nullptr);
    while (plot->ChannelCount() < n)
        plot->AddChannel();
    while (plot->ChannelCount() > n)
        plot->DeleteChannel(plot->ChannelCount() - 1);
    // These one-letter titles are what the text data files use in their column headers, such as
    // "A(X)" and "B(Y)".
    for (int c = 0; c < n; ++c)
        plot->GetChannel(c)->SetTitleText(std::string(1, char('A' + c)));
    return plot;
}

class PlotFiles : public ::testing::Test {
protected:
    // Each test starts from '.'; TearDown passes 0 so a separator picked inside a test does not
    // carry into later tests.
    void SetUp() override { gSetLocaleDecimalSeparator('.'); }
    void TearDown() override { gSetLocaleDecimalSeparator(0); }
    // Members are initialised in declaration order, so the temporary directory exists before path
    // is built inside it.
    TempDir dir;
    std::string path = dir / "plot.txt";
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// Property and annotation files

TEST_F(PlotFiles, PropertyFileRoundTripsUnderBothDecimalSeparators) {
    for (char separator : {'.', ','}) {
        SCOPED_TRACE(separator);
        gSetLocaleDecimalSeparator(separator);
        TgXYPlot source(nullptr);
        source.AddChannel();
        source.GetChannel(1)->SetTitleText("Limiter");
        source.GetChannel(1)->SetColor(clBlue);
        source.GetXAxis(0)->SetMin(-100.25);
        source.AddTable();
        source.AddLimit();
        source.GetLabel(0)->SetCaption("Response");
        source.SetDataViewZVert(3);
        source.AddAnnotation();
        // One list is shared by the source's save event and the copy's load events, so their order
        // across both plots can be checked.
        std::vector<std::string> events;
        source.OnAfterSaveProperties = [&](TObject*) { events.push_back("saved"); };
        source.SavePropertiesToFile(path);
        EXPECT_EQ(source.LastPropertiesFileName(), path);
        const std::string text = ReadAll(path);
        // rfind at position 0 tests for a prefix: the file opens with its type line and then the
        // counts, each ending in CRLF.
        EXPECT_EQ(text.rfind("File Type = Plot Config\r\nChannelCount = 2\r\nXAxisCount = 1\r\n", 0), 0u);
        // Numbers in the property file use whatever decimal separator the locale currently has.
        EXPECT_NE(text.find(std::string("XAxis0.Min = -100") + separator + "25\r\n"), std::string::npos);
        for (const char* absent : {"Annotation0.", "\r\nName =", "\r\nLeft =", "ChannelManager"})
            EXPECT_EQ(text.find(absent), std::string::npos) << absent;

        // The copy starts with more channels than the file holds and with one annotation, so the
        // load has to remove objects as well as fill them in.
        TgXYPlot copy(nullptr);
        copy.AddChannel();
        copy.AddChannel();
        copy.AddAnnotation();
        // The title label's address is kept to show that the load reuses that object instead of
        // making a new one.
        TgPlotLabel* title = copy.GetLabel(0);
        copy.OnBeforeLoadProperties = [&](TObject*) { events.push_back("before"); };
        copy.OnAfterLoadProperties = [&](TObject*) { events.push_back("after"); };
        copy.LoadPropertiesFromFile(path);
        EXPECT_EQ(events, (std::vector<std::string>{"saved", "before", "after"}));
        ASSERT_EQ(copy.ChannelCount(), 2);
        EXPECT_EQ(copy.GetChannel(1)->TitleText(), "Limiter");
        EXPECT_EQ(copy.GetChannel(1)->Color(), clBlue);
        EXPECT_EQ(copy.GetXAxis(0)->Min(), -100.25);
        EXPECT_EQ(copy.TableCount(), 1);
        EXPECT_EQ(copy.LimitCount(), 1);
        // The toolbar count is not stored or grown by a load; the plot keeps its one toolbar.
        EXPECT_EQ(copy.ToolBarCount(), 1);
        ASSERT_EQ(copy.LabelCount(), 1);
        EXPECT_EQ(copy.GetLabel(0), title) << "the title label is kept";
        EXPECT_EQ(title->Caption(), "Response");
        EXPECT_EQ(copy.DataViewZVert(), 3);
        EXPECT_EQ(copy.AnnotationCount(), 0);
        EXPECT_EQ(copy.LastPropertiesFileName(), path);
        // After a load the layout manager is back on and no update is left open.
        EXPECT_TRUE(copy.LayoutManager()->Enabled());
        EXPECT_FALSE(copy.GetUpdateActive());
    }
}

TEST_F(PlotFiles, DifferentialSaveLeavesOutValuesAtTheirDefault) {
    for (bool differential : {false, true}) {
        TgXYPlot plot(nullptr);
        plot.SetDifferentialPropertySave(differential);
        plot.SavePropertiesToFile(path);
        // With differential saving, Channel0.Visible stays at its default and so is left out of
        // the file; without it the line is written.
        EXPECT_EQ(ReadAll(path).find("Channel0.Visible = ") != std::string::npos, !differential)
            << differential;
    }
}

TEST_F(PlotFiles, PropertyFilesThatLoad) {
    // Toolbars are never added: every section goes to the plot's one toolbar. Counts below 1 load none.
    WriteAll(path, "File Type = plot CONFIG\r\nChannelCount = -2\r\nToolBarCount = 2\r\nLabelCount = 2\r\n"
                   "ToolBar0.Visible = 0\r\nToolBar1.ZOrder = 5\r\nLabel0.Caption = Hello\r\n"
                   "Label1.Caption = Second\r\nCornerRadius = 7\r\n");
    // The file type "plot CONFIG" still loads, so the type is matched without regard to case.
    TgXYPlot plot(nullptr);
    TgPlotLabel* title = plot.GetLabel(0);
    plot.LoadPropertiesFromFile(path);
    // A negative channel count loads as no channels.
    EXPECT_EQ(plot.ChannelCount(), 0);
    // Both the ToolBar0 and ToolBar1 sections land on the single toolbar: Visible comes from the
    // first, ZOrder from the second.
    ASSERT_EQ(plot.ToolBarCount(), 1);
    EXPECT_FALSE(plot.GetToolBar(0)->Visible());
    EXPECT_EQ(plot.GetToolBar(0)->ZOrder(), 5);
    // LabelCount 2 keeps the existing title as label 0 and adds one more label after it.
    ASSERT_EQ(plot.LabelCount(), 2);
    EXPECT_EQ(plot.GetLabel(0), title);
    EXPECT_EQ(title->Caption(), "Hello");
    EXPECT_EQ(plot.GetLabel(1)->Caption(), "Second");
}

TEST_F(PlotFiles, PropertyFilesThatFailLeaveTheLayoutManagerOn) {
    TgXYPlot control(nullptr);
    // Saving through the base component's method writes a file without the plot's type line, which
    // the first case expects the plot loader to refuse.
    control.TgComponent::SavePropertiesToFile(path);
    const std::string controlFile = ReadAll(path);
    const struct {
        std::string content, error;
        int channelsAfter;
    } cases[] = {
        {controlFile, "Error Loading Properties - Incompatible Plot Configuration File Type", 1},
        {"ChannelCount = 1\r\n", "Error Loading Properties - Incompatible Plot Configuration File Type", 1},
        // A corrupt count is refused before anything is removed.
        {"File Type = Plot Config\r\nChannelCount = 99999999\r\n", "Error Loading Properties - Invalid Data",
         1},
        {"File Type = Plot Config\r\nLegendCount = many\r\n", "Error Loading Properties - Invalid Data", 1},
        {"File Type = Plot Config\r\nDataViewZHorz = x\r\n", "Error Loading Properties - Invalid Data", 1},
        // A bad value after the objects were removed.
        {"File Type = Plot Config\r\nChannelCount = 2\r\nChannel0.Visible = maybe\r\n", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        WriteAll(path, c.content);
        TgXYPlot plot(nullptr);
        bool after = false;
        plot.OnAfterLoadProperties = [&](TObject*) { after = true; };
        // ErrorOf gives the message of what the call raised, or an empty string when it raised
        // nothing.
        const std::string error = ErrorOf([&] { plot.LoadPropertiesFromFile(path); });
        // An empty expected error means only the common prefix is checked, because the message for
        // the bad Visible value is not pinned down here.
        if (c.error.empty())
            EXPECT_EQ(error.rfind("Error Loading Properties - ", 0), 0u) << error;
        else
            EXPECT_EQ(error, c.error);
        // In every case, including the one that fails after objects were removed, the plot ends
        // with one channel.
        EXPECT_EQ(plot.ChannelCount(), c.channelsAfter);
        // A failed load never fires the after-load event, sets no last file name, turns the layout
        // manager back on and leaves no update open.
        EXPECT_FALSE(after);
        EXPECT_EQ(plot.LastPropertiesFileName(), "");
        EXPECT_TRUE(plot.LayoutManager()->Enabled());
        EXPECT_FALSE(plot.GetUpdateActive());
    }
}

TEST_F(PlotFiles, AnnotationFileRoundTripsUnderBothDecimalSeparators) {
    for (char separator : {'.', ','}) {
        SCOPED_TRACE(separator);
        gSetLocaleDecimalSeparator(separator);
        TgXYPlot source(nullptr);
        for (const char* text : {"first", "second"}) {
            // AddAnnotation returns the new annotation's index, which GetAnnotation then uses.
            TgPlotAnnotation* a = source.GetAnnotation(source.AddAnnotation());
            a->SetText(text);
            a->SetX(12.5);
        }
        source.SaveAnnotationsToFile(path);
        const std::string text = ReadAll(path);
        EXPECT_EQ(text.rfind("AnnotationCount = 2\r\n", 0), 0u);
        EXPECT_NE(text.find(std::string("Annotation1.X = 12") + separator + "5\r\n"), std::string::npos);
        EXPECT_EQ(text.find("Annotation0.PenWidth"), std::string::npos) << "defaults are always left out";

        // The copy's three annotations are replaced, so the load sets the count to the file's two
        // rather than adding to it.
        TgXYPlot copy(nullptr);
        copy.AddAnnotation();
        copy.AddAnnotation();
        copy.AddAnnotation();
        copy.LoadAnnotationsFromFile(path);
        ASSERT_EQ(copy.AnnotationCount(), 2);
        EXPECT_EQ(copy.GetAnnotation(1)->Text(), "second");
        EXPECT_EQ(copy.GetAnnotation(1)->X(), 12.5);
    }
    // A count this large is refused as invalid data before anything is removed, so the plot's one
    // annotation survives and no update stays open.
    WriteAll(path, "AnnotationCount = 5000000\r\n");
    TgXYPlot plot(nullptr);
    plot.AddAnnotation();
    EXPECT_EQ(ErrorOf([&] { plot.LoadAnnotationsFromFile(path); }),
              "Error Loading Annotations - Invalid Data");
    EXPECT_EQ(plot.AnnotationCount(), 1);
    EXPECT_FALSE(plot.GetUpdateActive());
}

// ---------------------------------------------------------------------------------------------------
// Data files

TEST_F(PlotFiles, TextDataFileRoundTripsUnderBothDecimalSeparators) {
    // A text file has an X and a Y column per channel and one CRLF row per point index; where
    // channel B has no point for a row, its fields are left blank.
    const struct {
        char decimal;
        TgPlotDataFileColumnSeparator column;
        std::string file;
    } cases[] = {
        {'.', TgPlotDataFileColumnSeparator::ipdfcsTab,
         "A(X)\tA(Y)\tB(X)\tB(Y)\r\n1\t2.5\t0.5\t-1\r\n2\tNull\t\t\r\n3\tEmpty\t\t\r\n"},
        // Numbers keep "." where the locale uses ",", so a comma column separator stays unambiguous.
        {',', TgPlotDataFileColumnSeparator::ipdfcsComma,
         "A(X),A(Y),B(X),B(Y)\r\n1,2.5,0.5,-1\r\n2,Null,,\r\n3,Empty,,\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decimal);
        gSetLocaleDecimalSeparator(c.decimal);
        auto source = FilesPlot(2);
        source->SetDataFileColumnSeparator(c.column);
        source->GetChannel(0)->AddXY(1, 2.5);
        // The two flags of AddPoint are null and then empty, as the dump of 2:Null and 3:Empty
        // shows.
        source->GetChannel(0)->AddPoint(2, 0, true, false);
        source->GetChannel(0)->AddPoint(3, 0, false, true);
        source->GetChannel(1)->AddXY(0.5, -1);
        int saved = 0;
        source->OnAfterSaveData = [&](TObject*) { ++saved; };
        source->SaveDataToFile(path);
        EXPECT_EQ(ReadAll(path), c.file);
        EXPECT_EQ(saved, 1);
        EXPECT_EQ(source->LastDataFileName(), path);

        // Channel B of the copy already holds a point, and the loaded point is added after it
        // instead of replacing it.
        auto copy = FilesPlot(2);
        copy->GetChannel(1)->AddXY(-5, 5);
        int loaded = 0;
        copy->OnAfterLoadData = [&](TObject*) { ++loaded; };
        copy->LoadDataFromFile(path);
        EXPECT_EQ(FilesDump(*copy), "1:2.5 2:Null 3:Empty | -5:5 0.5:-1") << "points are appended";
        EXPECT_EQ(loaded, 1);
        EXPECT_EQ(copy->LastDataFileName(), path);
    }
}

TEST_F(PlotFiles, ReadingTextDataFiles) {
    const struct {
        const char* name;
        char decimal;
        std::string file, points;
    } cases[] = {
        {"pairs, extra pairs beyond the channels ignored", '.', "a,b,c,d,e,f\r\n1,2,3,4,5,6\r\n5,EMPTY\r\n",
         "1:2 5:Empty | 3:4"},
        {"pairs, an empty X or Y adds nothing", '.', "h\th\th\th\r\n\t7\t1\t2\r\n3\t\t\t\r\n", " | 1:2"},
        {"log rows share the X column", '.', "(X)\tA(Y)\tB(Y)\r\n1\t10\t20\r\n2\tnull\t\r\n\t30\r\n",
         "1:10 2:Null 2:30 | 1:20"},
        {"log X reads a comma decimal like Y", '.', "(x)\tA(Y)\r\n2,5\t1,5\r\n", "2.5:1.5"},
        {"log X reads a point decimal like Y", ',', "(X)\tA(Y)\r\n2.5\t1.5\r\n", "2.5:1.5"},
        {"an empty file", '.', "", " | "},
    };
    // Flag words load whatever their case ("EMPTY", "null"); a blank X or Y field adds no point in
    // pair files; in a log file the row "\t30" lands at X 2, so a blank shared X repeats the
    // previous row's X; an empty file leaves both channels empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gSetLocaleDecimalSeparator(c.decimal);
        WriteAll(path, c.file);
        // One channel is enough unless the expected dump contains a channel separator.
        auto plot = FilesPlot(std::string(c.points).find('|') == std::string::npos ? 1 : 2);
        plot->LoadDataFromFile(path);
        EXPECT_EQ(FilesDump(*plot), c.points);
    }
    // The X on row two is not a number: loading raises, keeps the row already read, sets no last
    // file name and leaves no update open.
    WriteAll(path, "A(X)\tA(Y)\r\n1\t2\r\nx\t3\r\n");
    auto plot = FilesPlot(1);
    const std::string error = ErrorOf([&] { plot->LoadDataFromFile(path); });
    EXPECT_EQ(error.rfind("Error Loading Data - ", 0), 0u) << error;
    EXPECT_EQ(FilesDump(*plot), "1:2") << "the rows before the bad one stay";
    EXPECT_EQ(plot->LastDataFileName(), "");
    EXPECT_FALSE(plot->GetUpdateActive());
}

TEST_F(PlotFiles, CompactFileOfTwoChannelsWithThreePoints) {
    auto source = FilesPlot(2);
    // In the compact-interval format only the first two rows carry X; after them each row holds
    // one Y per channel, and the float 2e38 ends the data.
    source->SetDataFileFormat(TgPlotDataFileFormat::ipdffCompactInterval);
    for (int i = 0; i < 3; ++i) {
        source->GetChannel(0)->AddXY(i, 10 + i);
        source->GetChannel(1)->AddXY(i + 0.5, 20 + i);
    }
    source->SaveDataToFile(path);
    const std::string bytes = ReadAll(path);
    // 65 bytes: 18 for "Compact Interval\r\n", 3 for "2\r\n", and 11 floats of 4 bytes each (two
    // full rows of four, one row of two Ys, one end mark).
    EXPECT_EQ(bytes.size(), 65u);
    EXPECT_EQ(bytes,
              "Compact Interval\r\n2\r\n" + FilesFloats({0, 10, 0.5f, 20, 1, 11, 1.5f, 21, 12, 22, 2e38f}));

    auto copy = FilesPlot(2);
    copy->LoadDataFromFile(path);
    EXPECT_EQ(FilesDump(*copy), "0:10 1:11 0:12 | 0.5:20 1.5:21 0:22") << "later X come from the interval";
}

TEST_F(PlotFiles, ReadingCompactFiles) {
    const std::string tag = "Compact Interval\r\n";
    const struct {
        const char* name;
        std::string file, points, error;
    } cases[] = {
        {"1e38 skips a point, reading goes on",
         tag + "2\r\n" + FilesFloats({1, 10, 1e38f, 1e38f, 2, 20, 3, 30, 40, 50, 2e38f}),
         "1:10 2:20 0:40 | 3:30 0:50", ""},
        {"a channel beyond the plot's is read past",
         tag + "3\r\n" + FilesFloats({1, 10, 2, 20, 3, 30, 2e38f}), "1:10 | 2:20", ""},
        {"no end mark, ending on a row", "compact interval\n1\n" + FilesFloats({1, 10, 2, 20, 30}),
         "1:10 2:20 0:30 | ", ""},
        {"no channels", tag + "0\r\n" + FilesFloats({1, 10, 2e38f}), " | ", ""},
        {"negative channels", tag + "-4\r\n" + FilesFloats({1, 10}), " | ", ""},
        {"a cut float", tag + "1\r\n" + FilesFloats({1, 10}) + "ab", "1:10 | ",
         "Error Loading Data - Invalid Data"},
        {"a count that is no number", tag + "two\r\n", " | ", "Error Loading Data - Invalid Data"},
        {"no count line", tag, " | ", "Error Loading Data - Invalid Data"},
    };
    // Traced from the first case: row one gives A 1:10, B's 1e38 pair is skipped; row two gives A
    // 2:20 and B 3:30; the Y-only row gives 0:40 and 0:50. A lower-case tag with LF line ends also
    // loads, a missing end mark ends on the last full value, and a count of zero or below reads no
    // points.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(path, c.file);
        auto plot = FilesPlot(2);
        // An empty expected error means the load must raise nothing.
        EXPECT_EQ(ErrorOf([&] { plot->LoadDataFromFile(path); }), c.error);
        EXPECT_EQ(FilesDump(*plot), c.points);
        EXPECT_FALSE(plot->GetUpdateActive());
    }
}

// ---------------------------------------------------------------------------------------------------
// Logging and adding data

TEST_F(PlotFiles, TextLogWritesFullRowsAndBlankFieldsForShortChannels) {
    // With ',' as the locale separator the log still writes '.', as the expected rows show, so the
    // log can be read back as tab-separated text.
    gSetLocaleDecimalSeparator(',');
    auto plot = FilesPlot(2);
    plot->SetLogFileName(path);
    plot->SetLogBufferSize(2);
    // Channel A gets one point before logging starts, so at each point index it holds one more
    // point than B.
    plot->GetChannel(0)->AddXY(0, 5); // channel A runs one point ahead of B
    // Activating without append creates the file and writes only the header at once: one shared
    // "(X)" column, then a Y column per channel.
    plot->LogActivate(false);
    EXPECT_TRUE(plot->LoggingActive());
    const std::string header = "(X)\tA(Y)\tB(Y)\r\n";
    EXPECT_EQ(ReadAll(path), header);
    const auto row = [](double a, double b) { return TgVariantArray{{{0, 1}}, {a, b}}; };
    // With a buffer size of 2, rows stay unwritten until two are waiting.
    plot->AddDataArray(0.5, row(10, 20));
    EXPECT_EQ(ReadAll(path), header) << "rows wait for the buffer size";
    plot->AddDataArray(1.5, row(11, 21));
    // Rows pair points by index: A's point 1 (X 0.5, Y 10) with B's point 1 (Y 21); B has no point
    // 2 yet, so its field in the 1.5 row is blank.
    EXPECT_EQ(ReadAll(path), header + "0.5\t10\t21\r\n1.5\t11\t\r\n");
    plot->AddDataArray(2.5, row(12, 22));
    // Deactivating writes the row still waiting in the buffer.
    plot->LogDeactivate();
    EXPECT_FALSE(plot->LoggingActive());
    const std::string log = header + "0.5\t10\t21\r\n1.5\t11\t\r\n2.5\t12\t\r\n";
    EXPECT_EQ(ReadAll(path), log);

    plot->LogActivate(true); // appending keeps the file and writes no header
    plot->AddDataArray(3.5, row(13, 23));
    // Clearing the data writes the waiting 3.5 row before logging stops, as the final file shows.
    plot->ClearAllData();
    EXPECT_FALSE(plot->LoggingActive()) << "clearing ends logging";
    EXPECT_EQ(ReadAll(path), log + "3.5\t13\t\r\n");

    auto copy = FilesPlot(2);
    copy->LoadDataFromFile(path);
    // Reading the log back puts B's 21 at X 0.5, the X of the row it was written in.
    EXPECT_EQ(FilesDump(*copy), "0.5:10 1.5:11 2.5:12 3.5:13 | 0.5:21");
}

// A log growing past the user's file-size limit (ulimit -f) fails like one on a full disk: adding the
// row raises the log's write error instead of the limit's signal ending the program.
using PlotFilesDeathTest = PlotFiles;

TEST_F(PlotFilesDeathTest, ALogPastTheFileSizeLimitRaisesAndTheProgramGoesOn) {
    auto plot = FilesPlot(2);
    plot->SetLogFileName(path);
    // A buffer of one writes each row at once, so the file grows with every call until it hits the
    // limit.
    plot->SetLogBufferSize(1);
    plot->LogActivate(false);
    // Adds up to 1000 rows; at the first raised error it prints the message to stderr for the
    // pattern below and returns true, and it returns false if every row was written.
    const auto logUnderTheLimit = [&] {
        for (double y = 0; y < 1000; ++y) {
            const std::string error = ErrorOf([&] {
                plot->AddDataArray(1, TgVariantArray{{{0, 1}}, {y, y}});
            });
            if (!error.empty()) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return true;
            }
        }
        return false;
    };
    ExpectUnderFileSizeLimit(1024, logUnderTheLimit, "Error writing log file \".*plot\\.txt\"");
    plot->LogDeactivate();
}

TEST_F(PlotFiles, CompactLogCarriesXOnlyInItsFirstTwoRows) {
    auto plot = FilesPlot(1);
    plot->SetDataFileFormat(TgPlotDataFileFormat::ipdffCompactInterval);
    plot->SetLogFileName(path);
    plot->SetLogBufferSize(1);
    plot->LogActivate(false);
    for (int i = 1; i <= 3; ++i)
        plot->AddDataArray(i, TgVariantArray{{{0, 0}}, {10.0 * i}});
    plot->LogDeactivate();
    // Only the first two rows carry X (1 and 2); the third row holds just its Y, 30.
    EXPECT_EQ(ReadAll(path), "Compact Interval\r\n1\r\n" + FilesFloats({1, 10, 2, 20, 30}));
}

TEST_F(PlotFiles, LoggingRefusesWhatDoesNotFitItsState) {
    auto plot = FilesPlot(1);
    EXPECT_EQ(ErrorOf([&] { plot->LogDeactivate(); }), "Logging not Active");
    // A name of only spaces counts as no name.
    plot->SetLogFileName("  ");
    EXPECT_EQ(ErrorOf([&] { plot->LogActivate(false); }), "Log File Name not Defined");
    plot->SetLogFileName(dir / "missing.log");
    // Appending needs an existing file, so activation fails and logging stays off.
    EXPECT_NE(ErrorOf([&] { plot->LogActivate(true); }), "") << "appending needs the file";
    EXPECT_FALSE(plot->LoggingActive());
    plot->SetLogFileName(path);
    plot->LogActivate(false);
    EXPECT_EQ(ErrorOf([&] { plot->LogActivate(false); }), "Logging Already Active");
    // Setting the format it already has raises nothing even while logging is active.
    EXPECT_EQ(ErrorOf([&] { plot->SetDataFileFormat(TgPlotDataFileFormat::ipdffText); }), "")
        << "the same value is no change";
    EXPECT_EQ(ErrorOf([&] { plot->SetDataFileFormat(TgPlotDataFileFormat::ipdffCompactInterval); }),
              "Data File Format can not be changed while logging active");
    // The refused change leaves the format as text.
    EXPECT_EQ(plot->DataFileFormat(), TgPlotDataFileFormat::ipdffText);
}

TEST_F(PlotFiles, AddDataArraySendsElementsToChannelsInOrder) {
    TgPlot time(nullptr);
    time.AddChannel();
    time.AddChannel();
    // Lower bound 1: element 1 goes to channel 0. Markers become null and empty points at X.
    time.AddDataArray(5, TgVariantArray{{{1, 3}}, {7, 1.5e-301, 1.5e-302}});
    EXPECT_EQ(FilesDump(time), "5:7 | 5:Null | 5:Empty");

    auto xy = FilesPlot(2);
    // On an XY plot the first argument is a step, not an X: these channels have no points, so
    // their points land at X 0.
    xy->AddDataArray(5, TgVariantArray{{{0, 1}}, {1.5e-301, 1.5e-302}});
    EXPECT_EQ(FilesDump(*xy), "0:Null | 0:Empty");
    // Two dimensions: [channel][row], each X the channel's last X plus the step.
    xy->AddDataArray(10, TgVariantArray{{{0, 1}, {0, 2}}, {1, 2, 3, 4, 5, 6}});
    EXPECT_EQ(FilesDump(*xy), "0:Null 10:1 20:2 30:3 | 0:Empty 10:4 20:5 30:6");
    auto fresh = FilesPlot(1);
    // Bounds 0 to 0 and 0 to 1 give one channel two rows: X 0, then 0 plus the step 2.
    fresh->AddDataArray(2, TgVariantArray{{{0, 0}, {0, 1}}, {8, 9}});
    EXPECT_EQ(FilesDump(*fresh), "0:8 2:9") << "a channel without points starts at 0";
    // Three elements in one row exceed the plot's two channels, so the call raises.
    EXPECT_NE(ErrorOf([&] { xy->AddDataArray(1, TgVariantArray{{{0, 2}}, {1, 2, 3}}); }), "");
    EXPECT_EQ(xy->GetChannel(0)->Count(), 4) << "a row wider than the channels adds nothing";
    // Both an array with no bounds and one with three dimensions are refused.
    for (const TgVariantArray& bad : {TgVariantArray{}, TgVariantArray{{{0, 0}, {0, 0}, {0, 0}}, {1}}})
        EXPECT_EQ(ErrorOf([&] { xy->AddDataArray(1, bad); }), "Data Array must be 1 or 2 Dimensions");
}

TEST_F(PlotFiles, TransferChannelDataCopiesPointsWithTheirFlags) {
    auto plot = FilesPlot(2);
    TgPlotChannelCustom* source = plot->GetChannel(0);
    source->AddXY(1, 1);
    source->AddPoint(2, 0, true, false);
    source->AddPoint(3, 0, false, true);
    source->AddXY(4, 4);
    // Copies the points at indices 1 to 2, inclusive, of channel 0 into channel 1, keeping their
    // null and empty flags.
    plot->TransferChannelData(0, 1, 1, 2);
    plot->TransferChannelData(0, 1, 3, 2); // stop before start: nothing
    EXPECT_EQ(FilesDump(*plot), "1:1 2:Null 3:Empty 4:4 | 2:Null 3:Empty");
    EXPECT_EQ(ErrorOf([&] { plot->TransferChannelData(0, 1, -1, 2); }), "Start Index Must be 0 or Greater");
    // Index 4 is past channel 0's last index, 3, so the call raises.
    EXPECT_EQ(ErrorOf([&] { plot->TransferChannelData(0, 1, 0, 4); }), "StopIndex Must Out Of Range");
}

// ---------------------------------------------------------------------------------------------------
// The fuzz program's entry point on its seeds, mutations of them and random bytes

TEST_F(PlotFiles, FileReadersSurviveArbitraryBytes) {
    std::vector<std::string> inputs;
    // The seed files are read from the source tree, whose path KV_SOURCE_DIR supplies.
    const std::filesystem::path seeds =
        std::filesystem::path(KV_SOURCE_DIR) / "tests/fuzz/seeds/fuzz_plot_files";
    for (const auto& e : std::filesystem::directory_iterator(seeds))
        inputs.push_back(ReadAll(e.path().string()));
    ASSERT_FALSE(inputs.empty());
    // A fixed seed gives the same inputs on every run, so a failure can be repeated.
    std::mt19937 rng(23);
    const std::size_t seedCount = inputs.size();
    for (int n = 0; n < 150; ++n) {
        // seedCount is taken before inputs grows, so mutations start only from the original seeds.
        std::string s = inputs[rng() % seedCount];
        // Up to four random bytes are overwritten; an empty seed is passed on unchanged.
        for (int k = 0; k < 4 && !s.empty(); ++k)
            s[rng() % s.size()] = static_cast<char>(rng());
        inputs.push_back(s);
        // Random inputs are 0 to 199 bytes long.
        std::string random(rng() % 200, '\0');
        for (char& ch : random)
            ch = static_cast<char>(rng());
        inputs.push_back(random);
    }
    // The test passes when every call returns; nothing about what was read is checked.
    for (const std::string& s : inputs)
        kvfuzz::PlotFiles(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

} // namespace kvtest
