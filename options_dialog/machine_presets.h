/* Limits and switches of each machine model, applied when the user picks
 * a model in the dialog. */
#ifndef H33_KESVAN_MACHINE_PRESETS_H
#define H33_KESVAN_MACHINE_PRESETS_H

#include "dialog_callbacks.h"

/* Presets of the MACHINE entries 0..9 and, last, of every other entry. */
constexpr int machine_preset_count = 11;
extern const stored_settings machine_presets[machine_preset_count];

/* Fills the dialog with the preset of the chosen MACHINE entry; 0. */
int apply_machine_preset(int dialog_id);

#endif
