// The main window's life cycle and its pages: what a user sees at start, the one-shot connection
// search, page switching with linked channels, the overview's jumps, closing through the quit dialog,
// and the single-instance rule, in process and with the real program.

#include "app/FExit.h"
#include "app/FMain.h"
#include "app/FNetwork.h"
#include "app/Registration.h"
#include "app/SingleInstance.h"
#include "app/TimerComponent.h"
#include "app/link/MainLink.h"
#include "controls/LMyFFTDrawHpLp6dB.h"
#include "link/Product.h"
#include "panels/PkBmpButton.h"
#include "panels/PkPanel.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "styled/StTrackBar.h"
#include "tests/sim/SimPty.h"
#include "tests/sim/SimUnit.h"
#include "tests/support/GuiThread.h"
#include "tests/support/VirtualClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kv;

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterEditorClasses();
        // Test programs run side by side: each keeps its windows to itself.
        TSingleInstance::SetKeyOverride("korvane-editor-test-" + std::to_string(getpid()));
    }

    void SetUp() override {
        TScheduler::SetDefault(&clock);
        main = Application->CreateForm<TfmMain>();
        exitDialog = CreateDialogFor(*main, &TMainDialogs::exit);
    }

    void TearDown() override {
        delete exitDialog;
        delete main;
        TScheduler::SetDefault(nullptr);
        // A confirmed exit or a second start ended the loop: the next test starts afresh.
        Application->SetShowMainForm(true);
        Application->Initialize();
    }

    template <class T> T& Get(const std::string& name) {
        auto* c = main->Find<T>(name);
        if (!c)
            throw std::runtime_error("no " + name + " of the expected class");
        return *c;
    }
    bool Shown(const std::string& group) { return Get<TPkGroupBox>(group).Visible(); }
    TPkBmpButton& PageButton(const std::string& word) { return Get<TPkBmpButton>("pkbMenu" + word); }

    TVirtualClock clock;
    TfmMain* main = nullptr;
    TfmExit* exitDialog = nullptr;
};

TEST_F(MainWindowTest, StartsOfflineOnTheGainPageWithTitleSizeAndEngines) {
    EXPECT_TRUE(main->LayoutErrors().empty()) << main->LayoutErrors().front();
    EXPECT_EQ(main->Caption(), std::string(PROGRAM_TITLE) + " V1.0");
    EXPECT_EQ(main->Hint(), PROGRAM_TITLE);
    EXPECT_EQ(main->Width(), 1118);
    EXPECT_EQ(main->Height(), 720);
    EXPECT_EQ(Get<TPkGroupBox>("pkgPreset").Top(), 626);
    EXPECT_EQ(main->CurrentPage(), pgGain);
    EXPECT_TRUE(Shown("pkgFftGain"));
    EXPECT_TRUE(Shown("pkgParamGain"));
    EXPECT_TRUE(Get<TMenuItem>("English").Checked());
    EXPECT_FALSE(Get<TMenuItem>("ChineseSimplified").Checked());
    EXPECT_TRUE(Get<TMenuItem>("NetworkSetup").Visible());
    EXPECT_FALSE(main->IsOnline());
    EXPECT_NE(main->UnitControl(), nullptr);
    EXPECT_EQ(main->MainLink().ClientSocket().Port, 9761);
    EXPECT_EQ(main->MainLink().ClientSocket().Address, DEFAULT_DEVICE_IP);
    EXPECT_EQ(main->MainLink().DeviceIp(), 0xC0A80164u); // 192.168.1.100, first octet highest

    // Each engine draws on its own graph, in magnitude mode.
    for (int i = 0; i < kCurvePlots; ++i) {
        Plot* plot = main->CurvePlot(i);
        ASSERT_NE(plot, nullptr) << kCurveGraphNames[static_cast<size_t>(i)];
        EXPECT_EQ(plot->Graph(), &Get<LMyFFTDrawHpLp6dB>(kCurveGraphNames[static_cast<size_t>(i)]).Graph());
        EXPECT_EQ(plot->GetCurveMode(), 0);
    }
    // The fixed overlays: gain page input and output, and the two graphic-EQ totals, in their colours.
    struct Overlay {
        const char* graph;
        int curve;
        TColor colour;
    } overlays[] = {{"fftDrawGainIn", 0, 0x800080},
                    {"fftDrawGainOut", 2, 0x0000FF},
                    {"fftDrawGeqInA", 33, 0x800080},
                    {"fftDrawGeqInB", 33, 0x008080}};
    for (const auto& o : overlays) {
        TPlotListMember* m = nullptr;
        ASSERT_TRUE(Get<LMyFFTDrawHpLp6dB>(o.graph).Plots().Find(o.curve, m)) << o.graph;
        EXPECT_EQ(m->Colour, o.colour) << o.graph;
    }
}

TEST_F(MainWindowTest, PageAndMatrixButtonsShareTheirPictures) {
    auto same = [](const TBitmap* a, const TBitmap* b) { return a->Image() == b->Image(); };
    TPkButtonBitmaps* gain = PageButton("Gain").Bitmaps();
    TPkButtonBitmaps* inA = PageButton("InA").Bitmaps();
    for (const char* word : {"Comp", "Delay", "Out1", "Out3"}) {
        EXPECT_TRUE(same(PageButton(word).Bitmaps()->Down(), gain->Down())) << word;
        EXPECT_TRUE(same(PageButton(word).Bitmaps()->Hot(), gain->Hot())) << word;
        EXPECT_TRUE(same(PageButton(word).Bitmaps()->StayDown(), gain->StayDown())) << word;
    }
    EXPECT_TRUE(same(PageButton("Out2").Bitmaps()->Disabled(), gain->StayDown()));
    EXPECT_TRUE(same(PageButton("Geq").Bitmaps()->Down(), PageButton("Matrix").Bitmaps()->Down()));
    EXPECT_TRUE(same(PageButton("InB").Bitmaps()->Disabled(), inA->StayDown()));
    EXPECT_TRUE(same(PageButton("InB").Bitmaps()->Hot(), inA->Hot()));
    EXPECT_TRUE(same(Get<TPkBmpButton>("pkbBMatrixOut4").Bitmaps()->Hot(),
                     Get<TPkBmpButton>("pkbAMatrixOut1").Bitmaps()->Hot()));
    auto& thumb = *Get<TStTrackBar>("isGeqCh01InA").Thumb();
    auto& other = *Get<TStTrackBar>("isGeqCh31InB").Thumb();
    ASSERT_FALSE(thumb.PictureDown()->Bytes().empty());
    EXPECT_EQ(other.Picture()->Bytes(), thumb.Picture()->Bytes());
    EXPECT_EQ(other.PictureHot()->Bytes(), thumb.PictureHot()->Bytes());
    EXPECT_EQ(other.PictureDown()->Bytes(), thumb.PictureDown()->Bytes());
}

