// The HID device controller: the device list, check-out and check-in, plug and unplug.
#include "hid/HidControllerClass.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "hid/Hid.h"
#include "hid/HidControllerInternal.h"
#include "hid/ModuleLoader.h"
#include "hid/Setupapi.h"
#include "platform/sys/HidInternal.h"

using namespace kv::sys;
using namespace kv::hidctl;

// ---- THidDeviceController --------------------------------------------------------------------------------

KV_REGISTER_CLASS(THidDeviceController, kv::TComponent, b) {
    b.Prop("DevThreadSleepTime", &THidDeviceController::DevThreadSleepTime,
           &THidDeviceController::SetDevThreadSleepTime)
        .Default(100);
    b.Prop("Version", &THidDeviceController::Version, &THidDeviceController::SetVersion)
        .Stored([](const THidDeviceController&) { return false; });
    b.Event("OnArrival", &THidDeviceController::OnArrival);
    b.Event("OnEnumerate", &THidDeviceController::OnEnumerate);
    b.Event("OnDeviceChange", &THidDeviceController::OnDeviceChange);
    b.Event("OnDeviceData", &THidDeviceController::OnDeviceData);
    b.Event("OnDeviceDataError", &THidDeviceController::OnDeviceDataError);
    b.Event("OnDeviceUnplug", &THidDeviceController::OnDeviceUnplug);
    b.Event("OnRemoval", &THidDeviceController::OnRemoval);
}

void RegisterHidClasses() {
    kv::RegisterClass(THidDeviceController::StaticClassInfo());
}

// Loads the Setup API first and HID only after it succeeds. FSetupApiTaken records that this
// instance must unload the Setup API. FLParam starts at -1, the same mark the start-up scan uses.
THidDeviceController::THidDeviceController(kv::TComponent* owner) : kv::TComponent(owner), FLParam(-1) {
    if (LoadSetupApi()) {
        FSetupApiTaken = true;
        LoadHid();
    }
    // Checked on its own, not inside the branch above. Without HID no notify window is made, so no
    // device-change message ever arrives, and Scan returns an empty list because IsHidLoaded is
    // false.
    if (IsHidLoaded()) {
        HidD_GetHidGuid(&FHidGuid);
        FHWnd = std::make_unique<NotifyWindow>(this);
        RegisterDeviceChangeTarget(FHWnd.get());
        PostStartupScan();
    } else {
        FHidGuid = HID_INTERFACE_GUID;
    }
}

THidDeviceController::~THidDeviceController() {
    // Handlers are cleared before the list is torn down, so unplugging the devices below cannot
    // call back into change or enumerate handlers.
    Destroying();
    // Plain stores: the devices keep their unplug handler, which releases a checked-out device.
    OnDeviceChange = nullptr;
    OnDeviceUnplug = nullptr;
    OnEnumerate = nullptr;
    if (FHWnd) {
        UnregisterDeviceChangeTarget(FHWnd.get());
        FHWnd.reset();
    }
    // The list is taken out first, so any IndexOf or RemoveFromList run from an unplug handler
    // sees it empty. Each device is detached from the controller before it is unplugged or
    // deleted.
    const std::vector<THidDevice*> devices = std::exchange(FList, {});
    for (THidDevice* d : devices) {
        d->FMyController = nullptr;
        if (d->IsCheckedOut())
            d->DoUnplug(); // its holder may check it in, which destroys it
        else
            delete d;
    }
    // Read before UnloadSetupApi runs, so whether HID is unloaded depends on the state before that
    // unload.
    const bool hidLoaded = IsHidLoaded();
    if (FSetupApiTaken)
        UnloadSetupApi();
    if (hidLoaded)
        UnloadHid();
}

// The first scan runs from the message loop, once every handler is bound.
void THidDeviceController::PostStartupScan() {
    TMessage msg;
    msg.Msg = WM_DEVICECHANGE;
    msg.WParam = DBT_DEVNODES_CHANGED;
    // LParam -1 marks the start-up scan. EventPipe defers it while loading, and DeviceChange
    // counts it as a change, so OnDeviceChange fires once even when no device is present.
    msg.LParam = -1;
    TMessageBridge::Post(FHWnd.get(), std::move(msg));
}

