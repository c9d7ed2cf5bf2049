// A page header that reaches its context and a sibling page only.
#include "app/pages/Context.h"
#include "Sibling.h"
