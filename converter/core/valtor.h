/* The valtor plug-in: module state, run log and the converter's operations.
 *
 * There is one module-level record, `valtor`, zero when the plug-in is
 * loaded.  The host unloads the plug-in after every call, so every run
 * starts from that zero state.  Each operation below lives in the file
 * named in its section. */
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

struct block_record {
    char text[block_text_size]; /* the block as it will be written, with its line feed */
    int32_t feed;               /* mm/min */
    float length;               /* mm, of the straight move; 0 without a move */
};

/* A line buffer with its present/absent mark: `text` is NULL when absent,
 * otherwise it points at `buffer`. */
struct text_line {
    char buffer[block_text_size];
    char *text;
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

struct valtor_module {
    conversion_settings settings;
    converter_state state;
    int32_t show_messages; /* 1: the post run shows its boxes ("valtor_output_mes" ON), 0: not */
    int32_t error_count;   /* errors reported through log_message in this run */
    FILE *log_file;        /* the run log, open during a post run only */
    char log_buffer[log_line_size];   /* log_file's stream buffer: a whole message fits */
    int64_t run_time;                 /* seconds, start and end stamps of the run log */
    conversion_observer *observer;    /* records the run for a report; NULL: none asked for */
    conversion_record *report_record; /* the requested report's record, NULL: none */
    char *report_paths;               /* host text of "valtor_report_file" while it is recorded */
};

extern valtor_module valtor;

/* Record `index` of block_window, 0 the oldest.  The records are
 * contiguous: block_window(0)[i] is record i. */
inline block_record *block_window(int32_t index)
{
    return &valtor.state.window_store[valtor.state.window_start + index];
}
/* Puts block_window at the front of the store with its window_size
 * records empty: no text, feed 0, length 0 (valtor_state.cpp). */
void clear_block_window(void);

/* ---- run_log.cpp ---------------------------------------------------------
 * code log_note: a note, to the run log only; any other code: a counted
 * error, to the listing window and the run log.  The format is expanded
 * once; a finished text is passed as log_message(code, "%s", text).
 * Always 0. */
constexpr int log_note = 0;
constexpr int log_error_source = -1;          /* the source (or the program to time) not read */
constexpr int log_error_output = -2;          /* the output not created or written */
constexpr int log_error_braking = -11;        /* a feed the window cannot brake to */
constexpr int log_error_window_braking = -60; /* the summary after a failed backward pass */
constexpr int log_error_edit_refused = -70;   /* a word edit that would outgrow the block */
int log_message(int code, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
/* vsnprintf into text[size], cut when too long; an encoding failure gives
 * the empty text. */
void format_message(char *text, size_t size, const char *format, va_list args);
/* The run log at `path`, opened for appending; NULL (and nothing created)
 * when the path names a FIFO, a device or a folder, when it is the same
 * file as the source or the output of the run, or when it cannot be
 * opened.  close_log_file closes valtor.log_file if it is open. */
FILE *open_log_file(const char *path, const char *source_path, const char *output_path);
void close_log_file(void);

/* ---- block_words.cpp ----------------------------------------------------- */

/* Value of the first `letter` word of `block` (NULL: no block) copied into
 * `value` (cut to word_value_size - 1 characters); returns the whole count
 * of value characters, 0 when there is none (value then left as it was). */
int get_word(const char *block, char letter, char value[word_value_size]);

/* snprintf(destination, block_text_size, "%s", text): at most
 * block_text_max characters, always terminated. */
void copy_block_text(char destination[block_text_size], const char *text);
/* copy_block_text of a text that is itself a whole block buffer (a block
 * of at most block_text_max characters, terminated within it): the buffer
 * is copied whole, in one fixed-size copy that needs no search for the end
 * of the text.  The converter copies every block this way. */
inline void copy_block_buffer(char destination[block_text_size], const char source[block_text_size])
{
    std::memcpy(destination, source, block_text_size);
}

/* The words of `block` (NULL: none) in one pass into *values, the numbers
 * of the letters asked for as float_letters and integer_letters (bit
 * letter - 'A'), as block_values describes. */
void read_block_values(const char *block, uint32_t float_letters, uint32_t integer_letters,
                       block_values *values);
/* read_line_values, the same scan of a line read in place, is inline in
 * block_scan.h. */

/* Replaces or inserts the word `letter` `value` in the block.  Returns 0, or
 * -1 when the edited block would be longer than block_text_max characters:
 * the block is then left unchanged. */
int put_word(char block[block_text_size], char letter, const char *value);

/* The text after "F" for `feed`: an H33 feed code when feed_coding is 1,
 * else the plain number; "0000" for a feed of 0 or below. */
void encode_feed(int32_t feed, int32_t leading_digit, char text[word_value_size]);

/* An F value read back from a converted program, in mm/min. */
int32_t decode_feed(int32_t value);

/* Removes every F word, with its whole value, from the block. */
void drop_feed_words(char *block);

/* -1 below zero, 0 within 1e-7 of it, 1 above: the sign a coordinate gives
 * an arc's tangent. */
float sign_of(float x);
/* 1 when |x| is at most 1e-7. */
int is_zero(float x);

/* `value` written as snprintf "%0*d" writes it with `width`; returns the
 * number of characters (at most 11 plus the padding), terminator written. */
int format_zero_padded(char *text, int32_t value, int width);
/* x printed with "%.3f", read back as a double and rounded to single. */
float rounded_to_thousandths(float x);

/* ---- backward_braking.cpp ------------------------------------------------
 * The backward pass from record n of block_window (the newest, 1 to
 * window_size - 1; any other n does nothing): lowers the feeds of records
 * n - 1, n - 2, ... until the machine can brake from each to the one after
 * it, stopping at a record that already can, or that holds an M or S word.
 * Returns 0 when it could, and 1 (unlike the converter's other results)
 * when it could not: a short arc between two standstills or braked to 0,
 * or record 0 would have to be lowered; the error has then been reported
 * (log_error_braking). */
int32_t brake_back(int32_t n);
/* For the report of a failed pass from record n: the lowest acceleration,
 * mm/s^2 in steps of 0.01, at which the same pass over feeds_before (the
 * feeds of records 0 to n before the pass lowered them) would have ended
 * without lowering record 0; INFINITY when none up to 10^7 mm/s^2 would
 * (a window without length, a short arc braked to 0). */
double acceleration_to_brake_within(int32_t n, const int32_t feeds_before[]);

/* ---- corner_feed.cpp -------------------------------------------------------
 * Moves and offsets are {x, y, z} and {i, j, k} in mm.  Returns 1 and the
 * corner feed in *corner when the junction needs braking, 0 when it is
 * straight. */
int corner_feed(const float move[3], const float offsets[3], int is_arc, const float next_move[3],
                const float next_offsets[3], int next_is_arc, float *corner);
/* The direction of an arc at one of its ends, in the plane's two axes.
 * In: offset_first, offset_second, the centre offsets (their magnitudes
 * count); *first, *second, the arc's chord in mm.  Out: *first, *second,
 * the tangent (not of unit length).  arc_tangent_at_start gives the
 * tangent where the arc begins (an arc that follows a junction);
 * arc_tangent_at_end the tangent where it ends (an arc that leads into
 * one), with valtor.state.motion_mode's sense of rotation. */
constexpr int arc_tangent_at_start = 1;
constexpr int arc_tangent_at_end = 2;
void arc_tangent(float offset_first, float offset_second, float *first, float *second, int mode);

/* ---- feed_limit.cpp -------------------------------------------------------
 * Stores `block` as record last_index of block_window (the caller advances
 * last_index first) with its feed limited against the line after it,
 * next_line (NULL: none); inserts a braking or stop block after it when
 * the junction needs one (last_index then one more) and runs the backward
 * pass.  The look-ahead may read further source lines into
 * valtor.state.next_line.  block and next_line are whole line buffers of
 * block_text_size characters: both are edited in place and copied whole.
 * 0, or -1 when braking failed (a counted error, already reported) or
 * the window had no room for an inserted block. */
int limit_block_feed(char *block, char *next_line);
/* A computed feed (or time) applied as a whole number: truncated toward
 * zero, saturated to 32 bits, 0 for a NaN.  A float argument converts to
 * double exactly, so single and double results truncate alike. */
inline int32_t truncate_feed(double x)
{
    if (x != x) /* NaN */
        return 0;
    if (x >= 2147483647.0)
        return INT32_MAX;
    if (x <= -2147483648.0)
        return INT32_MIN;
    return (int32_t)x;
}

/* The dot product of two {x, y, z} vectors in single precision, summed in
 * the one order that every length and cosine of the converter uses,
 * (y * y' + x * x') + z * z': another order can change the last bit of a
 * feed limit, a braking decision or a time. */
inline float dot_product(const float a[3], const float b[3])
{
    return (a[1] * b[1] + a[0] * b[0]) + a[2] * b[2];
}
/* The squared length of an {x, y, z} vector, in dot_product's order. */
inline float squared_length(const float v[3])
{
    return dot_product(v, v);
}

/* ---- block_edit.cpp -------------------------------------------------------
 * put_word, with a refused edit (the block would outgrow block_text_max)
 * reported as a counted error (code -70) that quotes the block.  0, or -1
 * when the block was left unchanged. */
int edit_block_word(char block[block_text_size], char letter, const char *value);
/* Record `index` of block_window runs at `feed` mm/min: its feed is set
 * and its F word becomes the feed's text (encode_feed), as
 * edit_block_word writes it.  The feed limiting and the backward pass
 * lower feeds through it. */
void set_block_feed(int32_t index, int32_t feed);

/* ---- block_words.cpp (renumbering) -------------------------------------
 * When the block has a value for N: replaces it by `number` (number_len
 * characters) as edit_block_word(block, 'N', number) does and returns 1
 * (-1 when that edit was refused); 0 when there is no N value, the block
 * unchanged.  *block_len is the block's length, set anew when the edit
 * changes it. */
int renumber_block(char block[block_text_size], size_t *block_len, const char *number,
                   size_t number_len);

/* ---- file_identity.cpp ----------------------------------------------------
 * path_kind: what a path names, through symbolic links: path_missing
 * (nothing, or a link to nothing), path_regular, or path_other (a folder,
 * FIFO, device or socket, or a kind that cannot be found out).
 * names_same_file: 1 when both paths name one existing file (by file
 * identity, whatever the spelling or links), else 0.  stream_file_size and
 * stream_file_offset: the size of the file an open stream reads and the
 * system's offset in it (what has been read from it), bytes; -1 unknown. */
constexpr int path_missing = 0;
constexpr int path_regular = 1;
constexpr int path_other = 2;
int path_kind(const char *path);
int names_same_file(const char *path, const char *other_path);
int64_t stream_file_size(FILE *file);
int64_t stream_file_offset(FILE *file);

/* ---- output_replacement.cpp ---------------------------------------------
 * begin_output: the output path (or the end of its chain of links) must be
 * a regular file or a new name; a temporary file beside it becomes
 * valtor.state.output_file.  0, or -1 when the output is refused or cannot
 * be created (nothing is written then, nothing removed).  commit_output
 * closes output_file and renames the temporary file onto the target: 0, or
 * -1 when the close or the rename failed (then as abandon_output).
 * abandon_output closes output_file, removes the temporary file and the
 * target's old file (a regular file only), so that nothing is left that
 * could pass for the program. */
int begin_output(const char *output_path);
int commit_output(void);
void abandon_output(void);

/* ---- conversion_driver.cpp ---------------------------------------------- */
/* Results of Ptp_to_up. */
constexpr int convert_done = 0;
constexpr int convert_source_failed = -1; /* the source no regular file or not opened, a
                                            * read failed, or it ended short of its size */
constexpr int convert_output_failed = -2; /* the output names the source or is no regular
                                            * file or new name, or was not created, written,
                                            * closed or renamed into place whole */
/* Converts the program at source_path into the H33 program at
 * output_path: the header lines copied, then every block feed-limited,
 * braked and renumbered; the check sums are left in valtor.state.  The
 * program replaces the output only once it is whole (output_replacement.cpp).
 * convert_done, else convert_source_failed or convert_output_failed, and
 * then no output file is left behind. */
int Ptp_to_up(const char *source_path, const char *output_path);

/* ---- time_estimate.cpp ----------------------------------------------------- */
/* Results of Time_cnt. */
constexpr int time_done = 0;
constexpr int time_source_failed = -1; /* the program to time no regular file, not
                                            * opened, or not read to its end */
/* The machining time of the converted program at `path` into
 * valtor.state.program_time and program_time2 (s; both 0 when it fails),
 * with valtor.settings.acceleration.  time_done or time_source_failed. */
int Time_cnt(const char *path);
/* Record last_index of the window from the words of `line` (NULL: an empty
 * line) as the estimate takes each line: its feed (the decoded F word, or
 * the feed in force, or the record's own) and its move length in mm. */
void read_time_block(const char *line);
/* The time in seconds of record last_index - 1 between records
 * last_index - 2 and last_index (the previous, timed and next lines), as
 * the estimate adds it up. */
float block_time(void);

/* ---- interactive.cpp ------------------------------------------------------ */
/* Results of run_interactive. */
constexpr int interactive_done = 0;            /* converted and listed, or the file box
                                                 * was cancelled */
constexpr int interactive_no_directory = -1;   /* no dialog directory for the file box */
constexpr int interactive_no_file_box = -2;    /* the file box could not be shown */
constexpr int interactive_menu_cancelled = -3; /* the parameter menu was not accepted */
constexpr int interactive_not_listed = -4;     /* the converted file could not be listed */
/* The conversion started outside the machining application: the file box
 * for the source, the parameter menu for the settings, then the source
 * converted into SOURCE_n33.up, timed and listed whole.  One of the
 * results above. */
int run_interactive(void);

/* ---- run_report.cpp ------------------------------------------------------- */
/* The six listing lines of valtor.settings, each passed to write_line. */
void write_settings_lines(void (*write_line)(const char *text));
/* The listing's check-sum text of the sums in the state. */
void compose_check_sums(char text[message_size]);
/* The listing's time line of a time and its figures. */
void compose_time_line(char text[message_size], float seconds, float minutes, int32_t hours,
                       float rest);
/* Minutes, whole hours and remaining minutes of a time in seconds, as the
 * post run shows them (minutes and remainder formed in double precision). */
void post_time_figures(float seconds, float *minutes, int32_t *hours, float *rest);
/* The same figures as the interactive listing shows them (single precision
 * but for the last product). */
void interactive_time_figures(float seconds, float *minutes, int32_t *hours, float *rest);

#endif