void THidDeviceController::Loaded() {
    kv::TComponent::Loaded();
    // std::exchange clears the flag, so a start-up scan deferred by EventPipe is posted again
    // exactly once.
    if (std::exchange(FStartupWaiting, false))
        PostStartupScan();
}

void THidDeviceController::EventPipe(TMessage& msg) {
    // A window shown while its layout loads (the splash) runs the message loop before the layout's
    // handlers are bound: the start-up scan waits for them.
    if (msg.Msg == WM_DEVICECHANGE && msg.LParam == -1 && IsLoading()) {
        FStartupWaiting = true;
        return;
    }
    // FInDeviceChange stops a nested rescan while handlers run. A device-change message that
    // arrives meanwhile is dropped, not queued.
    if (msg.Msg == WM_DEVICECHANGE && msg.WParam == DBT_DEVNODES_CHANGED && !FInDeviceChange) {
        FLParam = msg.LParam;
        FInDeviceChange = true;
        DeviceChange();
        FInDeviceChange = false;
    }
}

// Linear search that returns -1 when absent. Callers use it after each handler to detect a device
// destroyed by a check-in.
int THidDeviceController::IndexOf(const THidDevice* device) const {
    const auto it = std::find(FList.begin(), FList.end(), device);
    return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

// Builds a new THidDevice for each present HID interface. The caller owns the returned devices and
// is not told about interfaces that failed.
std::vector<THidDevice*> THidDeviceController::Scan() {
    std::vector<THidDevice*> fresh;
    if (!IsHidLoaded())
        return fresh;
    auto getClassDevs = reinterpret_cast<PFN_SetupDiGetClassDevsW>(SetupDiGetClassDevs);
    auto enumInterfaces = reinterpret_cast<PFN_SetupDiEnumDeviceInterfaces>(SetupDiEnumDeviceInterfaces);
    auto getDetail = reinterpret_cast<PFN_SetupDiGetDeviceInterfaceDetailA>(SetupDiGetDeviceInterfaceDetailA);
    auto destroyList = reinterpret_cast<PFN_SetupDiDestroyDeviceInfoList>(SetupDiDestroyDeviceInfoList);
    if (!getClassDevs || !enumInterfaces || !getDetail || !destroyList)
        return fresh;
    const HDEVINFO set = getClassDevs(&FHidGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE)
        return fresh;
    for (DWORD i = 0;; ++i) {
        SP_DEVICE_INTERFACE_DATA iface{};
        iface.cbSize = sizeof iface;
        if (!enumInterfaces(set, nullptr, &FHidGuid, i, &iface))
            break;
        SP_DEVINFO_DATA dev{};
        dev.cbSize = sizeof dev;
        DWORD required = 0;
        // First call with no buffer only asks for the size. It is expected to fail with
        // ERROR_INSUFFICIENT_BUFFER, and a size that leaves no room after the path offset skips
        // the interface.
        getDetail(set, &iface, nullptr, 0, &required, &dev);
        if (required <= SP_DETAIL_A_PATH_OFFSET || LastError() != ERROR_INSUFFICIENT_BUFFER)
            continue;
        // Whole DWORDs, rounded up with one spare. Example: required 10 gives (10+4)/4 = 3 DWORDs
        // (12 bytes), and required 12 gives 4 DWORDs (16 bytes). Zero fill leaves padding after
        // the path.
        std::vector<DWORD> block((required + sizeof(DWORD)) / sizeof(DWORD), 0);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(block.data());
        // cbSize takes the fixed structure size, not the buffer length.
        detail->cbSize = SP_DETAIL_A_SIZE;
        if (!getDetail(set, &iface, detail, required, nullptr, &dev))
            continue;
        const char* path = reinterpret_cast<const char*>(block.data()) + SP_DETAIL_A_PATH_OFFSET;
        // strnlen bounds the path by the bytes the API reported, so the string cannot run past the
        // block.
        auto* info =
            new THidPnPInfo(set, dev, std::string(path, strnlen(path, required - SP_DETAIL_A_PATH_OFFSET)));
        try {
            fresh.push_back(new THidDevice(info, this));
        } catch (const EControllerError&) {
            // Skipped silently (the device freed its information); tried again at the next rescan.
        }
    }
    destroyList(set);
    return fresh;
}

void THidDeviceController::DeviceChange() {
    // A start-up scan (FLParam -1) always counts as a change.
    bool changed = FLParam == -1;
    std::vector<THidDevice*> fresh = Scan();
    auto present = [&fresh](const THidDevice* d) {
        return std::any_of(fresh.begin(), fresh.end(), [d](const THidDevice* f) {
            return f->PnPInfo()->DeviceID() == d->PnPInfo()->DeviceID();
        });
    };
    // Walks backwards because entries are erased as it goes. The bound check below covers handlers
    // that remove several entries at once.
    for (int i = static_cast<int>(FList.size()) - 1; i >= 0; --i) {
        if (i >= static_cast<int>(FList.size()))
            continue;
        THidDevice* d = FList[static_cast<size_t>(i)];
        // A device stays only if it is plugged in and its DeviceID is in the fresh scan.
        if (d->IsPluggedIn() && present(d))
            continue;
        changed = true;
        d->DoUnplug();
        // Its holder may have checked it in from the unplug handler, which destroyed it.
        if (IndexOf(d) < 0)
            continue;
        // FIsEnumerated is set for the handler and restored only if the device is still listed
        // afterwards.
        if (OnRemoval) {
            d->FIsEnumerated = true;
            OnRemoval(d);
            if (IndexOf(d) < 0)
                continue;
            d->FIsEnumerated = false;
        }
        // A checked-out device that was unplugged stays listed until CheckIn deletes it.
        if (!d->IsCheckedOut()) {
            RemoveFromList(d);
            delete d;
        }
    }
    // Fresh devices matching a plugged-in listed DeviceID are detached, deleted and nulled, so the
    // next loop skips them.
    for (THidDevice*& f : fresh) {
        const bool duplicate = std::any_of(FList.begin(), FList.end(), [f](const THidDevice* d) {
            return d->IsPluggedIn() && d->PnPInfo()->DeviceID() == f->PnPInfo()->DeviceID();
        });
        if (duplicate) {
            f->FMyController = nullptr;
            delete f;
            f = nullptr;
        }
    }
    for (THidDevice* f : fresh) {
        if (!f)
            continue;
        FList.push_back(f);
        changed = true;
        if (OnArrival && IndexOf(f) >= 0) {
            f->FIsEnumerated = true;
            OnArrival(f);
            if (IndexOf(f) >= 0)
                f->FIsEnumerated = false;
        }
    }
    // Every counter is recomputed from the list. Example: A checked out and plugged, B checked out
    // and unplugged, C checked in. That gives checked-in 1, unplugged 1 and out 2, so checked-out
    // is 2-1 = 1.
    FNumCheckedInDevices = FNumUnpluggedDevices = 0;
    int out = 0;
    for (const THidDevice* d : FList) {
        FNumCheckedInDevices += !d->IsCheckedOut();
        FNumUnpluggedDevices += !d->IsPluggedIn();
        out += d->IsCheckedOut();
    }
    FNumCheckedOutDevices = out - FNumUnpluggedDevices;
    if (changed && OnDeviceChange)
        OnDeviceChange(this);
}

void THidDeviceController::RemoveFromList(THidDevice* device) {
    const int index = IndexOf(device);
    if (index >= 0)
        FList.erase(FList.begin() + index);
    device->FMyController = nullptr;
}

// Without a handler this returns false, so Enumerate stops after counting the first plugged
// device. Handles opened during the handler are closed unless it checked the device out.
bool THidDeviceController::DoEnumerate(THidDevice* device, int index) {
    if (!OnEnumerate)
        return false;
    device->FIsEnumerated = true;
    const bool goOn = OnEnumerate(device, index);
    device->FIsEnumerated = false;
    if (!device->IsCheckedOut())
        device->CloseAllHandles();
    return goOn;
}

// The count includes the device whose handler returned false. The index passed is the list
// position, which counts unplugged entries.
int THidDeviceController::Enumerate() {
    int count = 0;
    for (size_t i = 0; i < FList.size(); ++i) {
        THidDevice* d = FList[i];
        if (!d->IsPluggedIn())
            continue;
        ++count;
        if (!DoEnumerate(d, static_cast<int>(i)))
            break;
    }
    return count;
}

// When the device is refused or already taken, HidDev keeps whatever the caller set (null in every
// caller here). On success the counters change by one and the read thread starts.
bool THidDeviceController::CheckThisOut(THidDevice*& HidDev, int index, bool candidate) {
    THidDevice* d = FList[static_cast<size_t>(index)];
    if (!candidate || d->IsCheckedOut())
        return false;
    HidDev = d;
    d->FIsCheckedOut = true;
    ++FNumCheckedOutDevices;
    --FNumCheckedInDevices;
    d->StartThread();
    return true;
}

// Returns the first match in list order and never skips past a device it has just taken.
template <class Test> bool THidDeviceController::CheckOutFirst(THidDevice*& HidDev, Test test) {
    HidDev = nullptr;
    for (size_t i = 0; i < FList.size(); ++i)
        if (CheckThisOut(HidDev, static_cast<int>(i), test(FList[i])))
            return true;
    return false;
}

bool THidDeviceController::CheckOut(THidDevice*& HidDev) {
    return CheckOutFirst(HidDev, [](THidDevice*) { return true; });
}

bool THidDeviceController::CheckOutByIndex(THidDevice*& HidDev, int Idx) {
    HidDev = nullptr;
    if (Idx < 0 || Idx >= static_cast<int>(FList.size()))
        return false;
    return CheckThisOut(HidDev, Idx, true);
}

// A Pid of -1 matches any product of the vendor.
bool THidDeviceController::CheckOutByID(THidDevice*& HidDev, int Vid, int Pid) {
    return CheckOutFirst(HidDev, [Vid, Pid](THidDevice* d) {
        return d->Attributes().VendorID == Vid && (d->Attributes().ProductID == Pid || Pid == -1);
    });
}

bool THidDeviceController::CheckOutByProductName(THidDevice*& HidDev, const std::u16string& name) {
    HidDev = nullptr;
    // An empty name refuses the check-out at once instead of matching devices with no name.
    if (name.empty())
        return false;
    return CheckOutFirst(HidDev, [&name](THidDevice* d) { return d->ProductName() == name; });
}

bool THidDeviceController::CheckOutByVendorName(THidDevice*& HidDev, const std::u16string& name) {
    HidDev = nullptr;
    if (name.empty())
        return false;
    return CheckOutFirst(HidDev, [&name](THidDevice* d) { return d->VendorName() == name; });
}

bool THidDeviceController::CheckOutByClass(THidDevice*& HidDev, const std::string& name) {
    HidDev = nullptr;
    if (name.empty())
        return false;
    return CheckOutFirst(HidDev, [&name](THidDevice* d) { return d->PnPInfo()->ClassDescr() == name; });
}

// Unlike the other check-outs, the callback sees only devices not yet taken. Handles it opened are
// closed on each device it refuses.
bool THidDeviceController::CheckOutByCallback(THidDevice*& HidDev, THidCheckCallback check) {
    HidDev = nullptr;
    if (!check)
        return false;
    for (size_t i = 0; i < FList.size(); ++i) {
        THidDevice* d = FList[i];
        if (d->IsCheckedOut())
            continue;
        d->FIsEnumerated = true;
        const bool take = check(d);
        d->FIsEnumerated = false;
        if (CheckThisOut(HidDev, static_cast<int>(i), take))
            return true;
        d->CloseAllHandles();
    }
    return false;
}

void THidDeviceController::CheckIn(THidDevice*& HidDev) {
    if (!HidDev)
        return;
    // The caller's pointer is cleared first. The thread is stopped before the handles close, so
    // the reader never waits on a closed handle.
    THidDevice* d = std::exchange(HidDev, nullptr);
    d->StopThread();
    d->CloseAllHandles();
    if (d->IsPluggedIn()) {
        d->FIsCheckedOut = false;
        --FNumCheckedOutDevices;
        ++FNumCheckedInDevices;
    } else {
        // An unplugged device was left out of the checked-out count by DeviceChange, so no counter
        // changes here.
        delete d; // leaves the list
    }
}

// Only plugged-in devices are tested.
template <class Test> int THidDeviceController::CountWhere(Test test) {
    int n = 0;
    for (THidDevice* d : FList)
        if (d->IsPluggedIn() && test(d))
            ++n;
    return n;
}

int THidDeviceController::CountByID(int Vid, int Pid) {
    return CountWhere([Vid, Pid](THidDevice* d) {
        return d->Attributes().VendorID == Vid && (d->Attributes().ProductID == Pid || Pid == -1);
    });
}

int THidDeviceController::CountByProductName(const std::u16string& name) {
    return CountWhere([&name](THidDevice* d) { return d->ProductName() == name; });
}

int THidDeviceController::CountByVendorName(const std::u16string& name) {
    return CountWhere([&name](THidDevice* d) { return d->VendorName() == name; });
}

int THidDeviceController::CountByClass(const std::string& name) {
    return CountWhere([&name](THidDevice* d) { return d->PnPInfo()->ClassDescr() == name; });
}

// Checked-out devices are also shown to the callback, but their handles stay open.
int THidDeviceController::CountByCallback(THidCheckCallback check) {
    if (!check)
        return 0;
    return CountWhere([check](THidDevice* d) {
        d->FIsEnumerated = true;
        const bool yes = check(d);
        d->FIsEnumerated = false;
        if (!d->IsCheckedOut())
            d->CloseAllHandles();
        return yes;
    });
}

std::string THidDeviceController::HidVersion() {
    // This system keeps no version resource with its HID services.
    return {};
}

// Only devices still on the controller's old value follow it. Example: with the controller at 100,
// A at 100 and B at 250, setting 50 moves A to 50 and leaves B at 250.
void THidDeviceController::SetDevThreadSleepTime(int ms) {
    if (ms == FDevThreadSleepTime)
        return;
    for (THidDevice* d : FList)
        if (d->ThreadSleepTime() == FDevThreadSleepTime)
            d->SetThreadSleepTime(ms);
    FDevThreadSleepTime = ms;
}

void THidDeviceController::SetOnDeviceData(THidDataEvent handler) {
    if (!handler && !OnDeviceData)
        return;
    // Each device stores the id of the handler it was given. Those whose id matches the
    // controller's current id follow the new handler, while devices given their own keep it.
    // Clearing uses id 0.
    const uint64_t id = handler ? NewHandlerId() : 0;
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i]->FDataId == FDevDataId)
            FList[i]->SetDataEvent(handler, id);
    OnDeviceData = std::move(handler);
    FDevDataId = id;
}