TEST_F(MainWindowTest, ConnectionSearchStartsOnceThreeHundredMillisecondsAfterCreation) {
    std::unique_ptr<TfmNetwork> search(CreateDialogFor(*main, &TMainDialogs::network));
    search->ListPorts = [] { return std::vector<std::string>{}; }; // no real serial port is touched
    auto& timer = Get<kv::TTimer>("tmStartConnect");
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 300);
    clock.Advance(299);
    EXPECT_FALSE(main->MainLink().IsConnecting());

    // The search dialog runs modally; it is looked at and closed from inside its loop.
    bool searchShown = false;
    QTimer watch;
    watch.callOnTimeout([&] {
        if (search->Modal()) {
            searchShown = search->Visible();
            search->CloseDialog();
        }
    });
    watch.start(10);
    clock.Advance(1);
    watch.stop();
    EXPECT_TRUE(searchShown);
    EXPECT_FALSE(timer.Enabled()); // one-shot
    EXPECT_FALSE(search->Visible());
}

// Clicking each page button shows its pair of groups and hides the one before; the button's caption
// turns lime, the previous one white.
TEST_F(MainWindowTest, PageButtonsSwitchPagePairs) {
    const char* words[] = {"InA",   "InB",  "Out1",   "Out2", "Out3",  "Out4", "Comp",
                           "Delay", "Gain", "Matrix", "Gate", "Limit", "Geq"};
    std::string previous = "Gain";
    for (const char* word : {"Comp", "InB", "Out3", "Gate", "Matrix", "Geq", "Out1", "Limit", "Delay", "InA",
                             "Out4", "Out2", "Gain"}) {
        auto& button = PageButton(word);
        button.Click();
        EXPECT_EQ(main->CurrentPage(), button.Tag()) << word;
        EXPECT_EQ(words[button.Tag()], std::string(word));
        EXPECT_TRUE(Shown(std::string("pkgFft") + word)) << word;
        EXPECT_TRUE(Shown(std::string("pkgParam") + word)) << word;
        EXPECT_FALSE(Shown("pkgFft" + previous)) << previous;
        EXPECT_FALSE(Shown("pkgParam" + previous)) << previous;
        EXPECT_EQ(button.Font()->Color(), clLime) << word;
        EXPECT_EQ(PageButton(previous).Font()->Color(), clWhite) << previous;
        previous = word;
    }
    // The page already shown: nothing changes.
    PageButton("Gain").Font()->SetColor(clRed);
    PageButton("Gain").Click();
    EXPECT_EQ(PageButton("Gain").Font()->Color(), clRed);
}

TEST_F(MainWindowTest, LinkedChannelOpensItsLeadersPageUnderItsOwnNameAndColour) {
    main->UnitControl()->SetLinkMask(0, 3);
    main->UnitControl()->SetLinkMask(1, 0);
    PageButton("InB").Click();
    EXPECT_EQ(main->CurrentPage(), pgInB);
    EXPECT_TRUE(Shown("pkgFftInA"));
    EXPECT_TRUE(Shown("pkgParamInA"));
    EXPECT_FALSE(Shown("pkgParamInB"));
    EXPECT_EQ(Get<TLabel>("lbFftChannelInA").Caption(), "InB");
    EXPECT_EQ(Get<TLabel>("lbGainNameInA").Caption(), "InB");
    TPlotListMember* total = nullptr;
    ASSERT_TRUE(Get<LMyFFTDrawHpLp6dB>("fftDrawInA").Plots().Find(33, total));
    EXPECT_EQ(total->Colour, 0x008080); // InB's olive

    PageButton("InA").Click();
    EXPECT_EQ(Get<TLabel>("lbFftChannelInA").Caption(), "InA");
    ASSERT_TRUE(Get<LMyFFTDrawHpLp6dB>("fftDrawInA").Plots().Find(33, total));
    EXPECT_EQ(total->Colour, 0x800080);
}

TEST_F(MainWindowTest, MissingGroupEndsTheSwitchWithThePreviousPageStillShown) {
    Get<TPkGroupBox>("pkgParamComp").SetName("pkgParamCompGone");
    PageButton("Comp").Click();
    EXPECT_EQ(main->CurrentPage(), pgGain);
    EXPECT_TRUE(Shown("pkgParamGain"));
    EXPECT_EQ(PageButton("Gain").Font()->Color(), clWhite); // done before the lookup failed
}

// The overview's block labels jump to their pages; the matrix button goes up, the target down.
TEST_F(MainWindowTest, OverviewLabelsJumpToTheirPages) {
    struct Case {
        const char* label;
        const char* page;
    } cases[] = {
        {"lbMatrixPhaseOut2", "Limit"}, {"lbMatrixCompOut4", "Comp"}, {"lbMatrixDelayInB", "Delay"},
        {"lbMatrixPeqOut3", "Out3"},    {"lbMatrixHpLpInB", "InB"},   {"lbMatrixGainOut1", "Out1"},
        {"lbMatrixGateInA", "Gate"},    {"lbMatrixGeqInA", "Geq"},
    };
    for (const auto& c : cases) {
        PageButton("Matrix").Click();
        PageButton("Matrix").SetDown(true);
        ASSERT_EQ(main->CurrentPage(), pgMatrix);
        Get<TLabel>(c.label).Click();
        EXPECT_EQ(main->CurrentPage(), PageButton(c.page).Tag()) << c.label;
        EXPECT_TRUE(PageButton(c.page).Down()) << c.label;
        EXPECT_FALSE(PageButton("Matrix").Down()) << c.label;
    }
    // "GEQ" on InB also selects InB on the graphic-EQ page.
    PageButton("Matrix").Click();
    Get<TLabel>("lbMatrixGeqInB").Click();
    EXPECT_EQ(main->CurrentPage(), pgGeq);
    EXPECT_TRUE(Get<TPkBmpButton>("pkbGeqSelInB").Down());
}

