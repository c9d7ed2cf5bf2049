// A page header that reaches the window through a helper of its own folder.
#include "Helper.h"
