/*
 * Registers the recall list on the shared preset list form, which takes its handlers from that
 * form; passing true labels row 0 F00 and later rows U01 onward.
 */
#include "app/FRecallPreset.h"

namespace kv {

KV_REGISTER_CLASS(TfmRecallPreset, TPresetListForm, b) {
    b.Method<TNotifyEvent>("FormCreate", &TfmRecallPreset::FormCreate);
    b.Method<TNotifyEvent>("FormShow", &TfmRecallPreset::FormShow);
    b.Method<TNotifyEvent>("FormHide", &TfmRecallPreset::FormHide);
    b.Method<TNotifyEvent>("bnCancelClick", &TfmRecallPreset::bnCancelClick);
}

TfmRecallPreset::TfmRecallPreset(TComponent* owner) : TPresetListForm(owner, true) {}

} // namespace kv
