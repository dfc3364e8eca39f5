/* The HTML report: one self-contained UTF-8 page of a conversion, made from
 * its bounded summaries (page_summary.h), so that the page is at most a few
 * megabytes whatever the program's length.
 *
 * The page holds a summary (settings, check sums, times, errors, the lines
 * each reason changed), the tool path seen from above (and from the side
 * for a program that moves in space) coloured by the written feed, the
 * programmed and written feed along the path, and the list of error places,
 * which the page's script renders from the data the page carries (filtered
 * and a page at a time).  The lines the plots draw are in the data too,
 * with their output and source texts, so that pointing at the path or the
 * feed line tells which line it is and what it says.  Style
 * and script are inline; the page forbids itself every request and admits
 * only its own script, by its hash (Content-Security-Policy).
 *
 * Every text from the conversion (paths, messages, block texts) is escaped,
 * in the markup as HTML text and in the data as JSON strings with < > &
 * escaped, and bytes that are not UTF-8 are replaced, so that no input can
 * change the page's markup.  The page's own labels are UTF-8 literals
 * (u8"..."): the page is UTF-8, whatever charset the plug-in's listing
 * texts use. */
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "conversion_driver.h"
#include "conversion_record.h"
#include "page_summary.h"
#include "printf_format.h"
#include "report_html.h"
#include "report_html_advice.h"
#include "report_html_assets.h"
#include "report_output.h"
#include "report_plot.h"
#include "report_text.h"

namespace {

/* Plot sizes in viewBox units (pixels at 100 %): the whole picture and the
 * margins that hold the axes. */
constexpr double margin_left = 72, margin_right = 14, margin_top = 12, margin_bottom = 52;
constexpr double plan_width = 900, flat_plan_width = 1400, side_width = 600, feed_width = 1400,
                 feed_height = 360;
/* The strip of place marks under the feed line, in shares of the feed
 * axis: from strip_low to strip_high below 0. */
constexpr double strip_low = 0.075, strip_high = 0.02;

/* The page grows by appending; the writes happen once, at the end. */
void append(std::string *page, const char *text)
{
    page->append(text);
}

/* A number in the shortest of "%.*f" with at most `decimals` decimals,
 * never "-0".  Numbers are kept within +-1e30 and a NaN is 0: a word value
 * beyond a float's range makes an infinite length, and SVG (which reads its
 * numbers as floats) and the page's script take only finite ones. */
void append_number(std::string *page, double value, int decimals)
{
    constexpr double largest = 1e30;
    if (std::isnan(value))
        value = 0.0;
    value = std::min(std::max(value, -largest), largest);
    char text[report_number_max];
    *append_fixed(text, value, decimals, false) = '\0'; /* "%.*f" */
    char *point = std::strchr(text, '.');
    if (point != nullptr) {
        char *end = text + std::strlen(text);
        while (end > point + 1 && end[-1] == '0')
            *--end = '\0';
        if (end == point + 1)
            *point = '\0';
    }
    page->append(std::strcmp(text, "-0") == 0 ? "0" : text);
}

/* Where the page goes as it is composed: with a file, what is composed is
 * written out, and the text emptied, at each section and every few hundred
 * kilobytes within the long ones, so that the page is never held whole.
 * Without one (file NULL) the page stays in the text. */
struct page_sink {
    FILE *file;
    int failed; /* 1: a write failed, or the places could not be read back */
};
constexpr size_t spill_size = 256 * 1024;
void spill(std::string *page, page_sink *sink, size_t at_least)
{
    if (sink == nullptr || sink->file == nullptr || page->size() < at_least)
        return;
    if (!sink->failed && std::fwrite(page->data(), 1, page->size(), sink->file) != page->size())
        sink->failed = 1;
    page->clear();
}

/* Whole numbers as "%d" and "%u" write them, `separator` before each but
 * the first when `separator` is not NUL: the page's data holds tens of
 * thousands of them. */
void append_integers(std::string *page, std::initializer_list<int64_t> values, char separator)
{
    bool first = true;
    for (int64_t value : values) {
        char text[24]; /* a separator and "%lld" of any value */
        char *p = text;
        if (separator != '\0' && !first)
            *p++ = separator;
        p = append_integer(p, value);
        page->append(text, (size_t)(p - text));
        first = false;
    }
}

/* A printf-formatted text of the page's own, whole whatever its length. */
void append_format(std::string *page, const char *format, ...) H33_PRINTF_FORMAT(2, 3);
void append_format(std::string *page, const char *format, ...)
{
    char text[512];
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length >= (int)sizeof text) {
        size_t at = page->size();
        page->resize(at + (size_t)length + 1);
        std::vsnprintf(&(*page)[at], (size_t)length + 1, format, again);
        page->resize(at + (size_t)length);
    } else if (length > 0) {
        page->append(text, (size_t)length);
    }
    va_end(again);
}

} // namespace

void append_html_text(std::string *page, const char *text, size_t size)
{
    const unsigned char *p = (const unsigned char *)text;
    size_t i = 0;
    while (i < size) {
        unsigned char c = p[i];
        switch (c) {
        case '&':
            page->append("&amp;");
            i++;
            continue;
        case '<':
            page->append("&lt;");
            i++;
            continue;
        case '>':
            page->append("&gt;");
            i++;
            continue;
        case '"':
            page->append("&quot;");
            i++;
            continue;
        case '\'':
            page->append("&#39;");
            i++;
            continue;
        default: break;
        }
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
            page->append(u8"\uFFFD"); /* a control character is not text */
            i++;
            continue;
        }
        size_t length = utf8_sequence_length(p + i, size - i);
        if (length == 0) {
            page->append(u8"\uFFFD");
            i++;
            continue;
        }
        page->append(text + i, length);
        i += length;
    }
}

