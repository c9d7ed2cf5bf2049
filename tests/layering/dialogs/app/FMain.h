// The main window's header.
