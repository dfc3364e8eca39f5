/* The user's last accepted dialog values, kept as five text values under
 * one key of the current user's registry. */
#ifndef H33_KESVAN_SETTINGS_STORE_H
#define H33_KESVAN_SETTINGS_STORE_H

#include <stdint.h>

/* Results of the three operations. */
#define SETTINGS_OK          0
#define SETTINGS_NO_KEY     -1  /* the key cannot be opened or created */
#define SETTINGS_IO_FAILED  -2  /* a value not written or read, or the key not deleted */
#define SETTINGS_NO_NUMBER  -3  /* a value read back holds no number */

/* The 27 stored numbers, in the order they are written.  The store itself
 * passes the record's members one by one to its formats. */
struct stored_settings {
    /* "ID" */
    int32_t method_index;
    int32_t machine_index;
    /* "VALTOR": SPEED_LIMIT, FEED_MAX, ACCEL */
    double valtor_param[3];
    /* "UG_POST": MAXFX .. MAXAZ */
    double ugpost_limits[9];
    /* "CAVITY": FEED_Z_UP, FEED_Z_DOWN */
    double ugpost_vertical[2];
    /* "PARAM" */
    int32_t trans_output_mode;
    int32_t machine_tool_spindle[4];
    int32_t arc_mode_index;
    double min_arc_radius;
    double min_arc_length;
    int32_t end_of_program_code;
    int32_t rewind_stop_index;
    int32_t valtor_seqno;
};

int save_settings(const stored_settings *values);
/* Fills `values`; members whose numbers are missing from a stored text
 * keep what the caller put there. */
int load_settings(stored_settings *values);
int delete_settings(void);

#endif
