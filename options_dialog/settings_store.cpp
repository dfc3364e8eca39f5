/* Settings store: five REG_SZ values under
 * HKEY_CURRENT_USER\Software\Unigraphics Solutions\valtor, each a line of
 * numbers separated by single blanks: whole numbers as "%ld", reals as
 * "%.2f". */
#include "settings_store.h"

#include <climits>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include "registry.h"
#endif

/* Capacity of one value's text, terminator included; a read asks for one
 * byte less so that the text stays terminated. */
constexpr int settings_text_size = 256;

constexpr int value_count = settings_value_count;
const char *const settings_value_names[value_count] = {"ID", "VALTOR", "UG_POST", "CAVITY",
                                                       "PARAM"};

/* The most numbers one value holds ("PARAM"). */
constexpr int most_numbers = 11;

/* The numbers of value `index`, in their stored order; returns how many. */
static int value_numbers(int index, stored_settings *v, stored_number numbers[most_numbers])
{
    int count = 0;
    auto whole = [&](int32_t *number) { numbers[count++] = {number, nullptr}; };
    auto real = [&](double *number) { numbers[count++] = {nullptr, number}; };
    /* The limit slots each value holds: VALTOR 0-2, UG_POST 3-11, CAVITY 12-13. */
    static const int first_slot[value_count] = {0, 0, 3, 12, 0};
    static const int slot_count[value_count] = {0, 3, 9, 2, 0};
    switch (index) {
    case 0:
        whole(&v->method_index);
        whole(&v->machine_index);
        break;
    case 4:
        whole(&v->trans_output_mode);
        for (int i = 0; i < spindle_param_count; i++)
            whole(&v->machine_tool_spindle[i]);
        whole(&v->arc_mode_index);
        real(&v->min_arc_radius);
        real(&v->min_arc_length);
        whole(&v->end_of_program_code);
        whole(&v->rewind_stop_index);
        whole(&v->valtor_seqno);
        break;
    default:
        for (int i = 0; i < slot_count[index]; i++)
            real(&v->limits[first_slot[index] + i]);
        break;
    }
    return count;
}

void stored_numbers_of(stored_settings *values, stored_number numbers[stored_number_count])
{
    int count = 0;
    for (int i = 0; i < value_count; i++)
        count += value_numbers(i, values, numbers + count);
}

/* Formats the text of value `index`; false when it does not fit. */
static bool format_value(int index, const stored_settings *values, char text[settings_text_size])
{
    stored_settings copy = *values;
    stored_number numbers[most_numbers];
    int count = value_numbers(index, &copy, numbers);
    int length = 0;
    for (int i = 0; i < count; i++) {
        const char *blank = i == 0 ? "" : " ";
        int room = settings_text_size - length;
        int added = numbers[i].whole != nullptr
                        ? snprintf(text + length, room, "%s%ld", blank, (long)*numbers[i].whole)
                        : snprintf(text + length, room, "%s%.2f", blank, *numbers[i].real);
        if (added < 0 || added >= room)
            return false;
        length += added;
    }
    return true;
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

/* Reads the numbers of value `index` from `text` into `v`, one at a time
 * as one sscanf with the value's whole format would ("%ld %lf ..."), so
 * that members whose numbers are missing keep their content.  Returns the
 * conversion count as that sscanf gives it (EOF for an empty text). */
static int parse_value(int index, const char *text, stored_settings *v)
{
    stored_number numbers[most_numbers];
    int count = value_numbers(index, v, numbers);
    const char *at = text;
    for (int i = 0; i < count; i++) {
        int used = 0;
        int got;
        if (numbers[i].whole != nullptr) {
            long whole = 0;
            got = sscanf(at, "%ld%n", &whole, &used);
            if (got == 1)
                *numbers[i].whole = to_int32(whole);
        } else {
            got = sscanf(at, "%lf%n", numbers[i].real, &used);
        }
        if (got != 1)
            return i == 0 ? got : i;
        at += used;
    }
    return count;
}

int save_settings(const stored_settings *values)
{
    HKEY key;
    char key_class[] = "";
    if (RegCreateKeyExA(HKEY_CURRENT_USER, settings_key, 0, key_class, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return settings_no_key;
    for (int i = 0; i < value_count; i++) {
        char text[settings_text_size];
        memset(text, 0, sizeof text);
        if (!format_value(i, values, text) ||
            RegSetValueExA(key, settings_value_names[i], 0, REG_SZ, (const BYTE *)text,
                           (DWORD)(strlen(text) + 1)) != ERROR_SUCCESS) {
            RegCloseKey(key);
            return settings_io_failed;
        }
    }
    RegCloseKey(key);
    return settings_ok;
}

/* Closes `key` and gives a load's failure result and its kind. */
static int failed_load(HKEY key, int result, settings_load_failure kind, settings_load_failure *why)
{
    RegCloseKey(key);
    if (why != nullptr)
        *why = kind;
    return result;
}

int load_settings(stored_settings *values, settings_load_failure *why,
                  bool read[stored_number_count])
{
    if (why != nullptr)
        *why = load_failure_none;
    if (read != nullptr)
        for (int i = 0; i < stored_number_count; i++)
            read[i] = false;
    int first_number = 0; /* the stored position of value i's first number */
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, settings_key, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        if (why != nullptr)
            *why = load_failure_no_key;
        return settings_no_key;
    }
    for (int i = 0; i < value_count; i++) {
        char text[settings_text_size];
        memset(text, 0, sizeof text);
        DWORD size = settings_text_size - 1;
        LONG status =
            RegQueryValueExA(key, settings_value_names[i], nullptr, nullptr, (LPBYTE)text, &size);
        if (status == ERROR_MORE_DATA)
            return failed_load(key, settings_io_failed, load_failure_value_invalid, why);
        if (status != ERROR_SUCCESS)
            return failed_load(key, settings_io_failed, load_failure_value_missing, why);
        int count = parse_value(i, text, values);
        if (read != nullptr)
            for (int n = 0; n < count; n++)
                read[first_number + n] = true;
        if (count == 0 || count == EOF)
            return failed_load(key, settings_no_number, load_failure_value_invalid, why);
        stored_number numbers[most_numbers];
        first_number += value_numbers(i, values, numbers);
    }
    RegCloseKey(key);
    return settings_ok;
}

int delete_settings(void)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, settings_key, 0, KEY_READ | KEY_WRITE, &key) !=
        ERROR_SUCCESS)
        return settings_no_key;
    for (int i = 0; i < value_count; i++)
        RegDeleteValueA(key, settings_value_names[i]);
    RegCloseKey(key);
    if (RegDeleteKeyA(HKEY_CURRENT_USER, settings_key) != ERROR_SUCCESS)
        return settings_io_failed;
    return settings_ok;
}
