// One HID device of the controller: its handles, reports, queries and parsing wrappers.
#include "hid/HidControllerClass.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <poll.h>

#include "hid/Hid.h"
#include "hid/HidControllerInternal.h"
#include "hid/ModuleLoader.h"
#include "hid/Setupapi.h"
#include "platform/sys/HidInternal.h"

using namespace kv::sys;
using namespace kv::hidctl;

// ---- THidDevice ------------------------------------------------------------------------------------------

THidDevice::THidDevice() {
    // A default-constructed device throws at once, so every device is built by the two-argument
    // constructor and has PnP info from the start.
    throw EControllerError("Direct creation of a THidDevice object is not allowed");
}

// Takes ownership of pnpInfo: on any failure the catch block deletes it and rethrows, so a caller
// must not free it after a throw. With a controller, the device starts with that controller's data
// and unplug handlers and their ids.
THidDevice::THidDevice(THidPnPInfo* pnpInfo, THidDeviceController* controller)
    : FMyController(controller), FPnPInfo(pnpInfo) {
    if (controller) {
        FData = controller->OnDeviceData;
        FDataId = controller->FDevDataId;
        FUnplug = controller->OnDeviceUnplug;
        FUnplugId = controller->FDevUnplugId;
    }
    try {
        std::lock_guard lock(FLock);
        // The plain handle is opened only to read the vendor and product attributes and is closed
        // again below, so a newly constructed device holds no open handle.
        if (!OpenPlainLocked())
            throw EControllerError("device cannot be opened");
        // The HID API expects the Size field of the attributes struct to be filled in before
        // HidD_GetAttributes is called.
        FAttributes.Size = sizeof(HIDD_ATTRIBUTES);
        // A HidD_GetAttributes entry point missing from the loaded library counts as a failure,
        // the same as a failed call.
        if (!HidD_GetAttributes || !HidD_GetAttributes(FHidFileHandle, &FAttributes))
            throw EControllerError("device cannot be identified");
        CloseFileLocked();
    } catch (...) {
        // Closes whatever handle was opened before the failure; FPnPInfo is set to null after the
        // delete, so the object owns nothing when the exception leaves.
        CloseAllHandles();
        delete FPnPInfo;
        FPnPInfo = nullptr;
        throw;
    }
}

THidDevice::~THidDevice() {
    // The handlers and their ids are copied before they are cleared, so a replacement device
    // created below can inherit them.
    THidDataEvent keptData = FData;
    THidPlugEvent keptUnplug = FUnplug;
    const uint64_t keptDataId = FDataId, keptUnplugId = FUnplugId;
    // An empty handler makes SetDataEvent stop the reader thread, and StartThread then returns at
    // once, so no read runs on the handles closed next.
    SetDataEvent(nullptr, 0);
    FUnplug = nullptr;
    CloseAllHandles();
    if (FPreparsedData && HidD_FreePreparsedData)
        HidD_FreePreparsedData(FPreparsedData);
    FPreparsedData = nullptr;
    THidDeviceController* ctl = FMyController;
    // An index of -1 means the device is not in the controller's list; then only its own resources
    // are released.
    const int index = ctl ? ctl->IndexOf(this) : -1;
    if (index >= 0) {
        // The checked-out state is read before the list changes, because it decides which counter
        // gives up this device.
        const bool wasOut = IsCheckedOut();
        if (IsPluggedIn()) {
            // A holder destroys a live listed device: a fresh one takes its place.
            THidPnPInfo* info = std::exchange(FPnPInfo, nullptr);
            THidDevice* fresh = nullptr;
            try {
                // Only EControllerError is caught here. The failing constructor has already
                // deleted info, so nothing leaks when fresh stays null.
                fresh = new THidDevice(info, ctl);
            } catch (const EControllerError&) {
            }
            if (fresh) {
                fresh->FData = keptData;
                fresh->FDataId = keptDataId;
                fresh->FUnplug = keptUnplug;
                fresh->FUnplugId = keptUnplugId;
                // The replacement keeps this device's reader sleep time as well as its handlers.
                fresh->FThreadSleepTime = ThreadSleepTime();
                // The replacement takes the same slot in the list and is counted as checked in, so
                // one count moves from checked out to checked in when this device was out.
                ctl->FList[static_cast<size_t>(index)] = fresh;
                if (wasOut) {
                    --ctl->FNumCheckedOutDevices;
                    ++ctl->FNumCheckedInDevices;
                }
            } else {
                // It cannot be opened any more: it leaves the list.
                ctl->FList.erase(ctl->FList.begin() + index);
                // Decrements whichever counter held this device, chosen by the state saved before
                // the list changed.
                --(wasOut ? ctl->FNumCheckedOutDevices : ctl->FNumCheckedInDevices);
            }
        } else {
            // An unplugged device is only counted among the unplugged ones, so that is the counter
            // that drops.
            ctl->FList.erase(ctl->FList.begin() + index);
            --ctl->FNumUnpluggedDevices;
        }
    }
    delete FPnPInfo;
}

