// A dialog that includes the window and its link side.
#include "app/FMain.h"
#include "app/link/LinkTimeouts.h"
#include "app/link/MainLink.h"
