// Shared by dialogs, but it includes a page.
#include "app/pages/Page.h"
