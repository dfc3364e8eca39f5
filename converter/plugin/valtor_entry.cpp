/* The plug-in's entries and the post run.
 *
 * The post calls ufusr once it has written the NC program and copied it to
 * a temporary file.  The run reads its switches, settings and file names
 * from MOM variables, converts the copy into the final program, times the
 * result, reports sums, time and errors (listing window, boxes, the run log
 * "n33.log") and writes its results back into MOM variables.  Called from
 * outside the machining application, the entry hands over to the
 * interactive conversion. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "conversion_driver.h"
#include "interactive.h"
#include "number_reader.h"
#include "plugin_session.h"
#include "report_request.h"
#include "run_log.h"
#include "run_report.h"
#include "time_estimate.h"
#include "uf_core.h"
#include "uf_ui.h"
#include "valtor.h"

/* Capacity of the run log's path: the directory and "/n33.log".  A longer
 * path is never cut into another one: the run then goes without a log. */
constexpr int log_path_size = 1024;
/* Capacity of a local time text: 24 characters, a line feed, a terminator
 * (and room for a year beyond 9999). */
constexpr int time_text_size = 40;
/* The reason a requested report was not written: a path and a short
 * text. */
constexpr int report_problem_size = 2048;

/* "valtor_error" of a run that stopped before converting (a variable it
 * needs is missing), beside the conversion's own -1 and -2. */
constexpr int run_stopped_before_converting = -3;
/* "valtor_error_count" of such a run: the stop is its one error, so that a
 * post that looks only at the count does not take it for a clean run. */
constexpr int stopped_run_error_count = 1;
/* Bytes of a post's switch text quoted in a listing note. */
constexpr int quoted_switch_bytes = 40;
/* The notes on inputs taken by a rule the post may not expect: one per
 * switch and one for the settings. */
constexpr int input_note_capacity = 3;

/* Notes composed while the MOM variables are read, before the listing is
 * open, and written to it once it is. */
struct input_notes {
    int count;
    char text[input_note_capacity][message_size];
};

static const char log_name[] = "/n33.log";
static const char star_line[] =
    "#********************************************************************";

/* The local time as ctime writes it, "Www Mmm dd hh:mm:ss yyyy\n", with
 * English names whatever the locale. */
