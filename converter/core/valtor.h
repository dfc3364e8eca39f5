/* The valtor plug-in's module state: the capacities of its fixed buffers
 * and its one module-level record, `valtor`, zero when the plug-in is
 * loaded.  The host unloads the plug-in after every call, so every run
 * starts from that zero state.  Each module's operations are declared in
 * the header named after the module. */
#ifndef H33_VALTOR_H
#define H33_VALTOR_H

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

/* Capacities of the fixed buffers. */
constexpr int block_text_size = 100; /* a block: 99 characters and a terminator */
constexpr int block_text_max = block_text_size - 1;
constexpr int window_size = 20;        /* records of block_window */
constexpr int window_store_size = 256; /* records block_window slides through */
constexpr int word_value_size = 24;    /* an address word's value text */
constexpr int message_size = 256;      /* a composed message */

struct conversion_settings {
    float reverse_feed_limit;       /* mm/min, highest feed through a full reversal */
    float max_feed;                 /* mm/min, highest feed at all */
    float acceleration;             /* mm/s^2, linear acceleration */
    float centripetal_acceleration; /* mm/s^2, across a circular move */
    float arc_brake_distance;       /* mm, braking distance on a circle */
    int32_t five_digit_numbering;   /* 0: three-digit block numbers */
    int32_t feed_coding;            /* 1: feeds as H33 feed codes */
};

/* Where a text came from, for the report: the report's block of the line
 * (its source line and piece are kept there).  0 without a report; the
 * report sets it when the text is read or a block is inserted.  It and the
 * provenance beside it move with the text: in a record's copies and moves,
 * and with the line the driver takes from the look-ahead (take_next_line). */
typedef int64_t report_block_id;

struct block_record {
    char text[block_text_size]; /* the block as it will be written, with its line feed */
    int32_t feed;               /* mm/min */
    float length;               /* mm, of the straight move; 0 without a move */
    /* Provenance, for the report (the conversion never reads it). */
    report_block_id origin;       /* the report's block of the text, 0: none */
    uint32_t reasons;             /* feed_reason bits (conversion_events.h) of the steps
                                   * that set its feed */
    int32_t feed_before_lowering; /* mm/min, before the backward pass last lowered it */
    report_block_id braked_for;   /* origin of the record that pass braked for, 0: none */
};

/* A line buffer with its present/absent mark: `text` is NULL when absent,
 * otherwise it points at `buffer`. */
struct text_line {
    char buffer[block_text_size];
    char *text;
    report_block_id origin; /* the report's block of the text, 0: none */
    uint32_t reasons;       /* feed_reason bits of the steps that set its feed so far */
};

/* The words of one block read in a single pass: for each upper-case letter,
 * whether it occurs and whether get_word finds a value for it, and for the
 * letters asked for, the number that value_to_float (float_letters) or
 * leading_integer (integer_letters) reads from get_word's copy of the value.
 * Bits and indices are letter - 'A'; number[] and integer[] hold a letter's
 * entry only when its has_value bit is set. */
constexpr uint32_t letter_bit(char letter)
{
    return 1u << (letter - 'A');
}
struct block_values {
    const char *block;
    uint32_t occurs;
    uint32_t has_value;
    float number[26];
    int32_t integer[26];
};
/* The words of the line that the feed limiting's look-ahead read last,
 * with a copy of its text (feed_limit.cpp). */
struct read_words_memo {
    char text[block_text_size];
    block_values values; /* values.block NULL: nothing kept */
};

/* The stream being read, the source of the conversion or the program the
 * time estimate reads, with its fixed read buffer (line_reader.cpp).  The
 * reader is the stream's one owner: it opens, reads and closes it. */
constexpr int source_buffer_size = 131072;
struct source_reader {
    FILE *file;              /* the stream, NULL: none */
    int64_t opened_size;     /* bytes, the file's size when reading began; -1 unknown */
    int32_t failed;          /* 1 once a read failed or the file ended short of opened_size */
    int32_t drops_last_byte; /* 1 when the file's last byte is a Ctrl-Z, left out of the pieces */
    int64_t delivered;       /* bytes, what fread has given so far */
    size_t position, length; /* unread characters are buffer[position, length) */
    char covered;            /* the character begin_piece_in_place covered */
    char buffer[source_buffer_size];
};

/* Capacity of a path the converter keeps: a longer one is refused, never
 * cut into another. */
constexpr int path_capacity = 4096;
/* The output being written (output_replacement.cpp). */
struct output_replacement {
    char target[path_capacity];    /* the file that receives the program, "" before one is known */
    char temporary[path_capacity]; /* the temporary file being written, "" when none */
};

