/* The user's last accepted dialog values, kept as five text values under
 * one key of the current user's registry. */
#ifndef H33_KESVAN_SETTINGS_STORE_H
#define H33_KESVAN_SETTINGS_STORE_H

#include <stdint.h>

#include "dialog_items.h"

/* The key under HKEY_CURRENT_USER that holds the five values. */
inline constexpr char settings_key[] = "Software\\Unigraphics Solutions\\valtor";

/* Results of the three operations. */
constexpr int settings_ok = 0;
constexpr int settings_no_key = -1;    /* the key cannot be opened or created */
constexpr int settings_io_failed = -2; /* a value not written or read, or the key not deleted */
constexpr int settings_no_number = -3; /* a value read back holds no number */

/* The 27 stored numbers, which are also the set of values a fill puts
 * into the dialog (a stored choice, a machine preset, the first-run
 * defaults).  The limits are those of limit_items that are remembered, by
 * their slot: "VALTOR" holds slots 0-2 (SPEED_LIMIT, FEED_MAX, ACCEL),
 * "UG_POST" slots 3-11 (MAXFX .. MAXAZ), "CAVITY" slots 12-13 (FEED_Z_UP,
 * FEED_Z_DOWN). */
struct stored_settings {
    /* "ID" */
    int32_t method_index;                  /* OPTION_DRIVE entry, into method_names */
    int32_t machine_index;                 /* MACHINE entry, into machine_names */
    double limits[remembered_limit_count]; /* by remembered_slot; mm/min, mm/s^2 */
    /* "PARAM" */
    int32_t trans_output_mode;                         /* 0 off, else RADIO_SYM entry + 1 */
    int32_t machine_tool_spindle[spindle_param_count]; /* by spindle_item_ids: three toggles
                                                           (0 or 1), then the OPTION_SPINDLE
                                                           entry */
    int32_t arc_mode_index;                            /* OPTION_CIRCLE entry */
    double min_arc_radius;                             /* mm */
    double min_arc_length;                             /* mm */
    int32_t end_of_program_code;                       /* 0, 1, 2 or 30 (OPTION_END entries 0..3) */
    int32_t rewind_stop_index;                         /* OPTION_END_SYMBOL entry */
    int32_t valtor_seqno;                              /* RADIO_FORMAT_H33 entry */
};

/* How a load failed, for a caller that must tell a stored text that can
 * never be read from a read that may succeed a moment later. */
enum settings_load_failure {
    load_failure_none,
    load_failure_no_key,        /* no key (yet) */
    load_failure_value_missing, /* a value absent, or its read failed */
    load_failure_value_invalid  /* a value longer than a read takes, or no number */
};

/* The five values' names, in the order they are written and read. */
constexpr int settings_value_count = 5;
extern const char *const settings_value_names[settings_value_count];

/* One stored number of a record: a whole number or a real, never both. */
struct stored_number {
    int32_t *whole;
    double *real;
};

/* The 27 numbers of a record in their stored order ("ID" 2, "VALTOR" 3,
 * "UG_POST" 9, "CAVITY" 2, "PARAM" 11), into `numbers`. */
constexpr int stored_number_count = 27;
void stored_numbers_of(stored_settings *values, stored_number numbers[stored_number_count]);

/* Writes the five values in order; settings_ok, settings_no_key, or
 * settings_io_failed at the first value that is not written (the values
 * before it keep their new text). */
int save_settings(const stored_settings *values);
/* Fills `values`; members whose numbers are missing from a stored text
 * keep what the caller put there.  settings_ok, or the first failure's
 * result; `why`, when given, receives its kind; `read`, when given, tells
 * for each number in the stored order whether the texts held it. */
int load_settings(stored_settings *values, settings_load_failure *why = nullptr,
                  bool read[stored_number_count] = nullptr);
/* Removes the five values and the key; settings_ok, settings_no_key, or
 * settings_io_failed when the key stays (new values that other runs save
 * meanwhile are removed with it). */
int delete_settings(void);

#endif
