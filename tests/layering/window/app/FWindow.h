// A header of the window shell.
