// A dialog header that sees its context and another dialog only.
#include "FOther.h"
#include "app/DialogContext.h"
