// A dialog on its context.
#include "app/FClean.h"
