// The file names the File menu writes: the extension added or its case mended.

#include <gtest/gtest.h>

#include "link/PresetFiles.h"

namespace {

// The extension is mended only when the name ends with it exactly or in all upper case: "a.PRS"
// becomes "a.prs", while a mixed-case "a.Prs", a dot-less "prs" or ".prs" inside a directory name
// gets the extension appended.
TEST(PresetFileNameTest, OnlyTheEndingOfTheFileNameCounts) {
    // Each case is an input path, the extension wanted and the expected name.
    const struct {
        const char* in;
        const char* ext;
        const char* out;
    } cases[] = {
        {"/t/a", ".prs", "/t/a.prs"},
        {"/t/a.prs", ".prs", "/t/a.prs"},
        {"/t/a.PRS", ".prs", "/t/a.prs"},
        {"/t/a.Prs", ".prs", "/t/a.Prs.prs"},
        {"/t/a.prs.prs", ".prs", "/t/a.prs.prs"},
        {"/t/a.prs.old", ".prs", "/t/a.prs.old.prs"},
        {"/t/a.txt", ".prs", "/t/a.txt.prs"},
        {"/t/x.prs.old/name", ".prs", "/t/x.prs.old/name.prs"},
        {"/t/x.prs/b", ".prs", "/t/x.prs/b.prs"},
        {"/t/prs", ".prs", "/t/prs.prs"},
        {"rel.PRS", ".prs", "rel.prs"},
        {"/t/u.UNT", ".unt", "/t/u.unt"},
        {"/t/u.prs", ".unt", "/t/u.prs.unt"},
    };
    // Streaming the input names the failing case in the test output.
    for (const auto& c : cases)
        EXPECT_EQ(NormaliseFileName(c.in, c.ext), c.out) << c.in;
}

} // namespace
