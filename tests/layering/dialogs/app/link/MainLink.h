// The main window's link side.
