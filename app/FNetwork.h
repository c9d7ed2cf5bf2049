#pragma once
// The connection search dialog. It tries one candidate at a time: the unit's USB device, or else the
// network address, then every serial port the system lists. Each candidate gets its own watchdog,
// which only that candidate's attempt can be cut short by; a found unit closes the dialog, the demo
// button leaves the editor offline. Created once at start-up, it lives until the program ends.

#include "app/DialogContext.h"
#include "platform/gui/Forms.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kv {

class TComboBox;
class TLabel;
class TProgressBar;
class TPkBmpButton;
class TTimer;

class TfmNetwork : public TForm, public TDialogOnContext {
    KV_CLASS(TfmNetwork)
public:
    explicit TfmNetwork(TComponent* owner);
    ~TfmNetwork() override;

    // Starts a search with every button disabled.
    void StartScan();
    void BeginScan();
    // The main window's report on the candidate being tried: 1 found, 0 not found.
    void OnScanResult(int found);
    // The link broke (or a serial port could not be opened): "Link Broken" shortly after, and the
    // progress window closes.
    void OnLinkBroken();
    // The candidate answered the probe and its identity is asked, with that reply timeout: the
    // candidate's watchdog gives the identity time to go again once and be answered, however little of
    // its own time is left.
    void OnProbeAnswered(uint32_t identityTimeoutMs);

    // 1 when the last candidate was found; it stays 1 until the link breaks or a new search starts.
    int SearchResult() const { return searchResult; }
    // 1-based position of the candidate being tried, and the number of candidates.
    int Position() const { return position; }
    int Candidates() const { return static_cast<int>(portPaths.size()) + extraCount; }
    // The serial ports of the current search, by path.
    const std::vector<std::string>& PortPaths() const { return portPaths; }
    // Lists the serial ports (paths, in the order they are tried); the system's list by default.
    std::function<std::vector<std::string>()> ListPorts;

    // lblScan and pbScan, as the main window's socket handlers and link-broken handling set them.
    void SetStatus(const std::string& text);
    std::string Status() const;
    void SetScanPosition(int position);
    // Ends the dialog, modal or not.
    void CloseDialog();
    // Shows the dialog modally; one that is closing but still in its modal loop stays open instead.
    void ShowDialog();

    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void btnOKClick(TObject* sender);
    void btnExitClick(TObject* sender);
    void btnIdClick(TObject* sender);
    void tmConnectTimer(TObject* sender);
    void tmLinkBrokenTimer(TObject* sender);
    void tmWatchDogTimer(TObject* sender);
    void tmRunUsbConnectTimer(TObject* sender);
    void tmRunNetConnectTimer(TObject* sender);
    void tmRunComConnectTimer(TObject* sender);

    TLabel* lblScan = nullptr;
    TLabel* lblDeviceID = nullptr;
    TProgressBar* pbScan = nullptr;
    TComboBox* cbCOM = nullptr;
    TPkBmpButton* btnOK = nullptr;
    TPkBmpButton* btnExit = nullptr;
    TPkBmpButton* btnId = nullptr;
    TTimer* tmConnect = nullptr;
    TTimer* tmLinkBroken = nullptr;
    TTimer* tmWatchDog = nullptr;
    TTimer* tmRunUsbConnect = nullptr;
    TTimer* tmRunNetConnect = nullptr;
    TTimer* tmRunComConnect = nullptr;

protected:
    void DoHide() override;

private:
    void SetButtonsEnabled(bool on);
    // A fresh watchdog for the candidate about to be tried.
    void ArmWatchdog(int ms);
    // Stops everything the search runs: the watchdog, the pending step and the pending attempt.
    void StopSearch();
    // Demo, and any other way the dialog is left before a unit was found: once per search, the search
    // stops, its attempt is given up and the link controls are given back.
    void LeaveOffline();
    // "p/N".
    void ShowPosition();
    void TryPort(int index);
    void NoDevice();

    int searchResult = 0;
    // A search was started and has neither found the unit nor been left offline.
    bool searchOpen = false;
    int position = 0;
    int extraCount = 0;
    uint64_t watchdogDueMs = 0; // when the running watchdog expires, on the timers' clock
    std::vector<std::string> portPaths;
};

} // namespace kv