// Requires the device to be plugged in and either checked out or enumerated.
bool THidDevice::IsAccessible() const {
    return IsPluggedIn() && (IsCheckedOut() || IsEnumerated());
}

// Fails without a controller, on an unplugged device, or on one already checked out. It moves one
// count from checked in to checked out. StartThread starts a reader only if a data handler is set
// and read-write access exists.
bool THidDevice::CheckOut() {
    if (!FMyController || !IsPluggedIn() || IsCheckedOut())
        return false;
    FIsCheckedOut = true;
    ++FMyController->FNumCheckedOutDevices;
    --FMyController->FNumCheckedInDevices;
    StartThread();
    return true;
}

// The caller holds FLock. It tries read-write access first and falls back to a handle with no
// access rights. FHasReadWriteAccess records which one succeeded. Missing PnP info gives an empty
// path.
bool THidDevice::OpenPlainLocked() {
    const std::u16string path = Utf8ToWide(FPnPInfo ? FPnPInfo->DevicePath() : std::string());
    FHidFileHandle = CreateFileW(path.c_str(), kReadWrite, kShare, nullptr, OPEN_EXISTING, 0, 0);
    FHasReadWriteAccess = FHidFileHandle != INVALID_HANDLE_VALUE;
    if (FHidFileHandle == INVALID_HANDLE_VALUE)
        FHidFileHandle = CreateFileW(path.c_str(), 0, kShare, nullptr, OPEN_EXISTING, 0, 0);
    return FHidFileHandle != INVALID_HANDLE_VALUE;
}

// An open handle is reused. Only a freshly opened handle gets the recorded buffer count, and only
// when that count is nonzero. Then the count the driver reports is read back. This is called from
// sections that already hold FLock, so the lock is taken again while held.
bool THidDevice::OpenFile() {
    std::lock_guard lock(FLock);
    if (IsAccessible() && FHidFileHandle == INVALID_HANDLE_VALUE && OpenPlainLocked()) {
        if (FNumInputBuffers != 0)
            HidD_SetNumInputBuffers(FHidFileHandle, static_cast<ULONG>(FNumInputBuffers));
        ULONG count = 0;
        if (HidD_GetNumInputBuffers(FHidFileHandle, &count))
            FNumInputBuffers = static_cast<int>(count);
    }
    // The not-connected error is set only when there is no handle and the device is not
    // accessible.
    if (FHidFileHandle == INVALID_HANDLE_VALUE && !IsAccessible())
        SetLastErrorCode(ERROR_DEVICE_NOT_CONNECTED);
    return FHidFileHandle != INVALID_HANDLE_VALUE;
}

// The read and write directions each get their own overlapped handle. Each is opened at most once
// and reused until it is closed. Only the read handle has its own recorded buffer count,
// FNumOverlappedBuffers.
bool THidDevice::OpenFileEx(THidOpenExMode mode) {
    std::lock_guard lock(FLock);
    if (!IsAccessible())
        return Refuse();
    const std::u16string path = Utf8ToWide(FPnPInfo->DevicePath());
    if (mode == THidOpenExMode::omhRead) {
        if (FHidOverlappedRead == INVALID_HANDLE_VALUE) {
            FHidOverlappedRead = CreateFileW(path.c_str(), GENERIC_READ, kShare, nullptr, OPEN_EXISTING,
                                             FILE_FLAG_OVERLAPPED, 0);
            if (FHidOverlappedRead != INVALID_HANDLE_VALUE) {
                if (FNumOverlappedBuffers != 0)
                    HidD_SetNumInputBuffers(FHidOverlappedRead, static_cast<ULONG>(FNumOverlappedBuffers));
                ULONG count = 0;
                if (HidD_GetNumInputBuffers(FHidOverlappedRead, &count))
                    FNumOverlappedBuffers = static_cast<int>(count);
            }
        }
        return FHidOverlappedRead != INVALID_HANDLE_VALUE;
    }
    if (FHidOverlappedWrite == INVALID_HANDLE_VALUE)
        FHidOverlappedWrite =
            CreateFileW(path.c_str(), GENERIC_WRITE, kShare, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, 0);
    return FHidOverlappedWrite != INVALID_HANDLE_VALUE;
}

// Resets FNumInputBuffers to 0, so a count set with SetNumInputBuffers is not reapplied after a
// close. For example, SetNumInputBuffers(64) followed by GetPreparsedData leaves the next open
// handle with the driver's default.
void THidDevice::CloseFileLocked() {
    if (FHidFileHandle != INVALID_HANDLE_VALUE)
        CloseHandle(FHidFileHandle);
    FNumInputBuffers = 0;
    FHidFileHandle = INVALID_HANDLE_VALUE;
}

