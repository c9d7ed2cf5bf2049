/*
 * Records in one object what both the model and the File menu ask of their hosts: it derives from
 * FakeHost and LWindowHost, so view and progress calls join the inherited calls list in the order
 * they happen. Tests script it by queuing dialogAnswers, and read back the messages, progress
 * values, preset names and dirty overlay channels it kept. SetUpdatingView both sets the updating
 * flag and logs it, and RefreshAllPanels logs whether it ran while that flag was on. GetLangText
 * answers a few keys with fixed English texts.
 */
#pragma once
// Both hosts of the model and the File menu in one recording object: the send host of the model tests
// and a stand-in for the main window. Calls on either side go to one list, in order.

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/link/WindowHost.h"
#include "tests/link/FakeHost.h"

class FakeHosts : public FakeHost, public LWindowHost {
public:
    bool updating = false;
    std::vector<int> overlaysDirty;
    std::map<int, std::string> recallNames, storeNames;
    // Consumed front first; once empty, every further dialog returns nullopt, which the tests
    // treat as a cancelled dialog.
    std::deque<std::optional<std::string>> dialogAnswers; // one per RunFileDialog call
    std::vector<FileDialog> dialogsRun;
    std::vector<std::string> messages; // texts shown in the information window
    bool mainEnabled = true;
    std::string progressStatus;
    // Both stay -1 until the first ShowProgress, so a test can tell that no progress window was
    // ever shown.
    int progressPosition = -1, progressMax = -1;

    // Only SetUpdatingView changes the flag, so this reports the last value it was given.
    bool IsUpdatingView() const override { return updating; }
    void SetUpdatingView(bool on) override {
        updating = on;
        calls.push_back(on ? "SetUpdatingView(1)" : "SetUpdatingView(0)");
    }
    void SetOverlaysDirty(int ch) override { overlaysDirty.push_back(ch); }
    void ResetPeqViews() override { calls.push_back("ResetPeqViews"); }
    void RefreshAllPanels() override {
        calls.push_back(updating ? "RefreshAllPanels(updating)" : "RefreshAllPanels");
    }
    void RepaintChannelGraphs() override { calls.push_back("RepaintChannelGraphs"); }
    void ResetLevelMeters() override { calls.push_back("ResetLevelMeters"); }
    void SetRecallPresetName(int row, const std::string& name) override { recallNames[row] = name; }
    void SetStorePresetName(int row, const std::string& name) override { storeNames[row] = name; }
    std::optional<std::string> RunFileDialog(FileDialog which) override {
        dialogsRun.push_back(which);
        // A test that queues nothing sees each dialog cancelled, yet the run is still logged in
        // dialogsRun.
        if (dialogAnswers.empty())
            return std::nullopt;
        auto answer = dialogAnswers.front();
        dialogAnswers.pop_front();
        return answer;
    }
    std::string GetLangText(const std::string& key) const override {
        static const std::map<std::string, std::string> english = {
            {"SID_INFO_ERROR_FILE", "Open File Error !!"},
            {"SID_INFO_ERROR_SAVE", "Save File Error !!"},
            {"SID_SAVE", "Save"},
            {"SID_INFO_CON_FIRST", "You Must Connect First !!"},
            {"SID_INFO_ERROR_DOWNLAOD", "Download File Error !!"},
            {"SID_DOWNLOAD_PRESET", "Download preset now , please wait..."},
        };
        auto it = english.find(key);
        // An unknown key comes back unchanged, so a text missing from the table shows up in
        // messages as the bare key.
        return it == english.end() ? key : it->second;
    }
    void ShowInformation(const std::string& text) override { messages.push_back(text); }
    void ShowProgressModal() override { calls.push_back("ShowProgressModal"); }
    void ShowProgress(const std::string& status, int position, int max) override {
        progressStatus = status;
        progressPosition = position;
        progressMax = max;
        calls.push_back("ShowProgress");
    }
    void SetMainEnabled(bool on) override { mainEnabled = on; }
    void RestoreProgramFolder() override { calls.push_back("RestoreProgramFolder"); }
};
