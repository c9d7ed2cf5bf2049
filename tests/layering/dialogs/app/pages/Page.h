// A page of the main window.
