/* The events of a conversion as the observer's thread takes them: what
 * the conversion thread (conversion_observer.cpp) copies of each event
 * into the observer's queue (chunk_queue.h), and the record builder
 * (record_builder.cpp) that builds the conversion record from them on a
 * thread of its own.
 *
 * Each item is one event: its fixed part below, then for some the bytes
 * of a text (a piece, a written line, a quote, a message), without a
 * terminator.  Each event carries what the builder needs of the
 * converter's state at that moment, so that the builder reads nothing of
 * the converter: the conversion thread goes on while the builder works.
 * The block ids (`origin`) are given on the conversion thread, which
 * writes them into its line buffers and window records. */
#ifndef H33_OBSERVED_EVENTS_H
#define H33_OBSERVED_EVENTS_H

#include <cstddef>
#include <cstdint>

#include "conversion_record.h"
#include "report_pipeline.h"
#include "valtor.h"

enum observed_event_kind : uint32_t {
    event_source_read = 0,     /* source_read_event, then the piece */
    event_next_folded = 1,     /* block_event: the next line, folded */
    event_program_end = 2,     /* block_event: the next line, the program's end */
    event_header_written = 3,  /* block_event: the current line; then the text written */
    event_block_written = 4,   /* block_written_event, then the text written */
    event_block_stored = 5,    /* block_stored_event */
    event_block_inserted = 6,  /* block_inserted_event */
    event_braking_failure = 7, /* braking_failure_event, then `records` window_piece */
    event_quoted_block = 8,    /* block_event: the quoted block (0: none); then its text */
    event_error = 9,           /* error_event, then the message */
    event_output_end = 10,     /* nothing: the conversion has ended */
};

struct source_read_event {
    report_block_id id; /* the block the piece begins, 0: no piece was read */
    int32_t is_next;    /* 1: read into the next line, 0: into the current one */
    int32_t unused;
};
struct block_event {
    report_block_id id;
};
struct block_written_event {
    report_block_id origin, braked_for; /* as the window record holds them */
    int32_t feed;                       /* mm/min */
    uint32_t reasons;                   /* feed_reason bits */
};
struct block_stored_event {
    report_block_id origin;
    uint32_t reasons; /* the record's when stored */
    int32_t motion, plane, has_move, is_arc;
    float move[3], offsets[3]; /* mm */
    float length;              /* mm */
};
struct block_inserted_event {
    report_block_id id, before; /* the inserted block's and the record's before it */
    int32_t kind;               /* output_line_kind */
    int32_t unused;
};
/* What a failed backward pass needs (its kind, feeds, the arc's chord, the
 * acceleration that would have been enough); the braking window's length
 * is summed by the builder from the window's pieces, leaving out the short
 * arcs (shorter than arc_brake_distance). */
struct braking_failure_event {
    report_need need;
    float arc_brake_distance; /* mm */
    int32_t records;          /* window pieces after the event */
};
struct window_piece {
    report_block_id origin;
    float length; /* mm */
    int32_t unused;
};
struct error_event {
    int32_t code, number;
};

struct record_builder;

/* A builder filling `record` (set up by start_observing) that hands the
 * lines and places to a report pipeline taken by `taker`; NULL when no
 * memory was left. */
record_builder *start_record_builder(conversion_record *record, report_pipeline_taker taker);
/* Takes one event (a chunk_item_taker; context: the builder). */
void take_observed_event(void *builder, uint32_t kind, const unsigned char *payload,
                         uint32_t length);
/* The builder's report pipeline. */
report_pipeline *record_builder_pipeline(const record_builder *builder);
/* Frees a builder that has taken event_output_end, and returns its
 * pipeline (NULL builder: NULL). */
report_pipeline *end_record_builder(record_builder *builder);

#endif
