#pragma once
// The simulated unit on one of its three wires to the main window's link, and the link's time on the
// virtual clock: what every test of the link needs, with or without the windows. The unit answers in
// real time; before a test moves its clock on, it waits until the link has its answer or the unit has
// nothing more to say. The window's fixture (tests/app/LinkTestFixture.h) and the window-less one
// (MainLinkAloneTest.cpp) build on it and say how the link offers the unit's serial port.

#include "app/link/MainLink.h"
#include "link/LLink.h"
#include "link/LPacketLink.h"
#include "platform/sys/HidApi.h"
#include "tests/sim/SimHid.h"
#include "tests/sim/SimPty.h"
#include "tests/sim/SimTcp.h"
#include "tests/sim/SimUnit.h"
#include "tests/support/HidFake.h"
#include "tests/support/Loopback.h"
#include "tests/support/TempFiles.h"
#include "tests/support/VirtualClock.h"
#include "tests/support/Waits.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace linktest {

namespace sim = kv::sim;

inline constexpr int kHidNumber = 3;

// The same address as the device IP word, first octet highest.
inline uint32_t Ipv4Word(const std::string& address) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    std::sscanf(address.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
    return a << 24 | b << 16 | c << 8 | d;
}

class LinkUnitFixture : public ::testing::Test {
protected:
    // The link the unit is attached to.
    virtual TMainLink& Link() = 0;
    // Makes the serial port at `path` the one the link's next connection tries.
    virtual void OfferSerialPort(const std::string& path) = 0;

    // The unit on the wire: `unit` unless a test put another there.
    sim::SimUnit& OnWire() { return wiredUnit ? *wiredUnit : unit; }

    // The unit on a wire. Serial: a pseudo-terminal the link is offered; network: its own loopback
    // address, which becomes the network candidate; USB: the fake HID device, plugged in before the
    // controller's first scan has run (the window's fixture points the HID layer at hidDir).
    enum class Wire { Serial, Net, Usb };
    void Attach(Wire wire, const std::string& requested = "127.0.0.2") {
        sim::SimUnit& u = OnWire();
        // On the process's own loopback network: shards and other test runs listen at the same time.
        const std::string loopback = kvtest::OwnLoopback(requested);
        if (unitOnVirtualClock)
            u.SetClock([this] { return static_cast<std::int64_t>(clock.Ms()); });
        else
            u.UseRealTime();
        switch (wire) {
        case Wire::Serial:
            pty = std::make_unique<sim::SimPty>(u);
            OfferSerialPort(pty->SlavePath());
            break;
        case Wire::Net:
            tcp = std::make_unique<sim::SimTcp>(u, 9761, loopback);
            Link().ClientSocket().Address = loopback;
            Link().SetDeviceIp(Ipv4Word(loopback));
            break;
        case Wire::Usb: {
            sim::SimHidOptions options;
            options.idPrefix = false; // a node without numbered reports: the read puts the ID in front
            hid = std::make_unique<sim::SimHid>(u, options);
            kv::sys::FakeHidDevice dev;
            dev.number = kHidNumber;
            dev.vendorId = 0x0168;
            dev.productId = 0x0821;
            dev.manufacturer = "Velmora";
            dev.product = "Korvane";
            dev.reportDescriptor = kv::sys::SimpleReportDescriptor(64, 64, 0);
            ASSERT_TRUE(kv::sys::AddFakeHidDevice(dev, hid->TakeDeviceFd()));
            break;
        }
        }
    }

    // Takes the unit's wires down: what it still writes goes nowhere.
    void TakeWiresDown() {
        tcp.reset();
        pty.reset();
        if (hid) {
            kv::sys::RemoveFakeHidDevice(kHidNumber);
            hid.reset();
        }
    }

    // The unit answers in real time: before virtual time goes on, it has answered what the link sent
    // (or had it and said nothing), however long its thread waits for a core.
    void WaitForUnit() {
        WaitOnUnit([this] { return Awaiting(); });
    }
    // The unit has taken in everything on its wires (what the link sent before it closed, say).
    void WaitUntilUnitHasRead() {
        WaitOnUnit([] { return true; });
    }
    void WaitOnUnit(const std::function<bool()>& awaiting) {
        sim::UnitAtRest rest(OnWire(), {pty.get(), tcp.get(), hid.get()});
        // A reply just sent counts as taken in at two looks in a row, with the events of a pass between
        // them: what the link's worker posted on taking it in is handled by then.
        int tookIn = 0;
        if (!kvtest::WaitUntil([&] {
                QCoreApplication::processEvents();
                clock.Settle();
                sentReplyTakenIn = false;
                if (!awaiting())
                    return !sentReplyTakenIn || ++tookIn >= 2;
                tookIn = 0;
                return rest.Look() && !LinkHasWorkInHand();
            }))
            ADD_FAILURE() << "the unit's wires did not come to rest";
    }