TEST_F(MainWindowTest, ClosingAsksFirstCancelKeepsRunningOkEnds) {
    // A serial link to a unit is open, with the unit's answer to the probe on its way.
    sim::SimUnit unit;
    sim::SimPty pty(unit);
    main->MainLink().SetComPortName(pty.SlavePath());
    main->MainLink().ConnectCom();
    ASSERT_NE(main->MainLink().ComLink(), nullptr);
    main->Show();
    main->Close();
    EXPECT_TRUE(exitDialog->Visible());
    EXPECT_TRUE(main->Visible());
    EXPECT_FALSE(Application->Terminated());
    EXPECT_EQ(exitDialog->lbExit->Caption(), "Are you sure to quit ?");
    EXPECT_EQ(exitDialog->btnCancel->Caption(), "Cancel");

    exitDialog->btnCancel->Click();
    EXPECT_FALSE(exitDialog->Visible());
    EXPECT_FALSE(main->ExitConfirmed());
    EXPECT_TRUE(main->Visible());
    EXPECT_FALSE(Application->Terminated());
    EXPECT_NE(main->MainLink().ComLink(), nullptr);

    main->Close();
    exitDialog->btnOK->Click();
    EXPECT_EQ(main->MainLink().ComLink(), nullptr);
    EXPECT_EQ(main->MainLink().UsbLink(), nullptr);
    EXPECT_EQ(main->MainLink().NetLink(), nullptr);
    EXPECT_TRUE(main->ExitConfirmed());
    EXPECT_FALSE(main->Visible());
    EXPECT_FALSE(exitDialog->Visible());
    EXPECT_TRUE(Application->Terminated());
}

// The File menu's Exit asks modally; OK there ends the program the same way.
TEST_F(MainWindowTest, ExitMenuAsksModally) {
    main->Show();
    bool askedModally = false;
    QTimer watch;
    watch.callOnTimeout([&] {
        if (exitDialog->Modal()) {
            askedModally = true;
            exitDialog->btnOK->Click();
        }
    });
    watch.start(10);
    Get<TMenuItem>("Exit").Click();
    watch.stop();
    EXPECT_TRUE(askedModally);
    EXPECT_TRUE(main->ExitConfirmed());
    EXPECT_FALSE(main->Visible());
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(MainWindowTest, SecondWindowAsksTheFirstToComeForwardAndIsNeverShown) {
    main->Show();
    main->SetWindowState(TWindowState::wsMinimized);
    ASSERT_TRUE(PumpUntil([&] { return main->Widget()->window()->isMinimized(); }));

    auto* second = Application->CreateForm<TfmMain>();
    EXPECT_FALSE(Application->ShowMainForm());
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(PumpUntil([&] { return !main->Widget()->window()->isMinimized(); }));
    EXPECT_FALSE(second->Visible());
    delete second;
}

// An editor that ended without closing its socket left the name behind: the next start takes it over
// instead of running without the single-instance rule.
TEST(SingleInstanceTest, TakesOverANameLeftBehind) {
    QTemporaryDir sockets;
    ASSERT_TRUE(sockets.isValid());
    const std::string key = (sockets.path() + "/editor").toStdString();
    QFile left(QString::fromStdString(key));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    EXPECT_FALSE(TSingleInstance::AskRunningToComeForward(key));
    int comeForward = 0;
    TSingleInstance first;
    ASSERT_TRUE(first.Listen(key, [&] { ++comeForward; }));
    EXPECT_TRUE(TSingleInstance::AskRunningToComeForward(key));
    EXPECT_TRUE(PumpUntil([&] { return comeForward == 1; }));
}

// The real program, started while an editor listens under the program's key: it asks that one to
// come forward and ends at once with 0.
TEST(MainProgramTest, SecondStartBringsTheFirstForwardAndEnds) {
    QTemporaryDir sockets; // the local socket lives here, away from any editor the user runs
    ASSERT_TRUE(sockets.isValid());
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", sockets.path().toLocal8Bit());
    TSingleInstance::SetKeyOverride("");
    int comeForward = 0;
    TSingleInstance first;
    ASSERT_TRUE(first.Listen(TSingleInstance::KeyOf(PROGRAM_TITLE), [&] { ++comeForward; }));
    TSingleInstance::SetKeyOverride("korvane-editor-test-" + std::to_string(getpid()));
    if (oldRuntime.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", oldRuntime);

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", sockets.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KORVANE_LOOPBACK_ONLY", "1");
    second.setProcessEnvironment(env);
    second.start(KV_EDITOR_PROGRAM, {});
    ASSERT_TRUE(second.waitForStarted());
    bool ended = false;
    ASSERT_TRUE(PumpUntil(
        [&] {
            ended = ended || second.state() == QProcess::NotRunning;
            return ended && comeForward > 0;
        },
        60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(comeForward, 1);
}

// Sets environment variables for one scope and puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> vars) {
        for (auto [name, value] : vars) {
            saved_.emplace_back(name, qEnvironmentVariableIsSet(name), qgetenv(name));
            if (value)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }
    ~ScopedEnv() {
        for (const auto& [name, was, value] : saved_)
            was ? (void)qputenv(name, value) : (void)qunsetenv(name);
    }

private:
    std::vector<std::tuple<const char*, bool, QByteArray>> saved_;
};

// A real editor on the offscreen platform, started as `user` over this process's environment with `env`
// (an empty value removes the variable); it says "painted" at its first paint, once it listens for the
// next start, and ends `quitAfterMs` later or when the object goes.
class EditorRun {
public:
    EditorRun(std::initializer_list<std::pair<QString, QString>> env, uid_t user = getuid(),
              const char* quitAfterMs = "600000") {
        QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : env)
            value.isEmpty() ? all.remove(name) : all.insert(name, value);
        all.insert("QT_QPA_PLATFORM", "offscreen");
        all.insert("KORVANE_LOOPBACK_ONLY", "1");
        all.insert("KORVANE_QUIT_AFTER_PAINT", quitAfterMs);
        process.setProcessEnvironment(all);
        if (user != getuid())
            process.setChildProcessModifier([user] {
                if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0)
                    _exit(126);
            });
        process.start(KV_EDITOR_PROGRAM, {});
    }
    ~EditorRun() {
        process.kill();
        process.waitForFinished();
    }
    EditorRun(const EditorRun&) = delete;
    EditorRun& operator=(const EditorRun&) = delete;

    std::string Out() { return (out_ += process.readAllStandardOutput()).toStdString(); }
    bool Painted() { return Out().find("painted") != std::string::npos; }
    bool Ended() const { return process.state() == QProcess::NotRunning; }
    // Waits until it paints or ends; true when it paints.
    bool WaitPainted() {
        return PumpUntil([&] { return Painted() || Ended(); }) && Painted();
    }
    std::string Said() { return (err_ += process.readAllStandardError()).toStdString(); }

    QProcess process;

private:
    QByteArray out_, err_;
};