void THidDevice::CloseFileExLocked(THidOpenExMode mode) {
    if (mode == THidOpenExMode::omhRead) {
        if (FHidOverlappedRead != INVALID_HANDLE_VALUE)
            CloseHandle(FHidOverlappedRead);
        FNumOverlappedBuffers = 0;
        FHidOverlappedRead = INVALID_HANDLE_VALUE;
    } else {
        if (FHidOverlappedWrite != INVALID_HANDLE_VALUE)
            CloseHandle(FHidOverlappedWrite);
        FHidOverlappedWrite = INVALID_HANDLE_VALUE;
    }
}

void THidDevice::CloseFile() {
    std::lock_guard lock(FLock);
    CloseFileLocked();
}

void THidDevice::CloseFileEx(THidOpenExMode mode) {
    std::lock_guard lock(FLock);
    CloseFileExLocked(mode);
}

void THidDevice::CloseAllHandles() {
    // Waits for a synchronous write in progress, which gives up within the layer's write limit.
    std::lock_guard lock(FLock);
    // Each close resets the buffer count for its handle.
    CloseFileLocked();
    CloseFileExLocked(THidOpenExMode::omhRead);
    CloseFileExLocked(THidOpenExMode::omhWrite);
}

// Cancels pending I/O on the overlapped handle for the chosen direction. It returns false if that
// handle is not open, if kernel32 cannot be loaded, or if CancelIo is not found. The module is
// loaded for each call and unloaded afterwards.
bool THidDevice::CancelIO(THidOpenExMode mode) {
    std::lock_guard lock(FLock);
    const HANDLE h = mode == THidOpenExMode::omhRead ? FHidOverlappedRead : FHidOverlappedWrite;
    if (h == INVALID_HANDLE_VALUE)
        return false;
    TModuleHandle kernel = 0;
    if (!LoadModule(kernel, "kernel32.dll"))
        return false;
    bool result = false;
    if (auto cancel = reinterpret_cast<BOOL (*)(HANDLE)>(GetModuleSymbol(kernel, "CancelIo")))
        result = cancel(h) != FALSE;
    UnloadModule(kernel);
    return result;
}

// The returned handle can be closed by another thread as soon as the lock is released.
HANDLE THidDevice::HidFileHandle() {
    std::lock_guard lock(FLock);
    return FHidFileHandle;
}

HANDLE THidDevice::HidOverlappedRead() {
    std::lock_guard lock(FLock);
    return FHidOverlappedRead;
}

HANDLE THidDevice::HidOverlappedWrite() {
    std::lock_guard lock(FLock);
    return FHidOverlappedWrite;
}

bool THidDevice::FlushQueue() {
    std::lock_guard lock(FLock);
    // The plain handle is opened if needed, and the queue is flushed on that handle.
    return OpenFile() && HidD_FlushQueue(FHidFileHandle);
}

bool THidDevice::WriteFile(const void* report, uint32_t count, uint32_t& written) {
    // Under the handle lock: a close (check-in, unplug) waits for this write, which the layer bounds.
    std::lock_guard lock(FLock);
    // written is cleared first, so a caller sees 0 bytes whenever the open fails.
    written = 0;
    if (!OpenFile())
        return false;
    DWORD n = 0;
    const bool ok = kv::sys::WriteFile(FHidFileHandle, report, count, &n, nullptr) != FALSE;
    written = n;
    return ok;
}

bool THidDevice::ReadFile(void* report, uint32_t count, uint32_t& read) {
    // A read waits for the next report, so it runs outside the lock; a handle closed under it makes it
    // fail (handles are never reused).
    read = 0;
    HANDLE h;
    {
        std::lock_guard lock(FLock);
        if (!OpenFile())
            return false;
        // Only the handle value is copied under the lock; the blocking read runs after the lock is
        // released.
        h = FHidFileHandle;
    }
    DWORD n = 0;
    const bool ok = kv::sys::ReadFile(h, report, count, &n, nullptr) != FALSE;
    read = n;
    return ok;
}

bool THidDevice::ReadFileEx(void* report, uint32_t count, LPOVERLAPPED_COMPLETION_ROUTINE routine) {
    std::lock_guard lock(FLock);
    if (!OpenFileEx(THidOpenExMode::omhRead))
        return false;
    // FOvlRead is a single member that is reset for each request, so one overlapped read per
    // device can be in flight. hEvent carries this pointer so the completion routine can find the
    // device.
    FOvlRead = OVERLAPPED{};
    FOvlRead.hEvent = this;
    return kv::sys::ReadFileEx(FHidOverlappedRead, report, count, &FOvlRead, routine) != FALSE;
}

