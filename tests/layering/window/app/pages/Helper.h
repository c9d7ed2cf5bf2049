// A page helper that includes the window header.
#include "app/FWindow.h"
