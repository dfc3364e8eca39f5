/* A detailed error place as a record of the page's spool
 * (page_place_spool.h).  A record is its body's size (4 bytes), then the
 * body: the place's numbers, its newest line, its lists (each a count of 4
 * bytes, then its items; a text is its size, then its bytes), and the
 * newest line's two texts. */
#include "page_place_spool.h"

#include <cstring>

namespace {

/* The largest body a record is read with: far more than any place holds
 * (its texts are lines of the program and messages of the listing). */
constexpr uint32_t largest_body = 1u << 26;

/* ---- writing --------------------------------------------------------- */

template <typename T>
void put(std::string *body, T value)
{
    body->append((const char *)&value, sizeof value);
}

void put_text(std::string *body, const std::string &text)
{
    put(body, (uint32_t)text.size());
    body->append(text);
}

/* Field by field, so that no padding byte goes to the file. */
void put_line(std::string *body, const page_line &line)
{
    for (int32_t value : {line.out_line, line.src_line, line.kind, line.programmed_feed, line.feed})
        put(body, value);
    put(body, line.reasons);
    for (float value :
         {line.time_s, line.start_s, line.end_s, line.end[0], line.end[1], line.end[2]})
        put(body, value);
    put(body, line.text_at);
    for (uint8_t value : {line.output_size, line.source_size, line.texts_cut})
        put(body, value);
}

/* A list: its count, then each item as `put_item` puts it. */
template <typename List, typename PutItem>
void put_list(std::string *body, const List &items, PutItem put_item)
{
    put(body, (uint32_t)items.size());
    for (const auto &item : items)
        put_item(item);
}

void put_need(std::string *body, const report_need &need)
{
    for (int32_t value : {need.kind, need.target_feed, need.start_feed})
        put(body, value);
    for (double value : {need.window_mm, need.needed_mm, need.enough_acceleration,
                         need.arc_chord_mm, need.arc_brake_distance_mm})
        put(body, value);
}

/* ---- reading ---------------------------------------------------------- */

/* A body being read: at most `end`; `failed` once a read went past it. */
struct body_reader {
    const char *at, *end;
    bool failed;
};

template <typename T>
T take(body_reader *in)
{
    T value{};
    if (in->failed || (size_t)(in->end - in->at) < sizeof value) {
        in->failed = true;
        return value;
    }
    std::memcpy(&value, in->at, sizeof value);
    in->at += sizeof value;
    return value;
}

/* A count of items of `item_size` bytes each that the body still holds. */
uint32_t take_count(body_reader *in, size_t item_size)
{
    uint32_t count = take<uint32_t>(in);
    if (!in->failed && (size_t)count > (size_t)(in->end - in->at) / item_size)
        in->failed = true;
    return in->failed ? 0 : count;
}

/* A list put by put_list, each item at least `least_size` bytes, each as
 * `take_item` takes it. */
template <typename List, typename TakeItem>
void take_list(body_reader *in, List *items, size_t least_size, TakeItem take_item)
{
    items->resize(take_count(in, least_size));
    for (auto &item : *items)
        take_item(&item);
}

void take_text(body_reader *in, std::string *text)
{
    uint32_t size = take_count(in, 1);
    text->assign(in->at, size);
    in->at += size;
}

void take_line(body_reader *in, page_line *line)
{
    for (int32_t *value :
         {&line->out_line, &line->src_line, &line->kind, &line->programmed_feed, &line->feed})
        *value = take<int32_t>(in);
    line->reasons = take<uint32_t>(in);
    for (float *value :
         {&line->time_s, &line->start_s, &line->end_s, &line->end[0], &line->end[1], &line->end[2]})
        *value = take<float>(in);
    line->text_at = take<uint32_t>(in);
    for (uint8_t *value : {&line->output_size, &line->source_size, &line->texts_cut})
        *value = take<uint8_t>(in);
}

void take_need(body_reader *in, report_need *need)
{
    for (int32_t *value : {&need->kind, &need->target_feed, &need->start_feed})
        *value = take<int32_t>(in);
    for (double *value : {&need->window_mm, &need->needed_mm, &need->enough_acceleration,
                          &need->arc_chord_mm, &need->arc_brake_distance_mm})
        *value = take<double>(in);
}

} // namespace