bool THidDevice::WriteFileEx(const void* report, uint32_t count, LPOVERLAPPED_COMPLETION_ROUTINE routine) {
    std::lock_guard lock(FLock);
    if (!OpenFileEx(THidOpenExMode::omhWrite))
        return false;
    // Same scheme as the overlapped read: one member OVERLAPPED with this pointer in hEvent, reset
    // for each write.
    FOvlWrite = OVERLAPPED{};
    FOvlWrite.hEvent = this;
    return kv::sys::WriteFileEx(FHidOverlappedWrite, report, count, &FOvlWrite, routine) != FALSE;
}

// Maps the overlapped read handle to its file descriptor through the platform HID layer. It
// returns -1 when that handle is closed or the lookup fails.
int THidDevice::ReadDescriptor() const {
    std::lock_guard lock(FLock);
    if (FHidOverlappedRead == INVALID_HANDLE_VALUE)
        return -1;
    const auto file = kv::sys::hid::LookupFile(FHidOverlappedRead);
    return file ? file->fd : -1;
}

bool THidDevice::ReportOnItsWay() const {
    const int fd = ReadDescriptor();
    if (fd >= 0) {
        // A zero timeout makes poll return at once, so this check never blocks.
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0)
            return true;
    }
    // With no readable descriptor, the answer falls back to the FReportInHand flag.
    return FReportInHand.load();
}

// Passing FALSE as the wait flag makes GetOverlappedResult return at once. A result of 0 covers no
// handle, a pending request, a failure and an empty transfer alike.
uint32_t THidDevice::HidOverlappedReadResult() {
    std::lock_guard lock(FLock);
    DWORD n = 0;
    if (FHidOverlappedRead == INVALID_HANDLE_VALUE ||
        !GetOverlappedResult(FHidOverlappedRead, &FOvlRead, &n, FALSE))
        return 0;
    return n;
}

uint32_t THidDevice::HidOverlappedWriteResult() {
    std::lock_guard lock(FLock);
    DWORD n = 0;
    if (FHidOverlappedWrite == INVALID_HANDLE_VALUE ||
        !GetOverlappedResult(FHidOverlappedWrite, &FOvlWrite, &n, FALSE))
        return 0;
    return n;
}

// Feature reports go through the plain handle, which is opened on demand.
bool THidDevice::GetFeature(void* report, uint32_t size) {
    std::lock_guard lock(FLock);
    return OpenFile() && HidD_GetFeature(FHidFileHandle, report, size);
}

bool THidDevice::SetFeature(void* report, uint32_t size) {
    std::lock_guard lock(FLock);
    return OpenFile() && HidD_SetFeature(FHidFileHandle, report, size);
}

bool THidDevice::GetInputReport(void* report, uint32_t size) {
    // HidD_GetInputReport may be absent from the loaded library; this is checked before taking the
    // lock.
    if (!HidD_GetInputReport)
        return false;
    std::lock_guard lock(FLock);
    return OpenFile() && HidD_GetInputReport(FHidFileHandle, report, size);
}

bool THidDevice::SetOutputReport(void* report, uint32_t size) {
    // Same entry-point check as GetInputReport, for HidD_SetOutputReport.
    if (!HidD_SetOutputReport)
        return false;
    std::lock_guard lock(FLock);
    return OpenFile() && HidD_SetOutputReport(FHidFileHandle, report, size);
}

bool THidDevice::DeviceIoControl(uint32_t code, void* in, uint32_t inSize, void* out, uint32_t outSize,
                                 uint32_t& bytesReturned) {
    std::lock_guard lock(FLock);
    // bytesReturned is cleared first, so it is 0 whenever the open fails.
    bytesReturned = 0;
    if (!OpenFile())
        return false;
    DWORD n = 0;
    const bool ok =
        kv::sys::DeviceIoControl(FHidFileHandle, code, in, inSize, out, outSize, &n, nullptr) != FALSE;
    bytesReturned = n;
    return ok;
}

// ---- reader control --------------------------------------------------------------------------------------

void THidDevice::SetOnData(THidDataEvent handler) {
    // Each non-empty handler gets a fresh id; an empty handler gets id 0.
    const uint64_t id = handler ? NewHandlerId() : 0;
    SetDataEvent(std::move(handler), id);
}

// Only an empty handler stops the reader thread. A new handler that replaces a running one is
// stored without restarting the thread, because StartThread returns when a thread already exists.
void THidDevice::SetDataEvent(THidDataEvent handler, uint64_t id) {
    if (!handler)
        StopThread();
    FData = std::move(handler);
    FDataId = id;
    StartThread();
}

void THidDevice::SetReportTap(THidReportTap tap) {
    std::lock_guard lock(FTapLock);
    FTap = std::move(tap);
}

bool THidDevice::TapReport(const uint8_t* report, uint32_t length) {
    std::lock_guard lock(FTapLock);
    // Splits the report into its first byte, passed as the report id, and the rest. A 9-byte
    // report passes report[0] and 8 payload bytes. A length of 0 returns false without reading the
    // report.
    return FTap && length > 0 && FTap(this, report[0], report + 1, static_cast<uint16_t>(length - 1));
}

