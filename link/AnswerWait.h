#pragma once
// How long a dialog waits for the unit's answer to its request: the dialogs wait by it, and the link
// that sends their requests gives each tries that last as long.

// How long a dialog that waits for an answer gives the transport to ask again and the unit to answer
// that: the re-ask goes one reply timeout after the request, and its answer comes well within this.
inline constexpr int kReaskAnswerMs = 500;

// The panel-lock dialogs (the lock, the unlock prompt) look for the unit's answer every 100 ms and give
// up at the 31st look, about 3.1 s after OK; later where their request's timeout asks for it, so that one
// re-ask at that timeout and its answer fit.
inline constexpr int kPanelLockLookMs = 100;
inline constexpr int kPanelLockLooks = 31;
constexpr int PanelLockLooks(int timeoutMs) {
    const int reask = (timeoutMs + kReaskAnswerMs + kPanelLockLookMs - 1) / kPanelLockLookMs + 1;
    return reask > kPanelLockLooks ? reask : kPanelLockLooks;
}
constexpr int PanelLockWaitMs(int timeoutMs) {
    return PanelLockLooks(timeoutMs) * kPanelLockLookMs;
}