namespace {

/* A text of the conversion, escaped (see append_html_text). */
void append_text(std::string *page, const std::string &text)
{
    append_html_text(page, text.data(), text.size());
}

/* A text of the conversion as a JSON string with its quotes, for the data
 * the page carries in a <script type="application/json">: '"', '\\' and
 * control characters escaped, and < > & as \u escapes so that no text can
 * end the element; bytes that are not UTF-8 as U+FFFD. */
void append_json_text(std::string *page, const char *text, size_t size)
{
    static const char hex[] = "0123456789abcdef";
    const unsigned char *p = (const unsigned char *)text;
    page->push_back('"');
    for (size_t i = 0; i < size;) {
        /* A run of printable ASCII that needs no escape, in one piece. */
        size_t run = i;
        while (run < size && p[run] >= 0x20 && p[run] < 0x7F && p[run] != '"' && p[run] != '\\' &&
               p[run] != '<' && p[run] != '>' && p[run] != '&')
            run++;
        if (run > i) {
            page->append(text + i, run - i);
            i = run;
            continue;
        }
        unsigned char c = p[i];
        if (c == '"' || c == '\\') {
            page->push_back('\\');
            page->push_back((char)c);
            i++;
            continue;
        }
        if (c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '&') {
            const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            page->append(escape, sizeof escape);
            i++;
            continue;
        }
        size_t length = utf8_sequence_length(p + i, size - i);
        if (length == 0) {
            page->append("\\ufffd");
            i++;
            continue;
        }
        page->append(text + i, length);
        i += length;
    }
    page->push_back('"');
}
void append_json_text(std::string *page, const std::string &text)
{
    append_json_text(page, text.data(), text.size());
}

/* The file name part of a path (after the last '/' or '\'). */
std::string file_name_of(const std::string &path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/* ---- readable numbers ------------------------------------------------- */

/* A count with its digits in groups of three ("1 037 522", no-break
 * spaces). */
std::string grouped(long long count)
{
    std::string digits = std::to_string(count < 0 ? -count : count), text;
    for (size_t k = 0; k < digits.size(); k++) {
        if (k > 0 && (digits.size() - k) % 3 == 0)
            text += u8"\u00A0";
        text += digits[k];
    }
    return count < 0 ? "-" + text : text;
}

/* A number as "%.*f" writes it, without the sign of a zero ("-0.00" is
 * "0.00"); an infinite or NaN number (a word beyond a float's range) as a
 * dash, as the JSON has null. */
std::string decimal(double value, int decimals)
{
    if (!std::isfinite(value))
        return u8"—";
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    if (text[0] == '-' && std::strspn(text + 1, "0.") == std::strlen(text + 1))
        return text + 1;
    return text;
}

/* A time in seconds, and from a minute on also as h:mm:ss. */
std::string time_text(double seconds)
{
    std::string text = decimal(seconds, seconds < 10.0 ? 1 : 0) + u8"\u00A0с";
    if (!(seconds >= 60.0) || !std::isfinite(seconds))
        return text;
    long long whole = (long long)std::llround(std::min(seconds, 3.6e15));
    char clock[64];
    std::snprintf(clock, sizeof clock, " (%lld:%02lld:%02lld)", whole / 3600, whole / 60 % 60,
                  whole % 60);
    return text + clock;
}

/* ---- head and summary -------------------------------------------------- */

/* The head: charset, the policy that forbids every request and admits
 * only the page's own style sheet and script, by their hashes (no style
 * attribute, no other script), the title (the source file's name) and the
 * style sheet. */
void write_head(std::string *page, const page_summary &summary)
{
    append(page, "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
                 "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                 "style-src '");
    append(page, report_page_style_hash);
    append(page, "'; script-src '");
    append(page, report_page_script_hash);
    append(page, "'\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                 "<title>");
    append(page, u8"Отчёт о преобразовании: ");
    append_text(page, file_name_of(summary.source_path));
    append(page, "</title>\n<style>");
    append(page, report_page_style);
    append(page, "</style>\n</head>\n");
}

/* One figure of the summary's first row; css_class "bad" or "ok" colours
 * it, "" does not. */
void write_card(std::string *page, const char *css_class, const char *caption,
                const std::string &value)
{
    append_format(page, "<div class=\"card%s%s\"><span>", *css_class ? " " : "", css_class);
    append(page, caption);
    append(page, "</span><b>");
    append(page, value.c_str());
    append(page, "</b></div>\n");
}

/* A row of name and value (already markup-safe) of a summary table. */
void write_row(std::string *page, const char *name, const std::string &value)
{
    append(page, "<tr><th>");
    append(page, name);
    append(page, "</th><td class=\"n\">");
    append(page, value.c_str());
    append(page, "</td></tr>\n");
}

/* Russian names of the line kinds and reasons, in the order of their
 * values and bits. */
const char *const kind_titles[output_line_kind_count] = {
    u8"строки заголовка", u8"кадры исходной программы", u8"вставленные кадры торможения в углу",
    u8"вставленные кадры останова"};
const char *const reason_titles[feed_reason_count] = {
    u8"наибольшая подача (холостого хода)",
    u8"короткое перемещение (до 0,21 мм): двойная подача реверса",
    u8"подача после короткого перемещения восстановлена",
    u8"центростремительный предел дуги",
    u8"подача в углу",
    u8"понижена обратным проходом торможения",
    u8"короткая дуга идёт с подачей следующего кадра",
    u8"код подачи (две значащие цифры)",
    u8"слово F снято у кадра без перемещения",
    u8"строка только с подачей пропущена, её подача не взята",
    u8"останов перед кадром без перемещения",
    u8"слово F с подачей без кодирования (читается как код подачи)"};

/* Why a file could not be opened, in Russian, from errno. */
const char *open_failure_text(int error)
{
    switch (error) {
    case ENOENT: return u8"файла нет";
    case EACCES: return u8"нет доступа";
    case EISDIR: return u8"это папка";
    case ENOTDIR: return u8"часть пути — не папка";
    case ENAMETOOLONG: return u8"имя слишком длинное";
    case EMFILE:
    case ENFILE: return u8"открыто слишком много файлов";
    default: return nullptr;
    }
}

/* What failed in a run that did not convert, with the reason where it can
 * be told. */
void write_failure(std::string *page, const page_summary &summary, page_sink *sink)
{
    const report_result &result = summary.result;
    append(page, "<div class=\"failure\"><p class=\"bad-text\"><b>");
    if (result.valtor_error == convert_source_failed) {
        append(page, u8"Преобразование не выполнено: исходная программа <code>");
        append_text(page, summary.source_path);
        append(page, u8"</code> не прочитана");
        /* The run does not keep errno: the file is asked again. */
        errno = 0;
        FILE *file = std::fopen(summary.source_path.c_str(), "rb");
        const char *why = file == nullptr ? open_failure_text(errno) : nullptr;
        if (file != nullptr) {
            /* A folder opens on some systems and fails at the first read. */
            if (std::fgetc(file) == EOF && std::ferror(file))
                why = open_failure_text(errno);
            std::fclose(file);
        }
        if (why != nullptr) {
            append(page, " (");
            append(page, why);
            append(page, ")");
        }
        append(page, ".");
    } else if (result.valtor_error == convert_output_failed) {
        append(page, u8"Преобразование не выполнено: выходная программа <code>");
        append_text(page, summary.output_path);
        append(page, u8"</code> не создана или не записана.");
    } else {
        append_format(page, u8"Преобразование не выполнено (код %d).", (int)result.valtor_error);
    }
    append(page, "</b></p>\n");
    page_place_reader places;
    start_reading_places(summary, &places);
    while (const page_place *place = read_next_place(summary, &places))
        for (const page_error &error : place->errors) {
            append_format(page, u8"<p>Сообщение протокола (код %d):</p><pre>", (int)error.code);
            append_text(page, error.message);
            append(page, "</pre>\n");
        }
    if (places.failed)
        sink->failed = 1;
    append(page, "</div>\n");
}

/* The page's header and its summary section. */
void write_summary(std::string *page, const page_summary &summary, page_sink *sink)
{
    const report_result &result = summary.result;
    const report_settings &settings = summary.settings;
    bool failed = result.valtor_error != 0;
    append(page, "<header>\n<h1>");
    append(page, u8"Отчёт о преобразовании программы");
    append(page, "</h1>\n<p class=\"files\">");
    append(page, u8"Исходная программа: <code>");
    append_text(page, summary.source_path);
    append(page, u8"</code><br>Выходная программа: <code>");
    append_text(page, summary.output_path);
    append(page, "</code></p>\n</header>\n<section id=\"summary\">\n<h2>");
    append(page, u8"Итог");
    append(page, "</h2>\n");
    if (failed)
        write_failure(page, summary, sink);
    append(page, "<div class=\"cards\">\n");
    if (failed)
        write_card(page, "bad", u8"Преобразование", u8"не выполнено");
    write_card(page, result.error_count > 0 ? "bad" : "ok", u8"Ошибок при преобразовании",
               grouped(result.error_count));
    write_card(page, "", u8"Время выполнения", time_text(result.time_s));
    write_card(page, "", u8"Строк в выходной программе", grouped((long long)summary.line_count));
    write_card(page, "", u8"Вставлено кадров", grouped((long long)summary.inserted));
    write_card(page, "", u8"Длина пути", decimal(summary.path_s, 1) + u8"\u00A0мм");
    append(page, "</div>\n");
    if (result.error_count > 0 && !failed)
        append(page, u8"<p class=\"bad-text\">Программу использовать нельзя: исправьте исходную "
                     u8"программу в местах ошибок (список внизу страницы) или настройки.</p>\n");
    write_advice(page, summary.advice, summary.settings, summary.result);

    append(page, "<div class=\"tables\">\n<table>\n<caption>");
    append(page, u8"Настройки");
    append(page, "</caption>\n");
    write_row(page, u8"Подача при полном реверсе, мм/мин", decimal(settings.reverse_feed_limit, 0));
    write_row(page, u8"Наибольшая подача (холостого хода), мм/мин", decimal(settings.max_feed, 0));
    write_row(page, u8"Ускорение, мм/с²", decimal(settings.acceleration, 0));
    write_row(page, u8"Центростремительное ускорение, мм/с²",
              decimal(settings.centripetal_acceleration, 0));
    write_row(page, u8"Дистанция торможения на окружности, мм",
              decimal(settings.arc_brake_distance, 2));
    write_row(page, u8"Номера кадров",
              settings.five_digit_numbering != 0 ? u8"пятизначные" : u8"трёхзначные");
    write_row(page, u8"Подачи записаны",
              settings.feed_coding == 1 ? u8"кодами H33" : u8"числами, мм/мин");
    append(page, "</table>\n<table>\n<caption>");
    append(page, u8"Результаты");
    append(page, "</caption>\n");
    write_row(page, u8"SUMX, мм", decimal(result.sum_x, 2));
    write_row(page, u8"SUMY, мм", decimal(result.sum_y, 2));
    write_row(page, u8"SUMZ, мм", decimal(result.sum_z, 2));
    write_row(page, u8"Время выполнения", time_text(result.time_s));
    write_row(page, u8"Время с 0,33 с на кадр", time_text(result.time2_s));
    write_row(page, u8"Ошибок", grouped(result.error_count));
    if (!failed)
        write_row(page, u8"Мест ошибок", grouped((long long)summary.place_count));
    append(page, "</table>\n<table>\n<caption>");
    append(page, u8"Строки выходной программы");
    append(page, "</caption>\n");
    for (int kind = 0; kind < output_line_kind_count; kind++)
        write_row(page, kind_titles[kind], grouped((long long)summary.lines_of_kind[kind]));
    write_row(page, u8"исходные строки, вошедшие в другие", grouped(summary.folded_lines));
    append(page, "</table>\n<table>\n<caption>");
    append(page, u8"Подачи, изменённые по причине");
    append(page, "</caption>\n<tr><th>");
    append(page, u8"причина");
    append(page, "</th><th>");
    append(page, u8"строк");
    append(page, "</th></tr>\n");
    for (int bit = 0; bit < feed_reason_count; bit++)
        write_row(page, reason_titles[bit], grouped((long long)summary.lines_with_reason[bit]));
    append(page, "</table>\n</div>\n</section>\n");
}

/* ---- plots --------------------------------------------------------------- */

/* Decimals that show a step of `resolution` (mm or mm/min). */
int decimals_for(double resolution)
{
    if (!(resolution > 0.0) || !std::isfinite(resolution))
        return 3;
    double d = std::ceil(-std::log10(resolution)) + 1.0;
    return (int)std::min(std::max(d, 0.0), 5.0);
}

/* "h v", the two coordinates of an SVG point. */
void append_point(std::string *page, double h, double v, int decimals)
{
    append_number(page, h, decimals);
    append(page, " ");
    append_number(page, v, decimals);
}

/* The lines the plots draw, each once, for the data the script reads when
 * the pointer is on a line: first those of the summary (their texts in the
 * summary's store), then, from `from_places` on, the newest lines of the
 * places as they are read back, whose texts the table holds itself. */
struct line_table {
    std::vector<page_line> lines;
    std::unordered_map<int32_t, uint32_t> index; /* out line: its place in lines */
    size_t from_places = SIZE_MAX; /* the first line from a place; SIZE_MAX: none yet */
    std::vector<char> texts;       /* the places' lines' texts: output, then source */
};
uint32_t line_ref(line_table *table, const page_line &line)
{
    auto found = table->index.find(line.out_line);
    if (found != table->index.end())
        return found->second;
    uint32_t ref = (uint32_t)table->lines.size();
    table->index.emplace(line.out_line, ref);
    table->lines.push_back(line);
    return ref;
}
/* A place's newest line, with its texts as read back with the place. */
uint32_t place_line_ref(line_table *table, const page_line &line, const std::string &output,
                        const std::string &source)
{
    size_t before = table->lines.size();
    uint32_t ref = line_ref(table, line);
    if (table->lines.size() == before)
        return ref;
    if (table->from_places == SIZE_MAX)
        table->from_places = ref;
    page_line &kept = table->lines.back();
    kept.text_at = (uint32_t)table->texts.size();
    kept.output_size = (uint8_t)output.size();
    kept.source_size = (uint8_t)source.size();
    table->texts.insert(table->texts.end(), output.begin(), output.end());
    table->texts.insert(table->texts.end(), source.begin(), source.end());
    return ref;
}
/* The output and source texts of the table's line k. */
void table_line_texts(const page_summary &summary, const line_table &table, size_t k,
                      std::string *output, std::string *source)
{
    const page_line &line = table.lines[k];
    if (k < table.from_places) {
        *output = kept_output_text(summary, line);
        *source = kept_source_text(summary, line);
        return;
    }
    const char *texts = table.texts.data() + line.text_at;
    output->assign(texts, line.output_size);
    source->assign(texts + line.output_size, line.source_size);
}

/* The opening of an svg.plot of `width` by `height` with its data bounds;
 * `view` names it for scripts (data-view). */
void open_plot(std::string *page, const char *id, const char *view, const char *kind, double width,
               double height, const double bounds[4], int decimals, const char *x_label,
               const char *y_label)
{
    append_format(page,
                  "<svg class=\"plot\" id=\"%s\" data-view=\"%s\" data-kind=\"%s\" "
                  "viewBox=\"0 0 %.0f %.0f\" data-area=\"%.0f %.0f %.0f %.0f\" data-bounds=\"",
                  id, view, kind, width, height, margin_left, margin_top,
                  width - margin_left - margin_right, height - margin_top - margin_bottom);
    for (int k = 0; k < 4; k++) {
        if (k > 0)
            append(page, " ");
        append_number(page, bounds[k], decimals);
    }
    append(page, "\" data-x-label=\"");
    append(page, x_label);
    append(page, "\" data-y-label=\"");
    append(page, y_label);
    append_format(page,
                  "\">\n<defs><clipPath id=\"%s-clip\"><rect x=\"%.0f\" y=\"%.0f\" "
                  "width=\"%.0f\" height=\"%.0f\"/></clipPath></defs>\n"
                  "<rect class=\"frame\" x=\"%.0f\" y=\"%.0f\" width=\"%.0f\" height=\"%.0f\"/>\n"
                  "<g class=\"axes\"></g>\n<g clip-path=\"url(#%s-clip)\"><g class=\"content\">\n",
                  id, margin_left, margin_top, width - margin_left - margin_right,
                  height - margin_top - margin_bottom, margin_left, margin_top,
                  width - margin_left - margin_right, height - margin_top - margin_bottom, id);
}

/* Closes what open_plot opened, with the groups the script draws the
 * selected place's and the selected line's marks into. */
void close_plot(std::string *page)
{
    append(page, "<g class=\"chosen\"></g><g class=\"cursor\"></g>\n</g></g>\n</svg>\n");
}

/* After the `*marks`-th mark of a list of marks: a line end after every
 * 16th, and no text between the others, which would each be a node of
 * the page (a page of ten thousand places would hold as many). */
void end_mark(std::string *page, size_t *marks)
{
    if (++*marks % 16 == 0)
        append(page, "\n");
}

/* Where a place's mark stands on a plot: on a path view at its newest
 * line's end (axes h, v), on the feed plot (h < 0) at that line's end and
 * written feed, at most `top`. */
void place_point(const page_place_mark &mark, int h, int v, double top, double *x, double *y)
{
    if (h < 0) {
        *x = mark.end_s;
        *y = std::min((double)mark.feed, top);
    } else {
        *x = mark.end[h];
        *y = mark.end[v];
    }
}

/* The marks of every place on a plot: one element each, a dark dot
 * (data-error-place on the top view, so that the page has one such mark
 * per place; data-place on the other plots), then the coloured centres of
 * all of them in one path; on the feed plot (h < 0) first the strips of
 * their stretches under the feed line, all in one path.  One element a
 * place keeps a page of ten thousand places quick to open.  The page's
 * script reads a mark's point back from its dot. */
void write_place_marks(std::string *page, const page_summary &summary, int h, int v, bool counted,
                       const mark_grid &gathered, double top, int decimals, page_sink *sink)
{
    append(page, "<g class=\"errors\">\n");
    if (h < 0 && !summary.marks.empty()) {
        append(page, "<path class=\"band\" d=\"");
        for (const page_place_mark &place : summary.marks) {
            append(page, "M");
            append_point(page, place.from_s, -strip_low * top, decimals);
            append(page, "H");
            append_number(page, std::max(place.to_s, place.from_s), decimals);
            append(page, "V");
            append_number(page, -strip_high * top, decimals);
            append(page, "H");
            append_number(page, place.from_s, decimals);
            append(page, "Z");
        }
        append(page, "\"/>\n");
    }
    double x, y;
    size_t marks = 0;
    for (const page_place_mark &place : summary.marks) {
        place_point(place, h, v, top, &x, &y);
        append_format(page, "<path %s=\"%d\" d=\"M", counted ? "data-error-place" : "data-place",
                      (int)place.number);
        append_point(page, x, y, decimals);
        append(page, "h0\"/>");
        end_mark(page, &marks);
        spill(page, sink, spill_size);
    }
    if (!summary.marks.empty()) {
        append(page, "<path class=\"centres\" d=\"");
        for (const page_place_mark &place : summary.marks) {
            place_point(place, h, v, top, &x, &y);
            append(page, "M");
            append_point(page, x, y, decimals);
            append(page, "h0");
        }
        append(page, "\"/>\n");
    }
    /* The places past the detailed ones, counted by cell: the first of
     * each cell and how many. */
    for (const counted_mark &mark : gathered.marks) {
        double y = h < 0 ? std::min((double)mark.at[1], top) : mark.at[1];
        append_format(page, "<path data-error-places=\"%d\" data-count=\"%d\" d=\"M",
                      (int)mark.first, (int)mark.count);
        append_point(page, mark.at[0], y, decimals);
        append(page, "h0\"/>");
        end_mark(page, &marks);
    }
    append(page, "\n</g>\n");
}

/* A path view of summary.views[which] (axes h, v). */
void write_path_view(std::string *page, const page_summary &summary, int which, const char *id,
                     const char *view_name, double width, double min_height, double max_height,
                     line_table *table, page_sink *sink)
{
    static const char *const axis_labels[3] = {u8"X, мм", u8"Y, мм", u8"Z, мм"};
    const path_view_summary &view = summary.views[which];
    int h = view.h, v = view.v;
    feed_scale scale = make_feed_scale(summary.highest_written);
    int decimals = decimals_for(view.cell / 2.0);

    double span_h = std::max((double)summary.high[h] - summary.low[h], 1e-3);
    double span_v = std::max((double)summary.high[v] - summary.low[v], 1e-3);
    double area_width = width - margin_left - margin_right;
    double area_height = std::min(std::max(area_width * span_v / span_h, min_height), max_height);
    double bounds[4] = {summary.low[h], summary.low[v], summary.high[h], summary.high[v]};
    open_plot(page, id, view_name, "plan", width, area_height + margin_top + margin_bottom, bounds,
              decimals, axis_labels[h], axis_labels[v]);

    /* Phase 1: the path, one path element per feed class; each segment's
     * line in data-lines, in the order of the segments. */
    auto centre = [&](int64_t cell) { return ((double)cell + 0.5) * view.cell; };
    append(page, "<g class=\"trail\">\n");
    std::string refs;
    for (int feed_class = 0; feed_class < feed_class_count; feed_class++) {
        bool open = false;
        const int64_t *pen = nullptr;
        refs.clear();
        for (const view_segment &segment : view.segments) {
            if (feed_class_of(&scale, segment.line.feed) != feed_class)
                continue;
            if (!open)
                append_format(page, "<path class=\"f%d\" d=\"", feed_class);
            open = true;
            if (pen == nullptr || pen[0] != segment.a[0] || pen[1] != segment.a[1]) {
                append(page, "M");
                append_point(page, centre(segment.a[0]), centre(segment.a[1]), decimals);
            }
            append(page, "L");
            append_point(page, centre(segment.b[0]), centre(segment.b[1]), decimals);
            pen = segment.b;
            if (!refs.empty())
                refs += ' ';
            refs += std::to_string(line_ref(table, segment.line));
        }
        if (open) {
            append(page, "\" data-lines=\"");
            append(page, refs.c_str());
            append(page, "\"/>\n");
        }
        spill(page, sink, spill_size);
    }
    append(page, "</g>\n");

    /* Phase 2: on the top view the inserted blocks, counted by cell, then
     * every error place, as marks of their own. */
    bool top_view = which == 0;
    if (top_view) {
        append(page, "<g class=\"inserted\">\n");
        size_t marks = 0;
        for (const counted_mark &mark : summary.inserted_marks.marks) {
            append_format(page, "<path data-inserted=\"%d\" data-count=\"%d\" d=\"M",
                          (int)mark.first, (int)mark.count);
            append_point(page, mark.at[0], mark.at[1], decimals);
            append(page, "h0\"/>");
            end_mark(page, &marks);
        }
        append(page, "\n");
        append(page, "</g>\n");
    }
    write_place_marks(page, summary, h, v, top_view, summary.gathered[which], 0.0, decimals, sink);
    close_plot(page);
}

/* The zoom buttons of `plots`; with inserted >= 0 also the switch of the
 * inserted blocks' marks. */
void write_toolbar(std::string *page, const char *plots, long long inserted)
{
    append_format(page, "<div class=\"tools\" data-for=\"%s\">", plots);
    append(page, u8"<button type=\"button\" data-zoom=\"1.5\" title=\"Увеличить\">+</button>"
                 u8"<button type=\"button\" data-zoom=\"0.6667\" title=\"Уменьшить\">−</button>"
                 u8"<button type=\"button\" data-zoom=\"reset\">Сбросить</button>");
    if (inserted >= 0) {
        append(page, u8"<label><input type=\"checkbox\" id=\"show-inserted\" checked> "
                     u8"вставленные кадры (");
        append(page, grouped(inserted).c_str());
        append(page, ")</label>");
    }
    append(page, u8"<span class=\"hint\">колесо — масштаб, перетаскивание — сдвиг, двойной щелчок "
                 u8"— сброс, щелчок по линии — строка</span></div>\n"
                 u8"<div class=\"readout\" data-for=\"");
    append(page, plots);
    append(page, "\"></div>\n");
}

/* The colour classes of the written feed (mm/min) and the marks' keys. */
void write_legend(std::string *page, const page_summary &summary)
{
    feed_scale scale = make_feed_scale(summary.highest_written);
    append(page, "<div class=\"legend\"><span>");
    append(page, u8"Записанная подача, мм/мин:");
    append(page, "</span><div><div class=\"scale\">");
    for (int k = 0; k < feed_class_count; k++)
        append_format(page, "<i class=\"c%d\"></i>", k);
    append(page, "</div><div class=\"ticks\">");
    for (int k = 0; k <= feed_class_count; k++) {
        append(page, "<span>");
        if (k == feed_class_count)
            append(page, "&ge;");
        append_number(page, scale.step * k, 1);
        append(page, "</span>");
    }
    append(page, "</div></div><div class=\"keys\"><span><i class=\"key ins\"></i>");
    append(page, u8"вставленные кадры (точка на клетку экрана, наведите — их число)");
    append(page, "</span><span><i class=\"key err\"></i>");
    append(page, u8"место ошибки");
    append(page, "</span></div></div>\n");
}

/* The tool path: the top view, the side views of a program that moves in
 * space, the legend. */
void write_path_section(std::string *page, const page_summary &summary, line_table *table,
                        page_sink *sink)
{
    bool sides = summary.moves_in_space != 0;
    append(page, "<section id=\"path\">\n<h2>");
    append(page, u8"Траектория инструмента");
    append(page, "</h2>\n");
    write_toolbar(page, sides ? "plan side-xz side-yz" : "plan", (long long)summary.inserted);
    append_format(page, "<div class=\"views%s\">\n<figure><figcaption>", sides ? "" : " flat");
    append(page, u8"Вид сверху (XY), от начальной точки программы");
    append(page, "</figcaption>\n");
    write_path_view(page, summary, 0, "plan", "top", sides ? plan_width : flat_plan_width, 240,
                    sides ? 760 : 640, table, sink);
    append(page, "</figure>\n");
    if (sides) {
        append(page, "<div class=\"side\">\n<figure><figcaption>");
        append(page, u8"Вид спереди (XZ)");
        append(page, "</figcaption>\n");
        write_path_view(page, summary, 1, "side-xz", "xz", side_width, 140, 360, table, sink);
        append(page, "</figure>\n<figure><figcaption>");
        append(page, u8"Вид сбоку (YZ)");
        append(page, "</figcaption>\n");
        write_path_view(page, summary, 2, "side-yz", "yz", side_width, 140, 360, table, sink);
        append(page, "</figure>\n</div>\n");
    }
    append(page, "</div>\n");
    write_legend(page, summary);
    append(page, "</section>\n");
}

/* A step line through (s, feed) vertices: a vertex where the feed changes;
 * feeds above `top` are drawn at it. */
struct step_line {
    std::vector<float> s, feed;
};
void add_step(step_line *line, double from, double to, double feed, double top)
{
    feed = std::min(feed, top);
    if (!line->s.empty() && line->feed.back() == (float)feed && line->s.back() == (float)from) {
        line->s.back() = (float)to;
        return;
    }
    line->s.push_back((float)from);
    line->feed.push_back((float)feed);
    line->s.push_back((float)to);
    line->feed.push_back((float)feed);
}
void append_steps(std::string *page, const step_line &line, int decimals, bool new_path)
{
    for (size_t k = 0; k < line.s.size(); k++) {
        append(page, k == 0 && new_path ? "M" : "L");
        append_point(page, line.s[k], line.feed[k], decimals);
    }
}

/* The programmed and written feed over the path length: exact pieces, or
 * bins (a band from the lowest to the highest feed, a line at the mean)
 * with the exact feeds about each place; the places' strip under the feed
 * line; programmed feeds above the axis marked at its top. */
void write_feed_section(std::string *page, const page_summary &summary, page_sink *sink)
{
    double length = summary.path_s;
    double top =
        summary.highest_feed > 0 ? summary.highest_feed : std::max(summary.highest_programmed, 1);
    int decimals = decimals_for(length / 40000.0);
    bool clipped = summary.highest_programmed > top;

    append(page, "<section id=\"feed\">\n<h2>");
    append(page, u8"Подача вдоль пути");
    append(page, "</h2>\n");
    write_toolbar(page, "feed-plot", -1);
    double bounds[4] = {0.0, -strip_low * top * 1.1, length, top};
    open_plot(page, "feed-plot", "feed", "feed", feed_width, feed_height, bounds, decimals,
              u8"путь, мм", u8"подача, мм/мин");

    /* Phase 1: the lines, and where the programmed feed is above the axis. */
    step_line written, programmed, over;
    if (summary.feed_exact) {
        for (const feed_piece &piece : summary.pieces) {
            add_step(&written, piece.start_s, piece.end_s, piece.written, top);
            add_step(&programmed, piece.start_s, piece.end_s, piece.programmed, top);
            if (piece.programmed > top)
                add_step(&over, piece.start_s, piece.end_s, top, top);
        }
        append(page, "<path class=\"programmed\" d=\"");
        append_steps(page, programmed, decimals, true);
        append(page, "\"/>\n<path class=\"written\" d=\"");
        append_steps(page, written, decimals, true);
        append(page, "\"/>\n");
    } else {
        const std::vector<feed_bin> &bins = summary.bins;
        double width = summary.bin_width;
        feed_bin last{};
        std::vector<feed_bin> shown(bins.size());
        for (size_t k = 0; k < bins.size(); k++) {
            if (bins[k].reached)
                last = bins[k];
            shown[k] = bins[k].reached ? bins[k] : last;
        }
        for (int band = 0; band < 2; band++) {
            append_format(page, "<path class=\"%s-band\" d=\"M", band ? "written" : "programmed");
            for (size_t k = 0; k < shown.size(); k++) {
                double high = band ? shown[k].high : shown[k].programmed_high;
                append(page, k == 0 ? "" : "L");
                append_point(page, width * k, std::min(high, top), decimals);
                append(page, "H");
                append_number(page, std::min(width * (k + 1), length), decimals);
            }
            for (size_t k = shown.size(); k-- > 0;) {
                double low = band ? shown[k].low : shown[k].programmed_low;
                append(page, "L");
                append_point(page, std::min(width * (k + 1), length), std::min(low, top), decimals);
                append(page, "H");
                append_number(page, width * k, decimals);
            }
            append(page, "Z\"/>\n");
            append_format(page, "<path class=\"%s reduced\" d=\"", band ? "written" : "programmed");
            for (size_t k = 0; k < shown.size(); k++) {
                const feed_bin &bin = shown[k];
                double sum = band ? bin.written_sum : bin.programmed_sum;
                double mean = bin.covered > 0.0 ? sum / bin.covered
                              : band            ? (bin.low + bin.high) / 2.0
                                                : (bin.programmed_low + bin.programmed_high) / 2.0;
                append(page, k == 0 ? "M" : "L");
                append_point(page, std::min(width * (k + 0.5), length), std::min(mean, top),
                             decimals);
            }
            append(page, "\"/>\n");
        }
        for (size_t k = 0; k < shown.size(); k++)
            if (shown[k].programmed_high > top)
                add_step(&over, width * k, std::min(width * (k + 1), length), top, top);
        /* The exact feeds about each place, over the bins. */
        for (int detail = 0; detail < 2; detail++) {
            append_format(page, "<path class=\"%s detail\" d=\"",
                          detail ? "written" : "programmed");
            page_place_reader places;
            start_reading_places(summary, &places);
            while (const page_place *place = read_next_place(summary, &places)) {
                step_line steps;
                for (const page_feed_step &step : place->detail)
                    add_step(&steps, step.start_s, step.end_s,
                             detail ? step.feed : step.programmed_feed, top);
                append_steps(page, steps, decimals, true);
                spill(page, sink, spill_size);
            }
            if (places.failed)
                sink->failed = 1;
            append(page, "\"/>\n");
        }
    }
    if (clipped) {
        append(page, "<path class=\"clipped\" d=\"");
        for (size_t k = 0; k + 1 < over.s.size(); k += 2) {
            append(page, "M");
            append_point(page, over.s[k], top, decimals);
            append(page, "H");
            append_number(page, over.s[k + 1], decimals);
        }
        append(page, "\"/>\n");
    }

    spill(page, sink, spill_size);
    /* Phase 2: the places, a dot at the written feed and a strip. */
    write_place_marks(page, summary, -1, -1, false, summary.gathered[3], top, decimals, sink);
    close_plot(page);
    append(page, "<div class=\"legend\"><div class=\"keys\"><span><i class=\"key prog\"></i>");
    append(page, u8"запрограммированная подача");
    append(page, "</span><span><i class=\"key writ\"></i>");
    append(page, u8"записанная подача");
    append(page, "</span><span><i class=\"key err\"></i>");
    append(page, u8"место ошибки (полоска под графиком — его участок пути)");
    append(page, "</span>");
    if (clipped) {
        append(page, "<span><i class=\"key clip\"></i>");
        append_format(page,
                      u8"запрограммированная подача выше оси (до %s мм/мин): ось — по "
                      u8"записанной подаче",
                      grouped(summary.highest_programmed).c_str());
        append(page, "</span>");
    }
    append(page, "</div>");
    if (!summary.feed_exact)
        append(page, u8"<span>Длинная программа: путь разбит на участки; полоса — от наименьшей "
                     u8"до наибольшей подачи участка, линия — средняя подача участка; у мест "
                     u8"ошибок — точные подачи.</span>");
    append(page, "</div>\n</section>\n");
}

/* ---- the page's data ------------------------------------------------------ */

/* The names of the needs a place's errors have, for the list's filter. */
enum place_kind { kind_window = 1, kind_arc = 2, kind_other = 4 };
unsigned kinds_of(uint32_t needs)
{
    unsigned kinds = (needs & (1u << need_window_braking) ? (unsigned)kind_window : 0u) |
                     (needs & (1u << need_arc_braking) ? (unsigned)kind_arc : 0u);
    return kinds == 0 ? (unsigned)kind_other : kinds;
}

void append_json_number(std::string *page, double value, int decimals)
{
    if (!std::isfinite(value))
        append(page, "null");
    else
        append_number(page, value, decimals);
}

/* A path length or coordinate of the data to the 7 significant digits a
 * float holds (at most `decimals` decimals). */
void append_data_number(std::string *page, double value, int decimals)
{
    if (std::isfinite(value) && value != 0.0) {
        double digits = 6.0 - std::floor(std::log10(std::fabs(value)));
        decimals = (int)std::min(std::max(digits, 0.0), (double)decimals);
    }
    append_json_number(page, value, decimals);
}

/* text[0, size) as a JSON string drawn from *budget (bytes, as written):
 * null once the page's texts have used it. */
void append_budgeted_text(std::string *page, const char *text, size_t size, size_t *budget)
{
    size_t before = page->size();
    append_json_text(page, text, size);
    size_t written = page->size() - before;
    if (written > *budget) {
        page->resize(before);
        append(page, "null");
        *budget = 0;
        return;
    }
    *budget -= written;
}

/* A kept text of a line as a JSON string: UTF-8 by the program text's
 * rule, "…" at its end when it was cut; null once the page's texts have
 * used *budget (bytes), which it draws from. */
void append_line_text(std::string *page, const std::string &kept, bool cut, size_t *budget)
{
    std::string text = utf8_of_program_text(kept.c_str());
    if (cut)
        text += u8"…";
    append_budgeted_text(page, text.data(), text.size(), budget);
}

/* One line of the table: [out, src, kind, programmed, feed, reasons, time,
 * start s, end s, x, y, z, output text, source text]; the texts drawn
 * from *budget. */
void append_line_data(std::string *page, const page_line &line, const std::string &output,
                      const std::string &source, size_t *budget)
{
    append(page, "[");
    append_integers(
        page,
        {line.out_line, line.src_line, line.kind, line.programmed_feed, line.feed, line.reasons},
        ',');
    append(page, ",");
    append_json_number(page, line.time_s, 4);
    for (double value : {(double)line.start_s, (double)line.end_s, (double)line.end[0],
                         (double)line.end[1], (double)line.end[2]}) {
        append(page, ",");
        append_data_number(page, value, 4);
    }
    append(page, ",");
    append_line_text(page, output, line.texts_cut & output_text_cut, budget);
    append(page, ",");
    append_line_text(page, source, line.texts_cut & source_text_cut, budget);
    append(page, "]");
}

/* The lines of the places' messages, each once: the messages of ten
 * thousand places repeat the same texts around the blocks they quote. */
struct string_table {
    std::vector<const std::string *> texts;
    std::unordered_map<std::string, uint32_t> index;
};
/* A message as the indices of its lines ("\n" between them) in the table. */
void append_message_data(std::string *page, const std::string &message, string_table *strings)
{
    append(page, "[");
    size_t at = 0;
    for (bool first = true;; first = false) {
        size_t end = message.find('\n', at);
        std::string line =
            message.substr(at, end == std::string::npos ? std::string::npos : end - at);
        auto found = strings->index.find(line);
        if (found == strings->index.end()) {
            found = strings->index.emplace(line, (uint32_t)strings->texts.size()).first;
            strings->texts.push_back(&found->first);
        }
        if (!first)
            append(page, ",");
        append_integers(page, {found->second}, '\0');
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    append(page, "]");
}

/* One place: {"n", "lines", "src": [[line, text without its line end]],
 * "err": [[number, code, message's lines, and for a need: its kind, target,
 * start, window, needed, enough, chord, chord rounded down, arc distance]],
 * "from", "to": its stretch of path, "r": reasons, "k": kinds, "at":
 * line}. */
void append_place_data(std::string *page, const page_place &place, const page_place_reader &read,
                       line_table *table, string_table *strings, size_t *budget)
{
    append_format(page, "{\"n\":%d,\"lines\":[", (int)place.number);
    for (size_t k = 0; k < place.out_lines.size(); k++)
        append_format(page, "%s%d", k ? "," : "", (int)place.out_lines[k]);
    append(page, "],\"src\":[");
    for (size_t k = 0; k < place.src_lines.size(); k++) {
        append_format(page, "%s[%d,", k ? "," : "", (int)place.src_lines[k]);
        /* the text without its line end */
        const std::string &text = k < place.src_texts.size() ? place.src_texts[k] : std::string();
        size_t length = text.size();
        while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
            length--;
        append_budgeted_text(page, text.data(), length, budget);
        append(page, "]");
    }
    append(page, "],\"err\":[");
    for (size_t k = 0; k < place.errors.size(); k++) {
        const page_error &error = place.errors[k];
        const report_need &need = error.need;
        append_format(page, "%s[%d,%d,", k ? "," : "", (int)error.number, (int)error.code);
        append_message_data(page, error.message, strings);
        if (need.kind == need_none) { /* no figures */
            append(page, "]");
            continue;
        }
        append_format(page, ",%d,%d,%d,", (int)need.kind, (int)need.target_feed,
                      (int)need.start_feed);
        append_json_number(page, need.window_mm, 6);
        append(page, ",");
        append_json_number(page, need.needed_mm, 6);
        append(page, ",");
        append_json_number(page, need.enough_acceleration, 6);
        append(page, ",");
        append_json_number(page, need.arc_chord_mm, 6);
        append(page, ",");
        /* "at most" the chord: rounded down to the shown 0.001 mm */
        append_json_number(page, std::floor(need.arc_chord_mm * 1000.0) / 1000.0, 3);
        append(page, ",");
        append_json_number(page, need.arc_brake_distance_mm, 6);
        append(page, "]");
    }
    append(page, "],\"from\":");
    append_data_number(page, place.from_s, 4);
    append(page, ",\"to\":");
    append_data_number(page, std::max(place.from_s, place.to_s), 4);
    append_format(page, ",\"r\":%u,\"k\":%u,\"at\":", (unsigned)place.reasons,
                  kinds_of(place.needs));
    if (place.at.out_line > 0)
        append_format(page, "%u}",
                      (unsigned)place_line_ref(table, place.at, read.at_output, read.at_source));
    else
        append(page, "null}");
}

/* The texts the script puts into the list of places and the line readout,
 * "{0}", "{1}" standing for its numbers. */
const char *const script_texts[][2] = {
    {"place", u8"Место {0}"},
    {"onPath", u8"на траектории"},
    {"onFeed", u8"на графике подачи"},
    {"outLines", u8"строки выхода:"},
    {"error", u8"Ошибка {0} (код {1})"},
    {"srcLine", u8"строка исходной программы"},
    {"srcText", u8"текст"},
    {"reasons", u8"причины подачи в его строках:"},
    {"shown", u8"показаны {0} из {1}"},
    {"more", u8"показать ещё"},
    {"none", u8"нет мест с такими признаками"},
    {"wNeed", u8"Нужно было затормозить"},
    {"wFromTo", u8"с {0} до {1} мм/мин"},
    {"wWindow", u8"Путь кадров окна"},
    {"wNeeded", u8"Нужный путь торможения"},
    {"wEnough", u8"Хватило бы ускорения"},
    {"mm", u8"{0} мм"},
    {"acc", u8"{0} мм/с²"},
    {"accNone", u8"никакого: кадры окна не дают пути"},
    {"wMore", u8"Что изменить: ускорение не ниже {0} мм/с² (задано {1}), если станок его "
              u8"допускает, или меньшая подача в исходной программе перед этим местом."},
    {"wSteps", u8"Что изменить: пути окна почти хватает при заданном ускорении ({0} мм/с²), но "
               u8"подачи снижаются по кадрам, каждая с округлением вниз; немного большее "
               u8"ускорение или меньшая подача в исходной программе перед этим местом."},
    {"wNone", u8"Что изменить: если в окне короткие дуги (хорда меньше дистанции торможения на "
              u8"окружности, {0} мм), они идут целиком с подачей следующего кадра и пути "
              u8"торможения не дают — уменьшите эту дистанцию; иначе уменьшите подачу в исходной "
              u8"программе перед этим местом."},
    {"arcChord", u8"Хорда дуги"},
    {"arcDistance", u8"Дистанция торможения на окружности"},
    {"arcText", u8"Короткая дуга (хорда меньше дистанции торможения на окружности) не тормозится "
                u8"внутри, до 0 её не затормозить. Что изменить: дистанция торможения на "
                u8"окружности не больше {0} мм — тогда дуга тормозится по своей длине."},
    {"line", u8"строка {0}"},
    {"lines", u8"строки {0}–{1}"},
    {"source", u8"исходная {0}"},
    {"inserted", u8"вставленная"},
    {"header", u8"заголовок"},
    {"feed", u8"подача {0} мм/мин"},
    {"programmed", u8"запрограммирована {0}"},
    {"time", u8"время {0}"},
    {"noReason", u8"подача как запрограммирована"},
    {"insertedHere", u8"вставленных кадров здесь: {0} (первый — строка {1})"},
    {"placeHere", u8"место ошибки {0}"},
    {"placesHere", u8"мест ошибок здесь: {0} (первое — место {1}; подробно — в отчёте JSON)"},
    {"at", u8"{0}: {1}"},
    {"sec", u8"{0} с"},
    {"quoted", u8"{0} «{1}»"},
    {"stretch", u8"строки {0}–{1}, текст первой «{2}»"},
    {"lowestOfBin", u8"участок пути, строка наименьшей подачи:"},
    {"textNotKept", u8"текст не сохранён"},
};

/* The data the script reads: texts, reasons, the settings the advice
 * quotes, the feed plot's pieces or bins, the places, the lines of their
 * messages, and last the lines the plots draw (the others refer to them). */
void write_page_data(std::string *page, const page_summary &summary, line_table *table,
                     page_sink *sink)
{
    append(page, "<script type=\"application/json\" id=\"page-data\">{\"texts\":{");
    for (size_t k = 0; k < sizeof script_texts / sizeof script_texts[0]; k++) {
        append_format(page, "%s\"%s\":", k ? "," : "", script_texts[k][0]);
        append_json_text(page, script_texts[k][1], std::strlen(script_texts[k][1]));
    }
    append(page, "},\n\"reasons\":[");
    for (int bit = 0; bit < feed_reason_count; bit++) {
        append_format(page, "%s[\"%s\",", bit ? "," : "", report_reason_name(1u << bit));
        append_json_text(page, reason_titles[bit], std::strlen(reason_titles[bit]));
        append(page, "]");
    }
    append(page, "],\n\"settings\":{\"acceleration\":");
    append_json_number(page, summary.settings.acceleration, 6);
    append(page, ",\"arcDistance\":");
    append_json_number(page, summary.settings.arc_brake_distance, 6);
    append(page, "},\n\"feed\":");
    if (summary.feed_exact) {
        append(page, "{\"exact\":1,\"pieces\":[");
        for (size_t k = 0; k < summary.pieces.size(); k++) {
            const feed_piece &piece = summary.pieces[k];
            append(page, k ? ",[" : "[");
            append_data_number(page, piece.start_s, 4);
            append(page, ",");
            append_data_number(page, piece.end_s, 4);
            append(page, ",");
            append_integers(page, {line_ref(table, piece.first), piece.last_out_line}, ',');
            append(page, "]");
            spill(page, sink, spill_size);
        }
        append(page, "]}");
    } else {
        append(page, "{\"exact\":0,\"width\":");
        append_number(page, summary.bin_width, 9);
        append(page, ",\"bins\":[");
        for (size_t k = 0; k < summary.bins.size(); k++) {
            const feed_bin &bin = summary.bins[k];
            if (k > 0)
                append(page, ",");
            if (bin.reached)
                append_integers(page, {line_ref(table, bin.lowest)}, '\0');
            else
                append(page, "-1");
        }
        append(page, "]}");
    }
    append(page, ",\n\"places\":[\n");
    string_table strings;
    size_t text_budget = page_text_bytes; /* the places' source texts, then the lines' */
    page_place_reader places;
    start_reading_places(summary, &places);
    for (size_t p = 0; const page_place *place = read_next_place(summary, &places); p++) {
        if (p > 0)
            append(page, ",\n");
        append_place_data(page, *place, places, table, &strings, &text_budget);
        spill(page, sink, spill_size);
    }
    if (places.failed)
        sink->failed = 1;
    append(page, "],\n\"strings\":[");
    for (size_t k = 0; k < strings.texts.size(); k++) {
        if (k > 0)
            append(page, ",");
        append_json_text(page, *strings.texts[k]);
        spill(page, sink, spill_size);
    }
    append(page, "],\n\"lines\":[\n");
    std::string output, source;
    for (size_t k = 0; k < table->lines.size(); k++) {
        if (k > 0)
            append(page, k % 8 == 0 ? ",\n" : ",");
        table_line_texts(summary, *table, k, &output, &source);
        append_line_data(page, table->lines[k], output, source, &text_budget);
        spill(page, sink, spill_size);
    }
    append(page, "]}</script>\n");
}

/* ---- error places -------------------------------------------------------- */

/* The number of the first place past the detailed ones. */
int32_t first_gathered(const page_summary &summary)
{
    int32_t first = INT32_MAX;
    for (const counted_mark &mark : summary.gathered[3].marks)
        first = std::min(first, mark.first);
    return first;
}

/* The list of error places: its filters, the list the script fills from
 * the page's data, a page at a time. */
void write_places(std::string *page, const page_summary &summary)
{
    append(page, "<section id=\"places\">\n<h2>");
    append_format(page, u8"Места ошибок: %s", grouped((long long)summary.place_count).c_str());
    append(page, "</h2>\n");
    size_t detailed = summary.marks.size();
    if (summary.place_count > detailed && detailed > 0) {
        size_t later = summary.place_count - detailed;
        append_format(page,
                      u8"<p class=\"gathered\">Подробно (в списке и точкой каждое) показаны первые "
                      u8"%s мест. Остальные %s (с места %s) отмечены на графиках кружками по "
                      u8"клеткам экрана с их числом (наведите); все места с сообщениями — в "
                      u8"отчётах JSON и CSV.</p>\n",
                      grouped((long long)detailed).c_str(), grouped((long long)later).c_str(),
                      grouped((long long)first_gathered(summary)).c_str());
    }
    if (detailed == 0) {
        append(page, u8"<p>Ошибок нет.</p>\n</section>\n");
        return;
    }
    unsigned kinds = 0;
    uint32_t reasons = 0;
    for (const page_place_mark &place : summary.marks) {
        kinds |= kinds_of(place.needs);
        reasons |= place.reasons;
    }
    append(page, u8"<div class=\"filters\"><label>Вид <select id=\"place-kind\">"
                 u8"<option value=\"0\">все</option>");
    if (kinds & kind_window)
        append_format(page, u8"<option value=\"%d\">торможение в окне</option>", kind_window);
    if (kinds & kind_arc)
        append_format(page, u8"<option value=\"%d\">короткая дуга</option>", kind_arc);
    if (kinds & kind_other)
        append_format(page, u8"<option value=\"%d\">другие ошибки</option>", kind_other);
    append(page, u8"</select></label> <label>Причина подачи <select id=\"place-reason\">"
                 u8"<option value=\"0\">любая</option>");
    for (int bit = 0; bit < feed_reason_count; bit++)
        if (reasons & (1u << bit)) {
            append_format(page, "<option value=\"%u\">", 1u << bit);
            append(page, reason_titles[bit]);
            append(page, "</option>");
        }
    append(page, u8"</select></label> <label>Строка или текст <input id=\"place-text\" "
                 u8"type=\"search\" size=\"18\"></label> <span id=\"place-count\" "
                 u8"class=\"hint\"></span></div>\n"
                 u8"<ol class=\"places\" id=\"place-list\"></ol>\n"
                 u8"<button type=\"button\" id=\"place-more\" hidden>показать ещё</button>\n"
                 u8"</section>\n");
}

} // namespace

namespace {

/* The page, section by section, spilled into the sink at each one. */
void compose_page(const page_summary &summary, std::string *page, page_sink *sink)
{
    bool failed = summary.result.valtor_error != 0;
    /* Room for every line the table can take, made once. */
    size_t most_lines = summary.pieces.size() + summary.bins.size() + summary.marks.size();
    for (const path_view_summary &view : summary.views)
        most_lines += view.segments.size();
    line_table table;
    table.lines.reserve(most_lines);
    table.index.reserve(most_lines);
    write_head(page, summary);
    append(page, "<body>\n<main>\n");
    write_summary(page, summary, sink);
    spill(page, sink, 0);
    if (summary.line_count > 0 || !failed) {
        write_path_section(page, summary, &table, sink);
        write_feed_section(page, summary, sink);
    }
    if (!failed)
        write_places(page, summary);
    append(page, "</main>\n");
    write_page_data(page, summary, &table, sink);
    append(page, "<script>");
    append(page, report_page_script);
    append(page, "</script>\n</body>\n</html>\n");
    spill(page, sink, 0);
}

} // namespace

int compose_html_page(const page_summary &summary, std::string *page)
{
    page->clear();
    page_sink text_only{nullptr, 0};
    compose_page(summary, page, &text_only);
    return text_only.failed ? -1 : 0;
}

void compose_html_report(const conversion_record &record, std::string *page)
{
    page_summary summary;
    summarise_record(record, &summary);
    compose_html_page(summary, page);
}

int write_html_page(FILE *file, const page_summary &summary)
{
    /* The page goes to the file as it is composed, a few hundred kilobytes
     * at a time: memory running out fails the report, it does not leave
     * the plug-in as an exception. */
    page_sink sink{file, 0};
    std::string page;
    try {
        page.reserve(spill_size * 2);
        compose_page(summary, &page, &sink);
    } catch (const std::bad_alloc &) {
        return report_out_of_memory;
    }
    return sink.failed ? -1 : 0;
}

int write_html_report(FILE *file, const conversion_record &record)
{
    page_summary summary;
    try {
        summarise_record(record, &summary);
    } catch (const std::bad_alloc &) {
        return report_out_of_memory;
    }
    return write_html_page(file, summary);
}