// Runs the real program with `env` over this process's environment; it must paint its main window
// and end by itself, cleanly.
void ExpectPaintsAndQuits(std::initializer_list<std::pair<QString, QString>> env,
                          std::string* standardError = nullptr) {
    EditorRun editor(env, getuid(), "100");
    ASSERT_TRUE(PumpUntil([&] { return editor.Ended(); }));
    EXPECT_EQ(editor.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(editor.process.exitCode(), 0);
    EXPECT_EQ(editor.Out(), "painted\nquitting\n") << editor.Said();
    if (standardError)
        *standardError = editor.Said();
}

// The display part of the key: the X display without its screen, else the Wayland display, else the
// login session; nothing of the value may put the socket elsewhere.
TEST(SingleInstanceTest, KeyNamesTheDisplay) {
    const struct {
        const char *x, *wayland, *session, *display;
    } cases[] = {
        {":0", "wayland-0", "3", "x_0"},
        {":0.1", nullptr, nullptr, "x_0"},
        {"host:10.0", nullptr, nullptr, "xhost_10"},
        {nullptr, "wayland-1", "3", "wwayland-1"},
        {nullptr, nullptr, "c2", "sc2"},
        {"", "", "", ""},
        {":0/../x", nullptr, nullptr, "x_0_"},
    };
    for (const auto& c : cases) {
        ScopedEnv env{{"DISPLAY", c.x}, {"WAYLAND_DISPLAY", c.wayland}, {"XDG_SESSION_ID", c.session}};
        EXPECT_EQ(TSingleInstance::DisplayOf(), c.display) << (c.x ? c.x : "-");
    }
    ScopedEnv override{{"DISPLAY", ":1"}};
    TSingleInstance::SetKeyOverride("");
    const std::string one = TSingleInstance::KeyOf(PROGRAM_TITLE);
    {
        ScopedEnv other{{"DISPLAY", ":2"}};
        EXPECT_NE(TSingleInstance::KeyOf(PROGRAM_TITLE), one);
    }
    EXPECT_EQ(one.find('/'), std::string::npos);
    TSingleInstance::SetKeyOverride("korvane-editor-test-" + std::to_string(getpid()));
    // The socket's name is short and plain whatever the key, and one per key.
    const std::string longKey = one + std::string(200, 'x');
    for (const std::string& key : {one, longKey}) {
        const std::string name = TSingleInstance::NameOf(key);
        EXPECT_EQ(name, TSingleInstance::NameOf(key));
        EXPECT_LE(name.size(), 32u) << name;
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"), std::string::npos) << name;
    }
    EXPECT_NE(TSingleInstance::NameOf(one), TSingleInstance::NameOf(longKey));
}

// Whether a connection waits on a listening socket.
bool HasCaller(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1;
}

// A listening socket that every account may reach, at an address of any length, made with plain system
// calls (also safe in a child after a fork); -1 when it cannot be made.
int ListenAt(const TSingleInstance::TAddress& address) {
    const int s = address.Valid() ? socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
    if (s >= 0 && bind(s, address.Get(), address.Size()) == 0 && chmod(address.Path(), 0777) == 0 &&
        listen(s, 4) == 0)
        return s;
    if (s >= 0)
        close(s);
    return -1;
}

int ListenAt(const std::string& path) {
    return ListenAt(TSingleInstance::TAddress(path));
}

// Whether something listens at the path.
bool Answers(const std::string& path) {
    const TSingleInstance::TAddress address(path);
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool answered = address.Valid() && s >= 0 && connect(s, address.Get(), address.Size()) == 0;
    if (s >= 0)
        close(s);
    return answered;
}

// The socket lives in the user's runtime folder when that is the user's own and closed to others, else
// in a folder of the editor's under the user's home, else in a folder of the user's own in the
// temporary folder; a socket under the editor's name in the shared temporary folder itself, where any
// account may put one, is neither asked nor in the way.
TEST(SingleInstanceTest, SocketLivesInAFolderOfTheUsersOwn) {
    QTemporaryDir runtime, shared, home; // all made for this user alone (0700)
    ASSERT_TRUE(runtime.isValid() && shared.isValid() && home.isValid());
    const std::string name = "korvane-editor-place-" + std::to_string(getpid());
    const QByteArray runtimePath = QFile::encodeName(runtime.path()),
                     sharedPath = QFile::encodeName(shared.path()), homePath = QFile::encodeName(home.path());
    {
        ScopedEnv env{{"XDG_RUNTIME_DIR", runtimePath.constData()}};
        EXPECT_EQ(TSingleInstance::PlaceOf(name),
                  runtimePath.toStdString() + "/" + TSingleInstance::NameOf(name));
        EXPECT_EQ(TSingleInstance::PlaceOf("/elsewhere/editor"), "/elsewhere/editor");
    }
    // Runtime folders another account could have put a socket in, or none: the editor's folder under
    // the home folder, else the user's folder in the temporary folder, each made for the user alone.
    const QString open = runtime.path() + "/open", link = runtime.path() + "/link";
    ASSERT_TRUE(QDir().mkdir(open));
    ASSERT_TRUE(QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::WriteGroup | QFile::ExeGroup));
    ASSERT_TRUE(QFile::link(runtime.path(), link));
    const QByteArray openPath = QFile::encodeName(open), linkPath = QFile::encodeName(link);
    const std::string ownHome = homePath.toStdString() + "/.cache/korvane-editor",
                      ownTemporary = sharedPath.toStdString() + "/korvane-editor-" + std::to_string(getuid());
    for (const char* folder : {openPath.constData(), linkPath.constData(), "relative/dir", "/nonexistent-kv",
                               "", static_cast<const char*>(nullptr)}) {
        for (const char* homeFolder : {homePath.constData(), "", static_cast<const char*>(nullptr)}) {
            SCOPED_TRACE(std::string(folder ? folder : "(unset)") + ", HOME " +
                         (homeFolder ? homeFolder : "(unset)"));
            ScopedEnv env{
                {"XDG_RUNTIME_DIR", folder}, {"TMPDIR", sharedPath.constData()}, {"HOME", homeFolder}};
            EXPECT_EQ(TSingleInstance::RuntimeFolder(), "");
            const std::string own = homeFolder && homeFolder[0] ? ownHome : ownTemporary;
            EXPECT_EQ(TSingleInstance::PlaceOf(name), own + "/" + TSingleInstance::NameOf(name));
        }
    }
    for (const std::string& own : {ownHome, ownTemporary}) {
        struct stat st {};
        ASSERT_EQ(lstat(own.c_str(), &st), 0) << own;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        EXPECT_EQ(st.st_uid, getuid());
    }

    const struct {
        const char *what, *runtime, *home;
    } places[] = {
        {"runtime folder", runtimePath.constData(), homePath.constData()},
        {"home folder", nullptr, homePath.constData()},
        {"temporary folder", nullptr, nullptr},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.what);
        ScopedEnv env{{"XDG_RUNTIME_DIR", p.runtime}, {"TMPDIR", sharedPath.constData()}, {"HOME", p.home}};
        const int squatter = ListenAt(sharedPath.toStdString() + "/" + TSingleInstance::NameOf(name));
        ASSERT_GE(squatter, 0);
        EXPECT_FALSE(TSingleInstance::AskRunningToComeForward(name));
        int comeForward = 0;
        {
            TSingleInstance editor;
            ASSERT_TRUE(editor.Listen(name, [&] { ++comeForward; }));
            EXPECT_TRUE(TSingleInstance::AskRunningToComeForward(name));
            EXPECT_TRUE(PumpUntil([&] { return comeForward == 1; }));
        }
        // An editor that ends takes its name away, however deep its folder.
        struct stat st {};
        EXPECT_NE(lstat(TSingleInstance::PlaceOf(name).c_str(), &st), 0);
        EXPECT_FALSE(HasCaller(squatter));
        close(squatter);
        ASSERT_EQ(unlink((sharedPath.toStdString() + "/" + TSingleInstance::NameOf(name)).c_str()), 0);
    }
}