void THidDevice::SetOnDataError(THidDataErrorEvent handler) {
    // Same id rule as SetOnData: fresh for a handler, 0 for none.
    FDataErrorId = handler ? NewHandlerId() : 0;
    FDataError = std::move(handler);
}

void THidDevice::SetOnUnplug(THidPlugEvent handler) {
    FUnplugId = handler ? NewHandlerId() : 0;
    FUnplug = std::move(handler);
}

void THidDevice::StartThread() {
    // A reader starts only with a data handler, a plugged-in and checked-out device, read-write
    // access and no existing thread.
    if (!FData || !IsPluggedIn() || !IsCheckedOut() || !HasReadWriteAccess() || FDataThread)
        return;
    FDataThread = std::make_unique<THidDeviceReadThread>(this, true);
    FDataThread->Resume();
}

void THidDevice::StopThread() {
    if (!FDataThread)
        return;
    // Terminate is followed by WaitFor, so this call blocks until the thread has ended before the
    // thread object is destroyed.
    FDataThread->Terminate();
    FDataThread->WaitFor();
    FDataThread.reset();
}

void THidDevice::SetThreadSleepTime(int ms) {
    // Values outside 10 to 10000 ms are ignored; for example, 5 or 20000 keeps the current time.
    if (ms >= 10 && ms <= 10000)
        FThreadSleepTime = ms;
}

void THidDevice::DoUnplug() {
    {
        // One step for the other threads: a write or read request cannot reopen a handle in between.
        std::lock_guard lock(FLock);
        CloseAllHandles();
        FIsPluggedIn = false;
    }
    // The handler is moved out and cleared before it runs, so it fires at most once per device.
    THidPlugEvent handler = std::move(FUnplug);
    FUnplug = nullptr;
    FUnplugId = 0;
    // The handler may check the device in, which destroys it: nothing of it is used afterwards.
    if (handler)
        handler(this);
}

// ---- queries ---------------------------------------------------------------------------------------------

PHIDP_PREPARSED_DATA THidDevice::GetPreparsedData() {
    std::lock_guard lock(FLock);
    // The preparsed data is fetched once and cached, and the plain handle is closed after the
    // fetch. A failed fetch leaves null, so the next call tries again.
    if (!FPreparsedData && OpenFile()) {
        if (!HidD_GetPreparsedData(FHidFileHandle, &FPreparsedData))
            FPreparsedData = nullptr;
        CloseFileLocked();
    }
    return FPreparsedData;
}

PHIDP_PREPARSED_DATA THidDevice::PreparsedNoFetch() {
    std::lock_guard lock(FLock);
    return FPreparsedData;
}

HIDP_CAPS THidDevice::GetCaps() {
    // Zeroed caps are returned when there is no preparsed data or HidP_GetCaps is missing.
    HIDP_CAPS caps{};
    PHIDP_PREPARSED_DATA data = GetPreparsedData();
    if (data && HidP_GetCaps)
        HidP_GetCaps(data, &caps);
    return caps;
}

HIDD_CONFIGURATION THidDevice::Configuration() {
    HIDD_CONFIGURATION config{};
    std::lock_guard lock(FLock);
    // The configuration stays zeroed if the open or the query fails.
    if (OpenFile() && !HidD_GetConfiguration(FHidFileHandle, &config, sizeof config))
        config = HIDD_CONFIGURATION{};
    return config;
}

void THidDevice::SetConfiguration(const HIDD_CONFIGURATION& config) {
    std::lock_guard lock(FLock);
    // A local copy is made because the call takes a non-const pointer to the configuration.
    HIDD_CONFIGURATION copy = config;
    if (OpenFile())
        HidD_SetConfiguration(FHidFileHandle, &copy, sizeof copy);
}

void THidDevice::SetNumInputBuffers(int count) {
    std::lock_guard lock(FLock);
    // Does nothing when the count is unchanged or the open fails. Afterwards the recorded count is
    // whatever the driver reports back, which can differ from the requested count.
    if (count == FNumInputBuffers || !OpenFile())
        return;
    HidD_SetNumInputBuffers(FHidFileHandle, static_cast<ULONG>(count));
    ULONG actual = 0;
    if (HidD_GetNumInputBuffers(FHidFileHandle, &actual))
        FNumInputBuffers = static_cast<int>(actual);
}

void THidDevice::SetNumOverlappedBuffers(int count) {
    std::lock_guard lock(FLock);
    // Same as SetNumInputBuffers, but for the overlapped read handle and its own counter.
    if (count == FNumOverlappedBuffers || !OpenFileEx(THidOpenExMode::omhRead))
        return;
    HidD_SetNumInputBuffers(FHidOverlappedRead, static_cast<ULONG>(count));
    ULONG actual = 0;
    if (HidD_GetNumInputBuffers(FHidOverlappedRead, &actual))
        FNumOverlappedBuffers = static_cast<int>(actual);
}

