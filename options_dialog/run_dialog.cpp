/* One dialog run: the post's option variables are read into
 * option_values, the dialog runs, and option_values is written back. */
#include "run_dialog.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dialog_callbacks.h"
#include "kesvan_options.h"
#include "plugin_session.h"
#include "reporting.h"
#include "uf_core.h"
#include "uf_ui.h"

/* Capacity of the template path, terminator included.  A path that does
 * not fit is refused, never cut into another path. */
constexpr size_t template_path_size = 256;

static constexpr char template_name[] = "kesvan.dlg";

/* The post's variables that are read, one bit each in the set of those
 * the post had given (a text that exists, an array that reads whole).
 * After anything but OK only the variables of that set are written back,
 * so none is created that the post had not set. */
enum post_variable : unsigned {
    given_case_method = 1u << 0,
    given_case_machine = 1u << 1,
    given_valtor_param = 1u << 2,
    given_ugpost_param = 1u << 3,
    given_spindle = 1u << 4,
    given_arc_mode = 1u << 5,
    given_min_arc_radius = 1u << 6,
    given_min_arc_length = 1u << 7,
    given_end_code = 1u << 8,
    given_rewind_stop = 1u << 9,
    given_valtor_seqno = 1u << 10,
    given_trans_output_mode = 1u << 11,
    given_everything = (1u << 12) - 1,
};

/* The MOM text `name` (NULL when it does not exist), with `bit` added to
 * *given when it exists. */
static char *read_given_text(UF_MOM_id_t mom, const char *name, unsigned bit, unsigned *given)
{
    char *text = nullptr;
    UF_MOM_ask_string(mom, name, &text);
    if (text != nullptr)
        *given |= bit;
    return text;
}

/* The index of the MOM text `name` in `table`, by exact equality; the
 * default when the variable has no value or equals no text. */
static int lookup_text(UF_MOM_id_t mom, const char *name, const char *const *table, int count,
                       int default_index, unsigned bit, unsigned *given)
{
    char *text = read_given_text(mom, name, bit, given);
    int index = default_index;
    if (text != nullptr) {
        for (int i = 0; i < count; i++) {
            if (strcmp(text, table[i]) == 0) {
                index = i;
                break;
            }
        }
        UF_free(text);
    }
    return index;
}

static double real_of(const char *text)
{
    return strtod(text, nullptr);
}

static double integer_of(const char *text)
{
    return (double)strtol(text, nullptr, 10);
}

/* The MOM text `name` as a number read by number_of, or default_value when
 * there is no such text. */
static double read_number(UF_MOM_id_t mom, const char *name, double (*number_of)(const char *),
                          double default_value, unsigned bit, unsigned *given)
{
    char *text = read_given_text(mom, name, bit, given);
    if (text == nullptr)
        return default_value;
    double value = number_of(text);
    UF_free(text);
    return value;
}

/* The MOM text `name` as a double (a text that is no number gives 0). */
static double read_double(UF_MOM_id_t mom, const char *name, double default_value, unsigned bit,
                          unsigned *given)
{
    return read_number(mom, name, real_of, default_value, bit, given);
}

/* The MOM text `name` as a whole number; a number that does not fit 32
 * bits saturates.  Every long is on the right side of the int32 limits
 * also as a double, and every int32 is exact in one. */
static int32_t read_integer(UF_MOM_id_t mom, const char *name, int32_t default_value, unsigned bit,
                            unsigned *given)
{
    double value = read_number(mom, name, integer_of, default_value, bit, given);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return (int32_t)value;
}

/* Reads a whole array; one that does not read keeps `values` and its
 * status is reported with the element that failed, "mom_NAME(I)". */
static void read_array(UF_MOM_id_t mom, const char *name, int count, double *values, unsigned bit,
                       unsigned *given)
{
    int status = UF_MOM_ask_double_array(mom, name, count, values);
    if (status == 0) {
        *given |= bit;
        return;
    }
    char element[subject_size];
    snprintf(element, sizeof element, "mom_%s(%d)", name, readable_elements(mom, name, count));
    report_status_of(status, element);
}

static void write_array(UF_MOM_id_t mom, const char *name, int count, const double *values)
{
    report_status(UF_MOM_set_double_array(mom, name, count, values));
}

/* The template path from "mode_load_dir_dlg" (a complete path, used as
 * it is) or the post directory followed by the template name.  False when
 * the path does not fit the buffer. */
