/* The options dialog's module state and its fixed text tables.  The index
 * of a text in its table is what the dialog shows and the store keeps, so
 * the order of every table is part of the interface. */
#ifndef H33_KESVAN_OPTION_VALUES_H
#define H33_KESVAN_OPTION_VALUES_H

#include <stdint.h>

#define VALTOR_PARAM_COUNT 4
#define UGPOST_PARAM_COUNT 11
#define SPINDLE_PARAM_COUNT 4

/* Option values as read from the post, edited by the dialog and written
 * back.  Zero when the plug-in is loaded. */
struct option_values_record {
    int32_t method_index;                      /* into method_names */
    int8_t machine_index;                      /* into machine_names */
    double valtor_param[VALTOR_PARAM_COUNT];   /* SPEED_LIMIT, FEED_MAX, ACCEL, ACCEL_CENTER */
    double ugpost_param[UGPOST_PARAM_COUNT];   /* MAXFX .. MAXAZ, FEED_Z_UP, FEED_Z_DOWN */
    int32_t trans_output_mode;                 /* 0 off, else RADIO_SYM entry + 1 */
    double machine_tool_spindle[SPINDLE_PARAM_COUNT]; /* tool, tool change, spindle, spindle choice */
    int32_t arc_mode_index;                    /* into arc_mode_names */
    double min_arc_radius;
    double min_arc_length;
    int32_t end_of_program_code;               /* 0, 1, 2 or 30 */
    int32_t rewind_stop_index;                 /* into rewind_stop_codes */
    int32_t valtor_seqno;                      /* 0 three-digit, 1 five-digit block numbers */
};

extern option_values_record option_values;

#define CASE_BUTTON_COUNT 5
#define METHOD_COUNT 4
#define MACHINE_COUNT 11
#define ARC_MODE_COUNT 3
#define REWIND_STOP_COUNT 3

/* Indexes of case_button_texts that are written. */
#define CASE_BUTTON_OK 0
#define CASE_BUTTON_CANCEL 2
#define CASE_BUTTON_ERROR_LOAD_DLG 4

extern const char *const case_button_texts[CASE_BUTTON_COUNT];
extern const char *const method_names[METHOD_COUNT];
extern const char *const machine_names[MACHINE_COUNT];
extern const char *const arc_mode_names[ARC_MODE_COUNT];
extern const char *const rewind_stop_codes[REWIND_STOP_COUNT];

#endif