int write_place_record(FILE *spool, const page_place &place, const std::string &at_output,
                       const std::string &at_source, int64_t *size)
{
    std::string body;
    put(&body, place.number);
    put(&body, place.needs);
    put(&body, place.oldest_line);
    put(&body, place.newest_line);
    put(&body, place.window_mm);
    put(&body, (int32_t)place.state);
    put_line(&body, place.at);
    put(&body, place.from_s);
    put(&body, place.to_s);
    put(&body, place.reasons);
    auto put_number = [&](int32_t line) { put(&body, line); };
    put_list(&body, place.out_lines, put_number);
    put_list(&body, place.src_lines, put_number);
    put_list(&body, place.src_texts, [&](const std::string &text) { put_text(&body, text); });
    put_list(&body, place.errors, [&](const page_error &error) {
        put(&body, error.number);
        put(&body, error.code);
        put_need(&body, error.need);
        put_text(&body, error.message);
    });
    put_list(&body, place.detail, [&](const page_feed_step &step) {
        put(&body, step.start_s);
        put(&body, step.end_s);
        put(&body, step.feed);
        put(&body, step.programmed_feed);
    });
    put_text(&body, at_output);
    put_text(&body, at_source);
    uint32_t body_size = (uint32_t)body.size();
    *size = (int64_t)sizeof body_size + (int64_t)body.size();
    if (body.size() > largest_body || std::fwrite(&body_size, sizeof body_size, 1, spool) != 1 ||
        std::fwrite(body.data(), 1, body.size(), spool) != body.size())
        return -1;
    return 0;
}

int read_place_record(FILE *spool, page_place *place, std::string *at_output,
                      std::string *at_source, int64_t *size)
{
    uint32_t body_size = 0;
    if (std::fread(&body_size, sizeof body_size, 1, spool) != 1 || body_size > largest_body)
        return -1;
    std::string body(body_size, '\0');
    if (std::fread(&body[0], 1, body_size, spool) != body_size)
        return -1;
    *size = (int64_t)sizeof body_size + (int64_t)body_size;
    body_reader in{body.data(), body.data() + body.size(), false};
    place->number = take<int32_t>(&in);
    place->needs = take<uint32_t>(&in);
    place->oldest_line = take<int32_t>(&in);
    place->newest_line = take<int32_t>(&in);
    place->window_mm = take<double>(&in);
    place->state = take<int32_t>(&in);
    take_line(&in, &place->at);
    place->from_s = take<double>(&in);
    place->to_s = take<double>(&in);
    place->reasons = take<uint32_t>(&in);
    auto take_number = [&](int32_t *line) { *line = take<int32_t>(&in); };
    take_list(&in, &place->out_lines, sizeof(int32_t), take_number);
    take_list(&in, &place->src_lines, sizeof(int32_t), take_number);
    take_list(&in, &place->src_texts, sizeof(uint32_t),
              [&](std::string *text) { take_text(&in, text); });
    take_list(&in, &place->errors, 2 * sizeof(int32_t), [&](page_error *error) {
        error->number = take<int32_t>(&in);
        error->code = take<int32_t>(&in);
        take_need(&in, &error->need);
        take_text(&in, &error->message);
    });
    take_list(&in, &place->detail, sizeof(page_feed_step), [&](page_feed_step *step) {
        step->start_s = take<float>(&in);
        step->end_s = take<float>(&in);
        step->feed = take<int32_t>(&in);
        step->programmed_feed = take<int32_t>(&in);
    });
    take_text(&in, at_output);
    take_text(&in, at_source);
    return in.failed || in.at != in.end ? -1 : 0;
}
