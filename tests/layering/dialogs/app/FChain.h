// A dialog header that reaches a page through a header beside it.
#include "Shared.h"
