/*
 * Tests the translation manager: required callbacks, lookup where the newest pair with an exact,
 * case-sensitive original wins, tab-separated file loading and saving, and stream round trips. The
 * fixture wires insert and remove callbacks as a plot's master manager would: the manager
 * announces itself first, then its items are passed back to it. Item index 0 holds the most
 * recently created pair.
 */
#include "plot/gPlotTranslation.h"

#include "platform/core/FileIO.h"
#include "tests/support/TestOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace kv;

namespace {

// Routes the callbacks as the plot's master manager does.
class Translations : public ::testing::Test {
protected:
    void SetUp() override {
        FManager = std::make_unique<TgPlotTranslationManager>(
            [this](TObject* s) {
                if (auto* m = dynamic_cast<TgPlotTranslationManager*>(s))
                    FAnnounced = m;
                else
                    FAnnounced->NotificationInsert(s);
            },
            [this](TObject* s) {
                // Ignores removal of the manager itself and any removal before a manager was
                // announced.
                if (FAnnounced && s != FAnnounced)
                    FAnnounced->NotificationRemove(s);
            });
    }
    void AddPair(const std::string& original, const std::string& replacement) {
        // Each new pair takes precedence over earlier ones with the same original.
        TgPlotTranslationObject* o = FManager->CreateObject();
        o->SetOriginalString(original);
        o->SetReplacementString(replacement);
    }
    std::string File(const char* name) { return kvtest::OutputFile(name); }
    static std::string Read(const std::string& path) {
        return ReadFileBytes(path, 1 << 20).value_or("<none>");
    }
    static void Write(const std::string& path, const std::string& text) {
        ASSERT_TRUE(WriteFileAtomic(path, text));
    }

    TgPlotTranslationManager* FAnnounced = nullptr;
    std::unique_ptr<TgPlotTranslationManager> FManager;
};

// Returns the message of an EKvError or "<no error>"; other exceptions pass through.
template <class F> std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const EKvError& e) {
        return e.what();
    }
    return "<no error>";
}

} // namespace

// Construction throws when either callback is empty, each with its own message.
TEST(TranslationManager, RefusesMissingCallbacks) {
    const TNotifyEvent none;
    const TNotifyEvent some = [](TObject*) {};
    EXPECT_EQ(ErrorOf([&] { TgPlotTranslationManager m(none, some); }),
              "OnInsert event handler can not be null");
    EXPECT_EQ(ErrorOf([&] { TgPlotTranslationManager m(some, none); }),
              "OnRemove event handler can not be null");
}

TEST_F(Translations, NewestPairWinsAndEmptyManagerReturnsTheText) {
    EXPECT_EQ(FAnnounced, FManager.get());
    EXPECT_EQ(FManager->FindReplacement("Edit..."), "Edit...");
    // Add creates one item, index 0, with both strings "Unknown"; with the two pairs the count is
    // 3.
    EXPECT_EQ(FManager->Add(), 0);
    EXPECT_EQ(FManager->GetItem(0)->OriginalString(), "Unknown");
    EXPECT_EQ(FManager->GetItem(0)->ReplacementString(), "Unknown");
    AddPair("Edit...", "Bearbeiten...");
    AddPair("Edit...", "Modifier...");
    EXPECT_EQ(FManager->Count(), 3);
    EXPECT_EQ(FManager->FindReplacement("Edit..."), "Modifier...");
    EXPECT_EQ(FManager->FindReplacement("edit..."), "edit..."); // case matters
    // Index 0 is the newest pair, Modifier, so deleting it makes Bearbeiten the newest match.
    FManager->Delete(0);
    EXPECT_EQ(FManager->FindReplacement("Edit..."), "Bearbeiten...");
    FManager->Clear();
    EXPECT_EQ(FManager->Count(), 0);
}

TEST_F(Translations, FileRoundTripKeepsWhichDuplicateApplies) {
    const std::string path = File("translations.txt");
    // Each line splits at its first tab only; later tabs belong to the replacement.
    Write(path, "Edit...\tBearbeiten...\r\nEdit...\tModifier...\r\nA\tB\tC\r\n");
    FManager->LoadFromFile(path);
    ASSERT_EQ(FManager->Count(), 3);
    EXPECT_EQ(FManager->FindReplacement("Edit..."), "Modifier...");
    EXPECT_EQ(FManager->FindReplacement("A"), "B\tC"); // the second tab belongs to the replacement

    // Saved oldest first: the file comes back as it was, and loading it again changes nothing.
    const std::string saved = File("saved.txt");
    FManager->SaveToFile(saved);
    EXPECT_EQ(Read(saved), "Edit...\tBearbeiten...\r\nEdit...\tModifier...\r\nA\tB\tC\r\n");
    FManager->LoadFromFile(saved);
    EXPECT_EQ(FManager->FindReplacement("Edit..."), "Modifier...");
}

TEST_F(Translations, LoadErrors) {
    AddPair("Keep", "Me");
    // A missing file raises no error and keeps the current pairs.
    FManager->LoadFromFile(File("does-not-exist.txt"));
    EXPECT_EQ(FManager->FindReplacement("Keep"), "Me");

    const std::string path = File("bad.txt");
    // The empty second line raises the error after the first line is loaded; loading replaced the
    // earlier pair, and spaces are kept.
    Write(path, " X \t Y \r\n\r\nZ\tW\r\n");
    EXPECT_EQ(ErrorOf([&] { FManager->LoadFromFile(path); }),
              "Error Loading Data - Invalid Format - Tab Deliminator Missing");
    ASSERT_EQ(FManager->Count(), 1); // the pair before the empty line stays, nothing trimmed
    EXPECT_EQ(FManager->FindReplacement(" X "), " Y ");
    EXPECT_EQ(FManager->FindReplacement("Keep"), "Keep");

    EXPECT_EQ(ErrorOf([&] {
                  // The message starts with a fixed prefix; only the prefix is checked.
                  FManager->SaveToFile("/nonexistent-folder/t.txt");
              }).rfind("Error Saving Translation Data - ", 0),
              0u);
}

TEST_F(Translations, StreamRoundTripKeepsOrder) {
    AddPair("Edit...", "First");
    AddPair("Line\r\nBreak", "Second");
    AddPair("Edit...", "Third");
    // Writing is wanted while the manager holds pairs.
    ASSERT_TRUE(FManager->DoWriteToStream());
    TgWriter w;
    FManager->WriteToStream(w);

    std::unique_ptr<TgPlotTranslationManager> copy;
    // Its callbacks skip the copy's own announcement and reach the copy by reference once it is
    // assigned.
    copy = std::make_unique<TgPlotTranslationManager>(
        [&](TObject* s) {
            if (!dynamic_cast<TgPlotTranslationManager*>(s))
                copy->NotificationInsert(s);
        },
        [&](TObject* s) {
            if (copy && s != copy.get())
                copy->NotificationRemove(s);
        });
    // Reading from the written text checks that CRLF inside a string and item order both survive.
    TgReader r = TgReader::FromText(w.Text());
    copy->ReadFromStream(r);
    ASSERT_EQ(copy->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(copy->GetItem(i)->OriginalString(), FManager->GetItem(i)->OriginalString());
        EXPECT_EQ(copy->GetItem(i)->ReplacementString(), FManager->GetItem(i)->ReplacementString());
    }
    EXPECT_EQ(copy->FindReplacement("Edit..."), "Third");
    EXPECT_EQ(copy->FindReplacement("Line\r\nBreak"), "Second");
}
