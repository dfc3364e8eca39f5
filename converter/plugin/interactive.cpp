/* Interactive conversion: started from the host's menu instead of a post.
 *
 * The user picks a source file in the host's file box and edits the
 * conversion parameters in its real-number menu; the file is converted
 * into the same path followed by "_n33.up", timed, and listed in full in
 * the listing window.  No run log is kept in this mode, and feeds are
 * written as plain numbers (feed_coding keeps its load-time 0). */
#include <cstdarg>
#include <cstdio>

#include "conversion_driver.h"
#include "interactive.h"
#include "plugin_session.h"
#include "run_log.h"
#include "run_report.h"
#include "setting_table.h"
#include "time_estimate.h"
#include "uf_core.h"
#include "uf_ui.h"
#include "valtor.h"

/* Dialog directory kind whose files the file box offers. */
constexpr int dialog_directory_kind = 12;
/* A filter is a directory with the pattern after it; a longer directory
 * is not cut into another one but refused like a missing directory. */
constexpr int filter_size = UF_UI_FILEBOX_PATH_SIZE;
static const char filter_pattern[] = "\\*.*";
static const char output_suffix[] = "_n33.up";
/* The output path holds the longest path the file box returns and the
 * suffix, so it never needs cutting. */
constexpr int output_path_size = UF_UI_FILEBOX_PATH_SIZE + (int)sizeof output_suffix - 1;
/* The final listing is read in pieces of at most 127 characters. */
constexpr int listing_piece_size = 128;

constexpr int menu_item_count = conversion_setting_count;
/* uc1609 answers 3 or 4 when the user accepted the menu (1 or 2 when not). */
constexpr int menu_accepted_first = 3;
constexpr int menu_accepted_last = 4;

/* The value when it lies in the item's range, else the item's initial
 * value. */
static double checked_value(const conversion_setting *item, double value)
{
    return setting_accepts(*item, value) ? value : item->menu_initial;
}

/* Menu item 6: 0 and 3 choose three-digit block numbers, 1, 2, 4 and 5
 * five-digit ones. */
static int32_t numbering_of(double value)
{
    int choice = (int)value;
    return (choice == 0 || choice == 3) ? 0 : 1;
}

/* Runs the parameter menu and stores the accepted values.  0 when the
 * user accepted it. */
static int ask_parameters(void)
{
    char labels[menu_item_count][UF_UI_MENU_LABEL_SIZE];
    double values[menu_item_count];
    int work_area[menu_item_count];
    for (int i = 0; i < menu_item_count; i++) {
        std::snprintf(labels[i], UF_UI_MENU_LABEL_SIZE, "%s",
                      conversion_settings_table[i].menu_label);
        values[i] = conversion_settings_table[i].menu_initial;
        work_area[i] = 0;
    }
    int result =
        uc1609("Введите параметры преобразования", labels, menu_item_count, values, work_area);
    if (result < menu_accepted_first || result > menu_accepted_last)
        return -1;

    for (int i = 0; i < menu_item_count; i++)
        values[i] = checked_value(&conversion_settings_table[i], values[i]);
    conversion_settings *c = &valtor.settings;
    c->reverse_feed_limit = (float)values[SETTING_REVERSE];
    c->max_feed = (float)values[SETTING_MAX_FEED];
    c->acceleration = (float)values[SETTING_ACCELERATION];
    c->centripetal_acceleration = (float)values[SETTING_CENTRIPETAL];
    c->arc_brake_distance = (float)values[SETTING_ARC_DISTANCE];
    c->five_digit_numbering = numbering_of(values[SETTING_SEQNO]);
    /* Item 7 (arc slow-down) is offered and checked, but no conversion
     * rule depends on it. */
    return 0;
}

/* Composes a message in a fixed buffer (cut when too long) and writes it
 * to the listing window. */
static void list_text(const char *format, ...) H33_PRINTF_FORMAT(1, 2);

