#pragma once
// The reply timeouts and resend limits the main window's link sets, each named after the step it
// covers. A timeout stays in force for every later frame until the next step sets another. The unit
// may rely on these values: they are not for tuning.

#include "link/AnswerWait.h"

// One candidate of the connection search: how long the probe waits for its answer, and how often it
// is resent. Short, so that a port without the unit is left quickly: an unanswered probe is given up
// after 100 ms on a serial port, 800 ms over USB (3 resends, then the USB transport's silent
// timeouts) and 4000 ms on the network, where the search's own 2000 ms watchdog usually moves on first.
struct ProbeLimits {
    int timeoutMs;
    int resends;
};
inline constexpr ProbeLimits kSerialProbe{100, 0};
inline constexpr ProbeLimits kUsbProbe{100, 3};
inline constexpr ProbeLimits kNetProbe{4000, 0};

// The probe was answered, so the unit is there: its identity gets a long wait and one resend.
inline constexpr int kIdentityTimeoutMs = 5000;
inline constexpr int kIdentityResends = 1;
// Over the network the search gives a candidate 2 s, and at least the identity's timeout and half a
// second more once its probe is answered: with 5 s, a unit that never identifies itself would hold the
// search for more than twice as long. With this, an identity answer garbled once is asked for again and
// answered in time, and one that never comes still has the search move on ("No Device found.") before
// its two tries are reported lost ("Link Broken"). Only for that request: its answer puts the
// identity's own timeout back in force.
inline constexpr int kNetIdentityTimeoutMs = 1500;

// Online (the unit took the identity check): the read-back and every edit from then on, until a
// transfer sets its own.
inline constexpr int kOnlineTimeoutUsbMs = 5000;
inline constexpr int kOnlineTimeoutSerialNetMs = 1000;

// A panel-lock request's resends, at the least those in force: its last try ends no earlier than the
// dialog's wait, so an answer within that wait is taken and one that never comes is reported once, by
// the dialog, and not first by the transport as a lost reply.
constexpr int PanelLockResends(int timeoutMs, int inForce) {
    const int wait = PanelLockWaitMs(timeoutMs);
    const int tries = timeoutMs > 0 ? (wait + timeoutMs - 1) / timeoutMs : 1;
    return tries - 1 > inForce ? tries - 1 : inForce;
}

// The first answer of an operation on the unit's preset memory: the unit stores, recalls or resets it
// before it answers, and how long that takes is its own matter. A store waits this long for both of
// its steps (the name, then the store); a download keeps it for its whole run, from the factory
// default that opens it to its last block.
inline constexpr int kStoreTimeoutMs = 10000;
inline constexpr int kRecallTimeoutMs = 10000;
inline constexpr int kFactoryResetTimeoutMs = 10000;
inline constexpr int kDownloadTimeoutMs = 10000;

// Plain reads once such an operation was acknowledged: the read-back that follows a recall, a factory
// default, a channel copy or a link change, and the blocks of a stored preset read for an upload.
inline constexpr int kReadBackTimeoutMs = 5000;
inline constexpr int kPresetReadTimeoutMs = 5000;

// The transfer watchdog waits as long as the transport takes to report a silent unit, and this much
// more, so that the transport's own report comes first.
inline constexpr int kTransferWatchdogMarginMs = 1000;
