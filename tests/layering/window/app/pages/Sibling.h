// A sibling page, included beside its includer.
#include "app/pages/Context.h"
