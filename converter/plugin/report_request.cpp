/* The requested report of a post run: "valtor_report_file" read, its
 * files checked and opened, the run recorded, the files written. */
#include <cstdio>
#include <cstring>
#include <new>

#include "conversion_observer.h"
#include "report_files.h"
#include "report_request.h"
#include "settings_advice.h"

/* Frees what begin_requested_report took; the files must be closed. */
static void release_report(void)
{
    // Deleting a null pointer does nothing, so this also serves when only one of the two
    // allocations succeeded. The pointers are cleared because end_requested_report takes a null
    // report_record to mean that no report is being recorded.
    delete valtor.report_record;
    delete valtor.report_files;
    valtor.report_record = nullptr;
    valtor.report_files = nullptr;
}

// Every return other than 1 leaves report_record null, so the later end_requested_report has
// nothing to finish and answers from problem alone.
int begin_requested_report(UF_MOM_id_t mom, const char *source, const char *dest,
                           const char *log_path, char *problem, size_t size)
{
    char *paths = nullptr;
    if (UF_MOM_ask_string(mom, "valtor_report_file", &paths) != 0 || paths == nullptr ||
        paths[0] == '\0') {
        UF_free(paths);
        return 0;
    }
    valtor.report_record = new (std::nothrow) conversion_record();
    valtor.report_files = new (std::nothrow) report_file_set();
    if (valtor.report_record == nullptr || valtor.report_files == nullptr) {
        release_report();
        UF_free(paths);
        snprintf(problem, size, "отчёт не записан: не хватило памяти для записи преобразования");
        return -1;
    }
    const char *const taken[] = {source, dest, log_path};
    begin_report_files(valtor.report_files, paths, taken, 3, problem, size);
    UF_free(paths);
    // Only when no path at all could be opened is the report given up; with one path refused and
    // another opened, the recording goes on and problem keeps the reason.
    if (valtor.report_files->count == 0) {
        release_report();
        return -1;
    }
    observed_keeping keeping =
        report_files_show_texts(valtor.report_files) ? keep_line_texts : keep_streamed;
    // The streams are started only once observing has begun. If either step fails, observing stops
    // first, then the files are abandoned, and only then are the record and the file set they use
    // deleted.
    if (!start_observing(valtor.report_record, source, dest, keeping, taken_on_report_thread) ||
        start_report_streams(valtor.report_files, *valtor.report_record) != 0) {
        stop_observing();
        abandon_report_files(valtor.report_files);
        release_report();
        snprintf(problem, size, "отчёт не записан: не хватило памяти для записи преобразования");
        return -1;
    }
    valtor.report_record->files = valtor.report_files;
    return 1;
}

int end_requested_report(const char *source, int result, char *problem, size_t size)
{
    conversion_record *record = valtor.report_record;
    if (record == nullptr)
        return problem[0] != '\0' ? -1 : 0;
    /* The report thread goes on writing the lines while the advice's trial
     * conversions run here; the end sections wait for both. */
    report_pipeline *draining = end_observing();
    const converter_state *s = &valtor.state;
    // Copied before the advice is worked out: log_message raises valtor.error_count during a trial
    // conversion too, and the report must show the run's own count.
    const report_result results = {result,   valtor.error_count, s->sum_x,        s->sum_y,
                                   s->sum_z, s->program_time,    s->program_time2};
    report_advice advice;
    if (result == 0 && valtor.error_count > 0 && !record->incomplete)
        work_out_settings_advice(source, &advice);
    finish_report_pipeline(draining);
    record->result = results;
    record->advice = advice;
    /* A path refused when the run began keeps its reason first. */
    char written[2048];
    written[0] = '\0';
    int status;
    try {
        status = finish_report_files(valtor.report_files, *record, written, sizeof written);
    } catch (const std::bad_alloc &) {
        // The files must be closed before release_report deletes their set.
        abandon_report_files(valtor.report_files);
        snprintf(written, sizeof written, "отчёт не записан: не хватило памяти");
        status = -1;
    }
    if (status != 0 && problem[0] == '\0')
        snprintf(problem, size, "%s", written);
    release_report();
    // Judged by problem and not by status: a path refused at the start gives -1 even when the
    // other reports were written.
    return problem[0] != '\0' ? -1 : 0;
}
