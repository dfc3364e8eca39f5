/* The report files of a post run: each path named by "valtor_report_file"
 * is checked and opened as a temporary file when the run begins, gets
 * each output line in the format of its extension as the run converts,
 * and the rest of the record when the run ends. */
#include "report_files.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <new>
#include <string>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "file_identity.h"
#include "output_replacement.h"
#include "report_html.h"
#include "report_format.h"
#include "run_log.h"

namespace {

/* A reason into problem[size], cut when it is too long (as every message
 * is). */
void say(char *problem, size_t size, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(gnu_printf, 3, 4)))
#endif
    ;
void say(char *problem, size_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    format_message(problem, size, format, args);
    va_end(args);
}

/* What a refused path is the same file as, for its message. */
const char *const taken_roles[] = {"исходная программа", "выходная программа",
                                   "протокол преобразования"};

/* Why `path` cannot be a report of this run: 0 when it can, else -1 with
 * the reason in problem. */
int check_report_path(const char *path, const char *const taken[], int taken_count,
                      const report_file_set *set, char *problem, size_t size)
{
    if (report_format_of(path) == format_unknown) {
        say(problem, size,
            "отчёт %s не записан: формат не задан расширением (.json, .csv или .html)", path);
        return -1;
    }
    for (int k = 0; k < taken_count; k++) {
        if (taken[k] == nullptr || taken[k][0] == '\0' || !names_same_destination(path, taken[k]))
            continue;
        const char *role = k < (int)(sizeof taken_roles / sizeof taken_roles[0])
                               ? taken_roles[k]
                               : "файл преобразования";
        say(problem, size, "отчёт %s не записан: это тот же файл, что и %s (%s)", path, role,
            taken[k]);
        return -1;
    }
    for (int k = 0; k < set->count; k++) {
        const char *earlier = set->files[k].path;
        if (names_same_destination(path, earlier)) {
            say(problem, size, "отчёт %s не записан: это тот же файл, что и отчёт %s", path,
                earlier);
            return -1;
        }
    }
    if (std::strlen(path) >= (size_t)path_capacity) {
        say(problem, size, "отчёт не записан: путь длиннее %d символов", path_capacity - 1);
        return -1;
    }
    if (set->count == report_files_max) {
        say(problem, size, "отчёт %s не записан: отчётов больше %d", path, report_files_max);
        return -1;
    }
    return 0;
}

/* Opens the report at `path` as the set's next file; 0, or -1 with the
 * reason in problem. */
int open_report_file(report_file_set *set, const char *path, char *problem, size_t size)
{
    report_file *report = &set->files[set->count];
    int kind = path_kind(path);
    if (begin_replacement(&report->replacement, path, &report->file) != 0) {
        if (kind == path_other)
            say(problem, size,
                "отчёт %s не записан: это не обычный файл (папка, канал или устройство)", path);
        else
            say(problem, size, "отчёт %s не записан: файл не создан (%s)", path, strerror(errno));
        return -1;
    }
    report->format = report_format_of(path);
    report->out = nullptr;
    report->summary = nullptr;
    report->errors_spool = report->places_spool = nullptr;
    report->errors_out = report->places_out = nullptr;
    snprintf(report->path, sizeof report->path, "%s", path);
    set->count++;
    return 0;
}

/* Closes the spools that are open (the JSON's, the page's); none is open
 * afterwards. */
void close_spools(report_file *report)
{
    if (report->errors_spool != nullptr)
        fclose(report->errors_spool);
    if (report->places_spool != nullptr)
        fclose(report->places_spool);
    report->errors_spool = report->places_spool = nullptr;
}

/* Frees a file's streaming state. */
void end_stream(report_file *report)
{
    free_report_output(report->out);
    delete report->summary;
    free_report_output(report->errors_out);
    free_report_output(report->places_out);
    close_spools(report);
    report->out = nullptr;
    report->summary = nullptr;
    report->errors_out = report->places_out = nullptr;
}

