// Another dialog, which a dialog may open.
#include "app/DialogContext.h"
