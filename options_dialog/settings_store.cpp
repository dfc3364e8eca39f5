/* Settings store: five REG_SZ values under
 * HKEY_CURRENT_USER\Software\Unigraphics Solutions\valtor, each a line of
 * numbers separated by single blanks. */
#include "settings_store.h"

#include <climits>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include "registry.h"
#endif

static const char SETTINGS_KEY[] = "Software\\Unigraphics Solutions\\valtor";

/* Capacity of one value's text, terminator included; a read asks for one
 * byte less so that the text stays terminated. */
#define SETTINGS_TEXT_SIZE 256

static const char *const VALUE_NAMES[] = {"ID", "VALTOR", "UG_POST", "CAVITY", "PARAM"};
#define VALUE_COUNT 5

/* Formats the text of value `index`; false when it does not fit. */
static bool format_value(int index, const stored_settings *v, char text[SETTINGS_TEXT_SIZE])
{
    int length = -1;
    switch (index) {
    case 0:
        length = snprintf(text, SETTINGS_TEXT_SIZE, "%ld %ld",
                          (long)v->method_index, (long)v->machine_index);
        break;
    case 1:
        length = snprintf(text, SETTINGS_TEXT_SIZE, "%.2f %.2f %.2f",
                          v->valtor_param[0], v->valtor_param[1], v->valtor_param[2]);
        break;
    case 2: {
        const double *u = v->ugpost_limits;
        length = snprintf(text, SETTINGS_TEXT_SIZE, "%.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f",
                          u[0], u[1], u[2], u[3], u[4], u[5], u[6], u[7], u[8]);
        break;
    }
    case 3:
        length = snprintf(text, SETTINGS_TEXT_SIZE, "%.2f %.2f",
                          v->ugpost_vertical[0], v->ugpost_vertical[1]);
        break;
    case 4: {
        const int32_t *s = v->machine_tool_spindle;
        length = snprintf(text, SETTINGS_TEXT_SIZE,
                          "%ld %ld %ld %ld %ld %ld %.2f %.2f %ld %ld %ld",
                          (long)v->trans_output_mode, (long)s[0], (long)s[1], (long)s[2],
                          (long)s[3], (long)v->arc_mode_index, v->min_arc_radius,
                          v->min_arc_length, (long)v->end_of_program_code,
                          (long)v->rewind_stop_index, (long)v->valtor_seqno);
        break;
    }
    }
    return length >= 0 && length < SETTINGS_TEXT_SIZE;
}

/* A read whole number that does not fit 32 bits saturates. */
static int32_t to_int32(long value)
{
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return (int32_t)value;
}

/* Reads the numbers of value `index` from `text` into `v`; members whose
 * numbers are missing keep their content.  Returns the conversion count as
 * sscanf gives it (EOF for an empty text). */
static int parse_value(int index, const char *text, stored_settings *v)
{
    int count = 0;
    switch (index) {
    case 0: {
        long method = v->method_index, machine = v->machine_index;
        count = sscanf(text, "%ld %ld", &method, &machine);
        v->method_index = to_int32(method);
        v->machine_index = to_int32(machine);
        break;
    }
    case 1:
        count = sscanf(text, "%lf %lf %lf",
                       &v->valtor_param[0], &v->valtor_param[1], &v->valtor_param[2]);
        break;
    case 2: {
        double *u = v->ugpost_limits;
        count = sscanf(text, "%lf %lf %lf %lf %lf %lf %lf %lf %lf",
                       &u[0], &u[1], &u[2], &u[3], &u[4], &u[5], &u[6], &u[7], &u[8]);
        break;
    }
    case 3:
        count = sscanf(text, "%lf %lf", &v->ugpost_vertical[0], &v->ugpost_vertical[1]);
        break;
    case 4: {
        int32_t *s = v->machine_tool_spindle;
        long whole[9] = {v->trans_output_mode, s[0], s[1], s[2], s[3], v->arc_mode_index,
                         v->end_of_program_code, v->rewind_stop_index, v->valtor_seqno};
        count = sscanf(text, "%ld %ld %ld %ld %ld %ld %lf %lf %ld %ld %ld",
                       &whole[0], &whole[1], &whole[2], &whole[3], &whole[4], &whole[5],
                       &v->min_arc_radius, &v->min_arc_length, &whole[6], &whole[7], &whole[8]);
        v->trans_output_mode = to_int32(whole[0]);
        for (int i = 0; i < 4; i++)
            s[i] = to_int32(whole[1 + i]);
        v->arc_mode_index = to_int32(whole[5]);
        v->end_of_program_code = to_int32(whole[6]);
        v->rewind_stop_index = to_int32(whole[7]);
        v->valtor_seqno = to_int32(whole[8]);
        break;
    }
    }
    return count;
}

int save_settings(const stored_settings *values)
{
    HKEY key;
    char key_class[] = "";
    if (RegCreateKeyExA(HKEY_CURRENT_USER, SETTINGS_KEY, 0, key_class, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE, NULL, &key, NULL) != ERROR_SUCCESS)
        return SETTINGS_NO_KEY;
    for (int i = 0; i < VALUE_COUNT; i++) {
        char text[SETTINGS_TEXT_SIZE];
        memset(text, 0, sizeof text);
        if (!format_value(i, values, text)
            || RegSetValueExA(key, VALUE_NAMES[i], 0, REG_SZ, (const BYTE *)text,
                              (DWORD)(strlen(text) + 1)) != ERROR_SUCCESS) {
            RegCloseKey(key);
            return SETTINGS_IO_FAILED;
        }
    }
    RegCloseKey(key);
    return SETTINGS_OK;
}

int load_settings(stored_settings *values)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return SETTINGS_NO_KEY;
    for (int i = 0; i < VALUE_COUNT; i++) {
        char text[SETTINGS_TEXT_SIZE];
        memset(text, 0, sizeof text);
        DWORD size = SETTINGS_TEXT_SIZE - 1;
        if (RegQueryValueExA(key, VALUE_NAMES[i], NULL, NULL, (LPBYTE)text, &size)
            != ERROR_SUCCESS) {
            RegCloseKey(key);
            return SETTINGS_IO_FAILED;
        }
        int count = parse_value(i, text, values);
        if (count == 0 || count == EOF) {
            RegCloseKey(key);
            return SETTINGS_NO_NUMBER;
        }
    }
    RegCloseKey(key);
    return SETTINGS_OK;
}

int delete_settings(void)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_READ | KEY_WRITE, &key)
        != ERROR_SUCCESS)
        return SETTINGS_NO_KEY;
    for (int i = 0; i < VALUE_COUNT; i++)
        RegDeleteValueA(key, VALUE_NAMES[i]);
    RegCloseKey(key);
    if (RegDeleteKeyA(HKEY_CURRENT_USER, SETTINGS_KEY) != ERROR_SUCCESS)
        return SETTINGS_IO_FAILED;
    return SETTINGS_OK;
}