static void format_local_time(int64_t seconds, char text[time_text_size])
{
    static const char days[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char months[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t t = (std::time_t)seconds;
    const std::tm *local = std::localtime(&t);
    if (local == nullptr || local->tm_wday < 0 || local->tm_wday > 6 || local->tm_mon < 0 ||
        local->tm_mon > 11) {
        std::snprintf(text, time_text_size, "??? ??? ?? ??:??:?? ????\n");
        return;
    }
    std::snprintf(text, time_text_size, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", days[local->tm_wday],
                  months[local->tm_mon], local->tm_mday, local->tm_hour, local->tm_min,
                  local->tm_sec, 1900 + local->tm_year);
}

/* ON when there is no text, or when the text holds "ON" and its leading
 * integer is 0: "ON" and "xON" are ON; "OFF", "1", "0" and "1ON" are OFF. */
static int switch_is_on(const char *text)
{
    if (text == nullptr)
        return 1;
    return std::strstr(text, "ON") != nullptr && leading_integer(text) == 0;
}

/* Notes a switch text that is neither a plain "ON" nor a plain "OFF":
 * its text (at most quoted_switch_bytes of it) and how it was taken. */
static void note_switch_text(input_notes *notes, const char *name, const char *text, int on)
{
    if (text == nullptr || std::strcmp(text, "ON") == 0 || std::strcmp(text, "OFF") == 0 ||
        notes->count >= input_note_capacity)
        return;
    std::snprintf(notes->text[notes->count++], message_size,
                  "\n Внимание: mom_%s = \"%.*s%s\" - не ON и не OFF, принято как %s "
                  "(ON: текст содержит \"ON\" и не начинается с ненулевого числа) \n",
                  name, quoted_switch_bytes, text,
                  std::strlen(text) > (size_t)quoted_switch_bytes ? "..." : "", on ? "ON" : "OFF");
}

/* Reads a MOM text into *text (NULL when it does not exist); the status
 * of the host, 0 when it could ask. */
static int read_text(UF_MOM_id_t mom, const char *name, char **text)
{
    *text = nullptr;
    int status = UF_MOM_ask_string(mom, name, text);
    if (status != 0) {
        UF_free(*text);
        *text = nullptr;
    }
    return status;
}

/* Writes a finished text to the listing window and, as a note, the log. */
static void list_and_log(const char *text)
{
    UF_UI_write_listing_window(text);
    log_message(log_note, "%s", text);
}

/* Reads one fallback setting as a whole number.  0 when it was read. */
static int read_whole_setting(UF_MOM_id_t mom, const char *name, float *setting)
{
    char *text = nullptr;
    int status = read_text(mom, name, &text);
    if (status != 0 || text == nullptr) {
        report_status(status);
        return -1;
    }
    *setting = (float)leading_integer(text);
    UF_free(text);
    return 0;
}

/* The five settings from "valtor_param", or from the four whole-number
 * variables of older posts; a "valtor_param" too short for the five is
 * noted, naming both.  0 when the settings are complete. */
static int read_settings(UF_MOM_id_t mom, input_notes *notes)
{
    conversion_settings *c = &valtor.settings;
    double param[5];
    if (UF_MOM_ask_double_array(mom, "valtor_param", 5, param) == 0) {
        c->reverse_feed_limit = (float)param[0];
        c->max_feed = (float)param[1];
        c->acceleration = (float)param[2];
        c->centripetal_acceleration = (float)param[3];
        c->arc_brake_distance = (float)param[4];
        return 0;
    }
    int failed = 0;
    failed |= read_whole_setting(mom, "SPEED_LIMIT", &c->reverse_feed_limit);
    failed |= read_whole_setting(mom, "FEED_MAX", &c->max_feed);
    failed |= read_whole_setting(mom, "a", &c->acceleration);
    failed |= read_whole_setting(mom, "acenter", &c->centripetal_acceleration);
    c->arc_brake_distance = 50.0f;
    if (failed == 0) {
        int elements = readable_elements(mom, "valtor_param", 5);
        if (elements > 0 && notes->count < input_note_capacity)
            std::snprintf(notes->text[notes->count++], message_size,
                          "\n Внимание: в mom_valtor_param %d из 5 элементов - установки взяты "
                          "из mom_SPEED_LIMIT, mom_FEED_MAX, mom_a, mom_acenter (целые), "
                          "дистанция торможения на окружности 50 \n",
                          elements);
        return 0;
    }
    static const char message[] =
        " Переменные не установлены: SPEED_LIMIT, FEED_MAX, a, acenter, circle_dist- "
        "TCL переменная mom_valtor_param[0..4]";
    log_message(log_note, "%s", message);
    uc1601(message, valtor.show_messages);
    return -1;
}

/* Reads a required file name; on failure the run stops with `message`. */
static int read_path(UF_MOM_id_t mom, const char *name, const char *message, char **path)
{
    int status = read_text(mom, name, path);
    if (status == 0 && *path != nullptr)
        return 0;
    report_status(status);
    log_message(log_note, "%s", message);
    uc1601(message, valtor.show_messages);
    return -1;
}

/* Finds the temporary directory, opens the run log for appending and
 * writes the run's opening lines.  The run goes on without a log when it
 * cannot be opened or would be the source or the output. */
static void open_run_log(const char *source, const char *dest, char log_path[log_path_size])
{
    char *host_dir = nullptr;
    const char *dir = nullptr;
    if (UF_translate_variable("UGII_TEMP_DIR", &host_dir) == 0 && host_dir != nullptr &&
        host_dir[0] != '\0')
        dir = host_dir;
    else if (std::getenv("TEMP") != nullptr && std::getenv("TEMP")[0] != '\0')
        dir = std::getenv("TEMP");

    /* The host's text lives only until its next call: keep a copy.  A
     * directory too long for the path is no directory at all. */
    char dir_copy[log_path_size];
    char path[log_path_size];
    dir_copy[0] = '\0';
    path[0] = '\0';
    if (dir != nullptr) {
        int n = std::snprintf(path, sizeof path, "%s%s", dir, log_name);
        if (n > 0 && n < (int)sizeof path) {
            std::snprintf(dir_copy, sizeof dir_copy, "%s", dir);
            valtor.log_file = open_log_file(path, source, dest);
        } else {
            path[0] = '\0';
        }
    }
    if (valtor.log_file == nullptr)
        log_message(log_note, " Can't append log file ");
    std::snprintf(log_path, log_path_size, "%s", path);

    /* The directory and the path whole: a log line holds more than either
     * with its words. */
    static_assert(log_text_size > log_path_size + 16, "a log line holds the log path");
    char time_text[time_text_size];
    valtor.run_time = (int64_t)std::time(nullptr);
    format_local_time(valtor.run_time, time_text);
    log_message(log_note, "%s",
                "\n #********************************************************************");
    log_message(log_note, "%s", "\n Старт преобразований...............");
    log_message(log_note, "\n Дата: %s ", time_text);
    log_message(log_note, "ENV(TEMP)= %s ", dir_copy);
    log_message(log_note, "\n PATH= %s ", path);
}

static void close_run_log(void)
{
    char text[message_size];
    char time_text[time_text_size];
    valtor.run_time = (int64_t)std::time(nullptr);
    format_local_time(valtor.run_time, time_text);
    std::snprintf(text, sizeof text, " Конец преобразований.......: %s ", time_text);
    log_message(log_note, "%s", text);
    log_message(log_note, "%s", star_line);
    close_log_file();
}

/* Sums and time of a converted program, to the listing, the log and, when
 * messages are on, the summary box.  Returns Time_cnt's result. */
static int report_sums_and_time(const char *dest)
{
    const converter_state *s = &valtor.state;
    char text[message_size];
    compose_check_sums(text);
    UF_UI_write_listing_window(text);
    std::snprintf(text, sizeof text, "\n SUMX= %10.2f ", s->sum_x);
    log_message(log_note, "%s", text);
    std::snprintf(text, sizeof text, "\n SUMY= %10.2f ", s->sum_y);
    log_message(log_note, "%s", text);
    std::snprintf(text, sizeof text, "\n SUMZ= %10.2f ", s->sum_z);
    log_message(log_note, "%s", text);

    int result = Time_cnt(dest);
    if (result == time_source_failed) {
        log_message(log_error_source, "%s", " \n Ошибка открытия исходной программы - Time_cnt");
        uc1601("Time_cnt\nОшибка открытия исходной программы", valtor.show_messages);
        return result;
    }
    if (result != time_done)
        return result;

    float t = s->program_time, minutes, rest;
    int32_t hours;
    post_time_figures(t, &minutes, &hours, &rest);
    compose_time_line(text, t, minutes, hours, rest);
    list_and_log(text);
    if (valtor.show_messages) {
        std::snprintf(text, sizeof text,
                      "Контр.суммы:\n\n SUMX=%8.2f mm\n SUMY=%8.2f mm\n SUMZ=%8.2f mm\n\n"
                      "Время УП:\n\n %10.0f (сек)= %.1f (мин)= %d (ч) %.1f (мин)",
                      s->sum_x, s->sum_y, s->sum_z, t, minutes, (int)hours, rest);
        const char *texts[1] = {text};
        int response = 0;
        report_status(UF_UI_message_dialog("Valtor", UF_UI_MESSAGE_INFORMATION, texts, 1, 1,
                                           nullptr, &response));
    }
    return 0;
}

/* Converts, times and reports.  Returns the result code for
 * "valtor_error": Ptp_to_up's when it failed, else Time_cnt's. */
static int convert_and_report(const char *source, const char *dest)
{
    int result = Ptp_to_up(source, dest);
    if (result == convert_output_failed) {
        log_message(log_error_output, "%s", " \n Ошибка создания выходной программы - Ptp_to_up");
        uc1601("Ptp_to_up\nОшибка создания выходной программы", valtor.show_messages);
    } else if (result == convert_source_failed) {
        log_message(log_error_source, "%s", " \n Ошибка открытия исходной программы - Ptp_to_up");
        uc1601("Ptp_to_up\nОшибка открытия исходной программы", valtor.show_messages);
    } else if (result == convert_done) {
        result = report_sums_and_time(dest);
    }

    char text[message_size];
    std::snprintf(text, sizeof text, "\n Общее число ошибок допущенных при преобразовании:= %d \n",
                  (int)valtor.error_count);
    list_and_log(text);
    if (valtor.error_count != 0 && valtor.show_messages) {
        std::snprintf(text, sizeof text,
                      "Внимание ! \n Число ошибок полученных при преобразовании = %d \n "
                      "Программу использовать НЕЛЬЗЯ",
                      (int)valtor.error_count);
        const char *texts[1] = {text};
        int response = 0;
        report_status(
            UF_UI_message_dialog("Valtor", UF_UI_MESSAGE_WARNING, texts, 1, 1, nullptr, &response));
    }
    return result;
}

static void set_whole_text(UF_MOM_id_t mom, const char *name, float value)
{
    char text[message_size];
    std::snprintf(text, sizeof text, "%.0f", value);
    report_status(UF_MOM_set_string(mom, name, text));
}

/* The result variables: "valtor_error" `result`, the sums and times of
 * the state, "valtor_error_count" `error_count`, and "valtor_report_error"
 * `report_error` (why a requested report was not written, "" when it was).
 * With no report asked for (`report_error` NULL) a "valtor_report_error"
 * of an earlier call is emptied, never created. */
static void write_results(UF_MOM_id_t mom, int result, int32_t error_count,
                          const char *report_error)
{
    const converter_state *s = &valtor.state;
    report_status(UF_MOM_set_int(mom, "valtor_error", result));
    set_whole_text(mom, "valtor_time", s->program_time);
    set_whole_text(mom, "valtor_time2", s->program_time2);
    set_whole_text(mom, "SUMX", s->sum_x);
    set_whole_text(mom, "SUMY", s->sum_y);
    set_whole_text(mom, "SUMZ", s->sum_z);
    report_status(UF_MOM_set_int(mom, "valtor_error_count", error_count));
    char *earlier = nullptr;
    if (report_error == nullptr && read_text(mom, "valtor_report_error", &earlier) == 0 &&
        earlier != nullptr)
        report_error = "";
    UF_free(earlier);
    if (report_error != nullptr)
        report_status(UF_MOM_set_string(mom, "valtor_report_error", report_error));
}

/* True when "valtor_report_file" names a report (a text not empty). */
static bool report_asked_for(UF_MOM_id_t mom)
{
    char *paths = nullptr;
    bool asked =
        read_text(mom, "valtor_report_file", &paths) == 0 && paths != nullptr && paths[0] != '\0';
    UF_free(paths);
    return asked;
}

/* The results of a run that stopped before converting, so that nothing of
 * an earlier call stands for this one: no sums, no time, one error. */
static void write_stopped_results(UF_MOM_id_t mom)
{
    converter_state *s = &valtor.state;
    s->sum_x = s->sum_y = s->sum_z = 0.0f;
    s->program_time = s->program_time2 = 0.0f;
    write_results(mom, run_stopped_before_converting, stopped_run_error_count,
                  report_asked_for(mom) ? "отчёт не записан: преобразование не выполнялось - "
                                          "не установлены переменные"
                                        : nullptr);
}

/* The post run, from the MOM handle to the result variables. */
static void run_post(char *param)
{
    UF_MOM_id_t mom = nullptr;
    const char *failure = nullptr;
    if (ask_mom_session(param, &mom, &failure) != 0) {
        log_message(log_note, "%s", failure);
        return;
    }

    char *text = nullptr;
    int status = read_text(mom, "valtor_output_mes", &text);
    valtor.show_messages = switch_is_on(text);
    if (status != 0 || text == nullptr) {
        report_status(status);
        log_message(log_note, "%s",
                    " Переменные не установлены: вывод сообщений -  TCL переменная  "
                    "mom_valtor_output_mes");
    }

    input_notes notes = {};
    note_switch_text(&notes, "valtor_output_mes", text, valtor.show_messages);
    UF_free(text);

    if (read_settings(mom, &notes) != 0) {
        write_stopped_results(mom);
        return;
    }

    status = read_text(mom, "valtor_feed_code", &text);
    valtor.settings.feed_coding = 0;
    if (switch_is_on(text))
        valtor.settings.feed_coding = 1;
    note_switch_text(&notes, "valtor_feed_code", text, valtor.settings.feed_coding);
    if (status != 0 || text == nullptr)
        report_status(status);
    UF_free(text);

    status = read_text(mom, "valtor_seqno", &text);
    valtor.settings.five_digit_numbering = text != nullptr ? leading_integer(text) : 0;
    if (status != 0 || text == nullptr) {
        report_status(status);
        log_message(log_note, "%s",
                    " Переменные не установлены: нумерация кадров 3 или 5 знаков -  TCL "
                    "переменная  mom_valtor_seqno");
    }
    UF_free(text);

    char *dest = nullptr;
    if (read_path(mom, "valtor_ptp_file_name",
                  " Переменные не установлены: исходный файл с программой - TCL переменная "
                  "mom_valtor_ptp_file_name = ptp_file_name",
                  &dest) != 0) {
        write_stopped_results(mom);
        return;
    }
    char *source = nullptr;
    if (read_path(mom, "valtor_file_name",
                  " Переменные не установлены: временный файл (копия) с программой - TCL "
                  "переменная mom_valtor_file_name",
                  &source) != 0) {
        UF_free(dest);
        write_stopped_results(mom);
        return;
    }
    char *part = nullptr;
    status = read_text(mom, "part_name", &part);
    if (status != 0 || part == nullptr)
        report_status(status);

    report_status(UF_UI_open_listing_window());
    UF_UI_write_listing_window("Преобразование управляющей программы в формат Н33 .........");
    valtor.error_count = 0;

    char log_path[log_path_size];
    open_run_log(source, dest, log_path);
    write_settings_lines(list_and_log);
    for (int i = 0; i < notes.count; i++)
        list_and_log(notes.text[i]);

    char line[message_size];
    std::snprintf(line, sizeof line, "\n Part = %s ", part != nullptr ? part : "");
    log_message(log_note, "%s", line);
    UF_free(part);
    log_message(log_note, "%s", "\n ");
    std::snprintf(line, sizeof line, "\n File name (source) = %s ", source);
    log_message(log_note, "%s", line);
    std::snprintf(line, sizeof line, "\n File name (dest) = %s ", dest);
    log_message(log_note, "%s", line);

    /* A report asked for is recorded through the conversion and the time
     * estimate and written once the results are known. */
    char report_problem[report_problem_size];
    report_problem[0] = '\0';
    int reporting =
        begin_requested_report(mom, source, dest, log_path, report_problem, sizeof report_problem);
    int result = convert_and_report(source, dest);
    if (reporting > 0 && end_requested_report(source, result, report_problem,
                                                  sizeof report_problem) != 0)
        reporting = -1;
    if (reporting < 0) {
        char notice[report_problem_size + 32];
        std::snprintf(notice, sizeof notice, "\n Внимание: %s\n", report_problem);
        list_and_log(notice);
    }
    close_run_log();

    UF_free(dest);
    UF_free(source);
    write_results(mom, result, valtor.error_count,
                  reporting == 0  ? nullptr
                  : reporting < 0 ? report_problem
                                  : "");
}

extern "C" PLUGIN_EXPORT void ufusr(char *param, int *retcode, int param_len)
{
    (void)param_len;
    c_numbers_scope numbers;
    begin_c_numbers(&numbers);
    int status = UF_initialize();
    if (status != 0) {
        report_status(status);
        *retcode = 0;
        end_c_numbers(&numbers);
        return;
    }

    int module = 0;
    report_status(UF_ask_application_module(&module));
    if (module != UF_APP_CAM) {
        uc1601("Вызов DLL - производится из модуля обработки - при запуске постпроцессора", 1);
        report_status(
            UF_UI_display_nonmodal_msg("VALTOR", "Преобразование программы в формат H33\n", 1));
        run_interactive();
    } else {
        run_post(param);
    }

    report_status(UF_terminate());
    *retcode = 0;
    end_c_numbers(&numbers);
}

/* Unload as soon as the call has returned: every call starts from the
 * zero module state. */
extern "C" PLUGIN_EXPORT int ufusr_ask_unload(void)
{
    return 1;
}
