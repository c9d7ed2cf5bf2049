// A file of the window shell: it holds the pages, and is no dialog.
#include "app/FMain.h"
#include "app/pages/Page.h"
