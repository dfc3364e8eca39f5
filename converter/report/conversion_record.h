/* The conversion record: what the converter did to every line of the
 * program, made while it runs when a report is asked for, and the report
 * files written from it.
 *
 * The record is filled by the converter's observer (conversion_observer.cpp)
 * during one post run.  Each output line, once complete, goes to the
 * report files as it comes (report_files.cpp): the JSON and the CSV
 * (report_json.cpp, report_csv.cpp) write it at once, the HTML page's
 * summary (page_summary.h) takes it in; so does each error place once
 * the lines it quotes are known.  The record keeps the lines, errors and
 * places only when asked to (keep_lines).  docs/report.md describes the
 * formats.
 *
 * Units: lengths in mm, feeds in mm/min, times in s, accelerations in
 * mm/s^2.  Line numbers are 1-based; 0 stands for "none".  Texts are
 * UTF-8. */
#ifndef H33_CONVERSION_RECORD_H
#define H33_CONVERSION_RECORD_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "conversion_events.h"

/* The version of the record's layout that the report files carry. */
constexpr int report_version = 1;

/* One line of the output program. */
struct report_line {
    int32_t out_line;        /* its number in the output */
    int32_t src_line;        /* the source line it came from, 0: inserted */
    int32_t kind;            /* output_line_kind */
    int32_t motion;          /* 1, 2, 3: G01, G02, G03 in force on the line */
    int32_t plane;           /* 17, 18, 19: G17, G18, G19 in force on the line */
    int32_t has_move;        /* 1: the line moves (an X, Y or Z word) */
    int32_t is_arc;          /* 1: the move is an arc (an I, J or K word) */
    float move_mm[3];        /* the move in X, Y, Z (the words are increments) */
    float offsets_mm[3];     /* the centre offsets I, J, K of an arc */
    float length_mm;         /* the straight length of the move, 0 without a move */
    int32_t programmed_feed; /* the source's modal feed on this line */
    int32_t feed;            /* the feed the output's F words put in force here */
    int32_t has_feed_word;   /* 1: the output line has its own F word */
    int32_t feed_set_at;     /* the output line whose F word put `feed` in force, 0: none */
    int32_t block_feed;      /* the feed the converter's braking model gave the block */
    uint32_t reasons;        /* feed_reason bits of the line that set the feed */
    int32_t braked_for_line; /* reason_backward_braking: the output line whose feed
                                * the last pass that lowered this line braked for */
    double time_s;           /* the line's time in the machining-time estimate */
};

/* The texts of one output line that the HTML page shows: the line as
 * written and its source line as read (from the line's start), each
 * Windows-1251, without the line end, cut after line_text_kept characters
 * (one byte each). */
constexpr size_t line_text_kept = 80;
struct kept_text {
    char text[line_text_kept + 1]; /* NUL-terminated */
    uint8_t size;                  /* bytes in text */
    uint8_t cut;                   /* 1: the text goes on past what is kept */
};
struct report_line_texts {
    kept_text output;
    kept_text source; /* empty for an inserted block */
};

/* A source line that is not a line of the output by itself. */
enum report_folded_kind : int32_t {
    folded_feed_line = 0, /* a line with only a feed between two moves: stepped over,
                            * its feed not taken */
    folded_end_line = 1,  /* the closing "END" without a line end */
};
struct report_folded_line {
    int32_t src_line;
    int32_t kind;          /* report_folded_kind */
    int32_t feed;          /* the F value the line held, 0: none */
    int32_t next_out_line; /* the output line written after it, 0: none */
};

/* What would have been needed where a counted error stopped the braking. */
enum report_need_kind : int32_t {
    need_none = 0,
    need_window_braking = 1, /* the window's blocks were too short to brake in */
    need_arc_braking = 2,    /* a short arc would have had to brake to 0 */
};
struct report_need {
    int32_t kind;                 /* report_need_kind */
    int32_t target_feed;          /* the feed that had to be reached */
    int32_t start_feed;           /* the feed braked from (window: the oldest block's feed
                                 * before the pass lowered it) */
    double window_mm;             /* the distance the window's blocks gave */
    double needed_mm;             /* the distance braking at the set acceleration needs */
    double enough_acceleration;   /* the acceleration that would have sufficed over window_mm */
    double arc_chord_mm;          /* need_arc_braking: the arc's chord */
    double arc_brake_distance_mm; /* need_arc_braking: the setting it fell below */
};

/* One counted error, in listing order. */
struct report_error {
    int32_t number;                        /* as the listing's "Error N" */
    int32_t code;                          /* the log code, e.g. -11 */
    std::string message;                   /* as the listing shows it after " Error N : " */
    int32_t place;                         /* the report_place it belongs to, 1-based */
    std::vector<int32_t> out_lines;        /* output lines of the blocks the message quotes */
    std::vector<int32_t> src_lines;        /* their source lines (0: an inserted block) */
    std::vector<std::string> quoted_texts; /* those blocks' texts as the message quotes them */
    report_need need;
};

/* The errors of one failure: a braking error and the summary after it, or
 * one error by itself. */