// Another account's listener: a child process that gives up root for `uid`, listens at `path` until
// the object goes and, asked, tells whether anyone has connected.
class ForeignListener {
public:
    ForeignListener(const std::string& path, uid_t uid) : address_(path) {
        if (pipe(ask_) != 0 || pipe(answer_) != 0)
            return;
        child_ = fork();
        if (child_ == 0) {
            // Only calls safe after a fork in a threaded process.
            close(ask_[1]);
            close(answer_[0]);
            const bool user = setgroups(0, nullptr) == 0 && setgid(uid) == 0 && setuid(uid) == 0;
            const int s = user ? ListenAt(address_) : -1;
            char byte = s >= 0 ? 1 : 0;
            (void)!write(answer_[1], &byte, 1);
            while (read(ask_[0], &byte, 1) == 1) {
                byte = s >= 0 && HasCaller(s) ? 1 : 0;
                (void)!write(answer_[1], &byte, 1);
            }
            _exit(0);
        }
        close(ask_[0]);
        close(answer_[1]);
        char byte = 0;
        struct stat st {};
        listening_ = child_ > 0 && read(answer_[0], &byte, 1) == 1 && byte == 1 &&
                     lstat(path.c_str(), &st) == 0 && st.st_uid == uid;
    }
    ~ForeignListener() {
        close(ask_[1]); // the child ends
        if (child_ > 0)
            waitpid(child_, nullptr, 0);
        close(answer_[0]);
    }
    ForeignListener(const ForeignListener&) = delete;
    ForeignListener& operator=(const ForeignListener&) = delete;

    bool Listening() const { return listening_; }
    bool Called() {
        char byte = '?';
        return write(ask_[1], &byte, 1) == 1 && read(answer_[0], &byte, 1) == 1 && byte == 1;
    }

private:
    const TSingleInstance::TAddress address_; // made before the fork: the child only binds it
    int ask_[2] = {-1, -1}, answer_[2] = {-1, -1};
    pid_t child_ = -1;
    bool listening_ = false;
};

// A start defers only to an editor of its own user, told by the peer's credentials on the socket.
TEST(SingleInstanceTest, AnotherUsersListenerIsNeverDeferredTo) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(TSingleInstance::PeerIsUser(pair[0], getuid()));
    EXPECT_FALSE(TSingleInstance::PeerIsUser(pair[0], getuid() + 1));
    close(pair[0]);
    close(pair[1]);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    EXPECT_FALSE(TSingleInstance::PeerIsUser(pipeEnds[0], getuid())); // no socket: no credentials
    close(pipeEnds[0]);
    close(pipeEnds[1]);

    // An editor of this user, asked by a start of another: neither deferred to nor brought forward.
    QTemporaryDir sockets;
    ASSERT_TRUE(sockets.isValid());
    const std::string path = (sockets.path() + "/editor").toStdString();
    int comeForward = 0;
    TSingleInstance editor;
    ASSERT_TRUE(editor.Listen(path, [&] { ++comeForward; }));
    EXPECT_FALSE(TSingleInstance::AskRunningToComeForward(path, getuid() + 1));
    EXPECT_TRUE(TSingleInstance::AskRunningToComeForward(path));
    EXPECT_TRUE(PumpUntil([&] { return comeForward == 1; }));
}

