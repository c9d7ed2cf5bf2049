/*
 * Gives a dialog its window's language texts, or the free UiText texts when it has no context.
 */
#include "app/DialogContext.h"

#include "app/LangTables.h"

std::string kv::TDialogOnContext::UiText(std::string_view key) const {
    return context_ ? context_->LangText(std::string(key)) : kv::UiText(key);
}
