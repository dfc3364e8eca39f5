/* The report files of a post run: each path named by "valtor_report_file"
 * is checked and opened as a temporary file when the run begins, and gets
 * the record in the format of its extension when the run ends. */
#include "report_files.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "file_identity.h"
#include "output_replacement.h"
#include "report_format.h"

namespace {

/* What a refused path is the same file as, for its message. */
const char *const taken_roles[] = {"исходная программа", "выходная программа",
                                   "протокол преобразования"};

/* Why `path` cannot be a report of this run: 0 when it can, else -1 with
 * the reason in problem. */
int check_report_path(const char *path, const char *const taken[], int taken_count,
                      const report_file_set *set, char *problem, size_t size)
{
    if (report_format_of(path) == format_unknown) {
        snprintf(problem, size,
                 "отчёт %s не записан: формат не задан расширением (.json, .csv или .html)", path);
        return -1;
    }
    for (int k = 0; k < taken_count; k++) {
        if (taken[k] == nullptr || taken[k][0] == '\0' || !names_same_destination(path, taken[k]))
            continue;
        const char *role = k < (int)(sizeof taken_roles / sizeof taken_roles[0])
                               ? taken_roles[k]
                               : "файл преобразования";
        snprintf(problem, size, "отчёт %s не записан: это тот же файл, что и %s (%s)", path,
                 role, taken[k]);
        return -1;
    }
    for (int k = 0; k < set->count; k++) {
        const char *earlier = set->files[k].path;
        if (names_same_destination(path, earlier)) {
            snprintf(problem, size, "отчёт %s не записан: это тот же файл, что и отчёт %s", path,
                     earlier);
            return -1;
        }
    }
    if (std::strlen(path) >= (size_t)path_capacity) {
        snprintf(problem, size, "отчёт не записан: путь длиннее %d символов", path_capacity - 1);
        return -1;
    }
    if (set->count == report_files_max) {
        snprintf(problem, size, "отчёт %s не записан: отчётов больше %d", path,
                 report_files_max);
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
            snprintf(problem, size,
                     "отчёт %s не записан: это не обычный файл (папка, канал или устройство)",
                     path);
        else
            snprintf(problem, size, "отчёт %s не записан: файл не создан (%s)", path,
                     strerror(errno));
        return -1;
    }
    report->format = report_format_of(path);
    snprintf(report->path, sizeof report->path, "%s", path);
    set->count++;
    return 0;
}

int write_report(report_file *report, const conversion_record &record)
{
    switch (report->format) {
    case format_json: return write_json_report(report->file, record);
    case format_csv: return write_csv_report(report->file, record);
    default: return write_html_report(report->file, record);
    }
}

} // namespace

int begin_report_files(report_file_set *set, const char *paths, const char *const taken[],
                       int taken_count, char *problem, size_t size)
{
    set->count = 0;
    int status = 0;
    char reason[2048];
    for (const char *start = paths;;) {
        const char *end = std::strchr(start, '\n');
        size_t length = end != nullptr ? (size_t)(end - start) : std::strlen(start);
        if (length > 0) {
            std::string path(start, length);
            if ((check_report_path(path.c_str(), taken, taken_count, set, reason,
                                   sizeof reason) != 0 ||
                 open_report_file(set, path.c_str(), reason, sizeof reason) != 0) &&
                status == 0) {
                snprintf(problem, size, "%s", reason);
                status = -1;
            }
        }
        if (end == nullptr)
            break;
        start = end + 1;
    }
    return status;
}

int finish_report_files(report_file_set *set, const conversion_record &record, char *problem,
                        size_t size)
{
    int status = 0;
    for (int k = 0; k < set->count; k++) {
        report_file *report = &set->files[k];
        const char *failure = nullptr;
        int written = record.incomplete ? 0 : write_report(report, record);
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
                snprintf(problem, size, "отчёт %s не записан: %s", report->path, failure);
            status = -1;
        }
    }
    set->count = 0;
    return status;
}

void abandon_report_files(report_file_set *set)
{
    for (int k = 0; k < set->count; k++)
        abandon_replacement(&set->files[k].replacement, &set->files[k].file);
    set->count = 0;
}
