/* The options dialog's module state and its fixed text tables.  The index
 * of a text in its table is what the dialog shows and the store keeps, so
 * the order of every table is part of the interface. */
#ifndef H33_KESVAN_KESVAN_OPTIONS_H
#define H33_KESVAN_KESVAN_OPTIONS_H

#include <stdint.h>

constexpr int valtor_param_count = 4;
constexpr int ugpost_param_count = 11;
constexpr int spindle_param_count = 4;

/* Option values as read from the post, edited by the dialog and written
 * back.  Zero when the plug-in is loaded. */
struct option_values_record {
    int32_t method_index;                    /* into method_names */
    int8_t machine_index;                    /* into machine_names */
    double valtor_param[valtor_param_count]; /* SPEED_LIMIT, FEED_MAX, ACCEL, ACCEL_CENTER */
    double ugpost_param[ugpost_param_count]; /* MAXFX .. MAXAZ, FEED_Z_UP, FEED_Z_DOWN */
    int32_t trans_output_mode;               /* 0 off, else RADIO_SYM entry + 1 */
    double
        machine_tool_spindle[spindle_param_count]; /* tool, tool change, spindle, spindle choice */
    int32_t arc_mode_index;                        /* into arc_mode_names */
    double min_arc_radius;                         /* mm */
    double min_arc_length;                         /* mm */
    int32_t end_of_program_code;                   /* 0, 1, 2 or 30 */
    int32_t rewind_stop_index;                     /* into rewind_stop_codes */
    int32_t valtor_seqno;                          /* 0 three-digit, 1 five-digit block numbers */
};

extern option_values_record option_values;

constexpr int case_button_count = 5;
constexpr int method_count = 4;
constexpr int machine_count = 11;
constexpr int arc_mode_count = 3;
constexpr int rewind_stop_count = 3;

/* Indexes of case_button_texts that are written. */
constexpr int case_button_ok = 0;
constexpr int case_button_cancel = 2;
constexpr int case_button_error_load_dlg = 4;

extern const char *const case_button_texts[case_button_count];
extern const char *const method_names[method_count];
extern const char *const machine_names[machine_count];
extern const char *const arc_mode_names[arc_mode_count];
extern const char *const rewind_stop_codes[rewind_stop_count];

#endif
