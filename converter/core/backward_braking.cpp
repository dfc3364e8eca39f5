/* Backward braking pass over block_window.
 *
 * A feed can only be lowered over a distance: when a record runs slower than
 * the one before it, the earlier records must already decelerate.  The pass
 * walks back from a record and lowers each earlier feed to the highest one
 * from which the machine can still brake, over that record's length, to the
 * feed after it. */
#include <cmath>
#include <cstdio>

#include "backward_braking.h"
#include "block_edit.h"
#include "block_words.h"
#include "conversion_events.h"
#include "feed_arithmetic.h"
#include "number_reader.h"
#include "run_log.h"
#include "valtor.h"

/* A record's text names an arc when it holds any centre offset word. */
static int record_is_arc(const char *text)
{
    char value[word_value_size];
    return get_word(text, 'I', value) > 0 || get_word(text, 'J', value) > 0 ||
           get_word(text, 'K', value) > 0;
}

/* The move component of one word in mm, 0 when the word is absent. */
static float move_component(const char *text, char letter)
{
    char value[word_value_size];
    if (get_word(text, letter, value) == 0)
        return 0.0f;
    return value_to_float(value) / 100.0f;
}

/* An arc too short to brake on: its chord is below arc_brake_distance.  The
 * chord stays in double precision; rounding it could move an arc across the
 * limit. */
static int record_is_short_arc(const char *text)
{
    if (!record_is_arc(text))
        return 0;
    const float move[3] = {move_component(text, 'X'), move_component(text, 'Y'),
                           move_component(text, 'Z')};
    double chord = std::sqrt((double)squared_length(move));
    return chord < (double)valtor.settings.arc_brake_distance;
}

/* Records with a spindle or auxiliary function are fixed points: the pass
 * does not brake across them. */
static int record_holds_m_or_s(const char *text)
{
    char value[word_value_size];
    return get_word(text, 'M', value) > 0 || get_word(text, 'S', value) > 0;
}

/* The highest feed, mm/min, from which the machine brakes over `length` mm
 * down to `feed` at `acceleration` mm/s^2: 60 * sqrt((F/60)^2 + 2*a*L),
 * with every step rounded to single precision as the control computes it.
 * The square is formed in 64 bits, so feeds above 46340 do not overflow. */
static int32_t braking_feed(int32_t feed, float length, float acceleration)
{
    float square = (float)((int64_t)feed * (int64_t)feed);
    float speed_squared = (float)((double)square / 3600.0);
    float reach =
        (float)(((double)speed_squared + (double)acceleration * 2.0 * (double)length) * 3600.0);
    float root = (float)std::sqrt((double)reach);
    int32_t braking = truncate_feed(root);
    return braking == 0 ? 30 : braking;
}

static void log_arc_error(const block_record *arc)
{
    const char *arc_text = arc->text;
    observe_quoted_block(arc_text, arc->origin);
    char text[message_size];
    snprintf(text, sizeof text,
             "\n В кадре c круговой интерполяцией %s недопустимое торможение до 0."
             " Скорректируйте исходную программу.\n",
             arc_text);
    log_message(log_error_braking, "%s", text);
}

/* The window error quotes two whole blocks besides its own text, so its
 * buffer has room for both. */
static void log_window_error(const block_record *older, const block_record *newer)
{
    const char *older_text = older->text, *newer_text = newer->text;
    observe_quoted_block(older_text, older->origin);
    observe_quoted_block(newer_text, newer->origin);
    char text[message_size + 2 * block_text_size];
    snprintf(text, sizeof text,
             "\n Cлишком маленькая подача в кадре:\n %s %s . Станок не успевает"
             " затормозиться в предыдущих %d -и кадрах. Скорректируйте исходную программу.\n",
             older_text, newer_text, window_size);
    log_message(log_error_braking, "%s", text);
}

int32_t brake_back(int32_t n)
{
    block_record *window = block_window(0);
    if (n <= 0 || n >= window_size)
        return 0;

    /* A short arc cannot end in a standstill that is followed by another. */
    if (window[n].feed == 0 && window[n - 1].feed == 0 && record_is_short_arc(window[n - 1].text)) {
        observe_braking_failure(n, n - 1);
        log_arc_error(&window[n - 1]);
        return 1;
    }

    int32_t i;
    for (i = n; i > 0; i--) {
        int32_t feed = window[i].feed;
        block_record *before = &window[i - 1];
        if (feed >= before->feed)
            return 0;
        if (record_is_short_arc(before->text)) {
            /* A short arc is not braked inside: it takes the next feed whole. */
            if (is_zero((float)feed)) {
                observe_braking_failure(n, i - 1);
                log_arc_error(before);
                return 1;
            }
            set_block_feed_for(i - 1, feed, reason_arc_braking, n);
            continue;
        }
        int32_t braking = braking_feed(feed, before->length, valtor.settings.acceleration);
        if (braking >= before->feed)
            return 0;
        if (record_holds_m_or_s(before->text))
            return 0;
        set_block_feed_for(i - 1, braking, reason_backward_braking, n);
    }

    /* Record 0 had to be lowered: the blocks still in the window are too few
     * to brake in, whatever it was lowered to. */
    observe_braking_failure(n, -1);
    log_window_error(&window[n - 1], &window[n]);
    return 1;
}

/* Whether the pass from record n, run on `feeds` (records 0 to n as they
 * were before a pass lowered them) at `acceleration`, ends without lowering
 * record 0.  The pass's own steps on a copy of the feeds: the window itself
 * is only read. */
static int pass_ends_within_window(int32_t n, const int32_t feeds[], float acceleration)
{
    const block_record *window = block_window(0);
    int32_t feed = feeds[n];
    for (int32_t i = n; i > 0; i--) {
        const block_record *before = &window[i - 1];
        if (feed >= feeds[i - 1])
            return 1;
        if (record_is_short_arc(before->text)) {
            if (is_zero((float)feed))
                return 0;
            continue; /* the arc takes `feed` whole */
        }
        int32_t braking = braking_feed(feed, before->length, acceleration);
        if (braking >= feeds[i - 1] || record_holds_m_or_s(before->text))
            return 1;
        feed = braking;
    }
    return 0;
}

double acceleration_to_brake_within(int32_t n, const int32_t feeds_before[])
{
    /* Hundredths of mm/s^2; the pass ends sooner the higher the
     * acceleration, so the lowest one that does is found by halving. */
    constexpr int64_t highest = 1000000000; /* 10^7 mm/s^2 */
    auto ends = [&](int64_t hundredths) {
        return pass_ends_within_window(n, feeds_before, (float)((double)hundredths / 100.0));
    };
    if (n <= 0 || n >= window_size || !ends(highest))
        return INFINITY;
    int64_t fails = 0, succeeds = highest; /* ends(fails) is taken as false */
    while (succeeds - fails > 1) {
        int64_t middle = fails + (succeeds - fails) / 2;
        if (ends(middle))
            succeeds = middle;
        else
            fails = middle;
    }
    return (double)succeeds / 100.0;
}