// The key a real editor of `user` makes from its title on `display`; this process keeps its own key.
std::string ProgramKeyOn(const char* display, uid_t user = getuid()) {
    ScopedEnv env{{"DISPLAY", display}};
    TSingleInstance::SetKeyOverride("");
    const std::string key = TSingleInstance::KeyOf(PROGRAM_TITLE, user);
    TSingleInstance::SetKeyOverride("korvane-editor-test-" + std::to_string(getpid()));
    return key;
}

// Expects a second start beside `first` to defer to it: it ends at once with 0 and says so, without a
// window, and the first runs on.
void ExpectDefers(EditorRun& first, EditorRun& second) {
    ASSERT_TRUE(PumpUntil([&] { return second.Ended() || second.Painted(); }));
    EXPECT_TRUE(second.Ended()) << second.Said();
    EXPECT_FALSE(second.Painted());
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_NE(second.Said().find("already running on this display"), std::string::npos) << second.Said();
    EXPECT_FALSE(first.Ended());
    EXPECT_EQ(first.Said().find("korvane-editor:"), std::string::npos) << first.Said();
}

// No runtime folder, and another account made the user's folder in the shared temporary folder first
// and listens there under the user's editor name. Run as root, the user's starts run as a third
// account: the first editor runs, a second start on its display defers to it, and the other account's
// socket is never asked.
TEST(SingleInstanceTest, OneEditorPerUserWithoutARuntimeFolderWhileAnotherAccountListens) {
    if (getuid() != 0)
        GTEST_SKIP() << "running as two other accounts needs root";
    constexpr uid_t kUser = 65533, kOther = 65534;
    QTemporaryDir tmp("/tmp/korvane-shared-XXXXXX");
    ASSERT_TRUE(tmp.isValid());
    const std::string shared = QFile::encodeName(tmp.path()).toStdString();
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string key = ProgramKeyOn(":94", kUser);
    const std::string taken = shared + "/korvane-editor-" + std::to_string(kUser);
    ASSERT_EQ(mkdir(taken.c_str(), 0700), 0);
    ASSERT_EQ(chown(taken.c_str(), kOther, kOther), 0);
    ForeignListener squatter(taken + "/" + TSingleInstance::NameOf(key), kOther);
    if (!squatter.Listening())
        GTEST_SKIP() << "no other account could listen in " << taken;

    const std::initializer_list<std::pair<QString, QString>> env = {
        {"XDG_RUNTIME_DIR", ""}, {"TMPDIR", tmp.path()}, {"HOME", tmp.path()}, {"DISPLAY", ":94"}};
    EditorRun first(env, kUser);
    ASSERT_TRUE(first.WaitPainted()) << first.Said();
    EditorRun second(env, kUser);
    ExpectDefers(first, second);
    EXPECT_FALSE(squatter.Called());
}