/* A spool: a temporary file of no name of its own, read and written in
 * binary, that goes when it is closed (or the process ends); NULL when
 * none can be made.  On Windows it is made in the user's temporary folder:
 * tmpfile() there makes its file in the root of the current drive, which
 * a user without administrator's rights may not write to. */
FILE *open_spool(void)
{
#if defined(_WIN32)
    char folder[MAX_PATH + 1], name[MAX_PATH];
    DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length >= sizeof folder || GetTempFileNameA(folder, "h33", 0, name) == 0)
        return nullptr;
    /* GetTempFileNameA made the file; from now on it goes with its handle. */
    HANDLE handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DeleteFileA(name);
        return nullptr;
    }
    int fd = _open_osfhandle((intptr_t)handle, _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    FILE *file = _fdopen(fd, "w+b");
    if (file == nullptr)
        _close(fd);
    return file;
#else
    return std::tmpfile();
#endif
}

/* The JSON's two spools, or none when either cannot be made (the errors
 * and places are then written from the record at the end). */
void start_spools(report_file *report)
{
    report->errors_spool = open_spool();
    report->places_spool = open_spool();
    if (report->errors_spool == nullptr || report->places_spool == nullptr) {
        close_spools(report);
        return;
    }
    report->errors_out = new report_output;
    report->places_out = new report_output;
    start_report_output(report->errors_out, report->errors_spool);
    start_report_output(report->places_out, report->places_spool);
}

/* What a streamed report puts after its lines: 0, -1 when a write failed,
 * report_out_of_memory when memory ran out composing the page. */
int finish_stream(report_file *report, const conversion_record &record)
{
    if (report->summary != nullptr) {
        try {
            finish_page_summary(report->summary, record);
        } catch (const std::bad_alloc &) {
            return report_out_of_memory;
        }
        return write_html_page(report->file, *report->summary);
    }
    if (report->format == format_json) {
        int spooled = report->errors_out != nullptr;
        if (spooled && (finish_report_output(report->errors_out) != 0 ||
                        finish_report_output(report->places_out) != 0))
            return -1;
        end_json_report(report->out, record, spooled ? report->errors_spool : nullptr,
                        spooled ? report->places_spool : nullptr);
    }
    return finish_report_output(report->out);
}

/* The page's summary looks a place's errors up by their indices into the
 * list it is given: it is given the place with its indices counted from
 * its first error, and the place's errors.  (Memory running out here
 * leaves the record incomplete, and no report is written.) */
void add_place_to_page(page_summary *summary, report_place *place,
                       const std::deque<report_error> &errors)
{
    std::vector<int32_t> indices;
    indices.swap(place->errors);
    for (size_t k = 0; k < indices.size(); k++)
        place->errors.push_back((int32_t)k);
    page_summary_add_place(summary, *place, errors);
    place->errors.swap(indices);
}

} // namespace

int begin_report_files(report_file_set *set, const char *paths, const char *const taken[],
                       int taken_count, char *problem, size_t size)
{
    set->count = 0;
    set->writer = nullptr;
    int status = 0;
    char reason[2048];
    for (const char *start = paths;;) {
        const char *end = std::strchr(start, '\n');
        size_t length = end != nullptr ? (size_t)(end - start) : std::strlen(start);
        if (length > 0) {
            std::string path(start, length);
            if ((check_report_path(path.c_str(), taken, taken_count, set, reason, sizeof reason) !=
                     0 ||
                 open_report_file(set, path.c_str(), reason, sizeof reason) != 0) &&
                status == 0) {
                say(problem, size, "%s", reason);
                status = -1;
            }
        }
        if (end == nullptr)
            break;
        start = end + 1;
    }
    return status;
}

bool report_files_show_texts(const report_file_set *set)
{
    for (int i = 0; i < set->count; i++)
        if (set->files[i].format == format_html)
            return true;
    return false;
}