/* The converter's own output buffer (conversion_driver.cpp): blocks are
 * collected here and written with one fwrite when it is full and at the
 * end. */
constexpr int output_buffer_size = 32768;
struct output_buffer {
    size_t length; /* bytes[0, length) not yet written */
    char bytes[output_buffer_size];
};

/* The motion modes and planes the converter follows (the G codes' numbers;
 * stored in converter_state's motion_mode and active_plane). */
constexpr int32_t motion_line = 1;    /* G01 */
constexpr int32_t motion_arc_cw = 2;  /* G02, clockwise */
constexpr int32_t motion_arc_ccw = 3; /* G03, counter-clockwise */
constexpr int32_t plane_xy = 17;      /* G17 */
constexpr int32_t plane_zx = 18;      /* G18 */
constexpr int32_t plane_yz = 19;      /* G19 */

/* What one call of limit_block_feed leaves pending for the next one
 * (converter_state's brake_state). */
constexpr int32_t brake_none = 0;         /* nothing pending */
constexpr int32_t brake_after_corner = 1; /* the last move ended in a corner (a braking
                                           * block or a slowed short arc): the next
                                           * move states its feed */
constexpr int32_t brake_after_stop = 2;   /* a stop block followed the last move; left
                                          * set only when braking to the stop failed,
                                          * and then acts as brake_after_corner */
constexpr int32_t brake_state_feed = 3;   /* a block without a move is followed by a move
                                          * without an F word: that move states the
                                          * feed in force */

struct converter_state {
    /* block_window is the window_size records of window_store from
     * window_start on: a flush advances the start instead of moving the
     * kept records, which go back to the front only at the store's end. */
    block_record window_store[window_store_size];
    int32_t window_start;
    int32_t last_index; /* newest record of block_window, -1 when empty */
    int32_t next_block_number;
    int32_t modal_feed;   /* mm/min */
    int32_t motion_mode;  /* motion_line, motion_arc_cw or motion_arc_ccw */
    int32_t active_plane; /* plane_xy, plane_zx or plane_yz */
    int32_t feed_clamped;
    int32_t saved_feed;
    int32_t brake_state;        /* brake_none ... brake_state_feed */
    float sum_x, sum_y, sum_z;  /* check sums, mm */
    source_reader reader;       /* the stream being read and its buffer */
    read_words_memo next_words; /* words of the look-ahead's last line */
    FILE *output_file;          /* the temporary file of the replacement */
    output_buffer output;       /* unwritten bytes of output_file */
    output_replacement replacement;
    text_line current_line;
    text_line next_line;
    int32_t rapid_code_seen;
    float program_time;  /* s */
    float program_time2; /* s, plus 0.33 s per timed block */
};

/* One message of the run log: its text (a longer one is cut) and the
 * "Error %d: " prefix before it (run_log.cpp). */
constexpr int log_text_size = 2048;
constexpr int log_prefix_size = 32;
#if defined(_WIN32)
constexpr int log_line_size = log_prefix_size + 2 * log_text_size; /* line feeds as CR LF */
#else
constexpr int log_line_size = log_prefix_size + log_text_size;
#endif

struct conversion_observer; /* conversion_observer.cpp */
struct conversion_record;   /* conversion_record.h */
struct report_file_set;     /* report_files.h */

struct valtor_module {
    conversion_settings settings;
    converter_state state;
    int32_t show_messages; /* 1: the post run shows its boxes ("valtor_output_mes" ON), 0: not */
    int32_t error_count;   /* errors reported through log_message in this run */
    int32_t trial;         /* 1: a trial conversion (the report's advice): errors are
                            * counted, nothing is written, listed or logged */
    int32_t trial_ends_at_error; /* 1: the trial conversion ends at its first counted error */
    FILE *log_file;        /* the run log, open during a post run only */
    char log_buffer[log_line_size];   /* log_file's stream buffer: a whole message fits */
    int64_t run_time;                 /* seconds, start and end stamps of the run log */
    conversion_observer *observer;    /* records the run for a report; NULL: none asked for */
    conversion_record *report_record; /* the requested report's record, NULL: none */
    report_file_set *report_files;    /* the requested report's open files, NULL: none */
};

extern valtor_module valtor;

/* Record `index` of block_window, 0 the oldest.  The records are
 * contiguous: block_window(0)[i] is record i. */
inline block_record *block_window(int32_t index)
{
    return &valtor.state.window_store[valtor.state.window_start + index];
}
/* Puts block_window at the front of the store with its window_size
 * records empty: no text, feed 0, length 0, no origin (valtor_state.cpp). */
void clear_block_window(void);

#endif