// Real programs without a runtime folder, in a temporary folder whose path is 100 characters long: a
// second start on the display defers to the first, whether the socket lives under the home folder
// (itself as deep) or in the temporary folder, and also when another account took the user's name in
// the temporary folder first.
TEST(SingleInstanceTest, TwoStartsInADeepTemporaryFolderKeepOneEditor) {
    const struct {
        const char* what;
        bool home, taken;
    } cases[] = {
        {"home folder", true, false},
        {"no home folder", false, false},
        {"the temporary folder's name taken", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir base;
        ASSERT_TRUE(base.isValid());
        const QString deep =
            base.path() + "/" + QString(std::max<qsizetype>(1, 99 - base.path().size()), 'd');
        ASSERT_TRUE(QDir().mkpath(deep + "/home"));
        ASSERT_GE(deep.size(), 100);
        if (c.taken) {
            // Another account's folder, or without root one open to all.
            ScopedEnv tmp{{"TMPDIR", QFile::encodeName(deep).constData()}};
            const std::string folder = TSingleInstance::TemporaryFolder();
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
            ASSERT_EQ(getuid() == 0 ? chown(folder.c_str(), 65534, 65534) : chmod(folder.c_str(), 0777), 0);
        }
        const std::initializer_list<std::pair<QString, QString>> env = {
            {"XDG_RUNTIME_DIR", ""},
            {"TMPDIR", deep},
            {"HOME", c.home ? deep + "/home" : ""},
            {"DISPLAY", ":96"}};
        EditorRun first(env);
        ASSERT_TRUE(first.WaitPainted()) << first.Said();
        EditorRun second(env);
        ExpectDefers(first, second);
    }
}

// Without a runtime folder, a folder under the user's name in the temporary folder that is open to
// others, a link, or made by another account is refused: nothing there is asked, taken over or added
// to. Without a home folder either, the real program starts all the same and says why; with one, the
// rule holds there.
TEST(SingleInstanceTest, RefusesATemporaryFolderThatIsNotTheUsersOwn) {
    const struct {
        const char* what;
        mode_t mode;
        bool link, otherAccount, program;
    } cases[] = {
        {"open to its group", 0770, false, false, false},
        {"open to all", 0777, false, false, true},
        {"a link to a closed folder", 0700, true, false, false},
        {"made by another account", 0700, false, true, false},
    };
    const std::string key = ProgramKeyOn(":95");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherAccount && getuid() != 0)
            continue; // giving a folder to another account needs root
        QTemporaryDir shared;
        ASSERT_TRUE(shared.isValid());
        const QByteArray sharedPath = QFile::encodeName(shared.path());
        ScopedEnv env{{"XDG_RUNTIME_DIR", nullptr}, {"TMPDIR", sharedPath.constData()}, {"HOME", nullptr}};
        const std::string folder = TSingleInstance::TemporaryFolder();
        ASSERT_EQ(folder, sharedPath.toStdString() + "/korvane-editor-" + std::to_string(getuid()));
        const std::string real = c.link ? sharedPath.toStdString() + "/elsewhere" : folder;
        ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
        ASSERT_EQ(chmod(real.c_str(), c.mode), 0);
        if (c.link) {
            ASSERT_EQ(symlink(real.c_str(), folder.c_str()), 0);
        }
        // Someone's socket under the editor's name in there.
        const std::string socketPath = real + "/" + TSingleInstance::NameOf(key);
        const int inside = ListenAt(socketPath);
        ASSERT_GE(inside, 0);
        if (c.otherAccount) {
            ASSERT_EQ(chown(real.c_str(), 65534, 65534), 0);
        }
        struct stat before {};
        ASSERT_EQ(lstat(socketPath.c_str(), &before), 0);

        EXPECT_EQ(TSingleInstance::SocketFolder(), "");
        EXPECT_EQ(TSingleInstance::PlaceOf(key), "");
        EXPECT_FALSE(TSingleInstance::AskRunningToComeForward(key));
        {
            TSingleInstance editor;
            EXPECT_FALSE(editor.Listen(key, [] {}));
            EXPECT_FALSE(editor.Listening());
        }
        if (c.program) {
            std::string said;
            ExpectPaintsAndQuits({{"TMPDIR", shared.path()}, {"DISPLAY", ":95"}, {"HOME", ""}}, &said);
            EXPECT_NE(said.find("not a folder of this user closed to others"), std::string::npos) << said;
        }
        {
            QTemporaryDir home;
            ASSERT_TRUE(home.isValid());
            ScopedEnv withHome{{"HOME", QFile::encodeName(home.path()).constData()}};
            EXPECT_EQ(TSingleInstance::SocketFolder(), TSingleInstance::HomeFolder());
            int comeForward = 0;
            TSingleInstance editor;
            ASSERT_TRUE(editor.Listen(key, [&] { ++comeForward; }));
            EXPECT_TRUE(TSingleInstance::AskRunningToComeForward(key));
            EXPECT_TRUE(PumpUntil([&] { return comeForward == 1; }));
        }
        EXPECT_FALSE(HasCaller(inside));
        close(inside);
        struct stat after {};
        ASSERT_EQ(lstat(socketPath.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        ASSERT_EQ(lstat(real.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        EXPECT_EQ(
            std::distance(std::filesystem::directory_iterator(real), std::filesystem::directory_iterator()),
            1);
    }
}

// Without a runtime folder, a ~/.cache that is another account's, leads into another account's folder,
// is open to all, lies in a home folder open to all or leads into a folder inside one open to all could
// be moved away, the editor's folder with it: the home candidate is skipped, and its reason is among those
// that standard error shows when no folder serves; nothing is made in there, and the socket lives in the
// user's folder in the temporary folder (sticky and open to all, as /tmp is), where a second start on the
// display defers to the first. A ~/.cache that leads to a folder of the user's own elsewhere holds the
// editor's folder.
TEST(SingleInstanceTest, SkipsAHomeCacheFolderAnotherAccountCouldMove) {
    enum Cache {
        kOtherAccounts,
        kLinkToOtherAccounts,
        kOpen,
        kMissingInOpenHome,
        kLinkBelowOpen,
        kLinkToOwn
    };
    const struct {
        const char* what;
        Cache cache;
        const char* said; // what is wrong with the folder blamed; nullptr when the home candidate serves
        bool program;
    } cases[] = {
        {"another account's", kOtherAccounts, "another account's", true},
        {"a link into another account's folder", kLinkToOtherAccounts, "another account's", true},
        {"open to all", kOpen, "writable by others", true},
        {"missing, in a home folder open to all", kMissingInOpenHome, "writable by others", false},
        {"a link to a folder of the user's own inside one open to all", kLinkBelowOpen, "writable by others",
         false},
        {"a link to a folder of the user's own", kLinkToOwn, nullptr, false},
    };
    const std::string key = ProgramKeyOn(":97");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if ((c.cache == kOtherAccounts || c.cache == kLinkToOtherAccounts) && getuid() != 0)
            continue; // giving a folder to another account needs root
        QTemporaryDir base;
        ASSERT_TRUE(base.isValid());
        const std::string top = QFile::encodeName(base.path()).toStdString(), home = top + "/home",
                          cache = home + "/.cache", elsewhere = top + "/elsewhere", shared = top + "/tmp";
        ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
        ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
        // The folder the editor's folder would be made in, and the one blamed for it.
        std::string in = cache, blamed = cache;
        switch (c.cache) {
        case kOtherAccounts:
            ASSERT_EQ(mkdir(cache.c_str(), 0700), 0);
            ASSERT_EQ(chown(cache.c_str(), 65534, 65534), 0);
            break;
        case kLinkToOtherAccounts:
        case kLinkToOwn:
            ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
            ASSERT_EQ(symlink(elsewhere.c_str(), cache.c_str()), 0);
            if (c.cache == kLinkToOtherAccounts) {
                ASSERT_EQ(chown(elsewhere.c_str(), 65534, 65534), 0);
            }
            in = blamed = elsewhere;
            break;
        case kOpen:
            ASSERT_EQ(mkdir(cache.c_str(), 0700), 0);
            ASSERT_EQ(chmod(cache.c_str(), 0777), 0);
            break;
        case kMissingInOpenHome:
            ASSERT_EQ(chmod(home.c_str(), 0777), 0);
            in = blamed = home;
            break;
        case kLinkBelowOpen:
            // Fit itself, but whoever may write to the folder above it may move it away.
            blamed = top + "/open";
            in = blamed + "/cache";
            ASSERT_EQ(mkdir(blamed.c_str(), 0777), 0);
            ASSERT_EQ(chmod(blamed.c_str(), 0777), 0);
            ASSERT_EQ(mkdir(in.c_str(), 0700), 0);
            ASSERT_EQ(symlink(in.c_str(), cache.c_str()), 0);
            break;
        }
        ScopedEnv env{{"XDG_RUNTIME_DIR", nullptr}, {"TMPDIR", shared.c_str()}, {"HOME", home.c_str()}};
        const std::string folder = c.said ? TSingleInstance::TemporaryFolder() : in + "/korvane-editor";
        ASSERT_EQ(TSingleInstance::TemporaryFolder(), shared + "/korvane-editor-" + std::to_string(getuid()));
        EXPECT_EQ(TSingleInstance::SocketFolder(), folder);
        if (c.said) {
            // With the temporary folder's name taken too, no folder serves, and the reason says why the
            // home folder's did not.
            const std::string taken = top + "/taken",
                              takenFolder = taken + "/korvane-editor-" + std::to_string(getuid());
            ASSERT_EQ(mkdir(taken.c_str(), 0700), 0);
            ASSERT_EQ(mkdir(takenFolder.c_str(), 0700), 0);
            ASSERT_EQ(chmod(takenFolder.c_str(), 0777), 0);
            ScopedEnv takenTemporary{{"TMPDIR", taken.c_str()}};
            std::string why;
            EXPECT_EQ(TSingleInstance::SocketFolder(&why), "");
            EXPECT_NE(why.find(TSingleInstance::HomeFolder() +
                               " is not in folders only this user or root may change (" + blamed + " is " +
                               c.said + ")"),
                      std::string::npos)
                << why;
        }
        int comeForward = 0;
        {
            TSingleInstance editor;
            ASSERT_TRUE(editor.Listen(key, [&] { ++comeForward; }));
            EXPECT_TRUE(Answers(folder + "/" + TSingleInstance::NameOf(key)));
            EXPECT_TRUE(TSingleInstance::AskRunningToComeForward(key));
            EXPECT_TRUE(PumpUntil([&] { return comeForward == 1; }));
        }
        if (c.program) {
            const std::initializer_list<std::pair<QString, QString>> run = {
                {"XDG_RUNTIME_DIR", ""},
                {"TMPDIR", QFile::decodeName(shared.c_str())},
                {"HOME", QFile::decodeName(home.c_str())},
                {"DISPLAY", ":97"}};
            EditorRun first(run);
            ASSERT_TRUE(first.WaitPainted()) << first.Said();
            EXPECT_TRUE(Answers(folder + "/" + TSingleInstance::NameOf(key)));
            EditorRun second(run);
            ExpectDefers(first, second);
        }
        if (c.said) {
            EXPECT_TRUE(std::filesystem::is_empty(in)) << in;
        }
    }
}

// Real programs: an editor started on a second display runs beside the one on the first; a second
// start on that second display defers to it, says so on standard error and ends with 0.
TEST(MainProgramTest, EditorsOnTwoDisplaysRunAndASecondStartOnOneDefers) {
    QTemporaryDir sockets;
    ASSERT_TRUE(sockets.isValid());
    std::string firstPlace, secondPlace;
    {
        ScopedEnv env{{"XDG_RUNTIME_DIR", sockets.path().toLocal8Bit().constData()}, {"DISPLAY", ":91"}};
        TSingleInstance::SetKeyOverride("");
        firstPlace = TSingleInstance::PlaceOf(TSingleInstance::KeyOf(PROGRAM_TITLE));
        qputenv("DISPLAY", ":92");
        secondPlace = TSingleInstance::PlaceOf(TSingleInstance::KeyOf(PROGRAM_TITLE));
        TSingleInstance::SetKeyOverride("korvane-editor-test-" + std::to_string(getpid()));
    }
    // The editor on the first display; its socket lives in the runtime folder.
    int firstComeForward = 0;
    TSingleInstance first;
    ASSERT_TRUE(first.Listen(firstPlace, [&] { ++firstComeForward; }));

    // It runs: it listens under the second display's key.
    const std::initializer_list<std::pair<QString, QString>> env = {{"XDG_RUNTIME_DIR", sockets.path()},
                                                                    {"DISPLAY", ":92"}};
    EditorRun second(env);
    ASSERT_TRUE(second.WaitPainted()) << second.Said();
    EXPECT_TRUE(Answers(secondPlace));

    EditorRun third(env);
    ExpectDefers(second, third);
    EXPECT_EQ(firstComeForward, 0);
}

// The program shows its main window before it makes the dialogs: the window paints, the dialogs follow,
// and a user's exit ends it cleanly.
TEST(MainProgramTest, PaintsItsMainWindowThenMakesTheDialogsAndEnds) {
    QTemporaryDir sockets;
    ASSERT_TRUE(sockets.isValid());
    ExpectPaintsAndQuits({{"XDG_RUNTIME_DIR", sockets.path()}, {"DISPLAY", ":93"}});
}

} // namespace

namespace {

// The layouts' timer: runs only when enabled with an interval and once its layout has been read; a new
// interval restarts the count; the handler gets the timer as its sender.
TEST(LayoutTimerTest, RunsWhenEnabledAfterLoadingAndRestartsOnANewInterval) {
    TVirtualClock clock;
    TScheduler::SetDefault(&clock);
    kv::TTimer timer(nullptr);
    TScheduler::SetDefault(nullptr);
    std::vector<uint64_t> fired;
    timer.OnTimer = [&](TObject* sender) {
        EXPECT_EQ(sender, &timer);
        fired.push_back(clock.Ms());
    };

    timer.BeginLoading(); // as the layout reader does
    timer.SetInterval(300);
    timer.SetEnabled(true);
    clock.Advance(600);
    EXPECT_TRUE(fired.empty());
    timer.Loaded();
    clock.Advance(600);
    EXPECT_EQ(fired, (std::vector<uint64_t>{900, 1200}));

    clock.Advance(100);
    timer.SetInterval(300); // counts from now
    clock.Advance(300);
    EXPECT_EQ(fired.back(), 1600u);
    timer.SetEnabled(false);
    clock.Advance(1000);
    EXPECT_EQ(fired.size(), 3u);
    timer.SetInterval(0);
    timer.SetEnabled(true);
    clock.Advance(1000);
    EXPECT_EQ(fired.size(), 3u);
}

} // namespace