    // The link's worker has not yet taken in what reached its port or was delivered to it, or not yet
    // written what it is to write: however long it waits for a core, time holds still until it has.
    bool LinkHasWorkInHand() {
        LPacketLink* l = Link().Transport();
        return l && l->Link().WorkInHand();
    }

    // Whether the link waits for something the unit is still to send.
    bool Awaiting() {
        if (tcp && Link().ClientSocket().Active() && !Link().ClientSocket().Connected())
            return true;
        // A silent unit answers nothing, but it stamps each command as it reads it: time goes on once
        // it has read what was written.
        if (unitSilent)
            return !UnitHasReadAll();
        sim::SimUnit& u = OnWire();
        LPacketLink* l = Link().Transport();
        // A reply the unit holds back for later (a slow unit on the virtual clock) comes only when time
        // goes on, but one it sent at this very moment is on its way until the link has taken it in;
        // after an answer that was none, nothing comes before the request goes again.
        if (!l || !l->IsAwaiting() || l->AnsweredWithNoAnswer())
            return false;
        if (u.HasPending() && !u.HasDue()) {
            if (u.LastSentMs() < u.NowMs())
                return false;
            if (LinkTookAllTheUnitSent()) {
                sentReplyTakenIn = true;
                return false;
            }
        }
        // A command the unit never answers leaves nothing to wait for, once the unit has read all there
        // is: a frame written after it (the next search's probe) may still be on its way to the unit.
        const auto codes = u.ReceivedCodes();
        const bool unanswered =
            !codes.empty() && (codes.back() == sim::code::Release || codes.back() == sim::code::McuReset);
        return !unanswered || !UnitHasReadAll();
    }

    // Everything the unit wrote has been read and handed over by the link's worker; looked at in the
    // order bytes move on, so that bytes moving on between two looks are seen by the later one. The
    // unit itself is not writing: it has read all there is.
    bool LinkTookAllTheUnitSent() {
        if (!UnitHasReadAll())
            return false;
        for (const sim::SimLoop* wire : std::vector<const sim::SimLoop*>{pty.get(), tcp.get(), hid.get()})
            if (wire && !wire->Delivered())
                return false;
        return !LinkHasWorkInHand();
    }

    // Nothing waits on the unit's wires for it to read, and it is not reading.
    bool UnitHasReadAll() {
        for (sim::SimLoop* wire : std::vector<sim::SimLoop*>{pty.get(), tcp.get(), hid.get()}) {
            std::uint64_t served = 0;
            if (wire && !wire->Drained(served))
                return false;
        }
        return true;
    }

    void Step(uint64_t ms = 10) {
        clock.Advance(ms);
        WaitForUnit();
        if (onStep)
            onStep();
    }

    // Steps the clock until cond holds or limitMs of virtual time have passed; the final cond.
    bool RunUntil(const std::function<bool()>& cond, uint64_t limitMs) {
        const uint64_t end = clock.Ms() + limitMs;
        while (!cond()) {
            if (clock.Ms() >= end)
                return false;
            Step(stepMs);
        }
        return true;
    }

    // Commands the unit on the wire received with this code.
    std::vector<sim::Command> ReceivedOf(uint8_t code) {
        std::vector<sim::Command> out;
        for (const auto& c : OnWire().Received())
            if (c.code == code)
                out.push_back(c);
        return out;
    }

    kvtest::TempDir hidDir;
    TVirtualClock clock;
    sim::SimUnit unit;
    sim::SimUnit* wiredUnit = nullptr; // another unit a test put on the wire
    std::unique_ptr<sim::SimPty> pty;
    std::unique_ptr<sim::SimTcp> tcp;
    std::unique_ptr<sim::SimHid> hid;
    bool unitSilent = false; // nothing the link could take comes: only the unit's reading is waited for
    // Set before Attach: the unit's replies leave by the test's virtual clock, so that a delay fault
    // holds them back in virtual time, as a slow unit would.
    bool unitOnVirtualClock = false;
    // How far each step of RunUntil (and of a fixture's driver of modal windows) moves the clock: a
    // test that waits out long timeouts and looks at no shorter time takes longer steps.
    uint64_t stepMs = 10;
    std::function<void()> onStep;

private:
    bool sentReplyTakenIn = false; // the last look at Awaiting let time go on for it
};

} // namespace linktest
