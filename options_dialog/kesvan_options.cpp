/* The module state and the text tables of the options dialog. */
#include "kesvan_options.h"

// Holds the one option record that the dialog run fills, edits and writes back, with the texts its
// indexes stand for.
option_values_record option_values;

const char *const case_button_texts[case_button_count] = {
    "UF_UI_OK", "UF_UI_BACK", "UF_UI_CANCEL", "UF_UI_CB_TERMINATE", "UF_UI_ERROR_LOAD_DLG"};

const char *const method_names[method_count] = {"NONE", "VALTOR", "MORVEN", "UGPOST"};

// Positions match the rows of machine_presets, so a model added or moved here needs the same
// change there.
const char *const machine_names[machine_count] = {"FP7",     "FP7MN",   "FP9",    "FP17",
                                                  "FP17MN",  "FP17CMN", "6M13CN", "6M13GN1",
                                                  "MA655A2", "KFP250A", "H33"};

const char *const arc_mode_names[arc_mode_count] = {"QUADRANT", "LINEAR", "FULL_CIRCLE"};

const char *const rewind_stop_codes[rewind_stop_count] = {"", "$", "%"};