// The first non-empty result is cached; an empty one is fetched again on the next call. The buffer
// holds 254 WCHARs, and its size is passed in bytes.
std::u16string THidDevice::ReadCachedString(std::u16string& cache, PFN_HidD_GetProductString service) {
    std::lock_guard lock(FLock);
    if (cache.empty() && OpenFile()) {
        WCHAR buf[254] = {};
        if (service(FHidFileHandle, buf, sizeof buf))
            cache = WideText(buf, 254);
        CloseFileLocked();
    }
    return cache;
}

std::u16string THidDevice::VendorName() {
    return ReadCachedString(FVendorName, HidD_GetManufacturerString);
}

std::u16string THidDevice::ProductName() {
    return ReadCachedString(FProductName, HidD_GetProductString);
}

// Uses FHidFileHandle without opening or locking it, so callers must hold FLock with the handle
// open. It scans from the end past unused 0xFFFF slots. A trailing 0 ends the list before itself:
// {0x0409, 0, 0xFFFF, ...} gives n = 1, and {0x0409, 0x0407, 0xFFFF, ...} gives n = 2. A failed
// query leaves every slot at 0xFFFF and gives 0.
int THidDevice::LanguageIds(std::vector<uint16_t>& ids) {
    // The string at index 0: the device's language IDs. Slots the device left as 0xFFFF are not used.
    uint16_t list[254];
    std::memset(list, 0xFF, sizeof list);
    if (!HidD_GetIndexedString(FHidFileHandle, 0, list, sizeof list))
        std::memset(list, 0xFF, sizeof list);
    int n = 0;
    for (int k = 253; k >= 0; --k) {
        if (list[k] == 0xFFFF)
            continue;
        n = list[k] == 0 ? k : k + 1;
        break;
    }
    ids.assign(list, list + n);
    return n;
}

std::u16string THidDevice::SerialNumber() {
    std::lock_guard lock(FLock);
    if (FSerialNumber.empty() && OpenFile()) {
        WCHAR serial[254] = {};
        if (HidD_GetSerialNumberString(FHidFileHandle, serial, sizeof serial)) {
            std::vector<uint16_t> ids;
            // The language list is read on the same open handle before it is closed below.
            const int n = LanguageIds(ids);
            // A device that answers with its language list has no serial number.
            bool differs = false;
            // Compares the first n characters of the answer with the language IDs. With n = 0
            // nothing can differ, so no serial number is stored and the next call asks again.
            for (int i = 0; i < n; ++i)
                differs = differs || static_cast<uint16_t>(serial[i]) != ids[static_cast<size_t>(i)];
            if (differs)
                FSerialNumber = WideText(serial, 254);
        }
        CloseFileLocked();
    }
    return FSerialNumber;
}

std::vector<std::string> THidDevice::LanguageStrings() {
    std::lock_guard lock(FLock);
    // The list is cached once it is non-empty; a device reporting no language IDs is asked again
    // on each call.
    if (FLanguageStrings.empty() && OpenFile()) {
        std::vector<uint16_t> ids;
        LanguageIds(ids);
        // Each ID is turned into a locale name. An ID the platform cannot name becomes hex text;
        // for example, 0x1234 gives "unknown Locale ID $1234".
        for (uint16_t id : ids) {
            WCHAR name[256] = {};
            if (GetLocaleInfoW(id, LOCALE_SLANGUAGE, name, 256) > 0) {
                FLanguageStrings.push_back(WideToUtf8(WideText(name, 256)));
            } else {
                char text[40];
                std::snprintf(text, sizeof text, "unknown Locale ID $%.4x", id);
                FLanguageStrings.emplace_back(text);
            }
        }
        CloseFileLocked();
    }
    return FLanguageStrings;
}

TPhysicalDescriptor THidDevice::PhysicalDescriptor() {
    std::lock_guard lock(FLock);
    if (FPhysicalDescriptor.empty() && OpenFile()) {
        // The request length grows by two for each round, starting at 0, against a buffer of 2048
        // elements. On success the first i elements are kept. An error other than insufficient
        // buffer, or running past 2048 rounds, leaves the result empty, so it is asked again on
        // the next call.
        FPhysicalDescriptor.assign(2048, 0);
        for (size_t i = 0;; ++i) {
            if (i > 2048) {
                FPhysicalDescriptor.clear();
                break;
            }
            if (HidD_GetPhysicalDescriptor(FHidFileHandle, FPhysicalDescriptor.data(),
                                           static_cast<ULONG>(2 * i))) {
                FPhysicalDescriptor.resize(i);
                break;
            }
            if (LastError() != ERROR_INSUFFICIENT_BUFFER) {
                FPhysicalDescriptor.clear();
                break;
            }
        }
        CloseFileLocked();
    }
    return FPhysicalDescriptor;
}