static bool template_path(UF_MOM_id_t mom, const char *post_dir, char path[template_path_size])
{
    char *given = nullptr;
    UF_MOM_ask_string(mom, "mode_load_dir_dlg", &given);
    bool fits;
    if (given != nullptr) {
        fits = strlen(given) < template_path_size;
        if (fits)
            strcpy(path, given);
        UF_free(given);
    } else {
        fits = strlen(post_dir) + strlen(template_name) < template_path_size;
        if (fits) {
            strcpy(path, post_dir);
            strcat(path, template_name);
        }
    }
    return fits;
}

/* Reads the post's variables into option_values; the set of those the
 * post had given (post_variable bits). */
static unsigned read_options(UF_MOM_id_t mom)
{
    option_values_record &v = option_values;
    unsigned given = 0;
    v.method_index =
        lookup_text(mom, "case_method", method_names, method_count, 0, given_case_method, &given);
    syslog_printf("\n mom_case_method=%s (%d)", method_names[v.method_index], v.method_index);
    v.machine_index = (int8_t)lookup_text(mom, "case_machine", machine_names, machine_count, 5,
                                          given_case_machine, &given);
    syslog_printf("\n mom_case_machine=%s (%d)", machine_names[v.machine_index], v.machine_index);
    read_array(mom, "valtor_param", valtor_param_count, v.valtor_param, given_valtor_param, &given);
    read_array(mom, "ugpost_param", ugpost_param_count, v.ugpost_param, given_ugpost_param, &given);
    read_array(mom, "case_machine_tool_spindle", spindle_param_count, v.machine_tool_spindle,
               given_spindle, &given);
    v.arc_mode_index = lookup_text(mom, "kin_arc_output_mode", arc_mode_names, arc_mode_count, 0,
                                   given_arc_mode, &given);
    syslog_printf("\n mom_kin_arc_output_mode=%s (%d) ", arc_mode_names[v.arc_mode_index],
                  v.arc_mode_index);
    v.min_arc_radius = read_double(mom, "kin_min_arc_radius", 0.16, given_min_arc_radius, &given);
    syslog_printf("\n mom_kin_min_arc_radius=%.2lf", v.min_arc_radius);
    v.min_arc_length = read_double(mom, "kin_min_arc_length", 0.1, given_min_arc_length, &given);
    syslog_printf("\n mom_kin_min_arc_length=%.2lf", v.min_arc_length);
    v.end_of_program_code =
        read_integer(mom, "sys_end_of_program_code", 30, given_end_code, &given);
    syslog_printf("\n mom_sys_end_of_program_code=%d", v.end_of_program_code);
    v.rewind_stop_index = lookup_text(mom, "sys_rewind_stop_code", rewind_stop_codes,
                                      rewind_stop_count, 1, given_rewind_stop, &given);
    syslog_printf("\n mom_sys_rewind_stop_code=%s (%d)", rewind_stop_codes[v.rewind_stop_index],
                  v.rewind_stop_index);
    v.valtor_seqno = read_integer(mom, "valtor_seqno", 0, given_valtor_seqno, &given);
    syslog_printf("\n mom_valtor_seqno=%d\n", v.valtor_seqno);
    /* Not shown by the dialog (OK sets it from the form): kept only to be
     * given back when the dialog is not accepted. */
    v.trans_output_mode =
        read_integer(mom, "trans_output_mode", 0, given_trans_output_mode, &given);
    return given;
}

/* Indexes that name no text are normalised before they are written. */
static void normalise_indexes(void)
{
    option_values_record &v = option_values;
    if (v.method_index < 0 || v.method_index >= method_count)
        v.method_index = 0;
    /* "H33" (10) has no setting of its own in the post: it goes out as the
     * model whose limits it shares. */
    if (v.machine_index < 0 || v.machine_index > 9)
        v.machine_index = 5;
    /* Guards the table look-up should a template offer more arc modes. */
    if (v.arc_mode_index < 0 || v.arc_mode_index >= arc_mode_count)
        v.arc_mode_index = 0;
    if (v.rewind_stop_index < 0 || v.rewind_stop_index >= rewind_stop_count)
        v.rewind_stop_index = 1;
}

/* Writes option_values to the variables of the set `written`
 * (post_variable bits), each with its trace line. */