void THidDeviceController::SetOnDeviceDataError(THidDataErrorEvent handler) {
    // Clearing a handler that is already empty does nothing.
    if (!handler && !OnDeviceDataError)
        return;
    const uint64_t id = handler ? NewHandlerId() : 0;
    for (THidDevice* d : FList)
        if (d->FDataErrorId == FDevDataErrorId) {
            d->FDataError = handler;
            d->FDataErrorId = id;
        }
    OnDeviceDataError = std::move(handler);
    FDevDataErrorId = id;
}

void THidDeviceController::SetOnDeviceUnplug(THidPlugEvent handler) {
    if (!handler && !OnDeviceUnplug)
        return;
    // The same id rule as for data handlers: only devices still on the controller's handler are
    // switched.
    const uint64_t id = handler ? NewHandlerId() : 0;
    for (THidDevice* d : FList)
        if (d->FUnplugId == FDevUnplugId) {
            d->FUnplug = handler;
            d->FUnplugId = id;
        }
    OnDeviceUnplug = std::move(handler);
    FDevUnplugId = id;
}

void THidDeviceController::SetOnDeviceChange(kv::TNotifyEvent handler) {
    if (!handler && !OnDeviceChange)
        return;
    OnDeviceChange = std::move(handler);
    // Outside loading, a rescan runs at once, so the new handler hears the current list.
    if (!IsLoading())
        DeviceChange();
}