struct report_place {
    int32_t number;                     /* 1-based */
    std::vector<int32_t> errors;        /* indices into conversion_record::errors */
    std::vector<int32_t> out_lines;     /* the lines its errors quote, in order, no repeats */
    std::vector<int32_t> src_lines;     /* their source lines, in order, no repeats, no 0 */
    std::vector<std::string> src_texts; /* the source texts of src_lines, as read */
};

/* The settings the run converted with, as the listing shows them. */
struct report_settings {
    double reverse_feed_limit;       /* mm/min */
    double max_feed;                 /* mm/min */
    double acceleration;             /* mm/s^2 */
    double centripetal_acceleration; /* mm/s^2 */
    double arc_brake_distance;       /* mm */
    int32_t five_digit_numbering;    /* 0: three-digit block numbers */
    int32_t feed_coding;             /* 1: feeds written as H33 feed codes */
};

/* The run's results, as the MOM result variables carry them. */
struct report_result {
    int32_t valtor_error;       /* "valtor_error" */
    int32_t error_count;        /* "valtor_error_count", the listing's total */
    double sum_x, sum_y, sum_z; /* check sums, mm */
    double time_s;              /* program_time */
    double time2_s;             /* program_time2 */
};

/* The advice on one setting (settings_advice.cpp): the value on the
 * setting's grid at which the conversion counts no error, the other
 * settings unchanged, and the errors one grid step short of it. */
struct report_advice_value {
    int32_t found = 0;                 /* 1: value holds the advice; 0: why_none says why */
    double value = 0;                  /* in the setting's unit */
    int32_t errors_one_step_short = 0; /* found: the count one step short of value */
    int32_t at_least = 0;              /* found: 1 the value or more, 0 the value or less */
    const char *why_none = nullptr;    /* not found: "no_value_in_range", "not_monotone" or
                                        * "source_unread" */
};

/* The advice of a report whose conversion counted errors. */
struct report_advice {
    int32_t worked_out = 0;                 /* 1: errors were counted and the advice searched */
    report_advice_value acceleration;       /* mm/s^2, at least, on the 0.01 grid */
    report_advice_value arc_brake_distance; /* mm, at most, on the 0.001 grid */
    report_advice_value reverse_feed;       /* mm/min, whole, at least or at most */
    int32_t conversions = 0;                /* the trial conversions the search made */
};

struct report_file_set; /* report_files.cpp: the report files being written */

struct conversion_record {
    std::string source_path; /* the program converted (the post's copy) */
    std::string output_path; /* the program written */
    report_settings settings;
    report_result result;
    report_advice advice;                   /* worked out once the result is known */
    report_file_set *files;                 /* where complete lines go, NULL: nowhere */
    int32_t keep_texts;                     /* 1: each line's texts are kept (for the page) */
    int32_t keep_lines;                     /* 1: lines[], errors[] and places[] keep
                                             * everything (write_*_report) */
    int32_t line_count;                     /* output lines complete so far */
    std::vector<report_line> lines;         /* with keep_lines: one per output line, in order */
    std::vector<report_line_texts> line_texts; /* with keep_lines: the texts of lines[k], when
                                                * the run gave them */
    std::vector<report_folded_line> folded; /* in source order */
    /* The errors in listing order and their places in order, each place
     * (and its errors) once handed on (take_report_place), kept only where
     * a writer still needs it at the end: with keep_lines, or when a JSON
     * report has no spools; otherwise nothing of an error or a place stays
     * once every report has it. */
    std::deque<report_error> errors;
    std::deque<report_place> places;
    int32_t source_lines;                   /* lines the source had */
    int32_t no_nc_block = 0;                /* 1: no source line is an NC block (nc_block.h) */
    int32_t incomplete;                     /* 1: memory ran out while recording */
};

/* The names the report files use for kinds and reasons ("source",
 * "backward_braking", ...); NULL for a value out of range. */
const char *report_line_kind_name(int32_t kind);
const char *report_reason_name(uint32_t reason_bit);
const char *report_folded_kind_name(int32_t kind);
const char *report_need_kind_name(int32_t kind);

/* The whole-record writers of the three formats (the report files stream
 * the same texts as the run goes, report_files.h).  Each writes the whole
 * record to an open stream and returns 0, -1 when a write failed, or (the
 * page) report_out_of_memory when memory ran out composing it. */
constexpr int report_out_of_memory = -3;
int write_json_report(FILE *file, const conversion_record &record);
int write_csv_report(FILE *file, const conversion_record &record);
int write_html_report(FILE *file, const conversion_record &record);

/* One complete output line of the run being recorded, with its texts
 * (NULL: none known): to the report files (record->files,
 * report_files.cpp) at once, and kept in record->lines (and line_texts)
 * with keep_lines. */
void take_report_line(conversion_record *record, const report_line &line,
                      const report_line_texts *texts = nullptr);
/* An error place whose errors and quoted lines are all known, handed on
 * in order with its errors (errors[k] is the error of place->errors[k],
 * an index in listing order): the page's summary takes it in, the JSON
 * writes it to its spools, and the record keeps both (moved into errors
 * and places) only where a writer needs them at the end. */
void take_report_place(conversion_record *record, report_place *place,
                       std::deque<report_error> *errors);

#endif
