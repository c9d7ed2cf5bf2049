/*
 * Registers the English sheet with no handlers of its own; only English() differs.
 */
#include "app/FRs232CodeDocEnglish.h"

namespace kv {

KV_REGISTER_CLASS(TfmRs232CodeEnglish, TfmRs232Code, b) {
    (void)b;
}

TfmRs232CodeEnglish::TfmRs232CodeEnglish(TComponent* owner) : TfmRs232Code(owner) {}

} // namespace kv