std::u16string THidDevice::GetDeviceStringUnicode(uint8_t index) {
    // Index 0 returns empty text; that index holds the language list that LanguageIds reads.
    if (index == 0)
        return {};
    std::lock_guard lock(FLock);
    if (!OpenFile())
        return {};
    WCHAR buf[254] = {};
    if (!HidD_GetIndexedString(FHidFileHandle, index, buf, sizeof buf))
        return {};
    return WideText(buf, 254);
}

std::string THidDevice::GetDeviceStringAnsi(uint8_t index) {
    return WideToUtf8(GetDeviceStringUnicode(index));
}

HIDP_LINK_COLLECTION_NODE THidDevice::GetLinkCollectionNode(uint16_t index) {
    // The node list is filled once from the caps. With zero nodes it stays empty, so the caps are
    // read again on each call. An out-of-range index returns a zeroed node.
    if (FLinkCollection.empty()) {
        const USHORT n = GetCaps().NumberLinkCollectionNodes;
        FLinkCollection.assign(n, HIDP_LINK_COLLECTION_NODE{});
        ULONG length = n;
        if (n)
            HidP_GetLinkCollectionNodes(FLinkCollection.data(), &length, GetPreparsedData());
    }
    if (index < FLinkCollection.size())
        return FLinkCollection[index];
    return HIDP_LINK_COLLECTION_NODE{};
}

// ---- parsing wrappers ------------------------------------------------------------------------------------

#define KV_PARSE_GUARD                                                                                       \
    if (!IsAccessible())                                                                                     \
        return HIDP_STATUS_NULL;                                                                             \
    PHIDP_PREPARSED_DATA pd = GetPreparsedData();

// Each parsing wrapper returns HIDP_STATUS_NULL when the device is not accessible. Otherwise it
// uses the report type set through SetReportTypeParam. count goes in as the array capacity and
// comes back as the number filled.
NTSTATUS THidDevice::GetButtonCaps(HIDP_BUTTON_CAPS* caps, USHORT& count) {
    KV_PARSE_GUARD
    return HidP_GetButtonCaps_(FReportTypeParam, caps, &count, pd);
}

NTSTATUS THidDevice::GetValueCaps(HIDP_VALUE_CAPS* caps, USHORT& count) {
    KV_PARSE_GUARD
    return HidP_GetValueCaps_(FReportTypeParam, caps, &count, pd);
}

// The specific variants also filter by the stored usage page, link collection and usage
// parameters.
NTSTATUS THidDevice::GetSpecificButtonCaps(HIDP_BUTTON_CAPS* caps, USHORT& count) {
    KV_PARSE_GUARD
    return HidP_GetSpecificButtonCaps(FReportTypeParam, FUsagePageParam, FLinkCollectionParam, FUsageParam,
                                      caps, &count, pd);
}

NTSTATUS THidDevice::GetSpecificValueCaps(HIDP_VALUE_CAPS* caps, USHORT& count) {
    KV_PARSE_GUARD
    return HidP_GetSpecificValueCaps(FReportTypeParam, FUsagePageParam, FLinkCollectionParam, FUsageParam,
                                     caps, &count, pd);
}

// length goes in as the list capacity and comes back as the number of entries used.
NTSTATUS THidDevice::GetData(HIDP_DATA* list, ULONG& length, char* report, ULONG size) {
    KV_PARSE_GUARD
    return HidP_GetData(FReportTypeParam, list, &length, pd, report, size);
}

NTSTATUS THidDevice::SetData(HIDP_DATA* list, ULONG& length, char* report, ULONG size) {
    KV_PARSE_GUARD
    return HidP_SetData(FReportTypeParam, list, &length, pd, report, size);
}

#define KV_USAGE_WRAPPER(Name, Service)                                                                      \
    NTSTATUS THidDevice::Name(USAGE* list, ULONG& length, char* report, ULONG size) {                        \
        KV_PARSE_GUARD                                                                                       \
        return Service(FReportTypeParam, FUsagePageParam, FLinkCollectionParam, list, &length, pd, report,   \
                       size);                                                                                \
    }
// Each of these six wrappers has the same shape. It passes the stored report type, usage page and
// link collection to the named HidP service, and length is updated in place.
KV_USAGE_WRAPPER(GetUsages, HidP_GetUsages)
KV_USAGE_WRAPPER(GetButtons, HidP_GetButtons)
KV_USAGE_WRAPPER(SetUsages, HidP_SetUsages)
KV_USAGE_WRAPPER(SetButtons, HidP_SetButtons)
KV_USAGE_WRAPPER(UnsetUsages, HidP_UnsetUsages)
KV_USAGE_WRAPPER(UnsetButtons, HidP_UnsetButtons)
#undef KV_USAGE_WRAPPER