static void list_text(const char *format, ...)
{
    char text[message_size];
    va_list args;
    va_start(args, format);
    format_message(text, sizeof text, format, args);
    va_end(args);
    UF_UI_write_listing_window(text);
}

/* A finished text to the listing window. */
static void list_line(const char *text)
{
    UF_UI_write_listing_window(text);
}

static void list_header(const char *source, const char *output)
{
    char *release = nullptr;
    report_status(UF_get_release(&release));
    list_text("\n Релиз Unigraphics - %s ", release != nullptr ? release : "");
    UF_free(release);
    list_text("\n#============================================================");
    list_text("\n Преобразование управляющей программы в формат Н33 .........");
    list_text("\n\t Исходной файл = %s ", source);
    list_text("\n\t Выходной файл = %s ", output);
    write_settings_lines(list_line);
}

/* Shows a composed text in the listing and in an acknowledged box. */
static void list_and_show(const char *text)
{
    UF_UI_write_listing_window(text);
    uc1601(text, 1);
}

/* Converts and times the program, reporting each result. */
static void convert_and_time(const char *source, const char *output)
{
    const converter_state *s = &valtor.state;
    char text[message_size];
    valtor.error_count = 0;
    int result = Ptp_to_up(source, output);
    if (result == convert_output_failed) {
        uc1601("Ptp_to_up\nОшибка создания выходной программы", 1);
        return;
    }
    if (result == convert_source_failed) {
        uc1601("Ptp_to_up\nОшибка открытия исходной программы", 1);
        return;
    }
    if (result != convert_done)
        return;
    compose_check_sums(text);
    list_and_show(text);

    if (Time_cnt(output) != time_done) {
        uc1601("Time_cnt\nОшибка открытия исходной программы", 1);
        return;
    }
    float t = s->program_time, minutes, rest;
    int32_t hours;
    interactive_time_figures(t, &minutes, &hours, &rest);
    compose_time_line(text, t, minutes, hours, rest);
    list_and_show(text);
}

/* Writes the converted file to the listing in pieces of at most 127
 * characters; a last line without a line feed is not written. */
static int list_output(const char *output)
{
    std::FILE *file = std::fopen(output, "r");
    if (file == nullptr) {
        list_text("\n Невозможно отобразить файл= %s \n", output);
        return interactive_not_listed;
    }
    char piece[listing_piece_size];
    for (;;) {
        piece[0] = '\0';
        if (std::fgets(piece, sizeof piece, file) == nullptr || std::feof(file))
            break;
        UF_UI_write_listing_window(piece);
    }
    std::fclose(file);
    return interactive_done;
}

int run_interactive(void)
{
    char *directory = nullptr;
    if (UF_UI_ask_dialog_directory(dialog_directory_kind, &directory) != 0 || directory == nullptr)
        return interactive_no_directory;
    char filter[filter_size];
    int n = std::snprintf(filter, sizeof filter, "%s%s", directory, filter_pattern);
    UF_free(directory);
    if (n < 0 || n >= (int)sizeof filter)
        return interactive_no_directory;

    char source[UF_UI_FILEBOX_PATH_SIZE];
    int response = 0;
    source[0] = '\0';
    if (UF_UI_create_filebox(":Выберите файл с УП-> для преобразования в формат H33", "Data file",
                             filter, nullptr, source, &response) != 0)
        return interactive_no_file_box;
    if (response != UF_UI_OK)
        return interactive_done;
    source[UF_UI_FILEBOX_PATH_SIZE - 1] = '\0';

    if (ask_parameters() != 0)
        return interactive_menu_cancelled;

    char output[output_path_size];
    std::snprintf(output, sizeof output, "%s%s", source, output_suffix);

    report_status(UF_UI_open_listing_window());
    list_header(source, output);
    convert_and_time(source, output);
    list_text("\n Общее число ошибок допущенных при преобразовании:= %d \n",
              (int)valtor.error_count);
    list_text("#============================================================\n");
    return list_output(output);
}