int start_report_streams(report_file_set *set, const conversion_record &record)
{
    set->names = padded_line_names();
    set->spooled = 1;
    try {
        for (int k = 0; k < set->count; k++) {
            report_file *report = &set->files[k];
            if (report->format == format_html) {
                /* The page's detailed places wait in a spool once complete;
                 * without one they stay in the summary. */
                report->summary = new page_summary();
                start_page_summary(report->summary);
                report->places_spool = open_spool();
                page_summary_use_spool(report->summary, report->places_spool);
                continue;
            }
            if (set->writer == nullptr)
                set->writer = start_report_writer();
            report->out = new report_output;
            start_written_report_output(report->out, report->file, set->writer);
            if (report->format == format_json) {
                begin_json_report(report->out, record);
                start_spools(report);
                if (report->errors_out == nullptr)
                    set->spooled = 0;
            } else
                begin_csv_report(report->out);
        }
    } catch (const std::bad_alloc &) {
        abandon_report_files(set);
        return -1;
    }
    return 0;
}

void take_report_line(conversion_record *record, const report_line &line,
                      const report_line_texts *texts)
{
    report_file_set *set = record->files;
    for (int k = 0; set != nullptr && k < set->count; k++) {
        report_file *report = &set->files[k];
        if (report->summary != nullptr)
            page_summary_add_line(report->summary, line, texts);
        else if (report->format == format_json)
            put_json_report_line(report->out, line, set->names, record->line_count);
        else
            put_csv_report_line(report->out, line, set->names);
    }
    record->line_count++;
    if (record->keep_lines) {
        record->lines.push_back(line);
        if (texts != nullptr) {
            record->line_texts.resize(record->lines.size() - 1, report_line_texts{});
            record->line_texts.push_back(*texts);
        }
    }
}

void take_report_place(conversion_record *record, report_place *place,
                       std::deque<report_error> *errors)
{
    report_file_set *set = record->files;
    for (int k = 0; set != nullptr && k < set->count; k++) {
        report_file *report = &set->files[k];
        if (report->summary != nullptr)
            add_place_to_page(report->summary, place, *errors);
        else if (report->errors_out != nullptr)
            put_json_place(report->errors_out, report->places_out, *place, *errors);
    }
    /* Once every report has what it needs of the place, neither it nor its
     * errors stay in the record. */
    if (set != nullptr && set->spooled && !record->keep_lines)
        return;
    for (report_error &error : *errors)
        record->errors.push_back(std::move(error));
    record->places.push_back(std::move(*place));
}

int finish_report_files(report_file_set *set, const conversion_record &record, char *problem,
                        size_t size)
{
    int status = 0;
    for (int k = 0; k < set->count; k++) {
        report_file *report = &set->files[k];
        const char *failure = nullptr;
        int written = record.incomplete ? 0 : finish_stream(report, record);
        end_stream(report);
        if (record.incomplete)
            failure = "не хватило памяти для записи преобразования";
        else if (written == report_out_of_memory)
            failure = "не хватило памяти для страницы отчёта";
        else if (written != 0)
            failure = "ошибка записи";
        if (failure == nullptr && commit_replacement(&report->replacement, &report->file) != 0)
            failure = "файл не закрыт или не переименован на своё место";
        if (failure != nullptr) {
            abandon_replacement(&report->replacement, &report->file);
            if (status == 0)
                say(problem, size, "отчёт %s не записан: %s", report->path, failure);
            status = -1;
        }
    }
    finish_report_writer(set->writer);
    set->writer = nullptr;
    set->count = 0;
    return status;
}

void abandon_report_files(report_file_set *set)
{
    for (int k = 0; k < set->count; k++) {
        end_stream(&set->files[k]);
        abandon_replacement(&set->files[k].replacement, &set->files[k].file);
    }
    finish_report_writer(set->writer);
    set->writer = nullptr;
    set->count = 0;
}
