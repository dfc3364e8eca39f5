/* The report files of a post run: each path named by "valtor_report_file"
 * gets the record in the format of its extension. */
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "conversion_record.h"
#include "report_format.h"

/* Removes a report that did not come out whole (a regular file only). */
static void remove_incomplete_report(const std::string &path)
{
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error))
        std::remove(path.c_str());
}

/* Writes one report file; 0, or -1 with the reason in problem. */
static int write_report_file(const std::string &path, const conversion_record &record,
                             char *problem, size_t size)
{
    report_format format = report_format_of(path);
    if (format == format_unknown) {
        snprintf(problem, size,
                 "отчёт %s не записан: формат не задан расширением (.json, .csv или .html)",
                 path.c_str());
        return -1;
    }
    if (record.incomplete) {
        snprintf(problem, size, "отчёт %s не записан: не хватило памяти для записи преобразования",
                 path.c_str());
        return -1;
    }
    FILE *file = fopen(path.c_str(), "w");
    if (file == nullptr) {
        snprintf(problem, size, "отчёт %s не записан: файл не создан (%s)", path.c_str(),
                 strerror(errno));
        return -1;
    }
    int status = format == format_json  ? write_json_report(file, record)
                 : format == format_csv ? write_csv_report(file, record)
                                        : write_html_report(file, record);
    if (fclose(file) != 0)
        status = -1;
    if (status != 0) {
        remove_incomplete_report(path);
        snprintf(problem, size, "отчёт %s не записан: ошибка записи", path.c_str());
        return -1;
    }
    return 0;
}

int write_report_files(const char *paths, const conversion_record &record, char *problem,
                       size_t size)
{
    int status = 0;
    problem[0] = '\0';
    const char *start = paths;
    for (;;) {
        const char *end = strchr(start, '\n');
        size_t length = end != nullptr ? (size_t)(end - start) : strlen(start);
        if (length > 0) {
            char reason[1024];
            if (write_report_file(std::string(start, length), record, reason, sizeof reason) != 0 &&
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
