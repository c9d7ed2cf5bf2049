// One application object for the whole run of a GUI test program, as in the program.

#include "platform/gui/Forms.h"
#include "tests/support/TestOutput.h"

#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include <string>
#include <sys/stat.h>

namespace {
QtMessageHandler gPreviousHandler = nullptr;

// The program asks every window system for what it does on the screen (window opacity, raising); the
// tests' platform has neither and says so at each request, which tells the tests nothing.
void QuietAboutMissingFeatures(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
        return;
    gPreviousHandler(type, context, message);
}

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The tests never need a display; CTest passes the variable too, but a bare run has none.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        gPreviousHandler = qInstallMessageHandler(QuietAboutMissingFeatures);
        // Without a runtime folder Qt makes one in the shared temporary folder and leaves it there.
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            const std::string runtime = kvtest::OutputFile("runtime");
            if (::mkdir(runtime.c_str(), 0700) == 0)
                qputenv("XDG_RUNTIME_DIR", runtime.c_str());
        }
        kv::Application->Initialize();
    }
};
[[maybe_unused]] ::testing::Environment* const gEnv = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);
} // namespace