NTSTATUS THidDevice::GetUsagesEx(USAGE_AND_PAGE* list, ULONG& length, char* report, ULONG size) {
    KV_PARSE_GUARD
    return HidP_GetUsagesEx(FReportTypeParam, FLinkCollectionParam, list, &length, pd, report, size);
}

NTSTATUS THidDevice::GetButtonsEx(USAGE_AND_PAGE* list, ULONG& length, char* report, ULONG size) {
    KV_PARSE_GUARD
    return HidP_GetButtonsEx(FReportTypeParam, FLinkCollectionParam, list, &length, pd, report, size);
}

// The value getters and setters below all address a single control by the stored report type,
// usage page, link collection and usage.
NTSTATUS THidDevice::GetUsageValue(ULONG& value, char* report, ULONG size) {
    KV_PARSE_GUARD
    return HidP_GetUsageValue(FReportTypeParam, FUsagePageParam, FLinkCollectionParam, FUsageParam, &value,
                              pd, report, size);
}

NTSTATUS THidDevice::GetScaledUsageValue(LONG& value, char* report, ULONG size) {
    KV_PARSE_GUARD
    return HidP_GetScaledUsageValue(FReportTypeParam, FUsagePageParam, FLinkCollectionParam, FUsageParam,
                                    &value, pd, report, size);
}

NTSTATUS THidDevice::GetUsageValueArray(char* buffer, USHORT bufferLength, char* report, ULONG size) {
    KV_PARSE_GUARD
    return HidP_GetUsageValueArray(FReportTypeParam, FUsagePageParam, FLinkCollectionParam, FUsageParam,
                                   buffer, bufferLength, pd, report, size);
}

NTSTATUS THidDevice::SetUsageValue(ULONG value, char* report, ULONG size) {
    KV_PARSE_GUARD
    return HidP_SetUsageValue(FReportTypeParam, FUsagePageParam, FLinkCollectionParam, FUsageParam, value, pd,
                              report, size);
}

NTSTATUS THidDevice::SetScaledUsageValue(LONG value, char* report, ULONG size) {
    KV_PARSE_GUARD
    return HidP_SetScaledUsageValue(FReportTypeParam, FUsagePageParam, FLinkCollectionParam, FUsageParam,
                                    value, pd, report, size);
}

NTSTATUS THidDevice::SetUsageValueArray(char* buffer, USHORT bufferLength, char* report, ULONG size) {
    KV_PARSE_GUARD
    return HidP_SetUsageValueArray(FReportTypeParam, FUsagePageParam, FLinkCollectionParam, FUsageParam,
                                   buffer, bufferLength, pd, report, size);
}
#undef KV_PARSE_GUARD

// PreparsedNoFetch never fetches, so this passes null until GetPreparsedData has run. Unlike the
// wrappers above, it does not check accessibility.
NTSTATUS THidDevice::GetExtendedAttributes(HIDP_REPORT_TYPE reportType, USHORT dataIndex,
                                           HIDP_EXTENDED_ATTRIBUTES* attributes, ULONG& length) {
    if (!HidP_GetExtendedAttributes)
        return HIDP_STATUS_NOT_IMPLEMENTED;
    return HidP_GetExtendedAttributes(reportType, dataIndex, PreparsedNoFetch(), attributes, &length);
}

NTSTATUS THidDevice::InitializeReportForID(HIDP_REPORT_TYPE reportType, uint8_t reportId, char* report,
                                           ULONG size) {
    if (!HidP_InitializeReportForID)
        return HIDP_STATUS_NOT_IMPLEMENTED;
    // The same entry-point check and preparsed-data rule as GetExtendedAttributes.
    return HidP_InitializeReportForID(reportType, reportId, PreparsedNoFetch(), report, size);
}

void THidDevice::RecomputeListLengths() {
    // On an inaccessible device the previous maximum list lengths stay as they were.
    if (!IsAccessible())
        return;
    PHIDP_PREPARSED_DATA pd = GetPreparsedData();
    FMaxDataListLength = HidP_MaxDataListLength(FReportTypeParam, pd);
    FMaxUsageListLength = HidP_MaxUsageListLength(FReportTypeParam, FUsagePageParam, pd);
    FMaxButtonListLength = HidP_MaxButtonListLength(FReportTypeParam, FUsagePageParam, pd);
}

// Setting the report type or the usage page recomputes the maximum list lengths, since both are
// inputs to those calls.
void THidDevice::SetReportTypeParam(uint32_t type) {
    FReportTypeParam = type;
    RecomputeListLengths();
}

void THidDevice::SetUsagePageParam(uint16_t page) {
    FUsagePageParam = page;
    RecomputeListLengths();
}
