// The folder the pixel tests write their pictures into: one per test process, gone with it unless a test
// failed or the files were asked for.

#include "tests/support/TestOutput.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Run by FolderGoesWithItsProcessUnlessKept in a child process: writes a file and says where.
TEST(TestOutputChild, WritesAFile) {
    const QString mode = qEnvironmentVariable("KV_TEST_OUTPUT_CHILD");
    if (mode.isEmpty())
        GTEST_SKIP() << "runs as a child of FolderGoesWithItsProcessUnlessKept";
    std::ofstream(kvtest::OutputFile("picture.png")) << "pixels";
    std::printf("folder=%s\n", kvtest::OutputFolder().c_str());
    if (mode == "fail")
        ADD_FAILURE() << "failing on purpose";
}

TEST(TestOutput, FolderGoesWithItsProcessUnlessKept) {
    struct Case {
        const char* name;
        const char* mode;
        const char* keepVariable; // KV_KEEP_TEST_FILES, nullptr: unset
        bool kept;
    };
    const Case cases[] = {
        {"passed", "pass", nullptr, false},
        {"passed, variable not 1", "pass", "0", false},
        {"a test failed", "fail", nullptr, true},
        {"asked to keep", "pass", "1", true},
    };
    namespace fs = std::filesystem;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::TempDir shared; // stands in for the shared temporary folder
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", QString::fromStdString(shared.path().string()));
        env.insert("KV_TEST_OUTPUT_CHILD", c.mode);
        env.remove("KV_KEEP_TEST_FILES");
        if (c.keepVariable)
            env.insert("KV_KEEP_TEST_FILES", c.keepVariable);
        // The child runs its one case whatever shard this process is.
        env.remove("GTEST_TOTAL_SHARDS");
        env.remove("GTEST_SHARD_INDEX");
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QFile::symLinkTarget("/proc/self/exe"), {"--gtest_filter=TestOutputChild.WritesAFile"});
        ASSERT_TRUE(p.waitForFinished(60000));
        const std::string out = p.readAllStandardOutput().toStdString();
        EXPECT_EQ(p.exitCode() != 0, std::string(c.mode) == "fail") << out;
        const std::size_t at = out.find("folder=");
        ASSERT_NE(at, std::string::npos) << out;
        const fs::path folder = out.substr(at + 7, out.find('\n', at) - at - 7);
        EXPECT_EQ(folder.parent_path(), shared.path());
        EXPECT_EQ(fs::exists(folder), c.kept);
        EXPECT_EQ(fs::exists(folder / "picture.png"), c.kept);
    }
}

} // namespace
