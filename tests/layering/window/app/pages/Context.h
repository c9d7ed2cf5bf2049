// What a page may see of the window.
