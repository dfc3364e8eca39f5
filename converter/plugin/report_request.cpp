/* The requested report of a post run: "valtor_report_file" read, the run
 * recorded, the files written. */
#include <cstdio>
#include <cstring>
#include <new>

#include "conversion_observer.h"
#include "report_request.h"

int begin_requested_report(UF_MOM_id_t mom, const char *source, const char *dest, char *problem,
                           size_t size)
{
    char *paths = nullptr;
    if (UF_MOM_ask_string(mom, "valtor_report_file", &paths) != 0 || paths == nullptr ||
        paths[0] == '\0') {
        UF_free(paths);
        return 0;
    }
    conversion_record *record = new (std::nothrow) conversion_record();
    if (record == nullptr || !start_observing(record, source, dest)) {
        delete record;
        UF_free(paths);
        snprintf(problem, size, "отчёт не записан: не хватило памяти для записи преобразования");
        return -1;
    }
    valtor.report_record = record;
    valtor.report_paths = paths;
    return 1;
}

int end_requested_report(int result, char *problem, size_t size)
{
    conversion_record *record = valtor.report_record;
    if (record == nullptr)
        return 0;
    stop_observing();
    const converter_state *s = &valtor.state;
    record->result = {result,   valtor.error_count, s->sum_x,        s->sum_y,
                      s->sum_z, s->program_time,    s->program_time2};
    int status;
    try {
        status = write_report_files(valtor.report_paths, *record, problem, size);
    } catch (const std::bad_alloc &) {
        snprintf(problem, size, "отчёт не записан: не хватило памяти");
        status = -1;
    }
    delete record;
    UF_free(valtor.report_paths);
    valtor.report_record = nullptr;
    valtor.report_paths = nullptr;
    return status;
}
