#pragma once
// The File menu's preset-file and unit-file commands: the file dialogs, the error messages, the
// progress window and the program's folder around the file formats of the model (link/PresetFiles.h,
// link/LUnitFiles.cpp). The link side runs them, with the main window as their window host.

class LSendHost;
class LUnitControl;
class LWindowHost;

class TFileMenu {
public:
    TFileMenu(LUnitControl& model, LSendHost& send, LWindowHost& windows)
        : model_(model), send_(send), windows_(windows) {}

    // Open, as the menu runs it: the controls are filled from the file with the setters muted, and the
    // graphs drawn once at the end.
    void OpenClick();

    // Each returns true when it did its work (file loaded, written, or transfer started).
    bool OpenPresetFile();
    bool SavePresetFile();
    bool DownloadUnitFile();
    // The unit file of an upload: asks for a name and writes the header, the unit information and the
    // 20 slots. A file that cannot be written is reported and the name asked again; false when the
    // user cancelled.
    bool SaveUnitFile();

private:
    // A download needs a connected unit: false, with the user told so, when there is none.
    bool ConnectedOrSaySo();

    LUnitControl& model_;
    LSendHost& send_;
    LWindowHost& windows_;
};
