// A page header that reaches its context and a sibling page only.
#include "Sibling.h"
#include "app/pages/Context.h"
