// What a dialog may see of the window.
