#pragma once
// The main window with its link dialogs on the virtual clock, and the simulated unit on one of its
// three wires. Modal windows run their own loops; a driver steps the clock from inside them and answers
// them as a user would (the information window is read and closed, the connection dialog is closed
// once its search has ended), so a test runs the program's real flow from start to end. The unit, its
// wires and the rule for when virtual time may go on are the link's fixture's (LinkUnitFixture.h).

#include "app/FInformation.h"
#include "app/FMain.h"
#include "app/FNetwork.h"
#include "app/FProcess.h"
#include "app/Registration.h"
#include "app/SingleInstance.h"
#include "app/TimerComponent.h"
#include "app/link/MainLink.h"
#include "panels/PkBmpButton.h"
#include "platform/gui/StdCtrls.h"
#include "platform/sys/HidApi.h"
#include "platform/sys/Modules.h"
#include "tests/app/link/LinkUnitFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace linktest {

class LinkFixture : public LinkUnitFixture {
protected:
    static void SetUpTestSuite() {
        RegisterEditorClasses();
        TSingleInstance::SetKeyOverride("korvane-editor-linktest-" + std::to_string(getpid()));
        // As in development runs: nothing leaves the machine.
        setenv("KORVANE_LOOPBACK_ONLY", "1", 1);
    }

    void SetUp() override {
        kv::sys::ResetModules();
        kv::sys::SetHidRoot(hidDir.path().string());
        TScheduler::SetDefault(&clock);
        main = kv::Application->CreateForm<TfmMain>();
        process = CreateDialogFor(*main, &TMainDialogs::process);
        information = CreateDialogFor(*main, &TMainDialogs::information);
        network = CreateDialogFor(*main, &TMainDialogs::network);
        network->ListPorts = [this] { return ports; };
        auto shown = network->OnShow;
        network->OnShow = [this, shown](kv::TObject* sender) {
            ++networkShows;
            if (shown)
                shown(sender);
        };
        // No network candidate unless a test gives one.
        main->MainLink().SetDeviceIp(0);
        // Qt never fires a timer again while its handler runs: one timer per level of nested windows.
        // Each fires at every pass of the modal loop: a step's own waits are for the event itself, and
        // a millisecond's pause between steps made long transfers wait seconds for nothing.
        for (QTimer& t : drivers) {
            t.setInterval(0);
            QObject::connect(&t, &QTimer::timeout, [this] { Drive(); });
            t.start();
        }
    }

    void TearDown() override {
        for (QTimer& t : drivers)
            t.stop();
        stopDriving = true;
        TakeWiresDown();
        delete network;
        delete information;
        delete process;
        delete main;
        clock.Settle();
        TScheduler::SetDefault(nullptr);
        kv::sys::SetHidRoot("/");
        kv::sys::ResetModules();
        TMessageBridge::ServePending();
        kv::Application->SetShowMainForm(true);
        kv::Application->Initialize();
    }

    TMainLink& Link() override { return main->MainLink(); }
    // The connection dialog's search lists the port.
    void OfferSerialPort(const std::string& path) override { ports = {path}; }

    int ModalCount() const {
        return (network && network->Modal() ? 1 : 0) + (process && process->Modal() ? 1 : 0) +
               (information && information->Modal() ? 1 : 0);
    }
    bool AnyModal() const { return ModalCount() > 0; }
    bool SearchIdle() const { return network->btnOK && network->btnOK->Enabled(); }

    // Runs inside the modal loops only: the user's part there. A window opened while the driver steps
    // the one below it is driven in turn.
    void Drive() {
        const int modal = ModalCount();
        if (stopDriving || modal == 0 || modal <= drivingDepth)
            return;
        if (holdDriver && holdDriver())
            return;
        const int outer = drivingDepth;
        drivingDepth = modal;
        if (information->Modal() && information->ModalResult() == kv::mrNone) {
            if (!readingSince) {
                readingSince = clock.Ms() + 1;
                messages.push_back(information->lbMessage ? information->lbMessage->Caption() : "");
            }
            if (clock.Ms() + 1 - readingSince < readMessagesMs) {
                Step(stepMs);
            } else {
                readingSince = 0;
                information->SetModalResult(kv::mrOk);
            }
        } else if (information->Modal()) {
            // Answered; it is shown inside a frame handler, whose transport waits: no stepping until
            // its loop has ended.
        } else if (network->Modal() && network->ModalResult() == kv::mrNone &&
                   !(process->Modal() && process->ModalResult() == kv::mrNone) && SearchIdle() &&
                   !network->Status().empty() && !keepSearchOpen) {
            dialogStatuses.push_back(network->Status());
            network->CloseDialog();
        } else {
            Step(stepMs);
        }
        drivingDepth = outer;
    }

    // The read-back has run to its end: online, the keep-alive after the last block sent, the link
    // button enabled again.
    bool ReadBackDone() {
        auto* link = main->Find<kv::TPkBmpButton>("pkbMenuLink");
        const auto codes = OnWire().ReceivedCodes();
        return main->IsOnline() && link && link->Enabled() && link->Down() && !codes.empty() &&
               codes.back() == sim::code::KeepAlive && !AnyModal();
    }

    std::vector<std::string> ports;
    TfmMain* main = nullptr;
    kv::TfmProcess* process = nullptr;
    kv::TfmInformation* information = nullptr;
    kv::TfmNetwork* network = nullptr;
    QTimer drivers[4];
    int drivingDepth = 0; // modal windows open when the driver last stepped
    bool stopDriving = false;
    int networkShows = 0;
    // The user leaves an idle search open (else the driver closes it and notes its status).
    bool keepSearchOpen = false;
    // While it holds, the driver steps nothing: a test makes a moment of the modal loops itself.
    std::function<bool()> holdDriver;
    std::vector<std::string> messages;
    std::vector<std::string> dialogStatuses;
    // How long the user reads a message before closing it (only for one not shown from a frame
    // handler, whose transport waits meanwhile); 0: at once.
    uint64_t readMessagesMs = 0;
    uint64_t readingSince = 0; // 1 + when the message now up was first read; 0 when none is
};

} // namespace linktest