static void write_options(UF_MOM_id_t mom, unsigned written)
{
    normalise_indexes();
    option_values_record &v = option_values;
    if (written & given_case_method) {
        UF_MOM_set_string(mom, "case_method", method_names[v.method_index]);
        syslog_printf("\n mom_case_method=%s (%d)", method_names[v.method_index], v.method_index);
    }
    if (written & given_case_machine) {
        UF_MOM_set_string(mom, "case_machine", machine_names[v.machine_index]);
        syslog_printf("\n mom_case_machine=%s (%d)", machine_names[v.machine_index],
                      v.machine_index);
    }
    if (written & given_valtor_param)
        write_array(mom, "valtor_param", valtor_param_count, v.valtor_param);
    if (written & given_ugpost_param)
        write_array(mom, "ugpost_param", ugpost_param_count, v.ugpost_param);
    if (written & given_trans_output_mode) {
        UF_MOM_set_int(mom, "trans_output_mode", v.trans_output_mode);
        syslog_printf("\n mom_trans_output_mode=%d", v.trans_output_mode);
    }
    if (written & given_spindle)
        write_array(mom, "case_machine_tool_spindle", spindle_param_count, v.machine_tool_spindle);
    if (written & given_arc_mode) {
        UF_MOM_set_string(mom, "kin_arc_output_mode", arc_mode_names[v.arc_mode_index]);
        syslog_printf("\n mom_kin_arc_output_mode=%s (%d)", arc_mode_names[v.arc_mode_index],
                      v.arc_mode_index);
    }
    if (written & given_min_arc_radius) {
        UF_MOM_set_double(mom, "kin_min_arc_radius", v.min_arc_radius);
        syslog_printf("\n mom_kin_min_arc_radius=%.2lf", v.min_arc_radius);
    }
    if (written & given_min_arc_length) {
        UF_MOM_set_double(mom, "kin_min_arc_length", v.min_arc_length);
        syslog_printf("\n mom_kin_min_arc_length=%.2lf", v.min_arc_length);
    }
    if (written & given_end_code) {
        UF_MOM_set_double(mom, "sys_end_of_program_code", (double)v.end_of_program_code);
        syslog_printf("\n mom_sys_end_of_program_code=%.0lf", (double)v.end_of_program_code);
    }
    if (written & given_rewind_stop) {
        UF_MOM_set_string(mom, "sys_rewind_stop_code", rewind_stop_codes[v.rewind_stop_index]);
        syslog_printf("\n mom_sys_rewind_stop_code=%s (%d)", rewind_stop_codes[v.rewind_stop_index],
                      v.rewind_stop_index);
    }
    if (written & given_valtor_seqno) {
        UF_MOM_set_int(mom, "valtor_seqno", v.valtor_seqno);
        syslog_printf("\n mom_valtor_seqno=%d \n", v.valtor_seqno);
    }
}

static void write_case_button(UF_MOM_id_t mom, int index)
{
    UF_MOM_set_string(mom, "case_button", case_button_texts[index]);
    syslog_printf(" mom_case_button=%s", case_button_texts[index]);
}

/* The template could not be loaded: only "case_button" tells the post. */
static int report_load_failure(UF_MOM_id_t mom)
{
    const char *text = case_button_texts[case_button_error_load_dlg];
    UF_MOM_set_string(mom, "case_button", text);
    syslog_printf("Warning : mom_case_button=%s", text);
    UF_print_syslog("Ошибка загрузки шаблона диалога\n -Ошибка памяти- \n", 0);
    return -1;
}

int run_dialog(char *param)
{
    int module = 0;
    UF_ask_application_module(&module);
    if (module != UF_APP_CAM) {
        uc1601("Запуск DLL - производится из модуля CAM - MOM\nDLL terminated...", 1);
        return 0;
    }
    char *post_dir = nullptr;
    UF_translate_variable("UGII_CAM_POST_DIR", &post_dir);
    if (post_dir == nullptr) {
        uc1601("Ошибка : переменная UGII_CAM_POST_DIR не определена\nDLL terminated...", 1);
        return 0;
    }
    UF_MOM_id_t mom = nullptr;
    const char *failure = nullptr;
    if (ask_mom_session(param, &mom, &failure) != 0)
        return 0;
    UF_print_syslog(" DLL variables -> read \n", 0);

    char path[template_path_size];
    if (!template_path(mom, post_dir, path))
        return report_load_failure(mom);
    syslog_printf("\n mom_mode_load_dir_dlg=%s ", path);
    unsigned given = read_options(mom);

    int response = 0;
    int status =
        UF_STYLER_create_dialog(path, callback_table, callback_table_size, nullptr, &response);
    if (status != 0) {
        report_status(status);
        return report_load_failure(mom);
    }
    UF_print_syslog(" DLL variables ->write \n", 0);
    if (response == UF_STYLER_RESPONSE_OK)
        write_case_button(mom, case_button_ok);
    else if (response == 3 || response == 4 || response == 9)
        write_case_button(mom, case_button_cancel);
    /* Accepted, the dialog's values go to every variable; otherwise the
     * post gets back its own, and only those it had set. */
    write_options(mom, response == UF_STYLER_RESPONSE_OK ? given_everything : given);
    return 0;
}
